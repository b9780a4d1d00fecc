// Component strings and Qt texts, for plug-ins that use Qt (the base library's headers never see
// Qt). Both hold UTF-16: the units pass unchanged, surrogate pairs and lone surrogates alike.
#pragma once

#include <QString>

#include "QuilCore/loader/mzComString.h"

// The string of the text's units (the constructor from a QString).
mzComStringC mzComStringFromQString(const QString& text);
// The text of the string's units; an empty text when the string service gives none.
QString toQString(const mzComStringC& text);
