/*
 * Parses conditions on an item's variables, such as B>=100&&C="x"||D<>0, and evaluates them later
 * against the current item. Parse stores the alternatives and returns a handle; Calculate takes
 * that handle and fetches each variable through valueOf. Parsed expressions are only ever appended
 * here, so earlier handles stay valid. A failed Parse returns 0, which is no handle, and leaves
 * the reason in message_.
 */
#include "geomcore/MerkmalParser.h"

#include "geomcore/QuilTab.h"

// A parsed expression: alternatives (||) of conjunctions (&&) of comparisons.
struct MerkmalParser::expressionS {
  enum opE { opEqual, opUnequal, opLess, opGreater, opLessEqual, opGreaterEqual };
  struct comparisonS {
    QString variable;
    opE op;
    QString constant;
    bool quoted;  // a text constant, compared as text
  };
  std::vector<std::vector<comparisonS>> alternatives;
};

namespace {

// The words of an expression.
class scannerC {
 public:
  explicit scannerC(const QString& text) : text_(text) {}

  void skipSpace() {
    while (pos_ < text_.size() && text_[pos_].isSpace()) ++pos_;
  }
  bool atEnd() {
    skipSpace();
    return pos_ >= text_.size();
  }
  int column() const { return pos_ + 1; }
  // Skips blanks even when the word doesn't follow, but moves past the word only on a match, so
  // several words can be tried in turn.
  bool take(const char* word) {
    skipSpace();
    const QString wanted = QString::fromLatin1(word);
    if (text_.mid(pos_, wanted.size()) != wanted) return false;
    pos_ += wanted.size();
    return true;
  }
  // Empty when no name starts here: B1 is a name, 1B is not.
  QString name() {
    skipSpace();
    const int start = pos_;
    if (pos_ >= text_.size() || text_[pos_].isDigit()) return QString();
    while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == '_')) ++pos_;
    return text_.mid(start, pos_ - start);
  }
  // A quoted text ("" inside for a quote) or a number; false when neither stands here.
  bool constant(QString& value, bool& quoted) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == '"') {
      value.clear();
      // A quote ends the text unless a second one follows, so "a""b" gives a"b. A text without its
      // closing quote runs out of the loop and is refused.
      for (++pos_; pos_ < text_.size(); ++pos_) {
        if (text_[pos_] != '"') {
          value += text_[pos_];
        } else if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          value += '"';
          ++pos_;
        } else {
          ++pos_;
          quoted = true;
          return true;
        }
      }
      return false;
    }
    const int start = pos_;
    while (pos_ < text_.size() && (text_[pos_].isDigit() || QStringLiteral("+-.eE").contains(text_[pos_])))
      ++pos_;
    bool number = false;
    value = text_.mid(start, pos_ - start);
    (void)value.toDouble(&number);
    quoted = false;
    return number;
  }

 private:
  // Only a reference, so the text must outlive the scanner; Parse keeps it in a local.
  const QString& text_;
  int pos_ = 0;
};

// A value as a number: the whole text, or its part before the first blank ("12.50 EUR").
bool numberOf(const QString& text, double& number) {
  bool ok = false;
  number = text.toDouble(&ok);
  if (!ok && text.contains(' ')) number = text.left(text.indexOf(' ')).toDouble(&ok);
  return ok;
}

}  // namespace

// Defined here because destroying the parsed expressions needs the complete expressionS.
MerkmalParser::MerkmalParser() = default;
MerkmalParser::~MerkmalParser() = default;

int MerkmalParser::Parse(const PString& expression, const PString&, int, const PString&) {
  const QString text = expression.toQString();
  scannerC scan(text);
  auto parsed = std::make_unique<expressionS>();
  auto fail = [&](const char* what) {
    message_ = QStringLiteral("column %1: %2").arg(scan.column()).arg(QString::fromLatin1(what));
    return 0;
  };
  parsed->alternatives.emplace_back();
  for (;;) {
    expressionS::comparisonS comparison;
    comparison.variable = scan.name();
    if (comparison.variable.isEmpty()) return fail("a variable name expected");
    // The two-character operators come first. If "<" were tried before "<=", B<=5 would leave
    // "=5", which is no constant.
    static const std::pair<const char*, expressionS::opE> ops[] = {
        {"<>", expressionS::opUnequal}, {"<=", expressionS::opLessEqual}, {">=", expressionS::opGreaterEqual},
        {"=", expressionS::opEqual},    {"<", expressionS::opLess},       {">", expressionS::opGreater}};
    bool found = false;
    for (const auto& [word, op] : ops)
      if (!found && scan.take(word)) comparison.op = op, found = true;
    if (!found) return fail("one of = <> < > <= >= expected");
    if (!scan.constant(comparison.constant, comparison.quoted))
      return fail("a number or a quoted text expected");
    parsed->alternatives.back().push_back(comparison);
    if (scan.atEnd()) break;
    if (scan.take("||"))
      parsed->alternatives.emplace_back();
    else if (!scan.take("&&"))
      return fail("&&, || or the end expected");
  }
  message_.clear();
  // Only a complete expression is stored, so a failed one uses up no handle.
  parsed_.push_back(std::move(parsed));
  // The handle is the position plus one, which keeps 0 free for failure.
  return static_cast<int>(parsed_.size());
}

// Gives 1 when all comparisons of at least one alternative hold, otherwise 0. An unknown handle
// gives a default ResultS.
MerkmalParser::ResultS MerkmalParser::Calculate(int handle, int, int, const PString&, const PString&) const {
  if (handle < 1 || static_cast<size_t>(handle) > parsed_.size()) return ResultS();
  auto holds = [this](const expressionS::comparisonS& c) {
    const QString value = valueOf(c.variable);
    // An unknown variable fails each comparison, even <>. The same goes for a value that isn't a
    // number when the constant is one.
    if (value.isNull()) return false;
    int order = 0;
    double a = 0, b = 0;
    if (!c.quoted) {
      if (!numberOf(value, a)) return false;
      b = c.constant.toDouble();
      order = a < b ? -1 : (a > b ? 1 : 0);
    } else {
      // Compared by character codes and case-sensitively, so "10" comes before "9".
      order = QString::compare(value, c.constant);
    }
    switch (c.op) {
      case expressionS::opEqual:
        return order == 0;
      case expressionS::opUnequal:
        return order != 0;
      case expressionS::opLess:
        return order < 0;
      case expressionS::opGreater:
        return order > 0;
      case expressionS::opLessEqual:
        return order <= 0;
      case expressionS::opGreaterEqual:
        return order >= 0;
    }
    return false;
  };
  ResultS result{kindBool, 0};
  for (const auto& conjunction : parsed_[static_cast<size_t>(handle - 1)]->alternatives) {
    bool all = true;
    for (const expressionS::comparisonS& c : conjunction) all = all && holds(c);
    if (all) result.value = 1;
  }
  return result;
}

// A null result means the variable is unknown, an empty one that it exists without content;
// Calculate depends on the difference.
QString MerkmalParser::valueOf(const QString& variable) const {
  if (item_.isNull()) return QString();
  // The index under which ErpDataProviderC puts the field values on an item; such a value goes
  // before the table.
  const QVariant erp = item_->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(10, variable, 0)));
  if (erp.isValid()) return erp.toString().isNull() ? QString("") : erp.toString();
  const PRefPtr<IndexTreeNodeC> node = item_->getNode();
  const QuilTab* table = !node.isNull() ? node->getQuilTab() : nullptr;
  if (!table || !table->IsValid()) return QString();
  // The exact pair of line ids is tried first, then the line id with -1 as its second half.
  int row = table->VarList().FindDALineByLineId(item_->getLineId(), item_->getLineIdLow());
  if (row == -1) row = table->VarList().FindDALineByLineId(item_->getLineId(), -1);
  const int varno = table->FindVarnoByName(PString(variable));
  if (row == -1 || varno == -1) return QString();
  const QString value = table->GetVarValue(varno, row, false, false, false).toQString();
  return value.isNull() ? QString("") : value;
}
