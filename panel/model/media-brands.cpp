// Media brands: named paper products from the PPD and from the device, the
// table that maps a device brand to a media type, and the four current
// brands (main paper, inserted sheets, interleaf sheets, binding cover).
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "panel/model/model-private.h"
#include "panel/model/rules-private.h"

using namespace telv::panel;

namespace {

// Keeps a linked list of paper brands for a PPD record, converts brands to and from text, and ties
// the chosen brand to the PPD's choices. Brand texts come in through AddMediaBrand, which parses
// and appends them; initMediaBrand then picks defaults among the PPD brands, so it has to run
// after those are added. Updates from a text find the brand by ID, move a current pointer and,
// except for inserted sheets, select the matching choice. Default and current pointers refer to
// list nodes without owning them, so they are cleared when nodes are freed. PPD brands must
// precede device brands in the list.
constexpr std::size_t kMaxText = 255;
constexpr std::size_t kMaxKey = 255;
constexpr std::size_t kMaxValue = 254;
// The `shape` value that makes a brand eligible as an inserted sheet; the interleaf rule tests the
// main brand for the same value.
constexpr int kInsertShape = 2;

// A null on either side compares as unequal, even null with null, so a brand without a name
// matches nothing.
bool is(const char *a, const char *b) {
  return a && b && std::strcmp(a, b) == 0;
}

// The ID alone tells the origin: a brand is from the device when one of bits 16 to 31 is set.
// 65535 is a PPD brand, 65536 a device brand; bits above 31 play no part.
bool device_brand(const MediaBrandItem *b) {
  return (static_cast<uint64_t>(b->id) & 0xFFFF0000u) != 0;
}

// The whole text must be a decimal number: "12" passes, while "12a", " 12", "+12" and a value
// beyond 64 bits fail. `*out` may already be written when "12a" is refused, so callers parse into
// a local record that they drop on failure.
bool parse_int(std::string_view text, int64_t *out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Reads "KEY:value,KEY:value" and calls `take` for each pair; false when a
// key or value is empty or too long, the text ends inside a key, or `take`
// refuses a value.
template <typename Take>
bool parse_pairs(std::string_view text, Take take) {
  while (true) {
    std::size_t colon = text.find(':');
    // A trailing comma ends up here: after "ID:1," the remaining text is empty, no colon is found
    // and the whole text is refused.
    if (colon == std::string_view::npos || colon == 0 || colon > kMaxKey) return false;
    std::string_view key = text.substr(0, colon);
    text.remove_prefix(colon + 1);
    // Only a comma ends a value, so a value may hold colons: "NAME:a:b" gives the value "a:b".
    std::size_t comma = text.find(',');
    // Without a comma, `comma` is npos and substr takes the rest of the text as the last value.
    std::string_view value = text.substr(0, comma);
    if (value.empty() || value.size() > kMaxValue || !take(key, value)) return false;
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// Creates the brand record on first use. The calloc leaves both lists and the default and current
// pointers null, which the rest of the code reads as "none". Returns null when memory runs out.
MediaBrand *brand_data(PPDOptions *r) {
  if (!r->media_brand)
    r->media_brand = static_cast<MediaBrand *>(std::calloc(1, sizeof(MediaBrand)));
  return r->media_brand;
}

// A non-null result also guarantees that `store`, its `ppd_opt` and the first brand exist, so
// callers use them without further tests. A record with an empty brand list counts as having no
// brands.
MediaBrand *brands_of(KelpanData *store) {
  return store && store->ppd_opt && store->ppd_opt->media_brand &&
                 store->ppd_opt->media_brand->brand_list
             ? store->ppd_opt->media_brand
             : nullptr;
}

void free_brands(MediaBrandItem *b) {
  while (b) {
    // The link is read before the node is freed, since it lies inside that node.
    MediaBrandItem *next = b->next;
    FreeMediaBrandItem(b);
    b = next;
  }
}

// The text between the first pair of double quotes of a PPD line; false
// when there is none or it is longer than kMaxText (refused whole).
bool quoted(const char *line, std::string *out) {
  std::string_view l = line ? line : "";
  std::size_t open = l.find('"');
  if (open == std::string_view::npos) return false;
  std::size_t close = l.find('"', open + 1);
  if (close == std::string_view::npos) return false;
  std::string_view v = l.substr(open + 1, close - open - 1);
  if (v.size() > kMaxText) return false;
  out->assign(v);
  return true;
}

// The choice of `key` that a brand selects: a PPD brand by its name, a
// device brand through the conversion table.
UIOptionList *choice_of(PPDOptions *r, const char *key, MediaBrandItem *b) {
  // A null brand yields no choice, so callers may pass an unset pointer.
  if (!b) return nullptr;
  if (device_brand(b)) return GetMediaBrandMediaType(r, key, b);
  return FindOptionList(r->items_list, key, b->name);
}

// Copies the malloc'd text into a std::string and frees it at once, so callers have nothing to
// release; a failed conversion becomes an empty string.
std::string brand_text(const MediaBrandItem *b) {
  char *t = ConvertMediaBrandStructToStr(b);
  std::string s = t ? t : "";
  std::free(t);
  return s;
}

// Writes the brands that `include` accepts, in list order, each followed by the number it stored:
// "ID:1,NAME:Plain,WEIGHT:80,SURFACE:0,SHAPE:0,COLOR:0,<0>". The caller owns the result. When no
// brand is accepted the result is null, not an empty text.
char *list_text(PPDOptions *r, bool (*include)(PPDOptions *, MediaBrandItem *, int *)) {
  if (!r || !r->media_brand) return nullptr;
  std::string out;
  for (MediaBrandItem *b = r->media_brand->brand_list; b; b = b->next) {
    int n = 0;
    if (!include(r, b, &n)) continue;
    if (!out.empty()) out += ",";
    out += brand_text(b) + ",<" + std::to_string(n) + ">";
  }
  return out.empty() ? nullptr : dup_text(out);
}

// Lists each brand, even one without a MediaType choice. The number is the choice's disable count;
// with no choice it is 0 for a device brand and -1 for a PPD brand, so a negative number marks a
// PPD brand whose name is not a media type.
bool main_entry(PPDOptions *r, MediaBrandItem *b, int *n) {
  UIOptionList *c = choice_of(r, "MediaType", b);
  *n = c ? c->disable : (device_brand(b) ? 0 : -1);
  return true;
}
bool insert_entry(PPDOptions *, MediaBrandItem *b, int *n) {
  *n = 0;
  return b->shape == kInsertShape;
}
// Unlike the main list, a brand without a choice under this key is left out. `*n` is set only for
// accepted brands, because list_text ignores it for the others.
bool interleaf_entry(PPDOptions *r, MediaBrandItem *b, int *n) {
  UIOptionList *c = choice_of(r, "QXInterleafMediaType", b);
  if (c) *n = c->disable;
  return c != nullptr;
}
bool cover_entry(PPDOptions *r, MediaBrandItem *b, int *n) {
  UIOptionList *c = choice_of(r, "QXPBindCoverMediaType", b);
  if (c) *n = c->disable;
  return c != nullptr;
}

// The member pointer lets one body serve the four current brands. An unset brand gives null;
// otherwise the caller owns the returned text.
char *current_text(PPDOptions *r, MediaBrandItem *MediaBrand::*field) {
  if (!r || !r->media_brand || !(r->media_brand->*field)) return nullptr;
  return dup_text(brand_text(r->media_brand->*field));
}

// The ID is left out because pick has already matched it.
bool same_fields(const MediaBrandItem *a, const MediaBrandItem *b) {
  return is(a->name, b->name) && a->weight == b->weight && a->surface == b->surface &&
         a->shape == b->shape && a->color == b->color;
}

// The brand of the list with the text's ID, or the default when its fields
// differ from the text; `found` is false when no brand has that ID.
MediaBrandItem *pick(MediaBrand *m, const MediaBrandItem &wanted, MediaBrandItem *fallback,
                     bool *found) {
  for (MediaBrandItem *b = m->brand_list; b; b = b->next) {
    // IDs decide first, and the search ends at the first match: a brand with the same ID but, say,
    // another weight gives the fallback, and later brands with that ID are not looked at.
    if (b->id != wanted.id) continue;
    *found = true;
    return same_fields(b, &wanted) ? b : fallback;
  }
  *found = false;
  return nullptr;
}

// Selects the choice of `key` that `brand` stands for (a device brand
// without a mapping selects the item's default).
void select_for(KelpanData *store, const char *key, MediaBrandItem *brand) {
  // The fallback of the main brand may be null, and then the PPD choice stays as it is.
  if (!brand) return;
  PPDOptions *r = store->ppd_opt;
  UIItemsList *item = FindItemsList(r->items_list, key);
  if (!item) return;
  UIOptionList *c = choice_of(r, key, brand);
  UpdatePPDData(store, key, c ? c->key : item->default_option);
}

// Interleaf and cover: like the main brand, without the interleaf rule.
void update_other(KelpanData *store, const char *text, MediaBrandItem *MediaBrand::*current,
                  MediaBrandItem *MediaBrand::*fallback, const char *key) {
  MediaBrand *m = brands_of(store);
  // A category without a default brand cannot be changed, so past this test pick returns a real
  // brand whenever it reports `found`.
  if (!m || !text || !(m->*fallback)) return;
  MediaBrandItem wanted{};
  if (ConvertMediaBrandStrToStruct(text, &wanted) != 0) return;
  bool found = false;
  MediaBrandItem *b = pick(m, wanted, m->*fallback, &found);
  // `wanted` lives on the stack but its name is malloc'd; it is freed only after pick has compared
  // it.
  std::free(wanted.name);
  if (!found) return;
  // The current pointer moves before the choice is selected, so code reached through the selection
  // already sees the new brand.
  m->*current = b;
  // Inserted sheets pass a null key: they have a current brand but no PPD choice to select.
  if (key) select_for(store, key, b);
}

// The last brand with `id`, or the fallback.
MediaBrandItem *last_with_id(MediaBrand *m, int64_t id, MediaBrandItem *fallback) {
  MediaBrandItem *found = nullptr;
  for (MediaBrandItem *b = m->brand_list; b; b = b->next)
    if (b->id == id) found = b;
  return found ? found : fallback;
}

}  // namespace

extern "C" {

TELV_EXPORT void FreeMediaBrandItem(MediaBrandItem *brand) {
  if (!brand) return;
  std::free(brand->name);
  std::free(brand);
}

TELV_EXPORT int ConvertMediaBrandStrToStruct(const char *text, MediaBrandItem *brand) {
  if (!text || !brand) return 1;
  // Parsing fills a local record, so `*brand` stays untouched on failure. Fields the text does not
  // mention stay 0.
  MediaBrandItem b{};
  std::string name;
  bool ok = parse_pairs(text, [&](std::string_view key, std::string_view value) {
    if (key == "NAME") {
      name.assign(value);
      return true;
    }
    int64_t *field = key == "ID"        ? &b.id
                     : key == "WEIGHT"  ? &b.weight
                     : key == "SURFACE" ? &b.surface
                     : key == "SHAPE"   ? &b.shape
                     : key == "COLOR"   ? &b.color
                                        : nullptr;
    // Unknown keys are skipped without looking at their value, while a known key with a malformed
    // number refuses the whole text. If a key occurs twice, the last value wins.
    return !field || parse_int(value, field);
  });
  if (!ok) return 1;
  // On success the record owns this copy, and the caller has to free it. A name already held by
  // `*brand` is overwritten without being freed, so pass a fresh record.
  b.name = dup_text(name);
  if (!b.name) return 1;
  *brand = b;
  brand->next = nullptr;
  return 0;
}

TELV_EXPORT int ConvertMediaBrandConvListStrToStruct(const char *text, MediaBrandConv *entry) {
  if (!text || !entry) return 1;
  MediaBrandConv c{};
  std::string name;
  bool ok = parse_pairs(text, [&](std::string_view key, std::string_view value) {
    if (key == "NAME") {
      name.assign(value);
      return true;
    }
    // Each bit in `present` records that the entry sets that condition, which keeps "SURFACE:0"
    // (surface must be 0) apart from no SURFACE at all (any surface). GetMediaBrandMediaType tests
    // the same bits, so the two must change together.
    static constexpr struct {
      std::string_view key;
      int64_t flag;
      int64_t MediaBrandConv::*field;
    } kFields[] = {{"WEIGHTMIN", 1, &MediaBrandConv::min_weight},
                   {"WEIGHTMAX", 2, &MediaBrandConv::max_weight},
                   {"SURFACE", 4, &MediaBrandConv::surface},
                   {"SHAPE", 8, &MediaBrandConv::shape},
                   {"COLOR", 16, &MediaBrandConv::color}};
    for (const auto &f : kFields) {
      if (key != f.key) continue;
      if (!parse_int(value, &(c.*f.field))) return false;
      // With WEIGHTMIN and SHAPE given, `present` becomes 1 + 8 = 9, and only those two conditions
      // are tested later.
      c.present |= f.flag;
    }
    return true;
  });
  if (!ok) return 1;
  c.name = dup_text(name);
  if (!c.name) return 1;
  *entry = c;
  entry->next = nullptr;
  return 0;
}

TELV_EXPORT char *ConvertMediaBrandStructToStr(const MediaBrandItem *b) {
  if (!b) return nullptr;
  char numbers[5][32];
  const int64_t values[5] = {b->id, b->weight, b->surface, b->shape, b->color};
  // 32 bytes hold the longest 64-bit number, 19 digits with a sign and the terminator. The order
  // of `values` must agree with the indexes used below, where NAME comes between the ID and the
  // weight.
  for (int i = 0; i < 5; ++i) std::snprintf(numbers[i], sizeof numbers[i], "%" PRId64, values[i]);
  std::string s = std::string("ID:") + numbers[0] + ",NAME:" + (b->name ? b->name : "") +
                  ",WEIGHT:" + numbers[1] + ",SURFACE:" + numbers[2] + ",SHAPE:" + numbers[3] +
                  ",COLOR:" + numbers[4];
  return dup_text(s);
}

TELV_EXPORT int AddMediaBrand(PPDOptions *record, const char *text) {
  if (!record || !text) return 1;
  auto *b = static_cast<MediaBrandItem *>(std::calloc(1, sizeof(MediaBrandItem)));
  if (!b) return 1;
  MediaBrand *m = brand_data(record);
  // Only the node is freed here, because a failed conversion has not given it a name.
  if (!m || ConvertMediaBrandStrToStruct(text, b) != 0) {
    std::free(b);
    return 1;
  }
  // Appending keeps the order of arrival, and that is what keeps PPD brands ahead of device brands
  // as long as they are added first.
  MediaBrandItem **tail = &m->brand_list;
  while (*tail) tail = &(*tail)->next;
  *tail = b;
  return 0;
}

TELV_EXPORT int AddMediaBrandConvList(PPDOptions *record, const char *text) {
  if (!record || !text) return 1;
  auto *c = static_cast<MediaBrandConv *>(std::calloc(1, sizeof(MediaBrandConv)));
  if (!c) return 1;
  MediaBrand *m = brand_data(record);
  if (!m || ConvertMediaBrandConvListStrToStruct(text, c) != 0) {
    std::free(c);
    return 1;
  }
  MediaBrandConv **tail = &m->conv_list;
  while (*tail) tail = &(*tail)->next;
  *tail = c;
  return 0;
}

TELV_EXPORT int SetMediaBrand(PPDOptions *record, const char *line) {
  std::string text;
  return quoted(line, &text) ? AddMediaBrand(record, text.c_str()) : 1;
}

TELV_EXPORT int SetMediaBrandConvList(PPDOptions *record, const char *line) {
  std::string text;
  return quoted(line, &text) ? AddMediaBrandConvList(record, text.c_str()) : 1;
}

// Needs the brand list and the MediaType item; the interleaf and cover items are optional. Returns
// 0 even when no brand matched, which leaves the pointers in question null.
TELV_EXPORT int initMediaBrand(PPDOptions *record) {
  if (!record || !record->media_brand || !record->media_brand->brand_list) return 1;
  UIItemsList *media = FindItemsList(record->items_list, "MediaType");
  if (!media) return 1;
  MediaBrand *m = record->media_brand;
  UIItemsList *interleaf = FindItemsList(record->items_list, "QXInterleafMediaType");
  UIItemsList *cover = FindItemsList(record->items_list, "QXPBindCoverMediaType");
  // Stops at the first device brand, so defaults come only from PPD brands and outlive a rebuild
  // of the device part.
  for (MediaBrandItem *b = m->brand_list; b && !device_brand(b); b = b->next) {
    // The first match wins, and a default already set is kept together with its current brand, so
    // a second call does not undo a selection.
    if (!m->default_brand && is(b->name, media->default_option))
      m->default_brand = m->current_brand = b;
    if (!m->default_insert && b->shape == kInsertShape) m->default_insert = m->current_insert = b;
    if (interleaf && !m->default_interleaf && is(b->name, interleaf->default_option))
      m->default_interleaf = m->current_interleaf = b;
    if (cover && !m->default_cover && is(b->name, cover->default_option))
      m->default_cover = m->current_cover = b;
    if (m->default_brand && m->default_insert && m->default_interleaf && m->default_cover) break;
  }
  return 0;
}

TELV_EXPORT UIOptionList *GetMediaBrandMediaType(PPDOptions *record, const char *key,
                                                 MediaBrandItem *b) {
  if (!record || !record->media_brand || !b) return nullptr;
  // The first entry whose conditions all hold decides. If its name is not a choice of `key`, the
  // result is null and later entries are not tried, so the order of the table matters.
  for (MediaBrandConv *c = record->media_brand->conv_list; c; c = c->next) {
    // Both weight limits are inclusive: with a minimum of 60 and a maximum of 90, weights 60 and
    // 90 pass while 59 and 91 go on to the next entry.
    if ((c->present & 1) && c->min_weight > b->weight) continue;
    if ((c->present & 2) && c->max_weight < b->weight) continue;
    if ((c->present & 4) && c->surface != b->surface) continue;
    if ((c->present & 8) && c->shape != b->shape) continue;
    if ((c->present & 16) && c->color != b->color) continue;
    return FindOptionList(record->items_list, key, c->name);
  }
  return nullptr;
}

TELV_EXPORT char *MakeMediaBrandListChar(PPDOptions *r) {
  return list_text(r, main_entry);
}
TELV_EXPORT char *MakeInsertMediaBrandListChar(PPDOptions *r) {
  return list_text(r, insert_entry);
}
TELV_EXPORT char *MakeInterleafMediaBrandListChar(PPDOptions *r) {
  return list_text(r, interleaf_entry);
}
TELV_EXPORT char *MakePBindCoverMediaBrandListChar(PPDOptions *r) {
  return list_text(r, cover_entry);
}
TELV_EXPORT char *MakeMediaBrandChar(PPDOptions *r) {
  return current_text(r, &MediaBrand::current_brand);
}
TELV_EXPORT char *MakeInsertMediaBrandChar(PPDOptions *r) {
  return current_text(r, &MediaBrand::current_insert);
}
TELV_EXPORT char *MakeInterleafMediaBrandChar(PPDOptions *r) {
  return current_text(r, &MediaBrand::current_interleaf);
}
TELV_EXPORT char *MakePBindCoverMediaBrandChar(PPDOptions *r) {
  return current_text(r, &MediaBrand::current_cover);
}

// The elementary step of the interleaf rule: while the rule holds, adds
// `delta` to the count of (QXInterleafSheet, True). The model itself keeps
// this rule's mark with the other built-in device rules, which apply it
// once while it holds and withdraw it once when it stops holding, so that
// nested changes of the brand, the media type and the select-by mode can
// never apply it twice.
TELV_EXPORT void ChkMediaBrandInterleafSheet(KelpanData *store, int delta) {
  if (media_brand_interleaf_holds(store)) MarkDisableOpt(store, "QXInterleafSheet", "True", delta);
}

TELV_EXPORT void UpdateMediaBrand(KelpanData *store, const char *text) {
  MediaBrand *m = brands_of(store);
  if (!m || !text) return;
  MediaBrandItem wanted{};
  if (ConvertMediaBrandStrToStruct(text, &wanted) != 0) return;
  bool found = false;
  MediaBrandItem *b = pick(m, wanted, m->default_brand, &found);
  std::free(wanted.name);
  // An unknown ID leaves the current brand and the media type alone.
  if (found) {
    m->current_brand = b;
    select_for(store, "MediaType", b);
  }
  // The interleaf rule follows the new brand.
  refresh_device_rules(store);
}

TELV_EXPORT void UpdateInsertMediaBrand(KelpanData *store, const char *text) {
  update_other(store, text, &MediaBrand::current_insert, &MediaBrand::default_insert, nullptr);
}

TELV_EXPORT void UpdateInterleafMediaBrand(KelpanData *store, const char *text) {
  update_other(store, text, &MediaBrand::current_interleaf, &MediaBrand::default_interleaf,
               "QXInterleafMediaType");
}

TELV_EXPORT void UpdatePBindCoverMediaBrand(KelpanData *store, const char *text) {
  update_other(store, text, &MediaBrand::current_cover, &MediaBrand::default_cover,
               "QXPBindCoverMediaType");
}

// The reverse of UpdateMediaBrand: the media type is already chosen and the main brand follows it,
// so no choice is selected here.
TELV_EXPORT void UpdateMediaBrandWithCurrMediaType(KelpanData *store, int mode) {
  MediaBrand *m = brands_of(store);
  if (!m) return;
  UIOptionList *c = FindCurrOption(store->ppd_opt->items_list, "MediaType");
  // In mode 1 a media type that constraints disable does not move the brand; in other modes it
  // does.
  if (!c || (mode == 1 && c->disable != 0)) return;
  // The default brand stands when no brand is named like the current choice. Of several with that
  // name the first is taken.
  MediaBrandItem *b = m->default_brand;
  for (MediaBrandItem *x = m->brand_list; x; x = x->next) {
    if (is(x->name, c->key)) {
      b = x;
      break;
    }
  }
  m->current_brand = b;
  refresh_device_rules(store);
}

TELV_EXPORT void FreeMediaBrandList(PPDOptions *record, int device_only) {
  if (!record || !record->media_brand) return;
  MediaBrand *m = record->media_brand;
  // `cut` points at the link that leads to the first node to free, so clearing it ends the list
  // properly, whether that link is the list head or the `next` of the last PPD brand. With
  // `device_only`, everything behind the first device brand goes too.
  MediaBrandItem **cut = &m->brand_list;
  if (device_only)
    while (*cut && !device_brand(*cut)) cut = &(*cut)->next;
  // No current or default brand may point into what is freed.
  for (MediaBrandItem *b = *cut; b; b = b->next) {
    for (MediaBrandItem **ref :
         {&m->default_brand, &m->current_brand, &m->default_insert, &m->current_insert,
          &m->default_interleaf, &m->current_interleaf, &m->default_cover, &m->current_cover})
      if (*ref == b) *ref = nullptr;
  }
  free_brands(*cut);
  *cut = nullptr;
}

TELV_EXPORT void FreeMediaBrandConvList(PPDOptions *record) {
  if (!record || !record->media_brand) return;
  MediaBrandConv *c = record->media_brand->conv_list;
  while (c) {
    MediaBrandConv *next = c->next;
    std::free(c->name);
    std::free(c);
    c = next;
  }
  record->media_brand->conv_list = nullptr;
}

TELV_EXPORT void FreeMediaBrand(PPDOptions *record) {
  if (!record || !record->media_brand) return;
  // The lists go first, since their heads are stored in the record freed below.
  FreeMediaBrandList(record, 0);
  FreeMediaBrandConvList(record);
  std::free(record->media_brand);
  record->media_brand = nullptr;
}

// Replaces the device brands by those in `text` and keeps the PPD brands; a null text just removes
// the device brands. Fails only when there is no brand list to start from.
TELV_EXPORT int RemakeMediaBrandList(PPDOptions *record, const char *text) {
  if (!record || !record->media_brand || !record->media_brand->brand_list) return 1;
  MediaBrand *m = record->media_brand;
  struct Current {
    MediaBrandItem *MediaBrand::*current;
    MediaBrandItem *MediaBrand::*fallback;
    bool main;
    bool device = false;
    bool set = false;
    int64_t id = 0;
  } currents[] = {{&MediaBrand::current_brand, &MediaBrand::default_brand, true},
                  {&MediaBrand::current_insert, &MediaBrand::default_insert, false},
                  {&MediaBrand::current_interleaf, &MediaBrand::default_interleaf, false},
                  {&MediaBrand::current_cover, &MediaBrand::default_cover, false}};
  // The IDs of the current brands are saved before anything is freed, because FreeMediaBrandList
  // clears pointers to device brands and their nodes are gone afterwards.
  for (Current &c : currents) {
    MediaBrandItem *b = m->*c.current;
    c.set = b != nullptr;
    c.device = b && device_brand(b);
    c.id = b ? b->id : 0;
  }
  FreeMediaBrandList(record, 1);
  if (text) {
    std::string_view rest = text;
    constexpr std::string_view kSplit = ",ID:";
    while (!rest.empty()) {
      // Brands are separated by the same comma as their fields, so a new one is recognised by
      // ",ID:". "ID:65537,NAME:A,ID:65538,NAME:B" gives the pieces "ID:65537,NAME:A" and
      // "ID:65538,NAME:B".
      std::size_t next = rest.find(kSplit);
      std::string_view piece = rest.substr(0, next);
      // An overlong piece ends the reading; brands added before it stay in the list.
      if (piece.size() > kMaxText) break;
      // The result is ignored on purpose of the loop: a piece that does not parse adds nothing and
      // the next one is still read.
      AddMediaBrand(record, std::string(piece).c_str());
      if (next == std::string_view::npos) break;
      // Drops the comma but keeps "ID:", which the next piece needs as its first key.
      rest.remove_prefix(next + 1);
    }
  }
  for (const Current &c : currents) {
    // A current PPD brand was not freed and its pointer is still valid, so only device brands are
    // looked up again.
    if (!c.device || (!c.main && !c.set)) continue;
    // A brand the device no longer reports gives way to the default, which may be null.
    m->*c.current = last_with_id(m, c.id, m->*c.fallback);
  }
  return 0;
}

TELV_EXPORT int UpdateMediaBrandList(KelpanData *store, const char *text) {
  if (!brands_of(store)) return 1;
  int result = RemakeMediaBrandList(store->ppd_opt, text);
  // The rebuild can change the main brand and with it the shape that the interleaf rule tests, so
  // the rules are refreshed afterwards.
  refresh_device_rules(store);
  return result;
}

}  // extern "C"

namespace telv::panel {

// True while the main brand has the insert shape and QXSelectBy is "PaperType"; without brands or
// a current brand it is false.
bool media_brand_interleaf_holds(KelpanData *store) {
  MediaBrand *m = brands_of(store);
  return m && m->current_brand && m->current_brand->shape == kInsertShape &&
         is(FindCurrOpt(store->ppd_opt->items_list, "QXSelectBy"), "PaperType");
}

// Writes each brand as "name<count>", joined by commas, for example "Plain<0>,Tab<1>". Unlike the
// lists above, it takes the number from device_option_count, not from the choice's disable count.
// The caller frees the text.
char *media_brand_conflict_list(KelpanData *store, const char *key) {
  MediaBrand *m = brands_of(store);
  if (!m) return nullptr;
  PPDOptions *r = store->ppd_opt;
  std::string out;
  for (MediaBrandItem *b = m->brand_list; b; b = b->next) {
    // A device brand stands for the choice it maps to (none: 0), a PPD
    // brand for the choice of its name.
    const char *choice = b->name;
    if (device_brand(b)) {
      UIOptionList *c = GetMediaBrandMediaType(r, key, b);
      choice = c ? c->key : nullptr;
    }
    int n = choice ? device_option_count(r->items_list, key, choice) : 0;
    if (!out.empty()) out += ",";
    out += std::string(b->name ? b->name : "") + "<" + std::to_string(n) + ">";
  }
  return dup_text(out);
}

}  // namespace telv::panel
