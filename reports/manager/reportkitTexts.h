// The library's own texts in the user's language: translated in the context "reportkit".
#pragma once

#include <QString>

#include "quilcore/PString.h"

inline PString reportkitTr(const char* source) {
  return PString::translate(PString(source), PString("reportkit"));
}
inline QString reportkitText(const char* source) { return reportkitTr(source).toQString(); }

// The text for one line of a mail's header (a subject): returns and line feeds become blanks.
inline QString mailHeaderLine(QString text) {
  return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}
