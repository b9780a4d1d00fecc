// Conditions on the values of a catalog item (CATALOG.md, "Conditions"): comparisons of a
// variable with a constant, "VAR op const" (op one of = <> < > <= >=, the constant a number or
// a quoted text), joined by && (binding closer) and ||. A variable is the item's ERP field (its
// display value (10, VAR, 0)), else the variable of its part table line.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class PLinkDbC;

class QUILGEOMCORE_CLASS MerkmalParser {
 public:
  // The kinds of a result: none (a handle that names no expression), a truth value.
  enum KindE { kindNone = 0, kindBool = 4 };
  struct ResultS {
    int kind = kindNone;
    int value = 0;  // for a truth value: 1 true, 0 false
  };

  MerkmalParser();
  virtual ~MerkmalParser();
  MerkmalParser(const MerkmalParser&) = delete;
  MerkmalParser& operator=(const MerkmalParser&) = delete;

  // Parses the expression; its handle (from 1), or 0 when it is malformed (getMessage says why).
  // The other arguments change nothing here.
  int Parse(const PString& expression, const PString&, int, const PString&);
  const QString& getMessage() const { return message_; }
  // The item whose values the next Calculate reads (held with a reference).
  void setDisplayItem(const PRefPtr<IndexTreeDisplayItemI>& item) { item_ = item; }
  // The value of a parsed expression for the item; kind none for a handle of none. The other
  // arguments change nothing here.
  ResultS Calculate(int handle, int, int, const PString&, const PString&) const;

 protected:
  // The value of a variable for the item; null when it has none.
  virtual QString valueOf(const QString& variable) const;

 private:
  struct expressionS;
  std::vector<std::unique_ptr<expressionS>> parsed_;
  PRefPtr<IndexTreeDisplayItemI> item_;
  QString message_;
};

// The parser of the catalog's display items, made on the ERP link's main module (not used by the
// stand-in: the ERP fields are the item's display values).
class QUILGEOMCORE_CLASS IndexTreeDisplayItemParserC : public MerkmalParser {
 public:
  explicit IndexTreeDisplayItemParserC(PLinkDbC*) {}
};
