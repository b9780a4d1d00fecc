#include "QuilCadXchg/catalogApplication.h"

#include "QuilCadComm/userMessages.h"
#include "QuilCadXchg/xchgCalls.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLog.h"

namespace QuilCadXchg {

namespace {

constexpr const char* applicationClass = "Zentrova.application";

// The log text of a lookup of the application.
mzComStringC foundText(bool found) { return mzComStringC("Get Result=") + flagText(found); }

// The main window of the application (empty when it has none, quietly).
mzIDispatchC mainWindow(mzIDispatchC& application) {
  return application.getProperty(mzComStringC("MainWindow")).toDispatch();
}

// "RaiseWindow" on the main window; a failure stays in the last error.
void raiseMainWindow(mzIDispatchC& application) {
  (void)mainWindow(application).invoke(mzComStringC("RaiseWindow"));
}

// The running application, logged at the caller's place; false when there is none.
bool runningApplication(mzIDispatchC& application, mzSourceLocation where = mzSourceLocation::current()) {
  mzComPtrC found;
  if (mzComGetActiveObjectByName(applicationClass, mzIDispatch::iid(), 2, found) == 0) application = found;
  if (!application.isValid()) return false;
  mzLogMessage(foundText(true), where);
  return true;
}

// A call on a held application, with the values in order as its arguments, that answers an
// integer: true when it answers exactly 1; a failed call is shown.
template <class... Values>
bool heldCallIsOne(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& application, const char* name,
                   bool& succeeded, const Values&... values) {
  int32_t answer = 0;
  succeeded = callInt(application.get(), name, answer, values...);
  if (!succeeded) {
    (void)QuilCadComm::reportLastError();  // shown; the operation fails
    return false;
  }
  return answer == 1;
}

}  // namespace

mzIDispatchC getZentrova(bool raise) {
  const mzComTraceScopeC trace("getZentrova");
  mzComPtrC created;
  mzIDispatchC application;
  if (mzComCreateObject(applicationClass, mzIDispatch::iid(), created) == 0) application = created;
  mzLogMessage(foundText(application.isValid()));
  if (application.isValid() && raise) raiseMainWindow(application);
  return application;
}

bool lowerZentrova() {
  const mzComTraceScopeC trace("lowerZentrova");
  mzIDispatchC application;
  if (!runningApplication(application)) return false;
  mzIDispatchC widget = mainWindow(application).getProperty(mzComStringC("Widget")).toDispatch();
  (void)widget.invoke(mzComStringC("lower"));  // a failure stays in the last error
  return true;
}

bool raiseZentrova() {
  const mzComTraceScopeC trace("raiseZentrova");
  mzIDispatchC application;
  if (!runningApplication(application)) return false;
  raiseMainWindow(application);
  return true;
}

bool openZentrovaProjectByMIdent(const mzComStringC& mident, bool raise) {
  const mzComTraceScopeC trace("openZentrovaProjectByMIdent");
  const mzIDispatchC application = getZentrova(raise);
  if (!application.isValid()) return false;
  int32_t answer = 0;
  return callInt(application, "OpenProjectFileByMident", answer, mident) && answer != 0;
}

bool exportCurrentProject(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third) {
  const mzComTraceScopeC trace("exportCurrentProject");
  mzLogMessage(first);
  mzLogMessage(second);
  mzLogMessage(third);
  mzIDispatchC application = getZentrova(false);
  if (!application.isValid()) return false;
  const mzIDispatchC document = application.getProperty(mzComStringC("ActiveDocument")).toDispatch();
  if (!document.isValid()) return false;
  int32_t answer = 0;
  if (!callInt(document, "Export", answer, first, second, third)) return false;
  mzLogMessage("Export Result:" + mzComStringC::number(answer));
  return answer != 0;
}

bool exportProjectFile(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& application, const mzComStringC& first,
                       const mzComStringC& second, const mzComStringC& third) {
  const mzComTraceScopeC trace("exportProjectFile");
  bool succeeded = false;
  return heldCallIsOne(application, "ExportFile", succeeded, first, second, third);
}

bool activateApplication(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& application) {
  const mzComTraceScopeC trace("activateApplication");
  bool succeeded = false;
  return heldCallIsOne(application, "activateApplication", succeeded);
}

bool openProjectFile(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& application, const mzComStringC& mident,
                     bool activate) {
  const mzComTraceScopeC trace("openProjectFile");
  bool succeeded = false;
  const bool opened = heldCallIsOne(application, "OpenProjectFileByMident", succeeded, mident);
  // The activation's own answer does not change the open's.
  if (succeeded && activate) (void)activateApplication(application);
  return opened;
}

}  // namespace QuilCadXchg
