// Real documents through gs, the driver and the job module: each job is one
// complete envelope (or one per copy when the module collates), whose page
// data reassembles into a TELV stream with one form feed per page and whose
// page section and device set-up match the job's paper, orientation,
// resolution and colour mode. telvdump, written apart from driver and module,
// is the oracle.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "envelope_job.h"

namespace {

using namespace envelope_test;

struct DocumentJob {
  const char *name;
  const char *document;
  int pages;
  std::vector<std::string> media;  // gs arguments that fix the page size
  const char *page_size;           // PageSize of the job
  const char *orientation;
  int resolution;
  const char *color_mode;  // QXColorMode
  int page_format;         // what the TELV set-up must carry
  int page_size_code;      // what attribute 2029 must carry
};

const char kTestPage[] = "/usr/share/cups/data/default-testpage.pdf";
const char kColorManagement[] = "/usr/share/doc/ghostscript/GS9_Color_Management.pdf";

const DocumentJob kJobs[] = {
    {"sample_a4_color",
     TELV_TEST_SAMPLE,
     3,
     {"-sPAPERSIZE=a4", "-dFIXEDMEDIA"},
     "A4",
     "portrait",
     300,
     "color",
     14,
     2},
    {"sample_letter_landscape_mono",
     TELV_TEST_SAMPLE,
     3,
     {"-dDEVICEWIDTHPOINTS=792", "-dDEVICEHEIGHTPOINTS=612", "-dFIXEDMEDIA"},
     "Letter",
     "landscape",
     150,
     "mono",
     31,
     13},
    {"testpage_a4_color",
     kTestPage,
     1,
     {"-sPAPERSIZE=a4", "-dFIXEDMEDIA"},
     "A4",
     "portrait",
     300,
     "color",
     14,
     2},
    {"testpage_legal_mono",
     kTestPage,
     1,
     {"-sPAPERSIZE=legal", "-dFIXEDMEDIA"},
     "Legal",
     "portrait",
     150,
     "mono",
     32,
     12},
    {"testpage_a3_landscape_color",
     kTestPage,
     1,
     {"-dDEVICEWIDTHPOINTS=1191", "-dDEVICEHEIGHTPOINTS=842", "-dFIXEDMEDIA"},
     "A3",
     "landscape",
     150,
     "color",
     13,
     1},
    // 42 pages: the one long run.
    {"colormanagement_letter_mono",
     kColorManagement,
     42,
     {"-sPAPERSIZE=letter", "-dFIXEDMEDIA"},
     "Letter",
     "portrait",
     150,
     "mono",
     30,
     13},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const DocumentJob &job, std::ostream *os) {
  *os << job.name;
}

std::string PageSizeAttr(int code) {
  char hex[32];
  // media 0xFF (no media type), 0xFE, u16 page size, two u32 0, u8 3
  std::snprintf(hex, sizeof hex, "fffe%04x000000000000000003", code);
  return hex;
}

class DocumentTest : public ::testing::TestWithParam<DocumentJob> {};

TEST_P(DocumentTest, OneCompleteEnvelope) {
  const DocumentJob &doc = GetParam();
  ASSERT_TRUE(fs::exists(doc.document)) << doc.document;
  TempDir dir;
  GsJob job;
  job.document = doc.document;
  job.resolution = doc.resolution;
  job.media = doc.media;
  std::string res = std::to_string(doc.resolution);
  job.job_info = std::string("PageSize=") + doc.page_size + ";Resolution=" + res +
                 ";Orientation=" + doc.orientation + ";QXColorMode=" + doc.color_mode;
  std::string output = dir.File("out.prn");
  RunResult gs = RunGs(job, dir, output);
  ASSERT_EQ(0, gs.status) << gs.out;

  Summary s = ReadSummary(output);
  ASSERT_EQ(0, s.status) << "telvdump could not decode " << output;
  EXPECT_EQ("envelope", s["format"]);
  EXPECT_EQ("1", s["envelopes"]);
  EXPECT_EQ("offset=0 bytes=" + std::to_string(fs::file_size(output)),
            s["envelope 1"].substr(0, s["envelope 1"].find(" packets")));
  EXPECT_NE(std::string::npos, s["envelope 1"].find("complete=yes"));
  for (const char *kind :
       {"JOB_START", "DOC_START", "PAGE_START", "PAGE_END", "DOC_END", "JOB_END"}) {
    EXPECT_EQ("1", s[std::string("packets ") + kind]) << kind;
  }
  EXPECT_EQ("simple", s["job_form"]);
  EXPECT_EQ("dept=0xffff0000 password=0x00000000 mode=0 consistent=yes", s["header"]);
  EXPECT_EQ(s["packets PAGE_DATA"], s["data_packets"]);
  EXPECT_NE("0", s["data_packets"]);

  // The TELV stream reassembled from the PAGE_DATA packets.
  std::string pages = std::to_string(doc.pages);
  EXPECT_EQ(pages, s["pages"]);
  EXPECT_EQ(pages, s["count form_feed"]);
  EXPECT_EQ("1", s["setups"]);
  EXPECT_EQ("1", s["job_ends"]);
  EXPECT_EQ("yes", s["ends_with_job_end"]);
  bool gray = std::string(doc.color_mode) == "mono";
  const std::string setup = s["setup 1"];
  for (const std::string &want :
       {"resolution=" + res, std::string("color=") + (gray ? "gray" : "color"),
        "page_format=" + std::to_string(doc.page_format), std::string("paper=") + doc.page_size,
        std::string("orientation=") + doc.orientation, "unit=" + res, std::string("complete=yes"),
        std::string("consistent=yes")}) {
    EXPECT_NE(std::string::npos, setup.find(want)) << want << " in: " << setup;
  }
  if (gray) {
    EXPECT_EQ("yes", s["gray_only"]);
    EXPECT_EQ("yes", s["gray_pixels_only"]);
    EXPECT_EQ("0", s["nongray_pixels"]);
  } else {
    // Every document here has colour; a colour job must keep it.
    EXPECT_EQ("no", s["gray_only"]);
  }

  // The envelope's own view of the same settings.
  Attrs a = ReadAttrs(output);
  ASSERT_EQ(0, a.status);
  EXPECT_EQ(std::vector<std::string>{"04"}, a.Values("job", 13));
  EXPECT_EQ(std::vector<std::string>{gray ? "02" : "01"}, a.Values("page", 2104));
  EXPECT_EQ(std::vector<std::string>{PageSizeAttr(doc.page_size_code)}, a.Values("page", 2029));
  // Attribute 58 knows 300, 600 and 1200 dpi only.
  std::vector<std::string> resolution_attr;
  if (doc.resolution == 300) resolution_attr = {"0500000000"};
  EXPECT_EQ(resolution_attr, a.Values("page", 58));
  EXPECT_EQ(std::vector<std::string>{"0001"}, a.Values("page", 2007));
  EXPECT_EQ(std::vector<std::string>{"0001"}, a.Values("doc", 2007));
  EXPECT_TRUE(a.With("setting").empty());
  EXPECT_TRUE(a.With("devinfo").empty());
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentTest, ::testing::ValuesIn(kJobs),
                         [](const auto &info) { return std::string(info.param.name); });

// Without fixed media gs reports each page's own size and rotation, and the
// module takes them over the job's PageSize: the sample's landscape second
// page gets a set-up of its own inside the one envelope.
TEST(PageFormTest, LandscapePageGetsItsOwnSetup) {
  TempDir dir;
  GsJob job;
  job.media = {"-sPAPERSIZE=a4"};
  job.job_info = "PageSize=Letter;Resolution=150;QXColorMode=color";
  std::string output = dir.File("out.prn");
  RunResult gs = RunGs(job, dir, output);
  ASSERT_EQ(0, gs.status) << gs.out;
  Summary s = ReadSummary(output);
  ASSERT_EQ(0, s.status);
  EXPECT_EQ("1", s["envelopes"]);
  EXPECT_EQ("3", s["pages"]);
  ASSERT_EQ("3", s["setups"]);
  const char *const kWant[] = {"page_format=14 paper=A4 orientation=portrait",
                               "page_format=15 paper=A4 orientation=landscape",
                               "page_format=14 paper=A4 orientation=portrait"};
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i + 1);
    EXPECT_NE(std::string::npos, s["setup " + n].find(kWant[i])) << s["setup " + n];
    EXPECT_NE(std::string::npos, s["page " + n].find("setup=" + n)) << s["page " + n];
  }
  // The page section is written once, at the start, for the first page.
  Attrs a = ReadAttrs(output);
  EXPECT_EQ(std::vector<std::string>{PageSizeAttr(2)}, a.Values("page", 2029));
}

// A PostScript document whose pages choose their own size in points.
std::string WritePagedDocument(const TempDir &dir, const std::vector<std::pair<int, int>> &sizes) {
  std::string ps = "%!PS\n/Helvetica findfont 24 scalefont setfont\n";
  for (const auto &[width, height] : sizes) {
    ps += "<< /PageSize [" + std::to_string(width) + " " + std::to_string(height) +
          "] >> setpagedevice\n/Helvetica findfont 24 scalefont setfont\n"
          "72 72 moveto (page) show 36 36 moveto 300 300 lineto stroke showpage\n";
  }
  std::string path = dir.File("paged.ps");
  std::ofstream(path) << ps;
  return path;
}

// The document chooses its paper with setpagedevice, as every job through the
// print system does, and gs starts with a paper of its own: the envelope's
// page section names the first page's paper, every page is printed under a
// set-up of its own paper and orientation, and no set-up is written for a
// form that no page uses.
TEST(PageFormTest, DocumentChoosesItsPaper) {
  const std::pair<int, int> kA3{842, 1191}, kA4{595, 842}, kA5{420, 595}, kLetter{612, 792},
      kA4Landscape{842, 595};
  struct Case {
    const char *name;
    std::vector<std::string> media;  // gs arguments: the paper gs starts with
    const char *job_info;
    std::vector<std::pair<int, int>> pages;
    int page_size_code;               // attribute 2029: the first page's paper
    std::vector<std::string> setups;  // paper and orientation of each set-up
    std::vector<int> page_setups;     // the set-up of each page
  };
  const Case cases[] = {
      {"a3 job, gs starts on its default", {}, "PageSize=A3", {kA3}, 1, {"A3 portrait"}, {1}},
      {"a5 document, job says a4",
       {"-sPAPERSIZE=a4"},
       "PageSize=A4",
       {kA5, kA5},
       3,
       {"A5 portrait"},
       {1, 1}},
      {"letter document, gs starts on a3",
       {"-sPAPERSIZE=a3"},
       "PageSize=Letter",
       {kLetter},
       13,
       {"Letter portrait"},
       {1}},
      {"landscape a4",
       {"-sPAPERSIZE=letter"},
       "PageSize=A4",
       {kA4Landscape},
       2,
       {"A4 landscape"},
       {1}},
      {"mixed a4 and a3",
       {},
       "PageSize=A4",
       {kA4, kA3, kA3, kA4},
       2,
       {"A4 portrait", "A3 portrait", "A4 portrait"},
       {1, 2, 2, 3}},
      {"mixed, a3 first",
       {"-sPAPERSIZE=a4"},
       "PageSize=A4",
       {kA3, kA4},
       1,
       {"A3 portrait", "A4 portrait"},
       {1, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    GsJob job;
    job.document = WritePagedDocument(dir, c.pages);
    job.media = c.media;
    job.job_info = std::string(c.job_info) + ";Resolution=150";
    std::string output = dir.File("out.prn");
    RunResult gs = RunGs(job, dir, output);
    ASSERT_EQ(0, gs.status) << gs.out;
    Summary s = ReadSummary(output);
    ASSERT_EQ(0, s.status);
    EXPECT_EQ("1", s["envelopes"]);
    EXPECT_EQ(std::to_string(c.pages.size()), s["pages"]);
    ASSERT_EQ(std::to_string(c.setups.size()), s["setups"]);
    for (size_t i = 0; i < c.setups.size(); ++i) {
      std::string setup = s["setup " + std::to_string(i + 1)];
      std::string paper = c.setups[i].substr(0, c.setups[i].find(' '));
      std::string orientation = c.setups[i].substr(c.setups[i].find(' ') + 1);
      EXPECT_NE(std::string::npos, setup.find(" paper=" + paper + " ")) << setup;
      EXPECT_NE(std::string::npos, setup.find(" orientation=" + orientation + " ")) << setup;
    }
    for (size_t i = 0; i < c.page_setups.size(); ++i) {
      std::string page = s["page " + std::to_string(i + 1)];
      EXPECT_NE(std::string::npos, page.find("setup=" + std::to_string(c.page_setups[i]))) << page;
    }
    Attrs a = ReadAttrs(output);
    EXPECT_EQ(std::vector<std::string>{PageSizeAttr(c.page_size_code)}, a.Values("page", 2029));
  }
}

// Duplex and media type of the job reach every set-up, and the envelope
// names the first page's paper, also when the document changes the paper.
TEST(PageFormTest, JobDuplexAndMediaTypeMatchEverySetup) {
  TempDir dir;
  GsJob job;
  job.document = WritePagedDocument(dir, {{842, 1191}, {595, 842}});
  job.media = {};
  job.job_info =
      "PageSize=A4;Resolution=150;Duplex=DuplexNoTumble;QXModelMethod=1;MediaType=HEAVY;"
      "InputSlot=Manual";
  std::string output = dir.File("out.prn");
  RunResult gs = RunGs(job, dir, output);
  ASSERT_EQ(0, gs.status) << gs.out;
  Summary s = ReadSummary(output);
  ASSERT_EQ(0, s.status);
  ASSERT_EQ("2", s["setups"]);
  for (const char *n : {"1", "2"}) {
    std::string setup = s[std::string("setup ") + n];
    EXPECT_NE(std::string::npos, setup.find(" duplex=on ")) << setup;
    EXPECT_EQ(std::string::npos, setup.find(" media_type=none ")) << setup;
  }
  Attrs a = ReadAttrs(output);
  EXPECT_EQ(1u, a.Values("page", 2015).size());
  std::vector<std::string> paper = a.Values("page", 2029);
  ASSERT_EQ(1u, paper.size());
  // A3, the first page's paper. A device that takes the media type in its
  // set-ups (model method bit 0) gets no media byte here.
  EXPECT_EQ("fffe0001", paper[0].substr(0, 8));
}

// The driver sends page data in chunks of 4096 bytes; the module repacks
// them into PAGE_DATA packets of the size the job asks for: all full but the
// last, which alone has no more-data flag.
TEST(DataPacketTest, PacketSizeFollowsTheJob) {
  struct Case {
    const char *options;
    size_t size;  // data bytes of every full packet
  };
  const Case cases[] = {
      {"", 65534},
      {"QXModelMethod=1073741824", 65514},  // bit 30: 20 bytes smaller
      {"QXMaxSendDataSize=0x2000", 8192},
      {"QXMaxSendDataSize=100", 4095},  // out of range
      {"QXMaxSendDataSize=70000;QXModelMethod=1073741824", 4075},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    TempDir dir;
    GsJob job;
    job.job_info = std::string("PageSize=A4;Resolution=150;") + c.options;
    std::string output = dir.File("out.prn");
    RunResult gs = RunGs(job, dir, output);
    ASSERT_EQ(0, gs.status) << gs.out;
    Summary s = ReadSummary(output);
    ASSERT_EQ(0, s.status);
    const size_t telv_bytes = std::stoull(s["telv_bytes"]);
    ASSERT_GT(telv_bytes, c.size) << "the sample must fill more than one packet";

    RunResult listing = RunProgram({TELV_TEST_TELVDUMP, output});
    std::istringstream in(listing.out);
    std::string line;
    std::vector<std::pair<size_t, std::string>> packets;  // data bytes, more|last
    while (std::getline(in, line)) {
      size_t at = line.find(" data bytes=");
      if (at == std::string::npos) continue;
      std::istringstream fields(line.substr(at + 12));
      size_t bytes = 0;
      std::string offset, flag;
      fields >> bytes >> offset >> flag;
      packets.emplace_back(bytes, flag);
    }
    ASSERT_EQ(telv_bytes / c.size + 1, packets.size());
    for (size_t i = 0; i + 1 < packets.size(); ++i) {
      EXPECT_EQ(c.size, packets[i].first) << "packet " << i;
      EXPECT_EQ("more", packets[i].second) << "packet " << i;
    }
    EXPECT_EQ(telv_bytes % c.size, packets.back().first);
    EXPECT_EQ("last", packets.back().second);
  }
}

// Files the module left in its TMPDIR (the collation file, debug copies).
std::vector<std::string> ModuleFiles(const TempDir &dir) {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(dir.path())) {
    std::string name = e.path().filename().string();
    if (name.rfind("qxpk", 0) == 0) names.push_back(name);
  }
  return names;
}

// With module-side collation the output holds the complete envelope once
// per copy, each saying one copy; without it, one envelope says three.
TEST(CollationTest, ModuleCollatesCopiesIntoIdenticalEnvelopes) {
  struct Case {
    const char *model_method2;
    int envelopes;
    const char *doc_copies;  // attribute 2007 of the document section
  };
  for (const Case &c : {Case{"128", 3, "0001"}, Case{"0", 1, "0003"}}) {
    SCOPED_TRACE(std::string("QXModelMethod2=") + c.model_method2);
    TempDir dir;
    GsJob job;
    job.document = kTestPage;
    job.job_info = std::string("PageSize=A4;Resolution=150;QXColorMode=color;QXCopies=3;") +
                   "Collate=True;QXModelMethod2=" + c.model_method2;
    std::string output = dir.File("out.prn");
    RunResult gs = RunGs(job, dir, output);
    ASSERT_EQ(0, gs.status) << gs.out;
    EXPECT_TRUE(ModuleFiles(dir).empty()) << "the collation file must be gone";

    Summary s = ReadSummary(output);
    ASSERT_EQ(0, s.status);
    std::string n = std::to_string(c.envelopes);
    EXPECT_EQ(n, s["envelopes"]);
    EXPECT_EQ("yes", s["identical_copies"]);
    ASSERT_EQ(static_cast<size_t>(c.envelopes), s.All("pages").size());
    uintmax_t total = 0;
    for (int e = 1; e <= c.envelopes; ++e) {
      std::string info = s["envelope " + std::to_string(e)];
      EXPECT_NE(std::string::npos, info.find("complete=yes")) << info;
      size_t bytes = info.find("bytes=");
      ASSERT_NE(std::string::npos, bytes);
      total += std::stoull(info.substr(bytes + 6));
    }
    EXPECT_EQ(fs::file_size(output), total);
    for (const std::string &pages : s.All("pages")) EXPECT_EQ("1", pages);
    for (const std::string &ends : s.All("ends_with_job_end")) EXPECT_EQ("yes", ends);

    Attrs a = ReadAttrs(output);
    ASSERT_EQ(0, a.status);
    // "True" is collate code 11: the page section says 1 copy, the document
    // section the copies the printer makes, and 2008 carries the code.
    EXPECT_EQ(std::vector<std::string>(c.envelopes, "0001"), a.Values("page", 2007));
    EXPECT_EQ(std::vector<std::string>(c.envelopes, c.doc_copies), a.Values("doc", 2007));
    EXPECT_EQ(std::vector<std::string>(c.envelopes, "0b"), a.Values("doc", 2008));
  }
}

}  // namespace
