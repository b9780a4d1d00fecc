#include "purchasing/countryClassSystem.h"

#include <QDir>

namespace {

const char countrySystem[] = "countryconnection";

// A copy of the list's country system; null when it has none.
PrjClassClassSys* copyCountrySystem(const PrjClassClassList& list) {
  const int found = list.Find(countrySystem);
  return found != -1 ? new PrjClassClassSys(*list.Item(found)) : nullptr;
}

}  // namespace

int branchClassMetaType() {
  static const int type = qRegisterMetaType<PrjClassClassInfo>("PrjClassClassInfo");
  return type;
}

int catalogNodeMetaType() {
  static const int type = qRegisterMetaType<PRefPtr<IndexTreeNodeC>>("PRefPtr<IndexTreeNodeC>");
  return type;
}

PrjClassClassSys* loadCountryClassSystem(const PRefPtr<IndexTreeNodeC>& node) {
  if (!node) return nullptr;
  const PRefPtr<PrjClass> own = node->getPrjClass();
  if (!own) return nullptr;
  if (PrjClassClassSys* found = copyCountrySystem(own->ClassList())) return found;
  const IndexTreeNodeC* parent = node->getParent();
  const QString folder =
      parent && parent->isGroup() ? parent->getResolvedDirectory() : node->getResolvedDirectory();
  // A node without a folder has no class file (an empty folder would be the working folder).
  if (folder.isEmpty()) return nullptr;
  PrjFile file;
  if (!file.Load(PString(QDir(folder).absolutePath() + "/categories.prj"))) return nullptr;
  const PRefPtr<PrjClass> scanned(new PrjClass());
  if (!scanned->ScanClassSystem(file)) return nullptr;
  return copyCountrySystem(scanned->ClassList());
}

bool branchVariable(const PrjClassClassInfo& branch, const char* name, QString& value) {
  PrjClassClassVar variable;
  if (!branch.findClassVariable(PString(name), variable, 0)) return false;
  value = variable.getValue();
  return true;
}

bool sameBranch(const PrjClassClassInfo& a, const PrjClassClassInfo& b) {
  return a.getName() == b.getName() && a.getIdentText() == b.getIdentText();
}
