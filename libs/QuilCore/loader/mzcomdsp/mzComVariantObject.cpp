// The operations of mzComVariantC on objects held in variants: dispatch objects, default values
// and script symbol references.
#include <vector>

#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/mzcomdsp/mzScriptSymbolRefI.h"

namespace {

// The held object of variant asked for I; 1 (object unchanged) unless it answers.
template <class I>
unsigned extractAs(const mzComVariantC& variant, mzComPtrT<I>& object) {
  mzComPtrC held;
  if (variant.getExt(held) != 0) return 1;
  // The query goes into a local, so a held object that lacks the interface leaves the caller's
  // object as it was.
  mzComPtrT<I> asked(held);
  if (!asked.isValid()) return 1;
  object = asked;
  return 0;
}

// The objects a chain has passed, held so that none is freed and its address reused during the
// walk. Objects are compared by their mzIUnknown.
class chainGuardC {
 public:
  chainGuardC(const mzComPtrC& first, const char* description) : description_(description) {
    // The start counts as passed, so a chain that leads back to it is refused at once.
    seen_.push_back(identity(first));
  }

  // True when the chain may go on to next; otherwise the chain is reported in the last error.
  bool admit(const mzComPtrC& next) {
    mzComPtrC id = identity(next);
    bool known = false;
    for (const mzComPtrC& s : seen_) known = known || s.iface() == id.iface();
    // The start takes one of the places: with a limit of 3, two further objects are admitted and
    // the next is refused even if it is new.
    if (known || static_cast<int32_t>(seen_.size()) >= mzComVariantChainLimit) {
      *mzComGetLastErrorSlot() =
          mzComMakeException(mzComStringC("Dispatch Call"), mzComStringC(description_));
      return false;
    }
    seen_.push_back(std::move(id));
    return true;
  }

 private:
  static mzComPtrC identity(const mzComPtrC& object) {
    mzComPtrC id;
    // One object may answer different pointers for different interfaces, so the mzIUnknown pointer
    // is compared; an object that does not answer the query is compared by the pointer it came
    // with.
    if (object.isValid() && object->queryInterface(mzIUnknown::iid(), id) == 0 && id.isValid()) return id;
    return object;
  }

  // Only the pointer is kept, so the text must outlive the guard; the callers here pass literals.
  const char* description_;
  std::vector<mzComPtrC> seen_;
};

}  // namespace

mzComVariantC::mzComVariantC(const mzIDispatchC& object)
    : mzComVariantC(
          static_cast<const mzComPtrC&>(mzComPtrT<mzIUnknown>(static_cast<const mzComPtrC&>(object)))) {}

unsigned mzComVariantC::getExt(mzComPtrT<mzIDispatch>& object) const { return extractAs(*this, object); }

unsigned mzComVariantC::getExt(mzComPtrT<mzScriptSymbolRefI>& object) const {
  return extractAs(*this, object);
}

unsigned mzComVariantC::getExtConverted(mzComPtrT<mzIDispatch>& object) const {
  mzComPtrC found;
  if (getExtConverted(found) != 0) return 1;
  mzComPtrT<mzIDispatch> dispatch(found);
  if (!dispatch.isValid()) return 1;
  object = dispatch;
  return 0;
}

bool mzComVariantC::isObject() const {
  mzComPtrC held;
  // A variant can hand out a null object, which does not count as one.
  return getExt(held) == 0 && held.isValid();
}

bool mzComVariantC::isDispatch() const {
  mzComPtrT<mzIDispatch> dispatch;
  return getExt(dispatch) == 0 && dispatch.isValid();
}

mzIDispatchC mzComVariantC::toDispatch() const {
  mzIDispatchC dispatch;
  (void)getExt(dispatch);
  return dispatch;
}

mzComVariantC mzComVariantC::toPlainValue() const {
  mzComPtrT<mzIDispatch> p;
  if (getExt(p) != 0) return *this;
  chainGuardC guard(p, "Default member chain does not end");
  const mzComVariantArrayC noArguments;
  mzComVariantC result;
  for (;;) {
    mzComPtrT<mzIException> discarded;
    // The empty name calls the default member. A failure ends the walk with result as that call
    // left it, and its exception stays out of the last error.
    if (p->invokeByName(mzComStringC(), mzDispatchMethod, noArguments, result, discarded) != 0) return result;
    mzComPtrT<mzIDispatch> next;
    // If A's default is B and B's is 5, the first round moves on to B and the second returns 5. A
    // refused chain returns the object that was not admitted.
    if (result.getExt(next) != 0 || !guard.admit(next)) return result;
    p = next;
  }
}

mzComVariantC mzComVariantC::resolveSymbols() const {
  mzIDispatchC s;
  if (getExt(s) != 0) return *this;
  chainGuardC guard(s, "Symbol chain does not end");
  for (;;) {
    mzComPtrT<mzScriptSymbolRefI> ref(static_cast<const mzComPtrC&>(s));
    if (!ref.isValid()) break;
    mzComVariantC value;
    if (ref->getValue(value) != 0) break;
    mzIDispatchC next;
    // The walk ends on the last object reached, not on its value: for S1 referring to S2 and S2 to
    // 5, s stays S2 and the 5 is dropped.
    if (value.getExt(next) != 0 || !guard.admit(next)) break;
    s = std::move(next);
  }
  return mzComVariantC(s);
}

mzComVariantC mzComVariantC::symbolValue() const {
  mzComPtrT<mzScriptSymbolRefI> ref;
  if (getExt(ref) != 0) return *this;
  chainGuardC guard(ref, "Symbol chain does not end");
  for (;;) {
    mzComVariantC value;
    (void)ref->getValue(value);
    mzComPtrT<mzScriptSymbolRefI> next;
    // Unlike resolveSymbols, this answers the value at the end: S1 to S2 to 5 gives 5.
    if (value.getExt(next) != 0 || !guard.admit(next)) return value;
    ref = std::move(next);
  }
}

mzComVariantC mzComVariantC::valueSymbolValue() const {
  mzComPtrT<mzScriptSymbolRefI> ref;
  uint32_t flags = 0;
  // The order matters: ref may be used only after getExt succeeded, and flags only after getFlags
  // did. Just one reference is followed, so no chain guard is needed.
  if (getExt(ref) != 0 || ref->getFlags(flags) != 0 || (flags & mzScriptSymbolRefI::standsForValue) == 0)
    return *this;
  mzComVariantC value;
  (void)ref->getValue(value);
  return value;
}

bool mzComVariantC::isValueSymbol() const {
  mzComPtrT<mzScriptSymbolRefI> ref;
  uint32_t flags = 0;
  return getExt(ref) == 0 && ref->getFlags(flags) == 0 && (flags & mzScriptSymbolRefI::standsForValue) != 0;
}
