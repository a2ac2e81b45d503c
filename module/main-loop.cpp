// The module program's main loop: command frames in, response frames out.
#include "module/main-loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/frame-fields.h"
#include "module/account.h"
#include "module/module.h"
#include "module/privileges.h"

namespace telv::module {

namespace {

enum Command : int16_t {
  kStartOutput = 1,
  kEndOutput = 2,
  kSetJobAttr = 3,
  kSetDocAttr = 4,
  kSetPageAttr = 6,
  kSendData = 7,
  kFlushSendData = 8,
  kNextPage = 16,
  kGetPageInfo = 17,
  kQuit = 240,
};

constexpr size_t kDataPiece = 65536;

struct Arguments {
  int format = 0;
  int output = 1;
  int cmd_fd = -1;
  int res_fd = -1;
  int dat_fd = -1;
  int data_status = 0;
};

// Reads up to `len` bytes, repeating short reads; stops at the end of the
// pipe or an error. Returns the count read, or -1 when an error came first.
long read_full(int fd, void *dest, size_t len) {
  auto *p = static_cast<uint8_t *>(dest);
  size_t done = 0;
  while (done < len) {
    ssize_t n = ::read(fd, p + done, len - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

// Reads the command pipe through a small buffer. The driver writes a frame
// (header and payload) in one write and waits for the answer, so one read(2)
// usually brings the whole frame where reading header and payload apart took
// two: the SendData frames come every 4096 bytes of page data.
class CommandReader {
 public:
  explicit CommandReader(int fd) : fd_(fd) {}
  CommandReader(const CommandReader &) = delete;
  CommandReader &operator=(const CommandReader &) = delete;

  // As read_full: up to `len` bytes, fewer at the end of the pipe; -1 when
  // an error came before any byte.
  long read(void *dest, size_t len) {
    auto *out = static_cast<uint8_t *>(dest);
    size_t done = 0;
    while (done < len) {
      if (pos_ == end_) {
        if (len - done >= buffer_.size()) {
          // A long payload goes straight to its destination.
          long got = read_full(fd_, out + done, len - done);
          if (got < 0) return done > 0 ? static_cast<long>(done) : -1;
          return static_cast<long>(done) + got;
        }
        long got = refill();
        if (got < 0) return done > 0 ? static_cast<long>(done) : -1;
        if (got == 0) break;
      }
      size_t take = std::min(len - done, end_ - pos_);
      std::memcpy(out + done, buffer_.data() + pos_, take);
      pos_ += take;
      done += take;
    }
    return static_cast<long>(done);
  }

 private:
  // One read of whatever is there; waits on a descriptor that was left
  // non-blocking. Returns the count, 0 at the end, -1 on an error.
  long refill() {
    while (true) {
      ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n >= 0) {
        pos_ = 0;
        end_ = static_cast<size_t>(n);
        return static_cast<long>(n);
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      pollfd pfd{fd_, POLLIN, 0};
      if (::poll(&pfd, 1, -1) < 0 && errno != EINTR) return -1;
    }
  }

  int fd_;
  std::array<uint8_t, 4096> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

// Reads and drops `len` bytes so that the next frame is read in step.
void drop_payload(CommandReader &cmd, int len) {
  // In pieces through a small buffer: nothing is allocated for bytes that
  // are thrown away.
  uint8_t sink[4096];
  for (size_t left = static_cast<size_t>(std::max(len, 0)); left > 0;) {
    size_t piece = std::min(left, sizeof sink);
    if (cmd.read(sink, piece) != static_cast<long>(piece)) return;
    left -= piece;
  }
}

// Writes a response frame. Answers without payload (every SendData) are
// built on the stack; the rest in a buffer of their own.
void send_response(int fd, int16_t id, int result, const void *payload, size_t len) {
  uint8_t small[6 + 64];
  std::vector<uint8_t> large;
  uint8_t *frame = small;
  if (len > sizeof small - 6) {
    large.resize(len + 6);
    frame = large.data();
  }
  put_le16(frame, id);
  put_le16(frame + 2, result);
  put_le16(frame + 4, static_cast<int>(len));
  if (len > 0) std::memcpy(frame + 6, payload, len);
  if (write_all(fd, frame, len + 6) < 0) {
    std::fputs("DEBUG: send_response: Error\n", stderr);
  }
}

void parse_arguments(int argc, char **argv, Arguments &args) {
  struct Prefix {
    const char *text;
    int *value;
  };
  const Prefix prefixes[] = {{"--format=", &args.format},
                             {"--output=", &args.output},
                             {"--cmd_fd=", &args.cmd_fd},
                             {"--res_fd=", &args.res_fd},
                             {"--dat_fd=", &args.dat_fd}};
  for (int i = 1; i < argc; ++i) {
    for (const Prefix &prefix : prefixes) {
      if (std::strncmp(argv[i], prefix.text, 9) == 0) {
        *prefix.value = static_cast<int>(std::strtol(argv[i] + 9, nullptr, 10));
      }
    }
  }
  if (args.cmd_fd < 0 || args.res_fd < 0 || args.dat_fd < 0) {
    std::fputs("DEBUG:  Process Argument Error:\n", stderr);
    args = Arguments{};
    args.format = args.output = args.cmd_fd = args.res_fd = args.dat_fd = 0;
  }
}

// SetJobAttr, SetDocAttr, SetPageAttr: the payload is the attribute text
// with its terminating zero; one is added in case the sender left it out.
void serve_attributes(Module &module, const Arguments &args, CommandReader &cmd, int16_t id,
                      int len) {
  int result = -1;
  if (len >= 0) {
    std::vector<char> text(static_cast<size_t>(len) + 1, '\0');
    if (cmd.read(text.data(), static_cast<size_t>(len)) == len) {
      result = id == kSetPageAttr ? set_page_attributes(module, text.data())
                                  : set_attributes(module, text.data());
    }
  }
  send_response(args.res_fd, id, result, nullptr, 0);
}

// SendData: the answer (the previous call's status) goes out before the
// data is read; the data then streams through the packer in pieces, so a
// count larger than what arrives costs no memory and ends with the pipe.
void serve_send_data(Module &module, Arguments &args, CommandReader &cmd, int len) {
  send_response(args.res_fd, kSendData, args.data_status, nullptr, 0);
  std::string count_text(static_cast<size_t>(std::max(len, 0)), '\0');
  if (len > 0) {
    long got = cmd.read(count_text.data(), count_text.size());
    count_text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  long count = std::strtol(count_text.c_str(), nullptr, 10);
  if (count <= 0) {
    args.data_status = send_data(module, nullptr, 0);
    return;
  }
  // One piece buffer for the life of the module, not one per chunk.
  static std::vector<uint8_t> piece(kDataPiece);
  size_t remaining = static_cast<size_t>(count);
  int status = 0;
  while (remaining > 0) {
    size_t want = std::min(remaining, piece.size());
    long got = read_full(args.dat_fd, piece.data(), want);
    if (got <= 0) break;
    status = send_data(module, piece.data(), static_cast<size_t>(got));
    remaining -= static_cast<size_t>(got);
    if (static_cast<size_t>(got) < want) break;
  }
  args.data_status = status;
}

// The handler result of StartOutput, EndOutput, FlushSendData or NextPage.
int serve_plain_command(Module &module, int16_t id) {
  switch (id) {
    case kStartOutput:
      return start_output(module);
    case kEndOutput:
      return end_output(module);
    case kFlushSendData:
      return flush_send_data(module);
    default:
      return next_page(module);
  }
}

void serve_page_info(const Module &module, const Arguments &args) {
  PageInfo info;
  int result = get_page_info(module, &info);
  if (result != 0) {
    send_response(args.res_fd, kGetPageInfo, result, nullptr, 0);
    return;
  }
  std::string text = page_info_text(info);
  send_response(args.res_fd, kGetPageInfo, result, text.c_str(), text.size() + 1);
}

// Waits for the next frame header. Returns false when the loop must end.
bool read_header(CommandReader &cmd, int16_t *id, int16_t *len) {
  uint8_t header[4];
  long got = cmd.read(header, 4);
  if (got < 0) {
    std::fputs("DEBUG: CheckCommand Error: \n", stderr);
    std::fputs("DEBUG:  procwrapCmdCheck: cmd error\n", stderr);
    return false;
  }
  if (got < 4) return false;  // end of the command pipe
  *id = get_le16(header);
  *len = get_le16(header + 2);
  return true;
}

void serve(Module &module, Arguments &args) {
  CommandReader cmd(args.cmd_fd);
  while (true) {
    int16_t id = 0, len = 0;
    if (!read_header(cmd, &id, &len)) return;
    switch (id) {
      case kSetJobAttr:
      case kSetDocAttr:
      case kSetPageAttr:
        serve_attributes(module, args, cmd, id, len);
        break;
      case kStartOutput:
      case kEndOutput:
      case kFlushSendData:
      case kNextPage:
        // Commands without a payload, answered with their handler's result.
        drop_payload(cmd, len);
        send_response(args.res_fd, id, serve_plain_command(module, id), nullptr, 0);
        break;
      case kGetPageInfo:
        drop_payload(cmd, len);
        serve_page_info(module, args);
        break;
      case kSendData:
        serve_send_data(module, args, cmd, len);
        break;
      case kQuit:
        return;
      default:
        // Not answered; its payload is read so that the next frame is found.
        std::fputs("DEBUG:Unknown Command \n", stderr);
        drop_payload(cmd, len);
        break;
    }
  }
}

}  // namespace

int module_main(int argc, char **argv) {
  // Before any input: what the account lookups may need is read with the
  // owner's privileges, then every id becomes the caller's for good. A
  // failure ends the program before it writes anything.
  account_prepare();
  if (drop_privileges_for_good() != 0) {
    std::fputs("DEBUG: qxpkmodule: cannot give up the set-user-id privileges; stopping\n", stderr);
    return 1;
  }
  if (argc < 2) return 1;
  // A driver that dies must end the module through the end of the command
  // pipe (with its clean-up), not through a signal on the next write.
  std::signal(SIGPIPE, SIG_IGN);

  Arguments args;
  parse_arguments(argc, argv, args);
  auto module = qxpkmodNew(args.format, args.output);
  if (!module) return 1;
  serve(*module, args);
  module.reset();
  return 0;
}

}  // namespace telv::module
