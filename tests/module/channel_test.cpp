// The module program over real pipes: commands, responses and the data
// packets it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "envelope_reader.h"
#include "module_process.h"
#include "test_dir.h"

using envelope_test::split_packets;
using module_test::Bytes;
using module_test::ModuleProcess;
using module_test::TestDir;

namespace {

// Gives each test a directory of its own with an output file in it. The module writes through the
// open descriptor, while the tests read the file back by its path, which leaves the descriptor's
// offset alone.
class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output_path_ = dir_.file("out.prn");
    // O_CLOEXEC keeps this descriptor out of the programs that two tests below start with a plain
    // execl.
    output_fd_ = open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(output_fd_, 0);
  }
  // Runs even when SetUp failed; the descriptor is then -1 and close merely returns an error.
  void TearDown() override { close(output_fd_); }

  ModuleProcess start(std::map<std::string, std::string> env = {}) {
    // emplace does not replace an existing key, so a TMPDIR given by the test wins over the
    // default.
    env.emplace("TMPDIR", dir_.path());
    return ModuleProcess(MODULE_PROGRAM, output_fd_, env);
  }
  Bytes output() const { return module_test::read_file(output_path_); }

  TestDir dir_;
  std::string output_path_;
  int output_fd_ = -1;
};

// Rebuilds the frame as it crossed the pipe: id, result and payload length as 16-bit values with
// the low byte first, then the payload. Id 3 with result 0 and no payload gives 03 00 00 00 00 00.
Bytes response_bytes(const module_test::Response &r) {
  Bytes b{static_cast<uint8_t>(r.id),
          static_cast<uint8_t>(r.id >> 8),
          static_cast<uint8_t>(r.result),
          static_cast<uint8_t>(r.result >> 8),
          static_cast<uint8_t>(r.payload.size()),
          static_cast<uint8_t>(r.payload.size() >> 8)};
  b.insert(b.end(), r.payload.begin(), r.payload.end());
  return b;
}

TEST_F(ChannelTest, WithoutArgumentsEndsWithStatusOne) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(MODULE_PROGRAM, MODULE_PROGRAM, static_cast<char *>(nullptr));
    // Reached only if execl fails. The status 44 differs from the 1 the test expects, and _exit
    // skips the exit handlers and unflushed buffers copied from the test process.
    _exit(44);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// With the data descriptor left out of the arguments, the module reports an argument error on
// standard error, yet still reads commands from descriptor 0 and ends with status 0.
TEST_F(ChannelTest, MissingDataDescriptorServesDescriptorZero) {
  int in[2], err[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(err[1], 2);
    // The child drops the ends it does not use. Holding the write end of its own input would keep
    // it from ever seeing end of file there.
    close(in[1]);
    close(err[0]);
    execl(MODULE_PROGRAM, MODULE_PROGRAM, "--cmd_fd=5", "--res_fd=6", static_cast<char *>(nullptr));
    _exit(44);
  }
  close(in[0]);
  // Without this the test would itself hold a writer of the error pipe, and the read loop below
  // would never end.
  close(err[1]);
  // Id 0xF0 with the low byte first, followed by a payload length of 0.
  const uint8_t quit[] = {0xF0, 0x00, 0x00, 0x00};
  ASSERT_EQ(write(in[1], quit, sizeof quit), 4);
  close(in[1]);
  std::string messages;
  char buf[256];
  // Reads until the module closes its end, which happens at its exit. Draining the pipe before
  // waitpid also means that the module cannot block on a full pipe while the test waits for it.
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) messages.append(buf, n);
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(messages.find("DEBUG:  Process Argument Error:\n"), std::string::npos);
}

TEST_F(ChannelTest, EveryCommandIsAnsweredWithItsIdAndResult) {
  auto module = start();
  // SetJobAttr as the driver frames 'A=1'.
  ASSERT_TRUE(module.send_raw({0x03, 0x00, 0x04, 0x00, 0x41, 0x3D, 0x31, 0x00}));
  auto r = module.response();
  ASSERT_TRUE(r);
  EXPECT_EQ(response_bytes(*r), (Bytes{0x03, 0x00, 0x00, 0x00, 0x00, 0x00}));

  struct Case {
    int16_t id;
    std::string text;  // attribute payload, or empty for none
  };
  // Resolution is sent twice with different values, so the page information further down must show
  // the later one, 1200.
  const Case cases[] = {{4, "QXDocAttr=1"}, {6, "Resolution=600"},  {1, ""},
                        {16, ""},           {6, "Resolution=1200"}, {8, ""}};
  for (const Case &c : cases) {
    auto answer = c.text.empty() ? module.call(c.id) : module.call_text(c.id, c.text);
    ASSERT_TRUE(answer) << c.id;
    EXPECT_EQ(response_bytes(*answer), (Bytes{static_cast<uint8_t>(c.id), 0, 0, 0, 0, 0})) << c.id;
  }

  auto info = module.call(17);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->id, 17);
  EXPECT_EQ(info->result, 0);
  // Apart from the resolution, these are the answers for attributes nobody has set: some have a
  // default such as A4 or portrait, others stay empty.
  const std::string expected =
      "page_name=A4;page_orient=portrait;resolution=1200;color_mode=gray;media_type=;"
      "toner_save=;bind_edge=Left;bind_edge_shift=0;duplex=False;";
  Bytes text(expected.begin(), expected.end());
  // The answer's payload includes the terminating zero of the text.
  text.push_back(0);
  EXPECT_EQ(info->payload, text);

  auto end = module.call(2);
  ASSERT_TRUE(end);
  EXPECT_EQ(response_bytes(*end), (Bytes{0x02, 0, 0, 0, 0, 0}));
  EXPECT_EQ(module.quit(), 0);
}

TEST_F(ChannelTest, GetPageInfoAnswersFromTheStoreAsItStands) {
  auto module = start();
  struct Case {
    std::string attributes;
    std::string expected_part;
  };
  // One module serves all cases, so attributes pile up and the order matters. A shift of 45 is
  // reported as 30 until the next case raises QXMaxGutter to 50; then the same stored 45 comes
  // through. Likewise MediaType=Plain stays hidden while InputSlot is Tray1 and appears once the
  // slot is manual.
  const Case cases[] = {
      {"MediaSize=iso_a3_297x420mm", "page_name=A3;"},
      {"MediaPageRotation=landscape", "page_orient=landscape;"},
      {"QXColorMode=color", "color_mode=color;"},
      {"QXBindEdgeShift=45", "bind_edge_shift=30;"},
      {"QXMaxGutter=50", "bind_edge_shift=45;"},
      {"Duplex=DuplexNoTumble", "duplex=True;"},
      {"QXModelMethod=1;MediaType=Plain;InputSlot=Tray1", "media_type=;"},
      {"InputSlot=manual", "media_type=Plain;"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(module.call_text(3, c.attributes));
    auto info = module.call(17);
    ASSERT_TRUE(info);
    std::string text(info->payload.begin(), info->payload.end());
    // Looks for one part only, because the rest of the text carries over from earlier cases.
    EXPECT_NE(text.find(c.expected_part), std::string::npos) << c.attributes << " -> " << text;
  }
  EXPECT_EQ(module.quit(), 0);
}

TEST_F(ChannelTest, SendDataIsAnsweredBeforeItsDataIsRead) {
  auto module = start();
  ASSERT_TRUE(module.call(1));
  // The second round shows that the module took exactly three bytes in the first one; a wrong
  // count would spoil the joined page data checked at the end.
  for (int round = 0; round < 2; ++round) {
    // The payload is the size of the data as decimal text. The data itself is sent separately,
    // after the answer.
    ASSERT_TRUE(module.send_text(7, "3"));
    // The answer arrives although the three bytes have not been sent yet.
    auto r = module.response();
    ASSERT_TRUE(r);
    EXPECT_EQ(response_bytes(*r), (Bytes{0x07, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(module.send_data_bytes({'A', 'B', 'C'}));
  }
  ASSERT_TRUE(module.call(2));
  EXPECT_EQ(module.quit(), 0);
  auto packets = split_packets(output());
  ASSERT_TRUE(packets);
  EXPECT_EQ(envelope_test::page_data(*packets), (Bytes{'A', 'B', 'C', 'A', 'B', 'C'}));
}

TEST_F(ChannelTest, UnknownCommandsGetNoAnswerAndTheNextIsServed) {
  auto module = start();
  ASSERT_TRUE(module.send(5));
  EXPECT_TRUE(module.response_silent(300));
  // A payload of an unknown command is read, so the channel stays in step.
  ASSERT_TRUE(module.send(99, {'x', 'y', 'z'}));
  EXPECT_TRUE(module.response_silent(300));
  // Also one longer than the piece it is read in.
  ASSERT_TRUE(module.send(98, Bytes(10000, 'q')));
  EXPECT_TRUE(module.response_silent(300));
  // A known command proves the point: leftover payload bytes would be taken for a command header
  // and this call would not get its proper answer.
  auto r = module.call(16);
  ASSERT_TRUE(r);
  EXPECT_EQ(response_bytes(*r), (Bytes{0x10, 0, 0, 0, 0, 0}));
  EXPECT_EQ(module.quit(), 0);
}

TEST_F(ChannelTest, QuitEndsWithoutAnAnswer) {
  auto module = start();
  ASSERT_TRUE(module.send_raw({0xF0, 0x00, 0x00, 0x00}));
  EXPECT_EQ(module.wait_exit(), 0);
  EXPECT_FALSE(module.response());  // the response pipe ended without a frame
}

TEST_F(ChannelTest, DataPacketBytes) {
  auto module = start();
  ASSERT_TRUE(module.call(1));
  // Everything StartOutput wrote comes before the page data, so the data packet begins at this
  // offset.
  auto header_size = output().size();
  ASSERT_TRUE(module.send_data({0x41, 0x42, 0x43}));
  // The three bytes are fewer than a full packet and stay in the buffer until this command flushes
  // it.
  ASSERT_TRUE(module.call(8));
  Bytes out = output();
  ASSERT_GE(out.size(), header_size);
  Bytes packet(out.begin() + static_cast<long>(header_size), out.end());
  // A 20-byte header, the lead byte 01, then "ABC". The kind 0x001A and the length are stored high
  // byte first, and the length of 4 covers the lead byte plus three data bytes.
  EXPECT_EQ(packet,
            (Bytes{0xCD, 0xCA, 0x10, 0x02, 0x00, 0x1A, 0x00, 0x00, 0x00, 0x04, 0xFF, 0xFF,
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x41, 0x42, 0x43}));
  // Flushing an empty buffer still writes a packet with the lead byte alone.
  auto before = output().size();
  ASSERT_TRUE(module.call(8));
  Bytes after = output();
  // 20 header bytes plus the lead byte.
  ASSERT_EQ(after.size(), before + 21);
  EXPECT_EQ(after[before + 9], 1);  // payload length 1
  EXPECT_EQ(module.quit(), 0);
}

// Sizes of the page data in the PAGE_DATA packets of the output.
std::vector<size_t> data_sizes(const std::vector<envelope_test::Packet> &packets) {
  std::vector<size_t> sizes;
  for (const auto &p : packets) {
    // Takes off the lead byte that starts the payload of a data packet, so the sizes count page
    // data alone.
    if (p.kind == 0x1A) sizes.push_back(p.payload.size() - 1);
  }
  return sizes;
}

TEST_F(ChannelTest, MaxSendDataSizeSetsThePacketSize) {
  struct Case {
    std::string attributes;
    size_t packet;
  };
  // Both 100 and 70000 give 4095, so a size out of range on either side falls back to the same
  // value. The number may be decimal, hexadecimal or octal. With the QXModelMethod value used here
  // a packet holds 20 bytes less: 2000 gives 1980, the fallback gives 4075 and the default gives
  // 65514.
  const Case cases[] = {
      {"", 65534},
      {"QXMaxSendDataSize=100", 4095},
      {"QXMaxSendDataSize=70000", 4095},
      {"QXMaxSendDataSize=0x2000", 8192},
      {"QXMaxSendDataSize=010000", 4096},  // octal
      {"QXMaxSendDataSize=2000;QXModelMethod=1073741824", 1980},
      {"QXMaxSendDataSize=100;QXModelMethod=1073741824", 4075},
      {"QXModelMethod=1073741824", 65514},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(ftruncate(output_fd_, 0), 0);
    // Truncating does not move the file offset. Without the seek the next module would write
    // behind a hole of zero bytes left by the previous case.
    lseek(output_fd_, 0, SEEK_SET);
    auto module = start();
    // The first case sends no attributes at all, so it shows the default size.
    if (!c.attributes.empty()) {
      ASSERT_TRUE(module.call_text(3, c.attributes));
    }
    ASSERT_TRUE(module.call(1));
    Bytes data;
    for (int chunk = 0; chunk < 40; ++chunk) {
      Bytes piece(4096);
      // The chunk number shifts the pattern, so chunks that are swapped or lost change the data
      // compared below.
      for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<uint8_t>(chunk * 7 + i);
      ASSERT_TRUE(module.send_data(piece));
      data.insert(data.end(), piece.begin(), piece.end());
    }
    ASSERT_TRUE(module.call(2));
    EXPECT_EQ(module.quit(), 0);
    auto packets = split_packets(output());
    ASSERT_TRUE(packets) << c.attributes;
    EXPECT_EQ(envelope_test::page_data(*packets), data) << c.attributes;
    auto sizes = data_sizes(*packets);
    ASSERT_FALSE(sizes.empty());
    for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], c.packet) << c.attributes;
    // The last packet carries the remainder of 40 * 4096 = 163840 bytes. For a size of 4095 that
    // is 40. For 4096 and 8192 it is 0, so the output then ends with a data packet that holds
    // nothing but its lead byte.
    EXPECT_EQ(sizes.back(), data.size() % c.packet) << c.attributes;
  }
}

TEST_F(ChannelTest, ChunksFillPacketsAndTheRestWaitsForEndOutput) {
  auto module = start();
  // 100 falls back to 4095, which puts the packet boundary inside the fifth chunk.
  ASSERT_TRUE(module.call_text(3, "QXMaxSendDataSize=100"));
  ASSERT_TRUE(module.call(1));
  size_t header = output().size();
  for (int chunk = 1; chunk <= 7; ++chunk) {
    ASSERT_TRUE(module.send_data(Bytes(1000, static_cast<uint8_t>(chunk))));
    // A SendData answer carries the previous call's status, so the output
    // is checked one command later, after the next answer.
    auto r = module.call(16);
    ASSERT_TRUE(r);
    size_t written = output().size() - header;
    // Four chunks make 4000 bytes and still fit in the buffer. The fifth brings 5000, so one
    // packet of 4095 bytes goes out with its header and lead byte, and the rest waits.
    EXPECT_EQ(written, chunk < 5 ? 0u : 20u + 1 + 4095) << chunk;
  }
  ASSERT_TRUE(module.call(2));
  EXPECT_EQ(module.quit(), 0);
  auto packets = split_packets(output());
  ASSERT_TRUE(packets);
  auto sizes = data_sizes(*packets);
  // 7000 bytes in all, less the 4095 already written, leave 2905 for EndOutput.
  EXPECT_EQ(sizes, (std::vector<size_t>{4095, 2905}));
  // The three packets after it are PAGE_END, DOC_END and JOB_END.
  EXPECT_EQ(packets->at(packets->size() - 4).flags, 0);  // last data packet, before the footer
}

TEST_F(ChannelTest, EnvelopeOfAPlainJob) {
  auto module = start();
  ASSERT_TRUE(module.call_text(3, "PageSize=A4;QXColorMode=mono;Resolution=600"));
  ASSERT_TRUE(module.call(1));
  ASSERT_TRUE(module.send_data({1, 2, 3}));
  ASSERT_TRUE(module.call(2));
  EXPECT_EQ(module.quit(), 0);
  auto packets = split_packets(output());
  ASSERT_TRUE(packets);
  // JOB_START, JOB_ATTR 13, DOC_START, DOC_ATTR 2007, PAGE_START, PAGE_ATTR
  // 46 2104 2007 58 2029, PAGE_DATA, PAGE_END, DOC_END, JOB_END.
  EXPECT_EQ(envelope_test::kinds(*packets),
            (std::vector<uint16_t>{0x11, 0x12, 0x14, 0x15, 0x17, 0x18, 0x18, 0x18, 0x18, 0x18, 0x1A,
                                   0x19, 0x16, 0x13}));
  EXPECT_EQ(packets->front().payload, (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  // find_attr yields an optional, so a missing attribute fails the comparison instead of reading
  // invalid memory.
  EXPECT_EQ(envelope_test::find_attr(*packets, 0x12, 13), Bytes{4});
  EXPECT_EQ(envelope_test::find_attr(*packets, 0x18, 46), (Bytes{0x27, 0, 0}));
  EXPECT_EQ(envelope_test::find_attr(*packets, 0x18, 2104), Bytes{2});
  EXPECT_EQ(envelope_test::find_attr(*packets, 0x18, 58), (Bytes{6, 0, 0, 0, 0}));
  EXPECT_EQ(envelope_test::find_attr(*packets, 0x18, 2029),
            (Bytes{0xFF, 0xFE, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(packets->back().payload, Bytes{0});
  // The job sets no department id or password, so all packets must carry these same header values.
  for (const auto &p : *packets) {
    EXPECT_EQ(p.dept_id, 0xFFFF0000u);
    EXPECT_EQ(p.dept_password, 0u);
    EXPECT_EQ(p.mode, 0);
  }
}

}  // namespace
