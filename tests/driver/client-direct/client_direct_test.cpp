// Module client in direct mode: the library under test names module and bidi
// programs that do not exist.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/channel.h"
#include "driver/client.h"

namespace {

// A temporary output file, removed at the end of the test.
class TempOutput {
 public:
  TempOutput() {
    // mkstemp replaces the X's in place, so the template must be a writable array, and path_ can
    // be copied only after the call.
    char name[] = "/tmp/telv-client-direct-XXXXXX";
    fd_ = mkstemp(name);
    path_ = name;
  }
  ~TempOutput() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  // Reads with pread and an offset of its own, so the file position the client writes at does not
  // move and a test may call this in the middle of a job. The descriptor must still be open.
  std::string contents() const {
    std::string out;
    char buf[4096];
    ssize_t n;
    off_t off = 0;
    while ((n = pread(fd_, buf, sizeof buf, off)) > 0) {
      out.append(buf, static_cast<size_t>(n));
      off += n;
    }
    return out;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

// Counts by asking for the descriptor flags, which fails for a number that is not open. Only 0 to
// 1023 are looked at, so the result is useful for comparing before and after, not as an absolute
// total.
int count_open_fds() {
  int n = 0;
  for (int fd = 0; fd < 1024; ++fd)
    if (fcntl(fd, F_GETFD) >= 0) ++n;
  return n;
}

// With WNOHANG, waitpid gives 0 for a running child, a pid for one that has ended, and -1 with
// ECHILD when there is none. An ended child is reaped by this very call, so a second call may
// answer differently.
bool has_children() {
  int status;
  return waitpid(-1, &status, WNOHANG) != -1 || errno != ECHILD;
}

TEST(ChannelProbe, MissingProgramMeansNoModuleAndNoChildLeft) {
  EXPECT_EQ(qxprocCanExecModule(), 0);
  EXPECT_FALSE(has_children());
}

// While SIGCHLD is ignored the kernel discards the exit status and waitpid fails with ECHILD. The
// probe must not take that missing status for a program that was found.
TEST(ChannelProbe, MissingProgramWhenTheHostIgnoresSigchld) {
  struct sigaction ign {
  }, old{};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ASSERT_EQ(sigaction(SIGCHLD, &ign, &old), 0);
  EXPECT_EQ(qxprocCanExecModule(), 0);
  // Signal dispositions belong to the whole process, so the old one is put back for the tests that
  // follow.
  sigaction(SIGCHLD, &old, nullptr);
}

TEST(ChannelStart, MissingProgramFailsWithoutLeaks) {
  int before = count_open_fds();
  int pid = 0, cmd = -1, res = -1, dat = -1;
  EXPECT_EQ(qxprocCreateProcess(&pid, &cmd, &res, &dat, 0, 1), -1);
  EXPECT_EQ(qxprocCreateProcess_BIDI(&pid, &cmd, &res, &dat, 0, 1, "a=b"), -1);
  // Both failed starts lie between the two counts, so a single pipe end left open by either of
  // them makes the numbers differ.
  EXPECT_EQ(count_open_fds(), before);
  EXPECT_FALSE(has_children());
  // The bidi client has no direct mode to fall back on: where qxpkNew still returns a client with
  // mode 0, this returns null.
  EXPECT_EQ(qxpkbidiNew(0, 1, "a=b"), nullptr);
}

TEST(DirectClient, WritesPageDataUnwrappedAndCommandsWriteNothing) {
  TempOutput out;
  qxpk *client = qxpkNew(0, out.fd());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->mode, 0);
  EXPECT_EQ(client->output_fd, out.fd());

  std::vector<unsigned char> big(100000);
  // The multiplier is odd, so the pattern runs through all 256 byte values, zero included, before
  // it repeats. Lost, shifted or zero-terminated data would then show in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(qxpkStartOutput(client), 0);
  // The literal has nine characters, so a length of 10 also sends its terminating zero. The
  // expected string is built with the same 10.
  EXPECT_EQ(qxpkSendData(client, "\x1b%-12345X", 10), 0);
  EXPECT_EQ(qxpkFlushSendData(client), 0);
  EXPECT_EQ(qxpkSendData(client, big.data(), static_cast<int>(big.size())), 0);
  EXPECT_EQ(qxpkSendData(client, "", 0), 0);
  EXPECT_EQ(qxpkNextPage(client), 0);
  EXPECT_EQ(qxpkNextPage(client), 0);
  EXPECT_EQ(client->page_count, 2);
  EXPECT_EQ(qxpkEndOutput(client), 0);

  std::string expected("\x1b%-12345X", 10);
  expected.append(reinterpret_cast<const char *>(big.data()), big.size());
  // Compared before the client is destroyed, so EndOutput itself must have written everything.
  EXPECT_EQ(out.contents(), expected);
  EXPECT_EQ(qxpkDestroy(client), 0);
}

TEST(DirectClient, WriteErrorsAndBadArgumentsFail) {
  qxpk *client = qxpkNew(0, -1);
  ASSERT_NE(client, nullptr);
  // On a usable descriptor three bytes would merely be buffered and succeed, so this failure shows
  // that a negative descriptor is refused before buffering. Nothing is kept, which is why the
  // destroy below returns 0.
  EXPECT_EQ(qxpkSendData(client, "abc", 3), -1);  // bad output descriptor
  EXPECT_EQ(qxpkSendData(client, nullptr, 3), -1);
  EXPECT_EQ(qxpkSendData(client, "abc", -1), -1);
  EXPECT_EQ(qxpkSetJobAttr(client, nullptr), -1);
  EXPECT_EQ(qxpkGetPageInfo(client, nullptr), -1);
  EXPECT_EQ(qxpkSetJobAttr(nullptr, "A=1"), -1);
  EXPECT_EQ(qxpkStartOutput(nullptr), -1);
  EXPECT_EQ(qxpkSendData(nullptr, "a", 1), -1);
  EXPECT_EQ(qxpkGetPageInfo(nullptr, nullptr), -1);
  EXPECT_EQ(qxpkDestroy(client), 0);
  EXPECT_EQ(qxpkDestroy(nullptr), 0);
}

// Output is gathered into larger writes, so a full disk shows only when the
// buffer is written: at a full buffer, FlushSendData, NextPage, EndOutput or
// destruction. Each of them must report it.
TEST(DirectClient, BufferedWriteErrorsAreReported) {
  using Step = int (*)(qxpk *);
  // Destroy frees the client, so the follow-up checks in the loop leave it out.
  const Step steps[] = {qxpkFlushSendData, qxpkNextPage, qxpkEndOutput, qxpkDestroy};
  for (Step step : steps) {
    // /dev/full can be opened for writing, but each write to it fails with ENOSPC, as on a full
    // disk.
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    qxpk *client = qxpkNew(0, full);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(qxpkSendData(client, "abc", 3), 0);
    EXPECT_EQ(step(client), -1);
    if (step != qxpkDestroy) {
      // A full buffer is written at once, and its failure shows in SendData.
      std::vector<unsigned char> page(QXPK_SEND_BUFFER_SIZE);
      // Succeeds because the failed step dropped its three bytes instead of keeping them for
      // another try. The next call brings the total to 100 bytes more than the buffer holds, which
      // forces a write.
      EXPECT_EQ(qxpkSendData(client, page.data(), 100), 0);
      EXPECT_EQ(qxpkSendData(client, page.data(), static_cast<int>(page.size())), -1);
      EXPECT_EQ(qxpkDestroy(client), 0);  // nothing left to write
    }
    close(full);
  }
}

// Whatever was buffered is on the output once the client is gone, also when
// the job never ended; pieces of every size keep their order.
TEST(DirectClient, DestroyWritesWhatIsBuffered) {
  TempOutput out;
  qxpk *client = qxpkNew(0, out.fd());
  ASSERT_NE(client, nullptr);
  std::string expected;
  // 1 + 4095 and 3000 + 1096 both add up to exactly 4096, 5000 goes beyond that in one piece, and
  // 0 must change nothing.
  for (int len : {1, 4095, 3000, 1096, 5000, 7, 4096, 0, 12}) {
    // The letter comes from the length, and no two non-empty pieces here share one: 1 gives b,
    // 4095 gives n, 3000 gives k. Swapped pieces would be noticed.
    std::string piece(static_cast<size_t>(len), static_cast<char>('a' + len % 26));
    EXPECT_EQ(qxpkSendData(client, piece.data(), len), 0);
    expected += piece;
  }
  EXPECT_EQ(qxpkDestroy(client), 0);
  // Reading here still works because destroying the client leaves the caller's descriptor open.
  EXPECT_EQ(out.contents(), expected);
}

TEST(DirectClient, AttributesCollectInTheOptionList) {
  qxpk *client = qxpkNew(0, 1);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(qxpkSetJobAttr(client, "A=1;B=2"), 0);
  EXPECT_EQ(qxpkSetDocAttr(client, "updf:MediaSize=iso_a3_297x420mm"), 0);
  // Replaces the job's A=1, since option names match without regard to case and the later value
  // wins.
  EXPECT_EQ(qxpkSetPageAttr(client, "a=3"), 0);
  EXPECT_EQ(qxpkSetPageAttr(client, ""), 0);
  char *a = option_list_get_value(client->options, "A", nullptr);
  // The prefixed MediaSize attribute is stored under another name and in short form:
  // iso_a3_297x420mm becomes PageSize A3.
  char *size = option_list_get_value(client->options, "PageSize", nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(size, nullptr);
  EXPECT_STREQ(a, "3");
  EXPECT_STREQ(size, "A3");
  // The returned strings are heap copies that belong to the caller.
  std::free(a);
  std::free(size);
  EXPECT_EQ(qxpkDestroy(client), 0);
}

// One attribute string and the page information it gives in direct mode.
struct PageInfoCase {
  const char *attrs;
  // In order: page name, orientation, resolution, color mode, media type, toner saving, bind edge,
  // bind edge shift, duplex.
  PageInfo expected;
};

// The first row gives the defaults. Color values are case-sensitive: mono gives gray, Mono gives
// color. A shift is held between 0 and QXMaxGutter, or 30 without one, so 45 becomes 30 but stays
// 45 under a limit of 50. A shift within range keeps its digits, as 012 shows, without the leading
// blank. The media type appears only in the rows that combine a QXModelMethod with a fitting
// InputSlot: manual for 1, AUTO for 3.
const PageInfoCase kPageInfoCases[] = {
    {"", {"A4", "portrait", "600", "gray", "", "", "Left", "0", "False"}},
    {"PageSize=Letter;Orientation=landscape;Resolution=1200;BindEdge=Top;Duplex=True",
     {"Letter", "landscape", "1200", "gray", "", "", "Top", "0", "True"}},
    {"QXColorMode=color", {"A4", "portrait", "600", "color", "", "", "Left", "0", "False"}},
    {"QXColorMode=mono", {"A4", "portrait", "600", "gray", "", "", "Left", "0", "False"}},
    {"QXColorMode=Mono", {"A4", "portrait", "600", "color", "", "", "Left", "0", "False"}},
    {"QXBindEdgeShift=45", {"A4", "portrait", "600", "gray", "", "", "Left", "30", "False"}},
    {"QXBindEdgeShift=-3", {"A4", "portrait", "600", "gray", "", "", "Left", "0", "False"}},
    {"QXBindEdgeShift=45;QXMaxGutter=50",
     {"A4", "portrait", "600", "gray", "", "", "Left", "45", "False"}},
    {"QXBindEdgeShift= 012;QXMaxGutter=50",
     {"A4", "portrait", "600", "gray", "", "", "Left", "012", "False"}},
    {"Duplex=None", {"A4", "portrait", "600", "gray", "", "", "Left", "0", "False"}},
    {"Duplex=false", {"A4", "portrait", "600", "gray", "", "", "Left", "0", "True"}},
    {"QXModelMethod=1;MediaType=Plain;InputSlot=Tray1",
     {"A4", "portrait", "600", "gray", "", "", "Left", "0", "False"}},
    {"QXModelMethod=1;MediaType=Plain;InputSlot=manual",
     {"A4", "portrait", "600", "gray", "Plain", "", "Left", "0", "False"}},
    {"QXModelMethod=2;MediaType=Plain;InputSlot=Auto;QXTonerSaving=On",
     {"A4", "portrait", "600", "gray", "", "On", "Left", "0", "False"}},
    {"QXModelMethod=3;MediaType=Thick;InputSlot=AUTO;QXTonerSaving=Off",
     {"A4", "portrait", "600", "gray", "Thick", "Off", "Left", "0", "False"}},
    {"QXModelMethod=3;MediaType=Thick",
     {"A4", "portrait", "600", "gray", "", "", "Left", "0", "False"}},
    {"PageSize=0123456789012345678901234567890123456789012345678901234567890123456789",
     {"012345678901234567890123456789012345678901234567890123456789012", "portrait", "600", "gray",
      "", "", "Left", "0", "False"}},
};

TEST(DirectClient, PageInformationFromAttributes) {
  for (const PageInfoCase &c : kPageInfoCases) {
    SCOPED_TRACE(c.attrs);
    // A new client for each row, because attributes collect in its option list and would carry
    // over.
    qxpk *client = qxpkNew(0, 1);
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(qxpkSetJobAttr(client, c.attrs), 0);
    PageInfo info;
    std::memset(&info, 'x', sizeof info);  // the record is cleared first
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
    // The longest row is cut to 63 characters, which puts the terminator at index 63. In the short
    // rows this byte held an x and must have been cleared.
    EXPECT_EQ(info.page_name[63], '\0');
    EXPECT_EQ(qxpkDestroy(client), 0);
  }
}

TEST(ErrorLine, PrefixedAndEndedWithNewline) {
  testing::internal::CaptureStderr();
  ErrorPrint("%s %d", "qxpklib -->x", 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: qxpklib -->x 7\n");
}

}  // namespace
