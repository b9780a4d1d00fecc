/*
 * Converts values between a few units of length and mass and lists the units by group. Both read
 * one constant table, in which each unit has its size in the base unit of its group, so no pair of
 * units needs a factor of its own.
 */
#include "geomcore/BaseUnitConfigC.h"

#include <array>
#include <cmath>

namespace {

// A unit: its name, its group and its size in the group's base unit (mm, g).
struct unitS {
  const char* name;
  int group;
  double size;
};
const char* const groups[] = {"Länge", "Masse"};
constexpr std::array<unitS, 6> units = {
    {{"mm", 0, 1}, {"cm", 0, 10}, {"m", 0, 1000}, {"inch", 0, 25.4}, {"g", 1, 1}, {"kg", 1, 1000}}};

const unitS* unitNamed(const PString& name) {
  const QString wanted = name.toQString();
  for (const unitS& unit : units)
    if (wanted == QLatin1String(unit.name)) return &unit;
  return nullptr;
}

}  // namespace

BaseUnitConfigC* BaseUnitConfigC::getInstance() {
  static BaseUnitConfigC service;
  return &service;
}

bool BaseUnitConfigC::ConvertValue(const PString& fromUnit, const PString& toUnit, double value,
                                   double& result) const {
  const unitS* from = unitNamed(fromUnit);
  const unitS* to = unitNamed(toUnit);
  // On false the result is left untouched.
  if (!from || !to || from->group != to->group || !std::isfinite(value)) return false;
  // By way of the base unit: 2 inch in cm is 2 * 25.4 / 10 = 5.08.
  result = value * from->size / to->size;
  return true;
}

QList<QPair<QString, QStringList>> BaseUnitConfigC::getGroupedUnitList() const {
  QList<QPair<QString, QStringList>> list;
  // The position in groups is the group number used in units, so the two tables must change
  // together.
  for (int group = 0; group < int(std::size(groups)); ++group) {
    QStringList names;
    for (const unitS& unit : units)
      if (unit.group == group) names << QString::fromLatin1(unit.name);
    list.append(qMakePair(QString::fromUtf8(groups[group]), names));
  }
  return list;
}

PString BaseUnitConfigC::translate(const PString& groupName) const {
  return PString::translate(groupName, PString(QStringLiteral("units")));
}
