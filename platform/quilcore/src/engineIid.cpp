#include "engineIid.h"

#include <cstdio>
#include <cstring>

namespace quilcore {

namespace {

size_t effectiveLength(const mzIIDS& id) {
  if (id.length != 0) return id.length > 32 ? 32 : id.length;
  return strnlen(id.text, sizeof id.text);
}

unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

}  // namespace

int compareIid(const mzIIDS& a, const mzIIDS& b) {
  if (a.length == 0 && b.length == 0) {
    for (size_t i = 0; i < sizeof a.text; ++i) {
      const unsigned char ca = lower(static_cast<unsigned char>(a.text[i]));
      const unsigned char cb = lower(static_cast<unsigned char>(b.text[i]));
      if (ca != cb) return ca < cb ? -1 : 1;
      if (ca == 0) return 0;
    }
    return 0;
  }
  const size_t la = effectiveLength(a);
  const size_t lb = effectiveLength(b);
  if (la != lb) return la > lb ? 1 : -1;
  const int r = std::memcmp(a.text, b.text, la);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::string iidText(const mzIIDS& id) {
  if (id.length == 0) return std::string(id.text, strnlen(id.text, sizeof id.text));
  std::string out;
  char pair[3];
  for (size_t i = 0; i < effectiveLength(id); ++i) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(id.text[i]));
    out += pair;
  }
  return out;
}

}  // namespace quilcore
