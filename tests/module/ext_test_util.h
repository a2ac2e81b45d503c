// Helpers of the job module's section evaluator tests: option stores built
// from key/value pairs and byte vectors written as hex text.
#ifndef TELV_TESTS_MODULE_EXT_TEST_UTIL_H
#define TELV_TESTS_MODULE_EXT_TEST_UTIL_H

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/option-list.h"

namespace telv::test {

struct OptionsDeleter {
  void operator()(option_list *head) const { option_list_free(head); }
};
using Options = std::unique_ptr<option_list, OptionsDeleter>;

// An option store holding the given pairs.
inline Options make_options(std::initializer_list<std::pair<const char *, const char *>> pairs) {
  option_list *head = nullptr;
  for (const auto &[key, value] : pairs) option_list_add(&head, key, value, 0);
  return Options(head);
}

// Bytes as lower-case hex pairs separated by spaces: "0c 66 00 ca".
inline std::string hex(const std::vector<uint8_t> &bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// Bytes of a text.
inline std::vector<uint8_t> bytes_of(const std::string &text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// SHA-256 of `bytes` computed by Python's hashlib, as hex pairs like hex();
// an independent check of the module's digests.
inline std::string python_sha256(const std::vector<uint8_t> &bytes) {
  std::string compact;
  char buf[3];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    compact += buf;
  }
  std::string cmd =
      "python3 -c 'import hashlib,sys; d=hashlib.sha256(bytes.fromhex(sys.argv[1]))"
      ".hexdigest(); print(\" \".join(d[i:i+2] for i in range(0,64,2)))' '" +
      compact + "'";
  std::string out;
  if (FILE *p = popen(cmd.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p) != nullptr) out += line;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace telv::test

#endif
