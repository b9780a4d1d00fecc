/*
 * Builds identifiers as text from a prefix, the process and thread ids and a serial number shared
 * by all threads.
 */
#include "QuilCore/loader/mzIIDS.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "win32/winbase.h"

unsigned mzIIDS::createUnique(const char* prefix, mzIIDS& out) noexcept {
  constexpr size_t fieldSize = sizeof(mzIIDS::text);
  static std::atomic<uint32_t> counter{1};
  const uint32_t serial = counter.fetch_add(1, std::memory_order_relaxed);
  char tail[40];
  const int tailLength =
      std::snprintf(tail, sizeof tail, ":%8x:%8x:%4x", static_cast<unsigned>(GetCurrentProcessId()),
                    static_cast<unsigned>(GetCurrentThreadId()), static_cast<unsigned>(serial));
  // The prefix gives way, so the counter always lies inside the 32 bytes.
  const int room = static_cast<int>(fieldSize) - tailLength;
  // The tail has at least 23 characters (three colons, 8 + 8 + 4 digits), which leaves 9 of 32 for
  // the prefix. A serial above ffff widens the tail and shortens the prefix further.
  const int prefixLength = prefix ? static_cast<int>(strnlen(prefix, fieldSize)) : 0;
  char textForm[fieldSize + sizeof tail];
  const int n = std::snprintf(textForm, sizeof textForm, "%3.*s%s", prefixLength < room ? prefixLength : room,
                              prefix ? prefix : "", tail);
  out.setBytes(textForm, static_cast<size_t>(n));
  return 0;
}
