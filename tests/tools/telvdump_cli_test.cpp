// The telvdump program on fixture files: exit statuses, the listing, the
// summary and attribute formats that integration tests parse, and error
// messages with offsets (input offsets for TELV data inside an envelope).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/tools/telv-fixture.h"

using namespace fixture;

namespace {

// What one run of the program leaves behind. The status stays -1 when the command could not be
// started or did not exit normally, which keeps it apart from the 0, 1 and 2 that the tests
// expect.
struct Outcome {
  int status = -1;
  std::string out, err;
  // Compares whole lines with the newline removed, so "pages 2" does not match "pages 20", and the
  // position of the line in the output does not matter.
  bool has(const std::string &line) const {
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
      if (l == line) return true;
    return false;
  }
};

class TelvdumpCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/telvdump-cli-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so the written files and the captured stderr must go
    // first. A test that puts a file into dir_ without write() would leave the directory behind.
    for (const std::string &f : files_) unlink(f.c_str());
    unlink((dir_ + "/stderr").c_str());
    rmdir(dir_.c_str());
  }

  std::string write(const std::string &name, const std::string &bytes) {
    const std::string path = dir_ + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to the program.
    std::ofstream(path, std::ios::binary) << bytes;
    files_.push_back(path);
    return path;
  }

  // Runs telvdump with the arguments (already shell-safe), stdin optional.
  Outcome run(const std::string &args, const std::string &stdin_path = "") {
    // popen passes on standard output alone, so the error text goes to a file in dir_ and is read
    // back after the run. The shell splits the arguments, which is how "a b" becomes two of them.
    std::string command = std::string(TELVDUMP_BIN) + " " + args + " 2>" + dir_ + "/stderr";
    if (!stdin_path.empty()) command += " <" + stdin_path;
    Outcome r;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the command to end, so the stderr file is complete when it is read below.
    // It returns a wait status, which needs decoding before it can be compared with an exit
    // status.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(dir_ + "/stderr");
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return r;
  }

  std::string dir_;
  std::vector<std::string> files_;
};

// Two pages, told apart by their form feeds. With color 1 the init takes bytes 0-2, the set-up
// 3-62, the first J command 63-68 and its form feed 69; the second J takes 70-73 and its form feed
// 74, and the job end brings the total to 86. The tests below rely on these offsets. With color 0
// the first J is two bytes longer, because 300 takes two bytes where 0 takes one.
std::string job(int color) {
  Form f;
  f.color = color;
  const std::string first = color ? cmd("J", {1000, 0, 0}) : cmd("J", {300, 300, 300});
  return kInit + setup(f) + first + "\x0c" + cmd("J", {500}) + "\x0c" + kJobEnd;
}

TEST_F(TelvdumpCli, ListsAndSummarisesATelvStream) {
  const std::string path = write("job.telv", job(1));
  const Outcome list = run(path);
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out.substr(0, 7), "0 init\n");
  EXPECT_TRUE(list.has("3 setup number=1 resolution=600"));
  EXPECT_TRUE(list.err.empty());

  const Outcome sum = run("--summary " + path);
  EXPECT_EQ(sum.status, 0) << sum.err;
  // A page is reported at the offset of its form feed, hence 74 for page 2. The three-parameter J
  // counts as rgb and the one-parameter J as gray; 1000,0,0 is the one colour that is not gray.
  // The origin of -118 is reported as a margin of 118.
  for (const char *line :
       {"format telv", "pages 2", "setups 1",
        "setup 1 offset=3 resolution=600 color=color page_format=14 paper=A4 "
        "orientation=portrait duplex=off toner_save=none media_type=none "
        "bind_edge=none unit=600 color_space=color margin=118,118 "
        "complete=yes consistent=yes",
        "page 2 offset=74 setup=1", "images 0", "colors rgb=1 gray=1 nongray=1", "gray_only no",
        "job_ends 1", "ends_with_job_end yes", "count form_feed 2"})
    EXPECT_TRUE(sum.has(line)) << line << "\n" << sum.out;

  // Standard input, and a gray job whose colours are all gray.
  const Outcome gray = run("--summary -", write("gray.telv", job(0)));
  EXPECT_EQ(gray.status, 0);
  EXPECT_TRUE(gray.has("gray_only yes")) << gray.out;
  EXPECT_TRUE(gray.has("colors rgb=1 gray=1 nongray=0")) << gray.out;
}

TEST_F(TelvdumpCli, ReportsMalformedDataWithExitStatusOne) {
  const std::string good = job(1);
  // Offset 63 is the first byte after the set-up, so the Z stands where a command name is expected
  // and is not taken for a parameter.
  const std::string path = write("bad.telv", good.substr(0, 63) + "Z" + good.substr(63));
  const Outcome r = run(path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "telvdump: " + path + ": offset 63: unknown command byte 'Z' (0x5a)\n");
  EXPECT_TRUE(r.has("56 origin x=-118 y=-118"));  // what came before is listed
  EXPECT_EQ(run("--summary " + path).status, 1);
  EXPECT_EQ(run("--attrs " + path).status, 1);  // no envelope, no attributes
}

TEST_F(TelvdumpCli, SummarisesCollatedEnvelopes) {
  // 86 bytes in pieces of 9 give nine full data packets and one of 5 bytes, hence PAGE_DATA 10.
  // With the eight packets before the data, PAGE_END, DOC_END, the device information and JOB_END,
  // that makes 22 packets.
  const std::string one = envelope(job(1), 9, true);
  const std::string path = write("job.env", one + one + one);
  const Outcome sum = run("--summary " + path);
  EXPECT_EQ(sum.status, 0) << sum.err;
  for (const char *line :
       {"format envelope", "envelopes 3", "identical_copies yes", "job_form simple",
        "packets JOB_START 1", "packets PAGE_DATA 10", "packets JOB_END 1",
        "header dept=0xffff0000 password=0x00000000 mode=0 consistent=yes",
        "attr_ids job 13,4,2478", "attr_ids doc 2007", "attr_ids page 46,2029",
        "attr_ids joblist -", "device_settings 0", "devinfo_items 10", "devinfo OS_Version 12",
        "pages 2", "ends_with_job_end yes"})
    EXPECT_TRUE(sum.has(line)) << line << "\n" << sum.out;
  EXPECT_TRUE(sum.has("envelope 3 offset=" + std::to_string(2 * one.size()) +
                      " bytes=" + std::to_string(one.size()) + " packets=22 complete=yes"))
      << sum.out;

  // Copies that differ are counted but not called identical.
  std::string other = envelope(job(0), 9, true);
  const Outcome mixed = run("--summary " + write("mixed.env", one + other));
  EXPECT_TRUE(mixed.has("envelopes 2"));
  EXPECT_TRUE(mixed.has("identical_copies no"));
}

TEST_F(TelvdumpCli, PrintsAttributesForIntegrationTests) {
  const std::string path = write("job.env", envelope(job(1), 4096, true));
  const Outcome r = run("--attrs " + path);
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 16u) << r.out;
  EXPECT_EQ(lines[0], "attr job 13 04");
  EXPECT_EQ(lines[2], "attr doc 2007 0001");
  EXPECT_EQ(lines[3], "attr page 46 270000");
  EXPECT_EQ(lines[5].substr(0, 14), "attr job 2478 ");
  EXPECT_EQ(lines[6], "devinfo Version 1.0.5.0");
  EXPECT_EQ(lines[15], "devinfo Device_Name XY-100");

  const Outcome list = run(path);
  EXPECT_EQ(list.status, 0);
  EXPECT_TRUE(list.has("0 envelope 1"));
  // The offset is that of the payload, 20 bytes after the start of the packet that holds it.
  EXPECT_TRUE(list.has("20 job_start exec=1 box=0x00000000"));
}

// An error in the TELV data names the input offset and the TELV offset.
TEST_F(TelvdumpCli, MapsTelvErrorsToTheInputOffset) {
  std::string telv = job(1);
  telv[69] = 'Z';  // the first form feed, in the second data packet of 64 bytes
  const std::string env = envelope(telv, 64);
  // Eight packets come before the data, each with a 20-byte header followed by its payload: 223
  // bytes in total.
  const size_t header = 20 + 13 + 20 + 3 + 20 + 15 + 20 + 4 + 20 + 4 + 20 + 4 + 20 + 5 + 20 + 15;
  // Skips the first data packet (header, the 01 byte, 64 data bytes), then the header and 01 byte
  // of the second. Byte 69 is the sixth data byte there, which gives 223 + 85 + 21 + 5 = 334.
  const size_t input = header + (20 + 1 + 64) + 20 + 1 + (69 - 64);
  // Checks the arithmetic above against the fixture, so that a changed packet layout fails here
  // and not as a wrong offset from the program.
  ASSERT_EQ(env[input], 'Z');
  const std::string path = write("bad.env", env);
  for (const char *mode : {"", "--summary "}) {
    const Outcome r = run(mode + path);
    EXPECT_EQ(r.status, 1) << mode;
    EXPECT_EQ(r.err, "telvdump: " + path + ": offset " + std::to_string(input) +
                         " (envelope 1, telv offset 69): unknown command byte 'Z' (0x5a)\n")
        << mode;
  }
  // A broken envelope: the packet error with its offset.
  const std::string cut = write("cut.env", env.substr(0, env.size() - 5));
  const Outcome r = run(cut);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("offset " + std::to_string(env.size() - 21) + ": packet header cut off"),
            std::string::npos)
      << r.err;
}

TEST_F(TelvdumpCli, RefusesBadUsage) {
  // Status 2 covers wrong arguments and an input that cannot be opened, while malformed content
  // gives 1. Scripts can tell the two apart.
  EXPECT_EQ(run("").status, 2);
  EXPECT_EQ(run("--bogus x").status, 2);
  EXPECT_EQ(run(dir_ + "/missing").status, 2);
  EXPECT_EQ(run("a b").status, 2);
  const Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: telvdump"), std::string::npos);
}

}  // namespace
