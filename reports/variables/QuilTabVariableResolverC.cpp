/*
 * Looks up a part's table by project path, finds the variable and the item's line in it, and turns
 * the stored text into the requested unit. Tables are loaded on demand and shared by later calls
 * for the same path. The static steps work on any table that has been read, without the cache.
 */
#include "variables/QuilTabVariableResolverC.h"

#include "geomcore/BaseUnitConfigC.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/MTableOptions.h"
#include "geomcore/QuilTab.h"

QuilTabVariableResolverC::QuilTabVariableResolverC(VariableResolverSetC* owner) : VariableResolverI(owner) {}

QuilTabVariableResolverC::~QuilTabVariableResolverC() = default;

PString QuilTabVariableResolverC::resolve(const PRefPtr<IndexTreeDisplayItemI>& item, const PString& name,
                                          const PString& unit) {
  if (!item) return PString();
  const QString project = item->getResolvedPath().toQString();
  auto known = tables_.find(project);
  if (known == tables_.end()) {
    auto table = std::make_unique<QuilTab>();
    if (!table->ReadByProject(PString(project), false, true)) table.reset();
    // A failed read is stored as a null pointer, which makes the next lookup find the project and
    // skip the read.
    known = tables_.emplace(project, std::move(table)).first;
  }
  return known->second ? valueOf(*known->second, *item, name, unit) : PString();
}

PString QuilTabVariableResolverC::valueOf(QuilTab& table, const IndexTreeDisplayItemI& item,
                                          const PString& name, const PString& unit) {
  const int variable = table.FindVarnoByName(name);
  if (variable == -1) return PString();
  const int line = lineOf(table, item);
  if (line < 0) return PString();
  const PString value = table.GetVarValue(variable, line, false, false, false);
  // Without this return an empty value of a variable in mm would come out as a blank and "mm" when
  // no unit is requested.
  if (value.toQString().isEmpty()) return PString();
  return formatValue(value, table.GetVarUnit(variable), unit);
}

int QuilTabVariableResolverC::lineOf(QuilTab& table, const IndexTreeDisplayItemI& item) {
  const int lineId = item.getLineId();
  if (lineId != -1) return table.VarList().FindDALineByLineId(lineId, item.getLineIdLow());
  const MTableOptions* options = IndexTreeC::instance()->getTableOptions();
  if (options) table.SetTableOptions(options);
  // Counted from 0: with five visible lines the middle one is 5 / 2 = 2.
  const int visible = options && options->getFirstVisibleLineOption() == 1 ? 0 : table.GetVisibleLines() / 2;
  const int position = table.FindVisLine(visible, true);
  return position < 0 ? -1 : table.MapTablepos2MMpos(position);
}

PString QuilTabVariableResolverC::formatValue(const PString& value, const PString& tableUnit,
                                              const PString& unit) {
  const QString from = tableUnit.toQString();
  if (unit.toQString().isEmpty()) return from.isEmpty() ? value : PString(value.toQString() + ' ' + from);
  if (from.isEmpty()) return value;
  bool isNumber = false;
  double number = value.toQString().toDouble(&isNumber);
  if (!isNumber) return value;
  double converted = 0;
  // 1234567 g becomes 1234.57 in kg; in cm the conversion fails, number keeps its value and
  // 1.23457e+06 is written.
  if (BaseUnitConfigC::getInstance()->ConvertValue(tableUnit, unit, number, converted)) number = converted;
  return PString(QStringLiteral("%1").arg(number, 0, 'g', -1, QLatin1Char(' ')));
}
