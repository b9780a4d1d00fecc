// The unit service of the catalog: groups of units that convert into each other, "Länge" (mm,
// cm, m, inch) and "Masse" (g, kg), in this order (CATALOG.md, "Units").
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PString.h"

class QUILGEOMCORE_CLASS BaseUnitConfigC {
 public:
  // The service of the process.
  static BaseUnitConfigC* getInstance();

  // The value in the from unit converted to the to unit; false (the result untouched) when a
  // unit is unknown, the two are of different groups, or the value is not finite.
  bool ConvertValue(const PString& fromUnit, const PString& toUnit, double value, double& result) const;
  // The groups in order, each with its units in order.
  QList<QPair<QString, QStringList>> getGroupedUnitList() const;
  // A group's name in the user's language (context "units").
  PString translate(const PString& groupName) const;

 private:
  BaseUnitConfigC() = default;
};
