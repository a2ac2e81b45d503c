/*
 * Decoder of what the vector driver and the job module send to a TELV
 * printer: the TELV command stream and the job envelope around it.
 *
 * The decoder is written from the command and packet layouts alone and
 * shares no code with the encoder, so it can serve as the oracle of the
 * integration tests. It is an internal C++ library of the telvdump tool;
 * nothing here is part of a deliverable's C API.
 */
#ifndef TELV_TOOLS_TELVDUMP_H
#define TELV_TOOLS_TELVDUMP_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvdump {

// Receives one output line: the offset it refers to and the text after it.
using LineSink = std::function<void(size_t offset, const std::string &text)>;

// Where and why decoding stopped.
struct DecodeError {
  size_t offset = 0;  // offset of the offending byte in the decoded buffer
  std::string message;
};

// One device set-up: the form as the set-up commands state it. -1 marks a
// field that the set-up did not carry.
struct SetupInfo {
  size_t offset = 0;
  int resolution = -1;  // from the device control string
  int color_mode = -1;  // 1 colour, 0 gray
  int toner_save = -1;
  int media_type = -1;
  int page_format = -1;         // page format number of the set-up
  std::string paper;            // paper of that number ("A4"), empty when unknown
  int format_orientation = -1;  // orientation that number stands for
  int orientation = -1;         // 0 portrait, 1 landscape (orientation command)
  int duplex = -1;              // 1 duplex, 0 simplex
  int bind_edge = -1;
  int bind_shift = -1;             // in dots
  int unit_resolution = -1;        // resolution of the vector unit command
  int color_space = -1;            // 1 colour, 3 gray (vector colour-space command)
  int margin_x = 0, margin_y = 0;  // positive margins in dots
  bool complete = false;           // the closing origin command was seen
  // The set-up states resolution, colour mode and orientation twice each
  // (control sequences and vector commands); true when both agree.
  bool consistent() const;
};

// One image: its header and the data that followed it.
struct ImageInfo {
  size_t offset = 0;
  bool streamed = false;  // PackBits bands instead of one block
  int depth = 0;          // bits per pixel of the device data: 1, 8 or 24
  int rows = 0, columns = 0;
  int corners[6] = {};       // x0 y0 x1 y1 x2 y2
  size_t encoded_bytes = 0;  // bytes carried by the stream (compressed for bands)
  size_t data_bytes = 0;     // bytes after PackBits expansion
  int bands = 0;
  bool last_band = false;     // a band marked as the last one was seen
  size_t nongray_pixels = 0;  // 24-bit pixels whose three bytes differ
  // Bytes of one device row: (columns + 7) / 8, columns or 3 x columns.
  size_t row_bytes() const;
  // Bytes the header announces: rows times the device row size.
  size_t expected_bytes() const;
};

// A page: ended by a form feed.
struct PageInfo {
  size_t offset = 0;  // offset of the form feed
  int setup = 0;      // 1-based index of the set-up in force, 0 for none
};

// Everything the summary of a TELV stream reports.
struct TelvSummary {
  size_t bytes = 0;
  size_t commands = 0;
  std::map<std::string, size_t> counts;  // per command token
  std::vector<SetupInfo> setups;
  std::vector<ImageInfo> images;
  std::vector<PageInfo> pages;
  size_t job_ends = 0;  // complete job-end groups
  bool ends_with_job_end = false;
  size_t rgb_colors = 0;      // colour commands with three values
  size_t gray_colors = 0;     // colour commands with one value
  size_t nongray_colors = 0;  // three values that are not all equal
  size_t nongray_pixels = 0;  // over all images
  size_t patterns = 0;
  // No colour command with unequal red, green and blue values. Image pixels
  // are not counted: images of colour space RGB stay 24-bit on gray pages.
  bool gray_only() const { return nongray_colors == 0; }
  bool gray_pixels_only() const { return nongray_pixels == 0; }
};

struct TelvResult {
  TelvSummary summary;
  std::optional<DecodeError> error;
};

// One decoded command, handed to a consumer that acts on the commands (the
// page renderer) rather than printing them. The pointers are valid only
// during the call.
struct CommandEvent {
  size_t offset = 0;                             // first byte of the command
  std::string_view token;                        // as in the listing ("line_to")
  std::string_view args;                         // the rest of its listing line
  const std::vector<int32_t> *params = nullptr;  // parameters as read (empty for none)
  // Bytes that follow the command: image rows (PackBits bands expanded) or
  // pattern bytes; nullptr for other commands.
  const uint8_t *data = nullptr;
  size_t data_size = 0;
  const TelvSummary *summary = nullptr;  // everything decoded so far
};

// Receives each command after it has been checked. Returning false stops
// decoding with an error at the command's offset and the message in `why`.
using CommandSink = std::function<bool(const CommandEvent &event, std::string *why)>;

// Decodes a TELV stream of `size` bytes. When `sink` is set it receives one
// line per command (offset into `data`, token and decoded parameters); when
// `commands` is set it receives every command in decoded form. Decoding
// stops at the first malformed byte; the summary then covers what came
// before it.
TelvResult decode_telv(const uint8_t *data, size_t size, const LineSink &sink = nullptr,
                       const CommandSink &commands = nullptr);

// Writes the summary lines of a TELV stream (format in README.md).
void print_telv_summary(const TelvSummary &summary, const LineSink &sink);

// Expands PackBits data into `out`. Returns false, with the offset of the
// control byte whose run passes the end of the input, when the data is cut.
bool packbits_decode(const uint8_t *data, size_t size, std::vector<uint8_t> &out,
                     size_t *bad_offset);

// Parameter encoding: reads one encoded parameter at data[*pos]. On success
// stores the value, advances *pos and returns true; on failure leaves *pos
// at the offending byte and fills `why`.
bool read_param(const uint8_t *data, size_t size, size_t *pos, int32_t *value, std::string *why);

/* ---- job envelope ---- */

constexpr uint16_t kEnvelopeMagic = 0xCDCA;

// One attribute of the envelope, as sent.
struct AttrInfo {
  size_t offset = 0;    // offset of the attribute id in the input
  std::string section;  // "job", "joblist", "doc" or "page"
  unsigned id = 0;
  std::vector<uint8_t> value;
};

// One DEVICE_SETTING packet.
struct SettingInfo {
  size_t offset = 0;
  int code = -1;  // setting code; -1 for the toner-saving form
  std::string name, value;
};

// One complete envelope, JOB_START/JOB_ATTR_LIST to JOB_END.
struct EnvelopeInfo {
  size_t offset = 0, bytes = 0;
  size_t packets = 0;
  std::map<std::string, size_t> kinds;  // packets per kind name
  bool list_form = false;               // job section opened by JOB_ATTR_LIST
  std::vector<AttrInfo> attrs;
  std::vector<SettingInfo> settings;
  std::vector<std::pair<std::string, std::string>> devinfo;  // id 2478 items
  bool has_devinfo = false;
  uint32_t dept = 0, password = 0;
  int mode = 0;
  bool header_fields_consistent = true;
  size_t data_packets = 0;
  std::vector<uint8_t> telv;  // page data reassembled from PAGE_DATA packets
  // Input offset of every PAGE_DATA payload: (telv offset, input offset).
  std::vector<std::pair<size_t, size_t>> segments;
  // Input offset of the byte at telv offset `pos`.
  size_t input_offset(size_t pos) const;
};

struct EnvelopeResult {
  std::vector<EnvelopeInfo> envelopes;
  std::optional<DecodeError> error;
};

// Listing detail for decode_envelope.
enum class EnvelopeListing {
  kNone,     // collect only
  kPackets,  // one line per packet, attribute, setting and device item
  kAttrs,    // only "attr", "setting" and "devinfo" lines
};

// True when the data starts with the envelope magic.
bool is_envelope(const uint8_t *data, size_t size);

// Called when an envelope has been read up to its JOB_END, with its
// 1-based number.
using EnvelopeDone = std::function<void(const EnvelopeInfo &env, size_t number)>;

// Decodes one or more envelopes that follow one another. Packet lines go to
// `sink` with input offsets. The TELV data of each envelope is collected in
// EnvelopeInfo::telv and not decoded here. An envelope whose bytes field is
// 0 did not reach its JOB_END.
EnvelopeResult decode_envelope(const uint8_t *data, size_t size, EnvelopeListing listing,
                               const LineSink &sink = nullptr, const EnvelopeDone &done = nullptr);

// Writes the summary lines of one envelope (without its TELV summary).
void print_envelope_summary(const EnvelopeInfo &env, size_t number, const LineSink &sink);

// Name of a packet kind ("JOB_ATTR"), or nullptr for an unknown kind.
const char *packet_kind_name(unsigned kind);

// Short name of an attribute id ("copies"), or nullptr when unknown.
const char *attr_name(unsigned id);

// Reads a whole file, or standard input for "-". False with errno set.
bool read_file(const char *path, std::vector<uint8_t> &out);

// Lower-case hex of bytes without separators; "-" for none.
std::string hex(const uint8_t *data, size_t size);

}  // namespace telvdump

#endif
