// Named snapshots of the option store: eleven slots, taken when a dialog of
// the host opens and dropped or written back when it closes. Restores go
// through the store's cancel operations, which set a PPD option without the
// follow-up rules of a user's change.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panel/controller/controller-private.h"
#include "panel/controller/snapshots-private.h"
#include "panel/controller/widget-private.h"
#include "panel/controller/widgets.h"

namespace telv::panel {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The device values of the whole-panel snapshot.
struct DeviceValues {
  // CaptureDevice fills these fields and ApplyDevice writes them back, so a field added here needs
  // a line in both.
  int32_t selectby, gutter, startnum, offset_num, stack_copies, saddle_press;
  double gutter_shift, tab_shift, insert_tab_shift;
  // The order is upwards, right, front long, front short, back long, back short. The same index in
  // shifts_d holds the double form of the same shift.
  int32_t shifts[6];
  double shifts_d[6];
  // The order is trim, fore trim, top and bottom trim, then the two pbind trims.
  double trims[5];
};

// One record type serves all slots, and each slot fills only the parts it needs. Restore reads the
// vectors by position, so it must expect the order in which Take pushed the values. An empty
// optional means the source was absent when the snapshot was taken.
struct Snapshot {
  Pairs choices;  // (item, choice) pairs, in order
  // Indexed as in CupsList: 0 common, 1 image, 2 text, 3 hpgl.
  std::array<Pairs, 4> cups;
  int32_t reso_scale = 0, margin_on = 0;
  std::optional<DeviceValues> device;
  std::optional<JobAccount> account;
  std::optional<std::vector<char>> job_note;
  std::array<std::optional<std::string>, 4> brands;
  std::vector<std::string> texts;  // fixed-width fields, in slot order
  std::vector<int32_t> numbers;
  std::vector<double> doubles;
};

}  // namespace
}  // namespace telv::panel

// The array is indexed by the numeric value of Slot, so kSnapshotSlots must grow with the enum. A
// null entry is a slot without a snapshot.
struct SaveOptions {
  std::array<std::unique_ptr<telv::panel::Snapshot>, telv::panel::kSnapshotSlots> slots;
};

namespace telv::panel {
namespace {

// The position here is also the position in Snapshot::brands, so both directions must use the same
// order.
const char *const kBrandIds[4] = {"ID_QXMEDIABRAND", "ID_QXINSERTMEDIABRAND",
                                  "ID_QXINTERLEAFMEDIABRAND", "ID_QXPBINDCOVERMEDIABRAND"};

PPDOptions *Ppd(KelpanData *store) {
  return store != nullptr ? store->ppd_opt : nullptr;
}

// Null covers a missing PPD, a missing item and an item without a current choice. The text belongs
// to the option and is not for the caller to free.
const char *Choice(KelpanData *store, const char *item_name) {
  PPDOptions *ppd = Ppd(store);
  if (ppd == nullptr) return nullptr;
  UIItemsList *item = FindItemsList(ppd->items_list, item_name);
  return item != nullptr && item->current_option != nullptr ? item->current_option->key : nullptr;
}

// Every item with a current choice (items without one are skipped, not an
// end of the list).
Pairs AllChoices(KelpanData *store) {
  Pairs pairs;
  for (UIItemsList *i = Ppd(store) ? Ppd(store)->items_list : nullptr; i != nullptr; i = i->next)
    if (i->name != nullptr && i->current_option != nullptr && i->current_option->key != nullptr)
      pairs.emplace_back(i->name, i->current_option->key);
  return pairs;
}

// An item without a current choice leaves no pair behind, and CancelTo later passes over it.
void AddChoice(KelpanData *store, Pairs *pairs, const char *item) {
  if (const char *c = Choice(store, item)) pairs->emplace_back(item, c);
}

const std::string *SavedChoice(const Snapshot &s, const char *item) {
  for (const auto &p : s.choices)
    if (p.first == item) return &p.second;
  return nullptr;
}

// Does nothing for an item that was not saved, so the live choice stays as it is.
void CancelTo(KelpanData *store, const Snapshot &s, const char *item) {
  if (const std::string *c = SavedChoice(s, item)) UpdatePPDDataForCancel(store, item, c->c_str());
}

// Copies at most `width` bytes of `text` into a field of `size` bytes; the
// field is always terminated.
void CopyField(char *field, size_t size, const std::string &text, size_t width) {
  // Clearing the whole field first ends the text and also removes the tail of a longer old one.
  // With size 8 and width 7, nine bytes of text are cut to seven and the eighth byte stays zero.
  std::memset(field, 0, size);
  size_t n = std::min<size_t>({text.size(), width, size - 1});
  std::memcpy(field, text.data(), n);
}

// The length search stops at the field's size, so a field filled to its last byte without a
// terminator is not read past its end.
std::string Field(const char *field, size_t size) {
  return std::string(field, strnlen(field, size));
}

DeviceValues CaptureDevice(const PPDOptions *p) {
  DeviceValues d{};
  d.selectby = p->selectby;
  d.gutter = p->gutter_value;
  d.startnum = p->startnum_value;
  d.offset_num = p->offset_num;
  d.stack_copies = p->stack_copies_num;
  d.saddle_press = p->saddle_press_adjust;
  d.gutter_shift = p->gutter_shift_num_d;
  d.tab_shift = p->tab_shift_d;
  d.insert_tab_shift = p->insert_tab_shift_d;
  // The table gives the int and double shifts one common index. ApplyDevice repeats it in the same
  // order; a change in only one of them would restore values into the wrong fields.
  const int32_t *si[6] = {&p->shift_upwards,     &p->shift_right,     &p->shift_front_long,
                          &p->shift_front_short, &p->shift_back_long, &p->shift_back_short};
  const double *sd[6] = {&p->shift_upwards_d,     &p->shift_right_d,     &p->shift_front_long_d,
                         &p->shift_front_short_d, &p->shift_back_long_d, &p->shift_back_short_d};
  for (int i = 0; i < 6; ++i) {
    d.shifts[i] = *si[i];
    d.shifts_d[i] = *sd[i];
  }
  const double *t[5] = {&p->adjust_trim_d, &p->adjust_fore_trim_d, &p->adjust_top_bottom_trim_d,
                        &p->pbind_fore_trim_d, &p->pbind_top_bottom_trim_d};
  for (int i = 0; i < 5; ++i) d.trims[i] = *t[i];
  return d;
}

// The counterpart of CaptureDevice: it overwrites all the captured fields and leaves the rest of
// the PPD record alone.
void ApplyDevice(PPDOptions *p, const DeviceValues &d) {
  p->selectby = d.selectby;
  p->gutter_value = d.gutter;
  p->startnum_value = d.startnum;
  p->offset_num = d.offset_num;
  p->stack_copies_num = d.stack_copies;
  p->saddle_press_adjust = d.saddle_press;
  p->gutter_shift_num_d = d.gutter_shift;
  p->tab_shift_d = d.tab_shift;
  p->insert_tab_shift_d = d.insert_tab_shift;
  int32_t *si[6] = {&p->shift_upwards,     &p->shift_right,     &p->shift_front_long,
                    &p->shift_front_short, &p->shift_back_long, &p->shift_back_short};
  double *sd[6] = {&p->shift_upwards_d,     &p->shift_right_d,     &p->shift_front_long_d,
                   &p->shift_front_short_d, &p->shift_back_long_d, &p->shift_back_short_d};
  for (int i = 0; i < 6; ++i) {
    *si[i] = d.shifts[i];
    *sd[i] = d.shifts_d[i];
  }
  double *t[5] = {&p->adjust_trim_d, &p->adjust_fore_trim_d, &p->adjust_top_bottom_trim_d,
                  &p->pbind_fore_trim_d, &p->pbind_top_bottom_trim_d};
  for (int i = 0; i < 5; ++i) *t[i] = d.trims[i];
}

// Returns the head of the live list, or null when the options or that group do not exist. The
// store itself must not be null; Take and Restore check that through Ppd first.
CupsOptVal *CupsList(KelpanData *store, int set) {
  CupsOptions *c = store->cups_opt;
  if (c == nullptr) return nullptr;
  switch (set) {
    case 0:
      return c->common ? c->common->option : nullptr;
    case 1:
      return c->image ? c->image->option : nullptr;
    case 2:
      return c->text ? c->text->option : nullptr;
    default:
      return c->hpgl ? c->hpgl->option : nullptr;
  }
}

// The shifts of the "Settings" snapshot: front and back, long and short edge.
int32_t *SettingsShift(PPDOptions *p, int i) {
  // Valid for i from 0 to 3, without a check. Returning a pointer lets Take read and Restore write
  // through the same table, so the two cannot differ in order.
  int32_t *s[4] = {&p->shift_front_long, &p->shift_front_short, &p->shift_back_long,
                   &p->shift_back_short};
  return s[i];
}
// Uses the same index order as SettingsShift, so index 2 is the back long edge in both.
double *SettingsShiftD(PPDOptions *p, int i) {
  double *s[4] = {&p->shift_front_long_d, &p->shift_front_short_d, &p->shift_back_long_d,
                  &p->shift_back_short_d};
  return s[i];
}

// The fin-detail items stand in three lists because Restore treats them differently: these go back
// first, before the job note and the start number.
const char *const kFinDetailCancelFirst[] = {
    "QXFixingMode",  "QXCurlCorrection", "QXSuperSmooth",    "QXBackPaperPrint",
    "QXRotatePrint", "QXSkipBlank",      "QXDetectPaperSize"};
// Written back after the job note and the start number.
const char *const kFinDetailCancelLast[] = {"QXCopySetNumbering", "QXTrustPrint"};
// Restored through UpdatePPDData, the ordinary update, and not through the cancel form used for
// the other two lists.
const char *const kFinDetailOrdinary[] = {"QXRevicePostcard", "QXWrinklesCorrectionOutput"};

// The fixed-width job account texts of a slot: field, size, width.
struct AccountText {
  // The place of a text inside JobAccount, the field's full size, and the most bytes of text to
  // keep. Offsets let saving and restoring share one table for any account record.
  size_t offset, size, width;
};
#define ACCOUNT_TEXT(field, width) \
  { offsetof(JobAccount, field), sizeof(JobAccount::field), width }
// Saving and restoring both go through this table, so text number i belongs to row i each way. The
// tables are static, which keeps the returned reference valid; a slot without account texts gets
// an empty one.
const std::vector<AccountText> &AccountTexts(Slot slot) {
  static const std::vector<AccountText> kBox = {ACCOUNT_TEXT(box_docname, 127)};
  static const std::vector<AccountText> kSecured = {ACCOUNT_TEXT(secured_docname, 127),
                                                    ACCOUNT_TEXT(usr_name, 127),
                                                    ACCOUNT_TEXT(secured_passwd, 7)};
  static const std::vector<AccountText> kJob = {ACCOUNT_TEXT(id, 9), ACCOUNT_TEXT(passwd, 7)};
  static const std::vector<AccountText> kHold = {ACCOUNT_TEXT(hold_docname, 127)};
  static const std::vector<AccountText> kNone;
  switch (slot) {
    case Slot::kBoxid:
      return kBox;
    case Slot::kSecured:
      return kSecured;
    case Slot::kJobAccount:
      return kJob;
    case Slot::kHoldQueue:
      return kHold;
    default:
      return kNone;
  }
}
#undef ACCOUNT_TEXT

// The account numbers of a slot.
std::vector<int32_t *> AccountNumbers(JobAccount *a, Slot slot) {
  // The pointers lead into the live record, so the same list serves to read the numbers when
  // saving and to write them when restoring.
  if (slot == Slot::kBoxid) return {&a->docname_kind, &a->box_num};
  if (slot == Slot::kHoldQueue) return {&a->hold_docname_kind};
  return {};
}

// Copies the current values into a new snapshot and changes nothing in the store. Null means that
// there is no PPD or that the slot's condition fails, and SaveSlot then leaves the slot empty.
std::unique_ptr<Snapshot> Take(KelpanData *store, Slot slot) {
  PPDOptions *p = Ppd(store);
  if (p == nullptr) return nullptr;
  auto s = std::make_unique<Snapshot>();
  switch (slot) {
    case Slot::kProp:
      for (int set = 0; set < 4; ++set)
        for (CupsOptVal *o = CupsList(store, set); o != nullptr; o = o->next)
          if (o->option != nullptr && o->value != nullptr)
            s->cups[set].emplace_back(o->option, o->value);
      if (store->cups_opt != nullptr && store->cups_opt->image)
        s->reso_scale = store->cups_opt->image->img_reso_scale;
      if (store->cups_opt != nullptr && store->cups_opt->text)
        s->margin_on = store->cups_opt->text->margin_on;
      s->device = CaptureDevice(p);
      // A plain structure copy, so the form_list pointer in it is the live list and not a copy of
      // that list. RestorePpd therefore does not write it back.
      if (p->job_account != nullptr) s->account = *p->job_account;
      // The note is copied as a block of JOBNOTE_SIZE bytes, not as text, so bytes after a zero
      // are kept too.
      if (p->job_note != nullptr) s->job_note.emplace(p->job_note, p->job_note + JOBNOTE_SIZE);
      for (int i = 0; i < 4; ++i) {
        // The returned string is owned here and released at the end of each pass; the snapshot
        // keeps its own copy.
        GCharPtr v(kelpanGetData(store, GetModID(kBrandIds[i])));
        if (v) s->brands[i] = v.get();
      }
      s->choices = AllChoices(store);
      break;
    case Slot::kBooklet:
      // Without a current Booklet choice no snapshot is made, not even of the gutter shift.
      if (Choice(store, "Booklet") == nullptr) return nullptr;
      AddChoice(store, &s->choices, "Booklet");
      s->doubles.push_back(p->gutter_shift_num_d);
      // These two are saved only as a pair; if either has no choice, neither is recorded.
      if (Choice(store, "QXCreep") && Choice(store, "QXDisplacementCorrection")) {
        AddChoice(store, &s->choices, "QXCreep");
        AddChoice(store, &s->choices, "QXDisplacementCorrection");
      }
      break;
    case Slot::kGutter:
      s->numbers.push_back(p->gutter_value);
      s->doubles.push_back(p->gutter_value_d);
      break;
    case Slot::kFinDetail:
      // All three lists go into the same pairs. Restore finds items by name, so their order here
      // does not matter.
      for (const char *item : kFinDetailCancelFirst) AddChoice(store, &s->choices, item);
      for (const char *item : kFinDetailCancelLast) AddChoice(store, &s->choices, item);
      for (const char *item : kFinDetailOrdinary) AddChoice(store, &s->choices, item);
      if (p->job_note != nullptr) s->job_note.emplace(p->job_note, p->job_note + JOBNOTE_SIZE);
      s->numbers.push_back(p->startnum_value);
      break;
    case Slot::kBoxid:
    case Slot::kSecured:
    case Slot::kJobAccount:
    case Slot::kHoldQueue: {
      // With no account record there is nothing to read, so the slot stays empty.
      if (p->job_account == nullptr) return nullptr;
      const char *base = reinterpret_cast<const char *>(p->job_account);
      for (const AccountText &t : AccountTexts(slot))
        s->texts.push_back(Field(base + t.offset, t.size).substr(0, t.width));
      for (int32_t *n : AccountNumbers(p->job_account, slot)) s->numbers.push_back(*n);
      break;
    }
    case Slot::kProfile:
    case Slot::kFrontBackCvr:
      s->choices = AllChoices(store);
      break;
    case Slot::kSettings:
      // The shifts are saved only on a printer that has this item with a current choice.
      if (Choice(store, "QXShiftStartPrintPosition") == nullptr) return nullptr;
      AddChoice(store, &s->choices, "QXShiftStartPrintPosition");
      // Pushes index 0 to 3 into both vectors, the positions that Restore reads back.
      for (int i = 0; i < 4; ++i) {
        s->numbers.push_back(*SettingsShift(p, i));
        s->doubles.push_back(*SettingsShiftD(p, i));
      }
      break;
  }
  return s;
}

// Sets each saved option again by name in its live list. Options added since the snapshot are not
// visited.
void RestoreCups(KelpanData *store, const Snapshot &s) {
  for (int set = 0; set < 4; ++set)
    for (const auto &o : s.cups[set])
      SetCupsOption(store, CupsList(store, set), o.first.c_str(), o.second.c_str());
  if (store->cups_opt != nullptr && store->cups_opt->image)
    store->cups_opt->image->img_reso_scale = s.reso_scale;
  if (store->cups_opt != nullptr && store->cups_opt->text)
    store->cups_opt->text->margin_on = s.margin_on;
}

// Writes the device values, account, note and brands first, then the choices in their saved order,
// and re-marks the option values only when all of these are in place.
void RestorePpd(KelpanData *store, const Snapshot &s) {
  PPDOptions *p = Ppd(store);
  if (s.device) ApplyDevice(p, *s.device);
  // Written back only if the record existed when the snapshot was taken and exists now; no new
  // record is created.
  if (s.account && p->job_account != nullptr) {
    // The overlay form list belongs to the live record.
    struct FormList *forms = p->job_account->form_list;
    *p->job_account = *s.account;
    p->job_account->form_list = forms;
  }
  if (s.job_note && p->job_note != nullptr)
    std::memcpy(p->job_note, s.job_note->data(), JOBNOTE_SIZE);
  for (int i = 0; i < 4; ++i)
    if (s.brands[i]) SetDataPPD(store, GetModID(kBrandIds[i]), s.brands[i]->c_str());
  for (const auto &c : s.choices) UpdatePPDDataForCancel(store, c.first.c_str(), c.second.c_str());
  RemarkOptValue(store, "BindEdge");
  RemarkOptValue(store, "");
}

// Each case mirrors the one in Take and reads its vectors by position. The at() calls would throw
// on a value that was not saved, so a value added to one side must be added to the other.
void Restore(KelpanData *store, Slot slot, const Snapshot &s) {
  PPDOptions *p = Ppd(store);
  if (p == nullptr) return;
  switch (slot) {
    case Slot::kProp:
      RestoreCups(store, s);
      RestorePpd(store, s);
      break;
    case Slot::kBooklet:
      CancelTo(store, s, "Booklet");
      // The same pair rule as in Take: both were saved or neither was.
      if (SavedChoice(s, "QXCreep") && SavedChoice(s, "QXDisplacementCorrection")) {
        CancelTo(store, s, "QXCreep");
        CancelTo(store, s, "QXDisplacementCorrection");
      }
      RemarkOptValue(store, "");
      // Set after the choices and the re-marking, so the saved shift is the value that remains
      // whatever those calls did to it.
      p->gutter_shift_num_d = s.doubles.at(0);
      break;
    case Slot::kGutter:
      p->gutter_value = s.numbers.at(0);
      p->gutter_value_d = s.doubles.at(0);
      break;
    case Slot::kFinDetail:
      // The sequence is the first cancel list, the job note and start number, the last cancel
      // list, then the ordinary updates, with the re-marking at the end.
      for (const char *item : kFinDetailCancelFirst) CancelTo(store, s, item);
      if (s.job_note && p->job_note != nullptr)
        std::memcpy(p->job_note, s.job_note->data(), JOBNOTE_SIZE);
      p->startnum_value = s.numbers.at(0);
      for (const char *item : kFinDetailCancelLast) CancelTo(store, s, item);
      for (const char *item : kFinDetailOrdinary)
        if (const std::string *c = SavedChoice(s, item)) UpdatePPDData(store, item, c->c_str());
      RemarkOptValue(store, "");
      break;
    case Slot::kBoxid:
    case Slot::kSecured:
    case Slot::kJobAccount:
    case Slot::kHoldQueue: {
      // The account may have gone since the snapshot was taken; its values are then dropped.
      if (p->job_account == nullptr) break;
      char *base = reinterpret_cast<char *>(p->job_account);
      const std::vector<AccountText> &texts = AccountTexts(slot);
      // The row supplies the target field and its limits, and the snapshot supplies the text.
      // Checking both sizes keeps the index inside either vector.
      for (size_t i = 0; i < texts.size() && i < s.texts.size(); ++i)
        CopyField(base + texts[i].offset, texts[i].size, s.texts[i], texts[i].width);
      std::vector<int32_t *> numbers = AccountNumbers(p->job_account, slot);
      for (size_t i = 0; i < numbers.size() && i < s.numbers.size(); ++i)
        *numbers[i] = s.numbers[i];
      break;
    }
    case Slot::kProfile:
    case Slot::kFrontBackCvr:
      // Each item that had a choice is written back, in the order of the item list when the
      // snapshot was taken.
      for (const auto &c : s.choices)
        UpdatePPDDataForCancel(store, c.first.c_str(), c.second.c_str());
      RemarkOptValue(store, "");
      break;
    case Slot::kSettings:
      CancelTo(store, s, "QXShiftStartPrintPosition");
      for (int i = 0; i < 4; ++i) {
        *SettingsShift(p, i) = s.numbers.at(i);
        *SettingsShiftD(p, i) = s.doubles.at(i);
      }
      RemarkOptValue(store, "");
      break;
  }
}

}  // namespace

void SaveSlot(KelpanData *store, Slot slot) {
  // Without CreateSaveOptions there are no slots, and the call does nothing.
  if (store == nullptr || store->save_data == nullptr) return;
  // An occupied slot is released first, also when the new one is not taken.
  store->save_data->slots[static_cast<int>(slot)] = Take(store, slot);
}

void FreeSlot(KelpanData *store, Slot slot) {
  if (store == nullptr || store->save_data == nullptr) return;
  store->save_data->slots[static_cast<int>(slot)].reset();
}

void RestoreSlot(KelpanData *store, Slot slot) {
  if (store == nullptr || store->save_data == nullptr) return;
  // Moving the snapshot out empties the slot before anything is written. A second restore then
  // finds nothing, and the snapshot is released on return even when Restore stops early.
  std::unique_ptr<Snapshot> s = std::move(store->save_data->slots[static_cast<int>(slot)]);
  if (s) Restore(store, slot, *s);
}

// Reads the snapshot and leaves it in place. The list is empty when no "Prop" snapshot is held,
// and items that had no current choice are not in it.
std::vector<std::string> PropItemNames(KelpanData *store) {
  std::vector<std::string> names;
  if (store == nullptr || store->save_data == nullptr) return names;
  const auto &prop = store->save_data->slots[static_cast<int>(Slot::kProp)];
  if (prop)
    for (const auto &c : prop->choices) names.push_back(c.first);
  return names;
}

}  // namespace telv::panel

using namespace telv::panel;

extern "C" {

// Starts with eleven empty slots. Calling it again first drops the old container with all its
// snapshots, so a restore after that has nothing to write back.
int CreateSaveOptions(KelpanData *store) {
  if (store == nullptr) return -1;
  DeleteSaveOptions(store);
  // Ownership passes to the store as a raw pointer; DeleteSaveOptions takes it back.
  store->save_data = std::make_unique<SaveOptions>().release();
  return 0;
}

void DeleteSaveOptions(KelpanData *store) {
  if (store == nullptr) return;
  // The local owner deletes the container and its snapshots when the function ends, after the
  // store's pointer has been cleared. A store without a container passes through unchanged.
  std::unique_ptr<SaveOptions> owned(store->save_data);
  store->save_data = nullptr;
}

}  // extern "C"
