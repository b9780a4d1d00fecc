// The classification data of the catalog (CATALOG.md, "Classification"): class systems by name,
// each with its classes (a name such as a country code, a class id, an identifying text and named
// variables), given in the fixture (PRJCLASS of a node) or in a catalog's categories.prj file.
#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class IndexTreeNodeC;

// One variable of a class: its name and its value.
class QUILGEOMCORE_CLASS PrjClassClassVar {
 public:
  PrjClassClassVar() = default;
  PrjClassClassVar(const QString& name, const QString& value) : name_(name), value_(value) {}
  const QString& getName() const { return name_; }
  const QString& getValue() const { return value_; }
  void clear() { name_.clear(), value_.clear(); }

 private:
  QString name_, value_;
};

// One class of a class system.
class QUILGEOMCORE_CLASS PrjClassClassInfo {
 public:
  // The class name: for the class system "countryconnection" the country's ISO code.
  const QString& getCountryCode() const { return name_; }
  const QString& getName() const { return name_; }
  const QString& getClassId() const { return classId_; }
  // The text that tells classes of one name apart (a branch's own name).
  const QString& getIdentText() const { return ident_; }
  // The variable of the name (exactly) into variable; false, variable untouched, when it has
  // none. The flag changes nothing here.
  bool findClassVariable(const PString& name, PrjClassClassVar& variable, int) const;

 private:
  friend class prjClassReaderC;
  QString name_, classId_, ident_;
  std::vector<PrjClassClassVar> variables_;
};

// A class system: its name and its classes in order.
class QUILGEOMCORE_CLASS PrjClassClassSys {
 public:
  const QString& getName() const { return name_; }
  int Count() const { return static_cast<int>(classes_.size()); }
  // Class n (0 to Count() - 1).
  const PrjClassClassInfo& Item(int n) const { return classes_.at(static_cast<size_t>(n)); }

 private:
  friend class prjClassReaderC;
  QString name_;
  std::vector<PrjClassClassInfo> classes_;
};

class QUILGEOMCORE_CLASS PrjClassClassList {
 public:
  int Count() const { return static_cast<int>(systems_.size()); }
  // The number of the class system of the name (exactly); -1 when none.
  int Find(const PString& name) const;
  // Class system n; null outside.
  PrjClassClassSys* Item(int n);
  const PrjClassClassSys* Item(int n) const;

 private:
  friend class prjClassReaderC;
  friend class PrjClass;
  std::vector<PrjClassClassSys> systems_;
};

// A classification file (categories.prj), read by Load.
class QUILGEOMCORE_CLASS PrjFile {
 public:
  // Reads the file; false, with getMessage, when it cannot be read or is refused.
  bool Load(const PString& path);
  const std::string& getMessage() const { return message_; }

 private:
  friend class PrjClass;
  PrjClassClassList list_;
  std::string message_ = "no file was loaded";
};

// Classification data: its class systems.
class QUILGEOMCORE_CLASS PrjClass : public PRefObject {
 public:
  PrjClass() = default;
  PrjClassClassList& ClassList() { return list_; }
  const PrjClassClassList& ClassList() const { return list_; }
  // Takes the class systems of a loaded file (replacing what it held); false for a file that
  // was not loaded.
  bool ScanClassSystem(const PrjFile& file);

 private:
  friend class prjClassReaderC;
  PrjClassClassList list_;
};

// The classes of a class system of the index (CLASSSETTINGS of the fixture) as index nodes:
// their names (also their class ids), with their short descriptions (a country's name per
// language) and previews. The system itself is a node too, "cls/<name>" (IndexTreeC::findNode),
// whose children are the classes; the classes have no tree paths of their own.
class QUILGEOMCORE_CLASS IndexTreeClassSystemSettingsC {
 public:
  IndexTreeClassSystemSettingsC() = default;
  ~IndexTreeClassSystemSettingsC();
  IndexTreeClassSystemSettingsC(const IndexTreeClassSystemSettingsC&) = delete;
  IndexTreeClassSystemSettingsC& operator=(const IndexTreeClassSystemSettingsC&) = delete;
  // The node of the class of the name (without regard to case); null when none.
  IndexTreeNodeC* findNode(const PString& name) const;
  // The node of the class system, whose children are the classes.
  IndexTreeNodeC* getSystemNode() const { return system_; }

 private:
  friend class catalogReaderC;
  std::vector<IndexTreeNodeC*> nodes_;  // one reference to each
  IndexTreeNodeC* system_ = nullptr;    // one reference
};
