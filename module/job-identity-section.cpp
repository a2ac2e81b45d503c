// The job section content computed from a job identity: the JOB_START
// payload, the list-form attributes and the plain job attributes.
#include "module/job-identity.h"
#include "module/packet.h"

namespace telv::module {

namespace {

// Selects which of the two attribute lists job_identity_section fills; the other stays empty.
constexpr int32_t kMmListForm = 0x4;           // model_method bit 2
constexpr int32_t kMmBoxList = 0x8;            // model_method bit 3
constexpr int32_t kMmBwExemptAttr = 0x100;     // model_method bit 8
constexpr int32_t kMm2NoCredentialName = 0x8;  // model_method2 bit 3

// Written as a fixed code for the matching text, which comes from a constant table and does not
// pass through convert_text.
constexpr uint16_t kUtf8Code = 1010;

// Attribute ids of the job section.
enum : uint16_t {
  ATTR_DOC_NAME = 4,
  ATTR_USER_NAME = 6,
  ATTR_JOB_NOTE = 7,
  ATTR_JOB_KIND = 13,
  ATTR_PIN = 19,
  ATTR_EXEC_CODE = 240,
  ATTR_DOC_NAME_LIST = 279,
  ATTR_BOX = 285,
  ATTR_BOX_LIST = 304,
  ATTR_ACCOUNT = 353,
  ATTR_BW_EXEMPT = 2287,
  ATTR_SECURED = 2438,
  ATTR_BLACK_DENSITY = 2487,
  ATTR_MATCHING = 11918,
};

// Appends big-endian integers and byte runs to an attribute value.
struct Writer {
  // Refers to the attribute's own value, so bytes land there directly. All writing must be
  // finished before the attribute is moved into a list.
  std::vector<uint8_t> &out;
  // Keeps only the low 8 bits. u16 and u32 rely on that: u16(0x1234) appends 0x12 and then 0x34.
  Writer &u8(uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Writer &u16(uint32_t v) { return u8(v >> 8).u8(v); }
  Writer &u32(uint32_t v) { return u16(v >> 16).u16(v); }
  // Takes strings, vectors and arrays alike and writes no length; the caller has to write it
  // first.
  template <typename Bytes>
  Writer &bytes(const Bytes &b) {
    out.insert(out.end(), b.begin(), b.end());
    return *this;
  }
};

Attribute make(uint16_t id) {
  return Attribute{id, {}};
}

// A text value: u16 character-set code, u8 length, the bytes.
Attribute text_attribute(uint16_t id, const ConvertedText &text) {
  Attribute a = make(id);
  // Three bytes of text give six bytes of value: two for the character set, one for the length 3,
  // and the text.
  Writer{a.value}.u16(charset_code(text.charset)).u8(text.bytes.size()).bytes(text.bytes);
  return a;
}

Attribute byte_attribute(uint16_t id, uint8_t v) {
  Attribute a = make(id);
  a.value.push_back(v);
  return a;
}

Attribute pin_attribute(const JobIdentity &identity) {
  Attribute a = make(ATTR_PIN);
  Writer{a.value}.u8(identity.pin.size()).bytes(identity.pin);
  return a;
}

// The attributes that follow the job section head in both forms.
void append_trailing(const JobIdentity &identity, AttributeList *out) {
  const ConvertedText &note = identity.job_note;
  const ConvertedText &details = identity.job_details;
  // One attribute carries both texts and is sent when either is filled. Each is closed by a zero
  // byte, which the + 2 in the length counts: note "ab" without details gives length 4 and the
  // bytes a, b, 0, 0. The note's character set stands for both, since job_identity_evaluate
  // converts them with the same settings.
  if (!note.bytes.empty() || !details.bytes.empty()) {
    Attribute a = make(ATTR_JOB_NOTE);
    Writer{a.value}
        .u16(charset_code(note.charset))
        .u8(note.bytes.size() + details.bytes.size() + 2)
        .bytes(note.bytes)
        .u8(0)
        .bytes(details.bytes)
        .u8(0);
    out->push_back(std::move(a));
  }
  if (identity.matching != nullptr) {
    std::string_view text(identity.matching);
    Attribute a = make(ATTR_MATCHING);
    // The length here is a u16, unlike the one-byte lengths of the other text attributes.
    Writer{a.value}.u16(kUtf8Code).u16(text.size()).bytes(text);
    out->push_back(std::move(a));
  }
  if (identity.black_density) {
    Attribute a = make(ATTR_BLACK_DENSITY);
    // A leading 1 precedes the two table bytes, so "On" is sent as 1, 1, 2.
    Writer{a.value}.u8(1).bytes(*identity.black_density);
    out->push_back(std::move(a));
  }
}

void build_simple_form(const JobIdentity &identity, JobSection *section) {
  AttributeList &out = section->simple_attrs;
  out.push_back(byte_attribute(ATTR_JOB_KIND, identity.job_kind));
  // The job kind alone decides here, and the PIN follows it directly. The list form first asks
  // whether the CS secured mode is active.
  if (identity.job_kind == JOB_KIND_SECURED) out.push_back(pin_attribute(identity));
  if (!identity.doc_name.bytes.empty())
    out.push_back(text_attribute(ATTR_DOC_NAME, identity.doc_name));
  if (!identity.user_name.bytes.empty())
    out.push_back(text_attribute(ATTR_USER_NAME, identity.user_name));
}

void build_list_form(const JobIdentity &identity, const job_params &params, JobSection *section) {
  const bool cs_account = cs_job_account_active(params);
  AttributeList &out = section->list_attrs;
  out.push_back(byte_attribute(ATTR_EXEC_CODE, identity.exec_code));
  // The box list is sent even when it is empty, with count 0. A "hold" job without a mail box
  // gives 2, count 1, then 4041 as u32, box 0 as u16 and a zero u32, 13 bytes in all.
  if ((params.model_method & kMmBoxList) != 0) {
    Attribute a = make(ATTR_BOX_LIST);
    Writer w{a.value};
    w.u8(identity.hold_flag).u16(identity.box_numbers.size());
    for (uint16_t box : identity.box_numbers) w.u32(identity.hold_word).u16(box).u32(0);
    out.push_back(std::move(a));
  } else if (!identity.box_numbers.empty()) {
    Attribute a = make(ATTR_BOX);
    // The flag bit is part of box_word, so box 12 is sent as 0x8000000C.
    Writer{a.value}.u8(2).u32(identity.box_word).u32(0);
    out.push_back(std::move(a));
  }
  out.push_back(byte_attribute(ATTR_JOB_KIND, identity.job_kind));
  // In CS secured mode the salted digest takes the place of the PIN. A job that is not secured has
  // no credential and adds neither attribute.
  if (cs_secured_active(params)) {
    if (const auto &cred = identity.secured_credential) {
      Attribute a = make(ATTR_SECURED);
      Writer{a.value}
          .u8(2)
          .u8(0)
          .u8(cred->salt.size())
          .bytes(cred->salt)
          .u8(cred->digest.size())
          .bytes(cred->digest);
      out.push_back(std::move(a));
    }
  } else if (identity.job_kind == JOB_KIND_SECURED) {
    out.push_back(pin_attribute(identity));
  }
  if (!identity.doc_name.bytes.empty()) {
    out.push_back(text_attribute(ATTR_DOC_NAME, identity.doc_name));
    // The same text goes out a second time under the list id; both are omitted when the name is
    // empty.
    out.push_back(text_attribute(ATTR_DOC_NAME_LIST, identity.doc_name));
  }
  if (!identity.user_name.bytes.empty())
    out.push_back(text_attribute(ATTR_USER_NAME, identity.user_name));
  if ((params.model_method & kMmBwExemptAttr) != 0)
    out.push_back(byte_attribute(ATTR_BW_EXEMPT, identity.bw_exempt));
  if (cs_account && identity.account_credential) {
    const AccountCredential &cred = *identity.account_credential;
    Attribute a = make(ATTR_ACCOUNT);
    Writer w{a.value};
    w.u8(cred.kind).u32(cred.department);
    // When the name is withheld its length byte is still written as 0, so the salt that follows
    // keeps its place in the layout. User authentication always carries the name.
    if ((params.model_method2 & kMm2NoCredentialName) != 0 && cred.kind != CREDENTIAL_USER_AUTH)
      w.u8(0);
    else
      w.u8(identity.user_name.bytes.size()).bytes(identity.user_name.bytes);
    // A credential without salt and digest still writes both length bytes, as 0 and 0.
    w.u8(cred.salt.size()).bytes(cred.salt).u8(cred.digest.size()).bytes(cred.digest);
    out.push_back(std::move(a));
  }
}

}  // namespace

void job_identity_section(const JobIdentity &identity, const job_params &params,
                          JobSection *section) {
  *section = JobSection{};
  // These two are copied for both forms, although the simple form has no attribute for either.
  section->exec_code = identity.exec_code;
  section->box_word = identity.box_word;
  if ((params.model_method & kMmListForm) != 0)
    build_list_form(identity, params, section);
  else
    build_simple_form(identity, section);
  // Kept in a list of their own, because they follow whichever form was built.
  append_trailing(identity, &section->trailing_attrs);
}

}  // namespace telv::module
