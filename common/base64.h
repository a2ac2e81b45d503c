// Base64 alphabet, shared by the driver's job-description expansion and the
// module's account-file reader (each keeps its own grouping rules).
#ifndef TELV_COMMON_BASE64_H
#define TELV_COMMON_BASE64_H

namespace telv {

// Value of a Base64 character (RFC 4648 alphabet), -1 for any other character.
inline int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace telv

#endif
