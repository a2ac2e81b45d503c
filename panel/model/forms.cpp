// The overlay forms stored on the device: the list the device reports, the
// chosen form handle, and the text form of the list for the dialog.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

// Reads next before the node is released, since the node cannot be touched afterwards. Null fields
// are fine for free, so parse_form can hand over a half-filled node, whose calloc'ed next also
// ends the walk.
void free_forms(FormList *f) {
  while (f) {
    FormList *next = f->next;
    std::free(f->handle);
    std::free(f->name);
    std::free(f->date);
    std::free(f->color);
    std::free(f);
    f = next;
  }
}

// One form from "HANDLE:h,NAME:n,DATE:d,COLOR:c"; nullptr when a key is
// missing or memory ran out.
FormList *parse_form(std::string_view piece) {
  std::string fields[4];
  bool present[4] = {};
  static constexpr const char *kKeys[4] = {"HANDLE", "NAME", "DATE", "COLOR"};
  while (true) {
    std::size_t comma = piece.find(',');
    // With no comma left, npos makes substr take the whole rest. Tokens without a colon or with an
    // unknown key are ignored, so "NAME:a,b" yields the name "a".
    std::string_view token = piece.substr(0, comma);
    std::size_t colon = token.find(':');
    if (colon != std::string_view::npos) {
      std::string_view key = token.substr(0, colon);
      for (int k = 0; k < 4; ++k) {
        if (key == kKeys[k]) {
          // Only the first colon splits, so "DATE:10:30" keeps "10:30". A repeated key overwrites
          // the earlier value.
          fields[k] = token.substr(colon + 1);
          present[k] = true;
        }
      }
    }
    if (comma == std::string_view::npos) break;
    piece.remove_prefix(comma + 1);
  }
  // Presence is tracked apart from the text, so "COLOR:" with nothing after it is accepted while a
  // missing COLOR rejects the form.
  for (bool p : present)
    if (!p) return nullptr;
  auto *f = static_cast<FormList *>(std::calloc(1, sizeof(FormList)));
  if (!f) return nullptr;
  f->handle = dup_text(fields[0]);
  f->name = dup_text(fields[1]);
  f->date = dup_text(fields[2]);
  f->color = dup_text(fields[3]);
  if (!f->handle || !f->name || !f->date || !f->color) {
    free_forms(f);
    return nullptr;
  }
  return f;
}

// The forms of a list text: pieces begin at every ",HANDLE:".
FormList *parse_forms(std::string_view text) {
  FormList *head = nullptr, **tail = &head;
  constexpr std::string_view kSplit = ",HANDLE:";
  while (!text.empty()) {
    std::size_t next = text.find(kSplit);
    FormList *f = parse_form(text.substr(0, next));
    if (f) {
      *tail = f;
      // tail points at the link to fill next, which keeps the device's order. A rejected piece
      // leaves it alone and is simply skipped.
      tail = &f->next;
    }
    if (next == std::string_view::npos) break;
    // Drops only the comma, so the next piece still starts with the "HANDLE:" that parse_form
    // requires.
    text.remove_prefix(next + 1);
  }
  return head;
}

}  // namespace

namespace telv::panel {

void free_form_list(JobAccount *account) {
  if (!account) return;
  free_forms(account->form_list);
  // Clearing the pointer lets the function be called again without freeing the list twice.
  account->form_list = nullptr;
}

}  // namespace telv::panel

extern "C" {

TELV_EXPORT int UpdateFormHandle(KelpanData *store, const char *handle) {
  if (!handle) return 1;
  if (!store || !store->ppd_opt || !store->ppd_opt->job_account) return 0;
  JobAccount *a = store->ppd_opt->job_account;
  if (std::strcmp(a->form_handle, handle) != 0)
    copy_field(a->form_handle, sizeof a->form_handle, handle);
  const char *overlay = FindCurrOpt(store->ppd_opt->items_list, "QXOverlay");
  if (!overlay ||
      (std::strcmp(overlay, "UseOverlay") != 0 && std::strcmp(overlay, "ClearCoatingForm") != 0))
    return 0;
  // The overlay choice survives only if the stored handle names a listed form whose state is 0 or
  // less; otherwise QXOverlay falls back to NoUseOverlay.
  for (FormList *f = a->form_list; f; f = f->next)
    if (f->handle && std::strcmp(f->handle, a->form_handle) == 0 && f->state <= 0) return 0;
  UpdatePPDData(store, "QXOverlay", "NoUseOverlay");
  return 0;
}

TELV_EXPORT int UpdateFormList(KelpanData *store, const char *text) {
  if (!store || !store->ppd_opt || !store->ppd_opt->job_account) return 1;
  JobAccount *a = store->ppd_opt->job_account;
  std::string handle = a->form_handle;
  // The two MarkDisable calls use the same handle with opposite signs and must bracket the swap,
  // one seeing the old list and one the new. UpdateFormHandle comes last because it reads the new
  // list and its states.
  MarkDisable(store, "QXFormHandle", handle.c_str(), -1, 1);
  free_form_list(a);
  if (text) a->form_list = parse_forms(text);
  MarkDisable(store, "QXFormHandle", handle.c_str(), +1, 1);
  UpdateFormHandle(store, handle.c_str());
  return 0;
}

TELV_EXPORT char *MakeFormListChar(PPDOptions *record) {
  if (!record || !record->job_account || !record->job_account->form_list) return nullptr;
  std::string out;
  for (FormList *f = record->job_account->form_list; f; f = f->next) {
    if (!out.empty()) out += ",";
    out += std::string("HANDLE:") + f->handle + ",NAME:" + f->name + ",DATE:" + f->date +
           ",COLOR:" + f->color + "<" + std::to_string(f->state) + ">";
  }
  return dup_text(out);
}

}  // extern "C"
