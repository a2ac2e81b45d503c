// SHA-256 for the salted digests of accounting and secured-print credentials,
// from a provider library loaded at run time, and salts from /dev/urandom.
#ifndef TELV_MODULE_DIGEST_H
#define TELV_MODULE_DIGEST_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace telv::module {

using Sha256 = std::array<uint8_t, 32>;

// Computes SHA-256 of `data` with the first provider that loads. Returns
// false when no provider is available (or it fails); `out` is then unchanged.
bool sha256(const uint8_t *data, std::size_t length, Sha256 *out);

// Reads `count` random bytes from /dev/urandom; false when they cannot be read.
bool read_salt(std::size_t count, std::vector<uint8_t> *out);

// Test hook: while disabled, no provider library is looked up, as on a
// system that has none.
void digest_set_providers_enabled_for_test(bool enabled);

}  // namespace telv::module

#endif
