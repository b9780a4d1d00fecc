/*
 * Drives the host's user interface, mostly through dispatch calls by name whose variant answers
 * are converted to texts, numbers or wrapper objects. Calls take one of two paths: callReported
 * and callForText show a failure to the user, while plainCall and plainRead drop the status and
 * let the caller convert whatever answer is there. Menu objects are reached in steps, from getMenu
 * through getMenuListForEnvironment to item, each wrapper holding the pointer its own calls go
 * through. Nothing is cached between calls, so the services are looked up afresh by each operation
 * that needs one.
 */
#include "QuilCadComm/hostMenus.h"

#include "QuilCadComm/QuilCadComm.h"
#include "QuilCadComm/environment.h"
#include "QuilCadComm/hostCalls.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"

namespace QuilCadComm {

namespace {

constexpr const char* menuServiceName = "iface.menuservice";
constexpr const char* commServiceName = "iface.commservice";

// A call whose answer must be a text: the text, or empty when the call fails or the answer does
// not convert (reported as the call's type error); each failure is shown.
template <class... Values>
mzComStringC callForText(const mzIDispatchC& object, const char* name, const Values&... values) {
  // Passing a text instead of a variant makes the conversion part of the call, so an answer of the
  // wrong type arrives here as a failed status.
  mzComStringC text;
  if (succeededOrShown(callDispatchMethod(object, name, text, values...))) return text;
  // A fresh text rather than the variable, so nothing a failed call may have left in it reaches
  // the caller.
  return mzComStringC();
}

// A truth value the host answered: only a boolean counts; anything else is false.
bool truthValue(const mzComVariantC& answer) {
  // The type is tested before the value is read, so nothing is converted: an integer 1 answers
  // false just as an integer 0 does.
  bool flag = false;
  return answer.type() == mzVariantBool && answer.getExt(flag) == 0 && flag;
}

// The wrapper getters: one call or property read, nothing traced or reported.
template <class... Values>
mzComVariantC plainCall(mzComApiPtrT<mzIDispatchC>& object, const char* name, const Values&... values) {
  // Stays as constructed when the call fails; the getters convert it without asking whether the
  // call succeeded.
  mzComVariantC answer;
  (void)callDispatchMethod(object.get(), name, answer, values...);
  return answer;
}
mzComVariantC plainRead(mzComApiPtrT<mzIDispatchC>& object, const char* name) {
  // A property read needs mzDispatchPropertyGet, so it goes through callDispatchI with an empty
  // argument list instead of callDispatchMethod.
  mzComVariantC answer;
  (void)callDispatchI(object.get(), mzComStringC(name), mzDispatchPropertyGet, mzComVariantArrayC(), &answer,
                      nullptr);
  return answer;
}

}  // namespace

mzComStringC cadMenuItemC::displayText() { return plainRead(*this, "DisplayText").toString(); }
mzComStringC cadMenuItemC::displayShortText() { return plainRead(*this, "DisplayShortText").toString(); }
mzComStringC cadMenuItemC::helpText() { return plainRead(*this, "HelpText").toString(); }
mzComStringC cadMenuItemC::smallIcon() { return plainRead(*this, "SmallIcon").toString(); }
mzComStringC cadMenuItemC::largeIcon() { return plainRead(*this, "LargeIcon").toString(); }
mzComStringC cadMenuItemC::parent() { return plainRead(*this, "Parent").toString(); }
mzComStringC cadMenuItemC::callback() { return plainRead(*this, "Callback").toString(); }

bool cadMenuItemC::separator() { return truthValue(plainRead(*this, "Separator")); }

int32_t cadMenuItemC::key() { return plainRead(*this, "Key").toInt(); }

int32_t cadMenuListC::count() { return plainCall(*this, "Count").toInt(); }

// The index goes to the host unchanged and is not compared with count(). An entry that is empty
// after a failed call can still be asked for its values, as its getters report nothing.
cadMenuItemC cadMenuListC::item(int32_t index) {
  return cadMenuItemC(plainCall(*this, "Item", index).toDispatch());
}

mzComStringC cadMenuListC::getMenuName() { return plainCall(*this, "GetMenuName").toString(); }
mzComStringC cadMenuListC::getToolbarName() { return plainCall(*this, "GetToolbarName").toString(); }
mzComStringC cadMenuListC::getMenuSmallIcon() { return plainCall(*this, "GetMenuSmallIcon").toString(); }
mzComStringC cadMenuListC::getMenuLargeIcon() { return plainCall(*this, "GetMenuLargeIcon").toString(); }
mzComStringC cadMenuListC::getToolbarSmallIcon() {
  return plainCall(*this, "GetToolbarSmallIcon").toString();
}
mzComStringC cadMenuListC::getToolbarLargeIcon() {
  return plainCall(*this, "GetToolbarLargeIcon").toString();
}

// The answer is dropped (nullptr), so true says that the host took the call, not what the menu
// command achieved. The scope is declared after the trace and therefore ends before it, which
// keeps leaving the local context inside the traced span.
bool cadMenuC::executeMenuItem(int32_t id) {
  mzComTraceScopeC trace("executeMenuItem");
  const localContextScopeC scope;
  return callReported(get(), "ExecuteMenu", nullptr, id);
}

bool cadMenuC::testMenuItem(int32_t id, const mzComStringC& text) {
  mzComTraceScopeC trace("testMenuItem");
  const localContextScopeC scope;
  mzComVariantC answer;
  // A failed call and a host that answers false look alike to the caller; only the first has been
  // shown to the user.
  if (!callReported(get(), "TestMenu", &answer, id, text)) return false;
  return truthValue(answer);
}

// Opens no local context of its own, unlike executeMenuItem and testMenuItem: the call runs in
// whatever context the caller has set.
cadMenuListC cadMenuC::getMenuListForEnvironment(const mzComStringC& environment) {
  mzComVariantC answer;
  if (!callReported(get(), "GetMenuListForEnvironment", &answer, environment)) return cadMenuListC();
  return cadMenuListC(answer.toDispatch());
}

workingDialogC::workingDialogC() {
  mzComTraceScopeC trace("workingDialogC CTOR");
  const mzIDispatchC service = hostService(commServiceName);
  mzComVariantC answer;
  // Assigns the held pointer directly and leaves the listener part alone, so the dialog is still
  // let go when the server is done.
  if (callReported(service, "GetWorkingDialog", &answer)) get() = answer.toDispatch();
}

workingDialogC::~workingDialogC() {
  mzComTraceScopeC trace("workingDialogC DTOR");
  // Must come before the detach, since "Hide" is called through the held pointer. It runs even if
  // the dialog was never shown or was hidden already.
  hide();
  get().detach();
}

void workingDialogC::show(const mzComStringC& text) {
  (void)callReported(get(), "Show", nullptr, text);  // a failure is shown
}

void workingDialogC::hide() { (void)callReported(get(), "Hide", nullptr); }  // likewise

// A failed translation yields an empty text, not the input, so a caller that wants to fall back on
// the untranslated text has to do so itself.
mzComStringC translateResourceText(const mzComStringC& input) {
  return mzComTraceOperation("translateResourceText(input)", [&] {
    const localContextScopeC scope;
    // Logged before the call, so the input is on record even when the translation fails.
    mzLogMessage("Input :" + input);
    const mzComStringC text = callForText(hostService(menuServiceName), "TranslateResourceText", input);
    if (mzLogIsTracing()) (void)traceReturnValue(text);
    return text;
  });
}

cadMenuC getMenu() {
  const localContextScopeC scope;
  mzComVariantC answer;
  if (!callReported(hostService(menuServiceName), "GetMenu", &answer)) return cadMenuC();
  const mzIDispatchC menu = answer.toDispatch();
  // A "GetMenu" that succeeds without giving an object is caught here: the menu is empty, "Open"
  // on it fails and is shown. A menu that cannot be opened is dropped, so a non-empty result has
  // always been opened.
  if (!callReported(menu, "Open", nullptr)) return cadMenuC();
  return cadMenuC(menu);
}

bool setUIParentWindow(uint32_t value1, uint32_t value2) {
  mzComTraceScopeC trace("setUIParentWindow");
  mzComPtrT<mzIComAppFramework> framework;
  // True therefore means only that the framework was reached, not that it accepted the window.
  if (!getApplicationFramework(framework)) return false;
  (void)framework->setParentWindow(value1, value2);  // its answer is the framework's
  return true;
}

bool showHelp(const mzComStringC& topic) {
  mzComTraceScopeC trace("showHelp");
  const mzIDispatchC service = hostService(commServiceName);
  // The validity test comes first and short-circuits: without the service no call is made, and so
  // no message appears.
  return service.isValid() && callReported(service, "ShowHelp", nullptr, topic);
}

bool showAbout() {
  mzComTraceScopeC trace("showAbout");
  const mzIDispatchC service = hostService(commServiceName);
  return service.isValid() && callReported(service, "ShowAbout", nullptr);
}

void showHostMessageBox(const mzComStringC& title, const mzComStringC& message, const mzComStringC& buttons,
                        const mzComStringC& kind) {
  mzComTraceScopeC trace("showHostMessageBox");
  // Only the message is logged, not the title, and before the call, so the text is kept even if
  // the host shows no box.
  mzLogMessage(message);
  // A failure is not reported: it stays the calling thread's last error.
  mzComVariantC dropped;
  (void)callDispatchMethod(hostService(commServiceName), "ShowMessageBox", dropped, title, message, buttons,
                           kind);
}

// Shares its name with the message box below and differs only in the number of texts: three open
// the file dialog, four show a box. Adding or removing an argument at a call switches the
// operation without a compile error when the result is unused.
mzComStringC openFileDialog(const mzComStringC& first, const mzComStringC& second,
                            const mzComStringC& third) {
  mzComTraceScopeC trace("openFileDialog");
  const mzIDispatchC service = hostService(commServiceName);
  if (!service.isValid()) return mzComStringC();
  return callForText(service, "openFileDialog", first, second, third);
}

void openFileDialog(const mzComStringC& title, const mzComStringC& text, const mzComStringC& buttons,
                    const mzComStringC& icon) {
  showHostMessageBox(title, text, buttons, icon);
}

}  // namespace QuilCadComm
