// Module-side collation, the device information block and the debug files,
// through the real program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "envelope_reader.h"
#include "module_process.h"
#include "test_dir.h"

using envelope_test::Packet;
using envelope_test::split_packets;
using module_test::Bytes;
using module_test::ModuleProcess;
using module_test::TestDir;

namespace {

class CollationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output_path_ = dir_.file("out.prn");
    output_fd_ = open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(output_fd_, 0);
  }
  void TearDown() override { close(output_fd_); }

  ModuleProcess start(std::map<std::string, std::string> env = {}) {
    // A TMPDIR set by the test is kept, since emplace does not overwrite.
    env.emplace("TMPDIR", dir_.path());
    return ModuleProcess(MODULE_PROGRAM, output_fd_, env);
  }

  // Runs a whole job with `attributes` and two chunks of page data.
  void run_job(ModuleProcess &module, const std::string &attributes) {
    // A failed ASSERT here leaves run_job but not the calling test, which goes on with its own
    // checks.
    ASSERT_TRUE(module.call_text(3, attributes));
    auto start = module.call(1);
    ASSERT_TRUE(start);
    ASSERT_EQ(start->result, 0);
    // Together with the next chunk this makes 5010 bytes, the amount CopiesAndCollation expects in
    // an envelope.
    ASSERT_TRUE(module.send_data(Bytes(5000, 0x55)));
    ASSERT_TRUE(module.send_data(Bytes(10, 0x66)));
    auto end = module.call(2);
    ASSERT_TRUE(end);
    ASSERT_EQ(end->result, 0);
  }

  bool file_exists(const std::string &name) const {
    struct stat st {};
    return lstat(dir_.file(name).c_str(), &st) == 0;
  }

  Bytes output() const { return module_test::read_file(output_path_); }

  TestDir dir_;
  std::string output_path_;
  int output_fd_ = -1;
};

// Splits the output into complete envelopes (each ending with JOB_END).
std::vector<std::vector<Packet>> envelopes(const Bytes &bytes) {
  std::vector<std::vector<Packet>> jobs;
  auto packets = split_packets(bytes);
  // Output that cannot be split gives an empty list, so the callers' checks on the number of
  // envelopes fail.
  if (!packets) return jobs;
  std::vector<Packet> current;
  for (auto &p : *packets) {
    current.push_back(p);
    if (p.kind == 0x13) {
      jobs.push_back(std::move(current));
      // A vector that was moved from is valid but its contents are unspecified, so it is cleared
      // before it collects the next envelope.
      current.clear();
    }
  }
  // Packets after the last JOB_END become one more entry, so a cut-off envelope shows up as a
  // wrong count.
  if (!current.empty()) jobs.push_back(std::move(current));
  return jobs;
}

// Reads the first two bytes with the high byte first, so 07 D0 is 2000. A missing or short
// attribute gives 0, which no case here expects as a number of copies.
uint16_t u16_of(const std::optional<Bytes> &value) {
  return value && value->size() >= 2 ? static_cast<uint16_t>(((*value)[0] << 8) | (*value)[1]) : 0;
}

TEST_F(CollationTest, CopiesAndCollation) {
  struct Case {
    std::string attributes;
    size_t envelopes;     // complete envelopes in the output
    uint16_t doc_copies;  // attribute 2007 of the document section
  };
  // With QXModelMethod2=128 the module collates by itself: it repeats the whole envelope and sets
  // the copies inside to 1, so that they do not multiply. With 0 there is a single envelope that
  // carries the number of copies, limited to 2000 when the job asks for 3000.
  const Case cases[] = {
      {"QXCopies=3;Collate=True;QXModelMethod2=128", 3, 1},
      {"QXCopies=3;Collate=StapleCollate;QXModelMethod2=128", 3, 1},
      {"QXCopies=3;Collate=True;QXModelMethod2=0", 1, 3},
      {"QXCopies=1;Collate=True;QXModelMethod2=128", 1, 1},
      {"QXCopies=3;Collate=False;QXModelMethod2=128", 1, 1},
      {"QXCopies=3000;Collate=True;QXModelMethod2=0", 1, 2000},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(ftruncate(output_fd_, 0), 0);
    // The offset survives the truncation, so it has to go back to the start; otherwise the next
    // output would begin after a gap of zeros.
    lseek(output_fd_, 0, SEEK_SET);
    auto module = start();
    run_job(module, c.attributes);
    EXPECT_EQ(module.quit(), 0);
    // The module must leave nothing behind in the temporary directory, even after it collated.
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out.prn"}) << c.attributes;

    Bytes out = output();
    auto jobs = envelopes(out);
    ASSERT_EQ(jobs.size(), c.envelopes) << c.attributes;
    // Every copy is the complete envelope, byte for byte.
    ASSERT_EQ(out.size() % c.envelopes, 0u);
    // The copies are equally long, so copy i starts at i * one and can be compared directly with
    // the first.
    size_t one = out.size() / c.envelopes;
    for (size_t i = 1; i < c.envelopes; ++i) {
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + one, out.begin() + i * one));
    }
    // The copies have just been compared with each other, so it is enough to look into the first
    // envelope.
    EXPECT_EQ(u16_of(envelope_test::find_attr(jobs[0], 0x15, 2007)), c.doc_copies) << c.attributes;
    EXPECT_EQ(envelope_test::page_data(jobs[0]).size(), 5010u);
  }
}

// The module's descriptors that lead into the temporary directory, by
// descriptor number and link text.
std::map<std::string, std::string> temp_descriptors(pid_t pid, const std::string &dir) {
  std::map<std::string, std::string> found;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto &entry : std::filesystem::directory_iterator(fds)) {
    // A descriptor may be closed between listing and reading. The error code avoids an exception,
    // and the empty target then fails the prefix test.
    std::error_code ec;
    auto target = std::filesystem::read_symlink(entry.path(), ec).string();
    // The "/" after the directory keeps out siblings whose names merely begin the same way. The
    // output file is skipped because the test opened it, not the module.
    if (target.rfind(dir + "/", 0) == 0 && target != dir + "/out.prn")
      found[entry.path().filename().string()] = target;
  }
  return found;
}

// The collation file has no name: nobody can open, replace or read it, and
// it vanishes with its descriptor at EndOutput.
TEST_F(CollationTest, CollationFileHasNoNameAndLivesUntilEndOutput) {
  auto module = start();
  ASSERT_TRUE(module.call_text(3, "QXCopies=2;Collate=True;QXModelMethod2=128"));
  ASSERT_TRUE(module.call(1));
  // Has to come after StartOutput, which is when the collation file is opened.
  auto open_files = temp_descriptors(module.pid(), dir_.path());
  ASSERT_EQ(open_files.size(), 1u);
  // Linux marks the link text of an open file that has no directory entry this way.
  EXPECT_NE(open_files.begin()->second.find("(deleted)"), std::string::npos);
  struct stat st {};
  const std::string fd_path =
      "/proc/" + std::to_string(module.pid()) + "/fd/" + open_files.begin()->first;
  // Following the /proc link reaches the open file itself, although no path in the directory leads
  // to it.
  ASSERT_EQ(stat(fd_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"out.prn"});
  ASSERT_TRUE(module.call(2));
  // EndOutput has to close the descriptor; the module is still running at this point, so its exit
  // cannot be what closed it.
  EXPECT_TRUE(temp_descriptors(module.pid(), dir_.path()).empty());
  EXPECT_EQ(module.quit(), 0);
}

// Names planted in the temporary directory (the old fixed name of the
// collation file, as a link and as a file) neither reduce the copies nor
// get written through.
TEST_F(CollationTest, PlantedNamesCannotReduceTheCopies) {
  // Started before the names are created, because one of them contains its process id.
  auto module = start();
  const std::string pid = std::to_string(module.pid());
  const std::string victim = dir_.file("victim");
  {
    int fd = open(victim.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(write(fd, "keep", 4), 4);
    close(fd);
  }
  // Opening this name for writing without care would follow the link and overwrite the victim
  // file.
  ASSERT_EQ(symlink(victim.c_str(), dir_.file("qxpkmod_" + pid).c_str()), 0);
  for (const char *name : {"qxpkmod_XXXXXX", "qxpkmod_"}) {
    int fd = open(dir_.file(name).c_str(), O_WRONLY | O_CREAT, 0666);
    close(fd);
  }
  run_job(module, "QXCopies=3;Collate=True;QXModelMethod2=128");
  EXPECT_EQ(module.quit(), 0);
  auto jobs = envelopes(output());
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(u16_of(envelope_test::find_attr(jobs[0], 0x15, 2007)), 1);
  // The four bytes written at the start must be all the file holds, so nothing was written through
  // the link.
  EXPECT_EQ(module_test::read_file(victim), (Bytes{'k', 'e', 'e', 'p'}));
}

// A job that needs the module's collation and cannot have its file fails at
// StartOutput and writes nothing, instead of printing one copy; a job whose
// device collates needs no file.
TEST_F(CollationTest, CollationWithoutItsFileFailsStartOutput) {
  struct Case {
    const char *attributes;
    int start_result;
  };
  const Case cases[] = {
      {"QXCopies=3;Collate=True;QXModelMethod2=128", -1},
      {"QXCopies=3;Collate=True;QXModelMethod2=0", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_EQ(ftruncate(output_fd_, 0), 0);
    lseek(output_fd_, 0, SEEK_SET);
    // This directory is not created, so no file can be opened in it.
    ModuleProcess module(MODULE_PROGRAM, output_fd_, {{"TMPDIR", dir_.file("missing")}});
    ASSERT_TRUE(module.call_text(3, c.attributes));
    auto start_reply = module.call(1);
    ASSERT_TRUE(start_reply);
    EXPECT_EQ(start_reply->result, c.start_result);
    // Data and EndOutput are sent even after a failed start: the module must go on answering and
    // still exit with status 0.
    ASSERT_TRUE(module.send_data(Bytes(100, 0x55)));
    ASSERT_TRUE(module.call(2));
    EXPECT_EQ(module.quit(), 0);
    // The output is empty exactly when StartOutput failed.
    EXPECT_EQ(output().empty(), c.start_result != 0);
  }
}

// Reads the ten name/value items of a device information block.
std::vector<std::pair<std::string, std::string>> info_items(const Bytes &value) {
  std::vector<std::pair<std::string, std::string>> items;
  // The first two bytes are the number of items, so the texts begin at offset 2.
  size_t pos = 2;
  // Reads one text: a 16-bit length with the high byte first, then that many bytes. Both bounds
  // are checked before reading, and false means that the block ended too early.
  auto text = [&](std::string &out) {
    if (pos + 2 > value.size()) return false;
    size_t len = (value[pos] << 8) | value[pos + 1];
    pos += 2;
    if (pos + len > value.size()) return false;
    out.assign(value.begin() + static_cast<long>(pos),
               value.begin() + static_cast<long>(pos + len));
    pos += len;
    return true;
  };
  size_t count = value.size() >= 2 ? ((value[0] << 8) | value[1]) : 0;
  for (size_t i = 0; i < count; ++i) {
    std::string name, val;
    // Name and value are read in this order because || evaluates its left side first. A cut-off
    // item ends the loop, and the caller's check for ten items then fails.
    if (!text(name) || !text(val)) break;
    items.emplace_back(name, val);
  }
  return items;
}

TEST_F(CollationTest, FooterWithAndWithoutDeviceInformation) {
  struct Case {
    std::string attributes;
    std::string lang;  // module's LANG; empty: unset
    bool block;
    std::string device_name;
    std::string generator_language;
  };
  // The device name is the model alone: the words before and after it and any outer blanks go, and
  // a job without ShortNickName gives "unknown". The language comes from LANG, where de_DE.UTF-8
  // turns into de-DE, C stays C and an empty value gives "unknown".
  const Case cases[] = {
      {"QXModelMethod2=512;ShortNickName=Morvek XY-100 TELVLX", "", true, "XY-100", "unknown"},
      {"QXModelMethod2=512;ShortNickName= XY-100 ", "de_DE.UTF-8", true, "XY-100", "de-DE"},
      {"QXModelMethod2=512", "C", true, "unknown", "C"},
      {"QXModelMethod2=0;ShortNickName=Morvek XY-100", "", false, "", ""},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(ftruncate(output_fd_, 0), 0);
    lseek(output_fd_, 0, SEEK_SET);
    auto module = start({{"LANG", c.lang}});
    run_job(module, c.attributes);
    EXPECT_EQ(module.quit(), 0);
    auto packets = split_packets(output());
    ASSERT_TRUE(packets);
    std::vector<uint16_t> tail;
    // The block takes up one more packet at the end, so four packets are looked at in place of
    // three.
    for (size_t i = packets->size() - (c.block ? 4 : 3); i < packets->size(); ++i) {
      tail.push_back((*packets)[i].kind);
    }
    if (!c.block) {
      EXPECT_EQ(tail, (std::vector<uint16_t>{0x19, 0x16, 0x13}));
      EXPECT_FALSE(envelope_test::find_attr(*packets, 0x12, 2478));
      continue;
    }
    // The block travels in a second job attribute packet, placed between DOC_END and JOB_END.
    EXPECT_EQ(tail, (std::vector<uint16_t>{0x19, 0x16, 0x12, 0x13}));
    auto block = envelope_test::find_attr(*packets, 0x12, 2478);
    ASSERT_TRUE(block);
    auto items = info_items(*block);
    ASSERT_EQ(items.size(), 10u);
    const char *names[] = {"Version",
                           "OS_Name",
                           "OS_Version",
                           "OS_ArchitectureType",
                           "OS_Language",
                           "Generator_Name",
                           "Generator_Version",
                           "Generator_ArchitectureType",
                           "Generator_Language",
                           "Device_Name"};
    // The order of the items is fixed, and no value may be empty.
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(items[i].first, names[i]);
      EXPECT_FALSE(items[i].second.empty()) << names[i];
    }
    EXPECT_EQ(items[0].second, "1.0.5.0");
    EXPECT_EQ(items[5].second, "Morvek TELV4 Printer Driver");
    EXPECT_EQ(items[6].second, "6.40");
    // The system and the generator must report the same architecture.
    EXPECT_EQ(items[3].second, items[7].second);
    EXPECT_EQ(items[8].second, c.generator_language);
    EXPECT_EQ(items[9].second, c.device_name);
  }
}

TEST_F(CollationTest, DebugModeWritesPrivateCopiesWithCredentialsMasked) {
  auto module = start();
  ASSERT_TRUE(module.call_text(3, "QX_Qxpkmodule_DebugMode=1;QXUserPassword=hunter2;QXPin=1234"));
  // A second attribute string follows the first, and the log check below expects this later one
  // alone.
  ASSERT_TRUE(module.call_text(4, "QXDocPIN=777;QXDocName=report"));
  ASSERT_TRUE(module.call(1));
  ASSERT_TRUE(module.send_data(Bytes(100, 7)));
  ASSERT_TRUE(module.call(2));
  EXPECT_EQ(module.quit(), 0);

  const std::string log = dir_.file("qxpkmoduler_debug_optionlist.log");
  struct stat st {};
  ASSERT_EQ(lstat(log.c_str(), &st), 0);
  // The owner may write, and nobody else has any permission.
  EXPECT_EQ(st.st_mode & 07777, 0200u);
  Bytes text = module_test::read_file(log);
  // The log holds the latest string, its PIN masked.
  EXPECT_EQ(std::string(text.begin(), text.end()), "QXDocPIN=********;QXDocName=report");

  std::string copy;
  for (const auto &name : dir_.entries()) {
    // The middle part of the name varies, so the file is found by its beginning and end.
    if (name.starts_with("qxpkmodule_debug_") && name.ends_with(".prn")) copy = name;
  }
  ASSERT_FALSE(copy.empty());
  ASSERT_EQ(lstat(dir_.file(copy).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0200u);
  // The debug copy must match the printed output byte for byte.
  EXPECT_EQ(module_test::read_file(dir_.file(copy)), output());
}

// Descriptors the module opens itself (collation file, debug copy, option
// log) are close-on-exec, so the commands of the device information block
// never inherit them.
TEST_F(CollationTest, OwnFilesAreCloseOnExec) {
  auto module = start();
  ASSERT_TRUE(module.call_text(3,
                               "QX_Qxpkmodule_DebugMode=1;QXCopies=2;Collate=True;"
                               "QXModelMethod2=128"));
  // The job is left open here, so that all three files are still open when the descriptors are
  // listed.
  ASSERT_TRUE(module.call(1));
  const std::string proc = "/proc/" + std::to_string(module.pid());
  int own_files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(proc + "/fd")) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink(entry.path(), ec).string();
    // Skips descriptors that lead elsewhere, such as pipes, and the output file the test handed
    // over.
    if (target.rfind(dir_.path() + "/", 0) != 0 || target == output_path_) continue;
    ++own_files;
    std::ifstream info(proc + "/fdinfo/" + entry.path().filename().string());
    std::string key, flags;
    // The file consists of pairs of a name and a value. The loop stops on the pair named "flags:",
    // which leaves its value in `flags`.
    while (info >> key >> flags && key != "flags:") {
    }
    ASSERT_EQ(key, "flags:") << target;
    // The kernel prints the flags in octal, hence the base 8.
    EXPECT_NE(std::stol(flags, nullptr, 8) & O_CLOEXEC, 0) << target;
  }
  // Without this count the test would pass even if no file had been found.
  EXPECT_EQ(own_files, 3);  // collation file, debug copy, option-list log
  ASSERT_TRUE(module.call(2));
  EXPECT_EQ(module.quit(), 0);
}

TEST_F(CollationTest, OptionLogNeverFollowsALink) {
  const std::string victim = dir_.file("victim");
  {
    int fd = open(victim.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(write(fd, "keep", 4), 4);
    close(fd);
  }
  // The log's name is fixed, so the link can be in place before the module starts.
  ASSERT_EQ(symlink(victim.c_str(), dir_.file("qxpkmoduler_debug_optionlist.log").c_str()), 0);
  auto module = start();
  run_job(module, "QX_Qxpkmodule_DebugMode=1");
  EXPECT_EQ(module.quit(), 0);
  EXPECT_EQ(module_test::read_file(victim), (Bytes{'k', 'e', 'e', 'p'}));
  // A log that cannot be written must not stop the job: it still prints once.
  EXPECT_EQ(envelopes(output()).size(), 1u);
}

}  // namespace
