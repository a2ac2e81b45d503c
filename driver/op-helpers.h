// Shared plumbing of the OPVP operations (internal): context lookup with the
// debug line, and failure with an error code.
#ifndef TELV_DRIVER_OP_HELPERS_H
#define TELV_DRIVER_OP_HELPERS_H

#include <new>

#include "driver/context.h"

namespace telv {

// Stores code in both error variables and returns the OPVP failure result.
inline int Fail(int code) {
  SetErrorCode(code);
  return -1;
}

// Announces the operation to the debug hook and runs body with the context;
// an unknown id fails with code -3 before anything else happens. Memory for
// a command that cannot be obtained fails the operation with -1 and no new
// error code; the exception never reaches the host, which is C.
template <typename Body>
int WithContext(int id, const char *name, Body body) {
  dbgMessage("vdapi : %s\n", name);
  PrinterContext *ctx = GetPrinterContext(id);
  if (ctx == nullptr) return -1;
  try {
    return body(*ctx);
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

}  // namespace telv

#endif
