// The queryInterface of translator plug-in classes and the engine's interfaces the module
// registrations ask for.
#pragma once

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComPtr.h"

// For a class Self deriving mzComBaseC and the interfaces I...: empties out; when iid names one
// of I... out gets that part of self with a reference added and the answer is 0; any other
// identifier goes to mzComBaseC::queryInterface (which answers "mzIUnknown" with the object).
//   unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
//     return translatorQueryInterface<PSamplePlugin, mzITranslatorPluginV1>(this, iid, out);
//   }
template <class Self, class... I>
[[nodiscard]] unsigned translatorQueryInterface(Self* self, const mzIIDS& iid, mzComPtrC& out) {
  out.detach();
  bool found = false;
  ((!found && iid == I::iid() ? (out.attach(static_cast<I*>(self)), found = true) : false), ...);
  return found ? 0 : self->mzComBaseC::queryInterface(iid, out);
}

// The running engine queried for I; empty without an engine or when it lacks I.
template <class I>
mzComPtrT<I> engineInterface() {
  mzComPtrT<mzIComEngine> engine;
  if (mzComGetEngine(engine) != 0 || !engine.isValid()) return {};
  return mzComPtrT<I>(static_cast<const mzComPtrC&>(engine));
}
