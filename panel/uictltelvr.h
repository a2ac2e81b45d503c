/*
 * libuictltelvr: print-settings panel for TELV printers.
 *
 * A panel host program loads this library to edit the settings of one CUPS
 * queue. The option store (KelpanData) lists the CUPS queues, reads the
 * current queue's PPD file into an option model, applies the options the
 * user stored for the queue with lpoptions, and from then on reaches every
 * option through a 32-bit option ID. Values cross the interface as text:
 *
 *   KelpanData *store = kelpanNew(NULL);           // the user's default queue
 *   char *v = kelpanGetData(store, ID_PAGESIZE);   // "A4:A3<0>,A4<0>,A5<1>"
 *   char *changed = kelpanSetData(store, ID_PAGESIZE, "A3"); // "1,..." or NULL
 *   free(v); free(changed);
 *   kelpanDestroy(store);
 *
 * A value string has the form current:choice<n>,choice<n> where n is the
 * number of active constraints that disable the choice (0: selectable). A set
 * returns the IDs of every option whose value or enabled state changed,
 * joined by ",", or NULL when nothing changed. Every returned text is newly
 * allocated with malloc; the caller frees it (free or MemFree).
 *
 * The library never changes process-wide state of its host: no locale, no
 * text domain, no exit. All state is owned by the one store that the host
 * (or the controller) keeps in g_kelpan_data; it is used from one thread.
 */
#ifndef TELV_PANEL_UICTLTELVR_H
#define TELV_PANEL_UICTLTELVR_H

#include <stdint.h>

#include "common/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Option model read from the PPD file.
 * ------------------------------------------------------------------------- */

/* UI types of an item. */
enum { UI_TYPE_OTHER = 0, UI_TYPE_PICKONE = 1, UI_TYPE_PICKMANY = 2, UI_TYPE_BOOLEAN = 3 };

/* One constraint entry: selecting the owning choice disables (key, option).
 * An option beginning with "###" stands for every choice of the key. */
typedef struct UIConstList {
  char *key;
  char *option; /* may be empty or NULL */
  struct UIConstList *next;
} UIConstList;

/* A conflict or change-default rule of a choice. */
typedef struct UIExtRule {
  UIConstList *conditions; /* the other key/choice pairs of the rule */
  UIConstList *targets;
  struct UIExtRule *next;
} UIExtRule;

/* One choice of a UI item. */
typedef struct UIOptionList {
  char *key;       /* keyword, such as "A4" */
  char *text;      /* translation text, "" when the line has none */
  int32_t disable; /* active constraints that disable this choice */
  int32_t num_uiconst;
  UIConstList *uiconst;
  UIExtRule *uiconflict; /* from *%QXUIConflict: and *cupsUIConstraints */
  UIExtRule *uichgdef;   /* from *%QXUIChangeDefault: */
  struct UIOptionList *next;
} UIOptionList;

/* One PPD main keyword that the panel knows. */
typedef struct UIItemsList {
  int32_t type; /* UI_TYPE_* */
  char *name;   /* spelled as in items_table */
  char *string; /* translation text of the *OpenUI line, or NULL */
  char *default_option;
  char *new_option; /* pending value during UpdateCurrOption, else NULL */
  UIOptionList *current_option;
  int32_t num_options;
  UIOptionList *opt_lists;
  struct UIItemsList *next;
} UIItemsList;

/* A named value from *%QXUIValue: and similar lines. */
typedef struct UIValueList {
  char *key;
  char *value;
  int32_t flag; /* 1 when the defining line carries "True" after the value */
  struct UIValueList *next;
} UIValueList;

/* Widths of the text fields of the job account record. */
#define JOBACCOUNT_ID_SIZE 12
#define JOBACCOUNT_PASSWD_SIZE 8
#define JOBACCOUNT_TEXT_SIZE 128
#define JOBACCOUNT_SECURED_SIZE 36

/* One overlay form stored on the device. */
typedef struct FormList {
  char *handle;
  char *name;
  char *date;
  char *color;
  int32_t state; /* 0 when read; above 0: the form cannot be used */
  struct FormList *next;
} FormList;

/* Job accounting, user authentication, secured, box, hold and form
 * settings. Text fields are zero-filled buffers; the *_read fields keep the
 * values found when the model was built. */
typedef struct JobAccount {
  int32_t show_account;                       /* job accounting on (1011) */
  char id[JOBACCOUNT_ID_SIZE];                /* up to 9 characters (1012) */
  char passwd[JOBACCOUNT_PASSWD_SIZE];        /* up to 7 characters (1013) */
  char usr_password[JOBACCOUNT_TEXT_SIZE];    /* 1128 */
  char secured_docname[JOBACCOUNT_TEXT_SIZE]; /* 1008 */
  char usr_name[JOBACCOUNT_TEXT_SIZE];        /* 1009, 1127 */
  char usr_name_read[JOBACCOUNT_TEXT_SIZE];
  char secured_passwd[JOBACCOUNT_SECURED_SIZE]; /* up to 7 characters (1010) */
  char secured_passwd_read[JOBACCOUNT_SECURED_SIZE];
  int32_t docname_kind;                   /* 1004 */
  int32_t hold_docname_kind;              /* 1076 */
  char box_docname[JOBACCOUNT_TEXT_SIZE]; /* 1005 */
  int32_t box_num;                        /* 1006 */
  int32_t disable_bw;                     /* 1025 */
  int32_t show_disable_bw;                /* 1026 */
  int32_t show_account_read;
  char id_read[JOBACCOUNT_ID_SIZE];
  char passwd_read[JOBACCOUNT_PASSWD_SIZE];
  char form_handle[JOBACCOUNT_TEXT_SIZE]; /* 1067 */
  struct FormList *form_list;
  char overlay_filename[JOBACCOUNT_TEXT_SIZE]; /* 1066 */
  char hold_docname[JOBACCOUNT_TEXT_SIZE];     /* 1075 */
  int32_t support_jobaccount;                  /* 1124 */
  int32_t support_userauth;                    /* 1125 */
  int32_t support_secured;
  int32_t use_userauth; /* 1126 */
  int32_t use_userauth_read;
  /* As read; as wide as the live fields they restore. */
  char usr_name_auth_read[JOBACCOUNT_TEXT_SIZE];
  char usr_password_read[JOBACCOUNT_TEXT_SIZE];
} JobAccount;

/* Fax settings, created when the print language is FAX. */
#define FAX_SHORT_SIZE 6
#define FAX_SENDER_SIZE 100
typedef struct FaxSetting {
  char send_time[FAX_SHORT_SIZE]; /* default "0_00" */
  char outside_line_number[FAX_SHORT_SIZE];
  char sender[FAX_SENDER_SIZE];
  char outside_line_intra[FAX_SHORT_SIZE];
  char outside_line_ngn[FAX_SHORT_SIZE];
  char outside_line_ngn_mynumber[FAX_SHORT_SIZE];
  char outside_line_voip[FAX_SHORT_SIZE];
} FaxSetting;

/* The job note buffer: note (97 bytes) then details (385 bytes). */
#define JOBNOTE_NOTE_SIZE 97
#define JOBNOTE_DETAILS_SIZE 385
#define JOBNOTE_SIZE (JOBNOTE_NOTE_SIZE + JOBNOTE_DETAILS_SIZE)

#define MULTIPUNCH_SIZE 16
#define JOBRESULT_ADDRESS_SIZE 256

/* A media brand: a paper product of the PPD (its name is a MediaType
 * choice) or of the device (an ID with any of the bits 16 to 31 set). */
typedef struct MediaBrandItem {
  int64_t id;
  char *name;
  int64_t weight;
  int64_t surface;
  int64_t shape; /* 2: a sheet for insertion */
  int64_t color;
  struct MediaBrandItem *next;
} MediaBrandItem;

/* Maps device brands to a media type: the first entry whose present
 * conditions all hold gives the choice `name`. */
typedef struct MediaBrandConv {
  int64_t present; /* bit 0 min weight, 1 max weight, 2 surface, 3 shape, 4 colour */
  char *name;
  int64_t min_weight;
  int64_t max_weight;
  int64_t surface;
  int64_t shape;
  int64_t color;
  struct MediaBrandConv *next;
} MediaBrandConv;

/* The brand lists of a model; the eight brands point into brand_list (or
 * are NULL) and are kept valid when the device brands are replaced. */
typedef struct MediaBrand {
  MediaBrandItem *default_brand;
  MediaBrandItem *current_brand;
  MediaBrandItem *default_insert;
  MediaBrandItem *current_insert;
  MediaBrandItem *default_interleaf;
  MediaBrandItem *current_interleaf;
  MediaBrandItem *default_cover;
  MediaBrandItem *current_cover;
  MediaBrandItem *brand_list;
  MediaBrandConv *conv_list;
} MediaBrand;

/* Print languages. */
enum {
  PRINT_LANG_OTHER = 0,
  PRINT_LANG_TELV4 = 1,
  PRINT_LANG_PS3 = 2,
  PRINT_LANG_ZELT = 3,
  PRINT_LANG_YBN2 = 4,
  PRINT_LANG_FAX = 5
};

/* The option model of the current printer. */
typedef struct PPDOptions {
  char *model_name;
  int32_t printer_type; /* print language, PRINT_LANG_* (1014) */
  int32_t max_copies;   /* 1017 */
  int32_t color_mode;   /* 1, 0 or -1 (1015) */
  int32_t items_num;
  int32_t selectby;     /* 0 none, 1 input slot, 2 media type (1002) */
  int32_t gutter_value; /* 1007 */
  double gutter_value_d;
  int32_t startnum_value;   /* default 1 (1021) */
  int32_t max_gutter_value; /* 1019 */
  double max_gutter_value_d;
  int32_t max_boxid;      /* 1018 */
  int32_t max_docname;    /* 1020 */
  int32_t list_mediatype; /* 1022 */
  int32_t list_pagesize;  /* 1079 */
  int32_t us_type;        /* 1032 */
  int32_t inputslot_tbl;  /* 1033 */
  JobAccount *job_account;
  UIItemsList *items_list;
  int32_t icon_pictid;    /* default -1 (1028) */
  int32_t enable_finish;  /* default -1 (1029) */
  int32_t enable_input;   /* default -1 (1030) */
  int32_t enable_quality; /* default -1 (1031) */
  int32_t ui_conf_flag;
  int32_t summary_flag;
  UIValueList *uivalue;
  int32_t custom_size;
  int32_t duplex_valuetype; /* 1 True/False, 2 None/DuplexNoTumble/DuplexTumble */
  int32_t shift_start_type; /* 1034 */
  int32_t shift_upwards;    /* 1035 */
  double shift_upwards_d;
  int32_t shift_right; /* 1036 */
  double shift_right_d;
  int32_t shift_front_long; /* 1037 */
  double shift_front_long_d;
  int32_t shift_front_short; /* 1038 */
  double shift_front_short_d;
  int32_t shift_back_long; /* 1039 */
  double shift_back_long_d;
  int32_t shift_back_short; /* 1040 */
  double shift_back_short_d;
  char *job_note;            /* JOBNOTE_SIZE bytes, or NULL (1041, 1042) */
  int32_t offset_num;        /* default 1 (1043) */
  double gutter_shift_num_d; /* 1045 */
  double tab_shift_d;        /* default 12.7 (1047) */
  struct MediaBrand *media_brand;
  char *drv_root_path; /* 1048 */
  UIItemsList *profile_items;
  char *insert_pos;                      /* 1064 */
  char *insert_pos_paper_source;         /* 1099 */
  char *insert_pos_printon;              /* 1100 */
  char *tab_insert_pos;                  /* 1065 */
  char *tab_insert_pos_paper_source;     /* 1101 */
  char *tab_insert_pos_printon;          /* 1102 */
  int32_t tab_insert_multi_paper_number; /* 1113 */
  char *tab_insert_multi_paper_source;   /* 1114 */
  char *tab_insert_multi_paper_type;     /* 1115 */
  double insert_tab_shift_d;             /* default 12.7 (1063) */
  double adjust_trim_d;                  /* 1069 */
  double adjust_fore_trim_d;             /* 1088 */
  double adjust_top_bottom_trim_d;       /* 1089 */
  double pbind_fore_trim_d;              /* 1094 */
  double pbind_top_bottom_trim_d;        /* 1095 */
  FaxSetting *fax_setting;
  char *feed_paper_name;           /* 1090 */
  char *bin_name;                  /* 1103 */
  char *bin_name_array;            /* 1104 */
  int32_t stack_copies_num;        /* default 1 (1096) */
  int32_t saddle_press_adjust;     /* 1105 */
  int32_t list_special_print_mode; /* 1106 */
  char *pcfilename;                /* 1108 */
  char multi_punch[MULTIPUNCH_SIZE];
  int32_t booklet_offset;
  int32_t dl_custom_profile;
  int32_t tbl_duplex;                                     /* 303 */
  char *manufacturer;                                     /* 1109 */
  char *nickname;                                         /* 1110 */
  char *pdl_type;                                         /* 1111 */
  char *printer_icon_path;                                /* 1112 */
  int32_t saddle_fold_sheets_num;                         /* default 1 (1130) */
  char *account_name;                                     /* 1131 */
  int32_t value_1132;                                     /* default 11 (1132) */
  char *carbon_copy_input_slot;                           /* 1133 */
  char job_result_notice_address[JOBRESULT_ADDRESS_SIZE]; /* 1134 */
  struct DeviceRuleMarks *device_rule_marks; /* built-in rule marks now applied (internal) */
} PPDOptions;

/* ---------------------------------------------------------------------------
 * The four CUPS option sets.
 * ------------------------------------------------------------------------- */

typedef struct CupsOptVal {
  char *option;
  char *value;
  struct CupsOptVal *next;
} CupsOptVal;

typedef struct CupsCommonOptions {
  CupsOptVal *option;
} CupsCommonOptions;

typedef struct CupsImageOptions {
  CupsOptVal *option;
  int32_t img_reso_scale; /* 0 ppi, 1 scaling, 2 natural-scaling */
} CupsImageOptions;

typedef struct CupsTextOptions {
  CupsOptVal *option;
  int32_t margin_on;
  int32_t reserved;
} CupsTextOptions;

typedef struct CupsHPGLOptions {
  CupsOptVal *option;
} CupsHPGLOptions;

typedef struct CupsOptions {
  CupsCommonOptions *common;
  CupsImageOptions *image;
  CupsTextOptions *text;
  CupsHPGLOptions *hpgl;
} CupsOptions;

/* ---------------------------------------------------------------------------
 * The option store.
 * ------------------------------------------------------------------------- */

struct SaveOptions; /* dialog snapshots, owned by the controller */

typedef struct KelpanData {
  int32_t printer_num;
  int32_t update;
  char **printer_names;
  char *ppd_path;
  char *file_name;
  char *curr_printer; /* points into printer_names */
  char *update_option;
  CupsOptions *cups_opt;
  PPDOptions *ppd_opt;
  struct SaveOptions *save_data;
} KelpanData;

TELV_EXPORT extern KelpanData *g_kelpan_data;

/* ---------------------------------------------------------------------------
 * Option IDs and their tables.
 * ------------------------------------------------------------------------- */

typedef struct IDInfo {
  int32_t id;
  const char *name;
} IDInfo;

typedef struct IDKeyInfo {
  int32_t id;
  const char *key;
} IDKeyInfo;

#define ID_PPD_OPTION 0
#define ID_PAGESIZE 1
#define ID_MEDIATYPE 2
#define ID_INPUTSLOT 3
#define ID_DUPLEX 5
#define ID_BOOKLET 6
#define ID_BINDEDGE 7
#define ID_COLLATE 9
#define ID_RESOLUTION 16
#define ID_QXCOLORMODE 17
#define ID_PPD_OPTION_BOTTOM 337
#define ID_DEVICE_INFO 1000
#define ID_DEVICE_INFO_BOTTOM 1135
#define ID_COMMON_OPTION 2000
#define ID_QXCOPIES 2001
#define ID_NUMBER_UP 2005
#define ID_PRINTERNAME 2011
#define ID_FILTER 2012
#define ID_COMMON_OPTION_BOTTOM 2017
#define ID_IMAGE_OPTION 2100
#define ID_IMAGE_OPTION_BOTTOM 2108
#define ID_TEXT_OPTION 2200
#define ID_TEXT_OPTION_BOTTOM 2210
#define ID_HPGL_OPTION 2300
#define ID_HPGL_OPTION_BOTTOM 2304
#define ID_BOTTON_EVENT 2500
#define ID_BOTTON_EVENT_BOTTOM 2508
#define ID_KEYVALUE 3000

#define G_IDS_COUNT 499
#define ITEMS_TABLE_COUNT 337
#define IDKEY_DEV_OPTION_COUNT 121

/* {ID, ID name}: every option ID that has a name. */
TELV_EXPORT extern const IDInfo g_IDs[G_IDS_COUNT];
/* PPD main keyword of PPD ID n at position n - 1, closed by NULL. */
TELV_EXPORT extern const char *const items_table[ITEMS_TABLE_COUNT];
/* {device-information ID, option key or NULL}, closed by ID -1. */
TELV_EXPORT extern const IDKeyInfo IDKeyDevOptionTbl[IDKEY_DEV_OPTION_COUNT];
/* Keys of the CUPS option IDs, each closed by NULL. */
TELV_EXPORT extern const char *const items_table_common[11];
TELV_EXPORT extern const char *const items_table_image[7];
TELV_EXPORT extern const char *const items_table_text[9];
TELV_EXPORT extern const char *const items_table_hpgl[4];
TELV_EXPORT extern const int32_t items_table_common_num;
TELV_EXPORT extern const int32_t items_table_image_num;
TELV_EXPORT extern const int32_t items_table_text_num;
TELV_EXPORT extern const int32_t items_table_hpgl_num;
/* Options whose values are decimal numbers written with the locale's
 * decimal separator; closed by NULL. */
TELV_EXPORT extern const char *const comma_chg_opt_name[8];

/* Vocabulary of the CUPS option sets; each closed by NULL. */
typedef struct NupTextValue {
  const char *text;
  const char *value;
} NupTextValue;
TELV_EXPORT extern const NupTextValue NupTextValue_table[7];
TELV_EXPORT extern const char *const g_banner_option[8];
TELV_EXPORT extern const char *const g_filter_options[5];
TELV_EXPORT extern const char *const g_position_options[10];
TELV_EXPORT extern const char *const g_pageset_options[5];

/* ---------------------------------------------------------------------------
 * Store API (the controller and the panel host call these).
 * ------------------------------------------------------------------------- */

/* Creates a store for the user's default CUPS queue; `file` (may be NULL) is
 * the file to print. NULL when CUPS has no queue or the PPD is unreadable. */
TELV_EXPORT KelpanData *kelpanNew(const char *file);
/* (Re)builds the option model of the current printer: 0 or -1. */
TELV_EXPORT int kelpanInitOptions(KelpanData *store);
/* Frees the option model (and deletes the PPD copy); the store stays. */
TELV_EXPORT void kelpanFreeOptions(KelpanData *store);
/* Frees everything, the store included. NULL: nothing. */
TELV_EXPORT void kelpanDestroy(KelpanData *store);
/* Sets option `id` from text; returns the IDs that changed, or NULL. */
TELV_EXPORT char *kelpanSetData(KelpanData *store, int id, const char *value);
/* The text of option `id` (newly allocated), or NULL. */
TELV_EXPORT char *kelpanGetData(KelpanData *store, int id);
/* A copy of the UI value `name`; with NULL name all UI values as
 * name=value joined by ",". */
TELV_EXPORT char *kelpanGetValue(KelpanData *store, const char *name);
/* Changes one UI value; returns the IDs that changed, or NULL. */
TELV_EXPORT char *kelpanSetValue(KelpanData *store, const char *name, const char *value);
/* A copy of the option key of an ID, or NULL. */
TELV_EXPORT char *kelpanIDtoKey(int id);
TELV_EXPORT char *kelpanGetDevOptionConflict(KelpanData *store, int id);
TELV_EXPORT char *kelpanGetFuncVerConflict(KelpanData *store, int id);
/* Drops the change-default rules of every choice until the next rebuild. */
TELV_EXPORT void kelpanDeleteChangeDefault(KelpanData *store);
TELV_EXPORT char *kelpan_util_strcpy(char *dst, const char *src);
TELV_EXPORT char *kelpan_util_strcat(char *dst, const char *src);
TELV_EXPORT int kelpan_util_sprintf(char *dst, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

/* ---------------------------------------------------------------------------
 * Operations used across the library (exported under these names).
 * ------------------------------------------------------------------------- */

/* Update list. */
TELV_EXPORT void InitUpdateOption(KelpanData *store);
TELV_EXPORT void AddUpdateOption(KelpanData *store, const char *key);
TELV_EXPORT char *ExitUpdateOption(KelpanData *store);

/* Keys and IDs. */
TELV_EXPORT int ToID(const char *key);
TELV_EXPORT char *OptionToIDList(const char *keys);
TELV_EXPORT char *IDAddList(char *list, int id);
TELV_EXPORT const char *IDtoPPDOption(int index);
TELV_EXPORT const char *IDtoCommonOption(int index);
TELV_EXPORT const char *IDtoImageOption(int index);
TELV_EXPORT const char *IDtoTextOption(int index);
TELV_EXPORT const char *IDtoHPGLOption(int index);
TELV_EXPORT const char *IDtoDevOption(int id);
TELV_EXPORT int GetPrinterInfo(KelpanData *store);

/* Decimal numbers. */
TELV_EXPORT int is_comma_chg_opt_name(const char *key);
TELV_EXPORT int get_comma_chg_env(void);
TELV_EXPORT void ConvertDecimalPoint(char *text);
TELV_EXPORT char *DoubleToChar(double x);
TELV_EXPORT char *DoubleToChar2(double x);
TELV_EXPORT char *IntToChar(int n);
TELV_EXPORT char *ToChar(const char *text);
TELV_EXPORT void MemFree(void *p);

/* PPD reader and lookups. */
TELV_EXPORT int CreatePPDOptions(KelpanData *store);
TELV_EXPORT void DeletePPDOptions(KelpanData *store);
TELV_EXPORT void FreePPDOptions(PPDOptions *record);
TELV_EXPORT int ParsePPD(PPDOptions *record, const char *path);
TELV_EXPORT int SetPrinterData(PPDOptions *record, const char *line);
TELV_EXPORT UIItemsList *FindItemsList(UIItemsList *items, const char *name);
TELV_EXPORT UIItemsList *FindPrevItemsList(UIItemsList *items, const char *name);
TELV_EXPORT UIOptionList *FindOptionList(UIItemsList *items, const char *name, const char *choice);
TELV_EXPORT UIOptionList *FindOptions(UIOptionList *options, const char *choice);
TELV_EXPORT UIOptionList *FindCurrOption(UIItemsList *items, const char *name);
TELV_EXPORT const char *FindCurrOpt(UIItemsList *items, const char *name);
TELV_EXPORT const char *GetItemString(UIItemsList *items, const char *name);
TELV_EXPORT int GetActiveData(UIItemsList *items, const char *name);
TELV_EXPORT int GetActiveBooklet(PPDOptions *record);
TELV_EXPORT void UpdateCurrOption(UIItemsList *item);
TELV_EXPORT void ResetCurrOption(UIItemsList *items);
TELV_EXPORT UIValueList *FindUIValueList(UIValueList *list, const char *name);
TELV_EXPORT const char *GetUIValue(KelpanData *store, const char *name);
TELV_EXPORT char *GetAllUIValue(KelpanData *store);
TELV_EXPORT int AddUIValueList(PPDOptions *record, const char *name, const char *value, int flag);
TELV_EXPORT void DeleteUIValueList(PPDOptions *record, const char *name);
TELV_EXPORT int SetUIValue(PPDOptions *record, const char *text);
TELV_EXPORT int AddQXProtUIValue(PPDOptions *record, const char *line);
TELV_EXPORT void FreeUIValue(UIValueList *list);
TELV_EXPORT void SetCustomPageSize(PPDOptions *record);
TELV_EXPORT void SetParamCustomPageSize(PPDOptions *record, const char *text);
TELV_EXPORT int AddOptionList(PPDOptions *record, const char *name, const char *choice);
TELV_EXPORT void InitAdjustTrimm(PPDOptions *record);
TELV_EXPORT void SetDocName(PPDOptions *record, int kind, const char *text);
TELV_EXPORT void CheckJobAccount(KelpanData *store);

/* Constraint marking. */
TELV_EXPORT void SetUIConst(KelpanData *store, const char *key, const char *choice);
TELV_EXPORT void ResetUIConst(KelpanData *store, const char *key, const char *choice);
TELV_EXPORT void MarkDisable(KelpanData *store, const char *key, const char *value, int delta,
                             int mode);
TELV_EXPORT void UpdatePPDData(KelpanData *store, const char *key, const char *choice);
TELV_EXPORT void InitUIDisable(KelpanData *store);
TELV_EXPORT void AllUpdatePPDData(KelpanData *store);
TELV_EXPORT void ResetUIDisable(KelpanData *store);
TELV_EXPORT void RemarkOptValue(KelpanData *store, const char *key);
TELV_EXPORT void UpdateUIValue(KelpanData *store, const char *name, const char *value);
TELV_EXPORT void SetDefaultOptIfAllOptConflict(KelpanData *store);
TELV_EXPORT int GetDisableOpt(UIItemsList *items, const char *key, const char *choice);
TELV_EXPORT int GetDisable(UIItemsList *items, const char *key);
TELV_EXPORT int CurrDisable(UIItemsList *items, const char *key);
TELV_EXPORT void MarkDisableOpt(KelpanData *store, const char *key, const char *choice, int delta);
TELV_EXPORT void MarkDisableFeedCustom(KelpanData *store, const char *key, const char *mode,
                                       int delta, double width, double height);
TELV_EXPORT void UpdatePPDDataForCancel(KelpanData *store, const char *key, const char *choice);
TELV_EXPORT void UpdatePPDDataForDefault(KelpanData *store, const char *key);
TELV_EXPORT void UpdatePPDData_Priority(KelpanData *store, const char *key, const char *choice);
TELV_EXPORT void CheckOptValid(KelpanData *store, const char *key, int n);
TELV_EXPORT void UpdateEnableData(KelpanData *store, const char *key, int n);
TELV_EXPORT void ChangeDefault(KelpanData *store, const char *key, const char *choice);
TELV_EXPORT int CheckUIChgOtherElem(UIItemsList *items, UIExtRule *rule);

/* Conflict reports: entries "text<n>" joined by ",", or NULL. */
TELV_EXPORT char *GetPPDDevOptionConflict(KelpanData *store, int id);
TELV_EXPORT char *GetPPDDevOptionConflict_DeviceInfo(KelpanData *store, int id);
TELV_EXPORT char *GetPPDFuncVerConflict(KelpanData *store, int id);
TELV_EXPORT char *MakeQXSaddleSettingDevOptConfList(KelpanData *store);
TELV_EXPORT int GetOptionDisableCount(PPDOptions *record, const char *key0, const char *key,
                                      const char *choice);
TELV_EXPORT int IsConflictBetweenFunctions(KelpanData *store, const char *key1, const char *choice1,
                                           const char *key2, const char *choice2);
TELV_EXPORT int GetOffsetNumConflict(KelpanData *store);
/* The paper sources an inserted sheet (tab: 0, 1 for tab sheets) may come
 * from: "first:source,source,...", the first being the default source when
 * it qualifies; NULL when none does. */
TELV_EXPORT char *MakeEnableInsertPosPaperSource(KelpanData *store, int tab);
TELV_EXPORT int isUseJobAccount(PPDOptions *record);
TELV_EXPORT int isUseUserManagement(PPDOptions *record);
TELV_EXPORT int isSupportDuplex(UIItemsList *items);

/* Get and set by ID. */
TELV_EXPORT char *GetAllOptionID(KelpanData *store);
TELV_EXPORT char *GetDataPPDOption(KelpanData *store, int id);
TELV_EXPORT void SetDataPPD(KelpanData *store, int id, const char *value);
TELV_EXPORT char *MakePPDOptionList(PPDOptions *record, const char *key);
TELV_EXPORT char *MakePPDBoolList(PPDOptions *record, const char *key);
TELV_EXPORT char *MakeDuplexBoolList(PPDOptions *record);
/* Returns 1 when the value is the same custom size as before, else 0. */
TELV_EXPORT int UpdatePageSize(KelpanData *store, const char *value);
TELV_EXPORT int ChkChgOpt(UIItemsList *items, const char *key, const char *value);
TELV_EXPORT void ChkStapleLocation(KelpanData *store, UIItemsList *items);

/* CUPS option sets. */
TELV_EXPORT int CreateCupsOptions(KelpanData *store);
TELV_EXPORT void DeleteCupsOptions(CupsOptions *sets);
TELV_EXPORT void FreeCupsOptVal(CupsOptVal *list);
TELV_EXPORT int AddCupsOption(CupsOptVal **list, const char *name, const char *value);
TELV_EXPORT CupsOptVal *GetCupsOptVal(CupsOptVal *list, const char *name);
TELV_EXPORT const char *GetCupsValue(CupsOptVal *list, const char *name);
TELV_EXPORT int SetCupsOption(KelpanData *store, CupsOptVal *list, const char *name,
                              const char *value);
TELV_EXPORT void ResetCupsOptions(KelpanData *store);
TELV_EXPORT char *GetDataCommonOption(KelpanData *store, int id);
TELV_EXPORT char *GetDataImageOption(KelpanData *store, int id);
TELV_EXPORT char *GetDataTextOption(KelpanData *store, int id);
TELV_EXPORT char *GetDataHPGLOption(KelpanData *store, int id);
TELV_EXPORT void SetDataCommon(KelpanData *store, int id, const char *value);
TELV_EXPORT void SetDataImage(KelpanData *store, int id, const char *value);
TELV_EXPORT void SetDataText(KelpanData *store, int id, const char *value);
TELV_EXPORT void SetDataHPGL(KelpanData *store, int id, const char *value);

/* Account files (read side). Outputs may be NULL; each holds `size` bytes. */
TELV_EXPORT int check_account_status(const char *queue);
TELV_EXPORT int get_account_conf(const char *queue, const char *user, char *dept_id,
                                 char *dept_passwd, char *auth_id, char *auth_passwd,
                                 char *secured_id, char *secured_passwd, int size);
TELV_EXPORT int check_job_account(const char *queue, const char *user, char *dept_id,
                                  char *dept_passwd, char *auth_id, char *auth_passwd,
                                  char *secured_id, char *secured_passwd, int size);

/* Media brands. Brand texts are "ID:n,NAME:s,WEIGHT:n,SURFACE:n,SHAPE:n,COLOR:n". */
TELV_EXPORT int SetMediaBrand(PPDOptions *record, const char *line);
TELV_EXPORT int SetMediaBrandConvList(PPDOptions *record, const char *line);
TELV_EXPORT int AddMediaBrand(PPDOptions *record, const char *text);
TELV_EXPORT int AddMediaBrandConvList(PPDOptions *record, const char *text);
TELV_EXPORT int ConvertMediaBrandStrToStruct(const char *text, MediaBrandItem *brand);
TELV_EXPORT int ConvertMediaBrandConvListStrToStruct(const char *text, MediaBrandConv *entry);
TELV_EXPORT char *ConvertMediaBrandStructToStr(const MediaBrandItem *brand);
TELV_EXPORT int initMediaBrand(PPDOptions *record);
TELV_EXPORT UIOptionList *GetMediaBrandMediaType(PPDOptions *record, const char *key,
                                                 MediaBrandItem *brand);
TELV_EXPORT char *MakeMediaBrandListChar(PPDOptions *record);
TELV_EXPORT char *MakeMediaBrandChar(PPDOptions *record);
TELV_EXPORT char *MakeInsertMediaBrandListChar(PPDOptions *record);
TELV_EXPORT char *MakeInsertMediaBrandChar(PPDOptions *record);
TELV_EXPORT char *MakeInterleafMediaBrandListChar(PPDOptions *record);
TELV_EXPORT char *MakeInterleafMediaBrandChar(PPDOptions *record);
TELV_EXPORT char *MakePBindCoverMediaBrandListChar(PPDOptions *record);
TELV_EXPORT char *MakePBindCoverMediaBrandChar(PPDOptions *record);
TELV_EXPORT int RemakeMediaBrandList(PPDOptions *record, const char *text);
/* RemakeMediaBrandList for a store: the interleaf rule of the current main
 * brand is withdrawn before and applied again after. */
TELV_EXPORT int UpdateMediaBrandList(KelpanData *store, const char *text);
TELV_EXPORT void UpdateMediaBrand(KelpanData *store, const char *text);
TELV_EXPORT void UpdateInsertMediaBrand(KelpanData *store, const char *text);
TELV_EXPORT void UpdateInterleafMediaBrand(KelpanData *store, const char *text);
TELV_EXPORT void UpdatePBindCoverMediaBrand(KelpanData *store, const char *text);
TELV_EXPORT void UpdateMediaBrandWithCurrMediaType(KelpanData *store, int mode);
TELV_EXPORT void ChkMediaBrandInterleafSheet(KelpanData *store, int delta);
TELV_EXPORT void FreeMediaBrand(PPDOptions *record);
TELV_EXPORT void FreeMediaBrandList(PPDOptions *record, int device_only);
TELV_EXPORT void FreeMediaBrandConvList(PPDOptions *record);
TELV_EXPORT void FreeMediaBrandItem(MediaBrandItem *brand);

/* Device profiles, custom sizes and forms. */
TELV_EXPORT int UpdateDeviceProfileList(KelpanData *store, const char *key, const char *names);
TELV_EXPORT int UpdateMonitorProfileList(KelpanData *store, const char *names);
TELV_EXPORT int UpdateMatchingMethodList(KelpanData *store, const char *names);
TELV_EXPORT UIItemsList *MakeDeviceProfileItemList(const char *key, const char *names);
TELV_EXPORT UIOptionList *MakeDeviceProfileOptionList(const char *key, const char *names,
                                                      int *count);
TELV_EXPORT int GetCustomSize(char *text, double *width, double *height);
TELV_EXPORT void CheckCustomSize(KelpanData *store, double *width, double *height);
TELV_EXPORT int CheckCustomSize_bind(KelpanData *store, const char *min_w, const char *max_w,
                                     const char *min_h, const char *max_h, double width,
                                     double height);
TELV_EXPORT int SetCustomSize(KelpanData *store, const char *text);
TELV_EXPORT void UpdateBindCover(KelpanData *store, const char *key, const char *value);
TELV_EXPORT int UpdateFormList(KelpanData *store, const char *text);
TELV_EXPORT int UpdateFormHandle(KelpanData *store, const char *handle);
TELV_EXPORT char *MakeFormListChar(PPDOptions *record);

/* ---------------------------------------------------------------------------
 * Printing and storing defaults through lpr and lpoptions; account files.
 * ------------------------------------------------------------------------- */

/* print 1: prints the store's file with lpr; print 0: stores the options as
 * the printer's defaults with lpoptions (replacing the stored ones in one
 * run). The account settings are written first. 0 when the program ran and
 * succeeded; -1 when anything failed (nothing is printed or stored then). */
TELV_EXPORT int exec_lpr(KelpanData *store, int print);
/* Removes every option stored for the current printer: 0 or -1. */
TELV_EXPORT int exec_remove_option(KelpanData *store);
/* Makes the current printer the default destination: 0 or -1. */
TELV_EXPORT int exec_set_def_printer(KelpanData *store);
/* The settings dump (ID 3000): "CUPS:" name=value;... ";PPD:" name=value;...
 * as the options would be printed. Newly allocated, or NULL. */
TELV_EXPORT char *GetKeyValue(KelpanData *store);
/* "Custom.<width>x<height>" from two UI values (newly allocated). */
TELV_EXPORT char *MakeCustomValue(KelpanData *store, const char *width, const char *height);
/* text + piece (AddList: text + "," + piece) as a new string; frees text. */
TELV_EXPORT char *AddKeyValue(char *text, const char *piece);
TELV_EXPORT char *AddList(char *text, const char *piece);

/* Account files (write side). Only the superuser writes the status file;
 * a user file is written only for the running user (getuid). Values with
 * CR, LF or 0xFF are refused. 0 written, 1 failed. */
TELV_EXPORT int save_account_status(const char *queue, int status);
TELV_EXPORT int save_account_conf(const char *queue, const char *user, const char *dept_id,
                                  const char *dept_passwd, const char *auth_id,
                                  const char *auth_passwd, const char *secured_id,
                                  const char *secured_passwd, int remove);
/* Writes what changed of the account settings: 1 done or nothing to do,
 * 0 not possible (no record or printer) or failed. */
TELV_EXPORT int SaveJobAccount(KelpanData *store);
TELV_EXPORT int ChangedJobAccount(const char *id, const char *password, const char *old_id,
                                  const char *old_password);
/* Base64 (standard alphabet): 0 and a new string in *out, or -1. */
TELV_EXPORT int util_encodeBase64(const char *text, char **out, int *out_length);
TELV_EXPORT int util_decodeBase64(const char *text, char **out, int *out_length);
/* kind 1/2: the account directory's file `name` (1: only when it exists);
 * kind 3/4: the user's file, user (or "root") followed by `name`. NULL for
 * a user name with "/" or "." or "..". Newly allocated. */
TELV_EXPORT char *make_file_path(int kind, const char *user, const char *name);

/* Provided by the controller. */
TELV_EXPORT int CreateSaveOptions(KelpanData *store);
TELV_EXPORT void DeleteSaveOptions(KelpanData *store);
TELV_EXPORT void BottomEvent(KelpanData *store, int id, const char *text);

#ifdef __cplusplus
}
#endif

#endif
