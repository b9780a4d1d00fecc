/*
 * Creates the host's wrapper object, hands it the automation object and returns it through its
 * dispatch interface; a failed step returns an empty result, and "create ok" is logged only once
 * the wrapper has accepted the object.
 */
#include "QuilCadWin/scriptingProxy.h"

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLog.h"
#include "zentrova/prxMetaBaseI.h"

namespace QuilCadWin {

mzIDispatchC createScriptingProxy(IDispatch* object) {
  return mzComTraceOperation("createScriptingProxy", [&] {
    mzComPtrC created;
    if (mzComCreateObject("comadapter.dspwrapper", mzIDispatch::iid(), created) != 0) return mzIDispatchC();
    const mzComPtrT<mzIComDispatchWrapper> wrapper(created);
    if (!wrapper.isValid()) return mzIDispatchC();
    if (wrapper->setWrappedObject(object) != 0) return mzIDispatchC();
    mzLogMessage("create ok");
    return mzIDispatchC(created);
  });
}

}  // namespace QuilCadWin
