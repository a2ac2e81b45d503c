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

std::string credentials_refusal(const std::string &attributes, int queue_status) {
  // The last QXJobExecMode of the attribute string counts, as in the module.
  bool secured = false;
  std::string_view rest = attributes;
  while (!rest.empty()) {
    size_t end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    constexpr std::string_view kKey = "QXJobExecMode=";
    if (pair.size() >= kKey.size() && strncasecmp(pair.data(), kKey.data(), kKey.size()) == 0) {
      std::string_view value = pair.substr(kKey.size());
      secured = value.size() == 7 && strncasecmp(value.data(), "secured", 7) == 0;
    }
  }
  if (queue_status == 1) return "this printer charges every job to a department";
  if (queue_status == 2) return "this printer asks every job for its user's credentials";
  if (secured) return "secured printing";
  return "";
}

}  // namespace telv::filter
