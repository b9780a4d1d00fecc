// A class factory that serves objects by class id from two tables: shared instances (one
// reference held per entry) and creation functions. The instance table wins for a class id in
// both. No library of the system creates one. Any thread.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComImpl.h"
#include "QuilCore/loader/mzIClassFactory.h"

class mzComDefaultClassFactoryPrivate;

// "mzIClassFactory" gives the factory part; others as mzComBaseC::queryInterface, with out emptied
// first.
class mzComDefaultClassFactory : public mzComImplT<mzIClassFactory> {
 public:
  // Creates the object of a class into out; answers its status. Runs without the factory's lock.
  using CreationFunction = unsigned (*)(mzComDefaultClassFactory* factory, uint32_t context, mzComPtrC& out);

  mzComDefaultClassFactory();
  // Releases both tables.
  ~mzComDefaultClassFactory() override;

  // A shared instance: its mzIUnknown into out (an empty stored object empties out), 0. Else the
  // creation function's status. Unknown class ids answer 1 and leave out unchanged.
  [[nodiscard]] unsigned CreateInstance(uint32_t context, const mzIIDS& classId, mzComPtrC& out) override;
  // Reports each class of the creation table, in key order, with the file name of the module
  // holding its creation function. The change counter is not used. Answers 0.
  [[nodiscard]] unsigned enumClasses(const mzComPtrC& receiver, int32_t* changeCounter) override;

  // Keeps one reference to object under classId; an existing entry is not replaced.
  void addInstance(const mzIIDS& classId, mzIUnknown* object);
  // Enters a creation function under classId; an existing entry is not replaced.
  void addCreator(const mzIIDS& classId, CreationFunction create);

 private:
  mzComDefaultClassFactoryPrivate* d_;
};
