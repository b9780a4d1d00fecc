// The reader of the SketchUp writer stand-in's files: any bytes give a model or a message, and
// a model read back is written again to a text that reads to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "skp/text/skpText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  skptext::modelS model;
  std::string message;
  if (!skptext::readModel(text, model, message)) {
    if (message.empty()) std::abort();
    return 0;
  }
  const std::string written = skptext::writeModel(model);
  skptext::modelS again;
  if (!skptext::readModel(written, again, message) || skptext::writeModel(again) != written) std::abort();
  return 0;
}
