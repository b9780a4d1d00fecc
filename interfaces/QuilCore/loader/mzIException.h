// The error object of component calls: where it went wrong (source), what went wrong
// (description), and the exception it was caused by (inner), forming a chain.
#pragma once

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;

class mzIException : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIException"};
    return id;
  }

  // Each answers 0.
  virtual unsigned getSource(mzComStringC& out) = 0;
  virtual unsigned getDescription(mzComStringC& out) = 0;
  // out receives the inner exception with a reference added, or becomes empty.
  virtual unsigned getInner(mzComPtrC& out) = 0;
  // Appends e (asked for mzIException) at the end of the chain; null empties the inner slot of
  // the last level that has none (so changes nothing).
  virtual unsigned appendInner(mzIUnknown* e) = 0;

 protected:
  ~mzIException() = default;
};
