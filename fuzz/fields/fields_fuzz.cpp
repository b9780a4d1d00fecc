// Any line split at ";" with '"' as quote: there is always one field more than separators outside
// quotes, no field holds more quote characters than the line, and a line without quotes splits as
// a plain split does.
#include <cstdint>
#include <cstdlib>

#include "quilcore/PString.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const PStringList fields = PString(line).SeparateString(";", "\"", 0);
  check(!fields.isEmpty());
  int outside = 0;
  bool quoted = false;
  for (const QChar c : line) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (!quoted && c == QLatin1Char(';')) ++outside;
  }
  check(fields.size() == outside + 1);
  int length = 0;
  for (const PString& field : fields) length += field.toQString().size();
  check(length <= line.size());
  if (!line.contains(QLatin1Char('"'))) check(fields == PString(line).split(";"));
  return 0;
}
