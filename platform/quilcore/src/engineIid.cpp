/*
 * Renders an identifier as journal text: the characters themselves when length is 0, otherwise two
 * hex digits per byte.
 */
#include "engineIid.h"

#include <cstdio>

namespace quilcore {

std::string iidText(const mzIIDS& id) {
  if (id.length == 0) return std::string(id.text, id.effectiveLength());
  std::string out;
  char pair[3];
  for (size_t i = 0; i < id.effectiveLength(); ++i) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(id.text[i]));
    out += pair;
  }
  return out;
}

}  // namespace quilcore
