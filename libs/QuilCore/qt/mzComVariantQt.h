// Component variants and Qt values, for plug-ins that use Qt (the base library's headers never
// see Qt). The variant service's kinds map to the matching Qt values both ways: empty and the
// invalid QVariant, int, double, bool, string and QString, array and QVariantList (element by
// element). Any other QVariant (a QByteArray, a type registered with QMetaType, ...) travels as
// it is, as a native value of the core's user type "QVariant": its type and value stay, and
// since the type's functions are the core's, a value made in one plug-in reads in another and
// outlives the plug-in that made it.
#pragma once

#include <QString>
#include <QVariant>

#include "QuilCore/loader/mzComVariant.h"

// A string variant of the text's units (the constructor from a QString).
mzComVariantC mzComVariantFromQString(const QString& text);
// The variant of the value, as above; an empty variant when the service refuses it.
mzComVariantC mzComVariantFromQVariant(const QVariant& value);
// getExt into a QString: as mzComVariantC::getExt into a string (strings, numbers and bools give
// their text); 1 and text unchanged for other kinds.
[[nodiscard]] unsigned getExt(const mzComVariantC& variant, QString& text);
// The Qt value of the variant (mzComVariantC::variant), as above; the invalid QVariant for an
// object and for native values of other user types.
QVariant variant(const mzComVariantC& value);
