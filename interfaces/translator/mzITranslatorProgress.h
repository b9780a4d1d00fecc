// The host's progress call-back of one conversion: a plug-in reports how far it has come.
#pragma once

#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;

class mzITranslatorProgress : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITranslatorProgress"};
    return id;
  }

  // Slot 3: percent done (0 to 100) and a text saying what is being done (may be empty). The
  // answer is not looked at.
  virtual unsigned setProgress(int percent, const mzComStringC& text) = 0;

 protected:
  ~mzITranslatorProgress() = default;
};
