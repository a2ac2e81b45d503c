// Fuzzes telvdump's envelope decoder and the TELV decoder behind it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/telvdump/telvdump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Start most inputs with the envelope magic so the packet reader is reached.
  std::vector<uint8_t> input;
  if (size > 0 && data[0] != 0xCD) input = {0xCD, 0xCA};
  input.insert(input.end(), data, data + size);

  size_t lines = 0;
  auto sink = [&](size_t, const std::string &) { ++lines; };
  telvdump::EnvelopeResult result = telvdump::decode_envelope(
      input.data(), input.size(), telvdump::EnvelopeListing::kPackets, sink,
      [&](const telvdump::EnvelopeInfo &env, size_t number) {
        telvdump::print_envelope_summary(env, number, sink);
        telvdump::decode_telv(env.telv.data(), env.telv.size(), sink);
      });
  if (result.error && result.error->offset > input.size()) std::abort();
  return 0;
}
