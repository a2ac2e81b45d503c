// Conversion of the textual page information into the device form, with the
// name tables of paper sizes, media types and binding edges.
#include <cstdio>
#include <cstring>

#include "driver/job.h"

extern "C" {

const ConvTable paperSizeConvTable[] = {
    {"Letter", 8},
    {"Ledger", 10},
    {"Legal", 9},
    {"Executive", 11},
    {"A5", 3},
    {"B5", 6},
    {"A4", 2},
    {"B4", 5},
    {"A3", 1},
    {"jenv_you4", 12},
    {"jenv_kaku2", 13},
    {"Postcard", 4},
    {"11x17", 10},
    {"4x_postcard", 14},
    {"dbl_postcard", 15},
    {"jenv_chou3", 16},
    {"SRA3", 17},
    {"12x18", 18},
    {"13x19", 19},
    {"jenv_you2", 20},
    {"jenv_you_chou3", 21},
    {"A6", 22},
    {"jenv_chou4", 23},
    {"jenv_chou40", 24},
    {"B6", 7},
    {"", 0},
};

const ConvTable mediaTypeConvTable[] = {
    {"PlainPaper", 20},  {"PlainPaperL", 15}, {"HEAVY", 30},
    {"ThickPaperH", 35}, {"OHP", 40},         {"GLOSSY", 41},
    {"HEAVYL", 27},      {"COATED", 41},      {"", 0},
};

const ConvTable bindEdgeConvTable[] = {
    {"Left", 0}, {"Right", 1}, {"Top", 2}, {"Bottom", 3}, {"", 0},
};

}  // extern "C"

namespace {

// Looks name up exactly in a table; false when it is missing.
bool Lookup(const ConvTable *table, const char *name, int *out) {
  for (const ConvTable *row = table; row->name[0] != '\0'; ++row) {
    if (std::strcmp(row->name, name) == 0) {
      *out = row->code;
      return true;
    }
  }
  return false;
}

// Looks text up in a list of (text, code) choices.
struct Choice {
  const char *text;
  int code;
};

template <size_t N>
int Choose(const Choice (&choices)[N], const char *text, int *out) {
  for (const Choice &c : choices) {
    if (std::strcmp(c.text, text) == 0) {
      *out = c.code;
      return 1;
    }
  }
  return 0;
}

int ReadInt(const char *text, int *out) {
  return std::sscanf(text, "%d", out) == 1 ? 1 : 0;
}

}  // namespace

extern "C" {

int get_page_size(const char *text, int *out) {
  return Lookup(paperSizeConvTable, text, out) ? 1 : 0;
}

int get_page_orientation(const char *text, int *out) {
  static const Choice kChoices[] = {{"portrait", 0}, {"landscape", 1}};
  return Choose(kChoices, text, out);
}

// An empty media type means "not given"; an unknown name is plain media 0.
int get_media_type(const char *text, int *out) {
  if (text[0] == '\0') {
    *out = -1;
  } else if (!Lookup(mediaTypeConvTable, text, out)) {
    *out = 0;
  }
  return 1;
}

int get_resolution(const char *text, int *out) {
  return ReadInt(text, out);
}

int get_color_mode(const char *text, int *out) {
  static const Choice kChoices[] = {{"color", 1}, {"gray", 0}};
  return Choose(kChoices, text, out);
}

int get_tonersave_mode(const char *text, int *out) {
  static const Choice kChoices[] = {{"", -1}, {"Auto", 0}, {"True", 2}, {"False", 1}};
  return Choose(kChoices, text, out);
}

int get_bindedge_type(const char *text, int *out) {
  if (text[0] == '\0') {
    *out = -1;
    return 1;
  }
  return Lookup(bindEdgeConvTable, text, out) ? 1 : 0;
}

int get_bindedge_shift(const char *text, int *out) {
  return ReadInt(text, out);
}

int get_duplex_mode(const char *text, int *out) {
  static const Choice kChoices[] = {{"True", 1}, {"False", 0}};
  return Choose(kChoices, text, out);
}

// Fills the form field by field and stops at the first failure. The binding
// shift is read only when a binding edge is given.
int getFormParam(const PageInfo *info, FormParam *form) {
  if (info == nullptr || form == nullptr) return 0;
  if (!get_page_size(info->page_name, &form->page_size)) return 0;
  form->reserved1 = 0;
  form->reserved2 = 0;
  if (!get_page_orientation(info->page_orient, &form->orientation)) return 0;
  get_media_type(info->media_type, &form->media_type);
  if (!get_resolution(info->resolution, &form->resolution)) return 0;
  if (!get_color_mode(info->color_mode, &form->color_mode)) return 0;
  if (!get_tonersave_mode(info->toner_save, &form->toner_save)) return 0;
  if (!get_bindedge_type(info->bind_edge, &form->bind_edge)) return 0;
  if (form->bind_edge != -1 && !get_bindedge_shift(info->bind_edge_shift, &form->bind_edge_shift)) {
    return 0;
  }
  return get_duplex_mode(info->duplex, &form->duplex);
}

}  // extern "C"
