// The identifier of a catalog part: its project path and settings (line id, sub-line id, ...) in
// braces, "{PRJPATH=<path>},{LINEID=3}" (CATALOG.md, "Part identifiers").
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PString.h"

class QUILGEOMCORE_CLASS MidentClass {
 public:
  void SetPrjPath(const PString& path) { path_ = path.toQString(); }
  // Sets a setting; a name set again keeps its place and takes the new value.
  void SetSetting(const PString& name, const PString& value);
  // The project path, then each setting in the order first set, each "NAME=value" between open
  // and close, joined by ",". Within a value, the close character and '\' are escaped with '\'.
  PString MakeIdent(QChar open, QChar close) const;

 private:
  QString path_;
  std::vector<std::pair<QString, QString>> settings_;
};
