// The part table of a catalog project: its variables (name and unit) and its lines (line id and
// sub-id, description, one value per variable, visibility, ERP flag), read from a table fixture
// (CATALOG.md, "Part tables"). Lines are numbered 0 to CountDA() - 1 in the file's order; the
// table positions are the same numbers, the visible lines those of the lines not hidden.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PString.h"

class MTableOptions;
class QuilTab;

// The ERP record of a table line.
struct QUILGEOMCORE_CLASS QuilTabDAInfo {
  int lineId = 0;
  int lineIdLow = 0;
  unsigned char flag = 0;  // the line's ERP flag: 0 for a line without ERP data
};

// The lines of a table, found by their ids.
class QUILGEOMCORE_CLASS MMListVar {
 public:
  // The number of the line with the line id and sub-id (any sub-id for -1); -1 when none.
  int FindDALineByLineId(int lineId, int lineIdLow) const;

 private:
  friend class QuilTab;
  friend class quilTabReaderC;
  struct lineS {
    QuilTabDAInfo info;
    QString lina;
    std::vector<QString> values;
    bool visible = true;
  };
  std::vector<lineS> lines_;
};

class QUILGEOMCORE_CLASS QuilTab {
 public:
  QuilTab();
  ~QuilTab();
  QuilTab(const QuilTab&) = delete;
  QuilTab& operator=(const QuilTab&) = delete;

  // Reads the table of the catalog project whose data path is the path (the process's index);
  // nonzero when it was read. The flags are the callers' and change nothing here.
  int ReadByProject(const PString& projectPath, bool, bool);
  // Whether a table was read; why not (getMessage) otherwise.
  bool IsValid() const { return valid_; }
  const std::string& getMessage() const { return message_; }

  MMListVar& VarList() { return list_; }
  const MMListVar& VarList() const { return list_; }
  // The description of a line; the fallback outside the lines. The flags change nothing here.
  PString GetLINA(bool, bool, int line, const PString& fallback) const;
  int GetVisibleLines() const;
  // The table position of the visible line n; -1 when there is none. The flag changes nothing.
  int FindVisLine(int visibleLine, bool) const;
  // The line number of a table position; -1 outside the table.
  int MapTablepos2MMpos(int tablePos) const;
  // The number of the variable of the name (exactly); -1 when none.
  int FindVarnoByName(const PString& name) const;
  // The variable's value in the line; empty outside. The flags change nothing here.
  PString GetVarValue(int varno, int line, bool, bool, bool) const;
  // The variable's unit; empty for none.
  PString GetVarUnit(int varno) const;
  // Keeps the catalog's options (not owned); they change no answer of the table.
  void SetTableOptions(const MTableOptions* options) { options_ = options; }
  const MTableOptions* getTableOptions() const { return options_; }
  // The lines and their ERP records (null outside).
  int CountDA() const { return static_cast<int>(list_.lines_.size()); }
  const QuilTabDAInfo* GetDAInfo(int line) const;
  // The line's variable set: "NAME=value" of each variable in order, joined by ";"; empty
  // outside. The kind and flag change nothing here.
  PString GetVarsetForErp(int line, int kind, bool) const;

 private:
  friend class quilTabReaderC;
  bool hasLine(int line) const { return line >= 0 && line < CountDA(); }

  struct variableS {
    QString name, unit;
  };
  std::vector<variableS> variables_;
  MMListVar list_;
  const MTableOptions* options_ = nullptr;
  bool valid_ = false;
  std::string message_ = "no table was read";
};
