// Classification data (CATALOG.md, "Classification"), read through the tree store's interface.
#include "geomcore/PrjClass.h"

#include <algorithm>
#include <atomic>

#include "geomcore/IndexTreeNodeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "prjClassRead.h"
#include "treeApi.h"

namespace {

// Counts load attempts, failed ones included, since Load raises it before touching the file.
std::atomic<long long> prjFileReads{0};

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

// PRJCLASS( CLASSSYS( NAME(text) CLASS( NAME(text) CLASSID(text) IDENT(text) VAR(name value) ... ) ... ) ...
// )
class prjClassReaderC : treeWalkerC {
 public:
  explicit prjClassReaderC(IMetaTreeApi& api) : treeWalkerC(api) {}

  // Appends each class system to the list only once it is completely read and checked. A refusal
  // in a later system still leaves the earlier ones in the list, so the caller should pass a
  // scratch list, as Load does.
  void read(metaTreePtrT element, PrjClassClassList& list, const std::string& where) {
    for (metaTreePtrT child : children(element)) {
      if (keyOf(child) != "CLASSSYS") refuse(where + ": " + describe(child) + " is no CLASSSYS");
      PrjClassClassSys system;
      // Positions in messages count from 1: with one system already stored, the next is reported
      // as "CLASSSYS 2".
      const std::string named = where + ", CLASSSYS " + std::to_string(list.systems_.size() + 1);
      bool hasName = false;
      for (metaTreePtrT part : children(child)) {
        const std::string key = keyOf(part);
        if (key == "NAME") {
          if (hasName) refuse(named + ": NAME is given twice");
          hasName = true;
          system.name_ = fromUtf8(text(part, named));
        } else if (key == "CLASS") {
          system.classes_.push_back(
              readClass(part, named + ", CLASS " + std::to_string(system.classes_.size() + 1)));
        } else {
          refuse(named + ": " + describe(part) + " is no NAME and no CLASS");
        }
      }
      if (!hasName || system.name_.isEmpty()) refuse(named + ": NAME is missing or empty");
      // Names have to be unique because Find returns the first match, and a second system of the
      // same name could not be reached through it.
      if (list.Find(PString(system.name_)) != -1)
        refuse(named + ": the class system \"" + system.name_.toStdString() + "\" is given twice");
      list.systems_.push_back(system);
    }
  }

 private:
  // VAR may occur many times and is stored as it comes, while NAME, CLASSID and IDENT are first
  // collected into slots. Their order in the file therefore doesn't matter, and a repeated key is
  // noticed before any text is read.
  PrjClassClassInfo readClass(metaTreePtrT element, const std::string& where) {
    PrjClassClassInfo info;
    constexpr std::string_view keys[] = {"NAME", "CLASSID", "IDENT"};
    metaTreePtrT given[3] = {};
    for (metaTreePtrT part : children(element)) {
      const std::string key = keyOf(part);
      if (key == "VAR") {
        const std::vector<metaTreePtrT> pair = children(part);
        std::string name, value;
        if (pair.size() != 2 || nodeClass(pair[0]) != metaNodeString ||
            nodeClass(pair[1]) != metaNodeString || api_.getStringText(pair[0], &name) != 0 ||
            api_.getStringText(pair[1], &value) != 0 || name.empty())
          refuse(where + ": VAR holds no name and value (two texts, the name not empty)");
        // Only the result of the lookup counts here; the variable it fills in is thrown away.
        PrjClassClassVar unused;
        if (info.findClassVariable(PString(fromUtf8(name)), unused, 0))
          refuse(where + ": the VAR \"" + name + "\" is given twice");
        info.variables_.emplace_back(fromUtf8(name), fromUtf8(value));
        continue;
      }
      const auto found = std::find(std::begin(keys), std::end(keys), key);
      if (key.empty() || found == std::end(keys))
        refuse(where + ": " + describe(part) + " is no NAME, CLASSID, IDENT or VAR");
      // The slot index follows the order of keys, so IDENT lands in given[2]. Reordering keys
      // means changing the fixed indexes below as well.
      metaTreePtrT& slot = given[found - std::begin(keys)];
      if (slot) refuse(where + ": " + key + " is given twice");
      slot = part;
    }
    if (!given[0]) refuse(where + ": NAME is missing");
    info.name_ = fromUtf8(text(given[0], where));
    // Without a CLASSID the class name serves as the id; a missing IDENT simply leaves ident_ as
    // it was constructed.
    info.classId_ = given[1] ? fromUtf8(text(given[1], where)) : info.name_;
    if (given[2]) info.ident_ = fromUtf8(text(given[2], where));
    return info;
  }
};

void prjClassRead(IMetaTreeApi& api, metaTreePtrT element, PrjClassClassList& list,
                  const std::string& where) {
  prjClassReaderC(api).read(element, list, where);
}

// Compares names exactly, case included. The output variable is written only on a match, so on
// false the caller still has its old content.
bool PrjClassClassInfo::findClassVariable(const PString& name, PrjClassClassVar& variable, int) const {
  const QString wanted = name.toQString();
  for (const PrjClassClassVar& v : variables_)
    if (v.getName() == wanted) {
      variable = v;
      return true;
    }
  return false;
}

// Gives the zero-based position or -1. Item turns -1 into nullptr, so the two can be chained
// without a check in between.
int PrjClassClassList::Find(const PString& name) const {
  const QString wanted = name.toQString();
  for (size_t n = 0; n < systems_.size(); ++n)
    if (systems_[n].getName() == wanted) return static_cast<int>(n);
  return -1;
}

// Returns a pointer to the list's own element, not to a copy, so changes made through it alter the
// list.
PrjClassClassSys* PrjClassClassList::Item(int n) {
  return n >= 0 && n < Count() ? &systems_[static_cast<size_t>(n)] : nullptr;
}
const PrjClassClassSys* PrjClassClassList::Item(int n) const {
  return n >= 0 && n < Count() ? &systems_[static_cast<size_t>(n)] : nullptr;
}

long long geomcorePrjFileReads() { return prjFileReads.load(); }

// Reads into a local list and takes it over only when the whole file is accepted. On any failure
// list_ is empty and message_ holds the reason; on success message_ is empty, which is the sign
// ScanClassSystem goes by.
bool PrjFile::Load(const PString& path) {
  ++prjFileReads;
  const std::string file = path.toQString().toUtf8().toStdString();
  IMetaTreeApi& api = geomcoreTreeApi();
  PrjClassClassList read;
  metaTreePtrT root = nullptr;
  // Cleared before the first possible failure, so a failed load can't leave the systems of an
  // earlier file behind.
  list_ = PrjClassClassList();
  if (api.readFile(file.c_str(), &root) != 0) {
    std::string reason;
    message_ = file + ": " +
               (api.getReadError(&reason) == 0 && !reason.empty() ? reason : "the tree store refused it");
    return false;
  }
  const treeChainC tree(root);
  metaTreePtrT next = nullptr;
  std::string key;
  // The root must stand alone: a second top-level node is refused even when the first one is a
  // proper PRJCLASS.
  if (api.getNextSibling(root, &next) != 0 || next || api.getKeyText(root, &key) != 0 || key != "PRJCLASS") {
    message_ = file + ": the text holds no single top-level PRJCLASS";
    return false;
  }
  try {
    prjClassRead(api, root, read, file + ": PRJCLASS");
  } catch (const treeRefusalS& error) {
    message_ = error.message;
    return false;
  }
  list_ = read;
  message_.clear();
  return true;
}

// Takes over the list of a file whose last load left no message. On false the list held here stays
// as it was.
bool PrjClass::ScanClassSystem(const PrjFile& file) {
  if (!file.getMessage().empty()) return false;
  list_ = file.list_;
  return true;
}

// Calls release once for every entry of nodes_ without a null check, so the entries must be
// non-null and each must account for one release. The system may be null.
IndexTreeClassSystemSettingsC::~IndexTreeClassSystemSettingsC() {
  for (IndexTreeNodeC* node : nodes_) node->release();
  if (system_) system_->release();
}

// Ignores case, unlike PrjClassClassList::Find; the first node that matches wins.
IndexTreeNodeC* IndexTreeClassSystemSettingsC::findNode(const PString& name) const {
  const QString wanted = name.toQString();
  for (IndexTreeNodeC* node : nodes_)
    if (node->getName().compare(wanted, Qt::CaseInsensitive) == 0) return node;
  return nullptr;
}
