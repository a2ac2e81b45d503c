// Who the job belongs to: the user the print system authenticated, and the
// refusal of jobs that need credentials when nobody was authenticated.
#include <strings.h>

#include <string_view>

#include "module/account.h"
#include "tools/cups-filter/filter.h"

namespace telv::filter {

std::string authenticated_user(const FilterArgs &args, const char *auth_username) {
  if (auth_username == nullptr || *auth_username == '\0') return "";
  return args.user == auth_username ? args.user : "";
}

int queue_account_status(const std::string &dir, const char *queue) {
  if (queue == nullptr || *queue == '\0') return 0;
  return telv::module::read_account_status(dir, queue);
}

namespace {

// The last value of `key` (compared without case) in a key=value;... string.
std::string_view attribute_value(std::string_view attributes, std::string_view key) {
  std::string_view found;
  while (!attributes.empty()) {
    size_t end = attributes.find(';');
    std::string_view pair = attributes.substr(0, end);
    attributes = end == std::string_view::npos ? std::string_view() : attributes.substr(end + 1);
    if (pair.size() > key.size() && pair[key.size()] == '=' &&
        strncasecmp(pair.data(), key.data(), key.size()) == 0)
      found = pair.substr(key.size() + 1);
  }
  return found;
}

bool value_is(std::string_view attributes, std::string_view key, std::string_view value) {
  std::string_view v = attribute_value(attributes, key);
  return v.size() == value.size() && strncasecmp(v.data(), value.data(), v.size()) == 0;
}

}  // namespace

std::string credentials_refusal(const std::string &attributes, int queue_status) {
  // Mono jobs on a colour device may be exempt from department accounting;
  // the job module then charges nobody.
  bool exempt = value_is(attributes, "QXDisableJobAccountingBW", "true") &&
                value_is(attributes, "QXColorMode", "mono") &&
                value_is(attributes, "ColorDevice", "true");
  if (queue_status == 1 && !exempt) return "this printer charges every job to a department";
  if (queue_status == 2) return "this printer asks every job for its user's credentials";
  if (value_is(attributes, "QXJobExecMode", "secured")) return "secured printing";
  return "";
}

}  // namespace telv::filter
