// Options written for lpr and lpoptions must come back out of CUPS's own
// option parser as exactly the option that was meant: one name, one value,
// nothing merged, nothing injected.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "panel/submit/submit-private.h"

namespace {

using telv::panel::ArgVector;

// A count of 0 leaves both strings empty. They are copies, so they outlive the option array that
// parse() frees.
struct Parsed {
  int count = 0;
  std::string name, value;
};

// What CUPS makes of one "-o" argument.
Parsed parse(const std::string &arg) {
  cups_option_t *options = nullptr;
  Parsed p;
  // Starting from 0 options and a null array, the result is the number found in this one argument.
  // Only the first is copied, so a value that spilled into further options shows up as a count
  // above 1.
  p.count = cupsParseOptions(arg.c_str(), 0, &options);
  if (p.count > 0) {
    p.name = options[0].name;
    p.value = options[0].value;
  }
  cupsFreeOptions(p.count, options);
  return p;
}

TEST(OptionText, CupsParsesBackExactlyTheValue) {
  // Without quoting, "x -o QXJobExecMode=print" would end at its first space and the rest would
  // become options of their own. An unescaped backslash at the end would swallow the closing
  // quote.
  const char *const values[] = {
      "A4",
      "Custom.595.000x842.000",
      "Quarterly report",
      "a b=c",
      "x -o QXJobExecMode=print",
      "say \"hi\"",
      "it's",
      "back\\slash",
      "trailing\\",
      "{braces}",
      "a,b,c",
      "  lead and trail  ",
      "Grüße",
      "",
  };
  for (const char *v : values) {
    std::string text;
    ASSERT_TRUE(telv::panel::option_text("QXJobNote", v, &text)) << v;
    Parsed p = parse(text);
    EXPECT_EQ(p.count, 1) << "[" << v << "] as " << text;
    EXPECT_EQ(p.name, "QXJobNote") << text;
    EXPECT_EQ(p.value, v) << text;
  }
}

TEST(OptionText, ValueWithSpaceIsOneQuotedArgument) {
  ArgVector argv;
  argv.add_option("MediaName", "Plain Paper");
  ASSERT_EQ(argv.args().size(), 2u);
  EXPECT_EQ(argv.args()[0], "-o");
  // The quotes are part of the argument itself: they are meant for CUPS's option parser, not for a
  // shell.
  EXPECT_EQ(argv.args()[1], "MediaName=\"Plain Paper\"");
}

TEST(OptionText, ControlCharactersAreRefusedAndMarkTheVectorFailed) {
  const char *const values[] = {"line\nQXJobExecMode=print", "cr\r", "tab\there", "esc\x1b[0m",
                                "del\x7f"};
  for (const char *v : values) {
    std::string text;
    EXPECT_FALSE(telv::panel::option_text("QXJobNote", v, &text)) << v;
    ArgVector argv;
    argv.add_option("QXJobNote", v);
    EXPECT_FALSE(argv.ok()) << v;
    // Not even the "-o" may stay behind, or it would take the next argument as its option.
    EXPECT_TRUE(argv.args().empty()) << v;
  }
}

TEST(OptionText, AbsentValueSendsTheNameAlone) {
  ArgVector argv;
  // Null differs from "": an empty value still parses back as a name with an empty value, as
  // tested above, while null leaves out the "=" too.
  argv.add_option("QXTonerSaving", nullptr);
  ASSERT_EQ(argv.args().size(), 2u);
  EXPECT_EQ(argv.args()[1], "QXTonerSaving");
  EXPECT_TRUE(argv.ok());
}

TEST(Numbers, WrittenInTheCLocaleWhateverTheHostsLocale) {
  const char *previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the next setlocale call may overwrite the string that the pointer refers to.
  std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  ArgVector argv;
  argv.add_double("QXGutterShiftNum", 2.5);
  argv.add_int("QXMailBox", -3);
  // Set back before the assertions, so a failing one can't leave the German locale to later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_EQ(argv.args().size(), 4u);
  // Under the German locale plain printf formatting would give "2,500000".
  EXPECT_EQ(argv.args()[1], "QXGutterShiftNum=2.500000");
  EXPECT_EQ(argv.args()[3], "QXMailBox=-3");
}

// A long "_"-joined list is sent in pieces under name, name_1, ...; each
// piece stays within its budget and the pieces joined again by "_" give the
// list back.
TEST(ListValues, SplitAtSeparatorsWithinTheBudget) {
  struct Case {
    const char *name;
    std::size_t elements;
    const char *element;
  } cases[] = {{"QXInsertPos", 60, "1234"},
               {"QXBinNameArray", 40, "Tray Seven"},
               {"QXTabInsertPos", 3, "1"}};
  for (const Case &c : cases) {
    std::string list;
    for (std::size_t i = 0; i < c.elements; ++i) {
      if (i) list += "_";
      // The index makes each element distinct, so a lost, repeated or swapped one changes the
      // joined text.
      list += c.element + std::to_string(i);
    }
    ArgVector argv;
    argv.add_array(c.name, list.c_str());
    ASSERT_TRUE(argv.ok());
    std::string joined;
    // The name counts against the budget: "QXInsertPos" has 11 characters, which leaves 110 for
    // each value. Its list of 409 characters therefore needs several pieces, while "10_11_12" fits
    // in one.
    std::size_t budget = 121 - std::string(c.name).size();
    // Arguments come in pairs of "-o" and option text, so i / 2 is the piece number: i = 0 has the
    // plain name, i = 2 the suffix "_1".
    for (std::size_t i = 0; i < argv.args().size(); i += 2) {
      Parsed p = parse(argv.args()[i + 1]);
      ASSERT_EQ(p.count, 1);
      std::string expected_name = c.name;
      if (i > 0) expected_name += "_" + std::to_string(i / 2);
      EXPECT_EQ(p.name, expected_name);
      EXPECT_LE(p.value.size(), budget) << p.value;
      // The separator at a cut is sent in neither piece and has to be put back here.
      if (i > 0) joined += "_";
      joined += p.value;
    }
    EXPECT_EQ(joined, list) << c.name;
    if (list.size() <= budget) {
      EXPECT_EQ(argv.args().size(), 2u);
    }
  }
}

TEST(ArgVector, GrowsBeyondAFixedTableWithoutLosingTheLastArgument) {
  ArgVector argv;
  argv.add("lpr");
  for (int i = 0; i < 400; ++i) argv.add_option("opt" + std::to_string(i), "v");
  argv.add("/tmp/document.ps");
  // One program name, 400 pairs and the file make 1 + 800 + 1 = 802. Option k has its text at
  // index 2k + 2, so option 399 is at 800, right before the file.
  ASSERT_EQ(argv.args().size(), 802u);
  EXPECT_EQ(argv.args().back(), "/tmp/document.ps");
  EXPECT_EQ(argv.args()[800], "opt399=v");
}

}  // namespace
