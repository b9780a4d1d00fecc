// Identifier handling inside the core library stand-in, which reads the identifier record by its
// layout (it does not link the base library).
#pragma once

#include <string>

#include "QuilCore/loader/mzIIDS.h"

namespace quilcore {

// The record's order: names without regard to ASCII case, otherwise longer first, then bytes.
int compareIid(const mzIIDS& a, const mzIIDS& b);
inline bool sameIid(const mzIIDS& a, const mzIIDS& b) { return compareIid(a, b) == 0; }

struct iidLessS {
  bool operator()(const mzIIDS& a, const mzIIDS& b) const { return compareIid(a, b) < 0; }
};

// A name identifier from text, cut to 31 characters (null: the empty name).
inline mzIIDS nameIid(const char* name) { return mzIIDS{name}; }
// For the journal: the name, or the bytes as hex pairs.
std::string iidText(const mzIIDS& id);

}  // namespace quilcore
