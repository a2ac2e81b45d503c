// pstotelv: CUPS filter that prints PostScript and PDF on TELV printers.
//
// pstotelv job-id user title copies options [file]
//
// It reads the job settings from the queue's PPD (environment variable PPD)
// and the job options, renders the document with Ghostscript's opvp device
// through the TELV driver library, and writes the job (an envelope made by
// the job module, or plain TELV when the module is not installed) to
// standard output. Progress and errors go to standard error as CUPS
// "INFO:", "ERROR:" and "PAGE:" lines.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/auth-user.h"
#include "tools/cups-filter/filter.h"

#if defined(__SANITIZE_ADDRESS__)
// libcups 2.4.2 leaks a few strings of the PPD cache that cupsMarkOptions
// builds; the leak is not ours and must not fail sanitizer runs.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  return "leak:_ppdCacheCreateWithPPD\n";
}
#endif

namespace {

using telv::filter::DocumentKind;

// A file of our own in $TMPDIR (created with mkstemp, so exclusively and
// with mode 0600), removed when the object goes away.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }

  // Creates the file; false when that is not possible.
  bool create(const char *suffix_hint) {
    const char *dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    std::string pattern = std::string(dir) + "/pstotelv-" + suffix_hint + "-XXXXXX";
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) return false;
    path_ = pattern;
    return true;
  }
  int fd() const { return fd_; }
  const std::string &path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

void log_line(const char *prefix, const std::string &text) {
  std::fprintf(stderr, "%s: %s\n", prefix, text.c_str());
}

int fail(const std::string &text) {
  log_line("ERROR", text);
  return 1;
}

// Copies standard input into file; false on a read or write error.
bool copy_stdin(int out_fd) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out_fd, buffer + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

struct PpdCloser {
  void operator()(ppd_file_t *ppd) const { ppdClose(ppd); }
};

}  // namespace

int main(int argc, char *argv[]) {
  using namespace telv::filter;
  setvbuf(stderr, nullptr, _IONBF, 0);
  install_cancel_handler();

  FilterArgs args;
  std::string error;
  if (!parse_args(argc, argv, args, error)) return fail(error);
  args.authenticated_user = authenticated_user(args, std::getenv("AUTH_USERNAME"));

  const char *ppd_path = std::getenv("PPD");
  if (!ppd_path || !*ppd_path) return fail("No PPD file: the PPD environment variable is not set");
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile(ppd_path));
  if (!ppd) {
    int line = 0;
    ppd_status_t status = ppdLastError(&line);
    return fail(std::string("Cannot read the PPD file ") + ppd_path + ": " +
                ppdErrorString(status) + " (line " + std::to_string(line) + ")");
  }

  JobSettings settings;
  if (!build_job_settings(ppd.get(), args, settings, error)) return fail(error);
  for (const auto &note : settings.notes) log_line("DEBUG", note);
  log_line("DEBUG", "Job attributes: " + settings.attributes);

  Paths paths = default_paths();
  // Credentials are used only for a user the print system authenticated;
  // a job that needs them and has none is not printed on anyone's account.
  if (args.authenticated_user.empty()) {
    std::string why = credentials_refusal(
        settings.attributes, queue_account_status(paths.account_dir, std::getenv("PRINTER")));
    if (!why.empty()) {
      return fail("Not printed: " + why + ", and the print system did not authenticate \"" +
                  sanitize_value(args.user) +
                  "\" (the administrator must let the queue authenticate its users: lpadmin -p " +
                  "QUEUE -o printer-op-policy=authenticated)");
    }
  }
  // The job module learns the user by the environment, which the document
  // cannot change; an inherited value is never passed on.
  if (args.authenticated_user.empty()) {
    unsetenv(telv::kAuthUserVariable);
  } else if (setenv(telv::kAuthUserVariable, args.authenticated_user.c_str(), 1) != 0) {
    return fail("Cannot pass the job's user to the job module");
  }
  if (access(paths.gs.c_str(), X_OK) != 0) {
    return fail("Ghostscript is not installed (" + paths.gs + " is missing)");
  }
  if (access(paths.driver.c_str(), R_OK) != 0) {
    return fail("The TELV driver library is not installed (" + paths.driver + " is missing)");
  }

  // The document: the file argument, or standard input kept in a file
  // because PDF needs random access.
  TempFile input_copy;
  std::string input = args.file;
  if (input.empty()) {
    if (!input_copy.create("in")) return fail("Cannot create a temporary file");
    if (!copy_stdin(input_copy.fd())) return fail("Cannot read the document");
    input = input_copy.path();
  } else if (access(input.c_str(), R_OK) != 0) {
    return fail("Cannot read the document " + input + ": " + std::strerror(errno));
  }

  TempFile converted;
  std::string postscript = input;
  switch (sniff_document(input)) {
    case DocumentKind::kEmpty:
      log_line("INFO", "The document is empty; nothing to print");
      return 0;
    case DocumentKind::kUnknown:
      return fail("Unsupported document format (PostScript or PDF expected)");
    case DocumentKind::kPostScript:
      break;
    case DocumentKind::kPdf: {
      // Debian 12's gs stops a multi-page PDF after its first page under
      // SAFER with the opvp device; PostScript made by pdftops prints fully.
      if (access(paths.pdftops.c_str(), X_OK) != 0) {
        return fail("pdftops is not installed (" + paths.pdftops + " is missing)");
      }
      if (!converted.create("ps")) return fail("Cannot create a temporary file");
      log_line("INFO", "Converting the PDF document to PostScript");
      int status = run_program(pdftops_command(paths, settings, input, converted.path()), -1, {});
      if (cancel_requested()) return fail("The job was canceled");
      if (status != 0) {
        return fail("pdftops could not convert the document (exit status " +
                    std::to_string(status) + ")");
      }
      postscript = converted.path();
      break;
    }
  }

  log_line("INFO", "Rendering the job for " + std::string(ppd->nickname ? ppd->nickname : "TELV"));
  std::vector<std::string> env;
  if (!paths.preload.empty()) {
    env.push_back("LD_PRELOAD=" + paths.preload);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
  }
  int status = run_program(gs_command(paths, settings, postscript), STDOUT_FILENO, env);
  if (cancel_requested()) return fail("The job was canceled");
  if (status == 127 || status < 0)
    return fail("Ghostscript could not be started (" + paths.gs + ")");
  if (status != 0) {
    return fail("Ghostscript failed to render the job (exit status " + std::to_string(status) +
                ")");
  }
  log_line("INFO", "The job was rendered");
  return 0;
}
