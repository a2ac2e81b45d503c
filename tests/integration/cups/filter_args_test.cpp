// Command line of the filter.
#include <gtest/gtest.h>

#include "tools/cups-filter/filter.h"

namespace {

using telv::filter::FilterArgs;
using telv::filter::parse_args;

// argv[0] counts towards the six, so five job values follow it. Without a seventh entry the file
// stays empty.
TEST(FilterArgs, ReadsTheSixAndSevenArgumentForms) {
  const char *six[] = {"pstotelv", "42", "alice", "Report", "3", "Duplex=None"};
  FilterArgs args;
  std::string error;
  ASSERT_TRUE(parse_args(6, six, args, error)) << error;
  EXPECT_EQ(args.job_id, "42");
  EXPECT_EQ(args.user, "alice");
  EXPECT_EQ(args.title, "Report");
  EXPECT_EQ(args.copies, 3);
  EXPECT_EQ(args.options, "Duplex=None");
  EXPECT_EQ(args.file, "");

  // Title and options may be empty strings, unlike the user, which the next test expects to be
  // refused when empty.
  const char *seven[] = {"pstotelv", "42", "alice", "", "1", "", "/tmp/doc.ps"};
  FilterArgs with_file;
  ASSERT_TRUE(parse_args(7, seven, with_file, error)) << error;
  EXPECT_EQ(with_file.file, "/tmp/doc.ps");
  EXPECT_EQ(with_file.title, "");
}

TEST(FilterArgs, RefusesMalformedCommandLines) {
  struct Case {
    std::vector<const char *> argv;
    const char *reason;
  };
  // The first three rows have one, five and eight entries, outside the accepted six or seven. The
  // last one has twenty digits, more than a 64-bit integer holds, so the copy count must be
  // refused on overflow too.
  const Case cases[] = {
      {{"pstotelv"}, "Usage"},
      {{"pstotelv", "1", "alice", "t", "1"}, "Usage"},
      {{"pstotelv", "1", "alice", "t", "1", "", "f", "extra"}, "Usage"},
      {{"pstotelv", "1", "", "t", "1", ""}, "user"},
      {{"pstotelv", "1", "alice", "t", "0", ""}, "copy count"},
      {{"pstotelv", "1", "alice", "t", "-2", ""}, "copy count"},
      {{"pstotelv", "1", "alice", "t", "2x", ""}, "copy count"},
      {{"pstotelv", "1", "alice", "t", "", ""}, "copy count"},
      {{"pstotelv", "1", "alice", "t", "99999999999999999999", ""}, "copy count"},
  };
  for (const auto &c : cases) {
    FilterArgs args;
    std::string error;
    EXPECT_FALSE(parse_args(static_cast<int>(c.argv.size()), c.argv.data(), args, error))
        << c.argv.size();
    // Checking the reason keeps a row from passing because some other check refused it first.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
