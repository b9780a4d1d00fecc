// Texts between the base library's strings and the core library's path class.
#pragma once

#include <string>

#include "QuilCore/loader/mzComString.h"
#include "quilcore/PString.h"

inline PString toPString(const mzComStringC& text) { return PString(text.toStdWString().c_str()); }
inline mzComStringC fromPString(const PString& text) {
  return mzComStringC(text.toQString().toStdWString().c_str());
}
