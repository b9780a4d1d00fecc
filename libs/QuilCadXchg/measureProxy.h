// The scriptable base of a CAD link's measurement of distance chains for the catalog's measuring
// tools: the host starts a measurement, asks for its result or aborts it, and sets the call-back
// object through which the measuring code reports progress and has the host lock and unlock its
// user interface. A CAD link that offers measurement derives from it and measures.
//
// The host's calls arrive on the proxy's owning thread; LockUI, UnlockUI and
// measureCallbackUpdate call the host synchronously on the calling thread.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"

namespace QuilCadXchg {

class cadMeasureProxyC : public proxyObjectC {
 public:
  cadMeasureProxyC() = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // The measuring of the CAD link: start (0: started), the result, abort (0: aborted).
  virtual int32_t measureStart(const mzComStringC& chain, int32_t first, int32_t second, int32_t third) = 0;
  virtual void measureEnd(mzComVariantC& result) = 0;
  virtual int32_t measureAbort() = 0;
  // The host's "LockUI" and "UnlockUI" on the call-back object, whose outcome is not looked at
  // (without one the call fails quietly): 0.
  virtual int32_t LockUI();
  virtual int32_t UnlockUI();

  // A progress report to the host's "MeasureCallbackUpdate"(first, second): 0 when delivered, 1
  // without a call-back object (quietly) or when the call fails (shown).
  int32_t measureCallbackUpdate(const mzComStringC& first, const mzComStringC& second);

  // The script surface. A refused start raises the execute error "measureDistanceChain" / "Error
  // in measureDistanceChain"; otherwise 1.
  int32_t MeasureDistanceChainStart(const mzComStringC& chain, int32_t first, int32_t second, int32_t third);
  // What measureEnd stored.
  mzComVariantC MeasureEnd();
  // 1 when measureAbort answered 0, else 0.
  int32_t MeasureAbort();
  // Keeps the object as the call-back object (a value that is no object is refused before): 1.
  int32_t MeasureCallbackHandlerSet(const mzIDispatchC& handler);

  static const proxyMemberDescListS descriptor;

 protected:
  // measureStart with the values; raises the execute error when it answers non-zero.
  void measureDistanceChain(const mzComStringC& chain, int32_t first, int32_t second, int32_t third);

 private:
  mzIDispatchC handler_;
};

}  // namespace QuilCadXchg
