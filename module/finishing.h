// Finishing settings of the document section: copies, output bin, stacker,
// booklet, inserter, offset and rotation, stapling, punching, folding,
// trimming, cover sheets, copy-set numbering and stacker handling.
#ifndef TELV_MODULE_FINISHING_H
#define TELV_MODULE_FINISHING_H

#include "common/option-list.h"
#include "module/job-params.h"
#include "module/section-document.h"

namespace telv::module {

// Fills `section` (cleared first) from the option store and the capability
// bits: the copy count and the document attributes before and after the
// collate code. When the module collates the copies itself (collation file
// open), the envelope holds one copy and replay_count the rest.
void finishing_evaluate(const option_list *opts, job_params &params, DocumentSection *section);

}  // namespace telv::module

#endif
