// One source of custom report variables (the part's table, the catalog's ERP link, the cost
// mock-up's price settings): the value of a variable of that source for the part line of a
// display item, as text. A resolver belongs to its resolver set, which makes and deletes it and
// which it may ask for the values of other sources. GUI thread only.
#pragma once

#include "geomcore/IndexTreeDisplayItemI.h"
#include "quilcore/PString.h"

class VariableResolverSetC;

class VariableResolverI {
 public:
  virtual ~VariableResolverI() = default;
  VariableResolverI(const VariableResolverI&) = delete;
  VariableResolverI& operator=(const VariableResolverI&) = delete;

  // The value of the variable (its name within the source) for the item, in the unit where the
  // source has units (empty: as the source gives it); empty when there is none, never an error.
  virtual PString resolve(const PRefPtr<IndexTreeDisplayItemI>& item, const PString& name,
                          const PString& unit) = 0;

 protected:
  explicit VariableResolverI(VariableResolverSetC* owner) : owner_(owner) {}
  VariableResolverSetC* owner() const { return owner_; }

 private:
  VariableResolverSetC* owner_;  // not held: the set owns its resolvers
};
