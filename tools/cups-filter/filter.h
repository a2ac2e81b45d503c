// Internal interface of the pstotelv CUPS filter: argument handling, job
// settings from the PPD and the job options, the attribute string for the
// driver, and the command lines of the programs the filter runs.
#ifndef TELV_TOOLS_CUPS_FILTER_FILTER_H
#define TELV_TOOLS_CUPS_FILTER_FILTER_H

#include <cups/cups.h>
#include <cups/ppd.h>

#include <string>
#include <utility>
#include <vector>

namespace telv::filter {

// The filter's command line as the print system passes it:
// job-id user title copies options [file].
struct FilterArgs {
  std::string job_id;
  std::string user;
  std::string title;
  int copies = 1;
  std::string options;
  std::string file;  // empty: the document comes on standard input
  // The submitter, when the print system authenticated it (see
  // authenticated_user); empty otherwise. Only then does the job carry a
  // QXJobUser and may it use credentials from the account files.
  std::string authenticated_user;
};

// The user the print system authenticated for this job, or "". cupsd sets
// AUTH_USERNAME in a filter's environment only for a job whose submitter it
// authenticated (for local users through the peer credentials of its
// socket, under an operation policy that asks for authentication); for a
// job under the stock policy it trusts the name the client claims and sets
// nothing. The name must also be the job's user (argv[2]).
std::string authenticated_user(const FilterArgs &args, const char *auth_username);

// Accounting status of `queue` in the account folder `dir` (0 none, 1
// department accounting, 2 user authentication); 0 without a readable file.
int queue_account_status(const std::string &dir, const char *queue);

// Why a job that nobody authenticated cannot be printed: the queue accounts
// its jobs (`queue_status` 1, unless the job is a mono job exempt from it,
// or 2) or the job asks for secured printing (QXJobExecMode=secured in
// `attributes`). Empty when it can be printed.
std::string credentials_refusal(const std::string &attributes, int queue_status);

// Reads argv into args. Returns false with a message in error when the
// command line is not the filter's.
bool parse_args(int argc, const char *const *argv, FilterArgs &args, std::string &error);

using OptionPairs = std::vector<std::pair<std::string, std::string>>;

// Parses a CUPS option text ("a=b c='d e'") into name/value pairs in order.
OptionPairs parse_option_text(const std::string &text);

// Everything the filter derives from the PPD and the job for one job.
struct JobSettings {
  std::string attributes;          // key=value;... for gs -sJobInfo
  int resolution = 600;            // dpi, also passed to gs as -r
  int device_copies = 1;           // copies the device makes (QXCopies)
  double page_width = 595.0;       // points, of the marked PageSize
  double page_length = 842.0;      // points
  std::string fast_image;          // gs FastImage mode, "" for gs's own scaling
  std::vector<std::string> notes;  // remarks for the log (DEBUG lines)
};

// Marks the PPD's defaults and the job's options (with the standard job
// attributes mapped onto the PPD's options), refuses values the PPD does not
// offer and combinations its constraints forbid, and builds the job settings.
// Returns false with a one-line message in error on refusal.
bool build_job_settings(ppd_file_t *ppd, const FilterArgs &args, JobSettings &settings,
                        std::string &error);

// The job option that chooses how gs hands images to the driver, and the
// mode used when the job does not say.
inline constexpr const char *kFastImageOption = "fast-image";
inline constexpr const char *kDefaultFastImage = "All";

// The gs FastImage mode for the job's options: "on" or a mode name selects
// that mode, "off" none; the default when the option is absent or unknown
// (an unknown value adds a note).
std::string fast_image_mode(const OptionPairs &job, std::vector<std::string> &notes);

// Makes a text from outside (title, user name, free option values) safe as
// a value of the attribute string (see filter-attributes.cpp).
std::string sanitize_value(const std::string &text);

// Whether a job option named name (not a PPD option) may be forwarded to the
// job module as a job value. Device keywords and identity keys are refused.
bool is_forwardable_job_option(const std::string &name, ppd_file_t *ppd);

// Builds the attribute string from the marked PPD, the job and the forwarded
// job values (already filtered with is_forwardable_job_option).
std::string build_attribute_string(ppd_file_t *ppd, const FilterArgs &args,
                                   const OptionPairs &forwarded, int device_copies);

// Programs and the driver library the filter uses (build settings, may be
// overridden by tests through the Paths argument of the command builders).
struct Paths {
  std::string gs;
  std::string pdftops;
  std::string driver;
  std::string preload;      // LD_PRELOAD for gs in sanitizer builds, else empty
  std::string account_dir;  // the account folder the job module reads
};

// The installed locations chosen at build time.
Paths default_paths();

// Argument vector that renders the PostScript file ps_file through
// Ghostscript's opvp device and the TELV driver to standard output, under
// SAFER and at the job's resolution, with the page reporter run first.
std::vector<std::string> gs_command(const Paths &paths, const JobSettings &settings,
                                    const std::string &ps_file);

// PostScript run before the document: an EndPage procedure that writes
// "PAGE: <n> <copies>" to standard error for every page the device receives.
std::string page_reporter_code(int copies);

// Argument vector that converts the PDF pdf_file into PostScript ps_file,
// fitted to the job's paper.
std::vector<std::string> pdftops_command(const Paths &paths, const JobSettings &settings,
                                         const std::string &pdf_file, const std::string &ps_file);

// Kind of document the filter received, decided from its first bytes.
enum class DocumentKind { kEmpty, kPostScript, kPdf, kUnknown };
DocumentKind sniff_document(const std::string &path);

// Runs argv[0] with argv (no shell, no path search). stdout_fd, when not -1,
// becomes the child's standard output. extra_env entries ("NAME=value") are
// added to the inherited environment. Returns the exit status, 128 + signal
// number when the child was killed, or -1 when it could not be started.
int run_program(const std::vector<std::string> &argv, int stdout_fd,
                const std::vector<std::string> &extra_env);

// Forwards SIGTERM (job cancel) to the running child of run_program.
void install_cancel_handler();
bool cancel_requested();

}  // namespace telv::filter

#endif
