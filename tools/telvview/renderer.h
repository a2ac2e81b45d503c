/*
 * The TELV page renderer: draws the commands of a TELV stream, as the
 * telvdump decoder reads them, onto the pages of a PageOutput.
 */
#ifndef TELV_TOOLS_TELVVIEW_RENDERER_H
#define TELV_TOOLS_TELVVIEW_RENDERER_H

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/telvdump/telvdump.h"
#include "tools/telvview/output.h"

namespace telvview {

struct RenderOptions {
  int first_page = 1;  // pages outside first..last are decoded but not drawn
  int last_page = INT_MAX;
};

struct RenderResult {
  int pages = 0;  // pages ejected in the stream, drawn or not
  std::optional<telvdump::DecodeError> error;
  std::vector<std::string> warnings;
};

// Largest image the renderer accepts, in source pixels per side and in all.
constexpr int kMaxImageSide = 32767;
constexpr double kMaxImagePixels = 256.0 * 1024 * 1024;

// Renders one TELV stream. Page numbers continue after `pages_before`
// (pages of earlier streams of the same job). Stops at the first command
// that cannot be decoded or drawn; pages finished before it are written.
RenderResult render_telv(const uint8_t *data, size_t size, PageOutput &output,
                         const RenderOptions &options, int pages_before = 0);

}  // namespace telvview

#endif
