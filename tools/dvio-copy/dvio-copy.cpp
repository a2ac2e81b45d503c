// dvio-copy: loads the device I/O plug-in with dlopen and copies a file to a
// device node, or reads a device node into a file, through the plug-in's
// operation table.
//
//   dvio-copy [--plugin LIB] --to DEVICE [FILE]     (FILE or stdin -> DEVICE)
//   dvio-copy [--plugin LIB] --from DEVICE [FILE]   (DEVICE -> FILE or stdout)
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "devio/dvio.h"

namespace {

// Result by which the plug-in's read and write ask for the same call again. It is negative, so it
// has to be tested before the general error checks, or an interruption would end the copy.
constexpr int kInterrupted = -2;

void usage() {
  std::fprintf(stderr,
               "usage: dvio-copy [--plugin LIB] --to DEVICE [FILE]\n"
               "       dvio-copy [--plugin LIB] --from DEVICE [FILE]\n");
}

// Writes all bytes through the plug-in, repeating partial and interrupted writes.
bool write_all(const dviolib_ops &ops, dviolib_handle *h, const char *data, size_t len) {
  while (len > 0) {
    ssize_t n = ops.write(h, data, len);
    if (n == kInterrupted) continue;
    // Zero counts as failure too, since repeating a write that accepts nothing might never end.
    if (n <= 0) return false;
    // After a partial write of 5000 out of 8192 bytes, the next call offers the remaining 3192.
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

// Same loop as write_all for a local descriptor, where an interruption shows as -1 with EINTR
// instead of kInterrupted.
bool write_fd(int fd, const char *data, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  std::string plugin = "libdvio.so.1";
  std::string device, file;
  bool to_device = false, from_device = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option given last, without its value, fails this test and ends in the usage message.
    if (arg == "--plugin" && i + 1 < argc) {
      plugin = argv[++i];
    } else if (arg == "--to" && i + 1 < argc) {
      to_device = true;
      device = argv[++i];
    } else if (arg == "--from" && i + 1 < argc) {
      from_device = true;
      device = argv[++i];
    } else if (file.empty() && arg[0] != '-') {
      file = arg;
    } else {
      usage();
      return 2;
    }
  }
  // Equal flags mean that neither direction was given, or both.
  if (to_device == from_device) {
    usage();
    return 2;
  }

  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load and
  // not a copy under way.
  void *lib = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    std::fprintf(stderr, "dvio-copy: cannot load %s: %s\n", plugin.c_str(), dlerror());
    return 1;
  }
  using CreateFn = dviolib_handle *(*)(dviolib_ops *);
  auto create = reinterpret_cast<CreateFn>(dlsym(lib, "dviolibCreate"));
  if (create == nullptr) {
    std::fprintf(stderr, "dvio-copy: %s has no dviolibCreate\n", plugin.c_str());
    dlclose(lib);
    return 1;
  }

  dviolib_ops ops{};
  dviolib_handle *h = create(&ops);
  if (h == nullptr) {
    std::fprintf(stderr, "dvio-copy: the plug-in could not make a handle\n");
    dlclose(lib);
    return 1;
  }

  int status = 0;
  // From here on errors only set status, so that destroy and dlclose below still run.
  if (ops.open(h, device.c_str()) != 0) {
    std::fprintf(stderr, "dvio-copy: cannot open %s\n", device.c_str());
    status = 1;
  } else {
    int local = to_device ? STDIN_FILENO : STDOUT_FILENO;
    if (!file.empty()) {
      // The output file is truncated only once the device has opened; a failed open leaves its old
      // content intact.
      local = to_device ? ::open(file.c_str(), O_RDONLY | O_CLOEXEC)
                        : ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (local < 0) {
      std::fprintf(stderr, "dvio-copy: %s: %s\n", file.c_str(), std::strerror(errno));
      status = 1;
    } else {
      char buf[8192];
      for (;;) {
        ssize_t n;
        if (to_device) {
          n = ::read(local, buf, sizeof buf);
          if (n < 0 && errno == EINTR) continue;
        } else {
          n = ops.read(h, buf, sizeof buf);
          if (n == kInterrupted) continue;
        }
        // Zero ends the input in both directions; past the next check n is positive, so the casts
        // to size_t keep its value.
        if (n == 0) break;
        if (n < 0) {
          std::fprintf(stderr, "dvio-copy: read failed\n");
          status = 1;
          break;
        }
        bool ok = to_device ? write_all(ops, h, buf, static_cast<size_t>(n))
                            : write_fd(local, buf, static_cast<size_t>(n));
        if (!ok) {
          std::fprintf(stderr, "dvio-copy: write failed\n");
          status = 1;
          break;
        }
      }
      if (!file.empty()) close(local);
    }
    // Runs after a failed copy as well, but reports its own failure only when no earlier error was
    // reported.
    if (ops.close(h) != 0 && status == 0) {
      std::fprintf(stderr, "dvio-copy: closing %s failed\n", device.c_str());
      status = 1;
    }
  }
  // The handle must go before dlclose, which may unmap the code that destroy points to.
  ops.destroy(h);
  dlclose(lib);
  return status;
}
