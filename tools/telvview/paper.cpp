/*
 * Paper sizes of the page formats a set-up can name, and the unprintable
 * margin the printer keeps on each (the set-up's origin command moves the
 * coordinate origin back over that margin to the corner of the sheet).
 */
#include "tools/telvview/paper.h"

namespace telvview {

namespace {

const Paper kPapers[] = {
    {"A3", 297.0, 420.0, 5.0},          {"A4", 210.0, 297.0, 5.0},
    {"A5", 148.0, 210.0, 5.0},          {"A6", 105.0, 148.0, 5.0},
    {"Postcard", 100.0, 148.0, 5.0},    {"B4", 257.0, 364.0, 5.0},
    {"B5", 182.0, 257.0, 5.0},          {"B6", 128.0, 182.0, 5.0},
    {"Letter", 215.9, 279.4, 5.0},      {"Legal", 215.9, 355.6, 5.0},
    {"Ledger", 279.4, 431.8, 5.0},      {"Executive", 184.15, 266.7, 5.0},
    {"jenv_you4", 105.0, 235.0, 10.0},  {"jenv_kaku2", 240.0, 332.0, 10.0},
    {"4x_postcard", 200.0, 296.0, 5.0}, {"dbl_postcard", 148.0, 200.0, 5.0},
    {"jenv_chou3", 120.0, 235.0, 10.0}, {"SRA3", 320.0, 450.0, 10.0},
    {"12x18", 304.8, 457.2, 10.0},      {"13x19", 330.2, 482.6, 12.6},
    {"jenv_you2", 114.0, 162.0, 10.0},  {"jenv_you_chou3", 120.0, 235.0, 10.0},
    {"jenv_chou4", 90.0, 205.0, 10.0},  {"jenv_chou40", 90.0, 225.0, 10.0},
};

}  // namespace

const Paper *find_paper(const std::string &name) {
  for (const Paper &p : kPapers)
    if (name == p.name) return &p;
  return nullptr;
}

}  // namespace telvview
