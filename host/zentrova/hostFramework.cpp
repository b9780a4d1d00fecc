/*
 * Passes the framework operations to the simulation as calls on the object at index_, with their
 * arguments packed into a variant list, and turns the outcome into one status. All of them go
 * through operation(), which decides whether an integer from the script is a status or an answer.
 * The three show calls print their text before that, so it appears even when the scripted call
 * fails.
 */
#include "hostFramework.h"

#include <cstdio>

#include "hostError.h"
#include "hostSimulation.h"

namespace {

// The caller's string as a value of a call.
hostVariantC textOf(const mzComStringC& text) { return hostVariantC(hostStringC::of(text)); }

// The text is passed as an argument and not as the format, so a percent sign in a message prints
// as it is.
void showText(const char* how, const std::string& text) {
  std::fprintf(stderr, "zentrova: %s: %s\n", how, text.c_str());
  std::fflush(stderr);
}

}  // namespace

unsigned hostFrameworkC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (answerInterface<mzIComAppFramework>(iid, this, out)) return 0;
  if (answerInterface<mzIComAppMessageIfaceExt>(iid, this, out)) return 0;
  // This interface is not a direct base of the class, so the cast picks that base part of the
  // object explicitly.
  if (answerInterface<mzIComAppMessageIface>(iid, static_cast<mzIComAppMessageIface*>(this), out)) return 0;
  return hostUnknownC::queryInterface(iid, out);
}

unsigned hostFrameworkC::operation(const char* name, const hostVariantListC& arguments,
                                   hostVariantC* answer) {
  hostVariantC result;
  // The error of a failed operation stays here: the operations answer a status only.
  mzComPtrT<mzIException> error;
  const unsigned status = host_.callMember(index_, name, hostMemberMethod, arguments, result, error);
  // A failed call returns before answer is written, so the caller's variant keeps the value it
  // had.
  if (status != 0) return status;
  // With answer given, an integer is data and not a status: a scripted 6 reaches showMessageBox as
  // the reply 6 with status 0, while without answer the same 6 would be returned as status 6.
  if (answer) {
    *answer = result;
    return 0;
  }
  int32_t scripted = 0;
  // An integer answer is the operation's status; any other answer means success.
  return result.type() == mzVariantInt && result.getExt(scripted) == 0 ? static_cast<unsigned>(scripted) : 0;
}

unsigned hostFrameworkC::registerApplicationInfo(const mzComStringC& appName, const mzComStringC& versionText,
                                                 const mzComStringC& prefix, const mzComStringC& group,
                                                 const mzComStringC& appNameAgain) {
  return operation("registerApplicationInfo",
                   hostListOf({textOf(appName), textOf(versionText), textOf(prefix), textOf(group),
                               textOf(appNameAgain)}));
}

unsigned hostFrameworkC::registerApplicationObject(mzIUnknown* object, uint32_t flags) {
  return operation("registerApplicationObject",
                   hostListOf({hostVariantC(object), static_cast<int32_t>(flags)}));
}

unsigned hostFrameworkC::reservedOperation5() { return operation("reservedOperation5", hostVariantListC()); }

unsigned hostFrameworkC::reservedOperation6() { return operation("reservedOperation6", hostVariantListC()); }

unsigned hostFrameworkC::getApplication(mzComPtrC& application) {
  // Emptied first, so a failing call leaves the caller with no application instead of an earlier
  // one.
  application.attach(nullptr);
  const unsigned status = operation("getApplication", hostVariantListC());
  if (status != 0) return status;
  // The script decides only the status; the object comes from the simulation, and having none
  // gives 1 even after a successful call.
  application.attach(host_.applicationObject().iface());
  return application.iface() ? 0 : 1;
}

unsigned hostFrameworkC::initApplication(uint32_t value) {
  // Variants hold signed integers, so a value above 2147483647 appears negative in the call:
  // 4294967295 becomes -1.
  return operation("initApplication", hostListOf({static_cast<int32_t>(value)}));
}

unsigned hostFrameworkC::setParentWindow(uint32_t value1, uint32_t value2) {
  return operation("setParentWindow",
                   hostListOf({static_cast<int32_t>(value1), static_cast<int32_t>(value2)}));
}

unsigned hostFrameworkC::showMessageBox(const mzComStringC& msg, int32_t buttons, int32_t& reply) {
  showText("message box", hostStringC::of(msg).toStdString());
  hostVariantC answer;
  const unsigned status = operation("showMessageBox", hostListOf({textOf(msg), buttons}), &answer);
  // The reply is the scripted answer (0 without one).
  reply = answer.toInt();
  return status;
}

unsigned hostFrameworkC::showWindowMessage(const mzComStringC& msg) {
  showText("window message", hostStringC::of(msg).toStdString());
  return operation("showWindowMessage", hostListOf({textOf(msg)}));
}

unsigned hostFrameworkC::showException(mzIException* exception, const mzComStringC& text) {
  const std::string chain = hostErrorText(exception, "\n");
  showText("error", hostStringC::of(text).toStdString() + chain);
  // Standard error gets both texts joined, the script gets them as two arguments with the
  // exception's chain first.
  return operation("showException", hostListOf({hostVariantC(chain.c_str()), textOf(text)}));
}
