// One custom variable of a report: a further column of the report's part lines, taken from a
// source ("erp" the catalog's ERP link, "quiltab" the part's own table). Its full name is the
// source, "." and the name (erp.PRICE). A plain value; any thread may copy it.
#pragma once

#include "quilcore/PString.h"

class ReportVariableC {
 public:
  ReportVariableC(const PString& name, const PString& caption, const PString& unit, const PString& source);

  // The name within the source: an ERP field name, a table variable name.
  const PString& getName() const { return name_; }
  // The column caption shown in the report.
  const PString& getCaption() const { return caption_; }
  // The unit table values are shown in; empty for none.
  const PString& getUnit() const { return unit_; }
  // The source key.
  const PString& getSource() const { return source_; }

  void setCaption(const PString& caption) { caption_ = caption; }
  void setUnit(const PString& unit) { unit_ = unit; }
  void setSource(const PString& source) { source_ = source; }

 private:
  PString name_;
  PString caption_;
  PString unit_;
  PString source_;
};
