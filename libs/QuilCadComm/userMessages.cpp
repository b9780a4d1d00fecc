/*
 * Connects the CAD link code with the user and the host application. The display functions and
 * getApplicationObject first fetch the application framework and give up with false or an empty
 * object when there is none; the loops and the connection count build on getApplicationObject, and
 * reportLastError on displayException. Character-set conversion needs no framework: it creates its
 * factory through the engine and keeps the input on any failure. The module texts share one module
 * name, computed once for the whole module.
 */
#include "QuilCadComm/userMessages.h"

#include "QuilCadComm/QuilCadComm.h"
#include "QuilCadSystem/mzModule.h"
#include "QuilCadSystem/mzModuleWide.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzComVariant.h"
#include "quilcore/mzICharsetFactory.h"
#include "quilcore/mzIComAppFramework.h"

namespace QuilCadComm {

namespace {

// Calls the loop method of the application object; its answer is not used.
int32_t runHostLoop(const char* method) {
  // The first letter tells the two callers apart: "ServiceLoop" starts with S, "EventLoop" does
  // not. A third method name would need a different test here.
  mzLogMessage(method[0] == 'S' ? "serviceLoop" : "eventLoop");
  mzIDispatchC application = getApplicationObject();
  if (!application.isValid()) return 1;
  (void)application.invoke(mzComStringC(method));
  return 0;
}

// The translation context, taken once and released with the module's other module-wide objects.
struct moduleNameS {
  // Cuts the file name at its last dot, so "a.b.dll" would give "a.b". A name whose only dot comes
  // first, such as ".so", is kept whole, since cutting it would leave an empty context.
  mzComStringC name = [] {
    std::wstring file = mzThisModuleBaseName();
    const size_t dot = file.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) file.erase(dot);
    return mzComStringC(file.c_str());
  }();
};
using moduleNameT = mzModuleWideT<moduleNameS, -1000>;

}  // namespace

mzIDispatchC getApplicationObject() {
  // Tested first, so that an unbound library gets an empty object even when a framework could be
  // reached.
  if (!isBound()) return mzIDispatchC();
  mzComPtrT<mzIComAppFramework> framework;
  if (!getApplicationFramework(framework)) return mzIDispatchC();
  mzComPtrC application;
  if (framework->getApplication(application) != 0) return mzIDispatchC();
  return mzIDispatchC(application);
}

int32_t serviceLoop() { return runHostLoop("ServiceLoop"); }

int32_t eventLoop() { return runHostLoop("EventLoop"); }

int32_t getExternalConnectionCount(int32_t& count) {
  mzLogMessage("getExternalConnectionCount");
  mzIDispatchC application = getApplicationObject();
  if (!application.isValid()) return 1;
  // Written only after the object is known to be valid, so the caller's value survives the answer
  // 1.
  count = application.getProperty(mzComStringC("externalConnectionCount")).toInt();
  mzLogMessage("Connections:" + mzComStringC::number(count));
  return 0;
}

bool DisplayMessage(const mzComStringC& text) {
  mzLogMessage("DisplayMessage:" + text);
  mzComPtrT<mzIComAppFramework> framework;
  if (!getApplicationFramework(framework)) return false;
  // Asks the framework for its message interface; the pointer stays empty when it does not offer
  // one.
  const mzComPtrT<mzIComAppMessageIface> messages(framework.iface());
  if (!messages.isValid()) return false;
  mzLogMessage(mzComStringC());
  (void)messages->showWindowMessage(text);  // shown as far as the host can
  return true;
}

bool displayException(const mzComPtrT<mzIException>& exception) {
  mzLogMessage("displayException");
  mzComPtrT<mzIComAppFramework> framework;
  if (!getApplicationFramework(framework)) return false;
  // Tried before the plain interface because it takes the exception itself instead of a flattened
  // text. When it exists, the message window is not used as well, whatever showException answers.
  const mzComPtrT<mzIComAppMessageIfaceExt> extended(framework.iface());
  if (extended.isValid()) {
    mzLogMessage(mzComStringC());
    (void)extended->showException(exception.iface(), mzComStringC());  // shown as far as the host can
    return true;
  }
  const mzComPtrT<mzIComAppMessageIface> messages(framework.iface());
  if (!messages.isValid()) return false;
  mzLogMessage(mzComStringC());
  (void)messages->showWindowMessage(mzComExceptionText(exception.iface(), mzComStringC("\n")));  // likewise
  return true;
}

bool reportLastError() {
  const mzComPtrT<mzIException> error = mzComGetLastError();
  if (!error.isValid()) {
    mzLogException();
    return false;
  }
  // Logged before it is shown, so the text is recorded even when no framework can display it. The
  // answer below is then false too, as for an empty error slot.
  mzLogMessage(mzComExceptionText(error.iface(), mzComStringC("\n")));
  mzLogException();
  return displayException(error);
}

int32_t convertString(const char* source, const mzComStringC& input, const char* target,
                      mzComStringC& result) {
  mzComTraceScopeC trace("convertString");
  // Set first, so that each early return below already leaves the result equal to the input.
  result = input;
  mzComPtrC object;
  if (mzComCreateObjectById(mzICharsetFactory::iid(), mzICharsetFactory::iid(), object) != 0) return 0;
  const mzComPtrT<mzICharsetFactory> factory(object);
  if (!factory.isValid()) return 0;
  mzLogMessage(mzComStringC());
  mzComPtrC converterObject;
  if (factory->createConverter(source, target, converterObject) != 0) return 0;
  const mzComPtrT<mzICharsetConverter> converter(converterObject);
  if (!converter.isValid()) return 0;
  mzLogMessage(mzComStringC());
  // The converter writes to a separate copy; whatever a failed conversion leaves in it never
  // reaches the result.
  mzComStringC converted = input;
  // The interface answers 0 for success, while this function answers 1.
  if (converter->convert(input, converted) == 0) {
    result = converted;
    return 1;
  }
  mzLogMessage("translate fail");
  return 0;
}

mzComStringC moduleName() { return moduleNameT::instance()->name; }

mzComStringC translateModuleText(const char* text) {
  return mzComStringC::translate(mzComStringC(text), moduleName());
}

void translateModuleText(const char* text, mzComStringC& result) { result = translateModuleText(text); }

}  // namespace QuilCadComm
