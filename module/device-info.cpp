// The device information block of the job footer: driver, system and
// device facts that the printer records with the job.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "module/bytes.h"
#include "module/job-setup.h"
#include "module/option-store.h"

namespace telv::module {

namespace {

// Builds one attribute of named texts from shell command output, the LANG variable and the
// ShortNickName option. device_information_block first gathers ten name and value pairs, then
// writes a u16 item count and, for each pair, a u16 length and the name, then a u16 length and the
// value, all big-endian. The commands run one after another in child processes, and the caller
// waits for each. A failed or silent command does not stop the block: its empty result becomes
// "unknown", so the number and order of items stay fixed.
constexpr uint16_t kDeviceInfoId = 2478;

constexpr const char *kOsNameCommand =
    "awk -F= '/^ID=/{gsub(/\"/,\"\",$2); print $2}' /etc/os-release";
constexpr const char *kOsVersionCommand =
    "awk -F= '/^VERSION_ID=/{gsub(/\"/,\"\",$2); print $2}' /etc/os-release";
constexpr const char *kArchCommand = "arch 2>/dev/null";
constexpr const char *kLocalectlCommand = "localectl 2>/dev/null";
constexpr const char *kLocaleConfCommand = "cat /etc/locale.conf 2>/dev/null";

constexpr std::string_view kSpaces = " \t\r\n";

std::string trim_end(std::string text) {
  while (!text.empty() && kSpaces.find(text.back()) != std::string_view::npos) text.pop_back();
  return text;
}

std::string trim(std::string_view text) {
  constexpr std::string_view kWhite = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(kWhite);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kWhite);
  return std::string(text.substr(first, last - first + 1));
}

// Runs one of the fixed commands above through the shell and returns its
// output without trailing white space. The commands are constants: nothing
// from the job reaches them, and they run with a fixed PATH and without the
// module's descriptors.
std::string run_fixed_command(const char *command) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends from leaking into a program started elsewhere in the process;
  // the dup2 copy on descriptor 1 does not inherit the flag, so the shell keeps its output.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  if (pid == 0) {
    int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd >= 0) ::dup2(null_fd, 0);
    ::dup2(fds[1], 1);
    ::close_range(3, ~0U, 0);
    char sh[] = "sh", dash_c[] = "-c";
    char *argv[] = {sh, dash_c, const_cast<char *>(command), nullptr};
    // PATH is the whole environment of the child, so the module's own LANG and LC_ settings do not
    // influence the commands.
    char path[] = "PATH=/usr/bin:/bin";
    char *envp[] = {path, nullptr};
    ::execve("/bin/sh", argv, envp);
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string output;
  char piece[255];
  // Read to end of file before waiting: a child blocked on a full pipe would never exit. End of
  // file only comes because the parent has closed its own write end.
  while (true) {
    ssize_t n = ::read(fds[0], piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(piece, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  // The wait reaps the child; the status is not examined, so output counts even if the command
  // exits with an error.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return trim_end(std::move(output));
}

std::string or_unknown(std::string value) {
  return value.empty() ? "unknown" : value;
}

std::string system_lang() {
  std::string lang = system_lang_from(run_fixed_command(kLocalectlCommand));
  if (lang.empty()) lang = system_lang_from(run_fixed_command(kLocaleConfCommand));
  return lang;
}

}  // namespace

// Finds the first LANG assignment, so "System Locale: LANG=en_US.UTF-8" gives "en_US.UTF-8".
// Blanks around the equals sign are skipped, and the result is empty when no assignment is found.
std::string system_lang_from(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  for (size_t found = text.find("LANG"); found != std::string_view::npos;
       found = text.find("LANG", found + 1)) {
    // A match must start the text or follow white space, which rules out names that merely end in
    // LANG.
    if (found > 0 && kSpaces.find(text[found - 1]) == std::string_view::npos) continue;
    size_t pos = found + 4;
    while (pos < text.size() && kBlanks.find(text[pos]) != std::string_view::npos) ++pos;
    // Also rejects longer names such as LANGUAGE, where the next character is not an equals sign.
    if (pos >= text.size() || text[pos] != '=') continue;
    ++pos;
    while (pos < text.size() && kBlanks.find(text[pos]) != std::string_view::npos) ++pos;
    if (pos < text.size() && text[pos] == '"') {
      // Without a closing quote the value runs to the end of the text.
      size_t close = text.find('"', pos + 1);
      return std::string(
          text.substr(pos + 1, close == std::string_view::npos ? close : close - pos - 1));
    }
    size_t end = text.find_first_of(kSpaces, pos);
    return std::string(text.substr(pos, end == std::string_view::npos ? end : end - pos));
  }
  return {};
}

// Cuts at the first dot and turns underscores into hyphens: "en_US.UTF-8" becomes "en-US".
std::string normalise_language(std::string_view lang) {
  std::string out(lang.substr(0, lang.find('.')));
  for (char &c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

// Strips leading maker names, then at most one listed ending, then the blanks left behind: "Morvek
// X100 TELV" becomes "X100".
std::string device_name_from(std::string_view nickname) {
  std::string name = trim(nickname);
  constexpr std::string_view kMaker = "Morvek";
  while (std::string_view(name).starts_with(kMaker)) name.erase(0, kMaker.size());
  static constexpr std::string_view kEndings[] = {"TELVLX", "HOLVS2", "YBN II", "YBNII LT", "TELV"};
  for (std::string_view ending : kEndings) {
    if (std::string_view(name).ends_with(ending)) {
      name.erase(name.size() - ending.size());
      break;
    }
  }
  return trim(name);
}

Attribute device_information_block(const option_list *options) {
  const std::string arch = or_unknown(run_fixed_command(kArchCommand));
  const char *lang = std::getenv("LANG");
  const std::pair<std::string, std::string> items[] = {
      {"Version", "1.0.5.0"},
      {"OS_Name", or_unknown(run_fixed_command(kOsNameCommand))},
      {"OS_Version", or_unknown(run_fixed_command(kOsVersionCommand))},
      {"OS_ArchitectureType", arch},
      {"OS_Language", or_unknown(normalise_language(system_lang()))},
      {"Generator_Name", "Morvek TELV4 Printer Driver"},
      {"Generator_Version", "6.40"},
      {"Generator_ArchitectureType", arch},
      {"Generator_Language", or_unknown(lang ? normalise_language(lang) : std::string())},
      {"Device_Name",
       or_unknown(device_name_from(option_value(options, "ShortNickName").value_or("")))},
  };
  Attribute attr{kDeviceInfoId, {}};
  put_u16(attr.value, static_cast<uint32_t>(std::size(items)));
  for (const auto &[name, value] : items) {
    put_u16(attr.value, static_cast<uint32_t>(name.size()));
    put_bytes(attr.value, name);
    put_u16(attr.value, static_cast<uint32_t>(value.size()));
    put_bytes(attr.value, value);
  }
  return attr;
}

}  // namespace telv::module
