/*
 * Summary of one job envelope: packets per kind, the job section form,
 * the attribute ids of each section, device settings and the device
 * information block (format in README.md).
 */
#include <cstdio>
#include <string>

#include "tools/telvdump/envelope-private.h"

namespace telvdump {

namespace {

// Packet kinds in envelope order, so the summary lines keep a fixed order.
const char *const kKindOrder[] = {
    "JOB_START", "JOB_ATTR_LIST",  "JOB_ATTR",  "DOC_START", "DOC_ATTR", "PAGE_START",
    "PAGE_ATTR", "DEVICE_SETTING", "PAGE_DATA", "PAGE_END",  "DOC_END",  "JOB_END",
};

const char *const kSections[] = {"joblist", "job", "doc", "page"};

}  // namespace

void print_envelope_summary(const EnvelopeInfo &env, size_t number, const LineSink &sink) {
  auto line = [&](const std::string &text) { sink(env.offset, text); };
  line("envelope " + std::to_string(number) + " offset=" + std::to_string(env.offset) +
       " bytes=" + std::to_string(env.bytes) + " packets=" + std::to_string(env.packets) +
       " complete=" + (env.bytes ? "yes" : "no"));
  for (const char *kind : kKindOrder) {
    auto it = env.kinds.find(kind);
    line(std::string("packets ") + kind + " " +
         std::to_string(it == env.kinds.end() ? 0 : it->second));
  }
  line(std::string("job_form ") + (env.list_form ? "list" : "simple"));
  char buf[128];
  snprintf(buf, sizeof buf, "header dept=0x%08x password=0x%08x mode=%d consistent=%s",
           static_cast<unsigned>(env.dept), static_cast<unsigned>(env.password), env.mode,
           env.header_fields_consistent ? "yes" : "no");
  line(buf);
  for (const char *section : kSections) {
    std::string ids;
    for (const AttrInfo &a : env.attrs) {
      if (a.section != section) continue;
      if (!ids.empty()) ids += ",";
      ids += std::to_string(a.id);
    }
    line(std::string("attr_ids ") + section + " " + (ids.empty() ? "-" : ids));
  }
  line("device_settings " + std::to_string(env.settings.size()));
  for (const SettingInfo &s : env.settings)
    line("setting " + (s.code < 0 ? std::string("toner") : std::to_string(s.code)) + " " + s.name +
         " " + s.value);
  line("devinfo_items " + (env.has_devinfo ? std::to_string(env.devinfo.size()) : "none"));
  for (const auto &[name, value] : env.devinfo) line("devinfo " + name + " " + value);
  line("data_packets " + std::to_string(env.data_packets));
}

}  // namespace telvdump
