// Part tables (CATALOG.md, "Part tables"), read through the tree store's interface.
#include "geomcore/QuilTab.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <string_view>

#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "quilTabFile.h"
#include "treeApi.h"

namespace {

// Counts the table files ReadByProject sets out to read, whether or not the reading succeeds.
std::atomic<long long> tableReads{0};

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Has to be asked right after the failed read, while the store's error still belongs to it. A
// fixed sentence stands in when the store gives no reason, so the message is never empty and fill
// can't take a refusal for success.
std::string readError(IMetaTreeApi& api) {
  std::string message;
  if (api.getReadError(&message) != 0 || message.empty()) return "the tree store refused the text";
  return message;
}

}  // namespace

// Fills a table from a read tree; a friend of the table and its lines.
class quilTabReaderC : treeWalkerC {
 public:
  // Reads a parsed (or refused) text into the table; prefix goes before a message of a file.
  static bool fill(QuilTab& table, bool parsed, metaTreePtrT root, const std::string& prefix) {
    // Everything is read into a fresh table, which replaces the old content whatever the outcome.
    // A refusal can leave fresh half filled, so the table is emptied again below; a table thus
    // holds either one complete text or nothing, and valid_ is true exactly when message_ is
    // empty.
    QuilTab fresh;
    std::string message;
    if (!parsed) {
      message = prefix + readError(geomcoreTreeApi());
    } else {
      const treeChainC tree(root);
      try {
        quilTabReaderC(geomcoreTreeApi(), fresh).read(tree.get());
      } catch (const treeRefusalS& error) {
        message = prefix + error.message;
      }
    }
    table.variables_.swap(fresh.variables_);
    table.list_.lines_.swap(fresh.list_.lines_);
    if (!message.empty()) {
      table.variables_.clear();
      table.list_.lines_.clear();
    }
    table.valid_ = message.empty();
    table.message_ = message;
    return table.valid_;
  }

  quilTabReaderC(IMetaTreeApi& api, QuilTab& table) : treeWalkerC(api), table_(table) {}

  void read(metaTreePtrT top) {
    const std::vector<metaTreePtrT> tops = chain(top);
    if (tops.size() != 1)
      refuse("the text holds " + std::to_string(tops.size()) + " top-level nodes, not one QUILTAB");
    if (keyOf(tops[0]) != "QUILTAB") refuse("the top-level node is " + describe(tops[0]) + ", not QUILTAB");
    // Lines are held back until every VAR is known, because readLine compares its number of values
    // with the number of variables. A LINE placed before a VAR in the text is thus still checked
    // against the full set.
    std::vector<metaTreePtrT> lines;
    for (metaTreePtrT child : children(tops[0])) {
      const std::string key = keyOf(child);
      if (key == "VAR")
        readVariable(child, "VAR " + std::to_string(table_.variables_.size() + 1));
      else if (key == "LINE")
        lines.push_back(child);
      else
        refuse(describe(child) + " is no VAR and no LINE");
    }
    for (size_t n = 0; n < lines.size(); ++n) readLine(lines[n], "LINE " + std::to_string(n + 1));
  }

 private:
  void readVariable(metaTreePtrT element, const std::string& where) {
    // The slots come back in the order of the keys listed, with null for a field not given: NAME
    // is given[0], UNIT is given[1].
    const std::vector<metaTreePtrT> given =
        keyedChildren(element, {"NAME", "UNIT"}, where, "is no field of a VAR");
    if (!given[0]) refuse(where + ": NAME is missing");
    QuilTab::variableS variable{fromUtf8(text(given[0], where)),
                                given[1] ? fromUtf8(text(given[1], where)) : QString()};
    if (variable.name.isEmpty()) refuse(where + ": the NAME is empty");
    // Unique names keep FindVarnoByName unambiguous and stop a name from appearing twice in the
    // pairs of GetVarsetForErp.
    for (const QuilTab::variableS& other : table_.variables_)
      if (other.name == variable.name)
        refuse(where + ": the NAME \"" + text(given[0], where) + "\" is given twice");
    table_.variables_.push_back(variable);
  }

  void readLine(metaTreePtrT element, const std::string& where) {
    const std::vector<metaTreePtrT> given =
        keyedChildren(element, {"ID", "LINA", "VALUES", "HIDDEN", "ERP"}, where, "is no field of a LINE");
    if (!given[0]) refuse(where + ": ID is missing");
    if (!given[2]) refuse(where + ": VALUES is missing");
    MMListVar::lineS line;
    const std::vector<metaTreePtrT> ids = children(given[0]);
    double id = 0, low = 0;
    // The range is tested while the numbers are still doubles, which hold 2147483647 exactly;
    // converting a double beyond the int range would be undefined. Refusing negatives also keeps
    // -1 free as the wildcard of FindDALineByLineId.
    if (ids.size() != 2 || nodeClass(ids[0]) != metaNodeInteger || nodeClass(ids[1]) != metaNodeInteger ||
        api_.getNumber(ids[0], &id) != 0 || api_.getNumber(ids[1], &low) != 0 || id < 0 ||
        id > 2147483647.0 || low < 0 || low > 2147483647.0)
      refuse(where + ": ID holds no two integers from 0 (the line id and its sub-id)");
    line.info.lineId = static_cast<int>(id);
    line.info.lineIdLow = static_cast<int>(low);
    // Only the pair has to be unique: 10 0 and 10 1 may stand side by side, a second 10 0 is
    // refused.
    if (table_.list_.FindDALineByLineId(line.info.lineId, line.info.lineIdLow) != -1)
      refuse(where + ": the ID " + std::to_string(line.info.lineId) + " " +
             std::to_string(line.info.lineIdLow) + " is given twice");
    if (given[1]) line.lina = fromUtf8(text(given[1], where));
    const std::vector<metaTreePtrT> values = children(given[2]);
    // This equality is what lets GetVarValue and GetVarsetForErp index a line's values by variable
    // number without looking at the line's own size.
    if (values.size() != table_.variables_.size())
      refuse(where + ": VALUES holds " + std::to_string(values.size()) + " values for " +
             std::to_string(table_.variables_.size()) + " variables");
    for (metaTreePtrT value : values) {
      std::string item;
      if (nodeClass(value) != metaNodeString || api_.getStringText(value, &item) != 0)
        refuse(where + ": VALUES holds " + describe(value) + ", not a text");
      line.values.push_back(fromUtf8(item));
    }
    if (given[3]) {
      if (!children(given[3]).empty()) refuse(where + ": HIDDEN holds values, it is a bare key");
      line.visible = false;
    }
    // The limits 0 to 255 make the cast to unsigned char lossless.
    if (given[4]) line.info.flag = static_cast<unsigned char>(integer(given[4], where, 0, 255));
    table_.list_.lines_.push_back(line);
  }

  QuilTab& table_;
};

bool geomcoreReadQuilTabText(QuilTab& table, std::string_view text) {
  metaTreePtrT root = nullptr;
  const bool parsed = geomcoreTreeApi().parseString(text, &root) == 0;
  return quilTabReaderC::fill(table, parsed, root, std::string());
}

bool quilTabReadFile(QuilTab& table, const QString& path) {
  const std::string file = path.toUtf8().toStdString();
  metaTreePtrT root = nullptr;
  const bool parsed = geomcoreTreeApi().readFile(file.c_str(), &root) == 0;
  return quilTabReaderC::fill(table, parsed, root, file + ": ");
}

// A sub-id of -1 matches any sub-id and gives the first such line. With lines (10,0) and (10,1),
// asking for 10 and -1 gives 0, asking for 10 and 1 gives 1.
int MMListVar::FindDALineByLineId(int lineId, int lineIdLow) const {
  for (size_t n = 0; n < lines_.size(); ++n)
    if (lines_[n].info.lineId == lineId && (lineIdLow == -1 || lines_[n].info.lineIdLow == lineIdLow))
      return static_cast<int>(n);
  return -1;
}

QuilTab::QuilTab() = default;
QuilTab::~QuilTab() = default;

// Returns 1 when the table was read and 0 otherwise, with the reason in message_. The old content
// goes in both cases, so a project without a table doesn't keep showing the previous project's
// lines.
int QuilTab::ReadByProject(const PString& projectPath, bool, bool) {
  const IndexTreeNodeC* node = IndexTreeC::instance()->findProjectByDataPath(projectPath.toQString());
  if (!node || node->getQuilTabPath().isEmpty()) {
    QuilTab none;
    variables_.swap(none.variables_);
    list_.lines_.swap(none.list_.lines_);
    valid_ = false;
    message_ =
        "no catalog project with a table has the path " + projectPath.toQString().toUtf8().toStdString();
    return 0;
  }
  ++tableReads;
  return quilTabReadFile(*this, node->getQuilTabPath()) ? 1 : 0;
}

long long geomcoreQuilTabReads() { return tableReads.load(); }

// The fallback is for a line number that doesn't exist; an existing line without LINA returns its
// own empty text.
PString QuilTab::GetLINA(bool, bool, int line, const PString& fallback) const {
  return hasLine(line) ? PString(list_.lines_[static_cast<size_t>(line)].lina) : fallback;
}

int QuilTab::GetVisibleLines() const {
  return static_cast<int>(std::count_if(list_.lines_.begin(), list_.lines_.end(),
                                        [](const MMListVar::lineS& line) { return line.visible; }));
}

// Turns a position among the visible lines into an index over all lines. With lines visible,
// hidden, visible, position 1 gives index 2: the hidden line fails the first test, so seen isn't
// raised for it. A negative position or one past the last visible line gives -1.
int QuilTab::FindVisLine(int visibleLine, bool) const {
  int seen = 0;
  for (size_t n = 0; n < list_.lines_.size(); ++n)
    if (list_.lines_[n].visible && seen++ == visibleLine) return static_cast<int>(n);
  return -1;
}

// Both positions are the same number here; the call only filters out lines that don't exist.
int QuilTab::MapTablepos2MMpos(int tablePos) const { return hasLine(tablePos) ? tablePos : -1; }

int QuilTab::FindVarnoByName(const PString& name) const {
  const QString wanted = name.toQString();
  for (size_t n = 0; n < variables_.size(); ++n)
    if (variables_[n].name == wanted) return static_cast<int>(n);
  return -1;
}

// An empty result can mean an unknown line, an unknown variable or a value that is itself empty;
// callers who must tell them apart have to check the indexes first.
PString QuilTab::GetVarValue(int varno, int line, bool, bool, bool) const {
  if (!hasLine(line) || varno < 0 || static_cast<size_t>(varno) >= variables_.size()) return PString();
  return PString(list_.lines_[static_cast<size_t>(line)].values[static_cast<size_t>(varno)]);
}

PString QuilTab::GetVarUnit(int varno) const {
  return varno >= 0 && static_cast<size_t>(varno) < variables_.size()
             ? PString(variables_[static_cast<size_t>(varno)].unit)
             : PString();
}

// Points into the table's own line, so the pointer must not be kept across another read, which
// replaces all lines.
const QuilTabDAInfo* QuilTab::GetDAInfo(int line) const {
  return hasLine(line) ? &list_.lines_[static_cast<size_t>(line)].info : nullptr;
}

// Joins name=value pairs in variable order, for example "D=10;L=50" for variables D and L, with no
// separator at the end. Hidden lines are answered too.
PString QuilTab::GetVarsetForErp(int line, int, bool) const {
  if (!hasLine(line)) return PString();
  QStringList pairs;
  for (size_t n = 0; n < variables_.size(); ++n)
    pairs << variables_[n].name + '=' + list_.lines_[static_cast<size_t>(line)].values[n];
  return PString(pairs.join(';'));
}
