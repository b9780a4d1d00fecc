// A library's class module: a listener (priority 10000) that, at every server init, has the
// library's module class fill its tables (registerClasses) and registers the class factories,
// the interface marshallers and stubs and the moniker classes with the engine; at server done it
// revokes them and clears the tables. No library of the system creates one; it serves libraries
// that offer classes by class id.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComServerState.h"
#include "QuilCore/loader/mzIIDS.h"

class mzComClassModulePrivate;

class mzComClassModule : public mzComServerStateEventC {
 public:
  static constexpr int32_t listenerPriority = 10000;
  // Answers a new class factory object (the caller's reference), or empty.
  using FactoryCreator = mzComPtrC (*)();

  // list: the library's own by default. The library's module class calls init() at the end of
  // its constructor, so that a module made while the engine runs registers at once.
  explicit mzComClassModule(mzComServerStateListS* list = nullptr);
  // Deletes the private part, then unlinks.
  ~mzComClassModule() override;
  mzComClassModule(const mzComClassModule&) = delete;
  mzComClassModule& operator=(const mzComClassModule&) = delete;

  // registerClasses, then registration with the engine in table order. Answers 0.
  int serverInit() override;
  // Revokes every moniker, then every factory, and clears all tables. Answers 0.
  int serverDone() override;
  // Fills the tables; runs at every server init.
  virtual void registerClasses() = 0;

  // Appends a factory creator (kept in insertion order).
  void addFactoryCreator(FactoryCreator creator);
  // The insertions below never replace an existing key.
  void addInterfaceMarshal(const mzIIDS& interfaceId, const mzIIDS& marshallerId);
  void addInterfaceStub(const mzIIDS& interfaceId, const mzIIDS& stubId);
  void addMonikerClass(const mzIIDS& classId);

 private:
  mzComClassModulePrivate* d_;
};
