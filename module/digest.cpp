// SHA-256 from a provider library loaded at run time, and salts.
//
// The libraries are tried by name, first one family, then the other, and
// their handles are closed after each use. They are opened with
// RTLD_NODELETE all the same: a provider initialises global state on first
// use that it can never free, so unmapping it would lose that state with
// every digest; kept mapped, the next use finds it initialised.
#include "module/digest.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gcrypt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace telv::module {

namespace {

bool g_providers_enabled = true;

struct LibraryCloser {
  void operator()(void *handle) const { dlclose(handle); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

Library open_first(const char *const *names) {
  if (!g_providers_enabled) return nullptr;
  for (; *names != nullptr; ++names)
    if (void *handle = dlopen(*names, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
      return Library(handle);
  return nullptr;
}

template <typename Fn>
Fn symbol(const Library &lib, const char *name) {
  return reinterpret_cast<Fn>(dlsym(lib.get(), name));
}

constexpr const char *kBeecryptNames[] = {"libbeecrypt.so.6", "libbeecrypt.so.7", "libbeecrypt.so",
                                          nullptr};
constexpr const char *kGcryptNames[] = {"libgcrypt.so.20", "libgcrypt.so.11", "libgcrypt.so",
                                        nullptr};

// The first provider family. Its hash state is an opaque record whose size
// the library does not publish at run time, so a generously sized, aligned
// buffer stands in for it.
bool sha256_beecrypt(const uint8_t *data, std::size_t length, Sha256 *out) {
  Library lib = open_first(kBeecryptNames);
  if (!lib) return false;
  using ResetFn = int (*)(void *);
  using UpdateFn = int (*)(void *, const uint8_t *, std::size_t);
  using DigestFn = int (*)(void *, uint8_t *);
  auto reset = symbol<ResetFn>(lib, "sha256Reset");
  auto update = symbol<UpdateFn>(lib, "sha256Update");
  auto digest = symbol<DigestFn>(lib, "sha256Digest");
  if (reset == nullptr || update == nullptr || digest == nullptr) return false;
  alignas(16) uint8_t state[1024] = {};
  Sha256 result{};
  if (reset(state) != 0 || update(state, data, length) != 0 || digest(state, result.data()) != 0)
    return false;
  *out = result;
  return true;
}

bool sha256_gcrypt(const uint8_t *data, std::size_t length, Sha256 *out) {
  Library lib = open_first(kGcryptNames);
  if (!lib) return false;
  auto check_version = symbol<decltype(&gcry_check_version)>(lib, "gcry_check_version");
  auto control = symbol<decltype(&gcry_control)>(lib, "gcry_control");
  auto md_open = symbol<decltype(&gcry_md_open)>(lib, "gcry_md_open");
  auto md_reset = symbol<decltype(&gcry_md_reset)>(lib, "gcry_md_reset");
  auto md_write = symbol<decltype(&gcry_md_write)>(lib, "gcry_md_write");
  auto md_read = symbol<decltype(&gcry_md_read)>(lib, "gcry_md_read");
  auto md_close = symbol<decltype(&gcry_md_close)>(lib, "gcry_md_close");
  if (md_open == nullptr || md_reset == nullptr || md_write == nullptr || md_read == nullptr ||
      md_close == nullptr)
    return false;
  // The library must be initialised once before use; finishing the
  // initialisation also keeps it from warning about a missing set-up.
  if (check_version != nullptr) check_version(nullptr);
  if (control != nullptr) control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  gcry_md_hd_t handle = nullptr;
  if (md_open(&handle, GCRY_MD_SHA256, 0) != 0 || handle == nullptr) return false;
  md_reset(handle);
  md_write(handle, data, length);
  const unsigned char *digest = md_read(handle, GCRY_MD_SHA256);
  bool ok = digest != nullptr;
  if (ok) std::copy(digest, digest + out->size(), out->begin());
  md_close(handle);
  return ok;
}

}  // namespace

bool sha256(const uint8_t *data, std::size_t length, Sha256 *out) {
  return sha256_beecrypt(data, length, out) || sha256_gcrypt(data, length, out);
}

bool read_salt(std::size_t count, std::vector<uint8_t> *out) {
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<uint8_t> salt(count);
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = read(fd, salt.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (got != count) return false;
  *out = std::move(salt);
  return true;
}

void digest_set_providers_enabled_for_test(bool enabled) {
  g_providers_enabled = enabled;
}

}  // namespace telv::module
