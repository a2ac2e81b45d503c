// Job, document and page lifecycle: set-ups, page ejects, job end, state
// refusals, the compressed job description and the special paper name.
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "driver-fixture.h"

using namespace telvtest;

namespace {

std::string SetupBytes(PrinterContext *ctx, const FormParam &f) {
  // The set-up as the encoder writes it, captured on a scratch descriptor.
  int scratch = memfd_create("setup", 0);
  int saved = ctx->client->output_fd;
  EXPECT_EQ(0, qxpkFlushSendData(ctx->client));
  ctx->client->output_fd = scratch;
  EXPECT_EQ(1, pdtelv_PrtStart(ctx, &f));
  EXPECT_EQ(0, qxpkFlushSendData(ctx->client));
  ctx->client->output_fd = saved;
  std::string out;
  char buf[512];
  ssize_t n = pread(scratch, buf, sizeof buf, 0);
  if (n > 0) out.assign(buf, static_cast<size_t>(n));
  close(scratch);
  return out;
}

const std::string kInit = "\x1b%@";
const std::string kEnd = "%\x1e}p\x1e\x1bP0J\x1b\\";
const std::string kFF = "\x0c";

std::string Base64(const std::string &in) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::string Deflate(const std::string &in) {
  std::string out(compressBound(in.size()), '\0');
  uLongf len = out.size();
  EXPECT_EQ(Z_OK, compress(reinterpret_cast<Bytef *>(out.data()), &len,
                           reinterpret_cast<const Bytef *>(in.data()), in.size()));
  out.resize(len);
  return out;
}

class JobTest : public DriverTest {};

TEST_F(JobTest, TwoPagesWithoutDocument) {
  Open();
  ASSERT_EQ(0, telvStartJob(id_, kColorJob));
  std::string setup = SetupBytes(Ctx(), Ctx()->job_form);
  ASSERT_EQ(0, telvStartPage(id_, nullptr));
  EXPECT_EQ(0, Ctx()->client->page_count);
  ASSERT_EQ(0, telvEndPage(id_));
  ASSERT_EQ(0, telvStartPage(id_, nullptr));
  EXPECT_EQ(1, Ctx()->client->page_count);  // told of the second page
  ASSERT_EQ(0, telvEndPage(id_));
  ASSERT_EQ(0, telvEndJob(id_));
  EXPECT_EQ(kInit + setup + kFF + kFF + kEnd, Output());
  FormParam a4{2, 0, 0, 0, -1, 600, 1, -1, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(&a4, &Ctx()->printer_form, sizeof a4));
  EXPECT_EQ(600, Ctx()->job_form.resolution);
  EXPECT_EQ(0, Ctx()->job_open);
}

TEST_F(JobTest, ChangedFormWritesJobEndAndNewSetup) {
  Open();
  ASSERT_EQ(0, telvStartJob(id_, kColorJob));
  ASSERT_EQ(0, telvStartPage(id_, "Orientation=portrait"));
  ASSERT_EQ(0, telvEndPage(id_));
  Mark();
  ASSERT_EQ(0, telvStartPage(id_, "Orientation=landscape"));
  FormParam landscape = Ctx()->page_form;
  EXPECT_EQ(1, landscape.orientation);
  EXPECT_EQ(kEnd + SetupBytes(Ctx(), landscape), Since());
  ASSERT_EQ(0, telvEndPage(id_));
  Mark();
  ASSERT_EQ(0, telvStartPage(id_, "Orientation=landscape"));
  EXPECT_EQ("", Since());  // same settings: no new set-up
}

TEST_F(JobTest, DocumentLevelSetupAndFallback) {
  Open();
  ASSERT_EQ(0, telvStartJob(id_, kColorJob));
  ASSERT_EQ(0, telvStartDoc(id_, "Resolution=300"));
  EXPECT_EQ("", Output());  // the document's form waits for a page
  EXPECT_REFUSED(telvStartDoc(id_, nullptr), TELV_ERR_STATE);
  ASSERT_EQ(0, telvStartPage(id_, nullptr));
  EXPECT_EQ(0, Ctx()->client->page_count);  // first page of the document
  EXPECT_EQ(300, Ctx()->printer_form.resolution);
  EXPECT_EQ(kInit + SetupBytes(Ctx(), Ctx()->doc_form), Output());
  EXPECT_REFUSED(telvStartDoc(id_, nullptr), TELV_ERR_STATE);
  ASSERT_EQ(0, telvEndPage(id_));
  ASSERT_EQ(0, telvEndDoc(id_));
  EXPECT_EQ(600, Ctx()->page_form.resolution);
  EXPECT_REFUSED(telvEndDoc(id_), TELV_ERR_STATE);
  // A page after the document without attributes keeps the device's form.
  Mark();
  ASSERT_EQ(0, telvStartPage(id_, nullptr));
  EXPECT_EQ("", Since());
  ASSERT_EQ(0, telvEndPage(id_));
  ASSERT_EQ(0, telvEndJob(id_));
  EXPECT_EQ(2, Ctx()->page_form.page_size);
  EXPECT_EQ(300, Ctx()->printer_form.resolution);
}

// The job and document attributes describe the paper the host had when the
// job opened; the first page names the paper it uses. Only forms that pages
// use become set-ups, and the output starts with the first page's.
TEST_F(JobTest, OutputStartsWithTheFirstPagesForm) {
  struct Case {
    const char *name;
    const char *doc_info;             // nullptr: no document level
    std::vector<const char *> pages;  // page attributes, nullptr for none
    std::vector<int> setup_papers;    // paper codes of the set-ups, in order
  };
  const Case cases[] = {
      {"job paper unused", nullptr, {"PageSize=A3"}, {1}},
      {"job and document paper unused", "PageSize=A4", {"PageSize=A3"}, {1}},
      {"mixed papers",
       nullptr,
       {"PageSize=A3", "PageSize=A4", "PageSize=A4", "PageSize=A5"},
       {1, 2, 3}},
      {"document paper used by a bare page", "PageSize=Letter", {nullptr, "PageSize=A3"}, {8, 1}},
      {"job paper used by a bare page", nullptr, {nullptr, nullptr}, {2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    ASSERT_EQ(0, telvStartJob(id_, kColorJob));
    if (c.doc_info != nullptr) {
      ASSERT_EQ(0, telvStartDoc(id_, c.doc_info));
    }
    EXPECT_EQ("", Output());
    std::string want;
    std::vector<int> papers;
    for (const char *page : c.pages) {
      ASSERT_EQ(0, telvStartPage(id_, page));
      FormParam form = Ctx()->page_form;
      if (papers.empty()) {
        want += kInit + SetupBytes(Ctx(), form);
        papers.push_back(form.page_size);
      } else if (papers.back() != form.page_size) {
        want += kEnd + SetupBytes(Ctx(), form);
        papers.push_back(form.page_size);
      }
      ASSERT_EQ(0, telvEndPage(id_));
      want += kFF;
    }
    ASSERT_EQ(0, telvEndJob(id_));
    EXPECT_EQ(want + kEnd, Output());
    EXPECT_EQ(c.setup_papers, papers);
    ASSERT_EQ(0, opvpClosePrinter(id_));
    id_ = 0;
    ASSERT_EQ(0, ftruncate(fd_, 0));
    ASSERT_EQ(0, lseek(fd_, 0, SEEK_SET));
  }
}

// A job without pages is still a complete job: initialise command, the
// job's set-up and the job end.
TEST_F(JobTest, JobWithoutPagesIsComplete) {
  Open();
  ASSERT_EQ(0, telvStartJob(id_, "PageSize=Letter;Resolution=300"));
  std::string setup = SetupBytes(Ctx(), Ctx()->job_form);
  ASSERT_EQ(0, telvStartDoc(id_, "PageSize=A3"));
  ASSERT_EQ(0, telvEndDoc(id_));
  ASSERT_EQ(0, telvEndJob(id_));
  EXPECT_EQ(kInit + setup + kEnd, Output());
}

TEST_F(JobTest, StateRefusals) {
  Open();
  EXPECT_REFUSED(telvStartPage(id_, nullptr), TELV_ERR_STATE);
  EXPECT_REFUSED(telvEndPage(id_), TELV_ERR_STATE);
  EXPECT_REFUSED(telvEndJob(id_), TELV_ERR_STATE);
  EXPECT_REFUSED(telvAbortJob(id_), TELV_ERR_STATE);
  EXPECT_REFUSED(telvStartDoc(id_, nullptr), TELV_ERR_STATE);
  EXPECT_REFUSED(telvStartJob(id_, nullptr), TELV_ERR_PARAM);
  ASSERT_EQ(0, telvStartJob(id_, kColorJob));
  EXPECT_REFUSED(telvStartJob(id_, kColorJob), TELV_ERR_STATE);
  ASSERT_EQ(0, telvStartPage(id_, nullptr));
  EXPECT_REFUSED(telvStartPage(id_, nullptr), TELV_ERR_STATE);
  ASSERT_EQ(0, telvNewPath(id_));
  EXPECT_REFUSED(telvEndPage(id_), TELV_ERR_STATE);
  EXPECT_REFUSED(telvEndJob(id_), TELV_ERR_STATE);
  EXPECT_EQ(1, Ctx()->page_open);
  ASSERT_EQ(0, telvEndPath(id_));
  // An unusable page description fails at page level with code -2.
  ASSERT_EQ(0, telvEndPage(id_));
  EXPECT_REFUSED(telvStartPage(id_, "PageSize=NoSuchPaper"), TELV_ERR_STATE);
  EXPECT_EQ(0, Ctx()->page_open);
  // AbortJob ends the job like EndJob, with an open page.
  ASSERT_EQ(0, telvStartPage(id_, "PageSize=A4"));
  Mark();
  ASSERT_EQ(0, telvAbortJob(id_));
  EXPECT_EQ(kEnd, Since());
  EXPECT_EQ(0, Ctx()->page_open);
}

// A writer that refuses bytes fails the page eject and the job end with
// code -2; the page, respectively the job, stays open.
TEST_F(JobTest, FailedWritesAreReportedAndKeepTheLevelOpen) {
  Open();
  ASSERT_EQ(0, telvStartJob(id_, kColorJob));
  ASSERT_EQ(0, telvStartPage(id_, nullptr));
  Mark();
  qxpk *client = Ctx()->client;
  Ctx()->client = nullptr;  // every pdWrite now fails
  // A lost page eject would merge this page into the next one.
  EXPECT_REFUSED(telvEndPage(id_), TELV_ERR_STATE);
  EXPECT_EQ(1, Ctx()->page_open);
  EXPECT_REFUSED(telvEndJob(id_), TELV_ERR_STATE);
  EXPECT_EQ(1, Ctx()->job_open);
  Ctx()->client = client;
  ASSERT_EQ(0, telvEndPage(id_));
  ASSERT_EQ(0, telvEndJob(id_));
  EXPECT_EQ(kFF + kEnd, Since());
}

// The first page starts the output; when that write fails the page stays
// closed with code -2 and the next attempt writes the whole start.
TEST_F(JobTest, FailedFirstSetupIsReportedAndTriedAgain) {
  Open();
  ASSERT_EQ(0, telvStartJob(id_, kColorJob));
  qxpk *client = Ctx()->client;
  Ctx()->client = nullptr;  // every pdWrite now fails
  EXPECT_REFUSED(telvStartPage(id_, nullptr), TELV_ERR_STATE);
  EXPECT_EQ(0, Ctx()->page_open);
  Ctx()->client = client;
  EXPECT_EQ("", Output());
  ASSERT_EQ(0, telvStartPage(id_, nullptr));
  EXPECT_EQ(kInit + SetupBytes(Ctx(), Ctx()->job_form), Output());
}

TEST_F(JobTest, UnusableJobInfoIsRefused) {
  Open();
  EXPECT_REFUSED(telvStartJob(id_, "PageSize=Tabloid"), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvStartJob(id_, "Orientation=sideways"), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvStartJob(id_, "Resolution=fine"), TELV_ERR_PARAM);
  EXPECT_EQ(-1, telvStartJob(id_, "QXCompJobInfo=abc;PageSize=A4"));
  EXPECT_EQ("", Output());
  EXPECT_EQ(0, Ctx()->job_open);
}

TEST_F(JobTest, CompressedJobInfoIsExpanded) {
  std::string packed = Base64(Deflate("PageSize=Letter;QXColorMode=color"));
  // Newlines in the value are dropped before decoding.
  std::string wrapped = packed.substr(0, 5) + "\n" + packed.substr(5);
  std::string info = "Duplex=None;QXCompJobInfo=" + wrapped + ";Resolution=300";
  char *out = nullptr;
  ASSERT_EQ(1, get_orignalJobInfo(info.c_str(), &out));
  EXPECT_STREQ("Duplex=None;PageSize=Letter;QXColorMode=color;Resolution=300", out);
  std::free(out);
  std::string at_end = "QXCompJobInfo=" + packed;
  ASSERT_EQ(1, get_orignalJobInfo(at_end.c_str(), &out));
  EXPECT_STREQ("PageSize=Letter;QXColorMode=color", out);
  std::free(out);

  EXPECT_EQ(0, get_orignalJobInfo("PageSize=A4", &out));
  EXPECT_EQ(0, get_orignalJobInfo(nullptr, &out));
  EXPECT_EQ(-1, get_orignalJobInfo("QXCompJobInfo=abcde", &out));     // not 4n long
  EXPECT_EQ(-1, get_orignalJobInfo("QXCompJobInfo=QUJDRA==", &out));  // not zlib data
  EXPECT_EQ(-1, get_orignalJobInfo("QXCompJobInfo=;A=1", &out));      // empty

  // A description that expands beyond the first 4096 bytes of space.
  std::string big(9000, 'x');
  std::string big_info = "QXCompJobInfo=" + Base64(Deflate("Big=" + big));
  ASSERT_EQ(1, get_orignalJobInfo(big_info.c_str(), &out));
  EXPECT_EQ("Big=" + big, std::string(out));
  std::free(out);

  Open();
  ASSERT_EQ(0, telvStartJob(id_, info.c_str()));
  EXPECT_EQ(8, Ctx()->job_form.page_size);
  EXPECT_EQ(300, Ctx()->job_form.resolution);
  EXPECT_EQ(1, Ctx()->job_form.color_mode);
}

// Large descriptions expand completely up to 16 MiB and are refused beyond;
// damaged streams are refused whatever their size.
TEST(CompressedJobInfo, SizeLimitAndDamagedStreams) {
  const size_t kLimit = 16u << 20;
  std::string packed_limit = Deflate(std::string(kLimit, 'a'));
  std::string packed_over = Deflate(std::string(kLimit + 1, 'a'));
  std::string packed_small = Deflate("PageSize=A4;Resolution=300");
  struct Case {
    std::string packed;
    int rc;
    size_t expanded;
  } cases[] = {
      {packed_limit, 1, kLimit},
      {packed_over, -1, 0},
      {packed_small.substr(0, packed_small.size() - 6), -1, 0},  // cut short
      {packed_small + "trailing", 1, 26},                        // ignored after the end
      {std::string("\x78\x9c\xff\xff\xff\xff", 6), -1, 0},       // not deflate data
  };
  for (const Case &c : cases) {
    std::string info = "QXCompJobInfo=" + Base64(c.packed);
    char *out = nullptr;
    EXPECT_EQ(c.rc, get_orignalJobInfo(info.c_str(), &out)) << c.packed.size();
    if (c.rc == 1) {
      ASSERT_NE(nullptr, out);
      EXPECT_EQ(c.expanded, std::strlen(out));
    }
    std::free(out);
  }
}

TEST_F(JobTest, SpecialPaperGetsItsMediaSize) {
  Open();
  char buf[4096];
  PrinterContext *ctx = Ctx();
  ctx->org_paper = -1;
  EXPECT_EQ(0, make_cups_option("A=1", buf, sizeof buf, ctx));
  ASSERT_EQ(1, make_cups_option("A=1;QXOrgPageSize=jenv_you_chou3;B=2", buf, sizeof buf, ctx));
  EXPECT_STREQ("A=1;QXOrgPageSize=jenv_you_chou3;B=2;MediaSize=jpn_you_chou3_120x235mm", buf);
  EXPECT_EQ(0, ctx->org_paper);
  // A later text without the key gets the same addition.
  ASSERT_EQ(1, make_cups_option("C=3", buf, sizeof buf, ctx));
  EXPECT_STREQ("C=3;MediaSize=jpn_you_chou3_120x235mm", buf);
  // Too small a buffer, an unknown paper, and the key at the very end.
  EXPECT_EQ(0, make_cups_option("C=3", buf, 20, ctx));
  EXPECT_EQ(0, make_cups_option("QXOrgPageSize=A4", buf, sizeof buf, ctx));
  EXPECT_EQ(0, make_cups_option("QXOrgPageSize", buf, sizeof buf, ctx));
  EXPECT_EQ(0, make_cups_option(nullptr, buf, sizeof buf, ctx));

  ASSERT_EQ(0, telvStartJob(id_, "PageSize=jenv_you_chou3;QXOrgPageSize=jenv_you_chou3"));
  EXPECT_EQ(21, Ctx()->job_form.page_size);
  EXPECT_EQ(0, Ctx()->org_paper);
  ASSERT_EQ(0, telvStartPage(id_, nullptr));
  EXPECT_NE(std::string::npos, Output().find("\x1b[60p"));
}

TEST(FormParamTest, ConversionTable) {
  struct Case {
    const char *fields[9];
    int ok;
    FormParam form;
  } cases[] = {
      {{"A4", "portrait", "", "600", "color", "", "", "", "False"},
       1,
       {2, 0, 0, 0, -1, 600, 1, -1, -1, 77, 0}},
      {{"11x17", "landscape", "HEAVY", "1200", "gray", "Auto", "Top", "12", "True"},
       1,
       {10, 0, 0, 1, 30, 1200, 0, 0, 2, 12, 1}},
      {{"Ledger", "portrait", "Unknown", "300", "color", "True", "Left", "0", "False"},
       1,
       {10, 0, 0, 0, 0, 300, 1, 2, 0, 0, 0}},
      {{"B6", "portrait", "COATED", "600", "color", "False", "Bottom", "5", "False"},
       1,
       {7, 0, 0, 0, 41, 600, 1, 1, 3, 5, 0}},
      {{"a4", "portrait", "", "600", "color", "", "", "", "False"}, 0, {}},
      {{"A4", "Portrait", "", "600", "color", "", "", "", "False"}, 0, {}},
      {{"A4", "portrait", "", "x", "color", "", "", "", "False"}, 0, {}},
      {{"A4", "portrait", "", "600", "mono", "", "", "", "False"}, 0, {}},
      {{"A4", "portrait", "", "600", "color", "Off", "", "", "False"}, 0, {}},
      {{"A4", "portrait", "", "600", "color", "", "Middle", "", "False"}, 0, {}},
      {{"A4", "portrait", "", "600", "color", "", "Left", "wide", "False"}, 0, {}},
      {{"A4", "portrait", "", "600", "color", "", "", "", "None"}, 0, {}},
  };
  for (const Case &c : cases) {
    PageInfo info{};
    char *dst[] = {info.page_name,  info.page_orient,     info.resolution,
                   info.color_mode, info.media_type,      info.toner_save,
                   info.bind_edge,  info.bind_edge_shift, info.duplex};
    // Case order: name, orient, media, resolution, colour, toner, edge, shift, duplex.
    const int order[] = {0, 1, 4, 2, 3, 5, 6, 7, 8};
    for (int i = 0; i < 9; ++i) std::strcpy(dst[order[i]], c.fields[i]);
    FormParam f{};
    f.bind_edge_shift = 77;  // kept when no binding edge is given
    EXPECT_EQ(c.ok, getFormParam(&info, &f)) << c.fields[0] << " " << c.fields[1];
    if (c.ok) {
      EXPECT_EQ(0, std::memcmp(&c.form, &f, sizeof f)) << c.fields[0];
    }
  }
}

}  // namespace
