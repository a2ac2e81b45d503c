// Stand-in for the job module (and the bidirectional program) in tests of the
// driver's module client. It serves the module side of the channel, records
// what it receives and can be told to misbehave.
//
// Arguments: as the job module ("--format=", "--output=", "--cmd_fd=",
// "--res_fd=", "--dat_fd=", and "--opt_list=" for the bidi program). Without
// arguments it ends at once with status 1, as the job module does.
//
// Environment (all optional):
//   STANDIN_LOG=<prefix>     record into <prefix>.fds (descriptors open at
//                            start, one per line), <prefix>.args (argv, one
//                            per line), <prefix>.cmd (raw command frames),
//                            <prefix>.data (raw page data) and <prefix>.events
//                            (one line per command: "cmd <id> <len>", "data
//                            <count>", "quit", "eof")
//   STANDIN_PAGEINFO=<text>  GetPageInfo answer (sent with its terminating
//                            zero unless STANDIN_PAGEINFO_NOZERO is set)
//   STANDIN_FAIL=<id>        the handler of command <id> fails (-1); for
//                            SendData the next SendData answer carries it
//   STANDIN_WRONG_ID=<id>    answer command <id> with id + 1
//   STANDIN_DIE_AT=<n>       end (status 3) on the n-th command, unanswered
//   STANDIN_DIE_IN_DATA=<n>  on the n-th SendData: answer, read half of the
//                            announced data, end (status 3)
//   STANDIN_TRUNCATE=<id>    answer <id> announcing 100 payload bytes, send 5
//                            and end (status 3)
//   STANDIN_NEGLEN=<id>      answer <id> with payload length -5
// Page data received is also written to the output descriptor, so that tests
// see the descriptor they handed over is the one the program writes to.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int env_int(const char *name, int fallback) {
  const char *v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

bool read_exact(int fd, void *dest, size_t len) {
  auto *p = static_cast<unsigned char *>(dest);
  while (len > 0) {
    ssize_t n = read(fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

void write_exact(int fd, const void *src, size_t len) {
  const auto *p = static_cast<const unsigned char *>(src);
  while (len > 0) {
    ssize_t n = write(fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    len -= static_cast<size_t>(n);
  }
}

// Appends to one of the record files (when recording is on).
class Recorder {
 public:
  explicit Recorder(const char *prefix) : prefix_(prefix != nullptr ? prefix : "") {}
  bool on() const { return !prefix_.empty(); }
  void append(const char *suffix, const void *bytes, size_t len) const {
    if (!on()) return;
    std::string path = prefix_ + suffix;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    write_exact(fd, bytes, len);
    close(fd);
  }
  void line(const char *suffix, const std::string &text) const {
    std::string l = text + "\n";
    append(suffix, l.data(), l.size());
  }

 private:
  std::string prefix_;
};

// Descriptors open in this process right now (the directory's own excluded).
std::vector<int> open_fds() {
  std::vector<int> fds;
  DIR *dir = opendir("/proc/self/fd");
  if (dir == nullptr) return fds;
  int own = dirfd(dir);
  while (dirent *e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    int fd = std::atoi(e->d_name);
    if (fd != own) fds.push_back(fd);
  }
  closedir(dir);
  return fds;
}

void put16(std::vector<unsigned char> &out, int v) {
  out.push_back(static_cast<unsigned char>(v & 0xff));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

void respond(int res_fd, int id, int result, const void *payload, int len) {
  std::vector<unsigned char> frame;
  put16(frame, id);
  put16(frame, result);
  put16(frame, len);
  if (len > 0) {
    const auto *p = static_cast<const unsigned char *>(payload);
    frame.insert(frame.end(), p, p + len);
  }
  write_exact(res_fd, frame.data(), frame.size());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 1;
  // Taken before anything else is opened: exactly what was inherited.
  std::vector<int> inherited = open_fds();

  int output = 1, cmd_fd = -1, res_fd = -1, dat_fd = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--output=", 9) == 0) output = std::atoi(argv[i] + 9);
    if (std::strncmp(argv[i], "--cmd_fd=", 9) == 0) cmd_fd = std::atoi(argv[i] + 9);
    if (std::strncmp(argv[i], "--res_fd=", 9) == 0) res_fd = std::atoi(argv[i] + 9);
    if (std::strncmp(argv[i], "--dat_fd=", 9) == 0) dat_fd = std::atoi(argv[i] + 9);
  }

  Recorder rec(std::getenv("STANDIN_LOG"));
  for (int fd : inherited) rec.line(".fds", std::to_string(fd));
  for (int i = 0; i < argc; ++i) rec.line(".args", argv[i]);
  if (cmd_fd < 0 || res_fd < 0 || dat_fd < 0) return 2;

  const char *pageinfo_env = std::getenv("STANDIN_PAGEINFO");
  std::string pageinfo = pageinfo_env != nullptr ? pageinfo_env
                                                 : "page_name=A4;page_orient=portrait;"
                                                   "resolution=600;color_mode=gray;media_type=;"
                                                   "toner_save=;bind_edge=Left;"
                                                   "bind_edge_shift=0;duplex=False;";
  const bool pageinfo_zero = std::getenv("STANDIN_PAGEINFO_NOZERO") == nullptr;
  const int fail_id = env_int("STANDIN_FAIL", -1);
  const int wrong_id = env_int("STANDIN_WRONG_ID", -1);
  const int die_at = env_int("STANDIN_DIE_AT", -1);
  const int die_in_data = env_int("STANDIN_DIE_IN_DATA", -1);
  const int truncate_id = env_int("STANDIN_TRUNCATE", -1);
  const int neglen_id = env_int("STANDIN_NEGLEN", -1);

  int data_status = 0;
  int commands = 0;
  int send_data_count = 0;
  for (;;) {
    unsigned char header[4];
    if (!read_exact(cmd_fd, header, sizeof header)) {
      rec.line(".events", "eof");
      return 0;
    }
    int id = static_cast<int16_t>(header[0] | (header[1] << 8));
    int len = static_cast<int16_t>(header[2] | (header[3] << 8));
    std::vector<unsigned char> payload(len > 0 ? static_cast<size_t>(len) : 0);
    if (len > 0 && !read_exact(cmd_fd, payload.data(), payload.size())) {
      rec.line(".events", "eof");
      return 0;
    }
    rec.append(".cmd", header, sizeof header);
    if (len > 0) rec.append(".cmd", payload.data(), payload.size());
    rec.line(".events", "cmd " + std::to_string(id) + " " + std::to_string(len));
    ++commands;
    if (commands == die_at) return 3;
    if (id == 240) {
      rec.line(".events", "quit");
      return 0;
    }

    const int answer_id = id == wrong_id ? id + 1 : id;
    const int result = id == fail_id ? -1 : 0;
    if (id == truncate_id) {
      unsigned char frame[11] = {
          static_cast<unsigned char>(id), 0, 0, 0, 100, 0, 'a', 'b', 'c', 'd', 'e'};
      write_exact(res_fd, frame, sizeof frame);
      return 3;
    }
    if (id == neglen_id) {
      unsigned char frame[6] = {static_cast<unsigned char>(id), 0, 0, 0, 0xfb, 0xff};
      write_exact(res_fd, frame, sizeof frame);
      continue;
    }

    if (id == 7) {
      ++send_data_count;
      respond(res_fd, answer_id, data_status, nullptr, 0);
      std::string count_text(payload.begin(), payload.end());
      long count = std::strtol(count_text.c_str(), nullptr, 10);
      if (count < 0) count = 0;
      std::vector<unsigned char> data(static_cast<size_t>(count));
      if (send_data_count == die_in_data) {
        read_exact(dat_fd, data.data(), data.size() / 2);
        return 3;
      }
      if (!read_exact(dat_fd, data.data(), data.size())) {
        rec.line(".events", "eof");
        return 0;
      }
      rec.append(".data", data.data(), data.size());
      rec.line(".events", "data " + std::to_string(count));
      write_exact(output, data.data(), data.size());
      data_status = result;
      continue;
    }
    if (id == 17 && result == 0) {
      int n = static_cast<int>(pageinfo.size()) + (pageinfo_zero ? 1 : 0);
      respond(res_fd, answer_id, 0, pageinfo.c_str(), n);
      continue;
    }
    respond(res_fd, answer_id, result, nullptr, 0);
  }
}
