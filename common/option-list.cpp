// Option lists: a singly linked list of key/value texts, newest first.
//
// The records and their texts cross the C API and are freed by callers with
// free(), so they are allocated with malloc here.
#include "common/option-list.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace {

// malloc'ed copy of a text; NULL when memory runs out.
char *copy_text(const char *text) {
  size_t len = std::strlen(text);
  auto *copy = static_cast<char *>(std::malloc(len + 1));
  if (copy != nullptr) std::memcpy(copy, text, len + 1);
  return copy;
}

const option_list *find_entry(const option_list *head, const char *key) {
  for (const option_list *entry = head; entry != nullptr; entry = entry->next) {
    if (entry->key != nullptr && strcasecmp(entry->key, key) == 0) return entry;
  }
  return nullptr;
}

}  // namespace

extern "C" {

char *option_list_get_value(const option_list *head, const char *key, int16_t *changed) {
  if (key == nullptr) return nullptr;
  const option_list *entry = find_entry(head, key);
  if (entry == nullptr || entry->value == nullptr) return nullptr;
  char *copy = copy_text(entry->value);
  if (copy != nullptr && changed != nullptr) *changed = entry->changed;
  return copy;
}

int option_list_change_value(option_list *head, const char *key, const char *value, int16_t mode) {
  if (key == nullptr || value == nullptr) return -1;
  int count = 0;
  for (option_list *entry = head; entry != nullptr; entry = entry->next) {
    if (entry->key == nullptr || strcasecmp(entry->key, key) != 0) continue;
    char *copy = copy_text(value);
    if (copy == nullptr) return -1;  // keep the old value rather than lose it
    std::free(entry->value);
    entry->value = copy;
    entry->mode = mode;
    entry->changed = 1;
    ++count;
  }
  return count;
}

int option_list_add(option_list **head, const char *key, const char *value, int16_t mode) {
  if (head == nullptr || key == nullptr || value == nullptr) return -1;
  if (find_entry(*head, key) != nullptr) {
    return option_list_change_value(*head, key, value, mode) < 0 ? -1 : 0;
  }
  auto *entry = static_cast<option_list *>(std::calloc(1, sizeof(option_list)));
  if (entry == nullptr) return -1;
  entry->key = copy_text(key);
  entry->value = copy_text(value);
  if (entry->key == nullptr || entry->value == nullptr) {
    std::free(entry->key);
    std::free(entry->value);
    std::free(entry);
    return -1;
  }
  entry->mode = mode;
  entry->changed = 0;
  entry->next = *head;
  *head = entry;
  return 0;
}

void option_list_free(option_list *head) {
  while (head != nullptr) {
    option_list *next = head->next;
    std::free(head->key);
    std::free(head->value);
    std::free(head);
    head = next;
  }
}

void option_list_clear_flg(option_list *head) {
  for (option_list *entry = head; entry != nullptr; entry = entry->next) entry->changed = 0;
}

}  // extern "C"
