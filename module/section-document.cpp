// The document section builder and the entry point of the finishing
// evaluation.
#include "module/section-document.h"

#include "module/finishing.h"
#include "module/packet.h"
#include "module/section-builder.h"

namespace telv::module {

// Evaluates the finishing settings into a DocumentSection and writes them as a packet chain. The
// builder also needs the PageSectionResult, so build_page_section has to run before it. Only a
// failed kDocStart packet ends the build; an attribute that fails is skipped and the rest still go
// out.
void evaluate_document_section(const option_list *options, job_params &params,
                               DocumentSection &section) {
  finishing_evaluate(options, params, &section);
}

std::optional<OutChain> build_document_section(const DocumentSection &section,
                                               const PageSectionResult &page,
                                               const job_params &params) {
  OutChain chain;
  Bytes start;
  put_u32(start, 0);
  if (!add_packet(chain, kDocStart, 0, start, params)) return std::nullopt;

  Bytes copies;
  // Bit 0x08 alone does not count as collating here: with 3 copies, collate 0x08 sends 2007 = 1
  // and still sends 2008 = 8, while collate 1 sends 2007 = 3. The page section applies the
  // opposite choice, so the copies are not multiplied twice.
  put_u16(copies, static_cast<uint32_t>((page.collate & 0xF7) != 0 ? section.copies : 1));
  add_attribute(chain, kDocAttr, {2007, copies}, params);
  for (const Attribute &attr : section.before_collate) add_attribute(chain, kDocAttr, attr, params);
  if (page.collate != 0) add_attribute(chain, kDocAttr, {2008, {page.collate}}, params);
  for (const Attribute &attr : section.after_collate) add_attribute(chain, kDocAttr, attr, params);
  return chain;
}

}  // namespace telv::module
