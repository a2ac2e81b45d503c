// The document section: DOC_START and the finishing attributes (copies,
// output bin, stapling, folding and the rest) as DOC_ATTR packets.
#ifndef TELV_MODULE_SECTION_DOCUMENT_H
#define TELV_MODULE_SECTION_DOCUMENT_H

#include <optional>

#include "common/option-list.h"
#include "module/attribute.h"
#include "module/job-params.h"
#include "module/out-chain.h"
#include "module/print-quality.h"

namespace telv::module {

struct DocumentSection {
  int copies = 1;  // attribute 2007 when the job collates
  // DOC_ATTR attributes between 2007 and the collate code 2008 (output bin,
  // stacker, booklet), then those after 2008 (inserter ... crease position).
  AttributeList before_collate;
  AttributeList after_collate;
};

// Fills `section` from the option store. Also sets replay_count: when the
// module collates the copies itself, the envelope holds one copy and the
// rest are replayed.
void evaluate_document_section(const option_list *options, job_params &params,
                               DocumentSection &section);

// The document chain; `page` is what the page section decided about
// collation. Nothing when DOC_START cannot be built.
std::optional<OutChain> build_document_section(const DocumentSection &section,
                                               const PageSectionResult &page,
                                               const job_params &params);

}  // namespace telv::module

#endif
