/*
 * Option lists and the attribute-string parser.
 *
 * An option list is a singly linked list of key/value texts, newest first,
 * whose keys match without regard to ASCII case. Job, document and page
 * settings arrive as attribute strings "key=value;key=value" with the mode
 * prefixes "ps:" and "updf:" and are parsed into such lists.
 *
 * The list records and every text in them are allocated with malloc, so C
 * callers free what they receive with free().
 */
#ifndef TELV_COMMON_OPTION_LIST_H
#define TELV_COMMON_OPTION_LIST_H

#include <stdint.h>

#include "common/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Parsing modes stored with each entry. */
enum { OPTION_MODE_PS = 0, OPTION_MODE_UPDF = 1 };

typedef struct option_list {
  char *key;                /* option name, owned copy */
  char *value;              /* option value, owned copy */
  int16_t changed;          /* 0 when created, 1 once the value was replaced */
  int16_t mode;             /* mode passed when the value was last stored */
  struct option_list *next; /* following entry, or NULL */
} option_list;

/* One row of gluecode_page_name_table: PWG self-describing media name and the
 * PageSize value it stands for. The table ends with a row of NULLs. */
typedef struct gluecode_page_name {
  const char *media_name;
  const char *page_size;
} gluecode_page_name;

/* One row of gluecode_page_size_table: a PageSize value and its size in
 * millimetres (first number compared with the width, second with the
 * height). The table ends with a row whose page_size is NULL. */
typedef struct gluecode_page_size {
  const char *page_size;
  int32_t first;
  int32_t second;
} gluecode_page_size;

TELV_EXPORT extern const gluecode_page_name gluecode_page_name_table[];
TELV_EXPORT extern const gluecode_page_size gluecode_page_size_table[];

/*
 * Returns a malloc'ed copy of the value of the first entry whose key matches
 * `key` (ASCII case ignored), or NULL when nothing matches. When `changed` is
 * given and an entry matched, it receives that entry's changed flag.
 */
TELV_EXPORT char *option_list_get_value(const option_list *head, const char *key, int16_t *changed);

/*
 * Replaces the value of every entry whose key matches, stores `mode` and sets
 * the changed flag. Returns the number of entries changed, -1 for a missing
 * key or value (the list then stays as it was).
 */
TELV_EXPORT int option_list_change_value(option_list *head, const char *key, const char *value,
                                         int16_t mode);

/*
 * Adds key=value in front of *head, or replaces the value of the existing
 * entries with that key (as option_list_change_value). Returns 0, or -1 for a
 * missing argument or when memory runs out (the list then stays as it was).
 */
TELV_EXPORT int option_list_add(option_list **head, const char *key, const char *value,
                                int16_t mode);

/* Frees every entry with its key and value; nothing for NULL. */
TELV_EXPORT void option_list_free(option_list *head);

/* Clears the changed flag of every entry. */
TELV_EXPORT void option_list_clear_flg(option_list *head);

/*
 * Adds the entries of the attribute string `str` to *head. Returns the number
 * of entries read, 0 for an empty string, -1 when `str` or `head` is missing
 * (the list then stays as it was).
 */
TELV_EXPORT int parse_option(option_list **head, const char *str);

#ifdef __cplusplus
}
#endif

#endif
