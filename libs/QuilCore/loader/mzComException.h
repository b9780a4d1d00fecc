// The base library's implementation of mzIException, its creation and the text of a chain.
// Exceptions are not locked: one thread creates one and hands it on whole.
#pragma once

#include "QuilCore/loader/defMZCOMWrapperNewT.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzIException.h"

class mzComExceptionC : public defMZCOMWrapperNewT<mzComExceptionC, mzIException> {
 public:
  // Copies both texts and takes a reference to inner (may be null).
  mzComExceptionC(const mzComStringC& source, const mzComStringC& description, mzIException* inner);

  // Empties out; "mzIUnknown" and "mzIException" answer this object (0), others 1.
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned getSource(mzComStringC& out) override;
  unsigned getDescription(mzComStringC& out) override;
  unsigned getInner(mzComPtrC& out) override;
  // Goes down the chain and attaches e (asked for mzIException) to the last level. Answers 1,
  // changing nothing, when e is already part of this chain or this exception part of e's:
  // appending would close a loop.
  unsigned appendInner(mzIUnknown* e) override;

 private:
  mzComStringC description_;
  mzComStringC source_;
  mzComPtrT<mzIException> inner_;
};

// A new exception; the returned pointer holds the only reference.
mzComPtrT<mzIException> mzComMakeException(const mzComStringC& source, const mzComStringC& description,
                                           mzIException* inner = nullptr);

// For each level from e inwards: separator, source, separator, description. Answers 0, or 1
// (out unchanged) when e is null.
unsigned mzComExceptionChainText(mzIException* e, mzComStringC& out, const mzComStringC& separator);
// The same text as a new string; empty when e is null.
mzComStringC mzComExceptionText(mzIException* e, const mzComStringC& separator);
// The name the CAD exchange layer calls it by.
inline mzComStringC exceptionText(mzIException* e, const mzComStringC& separator) {
  return mzComExceptionText(e, separator);
}
