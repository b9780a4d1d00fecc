// Any text: the JT file reader answers records and no message, or nothing and a message. Records
// it read write a text that reads back to records writing the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "jt/jtControl.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string message;
  const std::optional<jtControl::fileRecordS> file = jtControl::readFile(text, message);
  check(file.has_value() == message.empty());
  if (!file) return 0;
  const std::string written = jtControl::writeFile(*file);
  const std::optional<jtControl::fileRecordS> again = jtControl::readFile(written, message);
  check(again.has_value());
  check(jtControl::writeFile(*again) == written);
  return 0;
}
