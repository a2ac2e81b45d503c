// The module program when its peer or its output fails: it must end
// cleanly, leave no collation file and never hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "envelope_reader.h"
#include "module_process.h"
#include "test_dir.h"

using module_test::Bytes;
using module_test::ModuleProcess;
using module_test::TestDir;

namespace {

// Runs the module program as a child process, drives it through its command and data pipes, and
// then takes away the peer or the output. The commands used are 3 for job attributes, 1 to start
// output, 7 for data, 8 to flush and 2 to end output. These attributes request a collation file,
// so one left behind would show up in the directory that start() passes as TMPDIR. Every test
// expects exit status 0, even after failed writes, because failures are reported in the command
// results.
const std::string kCollating = "QXCopies=2;Collate=True;QXModelMethod2=128";

class FaultsTest : public ::testing::Test {
 protected:
  ModuleProcess start(int output_fd) {
    return ModuleProcess(MODULE_PROGRAM, output_fd, {{"TMPDIR", dir_.path()}});
  }
  TestDir dir_;
};

TEST_F(FaultsTest, DriverGoneAtAnyPointEndsCleanly) {
  // Each case drives the module some way into a job, then the driver's ends
  // of the pipes close as if it had died.
  using Step = std::function<void(ModuleProcess &)>;
  struct Case {
    const char *name;
    Step steps;
    // Closes the data pipe while the command pipe is still open, so a module waiting for data
    // meets the end of that pipe first.
    bool close_data_first;
  };
  const Case cases[] = {
      {"before any command", [](ModuleProcess &) {}, false},
      {"after SetJobAttr", [](ModuleProcess &m) { ASSERT_TRUE(m.call_text(3, kCollating)); },
       false},
      {"after StartOutput",
       [](ModuleProcess &m) {
         ASSERT_TRUE(m.call_text(3, kCollating));
         ASSERT_TRUE(m.call(1));
       },
       false},
      {"after page data",
       [](ModuleProcess &m) {
         ASSERT_TRUE(m.call_text(3, kCollating));
         ASSERT_TRUE(m.call(1));
         ASSERT_TRUE(m.send_data(Bytes(9000, 1)));
       },
       false},
      {"SendData whose data never comes",
       [](ModuleProcess &m) {
         ASSERT_TRUE(m.call_text(3, kCollating));
         ASSERT_TRUE(m.call(1));
         // The command is sent without its data, and the reply is read before any data goes out.
         // Just 100 of the 4096 announced bytes follow, leaving the module waiting for 3996.
         ASSERT_TRUE(m.send_text(7, "4096"));
         ASSERT_TRUE(m.response());
         ASSERT_TRUE(m.send_data_bytes(Bytes(100, 2)));
       },
       true},
      {"truncated frame header",
       [](ModuleProcess &m) {
         ASSERT_TRUE(m.call_text(3, kCollating));
         ASSERT_TRUE(m.call(1));
         ASSERT_TRUE(m.send_raw({0x03, 0x00}));
       },
       false},
      {"truncated attribute payload",
       [](ModuleProcess &m) {
         ASSERT_TRUE(m.call_text(3, kCollating));
         ASSERT_TRUE(m.call(1));
         // A frame header is a 16-bit command and a 16-bit length, low byte first. This one
         // announces 0x20 = 32 bytes of payload and delivers two.
         ASSERT_TRUE(m.send_raw({0x03, 0x00, 0x20, 0x00, 'A', '='}));
       },
       false},
      {"truncated SendData count",
       [](ModuleProcess &m) {
         ASSERT_TRUE(m.call_text(3, kCollating));
         ASSERT_TRUE(m.call(1));
         ASSERT_TRUE(m.send_raw({0x07, 0x00, 0x05, 0x00, '4', '0'}));
       },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = dir_.file("out.prn");
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
      auto module = start(fd);
      // A failed ASSERT inside a step returns from that lambda alone, so the closing and exit
      // checks below still run.
      c.steps(module);
      if (c.close_data_first) module.close_data_pipe();
      module.close_command_pipe();
      module.close_data_pipe();
      EXPECT_EQ(module.wait_exit(), 0);
    }
    close(fd);
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out.prn"});
    unlink(out.c_str());
  }
}

TEST_F(FaultsTest, UnwritableOutputFailsStartOutput) {
  // Opening /dev/full succeeds but every write to it fails with ENOSPC, so the error first appears
  // when the header is written.
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  auto module = start(full);
  ASSERT_TRUE(module.call_text(3, kCollating));
  auto start_result = module.call(1);
  ASSERT_TRUE(start_result);
  EXPECT_EQ(start_result->result, -1);
  // Output stays disabled: data is taken and packed, nothing is written, and
  // EndOutput has no footer write that could fail.
  auto data = module.send_data(Bytes(70000, 3));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->result, 0);
  auto flush = module.call(8);
  ASSERT_TRUE(flush);
  EXPECT_EQ(flush->result, 0);
  auto end = module.call(2);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->result, 0);
  EXPECT_EQ(module.quit(), 0);
  close(full);
  EXPECT_TRUE(dir_.entries().empty());
}

TEST_F(FaultsTest, OutputReaderGoneFailsTheWritesWithoutKillingTheModule) {
  int out[2];
  // Close-on-exec keeps the read end out of the child. If the child held it, closing out[0] here
  // would leave a reader and the footer write would not fail.
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  auto module = start(out[1]);
  close(out[1]);
  ASSERT_TRUE(module.call_text(3, "QXModelMethod2=0"));
  ASSERT_TRUE(module.call(1));
  // Read the header, then stop reading: the footer meets a closed pipe.
  char buf[4096];
  ASSERT_GT(read(out[0], buf, sizeof buf), 0);
  close(out[0]);
  ASSERT_TRUE(module.send_data(Bytes(10, 1)));
  auto end = module.call(2);
  ASSERT_TRUE(end);
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process. Getting
  // a reply of -1 shows that the module lived on and reported the error.
  EXPECT_EQ(end->result, -1);
  EXPECT_EQ(module.quit(), 0);
}

TEST_F(FaultsTest, ClosedOutputPipeFailsStartOutput) {
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  auto module = start(out[1]);
  close(out[1]);
  // No reader is left before the first command, so here the header write itself fails, not the
  // footer as in the test above.
  close(out[0]);
  auto start_result = module.call(1);
  ASSERT_TRUE(start_result);
  EXPECT_EQ(start_result->result, -1);
  EXPECT_EQ(module.quit(), 0);
}

}  // namespace
