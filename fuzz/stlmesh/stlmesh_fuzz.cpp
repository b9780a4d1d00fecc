// Any bytes: the mesh reader draws them and gives no message, or refuses them with a message and
// leaves the picture as it was.
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "geomcore/geomcoreCatalog.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  QImage image(24, 16, QImage::Format_ARGB32);
  image.fill(Qt::black);
  const QImage before = image;
  std::string message = "stale";
  if (geomcoreDrawStl(input, image, message)) {
    check(message.empty() && image.size() == before.size());
    return 0;
  }
  check(!message.empty() && message != "stale" && image == before);
  return 0;
}
