/*
 * Page geometry of the device set-up: the paper of a page format number,
 * its size and the printer's unprintable margin.
 */
#ifndef TELV_TOOLS_TELVVIEW_PAPER_H
#define TELV_TOOLS_TELVVIEW_PAPER_H

#include <string>

namespace telvview {

struct Paper {
  const char *name;
  double width_mm, height_mm;  // portrait
  double margin_mm;            // unprintable margin on every side
};

// The paper of a name as the decoder reports it ("A4"), or nullptr.
const Paper *find_paper(const std::string &name);

}  // namespace telvview

#endif
