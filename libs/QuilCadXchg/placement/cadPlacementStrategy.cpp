/*
 * Connects the names a host calls by script to the virtual operations of a placement strategy. The
 * member table binds each name to a script method, which gives the matching operation a local out
 * value, passes the status to check and returns the value. A nonzero status thus leaves as a
 * script error, while scriptExecute drops the status and turns only exceptions into that error.
 * The base operations defined here answer an empty text or 0, so a derived class overrides them
 * only when it has something else to say.
 */
#include "QuilCadXchg/placement/cadPlacementStrategy.h"

#include "QuilCadXchg/placement/placementCall.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"

namespace QuilCadXchg {

namespace {

// The script error of a failed strategy operation.
[[noreturn]] void raise(const char* member) {
  // For "GetName" the error has the source "GetName" and the description "Error in GetName"; its
  // last argument is 1 whatever status the operation answered.
  proxyThrowExecuteException(mzComStringC(member), mzComStringC("Error in ") + member, 1);
}

void check(unsigned status, const char* member) {
  if (status != 0) raise(member);
}

constexpr auto strategyMembers = proxyMemberTable<cadPlacementStrategyC>(
    proxyMethod<&cadPlacementStrategyC::scriptGetName>("GetName"),
    proxyMethod<&cadPlacementStrategyC::scriptGetIconName>("GetIconName"),
    proxyMethod<&cadPlacementStrategyC::scriptGetIconPreviewName>("GetIconPreviewName"),
    proxyMethod<&cadPlacementStrategyC::scriptGetDescription>("GetDescription"),
    proxyMethod<&cadPlacementStrategyC::scriptGetUserInteraction>("GetUserInteraction"),
    proxyMethod<&cadPlacementStrategyC::scriptGetDoExecuteImmediate>("GetDoExecuteImmediate"),
    proxyMethod<&cadPlacementStrategyC::scriptGetCanExecuteRepeated>("GetCanExecuteRepeated"),
    proxyMethod<&cadPlacementStrategyC::scriptSupports>("Supports"),
    proxyMethod<&cadPlacementStrategyC::scriptExecute>("Execute"),
    proxyMethod<&cadPlacementStrategyC::scriptEndExecute>("EndExecute"),
    proxyMethod<&cadPlacementStrategyC::scriptPrepareExecute>("PrepareExecute"));

proxyAutoRegisterT<cadPlacementStrategyC> registration;

}  // namespace

const proxyMemberDescListS cadPlacementStrategyC::descriptor =
    proxyDescribe<cadPlacementStrategyC, proxyObjectC>("cadPlacementStrategyC", strategyMembers);

unsigned cadPlacementStrategyC::GetIconName(mzComStringC& pOutResult) {
  return placementTraced("GetIconName(pOutResult)", [&] {
    // Assigning, not just leaving the value alone, clears text the caller's variable may still
    // hold.
    pOutResult = mzComStringC();
    return 0;
  });
}

unsigned cadPlacementStrategyC::GetIconPreviewName(mzComStringC& pOutResult) {
  return placementTraced("GetIconPreviewName(pOutResult)", [&] {
    pOutResult = mzComStringC();
    return 0;
  });
}

unsigned cadPlacementStrategyC::GetDoExecuteImmediate(int32_t& pOutResult) {
  return placementTraced("GetDoExecuteImmediate(pOutResult)", [&] {
    pOutResult = 0;
    return 0;
  });
}

unsigned cadPlacementStrategyC::GetCanExecuteRepeated(int32_t& pOutResult) {
  return placementTraced("GetCanExecuteRepeated(pOutResult)", [&] {
    pOutResult = 0;
    return 0;
  });
}

mzComStringC cadPlacementStrategyC::scriptGetName() {
  mzComStringC out;
  check(GetName(out), "GetName");
  return out;
}

mzComStringC cadPlacementStrategyC::scriptGetIconName() {
  mzComStringC out;
  check(GetIconName(out), "GetIconName");
  return out;
}

mzComStringC cadPlacementStrategyC::scriptGetIconPreviewName() {
  mzComStringC out;
  check(GetIconPreviewName(out), "GetIconPreviewName");
  return out;
}

// For "Place\nPick a point" the break is at 5 and the length is 18: the first part is left(5),
// "Place", the second right(18 - 5 - 1), the 12 characters of "Pick a point". Later breaks stay in
// the second part.
mzComStringC cadPlacementStrategyC::descriptionPart(bool first) {
  mzComStringC description;
  check(GetDescription(description), "GetDescription");
  const int32_t position = description.indexOf(mzComStringC("\n"), 0, mzComStringC::caseSensitive);
  if (position < 0) return first ? description : mzComStringC();
  return first ? description.left(position) : description.right(description.length() - position - 1);
}

mzComStringC cadPlacementStrategyC::scriptGetDescription() { return descriptionPart(true); }

mzComStringC cadPlacementStrategyC::scriptGetUserInteraction() { return descriptionPart(false); }

int32_t cadPlacementStrategyC::scriptGetDoExecuteImmediate() {
  int32_t out = 0;
  check(GetDoExecuteImmediate(out), "GetDoExecuteImmediate");
  return out;
}

int32_t cadPlacementStrategyC::scriptGetCanExecuteRepeated() {
  int32_t out = 0;
  check(GetCanExecuteRepeated(out), "GetCanExecuteRepeated");
  return out;
}

int32_t cadPlacementStrategyC::scriptSupports(const mzIDispatchC& placement) {
  bool out = false;
  check(Supports(cadPlacementC(placement), out), "Supports");
  return out ? 1 : 0;
}

// Text written before a nonzero status still reaches the caller. The catch covers exceptions of
// every type here, while the other script methods let an exception from their operation pass
// through unchanged.
mzComStringC cadPlacementStrategyC::scriptExecute(const mzIDispatchC& placement) {
  mzComStringC out;
  try {
    // The status is not looked at: the text written is the answer.
    (void)Execute(cadPlacementC(placement), out);
  } catch (...) {
    raise("Execute");
  }
  return out;
}

int32_t cadPlacementStrategyC::scriptEndExecute() {
  check(EndExecute(), "EndExecute");
  // Reached only with status 0, since check raises otherwise; the script side therefore sees 1 for
  // success, not the status.
  return 1;
}

int32_t cadPlacementStrategyC::scriptPrepareExecute() {
  bool out = false;
  check(PrepareExecute(out), "PrepareExecute");
  return out ? 1 : 0;
}

}  // namespace QuilCadXchg
