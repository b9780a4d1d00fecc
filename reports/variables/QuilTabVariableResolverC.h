// Custom variables from the part's own table ("quiltab"): the value of a table variable in the
// line of the project's table that a display item stands for, in the requested unit. Each
// project's table is read once per resolver set (a rendering asks for thousands of values) and
// kept until the set goes; a table that cannot be read is not tried again. GUI thread only.
#pragma once

#include <QString>
#include <map>
#include <memory>

#include "variables/VariableResolverI.h"

class QuilTab;

class QuilTabVariableResolverC : public VariableResolverI {
 public:
  explicit QuilTabVariableResolverC(VariableResolverSetC* owner);
  ~QuilTabVariableResolverC() override;

  // The variable's value (valueOf) in the table of the item's project (getResolvedPath); empty
  // without item or readable table.
  PString resolve(const PRefPtr<IndexTreeDisplayItemI>& item, const PString& name,
                  const PString& unit) override;

  // The value of the named variable in the item's line of a read table, formatted for the unit
  // (formatValue); empty when the table lacks the variable or the line, or the value is empty.
  static PString valueOf(QuilTab& table, const IndexTreeDisplayItemI& item, const PString& name,
                         const PString& unit);
  // The table line of the item: the line of its line id and sub-id; for line id -1 the first
  // visible line when the catalog's table options ask for it (they are given to the table),
  // else the middle one. -1 when there is no such line.
  static int lineOf(QuilTab& table, const IndexTreeDisplayItemI& item);
  // A value in the table's unit shown in the requested one: with both units a number is
  // converted (the unit service) and written with 'g' (six significant digits) without unit, as
  // it is when the units do not convert, and any other text stays as it is; without requested
  // unit the value, a blank and the table's unit (the value alone when the table has none); with
  // a requested unit and none in the table the value as it is.
  static PString formatValue(const PString& value, const PString& tableUnit, const PString& unit);

 private:
  // The table of each project path asked for; null for one that could not be read.
  std::map<QString, std::unique_ptr<QuilTab>> tables_;
};
