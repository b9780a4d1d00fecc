/*
 * Finds the by-country class system of a catalog node and reads branch entries from it. The node's
 * own classification data comes first, and the categories file is scanned only when that data
 * lacks the system. Callers get either shared data or, from loadCountryClassSystem, a copy of
 * their own.
 */
#include "purchasing/countryClassSystem.h"

#include <QDir>

namespace {

const char countrySystem[] = "countryconnection";

// New classification data scanned from the catalog's categories file (countryClassData).
PRefPtr<PrjClass> readCategoriesFile(const IndexTreeNodeC& node) {
  const PRefPtr<PrjClass> scanned(new PrjClass());
  const IndexTreeNodeC* parent = node.getParent();
  const QString folder =
      parent && parent->isGroup() ? parent->getResolvedDirectory() : node.getResolvedDirectory();
  // A node without a folder has no class file (an empty folder would be the working folder).
  if (folder.isEmpty()) return scanned;
  PrjFile file;
  // A file that does not load leaves the data empty but not null, so callers must still test for
  // the system.
  if (file.Load(PString(QDir(folder).absolutePath() + "/categories.prj")))
    (void)scanned->ScanClassSystem(file);
  return scanned;
}

}  // namespace

PString byCountryPath() { return PString(QString("cls/") + countrySystem); }

PrjClassClassSys* countrySystemOf(PrjClass& data) {
  PrjClassClassList& list = data.ClassList();
  return list.Item(list.Find(PString(countrySystem)));
}

int branchClassMetaType() {
  static const int type = qRegisterMetaType<PrjClassClassInfo>("PrjClassClassInfo");
  return type;
}

int catalogNodeMetaType() {
  static const int type = qRegisterMetaType<PRefPtr<IndexTreeNodeC>>("PRefPtr<IndexTreeNodeC>");
  return type;
}

PRefPtr<PrjClass> countryClassData(const IndexTreeNodeC& node) {
  const PRefPtr<PrjClass> own = node.getPrjClass();
  // A node without classification data gives null here, and the file is not tried.
  if (!own || countrySystemOf(*own)) return own;
  return readCategoriesFile(node);
}

PrjClassClassSys* loadCountryClassSystem(const PRefPtr<IndexTreeNodeC>& node) {
  if (!node) return nullptr;
  const PRefPtr<PrjClass> data = countryClassData(*node);
  const PrjClassClassSys* found = data ? countrySystemOf(*data) : nullptr;
  // Copied because scanned data may be released when this function returns. The caller owns the
  // copy and must delete it.
  return found ? new PrjClassClassSys(*found) : nullptr;
}

bool branchVariable(const PrjClassClassInfo& branch, const PString& name, QString& value) {
  PrjClassClassVar variable;
  // On a missing variable the value keeps what the caller had in it.
  if (!branch.findClassVariable(name, variable, 0)) return false;
  value = variable.getValue();
  return true;
}

bool sameBranch(const PrjClassClassInfo& a, const PrjClassClassInfo& b) {
  // The class id is not compared, so entries with equal name and ident text in two countries count
  // as the same branch.
  return a.getName() == b.getName() && a.getIdentText() == b.getIdentText();
}
