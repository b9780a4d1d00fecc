/*
 * Lets the host drive a measurement whose real work a derived class does in measureStart,
 * measureEnd and measureAbort. The members in the table take the host's calls and turn the derived
 * class's codes into script answers, while LockUI, UnlockUI and measureCallbackUpdate call back to
 * the host. Those three depend on handler_, which is empty until MeasureCallbackHandlerSet has
 * run.
 */
#include "QuilCadXchg/measureProxy.h"

#include "QuilCadComm/userMessages.h"
#include "QuilCadXchg/xchgCalls.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"

namespace QuilCadXchg {

namespace {

constexpr auto measureMembers = proxyMemberTable<cadMeasureProxyC>(
    proxyMethod<&cadMeasureProxyC::MeasureDistanceChainStart>("MeasureDistanceChainStart"),
    proxyMethod<&cadMeasureProxyC::MeasureEnd>("MeasureEnd"),
    proxyMethod<&cadMeasureProxyC::MeasureAbort>("MeasureAbort"),
    proxyMethod<&cadMeasureProxyC::MeasureCallbackHandlerSet>("MeasureCallbackHandlerSet"));

proxyAutoRegisterT<cadMeasureProxyC> measureRegistration;

}  // namespace

const proxyMemberDescListS cadMeasureProxyC::descriptor =
    proxyDescribe<cadMeasureProxyC, proxyObjectC>("cadMeasureProxyC", measureMembers);

int32_t cadMeasureProxyC::LockUI() {
  return mzComTraceCall("LockUI()", [&] {
    (void)handler_.invoke(mzComStringC("LockUI"));  // the outcome is not looked at
    return int32_t{0};
  });
}

int32_t cadMeasureProxyC::UnlockUI() {
  return mzComTraceCall("UnlockUI()", [&] {
    (void)handler_.invoke(mzComStringC("UnlockUI"));  // the outcome is not looked at
    return int32_t{0};
  });
}

int32_t cadMeasureProxyC::measureCallbackUpdate(const mzComStringC& first, const mzComStringC& second) {
  const mzComTraceScopeC trace("measureCallbackUpdate");
  // Tested first, since a call on an empty handler would fail and show the user a message for each
  // report.
  if (!handler_.isValid()) return 1;
  int32_t answer = 0;
  if (!callInt(handler_, "MeasureCallbackUpdate", answer, first, second)) {
    (void)QuilCadComm::reportLastError();  // shown once; the report is answered with 1
    return 1;
  }
  // The host's integer is not evaluated: an answer of 5 still gives 0 here.
  return 0;
}

void cadMeasureProxyC::measureDistanceChain(const mzComStringC& chain, int32_t first, int32_t second,
                                            int32_t third) {
  if (measureStart(chain, first, second, third) != 0)
    proxyThrowExecuteException(mzComStringC("measureDistanceChain"),
                               mzComStringC("Error in measureDistanceChain"), 1);
}

int32_t cadMeasureProxyC::MeasureDistanceChainStart(const mzComStringC& chain, int32_t first, int32_t second,
                                                    int32_t third) {
  // A refused start leaves through the exception, so the 1 below is reached only after
  // measureStart answered 0.
  measureDistanceChain(chain, first, second, third);
  return 1;
}

mzComVariantC cadMeasureProxyC::MeasureEnd() {
  mzComVariantC result;
  measureEnd(result);
  return result;
}

// Turns the code round for scripts: 0 from the derived class becomes 1, any other value becomes 0.
int32_t cadMeasureProxyC::MeasureAbort() { return measureAbort() == 0 ? 1 : 0; }

int32_t cadMeasureProxyC::MeasureCallbackHandlerSet(const mzIDispatchC& handler) {
  // A later call replaces the earlier object; an empty one makes measureCallbackUpdate answer 1
  // again.
  handler_ = handler;
  return 1;
}

}  // namespace QuilCadXchg
