// The engine's receiver of class reports: a class factory registered with the engine reports
// each class it can create through it when the engine calls the factory's enumClasses.
#pragma once

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzIClassFactory;
class mzComStringC;

class mzIComClassReceiver : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComClassReceiver"};
    return id;
  }
  // One class of the factory (the factory's mzIClassFactory part, borrowed for the call), and the
  // file name of the module that holds its creation code. The answer is not looked at.
  [[nodiscard]] virtual unsigned reportClass(mzIClassFactory* factory, const mzIIDS& classId,
                                             const mzComStringC& moduleFile) = 0;
};
