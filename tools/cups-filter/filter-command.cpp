// Command lines of the programs the filter runs: Ghostscript with the opvp
// device and our driver, and poppler's pdftops for PDF documents.
#include <cmath>
#include <cstdio>

#include "tools/cups-filter/fast-image-prolog.h"
#include "tools/cups-filter/filter.h"

namespace telv::filter {

std::string page_reporter_code(int copies) {
  // The counter lives in global VM so that a document's save/restore around
  // its pages does not undo it; EndPage reasons 0 (showpage) and 1
  // (copypage) emit a page, reason 2 (device deactivation) does not.
  return "true setglobal globaldict /TelvPageCount 0 put false setglobal "
         "<< /EndPage { exch pop dup 2 ne { "
         "globaldict /TelvPageCount 2 copy get 1 add put "
         "(%stderr) (w) file dup (PAGE: ) writestring "
         "dup globaldict /TelvPageCount get 12 string cvs writestring "
         "dup ( " +
         std::to_string(copies) + "\\n) writestring flushfile } if 2 ne } bind >> setpagedevice";
}

namespace {

// A length in points as a PostScript number: whole points without a
// fraction, custom sizes with two decimals ("%.2f" of the C locale, which a
// filter process keeps).
std::string points_text(double points) {
  char text[32];
  if (std::fabs(points - std::round(points)) < 0.005) {
    std::snprintf(text, sizeof text, "%ld", std::lround(points));
  } else {
    std::snprintf(text, sizeof text, "%.2f", points);
  }
  return text;
}

}  // namespace

std::vector<std::string> gs_command(const Paths &paths, const JobSettings &settings,
                                    const std::string &ps_file) {
  std::vector<std::string> argv = {
      paths.gs,
      "-q",
      "-dSAFER",
      "-dBATCH",
      "-dNOPAUSE",
      // Ghostscript's own messages must not mix with the job on stdout.
      "-sstdout=%stderr",
      "-sDEVICE=opvp",
      "-sDriver=" + paths.driver,
      "-sJobInfo=" + settings.attributes,
      // gs draws in device pixels of its resolution; the device form of the
      // job says Resolution, so both must agree or the page is scaled.
      "-r" + std::to_string(settings.resolution),
      // The device opens with the queue's paper, so the job starts with the
      // paper the user chose; a document that sets its own size per page
      // still can (no FIXEDMEDIA).
      "-dDEVICEWIDTHPOINTS=" + points_text(settings.page_width),
      "-dDEVICEHEIGHTPOINTS=" + points_text(settings.page_length),
      "-sOutputFile=-",
  };
  // Images with their own pixels and a transform (see filter-fast-image.cpp),
  // with the prolog that keeps their Decode arrays working.
  const bool fast = !settings.fast_image.empty();
  if (fast) argv.push_back("-sFastImage=" + settings.fast_image);
  argv.insert(argv.end(), {"-c", page_reporter_code(settings.device_copies)});
  if (fast) argv.push_back(kFastImageProlog);
  argv.insert(argv.end(), {"-f", ps_file});
  return argv;
}

std::vector<std::string> pdftops_command(const Paths &paths, const JobSettings &settings,
                                         const std::string &pdf_file, const std::string &ps_file) {
  // Pages are shrunk and centred onto the job's paper (never enlarged), so
  // the drawing matches the paper the envelope asks for.
  return {
      paths.pdftops, "-level3",
      "-paperw",     std::to_string(std::lround(settings.page_width)),
      "-paperh",     std::to_string(std::lround(settings.page_length)),
      pdf_file,      ps_file,
  };
}

}  // namespace telv::filter
