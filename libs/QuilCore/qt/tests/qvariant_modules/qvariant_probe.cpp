// A plug-in module for the Qt variant tests: it puts Qt values into a variant the host holds and
// checks one it is given, each with the plug-in's own copy of the base library and of the Qt
// conversions. A real plug-in exports nothing.
#include <QPointF>
#include <QVariant>

#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/qt/mzComVariantQt.h"
#include "QuilCore/qt/tests/probeValue.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Value 0 lives in QtCore alone; value 1 is of the type registered here.
QVariant probeValue(int which) {
  if (which == 0) return QVariant(QPointF(1.5, -2.0));
  return QVariant::fromValue(probeValueS{42, QStringLiteral("Grüße")});
}

}  // namespace

PROBE_EXPORT unsigned qvariantProbeStore(mzComVariantC& target, int which) {
  target = mzComVariantFromQVariant(probeValue(which));
  return target.type() == mzVariantNative ? 0 : 1;
}

// 0 when the variant gives back the value of that number, with its type.
PROBE_EXPORT unsigned qvariantProbeCheck(const mzComVariantC& source, int which) {
  const QVariant expected = probeValue(which);
  const QVariant held = variant(source);
  if (held.userType() != expected.userType()) return 1;
  // Qt compares values of a type without a registered comparator byte for byte.
  if (which == 1) return held.value<probeValueS>() == expected.value<probeValueS>() ? 0 : 1;
  return held == expected ? 0 : 1;
}
