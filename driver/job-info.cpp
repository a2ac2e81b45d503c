// Preparation of the job attribute string: expansion of a compressed job
// description (QXCompJobInfo) and the media size of special papers
// (QXOrgPageSize).
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/base64.h"
#include "driver/job.h"

extern "C" {

const PaperNameRow tPaperNameTbl[] = {
    {"jpn_you_chou3_120x235mm", "jenv_you_chou3"},
    {"", ""},
};

}  // extern "C"

namespace {

constexpr char kCompKey[] = "QXCompJobInfo=";
constexpr char kOrgKey[] = "QXOrgPageSize";
// Expansion gives up beyond this size: a job description is a few kilobytes,
// and a hostile input must not make the driver hold gigabytes.
constexpr uLongf kMaxExpanded = 16u << 20;

// Decodes Base64 in groups of four characters. Characters outside the
// alphabet (such as the padding "=") carry no bits; each group yields as many
// whole bytes as its valid characters carry bits for.
std::vector<unsigned char> DecodeBase64(const std::string &text) {
  std::vector<unsigned char> out;
  for (size_t g = 0; g + 4 <= text.size(); g += 4) {
    uint32_t bits = 0;
    int valid = 0;
    for (size_t i = g; i < g + 4; ++i) {
      int v = telv::base64_value(text[i]);
      if (v < 0) continue;
      bits = (bits << 6) | static_cast<uint32_t>(v);
      ++valid;
    }
    int nbytes = valid * 6 / 8;
    bits <<= 6 * (4 - valid);
    for (int b = 0; b < nbytes; ++b)
      out.push_back(static_cast<unsigned char>(bits >> (16 - 8 * b)));
  }
  return out;
}

// zlib expansion of the whole stream, as uncompress would give it; empty on
// failure. The output grows as it is produced, so the result is the same as
// retrying uncompress with an output space that starts at 4096 bytes and grows
// by 1024, but without expanding the data again on every retry (which took
// minutes for a description of a few megabytes).
std::string Expand(const std::vector<unsigned char> &packed) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {};
  zs.next_in = const_cast<Bytef *>(packed.data());
  zs.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  std::vector<Bytef> chunk(16384);
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = chunk.data();
    zs.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&zs, Z_NO_FLUSH);
    size_t produced = chunk.size() - zs.avail_out;
    if (out.size() + produced > kMaxExpanded) {
      rc = Z_MEM_ERROR;
      break;
    }
    out.append(reinterpret_cast<const char *>(chunk.data()), produced);
    // Input used up without the end of the stream: the data is cut short.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) rc = Z_DATA_ERROR;
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return {};
  return out;
}

}  // namespace

extern "C" {

int get_orignalJobInfo(const char *text, char **out) {
  if (text == nullptr || out == nullptr) return 0;
  const char *key = std::strstr(text, kCompKey);
  if (key == nullptr) return 0;
  try {
    const char *value = key + std::strlen(kCompKey);
    const char *end = std::strchr(value, ';');
    if (end == nullptr) end = value + std::strlen(value);
    std::string encoded;
    for (const char *p = value; p < end; ++p) {
      if (*p != '\n') encoded += *p;
    }
    if (encoded.size() % 4 != 0) return -1;
    std::string expanded = Expand(DecodeBase64(encoded));
    if (expanded.empty()) return -1;
    std::string result(text, key);
    result += expanded;
    result += end;
    char *copy = static_cast<char *>(std::malloc(result.size() + 1));
    if (copy == nullptr) return -1;
    std::memcpy(copy, result.c_str(), result.size() + 1);
    *out = copy;
    return 1;
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

int make_cups_option(const char *text, char *buf, int size, PrinterContext *ctx) {
  if (text == nullptr || buf == nullptr || size <= 0 || ctx == nullptr) return 0;
  std::memset(buf, 0, static_cast<size_t>(size));
  const char *addition = nullptr;
  if (const char *key = std::strstr(text, kOrgKey); key != nullptr) {
    // Skip the key and the "=" after it, but never past the terminator.
    const char *value = key + std::strlen(kOrgKey);
    if (*value != '\0') ++value;
    for (int row = 0; tPaperNameTbl[row].paper_name[0] != '\0'; ++row) {
      const char *paper = tPaperNameTbl[row].paper_name;
      if (std::strncmp(value, paper, std::strlen(paper)) == 0) {
        addition = tPaperNameTbl[row].media_name;
        ctx->org_paper = row;
        break;
      }
    }
  } else if (ctx->org_paper >= 0) {
    addition = tPaperNameTbl[ctx->org_paper].media_name;
  }
  if (addition == nullptr) return 0;
  std::string extended = std::string(text) + ";MediaSize=" + addition;
  if (extended.size() + 1 > static_cast<size_t>(size)) return 0;
  std::memcpy(buf, extended.c_str(), extended.size() + 1);
  return 1;
}

}  // extern "C"
