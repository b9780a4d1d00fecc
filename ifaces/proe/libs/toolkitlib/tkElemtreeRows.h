// Rows of the element-tree tables the datum operations hand to ProUtilElemtreeCreate: level,
// element id and a value of one type (none, int, double, wide text, selection).
#pragma once

#include "cad/proe/proetoolkit.h"

namespace tkrows {

inline ProUtilElemtreeRow none(int level, ProElemId id) { return {level, id, {PRO_VALUE_UNUSED, {}}}; }
inline ProUtilElemtreeRow integer(int level, ProElemId id, int value) {
  ProUtilElemtreeRow made = none(level, id);
  made.data.type = PRO_VALUE_TYPE_INT;
  made.data.v.i = value;
  return made;
}
inline ProUtilElemtreeRow real(int level, ProElemId id, double value) {
  ProUtilElemtreeRow made = none(level, id);
  made.data.type = PRO_VALUE_TYPE_DOUBLE;
  made.data.v.d = value;
  return made;
}
// text may be null: the row keeps its type with a null value.
inline ProUtilElemtreeRow wide(int level, ProElemId id, char16_t* text) {
  ProUtilElemtreeRow made = none(level, id);
  made.data.type = PRO_VALUE_TYPE_WSTRING;
  made.data.v.w = text;
  return made;
}
inline ProUtilElemtreeRow selection(int level, ProElemId id, ProSelection value) {
  ProUtilElemtreeRow made = none(level, id);
  made.data.type = PRO_VALUE_TYPE_SELECTION;
  made.data.v.r = value;
  return made;
}

// The creation options of every datum made from these tables: the one option 4.
inline constexpr ProFeatureCreateOptions datumCreationOptions[] = {4};

}  // namespace tkrows
