/*
 * telvdump: shows what the driver and the job module send to a TELV
 * printer. Reads a TELV stream or a job envelope (recognised by its
 * magic), and prints one line per command or packet, a summary, or the
 * envelope's attributes. Exit status: 0 decoded, 1 malformed data, 2 usage
 * or read error.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/telvdump/telvdump.h"

using namespace telvdump;

namespace {

// Main turns the arguments into a mode and a path, loads the whole input into memory, then picks
// the envelope or bare TELV route from the data itself. The mode decides which sink a decoder gets
// and whether summaries are printed after decoding. Listing lines go to standard output while
// decoding runs, diagnostics go to standard error, and the helpers' results become the exit
// status.
enum class Mode { kList, kSummary, kAttrs };

void usage(FILE *out) {
  fprintf(out,
          "usage: telvdump [--summary | --attrs] FILE\n"
          "  FILE      TELV stream or job envelope; \"-\" reads standard input\n"
          "  --summary pages, set-ups, images, colours and command counts;\n"
          "            for an envelope also packets, attributes and settings\n"
          "  --attrs   envelope attributes only: attr <section> <id> <hex>,\n"
          "            setting <code> <name> <value>, devinfo <name> <value>\n");
}

// Sink for listings, where the offset leads the line; print_text has the same signature but drops
// the offset, for output that is not tied to a position.
void print_line(size_t offset, const std::string &text) {
  printf("%zu %s\n", offset, text.c_str());
}
void print_text(size_t, const std::string &text) {
  printf("%s\n", text.c_str());
}

// Decodes a bare TELV stream.
int dump_telv(const char *path, const std::vector<uint8_t> &data, Mode mode) {
  if (mode == Mode::kAttrs) {
    fprintf(stderr, "telvdump: %s: no job envelope, so no attributes\n", path);
    return 1;
  }
  // An empty LineSink turns off the per-command lines, yet the decoder still gathers the counts
  // that the summary needs.
  TelvResult r = decode_telv(data.data(), data.size(),
                             mode == Mode::kList ? LineSink(print_line) : LineSink());
  if (mode == Mode::kSummary) {
    printf("format telv\n");
    print_telv_summary(r.summary, print_text);
  }
  if (r.error) {
    // Standard output is buffered, so it is flushed first to keep the decoded lines ahead of the
    // error message when both streams share a destination.
    fflush(stdout);
    fprintf(stderr, "telvdump: %s: offset %zu: %s\n", path, r.error->offset,
            r.error->message.c_str());
    return 1;
  }
  return 0;
}

// Decodes the TELV data of one envelope; errors name the input offset too.
bool envelope_telv(const char *path, const EnvelopeInfo &env, size_t number, Mode mode) {
  if (mode == Mode::kList)
    printf("%zu telv envelope=%zu bytes=%zu (TELV offsets follow)\n", env.offset, number,
           env.telv.size());
  // Offsets here count from the start of env.telv, so an error goes through input_offset to give
  // the position in the file as well.
  TelvResult r = decode_telv(env.telv.data(), env.telv.size(),
                             mode == Mode::kList ? LineSink(print_line) : LineSink());
  if (mode == Mode::kSummary) print_telv_summary(r.summary, print_text);
  if (r.error) {
    fflush(stdout);
    fprintf(stderr, "telvdump: %s: offset %zu (envelope %zu, telv offset %zu): %s\n", path,
            env.input_offset(r.error->offset), number, r.error->offset, r.error->message.c_str());
    return false;
  }
  return true;
}

int dump_envelope(const char *path, const std::vector<uint8_t> &data, Mode mode) {
  bool telv_ok = true;
  EnvelopeDone done;
  if (mode == Mode::kList)
    done = [&](const EnvelopeInfo &env, size_t number) {
      // Once one envelope's TELV data fails, the TELV data of later envelopes is skipped, and the
      // failure is kept for the exit status.
      if (telv_ok) telv_ok = envelope_telv(path, env, number, mode);
    };
  const EnvelopeListing listing = mode == Mode::kList    ? EnvelopeListing::kPackets
                                  : mode == Mode::kAttrs ? EnvelopeListing::kAttrs
                                                         : EnvelopeListing::kNone;
  EnvelopeResult r =
      decode_envelope(data.data(), data.size(), listing,
                      mode == Mode::kList ? LineSink(print_line) : LineSink(print_text), done);
  if (mode == Mode::kSummary) {
    size_t complete = 0;
    // A byte count of 0 marks an envelope that was not completed.
    for (const EnvelopeInfo &e : r.envelopes) complete += e.bytes ? 1 : 0;
    bool identical = complete > 0;
    // The count doubles as an index limit, so complete envelopes must come before an incomplete
    // one in the list. With one complete envelope the loop does not run and the answer stays yes;
    // with none it is no.
    for (size_t i = 1; i < complete; ++i) {
      const EnvelopeInfo &a = r.envelopes[0], &b = r.envelopes[i];
      // Sizes are compared first, so memcmp runs only on ranges of equal length.
      identical = identical && a.bytes == b.bytes &&
                  memcmp(data.data() + a.offset, data.data() + b.offset, a.bytes) == 0;
    }
    printf("format envelope\n");
    printf("envelopes %zu\n", complete);
    printf("identical_copies %s\n", identical ? "yes" : "no");
    for (size_t i = 0; i < complete; ++i) {
      print_envelope_summary(r.envelopes[i], i + 1, print_text);
      if (telv_ok) telv_ok = envelope_telv(path, r.envelopes[i], i + 1, mode);
    }
  }
  if (r.error) {
    fflush(stdout);
    fprintf(stderr, "telvdump: %s: offset %zu: %s\n", path, r.error->offset,
            r.error->message.c_str());
    return 1;
  }
  // A TELV failure was already reported by envelope_telv, so only the status is left to set.
  return telv_ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  Mode mode = Mode::kList;
  const char *path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--summary") == 0) {
      mode = Mode::kSummary;
    } else if (strcmp(argv[i], "--attrs") == 0) {
      mode = Mode::kAttrs;
    } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      usage(stdout);
      // A lone "-" is not an option and falls through to become the path. When both mode options
      // are given, the later one wins.
      return 0;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      fprintf(stderr, "telvdump: unknown option %s\n", argv[i]);
      usage(stderr);
      return 2;
    } else if (path) {
      usage(stderr);
      return 2;
    } else {
      path = argv[i];
    }
  }
  if (!path) {
    usage(stderr);
    return 2;
  }
  std::vector<uint8_t> data;
  if (!read_file(path, data)) {
    fprintf(stderr, "telvdump: %s: %s\n", path, strerror(errno));
    return 2;
  }
  if (is_envelope(data.data(), data.size())) return dump_envelope(path, data, mode);
  return dump_telv(path, data, mode);
}
