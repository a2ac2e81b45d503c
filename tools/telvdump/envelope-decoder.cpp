/*
 * Job envelope decoder: reads the 20-byte packet headers, checks every
 * payload against the layout of its kind and the packet order of an
 * envelope, collects attributes, device settings and the device
 * information block, and reassembles the TELV data of the PAGE_DATA
 * packets. Several complete envelopes may follow one another (a job that
 * the module collated itself).
 */
#include <cstdio>
#include <cstring>

#include "tools/telvdump/envelope-private.h"

namespace telvdump {

namespace {

// Walks the input as a chain of packets driven by two tables. run() calls packet() until the data
// ends or a check fails; packet() tests the header against kKinds and the order against kOrder,
// then payload() reads the body and passes attributes and settings to their own readers. What they
// collect goes into the newest EnvelopeInfo of the result. The first failure stores an input
// offset and a reason, and false travels back up to end the walk. Listing lines are sent during
// the walk, so those already sent stand when a later packet fails.
constexpr size_t kHeaderSize = 20;
constexpr uint8_t kFormatByte = 0x10;
constexpr uint8_t kMoreData = 0x02;
// Has the same value as kFormatByte but belongs to a different header byte: flags are at offset 3,
// the format at offset 2.
constexpr uint8_t kCsAccount = 0x10;

// Values of the 16-bit kind field at header offset 4.
enum Kind : unsigned {
  kJobStart = 0x11,
  kJobAttr = 0x12,
  kJobEnd = 0x13,
  kDocStart = 0x14,
  kDocAttr = 0x15,
  kDocEnd = 0x16,
  kPageStart = 0x17,
  kPageAttr = 0x18,
  kPageEnd = 0x19,
  kPageData = 0x1A,
  kDeviceSetting = 0x1D,
  kJobAttrList = 0x6B,
};

struct KindRow {
  unsigned kind;
  const char *name;
  int fixed_length;  // payload length, or -1 when it varies
  uint8_t flags_ok;  // flag bits that the kind may carry
};

// A new kind needs a row here, at least one transition in kOrder and a case in payload(); without
// the last it ends in the "unexpected packet kind" error.
const KindRow kKinds[] = {
    {kJobStart, "JOB_START", 13, 0},
    {kJobAttr, "JOB_ATTR", -1, 0},
    {kJobEnd, "JOB_END", 1, 0},
    {kDocStart, "DOC_START", 4, 0},
    {kDocAttr, "DOC_ATTR", -1, 0},
    {kDocEnd, "DOC_END", 0, 0},
    {kPageStart, "PAGE_START", 4, 0},
    {kPageAttr, "PAGE_ATTR", -1, 0},
    {kPageEnd, "PAGE_END", 0, 0},
    {kPageData, "PAGE_DATA", -1, kMoreData},
    {kDeviceSetting, "DEVICE_SETTING", -1, 0},
    {kJobAttrList, "JOB_ATTR_LIST", -1, kCsAccount},
};

// Null means that the kind is unknown, which packet() treats as an error.
const KindRow *find_kind(unsigned kind) {
  for (const KindRow &row : kKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

// Position inside an envelope, named by what may come next.
enum class State {
  // Both the starting state and the one after JOB_END, so it is the only state in which the data
  // may end.
  kOutside,    // before an envelope: JOB_START or JOB_ATTR_LIST
  kJobHead,    // JOB_ATTR or DOC_START
  kDocHead,    // DOC_ATTR or PAGE_START
  kPageHead,   // PAGE_ATTR, DEVICE_SETTING or PAGE_DATA
  kSettings,   // DEVICE_SETTING or PAGE_DATA
  kData,       // PAGE_DATA
  kDataDone,   // PAGE_END after the last data packet
  kPageEnded,  // DOC_END
  kDocEnded,   // JOB_ATTR (device information) or JOB_END
};

// The packet order of an envelope as (state, kind) -> next state. A
// PAGE_DATA packet without the more-data flag leads to kDataDone instead.
struct Transition {
  State from;
  unsigned kind;
  State to;
};

// A pair that is not listed is an error. As a result, an envelope holds one document with one page
// and at least one PAGE_DATA packet, and a PAGE_ATTR cannot follow a DEVICE_SETTING. Each pair
// occurs once, which lets packet() search without caring about the row order.
const Transition kOrder[] = {
    {State::kOutside, kJobStart, State::kJobHead},
    {State::kOutside, kJobAttrList, State::kJobHead},
    {State::kJobHead, kJobAttr, State::kJobHead},
    {State::kJobHead, kDocStart, State::kDocHead},
    {State::kDocHead, kDocAttr, State::kDocHead},
    {State::kDocHead, kPageStart, State::kPageHead},
    {State::kPageHead, kPageAttr, State::kPageHead},
    {State::kPageHead, kDeviceSetting, State::kSettings},
    {State::kPageHead, kPageData, State::kData},
    {State::kSettings, kDeviceSetting, State::kSettings},
    {State::kSettings, kPageData, State::kData},
    {State::kData, kPageData, State::kData},
    {State::kDataDone, kPageEnd, State::kPageEnded},
    {State::kPageEnded, kDocEnd, State::kDocEnded},
    {State::kDocEnded, kJobAttr, State::kDocEnded},
    {State::kDocEnded, kJobEnd, State::kOutside},
};

// The default serves JOB_ATTR, both before the document and after it. Items of a JOB_ATTR_LIST do
// not come through here; payload() labels them "joblist".
const char *section_of(unsigned kind) {
  switch (kind) {
    case kDocAttr:
      return "doc";
    case kPageAttr:
      return "page";
    default:
      return "job";
  }
}

std::string hex32(uint32_t v) {
  char buf[16];
  snprintf(buf, sizeof buf, "0x%08x", v);
  return buf;
}

// Good for one run, since run() moves the result out. It keeps the data pointer and references to
// the two callbacks without copying them, so all three must outlive the decoder.
class EnvelopeDecoder {
 public:
  EnvelopeDecoder(const uint8_t *data, size_t size, EnvelopeListing listing, const LineSink &sink,
                  const EnvelopeDone &done)
      : d_(data), size_(size), listing_(listing), sink_(sink), done_(done) {}

  EnvelopeResult run() {
    // packet() moves pos_ forward itself, so the loop needs no body.
    while (pos_ < size_ && packet()) {
    }
    // Being inside an envelope implies that one was opened, so env() is valid for the message.
    if (!result_.error && state_ != State::kOutside)
      fail(size_, "envelope " + std::to_string(result_.envelopes.size()) + " at offset " +
                      std::to_string(env().offset) + " ends before its JOB_END");
    // Reached with empty input, where the loop never ran.
    if (!result_.error && result_.envelopes.empty()) fail(0, "no envelope in the data");
    return std::move(result_);
  }

 private:
  // Valid only once an envelope has been opened. The reference must not be kept across packets,
  // because opening the next envelope can move the vector's elements.
  EnvelopeInfo &env() { return result_.envelopes.back(); }

  // Returns false so that a check can record its error and leave in one statement. `at` is an
  // offset into the whole input.
  bool fail(size_t at, const std::string &why) {
    result_.error = DecodeError{at, why};
    return false;
  }

  // A packet line of the full listing.
  void line(size_t at, const std::string &text) {
    if (listing_ == EnvelopeListing::kPackets && sink_) sink_(at, text);
  }
  // An attribute, setting or device information line of both listings.
  void attr_line(size_t at, const std::string &text, const std::string &extra) {
    // The attribute listing gets the bare text; the packet listing gets the decoded name and value
    // appended as well.
    if (!sink_) return;
    if (listing_ == EnvelopeListing::kAttrs) sink_(at, text);
    if (listing_ == EnvelopeListing::kPackets) sink_(at, extra.empty() ? text : text + " " + extra);
  }

  bool packet();
  bool payload(unsigned kind, uint8_t flags, size_t at, size_t n);
  bool attribute(const char *section, size_t at, size_t n, bool plain);
  bool device_setting(size_t at, size_t n);

  const uint8_t *d_;
  size_t size_;
  EnvelopeListing listing_;
  const LineSink &sink_;
  EnvelopeResult result_;
  State state_ = State::kOutside;
  // Start of the next packet; it moves only after the current one has passed every check.
  size_t pos_ = 0;
  const EnvelopeDone &done_;
};

// Reads one packet at pos_: checks its header, its place in the envelope
// order and its payload, and opens a new envelope at JOB_START or
// JOB_ATTR_LIST.
bool EnvelopeDecoder::packet() {
  const size_t at = pos_;
  // Header layout, big-endian: magic at 0, format at 2, flags at 3, kind at 4, mode at 6, payload
  // length at 8, dept at 10, password at 14 and two zero bytes at 18.
  const uint8_t *h = d_ + at;
  // Must come before any header field is read. The subtraction cannot wrap, since run() calls only
  // while pos_ is below size_.
  if (size_ - at < kHeaderSize)
    return fail(at, "packet header cut off: " + std::to_string(size_ - at) + " bytes left");
  if (be16(h) != kEnvelopeMagic)
    return fail(at, "no packet magic: found " + hex(h, 2) + " instead of cdca");
  if (h[2] != kFormatByte) return fail(at + 2, "packet format " + hex(h + 2, 1) + " instead of 10");
  const unsigned kind = be16(h + 4);
  // Looked up before the flags are tested because the permitted bits depend on the kind.
  const KindRow *row = find_kind(kind);
  if (!row) return fail(at + 4, "unknown packet kind " + hex(h + 4, 2));
  const uint8_t flags = h[3];
  // Any bit outside the permitted ones fails: flags 0x02 leave 0 on PAGE_DATA, whose mask is 0x02,
  // but stay 0x02 on DOC_END, whose mask is 0.
  if ((flags & ~row->flags_ok) != 0)
    return fail(at + 3, std::string("flags ") + hex(h + 3, 1) + " on a " + row->name + " packet");
  const unsigned mode = be16(h + 6);
  if (mode > 1) return fail(at + 6, "mode word " + std::to_string(mode));
  const size_t n = be16(h + 8);
  if (h[18] != 0 || h[19] != 0) return fail(at + 18, "reserved header bytes not zero");
  // The header is known to fit by now, so both subtractions stay at zero or above. Later code may
  // read all n payload bytes without testing the input's end again.
  if (size_ - at - kHeaderSize < n)
    return fail(at + 8, "payload of " + std::to_string(n) + " bytes passes the end of the data");
  if (row->fixed_length >= 0 && n != static_cast<size_t>(row->fixed_length))
    return fail(at + 8, std::string(row->name) + " payload of " + std::to_string(n) +
                            " bytes instead of " + std::to_string(row->fixed_length));

  const Transition *next = nullptr;
  for (const Transition &t : kOrder)
    if (t.from == state_ && t.kind == kind) next = &t;
  if (!next) return fail(at, std::string(row->name) + " packet out of order");

  const uint32_t dept = be32(h + 10), password = be32(h + 14);
  // Tests the state before this packet changes it. kOrder lets only the two opening kinds get this
  // far from kOutside.
  if (state_ == State::kOutside) {
    EnvelopeInfo info;
    info.offset = at;
    info.dept = dept;
    info.password = password;
    info.mode = static_cast<int>(mode);
    info.list_form = kind == kJobAttrList;
    result_.envelopes.push_back(std::move(info));
    line(at, "envelope " + std::to_string(result_.envelopes.size()));
  }
  EnvelopeInfo &e = env();
  // A header that differs from the envelope's first one is only noted, not refused. The opening
  // packet is compared with its own values and so always agrees.
  if (e.dept != dept || e.password != password || e.mode != static_cast<int>(mode))
    e.header_fields_consistent = false;
  ++e.packets;
  ++e.kinds[row->name];
  char flag_text[8];
  snprintf(flag_text, sizeof flag_text, "0x%02x", flags);
  line(at, std::string("packet ") + row->name + " flags=" + flag_text +
               " mode=" + std::to_string(mode) + " dept=" + hex32(dept) +
               " password=" + hex32(password) + " length=" + std::to_string(n));
  state_ = next->to;
  // kDataDone accepts nothing but PAGE_END, so another PAGE_DATA after the last one is reported as
  // out of order.
  if (kind == kPageData && !(flags & kMoreData)) state_ = State::kDataDone;
  if (!payload(kind, flags, at + kHeaderSize, n)) return false;
  pos_ = at + kHeaderSize + n;
  if (kind == kJobEnd) {
    // Counts from the first header of the envelope to the end of its JOB_END packet, headers
    // included.
    e.bytes = pos_ - e.offset;
    // Called as soon as an envelope is complete, with its number counted from 1, so earlier
    // envelopes are delivered even if a later one fails.
    if (done_) done_(e, result_.envelopes.size());
  }
  return true;
}

// Checks the payload of a packet against the layout of its kind.
bool EnvelopeDecoder::payload(unsigned kind, uint8_t flags, size_t at, size_t n) {
  // For kinds with a fixed length, packet() has already verified n, so the cases below index p
  // without their own size test.
  const uint8_t *p = d_ + at;
  // Reports the exact offset of the first byte that is not zero; an empty range passes.
  auto zero = [&](size_t from, size_t len) {
    for (size_t i = from; i < from + len; ++i)
      if (p[i] != 0) return fail(at + i, "byte that must be zero is " + hex(p + i, 1));
    return true;
  };
  switch (kind) {
    case kJobStart:
      // The 13 bytes are four zeros, the exec byte at 4, the box number at 5 to 8 and four more
      // zeros.
      if (!zero(0, 4) || !zero(9, 4)) return false;
      line(at, "job_start exec=" + std::to_string(p[4]) + " box=" + hex32(be32(p + 5)));
      return true;
    case kJobEnd:
    case kDocStart:
    case kPageStart:
      return zero(0, n);
    case kDocEnd:
    case kPageEnd:
      return true;
    case kJobAttr:
    case kDocAttr:
    case kPageAttr:
      return attribute(section_of(kind), at, n, true);
    case kJobAttrList: {
      if (n < 2) return fail(at, "JOB_ATTR_LIST without its count");
      const unsigned count = be16(p);
      line(at, "attr_list count=" + std::to_string(count));
      // Skips the count. From here q is the start of the next item and never passes n, so n - q
      // cannot wrap.
      size_t q = 2;
      for (unsigned i = 0; i < count; ++i) {
        if (n - q < 4)
          return fail(at + q, "JOB_ATTR_LIST item " + std::to_string(i + 1) + " cut off");
        const size_t len = be16(p + q + 2);
        if (n - q - 4 < len)
          return fail(at + q + 2, "JOB_ATTR_LIST item of " + std::to_string(len) +
                                      " bytes passes the packet's end");
        // The item goes over with its 4-byte head. For a value of 3 bytes at q = 2, attribute()
        // gets 7 bytes and q moves on to 9.
        if (!attribute("joblist", at + q, len + 4, false)) return false;
        q += 4 + len;
      }
      // The count and the packet length must agree; bytes left over are an error even when every
      // item was valid.
      if (q != n) return fail(at + q, "bytes after the last JOB_ATTR_LIST item");
      return true;
    }
    case kPageData: {
      // The leading 01 belongs to the packet, not to the TELV data. A payload of that byte alone
      // is accepted and adds no data.
      if (n < 1 || p[0] != 1) return fail(at, "PAGE_DATA payload does not start with 01");
      EnvelopeInfo &e = env();
      ++e.data_packets;
      // Pairs the position in the joined data with its position in the input. It must run before
      // the insert below, while telv.size() is still the start of this piece.
      e.segments.emplace_back(e.telv.size(), at + 1);
      line(at, "data bytes=" + std::to_string(n - 1) + " telv_offset=" +
                   std::to_string(e.telv.size()) + ((flags & kMoreData) ? " more" : " last"));
      e.telv.insert(e.telv.end(), p + 1, p + n);
      return true;
    }
    case kDeviceSetting:
      return device_setting(at, n);
    default:
      return fail(at, "unexpected packet kind");
  }
}

// One attribute: plain form (u16 id, value to the packet's end) or list form
// (u16 id, u16 length, value).
bool EnvelopeDecoder::attribute(const char *section, size_t at, size_t n, bool plain) {
  // List items arrive with at least 4 bytes and plain ones need 2, so n - head below cannot wrap.
  if (n < 2) return fail(at, "attribute without its id");
  const uint8_t *p = d_ + at;
  const unsigned id = be16(p);
  // The list form's length field is skipped here, since payload() has already used it to size the
  // item.
  const size_t head = plain ? 2 : 4;
  const uint8_t *v = p + head;
  const size_t len = n - head;
  AttrDecode dec = decode_attr_value(id, v, len);
  // dec.bad counts within the value, so the payload offset and the head are added to name the
  // input byte.
  if (!dec.ok) return fail(at + head + dec.bad, "attribute " + std::to_string(id) + ": " + dec.why);
  EnvelopeInfo &e = env();
  // The value is copied, so the result does not depend on the input buffer.
  e.attrs.push_back(AttrInfo{at, section, id, std::vector<uint8_t>(v, v + len)});
  const char *name = attr_name(id);
  std::string extra = std::string("name=") + (name ? name : "unknown");
  if (!dec.text.empty()) extra += " " + dec.text;
  attr_line(at, "attr " + std::string(section) + " " + std::to_string(id) + " " + hex(v, len),
            extra);
  if (id == kDeviceInfoId) {
    // A later block in the same envelope replaces the pairs of an earlier one.
    e.has_devinfo = true;
    e.devinfo = dec.items;
    for (const auto &[k, val] : dec.items) attr_line(at, "devinfo " + k + " " + val, "");
  }
  return true;
}

// DEVICE_SETTING: the toner-saving form (u32 0, u16 0x2000, u8 0, u8 12,
// "TONER-SAVING", u8 n, value) or the coded form (u32 0, u16 0x008F,
// u16 code, u8 k, name, u8 n, value).
bool EnvelopeDecoder::device_setting(size_t at, size_t n) {
  const uint8_t *p = d_ + at;
  // Eight bytes cover every fixed field of both forms, up to p[7].
  if (n < 8) return fail(at, "DEVICE_SETTING payload of " + std::to_string(n) + " bytes");
  if (be32(p) != 0) return fail(at, "DEVICE_SETTING does not start with four zero bytes");
  SettingInfo s;
  s.offset = at;
  size_t q = 0;
  const unsigned form = be16(p + 4);
  if (form == 0x2000) {
    if (p[6] != 0) return fail(at + 6, "toner-saving setting byte not zero");
    // q is the index of the name's length byte: 7 in this form, 8 in the coded one.
    q = 7;
  } else if (form == 0x008F) {
    // Only this form sets a code, and a 16-bit number is never negative; the listing below prints
    // "toner" for a negative code.
    s.code = static_cast<int>(be16(p + 6));
    q = 8;
  } else {
    return fail(at + 4, "unknown DEVICE_SETTING form " + hex(p + 4, 2));
  }
  std::string *const texts[2] = {&s.name, &s.value};
  // Name and value are read alike. In the toner-saving form the length 12 at index 7 puts the name
  // at 8 to 19, and q becomes 20, the value's length byte.
  for (std::string *t : texts) {
    // Needed before p[q] is read: a coded payload of just 8 bytes arrives here with q equal to n.
    if (q >= n) return fail(at + q, "DEVICE_SETTING text length missing");
    const size_t len = p[q];
    if (n - q - 1 < len) return fail(at + q, "DEVICE_SETTING text passes the packet's end");
    t->assign(reinterpret_cast<const char *>(p + q + 1), len);
    q += 1 + len;
  }
  if (q != n) return fail(at + q, "bytes after the DEVICE_SETTING value");
  // Offset 8 is the first byte of the name, just after its length byte.
  if (form == 0x2000 && s.name != "TONER-SAVING")
    return fail(at + 8, "toner-saving setting named \"" + s.name + "\"");
  // Stored only after every check, so a refused packet leaves no setting behind.
  env().settings.push_back(s);
  attr_line(at,
            "setting " + (s.code < 0 ? std::string("toner") : std::to_string(s.code)) + " " +
                s.name + " " + s.value,
            "");
  return true;
}

}  // namespace

const char *packet_kind_name(unsigned kind) {
  const KindRow *row = find_kind(kind);
  return row ? row->name : nullptr;
}

// Looks at the first two bytes only; a true result does not mean that the rest decodes.
bool is_envelope(const uint8_t *data, size_t size) {
  return size >= 2 && be16(data) == kEnvelopeMagic;
}

// Maps a position in the joined TELV data back to the input. Segments are in ascending order, so
// the last one that starts at or before pos wins. With segments (0, 60) and (100, 181), position
// 150 gives 181 + 50 = 231. Without any segment the envelope's own offset is returned.
size_t EnvelopeInfo::input_offset(size_t pos) const {
  size_t best = 0;
  bool found = false;
  for (const auto &[start, input] : segments) {
    if (start <= pos) {
      best = input + (pos - start);
      found = true;
    }
  }
  return found ? best : offset;
}

EnvelopeResult decode_envelope(const uint8_t *data, size_t size, EnvelopeListing listing,
                               const LineSink &sink, const EnvelopeDone &done) {
  // The decoder refers to this call's arguments and does not outlive it.
  EnvelopeDecoder decoder(data, size, listing, sink, done);
  return decoder.run();
}

}  // namespace telvdump
