// Feeds one input as a GLOBALROT text to the SketchUp plug-in's angle reader. Traps when the
// angles differ from the rule read off the text by a plain split: the values are the pieces
// before each of the first three commas, an empty piece (or none) leaves its angle 0.
#include <cstdint>
#include <cstring>
#include <string>

#include "sketchup/PSketchupPlugin.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The text up to the first NUL, as a C string reaches the service.
  const std::string input(reinterpret_cast<const char*>(data),
                          strnlen(reinterpret_cast<const char*>(data), size));
  const mzComStringC text(input.c_str());
  const skpRotationS got = parseSkpRotation(text);

  double expected[3] = {0, 0, 0};
  const std::string rest = text.toStdString();
  size_t start = 0;
  for (double& angle : expected) {
    const size_t comma = rest.find(',', start);
    if (comma == std::string::npos) break;
    const std::string piece = rest.substr(start, comma - start);
    if (!piece.empty()) angle = mzComStringC(piece.c_str()).toDouble();
    start = comma + 1;
  }
  check(same(got.x, expected[0]));
  check(same(got.y, expected[1]));
  check(same(got.z, expected[2]));
  return 0;
}
