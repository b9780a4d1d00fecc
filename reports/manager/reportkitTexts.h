// The library's own texts in the user's language: translated in the context "reportkit".
#pragma once

#include <QString>

#include "quilcore/PString.h"

inline PString reportkitTr(const char* source) {
  return PString::translate(PString(source), PString("reportkit"));
}
inline QString reportkitText(const char* source) { return reportkitTr(source).toQString(); }
