// Any bytes as the price request mail template: a subject and body lines, or an empty template,
// without a crash; the body's lines hold no line feed.
#include <cstdint>
#include <cstdlib>

#include "purchasing/PriceRequestMailC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray xml(reinterpret_cast<const char*>(data), int(size));
  const PriceRequestMailC::templateS mail = PriceRequestMailC::readTemplate(xml);
  for (const PString& line : mail.lines)
    if (line.toQString().contains(QLatin1Char('\n'))) std::abort();
  return 0;
}
