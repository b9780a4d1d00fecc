// The thread check of a call by name: a proxy object bound to its creator thread has calls from
// other threads carried over to that thread by a system marshaller of the engine.
#include "QuilCadSystem/mzThread.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/proxyobj/proxyObject.h"
#include "quilcore/mzISystemMarshaller.h"

bool proxyObjectC::marshalToOwner(const mzComStringC& name, unsigned flags,
                                  const mzComVariantArrayC& arguments, mzComVariantC& result,
                                  mzComPtrT<mzIException>& exception, unsigned& status) {
  const mzThreadIdC* creator = boundThread();
  if (!creator) return false;
  const int64_t sticky = getStickyThreadId();
  const auto owner = static_cast<uint32_t>(sticky & 0xFFFFFFFF);
  // The caller's id alone: a full thread identity would duplicate a handle on every call.
  if (owner == 0 || owner == GetCurrentThreadId()) return false;
  mzComProxyObjLog.entry(10000, __PRETTY_FUNCTION__, [] {
    return mzComStringC("object is not thread safe -> starting thread marshalling");
  });
  status = 1;
  // An owner that has ended can never take the call up; fail at once instead of waiting.
  if (owner == creator->id() && !creator->isRunning()) return true;
  // A new marshaller and wrapper for every call: nothing is kept per object or thread.
  mzComPtrC marshallerObject;
  if (mzComCreateObjectById(mzISystemMarshaller::iid(), mzISystemMarshaller::iid(), marshallerObject) != 0)
    return true;
  const mzComPtrT<mzISystemMarshaller> marshaller(marshallerObject);
  if (!marshaller.isValid()) return true;
  mzComPtrC wrapped;
  if (marshaller->wrap(static_cast<mzIDispatch*>(this), wrapped) != 0) return true;
  const mzComPtrT<mzIDispatch> dispatch(wrapped);
  if (!dispatch.isValid()) return true;
  status = dispatch->invokeByName(name, flags, arguments, result, exception);
  return true;
}
