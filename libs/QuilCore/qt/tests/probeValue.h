// A value type of the Qt conversion tests, registered with Qt's meta types by the test program
// and by the probe plug-ins (each its own registration under one name).
#pragma once

#include <QMetaType>
#include <QString>

struct probeValueS {
  int number = 0;
  QString label;
  bool operator==(const probeValueS& other) const { return number == other.number && label == other.label; }
};
Q_DECLARE_METATYPE(probeValueS)
