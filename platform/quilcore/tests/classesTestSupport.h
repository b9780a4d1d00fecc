// Helpers of the core classes' tests.
#pragma once

#include <ostream>

#include "quilcore/PString.h"

// GoogleTest shows a PString as its UTF-8 text.
inline void PrintTo(const PString& text, std::ostream* out) {
  *out << '"' << text.toQString().toStdString() << '"';
}
