// Internal: the counted objects of the host. hostUnknownC implements mzIUnknown with an atomic
// count: an object is made with count 0, the first reference brings it to 1 and the release that
// brings it back to 0 deletes it (onBeforeDelete first). hostDispatchC also answers mzIDispatch;
// both parts share the one count and the identity (getIUnknown). Any thread may add and release.
#pragma once

#include <atomic>
#include <cstdint>

#include "QuilCore/loader/mzIDispatch.h"
#include "hostPtr.h"

class hostUnknownC : public mzIUnknown {
 public:
  hostUnknownC() = default;
  hostUnknownC(const hostUnknownC&) = delete;
  hostUnknownC& operator=(const hostUnknownC&) = delete;
  virtual ~hostUnknownC() = default;

  // "mzIUnknown": out gets getIUnknown() with a reference added, 0. Otherwise 1, out untouched.
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override;
  unsigned release() override;
  // Runs once, just before the object is deleted, with the count set back to 1, so that references
  // added and released here or in the destructors cannot start a second deletion.
  virtual void onBeforeDelete() {}

  // The object's identity; not counted.
  mzIUnknown* getIUnknown() noexcept { return this; }

 protected:
  // The queryInterface pattern of derived classes: empties out; when iid names I, out gets part
  // (this object's I part) and the answer is true.
  template <class I>
  static bool answerInterface(const mzIIDS& iid, I* part, mzComPtrC& out) noexcept {
    out.attach(nullptr);
    if (!(iid == I::iid())) return false;
    out.attach(part);
    return true;
  }

 private:
  std::atomic<int32_t> count_{0};
};

class hostDispatchC : public hostUnknownC, public mzIDispatch {
 public:
  // "mzIDispatch": out gets the dispatch part, 0; otherwise as hostUnknownC, out emptied first.
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return hostUnknownC::addRef(); }
  unsigned release() override { return hostUnknownC::release(); }
};
