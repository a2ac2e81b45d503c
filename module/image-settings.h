// Image and colour processing settings of the page section: halftoning,
// black handling, colour matching and profiles, smoothing and refinement,
// toner volume and density, special modes and the print start position.
#ifndef TELV_MODULE_IMAGE_SETTINGS_H
#define TELV_MODULE_IMAGE_SETTINGS_H

#include "common/option-list.h"
#include "module/job-params.h"
#include "module/print-quality.h"

namespace telv::module {

// Fills the image and colour processing fields of `pq` from the option store
// and the capability bits. Reads pq->media (the media code) for the OHP
// mode, so the media code must be known. Every field is reset first, so
// nothing of an earlier evaluation remains.
void image_settings_evaluate(const option_list *opts, const job_params &params, PrintQuality *pq);

}  // namespace telv::module

#endif
