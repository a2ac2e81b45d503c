// Module client in module mode against the stand-in module: the frames of a
// whole job, the 4096-byte chunking and the page-information parsing.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "driver/channel.h"
#include "driver/client.h"
#include "standin.h"

namespace {

using standin::frame;
using standin::send_data_frame;

class ModuleClient : public standin::Fixture {
 protected:
  // Returns null when the client cannot be opened and then leaves pid_ alone, so callers assert
  // before they go on. The caller ends the client with qxpkDestroy.
  qxpk *open_client() {
    qxpk *client = qxpkNew(0, output_fd_);
    if (client != nullptr) pid_ = client->pid;
    return client;
  }
  int pid_ = 0;
};

// Byte i is (i * 31 + seed) modulo 256; seed 1 gives 1, 32, 63 and so on. Because 31 is odd, 256
// different values pass before the sequence repeats.
std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) & 0xff);
  return s;
}

TEST_F(ModuleClient, WholeJobFramesAreByteExact) {
  qxpk *client = open_client();
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(client->mode, 1);
  EXPECT_GT(client->pid, 0);

  // The sizes cross the 4096-byte limit in two ways: 3000 + 2000 do not fit in the buffer
  // together, and 10000 is more than two whole chunks, leaving 10000 - 2 * 4096 = 1808.
  std::string a = pattern(3000, 1), b = pattern(2000, 2), c = pattern(10000, 3);
  PageInfo info{};
  EXPECT_EQ(qxpkSetJobAttr(client, "A=1"), 0);
  EXPECT_EQ(qxpkGetPageInfo(client, &info), 0);
  EXPECT_EQ(qxpkStartOutput(client), 0);
  EXPECT_EQ(qxpkSetDocAttr(client, "D=2"), 0);
  EXPECT_EQ(qxpkSendData(client, a.data(), 3000), 0);  // only buffered
  EXPECT_EQ(client->buffered, 3000);
  EXPECT_EQ(qxpkSendData(client, b.data(), 2000), 0);  // 3000 out, 2000 buffered
  EXPECT_EQ(client->buffered, 2000);
  EXPECT_EQ(qxpkNextPage(client), 0);  // 2000 out, then NextPage
  EXPECT_EQ(qxpkSetPageAttr(client, "P=3"), 0);
  EXPECT_EQ(qxpkSendData(client, c.data(), 10000), 0);  // 4096, 4096; 1808 buffered
  EXPECT_EQ(client->buffered, 1808);
  EXPECT_EQ(qxpkFlushSendData(client), 0);  // 1808, then FlushSendData
  EXPECT_EQ(client->buffered, 0);
  EXPECT_EQ(qxpkSendData(client, "xy", 2), 0);
  EXPECT_EQ(qxpkEndOutput(client), 0);  // 2, then EndOutput
  EXPECT_EQ(qxpkDestroy(client), 0);
  // A zombie would still accept signal 0, so this also shows that qxpkDestroy reaped the child.
  EXPECT_TRUE(standin::process_gone(pid_));

  // The zero is added as a string of its own because one written inside a literal would be lost
  // when the literal becomes a std::string. Attribute payloads include it: "A=1" travels with
  // length 4.
  std::string z(1, '\0');
  // The data bytes are not part of this stream. A SendData frame holds only the count as text, so
  // 3000 bytes appear as id 7 with the five-byte payload "3000" plus a zero. The closing frame 240
  // comes from qxpkDestroy.
  std::string expected = frame(3, "A=1" + z) + frame(17, "") + frame(1, "") + frame(4, "D=2" + z) +
                         send_data_frame(3000) + send_data_frame(2000) + frame(16, "") +
                         frame(6, "P=3" + z) + send_data_frame(4096) + send_data_frame(4096) +
                         send_data_frame(1808) + frame(8, "") + send_data_frame(2) + frame(2, "") +
                         frame(240, "");
  EXPECT_EQ(commands(), expected);
  EXPECT_EQ(chunks(), (std::vector<int>{3000, 2000, 4096, 4096, 1808, 2}));
  EXPECT_EQ(data(), a + b + c + "xy");
  EXPECT_EQ(output(), a + b + c + "xy");  // the stand-in wrote to the fd we gave
  EXPECT_EQ(events().back(), "quit");
}

// A sequence of SendData lengths, the chunks that leave before any flush and
// what stays buffered.
struct ChunkCase {
  std::vector<int> sends;
  std::vector<int> chunks;
  int buffered;
};

// New data that would bring the buffer to 4096 or more first pushes out what is buffered, without
// topping it up; whole chunks of 4096 then leave and the rest is kept. With {1, 8191} the single
// byte goes alone, then 4096, and 4095 stay. With {4095, 1} the sum is exactly 4096, so 4095 leave
// and 1 stays.
TEST_F(ModuleClient, ChunksAreExactly4096Bytes) {
  const ChunkCase cases[] = {
      {{3000, 2000}, {3000}, 2000},
      {{10000}, {4096, 4096}, 1808},
      {{4095}, {}, 4095},
      {{4096}, {4096}, 0},
      {{4095, 1}, {4095}, 1},
      {{1, 8191}, {1, 4096}, 4095},
      {{1000, 1000, 1000, 1000, 1000}, {4000}, 1000},
      {{20000}, {4096, 4096, 4096, 4096}, 3616},
  };
  int index = 0;
  for (const ChunkCase &c : cases) {
    SCOPED_TRACE(index);
    // Each case gets its own prefix, so its records do not mix with those of the case before.
    std::string p = use_prefix("case" + std::to_string(index++));
    qxpk *client = open_client();
    ASSERT_NE(client, nullptr);
    std::string all;
    for (int n : c.sends) {
      std::string bytes = pattern(static_cast<size_t>(n), n);
      all += bytes;
      ASSERT_EQ(qxpkSendData(client, bytes.data(), n), 0);
    }
    // Must be checked before qxpkEndOutput, which sends the remainder.
    EXPECT_EQ(client->buffered, c.buffered);
    ASSERT_EQ(qxpkEndOutput(client), 0);
    ASSERT_EQ(qxpkDestroy(client), 0);
    std::vector<int> expected = c.chunks;
    if (c.buffered > 0) expected.push_back(c.buffered);  // sent before EndOutput
    EXPECT_EQ(chunks(p), expected);
    EXPECT_EQ(data(p), all);
  }
}

// Destroying the client does not flush: the three bytes are dropped and frame 240 is the only
// command. Callers that want the tail delivered must flush or end the output first.
TEST_F(ModuleClient, DataBufferedAtDestroyIsNotSent) {
  qxpk *client = open_client();
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(qxpkSendData(client, "abc", 3), 0);
  ASSERT_EQ(qxpkDestroy(client), 0);
  EXPECT_EQ(commands(), frame(240, ""));
  EXPECT_TRUE(standin::process_gone(pid_));
}

// An answer text and the fields it must produce, starting from a record
// whose every field holds "old".
struct AnswerCase {
  const char *name;
  const char *answer;
  bool with_zero;
  PageInfo expected;
};

// A macro, because the char arrays in PageInfo can be initialised from a string literal but not
// from a pointer constant.
#define OLD "old"
// An empty value overwrites its field, while a missing key leaves the old one. Leading white space
// is skipped but trailing space is kept, hence "300 ". A key runs up to the next '=', so in
// "x;page_name=A6" the key is "x;page_name", which is unknown, and page_name stays old.
const AnswerCase kAnswers[] = {
    {"full answer",
     "page_name=B5;page_orient=landscape;resolution=1200;color_mode=color;media_type=Thick;"
     "toner_save=On;bind_edge=Top;bind_edge_shift=12;duplex=True;",
     true,
     {"B5", "landscape", "1200", "color", "Thick", "On", "Top", "12", "True"}},
    {"duplex missing keeps the old field",
     "page_name=A3;page_orient=portrait;resolution=600;color_mode=gray;media_type=;"
     "toner_save=;bind_edge=Left;bind_edge_shift=0;",
     true,
     {"A3", "portrait", "600", "gray", "", "", "Left", "0", OLD}},
    {"white space before keys and values, unknown keys, no final ;",
     "  page_name=  Letter;\tfoo=bar;Resolution=300;resolution= 300 ;duplex=False",
     true,
     {"Letter", OLD, "300 ", OLD, OLD, OLD, OLD, OLD, "False"}},
    {"long value cut to 63",
     "media_type=0123456789012345678901234567890123456789012345678901234567890123456789;",
     true,
     {OLD, OLD, OLD, OLD, "012345678901234567890123456789012345678901234567890123456789012", OLD,
      OLD, OLD, OLD}},
    {"no terminating zero in the payload",
     "page_name=A5;duplex=True",
     false,
     {"A5", OLD, OLD, OLD, OLD, OLD, OLD, OLD, "True"}},
    {"entry without =",
     "page_name=A6;garbage",
     true,
     {"A6", OLD, OLD, OLD, OLD, OLD, OLD, OLD, OLD}},
    {"semicolon inside a key",
     "x;page_name=A6;bind_edge=Right",
     true,
     {OLD, OLD, OLD, OLD, OLD, OLD, "Right", OLD, OLD}},
    {"case of keys matters", "PAGE_NAME=A6", true, {OLD, OLD, OLD, OLD, OLD, OLD, OLD, OLD, OLD}},
    {"empty answer", "", false, {OLD, OLD, OLD, OLD, OLD, OLD, OLD, OLD, OLD}},
};

// The 'z' fill makes a missing terminator visible: "1200" stored without its zero would overwrite
// the one of "old" and run on into the z bytes.
PageInfo old_record() {
  PageInfo info;
  std::memset(&info, 'z', sizeof info);
  for (char *f :
       {info.page_name, info.page_orient, info.resolution, info.color_mode, info.media_type,
        info.toner_save, info.bind_edge, info.bind_edge_shift, info.duplex})
    std::strcpy(f, OLD);
  return info;
}

TEST_F(ModuleClient, PageInformationParsedFromTheAnswer) {
  int index = 0;
  for (const AnswerCase &c : kAnswers) {
    SCOPED_TRACE(c.name);
    use_prefix("answer" + std::to_string(index++));
    setenv("STANDIN_PAGEINFO", c.answer, 1);
    // The flag has to be removed again, since an earlier case in the loop may have set it.
    if (c.with_zero)
      unsetenv("STANDIN_PAGEINFO_NOZERO");
    else
      setenv("STANDIN_PAGEINFO_NOZERO", "1", 1);
    qxpk *client = open_client();
    ASSERT_NE(client, nullptr);
    PageInfo info = old_record();
    ASSERT_EQ(qxpkGetPageInfo(client, &info), 0);
    EXPECT_STREQ(info.page_name, c.expected.page_name);
    EXPECT_STREQ(info.page_orient, c.expected.page_orient);
    EXPECT_STREQ(info.resolution, c.expected.resolution);
    EXPECT_STREQ(info.color_mode, c.expected.color_mode);
    EXPECT_STREQ(info.media_type, c.expected.media_type);
    EXPECT_STREQ(info.toner_save, c.expected.toner_save);
    EXPECT_STREQ(info.bind_edge, c.expected.bind_edge);
    EXPECT_STREQ(info.bind_edge_shift, c.expected.bind_edge_shift);
    EXPECT_STREQ(info.duplex, c.expected.duplex);
    ASSERT_EQ(qxpkDestroy(client), 0);
  }
}

// 17 is the id of the page information command, so qxpkGetPageInfo fails while the attribute call
// further down still succeeds.
TEST_F(ModuleClient, FailedPageInfoResultIsPassedBackAndRecordUntouched) {
  setenv("STANDIN_FAIL", "17", 1);
  qxpk *client = open_client();
  ASSERT_NE(client, nullptr);
  PageInfo info = old_record();
  EXPECT_EQ(qxpkGetPageInfo(client, &info), -1);
  EXPECT_STREQ(info.page_name, OLD);
  EXPECT_EQ(qxpkGetPageInfo(client, nullptr), -1);
  EXPECT_EQ(qxpkSetJobAttr(client, "A=1"), 0);  // the channel is still in step
  EXPECT_EQ(qxpkDestroy(client), 0);
}

// A command whose handler fails in the module, and the client call that
// must report it.
TEST_F(ModuleClient, HandlerFailuresAreReported) {
  struct Case {
    const char *id;
    int (*call)(qxpk *);
  };
  // The ids are the frame ids of the calls beside them, as text for the environment. SendData, id
  // 7, is absent because its failure does not show in the same call.
  const Case cases[] = {
      {"3", [](qxpk *c) { return qxpkSetJobAttr(c, "A=1"); }},
      {"4", [](qxpk *c) { return qxpkSetDocAttr(c, "A=1"); }},
      {"6", [](qxpk *c) { return qxpkSetPageAttr(c, "A=1"); }},
      {"1", [](qxpk *c) { return qxpkStartOutput(c); }},
      {"2", [](qxpk *c) { return qxpkEndOutput(c); }},
      {"8", [](qxpk *c) { return qxpkFlushSendData(c); }},
      {"16", [](qxpk *c) { return qxpkNextPage(c); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    use_prefix(std::string("fail") + c.id);
    setenv("STANDIN_FAIL", c.id, 1);
    qxpk *client = open_client();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(c.call(client), -1);
    EXPECT_EQ(qxpkDestroy(client), 0);
  }
}

// The result of a chunk comes back with the answer to the next one, so a caller learns of a failed
// write one chunk later. Each send is exactly 4096 bytes so that it leaves at once; a shorter one
// would only be buffered.
TEST_F(ModuleClient, SendDataFailureShowsOneChunkLate) {
  setenv("STANDIN_FAIL", "7", 1);
  qxpk *client = open_client();
  ASSERT_NE(client, nullptr);
  std::string chunk(4096, 'c');
  EXPECT_EQ(qxpkSendData(client, chunk.data(), 4096), 0);   // first answer: 0
  EXPECT_EQ(qxpkSendData(client, chunk.data(), 4096), -1);  // carries the first failure
  EXPECT_EQ(qxpkDestroy(client), 0);
}

// The limit counts the terminating zero: 32766 characters fit, 32767 are one too many. The final
// comparison shows that the refused texts left no bytes in the command stream.
TEST_F(ModuleClient, OverlongAttributeTextIsRefusedUnsent) {
  qxpk *client = open_client();
  ASSERT_NE(client, nullptr);
  std::string longest(QXPROC_MAX_PAYLOAD - 1, 'a');  // with its zero: 32767 bytes
  std::string too_long(QXPROC_MAX_PAYLOAD, 'a');
  EXPECT_EQ(qxpkSetJobAttr(client, too_long.c_str()), -1);
  EXPECT_EQ(qxpkSetJobAttr(client, nullptr), -1);
  EXPECT_EQ(qxpkSetJobAttr(client, longest.c_str()), 0);
  EXPECT_EQ(qxpkDestroy(client), 0);
  EXPECT_EQ(commands(), frame(3, longest + std::string(1, '\0')) + frame(240, ""));
}

}  // namespace
