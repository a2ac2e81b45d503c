// Packets, section builders and the module object, in process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "envelope_reader.h"
#include "module/job-setup.h"
#include "module/module.h"
#include "module/packet.h"
#include "module/section-device.h"
#include "module/section-document.h"
#include "module/section-job.h"
#include "test_dir.h"

using envelope_test::Bytes;
using namespace telv::module;

namespace {

// Checks envelope bytes at three levels: single packets, the job, document and device section
// builders, and a whole module object writing to a real file. Section output is joined and cut up
// again by split_packets, so a malformed packet fails the test before its attributes are compared.
// The object tests set attributes, start output, send data and end output in that order, then look
// at the file size, the module's own fields and the names left in a private temporary directory.
// The builder tests start from parameters with no department and a collation descriptor of -1,
// because 0 would be a valid descriptor.
job_params plain_params() {
  job_params params{};
  params.dept_id = JOB_PARAMS_NO_DEPT;
  params.collate_fd = -1;
  return params;
}

TEST(EnvelopeTest, PacketHeaders) {
  job_params params = plain_params();
  // An empty payload gives the bare 20-byte header: marker CD CA, 0x10, flags, kind 0x0016, mode,
  // length 0, department, password and two zero bytes. JOB_PARAMS_NO_DEPT is written as FF FF 00
  // 00 in the department field.
  auto doc_end = make_packet(kDocEnd, 0, {}, params);
  ASSERT_TRUE(doc_end);
  EXPECT_EQ(*doc_end, (Bytes{0xCD, 0xCA, 0x10, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00,
                             0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));

  struct Case {
    const char *name;
    int32_t mm;
    int32_t cs_job_account;
    int64_t dept_id, dept_password;
    Bytes expected_words;  // bytes 6..17: mode, length, department, password
  };
  // 1234567 is 0x0012D687 and 7654321 is 0x0074CBB1, both stored high byte first. The two CS rows
  // also supply a department and password, yet expect the no-department pattern and a zero
  // password: either the option or the 0x400000 bit overrides the numbers given.
  const Case cases[] = {
      {"mode word", 0x1000, 0, JOB_PARAMS_NO_DEPT, 0,
       Bytes{0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
      {"department", 0, 0, 1234567, 7654321,
       Bytes{0, 0, 0, 0, 0x00, 0x12, 0xD6, 0x87, 0x00, 0x74, 0xCB, 0xB1}},
      {"CS option", 0, 1, 1234567, 7654321, Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
      {"CS by device", 0x400000, 0, 5, 6, Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    job_params p = plain_params();
    p.model_method = c.mm;
    p.cs_job_account = c.cs_job_account;
    p.dept_id = c.dept_id;
    p.dept_password = c.dept_password;
    Bytes header = packet_header(kPageEnd, 0, 0, p);
    ASSERT_EQ(header.size(), 20u);
    EXPECT_EQ(Bytes(header.begin() + 6, header.begin() + 18), c.expected_words) << c.name;
  }

  // Page data: at most 65,534 bytes in one packet.
  Bytes data(kMaxPageData, 0xAB);
  // The payload is one extra byte followed by the data, so 65,534 bytes of data give a length of
  // 65,535, the largest value the 16-bit length field can hold. Bytes 8 and 9 are therefore both
  // 0xFF.
  auto big = data_packet(data.data(), data.size(), true, params);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->size(), 20u + 1 + kMaxPageData);
  EXPECT_EQ((*big)[8], 0xFF);
  EXPECT_EQ((*big)[9], 0xFF);
  data.push_back(0);
  // One byte more would need a length of 65,536, which no longer fits the field, so no packet is
  // returned.
  EXPECT_FALSE(data_packet(data.data(), data.size(), true, params));
}

TEST(EnvelopeTest, JobSectionForms) {
  job_params params = plain_params();
  JobSection section;
  job_section_defaults(params, section);
  section.trailing_attrs.push_back({2487, {1, 1, 2}});

  auto simple = build_job_section(section, params);
  ASSERT_TRUE(simple);
  auto packets = envelope_test::split_packets(simple->joined());
  ASSERT_TRUE(packets);
  // The first 0x12 packet comes from the defaults (id 13, value 4) and the second is the trailing
  // attribute, whose id 2487 is 0x09B7. Trailing attributes must stay behind the built-in ones.
  EXPECT_EQ(envelope_test::kinds(*packets), (std::vector<uint16_t>{0x11, 0x12, 0x12}));
  EXPECT_EQ((*packets)[0].payload, (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ((*packets)[1].payload, (Bytes{0, 13, 4}));
  EXPECT_EQ((*packets)[2].payload, (Bytes{0x09, 0xB7, 1, 1, 2}));

  // With these settings the section becomes one 0x6B packet instead of a start packet with
  // separate attribute packets.
  params.model_method = 0x4 | 0x100;
  params.cs_job_account = 1;
  job_section_defaults(params, section);
  auto list = build_job_section(section, params);
  ASSERT_TRUE(list);
  packets = envelope_test::split_packets(list->joined());
  ASSERT_TRUE(packets);
  ASSERT_EQ(packets->size(), 1u);
  EXPECT_EQ((*packets)[0].kind, 0x6B);
  EXPECT_EQ((*packets)[0].flags, 0x10);
  // The payload starts with a 16-bit count, here 3, followed by entries of id, 16-bit length and
  // value: 240 = 1, 13 = 4 and 2287 (0x08EF) = 0. That makes 2 + 3 * 5 = 17 bytes. Attribute 2487,
  // added before the defaults ran again on this section, is not among them.
  EXPECT_EQ((*packets)[0].payload,
            (Bytes{0, 3, 0, 240, 0, 1, 1, 0, 13, 0, 1, 4, 0x08, 0xEF, 0, 1, 0}));
}

TEST(EnvelopeTest, DocumentSectionTakesCollationFromThePage) {
  job_params params = plain_params();
  DocumentSection section;
  section.copies = 3;
  section.before_collate.push_back({2009, {0x12, 3, 0, 0, 0}});
  section.after_collate.push_back({2123, {1}});
  struct Case {
    uint8_t collate;
    Bytes copies;
    std::vector<uint16_t> ids;
  };
  // The collate value comes from the page result, not from the document section. With 11 the copy
  // count 3 is kept; with 8 and 0 it is written as 1. Attribute 2008 sits between the before and
  // after lists and is left out for 0.
  const Case cases[] = {
      {11, Bytes{0, 3}, {2007, 2009, 2008, 2123}},
      {8, Bytes{0, 1}, {2007, 2009, 2008, 2123}},
      {0, Bytes{0, 1}, {2007, 2009, 2123}},
  };
  for (const Case &c : cases) {
    auto chain = build_document_section(section, PageSectionResult{c.collate, 1}, params);
    ASSERT_TRUE(chain);
    auto packets = envelope_test::split_packets(chain->joined());
    ASSERT_TRUE(packets);
    ASSERT_EQ((*packets)[0].kind, 0x14);
    std::vector<uint16_t> ids;
    // Packet 0 is the 0x14 packet checked above and holds no attribute id, so the walk starts at
    // 1.
    for (size_t i = 1; i < packets->size(); ++i) ids.push_back((*packets)[i].attr_id());
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(envelope_test::find_attr(*packets, 0x15, 2007), c.copies);
  }
}

TEST(EnvelopeTest, DeviceSettingPayloads) {
  job_params params = plain_params();
  DeviceSettings settings;
  settings.toner_saving = "ON";
  // Slot 15 is filled before slot 2, so the packet order checked below shows that slots are
  // written by index and not by order of assignment.
  settings.slots[15] = DeviceSetting{0x83, "POSTCARD-TRANSFER-MODE", "MODE1"};
  settings.slots[2] = DeviceSetting{0xFF, "PRINT-SP-LEVEL", "MODE1"};
  auto packets = envelope_test::split_packets(build_device_settings(settings, params).joined());
  ASSERT_TRUE(packets);
  ASSERT_EQ(packets->size(), 3u);
  // Seven bytes precede the name length here (12 for TONER-SAVING), then come the name, the value
  // length and the value. Slot settings have eight bytes in front, the last being the setting's
  // own first member, so their name length is at offset 8: 22 for POSTCARD-TRANSFER-MODE.
  Bytes toner{0, 0, 0, 0, 0x20, 0, 0, 12};
  for (char c : std::string("TONER-SAVING")) toner.push_back(static_cast<uint8_t>(c));
  toner.insert(toner.end(), {2, 'O', 'N'});
  EXPECT_EQ((*packets)[0].payload, toner);
  EXPECT_EQ((*packets)[1].payload[7], 0xFF);  // slot 2 before slot 15
  Bytes postcard = (*packets)[2].payload;
  EXPECT_EQ(Bytes(postcard.begin(), postcard.begin() + 9),
            (Bytes{0, 0, 0, 0, 0, 0x8F, 0, 0x83, 22}));
  for (const auto &p : *packets) EXPECT_EQ(p.kind, 0x1D);
}

TEST(EnvelopeTest, DeviceInformationHelpers) {
  struct NameCase {
    const char *nickname;
    const char *name;
  };
  // A leading maker name is dropped even when doubled, and outer blanks are trimmed, but just one
  // trailing suffix goes: "D4 TELVLX TELV" keeps its TELVLX. A nickname that is nothing but a
  // suffix gives an empty name.
  const NameCase names[] = {
      {"Morvek XY-100 TELVLX", "XY-100"}, {" XY-100 ", "XY-100"},
      {"MorvekMorvek Z9 TELV", "Z9"},     {"Morvek A1 YBNII LT", "A1"},
      {"Morvek B2 YBN II", "B2"},         {"C3 HOLVS2", "C3"},
      {"D4 TELVLX TELV", "D4 TELVLX"},    {"TELV", ""},
  };
  for (const NameCase &c : names) EXPECT_EQ(device_name_from(c.nickname), c.name) << c.nickname;

  struct LangCase {
    const char *text;
    const char *lang;
  };
  // The key must be exactly LANG, so LANGUAGE and XLANG do not match. Blanks around the equals
  // sign are accepted, quotes are removed, and a quoted value may contain a space. Without a match
  // the result is empty.
  const LangCase langs[] = {
      {"   System Locale: LANG=en_US.UTF-8\n       VC Keymap: us", "en_US.UTF-8"},
      {"LANG=\"de_DE.UTF-8 x\"\n", "de_DE.UTF-8 x"},
      {"LANGUAGE=fr\nLANG = ja_JP.eucJP", "ja_JP.eucJP"},
      {"XLANG=fr", ""},
      {"System Locale: n/a", ""},
  };
  for (const LangCase &c : langs) EXPECT_EQ(system_lang_from(c.text), c.lang) << c.text;
  EXPECT_EQ(normalise_language("en_US.UTF-8"), "en-US");
  EXPECT_EQ(normalise_language("C"), "C");
}

class ModuleObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is copied into a string because the pointer from getenv may become invalid
    // once setenv changes the variable.
    old_tmpdir_ = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (old_tmpdir_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
  }
  // Each test gets a new fixture and so its own directory, which lets the tests compare the
  // complete list of entries.
  module_test::TestDir dir_;
  std::string old_tmpdir_;
};

TEST_F(ModuleObjectTest, NewModuleAndItsDestruction) {
  auto module = qxpkmodNew(0, 1);
  ASSERT_TRUE(module);
  EXPECT_EQ(module->options, nullptr);
  EXPECT_EQ(module->buffered, 0);
  EXPECT_EQ(module->new_page, 0);
  EXPECT_EQ(module->params.collate_fd, -1);
  EXPECT_EQ(module->params.debug_fd, 0);
  EXPECT_EQ(module->params.output_disabled, 0);

  // The collation file never has a name in the directory.
  int out = open(dir_.file("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  module->output_fd = out;
  ASSERT_EQ(set_attributes(*module, "QXCopies=2;Collate=True;QXModelMethod2=128"), 0);
  ASSERT_EQ(start_output(*module), 0);
  EXPECT_GE(module->params.collate_fd, 0);
  // Two copies need one replay, since the first copy goes out while the data arrives.
  EXPECT_EQ(module->params.replay_count, 1);
  // The collation descriptor is open at this point, yet the directory lists just the output file.
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out"});
  module.reset();
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out"});
  close(out);
}

// A header that reached the collation file but not the output must not be
// replayed into the output as broken envelopes.
TEST_F(ModuleObjectTest, FailedHeaderIsNotReplayedFromTheCollationFile) {
  auto module = qxpkmodNew(0, -1);
  ASSERT_TRUE(module);
  const std::string out_path = dir_.file("out");
  int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // Opened after the call that creates the file, as this one has no O_CREAT. Writes through a
  // read-only descriptor fail with EBADF.
  int read_only = open(out_path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(out, 0);
  ASSERT_GE(read_only, 0);
  module->output_fd = read_only;  // every write to the output fails
  ASSERT_EQ(set_attributes(*module, "QXCopies=3;Collate=True;QXModelMethod2=128"), 0);
  EXPECT_EQ(start_output(*module), -1);
  EXPECT_EQ(module->params.output_disabled, -1);
  ASSERT_GE(module->params.collate_fd, 0);
  struct stat st {};
  ASSERT_EQ(fstat(module->params.collate_fd, &st), 0);
  ASSERT_GT(st.st_size, 0);  // the collation file did receive the header

  // From here the descriptor would accept writes, so an empty file at the end proves that the
  // disabled state, not a failing write, holds the data back.
  module->output_fd = out;  // writable again: nothing may reach it now
  Bytes chunk(100, 7);
  EXPECT_EQ(send_data(*module, chunk.data(), chunk.size()), 0);
  EXPECT_EQ(end_output(*module), 0);
  ASSERT_EQ(fstat(out, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(module->params.collate_fd, -1);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out"});
  close(out);
  close(read_only);
}

TEST_F(ModuleObjectTest, DisabledOutputPacksButWritesNothing) {
  auto module = qxpkmodNew(0, -1);
  ASSERT_TRUE(module);
  int out = open(dir_.file("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  module->output_fd = out;
  module->params.output_disabled = -1;
  ASSERT_EQ(set_attributes(*module, "QXMaxSendDataSize=1024"), 0);
  Bytes chunk(3000, 1);
  EXPECT_EQ(send_data(*module, chunk.data(), chunk.size()), 0);
  // Two full blocks of 1024 are packed and 3000 - 2048 = 952 bytes wait for the flush.
  EXPECT_EQ(module->buffered, 3000 - 2 * 1024);
  EXPECT_EQ(flush_send_data(*module), 0);
  EXPECT_EQ(module->buffered, 0);
  EXPECT_EQ(end_output(*module), 0);
  struct stat st {};
  ASSERT_EQ(fstat(out, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  close(out);
  EXPECT_EQ(set_attributes(*module, nullptr), -1);
  EXPECT_EQ(get_page_info(*module, nullptr), -1);
  // next_page raises the new-page mark and set_page_attributes clears it again.
  module->new_page = 0;
  EXPECT_EQ(next_page(*module), 0);
  EXPECT_EQ(module->new_page, 1);
  EXPECT_EQ(set_page_attributes(*module, "A=1"), 0);
  EXPECT_EQ(module->new_page, 0);
}

}  // namespace
