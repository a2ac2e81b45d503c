/*
 * Export marker shared by every deliverable: the project builds with hidden
 * visibility, so each function or table of a C API carries TELV_EXPORT.
 */
#ifndef TELV_COMMON_EXPORT_H
#define TELV_COMMON_EXPORT_H

#if defined(__GNUC__)
#define TELV_EXPORT __attribute__((visibility("default")))
#else
#define TELV_EXPORT
#endif

#endif
