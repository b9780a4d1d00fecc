// A script symbol reference of the engine ("MZSCR.Symbol" objects): a named slot of a script that
// holds a value. It is called by name like any dispatch object (the empty name with flags 4 puts
// the value), and also gives its value and a flag word directly.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIDispatch.h"

class mzScriptSymbolRefI : public mzIDispatch {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzScriptSymbolRefI"};
    return id;
  }

  // Bit 0 of the flag word: the reference stands for its value.
  static constexpr uint32_t standsForValue = 1;

  // out (a valid variant) receives a copy of the referenced value; 0 for success.
  virtual unsigned getValue(mzComVariantC& out) = 0;
  // The flag word; 0 for success.
  virtual unsigned getFlags(uint32_t& flags) = 0;

 protected:
  ~mzScriptSymbolRefI() = default;
};
