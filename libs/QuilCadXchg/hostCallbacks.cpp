#include "QuilCadXchg/hostCallbacks.h"

#include "QuilCadComm/environment.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCadXchg/xchgCalls.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/metaObject.h"
#include "zentrova/prxMetaBaseI.h"

namespace QuilCadXchg {

using QuilCadComm::reportLastError;

namespace {

// The running service into out; when it is missing, the text and the current exception go to the
// log and the answer is false.
bool serviceOrLogged(const char* name, const char* missingText, mzIDispatchC& out) {
  if (runningService(name, out)) return true;
  mzLogMessage(missingText);
  mzLogException();
  return false;
}

// The call's answer as a truth value, the values in order as its arguments; a failed call is
// shown. The request's result.
template <class... Values>
bool reportedBool(const mzIDispatchC& service, const char* name, const Values&... values) {
  bool answer = false;
  if (callBool(service, name, answer, values...)) return answer;
  (void)reportLastError();  // shown; the request fails
  return false;
}

// Both forms of setupMetaCreationOptions: the host object of the node given to the method of the
// creation-option service, with the further values after it.
template <class... Values>
bool setupCreationOptions(metaTreePtrT anyObject, const char* method, const Values&... further) {
  const QuilCadComm::localContextScopeC scope;
  const mzIDispatchC object = getDispatchFromMetaObject(anyObject);
  if (!object.isValid()) return false;
  mzIDispatchC service;
  if (!serviceOrLogged("iface.metaoptionservice", "failed to retrieve iface.metaoptionservice", service))
    return false;
  int32_t answer = 0;
  if (!callInt(service, method, answer, object, further...)) {
    (void)reportLastError();  // shown; the request fails
    return false;
  }
  return answer != 0;
}

}  // namespace

mzIDispatchC getDispatchFromMetaObject(metaTreePtrT node) {
  // A node without key text is asked for by the empty name.
  const mzComStringC keyText = metaObjectVirtualDataBaseC(node, false).getNodeClassKey();
  const mzComTraceScopeC trace("getDispatchFromMetaObject for:" + keyText);
  mzComPtrC created;
  if (mzComCreateObject("zkttools.metaobjectfactory", mzIDispatch::iid(), created) != 0)
    return mzIDispatchC();
  mzIDispatchC factory(created);
  const mzComVariantC answer = factory.invoke(mzComStringC("Create"), mzComArguments(keyText));
  const mzIDispatchC object = answer.toDispatch();
  if (!object.isValid()) {
    mzLogMessage("Object is ivalid");
    return mzIDispatchC();
  }
  const mzComPtrT<prxMetaBaseI> meta(object);
  if (!meta.isValid()) return mzIDispatchC();
  // What the host does with the node is its own business; the object is handed out either way.
  (void)meta->attachNode(node, 0);
  return object;
}

namespace {

// executeCallback with any value as "sysobj".
bool executeCallbackWith(const mzComStringC& callbackName, metaTreePtrT node, const mzComVariantC& sysobj,
                         mzComVariantC& result) {
  const mzComTraceScopeC trace("executeCallback");
  mzLogMessage("Call:" + callbackName);
  const QuilCadComm::localContextScopeC scope;
  result.clear();
  if (callbackName.isEmpty()) {
    mzLogMessage("empty callback found -> ignore");
    return true;
  }
  const mzIDispatchC metaobj = getDispatchFromMetaObject(node);
  if (!metaobj.isValid()) return false;
  mzIDispatchC service;
  if (!serviceOrLogged("iface.xchgservice", "failed to retrieve iface.xchgservice", service)) return false;
  mzLogMessage("service found");
  mzIDispatchC dictionary = mzIDispatchC::createObject("scripting.dictionary");
  // The answers of "add" are not looked at.
  (void)dictionary.invoke(mzComStringC("add"), mzComArguments("metaobj", metaobj));
  (void)dictionary.invoke(mzComStringC("add"), mzComArguments("sysobj", sysobj));
  (void)dictionary.invoke(mzComStringC("add"), mzComArguments("context", scope.context().get()));
  if (!callMethod(service, "ExecuteCallback", result, callbackName, dictionary)) {
    (void)reportLastError();  // shown; the request fails
    return false;
  }
  mzLogMessage("OK");
  // A call-back that answers false stops what the event belongs to; any other answer lets it go on.
  bool answer = true;
  return result.type() != mzVariantBool || result.getExt(answer) != 0 || answer;
}

}  // namespace

bool executeCallback(const mzComStringC& callbackName, metaTreePtrT node, const mzIDispatchC& sysobj,
                     mzComVariantC& result) {
  return executeCallbackWith(callbackName, node, mzComVariantC(sysobj), result);
}

bool raiseCreationOptionEvent(const char* setting, metaTreePtrT document, const mzIDispatchC& sysobj,
                              mzComVariantC& context) {
  return executeCallback(mDocumentCreationOptionsC::findSettingValue(document, mzComStringC(setting)),
                         document, sysobj, context);
}

bool raiseCreationOptionEventOnValue(const char* setting, metaTreePtrT document, mzComVariantC& value) {
  const mzComVariantC seen = value;
  return executeCallbackWith(mDocumentCreationOptionsC::findSettingValue(document, mzComStringC(setting)),
                             document, seen, value);
}

bool nativeCheckin(const mzComStringC& metaFileName) {
  const mzComTraceScopeC trace("nativeCheckin");
  const QuilCadComm::localContextScopeC scope;
  mzIDispatchC service;
  if (!serviceOrLogged("iface.xchgservice", "failed to retrieve iface.xchgservive", service)) return false;
  return reportedBool(service, "NativeCheckin", metaFileName);
}

bool postProcessNativeCheckin(metaTreePtrT node, const mzComStringC& cadInterfaceId) {
  const mzComTraceScopeC trace("postProcessNativeCheckin");
  const QuilCadComm::localContextScopeC scope;
  const mzIDispatchC object = getDispatchFromMetaObject(node);
  if (!object.isValid()) return false;
  // A missing service shows up as the failed call on it.
  mzIDispatchC service;
  (void)runningService("iface.xchgservice", service);
  return reportedBool(service, "postProcessNativeCheckin", object, cadInterfaceId);
}

bool exportFileFromZentrova(const mzComStringC& formatName, const mzComStringC& versionName,
                            const mzComStringC& outputTarget) {
  const mzComTraceScopeC trace("exportFileFromZentrova(formatName,versionName,outputTarget)");
  mzIDispatchC service;
  (void)runningService("iface.xchgservice", service);  // a missing one fails the call
  return reportedBool(service, "ExportFileFromZentrova", formatName, versionName, outputTarget);
}

bool setupMetaCreationOptions(metaTreePtrT anyObject, const mzComStringC& appName) {
  const mzComTraceScopeC trace("setupMetaCreationOptions(anyObject,appName)");
  return setupCreationOptions(anyObject, "SetupObjectWithConfigName", appName);
}

bool setupMetaCreationOptions(metaTreePtrT anyObject) {
  const mzComTraceScopeC trace("setupMetaCreationOptions(anyObject)");
  return setupCreationOptions(anyObject, "SetupObject");
}

bool startShapeSeek(const mzComStringC& fileName, const mzComStringC& startupFolder) {
  const mzComTraceScopeC trace("startShapeSeek(fileName,startupFolder)");
  mzLogMessage(fileName);
  mzLogMessage(startupFolder);
  const QuilCadComm::localContextScopeC scope;
  mzIDispatchC service;
  (void)runningService("iface.xchgservice", service);  // a missing one fails the call
  return reportedBool(service, "startShapeSeek", fileName, startupFolder);
}

}  // namespace QuilCadXchg
