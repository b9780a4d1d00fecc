// Identifier handling inside the core library stand-in. Identifiers compare by mzIIDS's own
// (inline) rule; the stand-in does not link the base library.
#pragma once

#include <string>

#include "QuilCore/loader/mzIIDS.h"

namespace quilcore {

inline bool sameIid(const mzIIDS& a, const mzIIDS& b) { return a == b; }

struct iidLessS {
  bool operator()(const mzIIDS& a, const mzIIDS& b) const { return a < b; }
};

// A name identifier from text, cut to 31 characters (null: the empty name).
inline mzIIDS nameIid(const char* name) { return mzIIDS{name}; }
// For the journal: the name, or the bytes as hex pairs.
std::string iidText(const mzIIDS& id);

}  // namespace quilcore
