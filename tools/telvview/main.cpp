/*
 * telvview: draws the pages of a TELV job as the printer would print them,
 * into one PNG file per page or one PDF document. Reads a TELV stream or a
 * job envelope (recognised by its magic). Exit status: 0 drawn, 1 the job
 * cannot be decoded or drawn (the message names the byte offset), 2 usage
 * or file error.
 */
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/telvdump/telvdump.h"
#include "tools/telvview/renderer.h"

using namespace telvview;

namespace {

// The caller picks the stream: main() prints help to stdout with status 0, and to stderr with
// status 2 on wrong arguments. A doubled %% in the text prints as one percent sign.
void usage(FILE *out) {
  fprintf(out,
          "usage: telvview JOB [-r DPI] [--pages N-M] -o OUT\n"
          "  JOB        TELV stream or job envelope; \"-\" reads standard input\n"
          "  -r DPI     resolution of PNG pages (default: the job's resolution)\n"
          "  --pages    draw only pages N to M (N, N-, -M and N-M)\n"
          "  -o OUT     page-%%03d.png: one PNG per page; NAME.pdf: one PDF\n");
}

// A decimal number from 1 to `max`, the whole text.
bool parse_number(const char *text, int max, int *out) {
  // strtol() reports overflow only through errno, so it is cleared first. end tells the rest: it
  // equals text when there are no digits and points at the leftover "x" in "12x". *out is written
  // only on success, so a refused text leaves the caller's value alone.
  char *end = nullptr;
  errno = 0;
  const long v = strtol(text, &end, 10);
  if (errno || end == text || *end || v < 1 || v > max) return false;
  *out = static_cast<int>(v);
  return true;
}

// Splits at the first dash: "3" sets both limits to 3, "3-" only the first, "-5" only the last,
// and "-" alone is refused. An open side keeps the value already in options. A second dash, as in
// "2-4-6", stays in the last part and makes parse_number() fail.
bool parse_pages(const std::string &text, RenderOptions *options) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos)
    return parse_number(text.c_str(), INT_MAX, &options->first_page) &&
           parse_number(text.c_str(), INT_MAX, &options->last_page);
  const std::string first = text.substr(0, dash), last = text.substr(dash + 1);
  if (first.empty() && last.empty()) return false;
  if (!first.empty() && !parse_number(first.c_str(), INT_MAX, &options->first_page)) return false;
  if (!last.empty() && !parse_number(last.c_str(), INT_MAX, &options->last_page)) return false;
  return options->first_page <= options->last_page;
}

bool ends_with(const std::string &s, const char *tail) {
  const size_t n = strlen(tail);
  // The length test comes first so that the pointer never starts before the string. Case is
  // ignored: OUT.PDF also selects a PDF.
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

void report_warnings(const char *path, const RenderResult &r) {
  for (const std::string &w : r.warnings)
    fprintf(stderr, "telvview: %s: warning: %s\n", path, w.c_str());
}

// Renders every envelope of a job in turn; page numbers run on.
int render_envelopes(const char *path, const std::vector<uint8_t> &data, PageOutput &output,
                     const RenderOptions &options, int *pages) {
  bool ok = true;
  telvdump::EnvelopeResult env = telvdump::decode_envelope(
      data.data(), data.size(), telvdump::EnvelopeListing::kNone, nullptr,
      [&](const telvdump::EnvelopeInfo &e, size_t number) {
        // The callback returns nothing and so cannot stop the decoder by its result. After a
        // failure the remaining envelopes are skipped here, which also keeps the first drawing
        // error the only one printed.
        if (!ok) return;
        RenderResult r = render_telv(e.telv.data(), e.telv.size(), output, options, *pages);
        report_warnings(path, r);
        *pages += r.pages;
        if (r.error) {
          fprintf(stderr, "telvview: %s: offset %zu (envelope %zu, telv offset %zu): %s\n", path,
                  e.input_offset(r.error->offset), number, r.error->offset,
                  r.error->message.c_str());
          ok = false;
        }
      });
  // A drawing error has been reported already, so an envelope error is printed only when the
  // drawing went well.
  if (ok && env.error) {
    fprintf(stderr, "telvview: %s: offset %zu: %s\n", path, env.error->offset,
            env.error->message.c_str());
    return 1;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  const char *path = nullptr;
  std::string out;
  // 0 means that no -r was given: PNG pages then take the resolution of the job. PDF output does
  // not use the value.
  int dpi = 0;
  RenderOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that stands last has no value, so it matches none of the branches that need one
    // and ends in the "missing value" message.
    const bool has_value = i + 1 < argc;
    if (arg == "-h" || arg == "--help") {
      usage(stdout);
      return 0;
    } else if (arg == "-r" && has_value) {
      if (!parse_number(argv[++i], 10000, &dpi)) {
        fprintf(stderr, "telvview: -r needs a resolution from 1 to 10000 dpi\n");
        return 2;
      }
    } else if (arg == "--pages" && has_value) {
      if (!parse_pages(argv[++i], &options)) {
        fprintf(stderr, "telvview: --pages needs N, N-, -M or N-M with 1 <= N <= M\n");
        return 2;
      }
    } else if (arg == "-o" && has_value) {
      out = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      fprintf(stderr, "telvview: unknown option or missing value: %s\n", arg.c_str());
      usage(stderr);
      return 2;
    } else if (path) {
      usage(stderr);
      return 2;
    } else {
      path = argv[i];
    }
  }
  if (!path || out.empty()) {
    usage(stderr);
    return 2;
  }
  std::string why;
  // Made before the job is read, so an unusable PNG name pattern is refused before any drawing.
  std::unique_ptr<PageOutput> output =
      ends_with(out, ".pdf") ? make_pdf_output(out) : make_png_output(out, dpi, &why);
  if (!output) {
    fprintf(stderr, "telvview: %s\n", why.c_str());
    return 2;
  }
  std::vector<uint8_t> data;
  if (!telvdump::read_file(path, data)) {
    fprintf(stderr, "telvview: %s: %s\n", path, strerror(errno));
    return 2;
  }
  int pages = 0;
  int status = 0;
  if (telvdump::is_envelope(data.data(), data.size())) {
    status = render_envelopes(path, data, *output, options, &pages);
  } else {
    RenderResult r = render_telv(data.data(), data.size(), *output, options);
    report_warnings(path, r);
    pages = r.pages;
    if (r.error) {
      fprintf(stderr, "telvview: %s: offset %zu: %s\n", path, r.error->offset,
              r.error->message.c_str());
      status = 1;
    }
  }
  // A page that could not be written is a file error, not a fault of the job.
  if (output->write_failed()) status = 2;
  if (status == 0 && pages == 0) {
    fprintf(stderr, "telvview: %s: the job ejects no page\n", path);
    status = 1;
  }
  // pages also counts ejected pages outside the range: a job of 3 pages with --pages 5- gives 3 <
  // 5. This has to precede finish(), which for a PDF without pages would fail with its own message
  // and status 2.
  if (status == 0 && pages > 0 && pages < options.first_page) {
    fprintf(stderr, "telvview: %s: the job has %d pages, none in the chosen range\n", path, pages);
    status = 1;
  }
  if (status == 0 && !output->finish(&why)) {
    fprintf(stderr, "telvview: %s\n", why.c_str());
    status = 2;
  }
  return status;
}
