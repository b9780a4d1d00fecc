/*
 * Turns calls on the application framework's interfaces into calls on a host object whose answers
 * are scripted. The operations pack their arguments in parameter order and hand them with their
 * own name to operation(), which asks the host and derives the status. Messages and errors are
 * printed to standard error before the host is asked, so they appear even when the scripted call
 * fails.
 */
#include "hostFramework.h"

#include <cstdio>

#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "hostSimulation.h"

namespace {

mzComVariantArrayC listOf(std::initializer_list<mzComVariantC> values) {
  mzComVariantArrayC list;
  for (const mzComVariantC& value : values) list.append(value);
  return list;
}

void showText(const char* how, const std::string& text) {
  std::fprintf(stderr, "zentrova: %s: %s\n", how, text.c_str());
  std::fflush(stderr);
}

}  // namespace

unsigned hostFrameworkC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (answerInterface<mzIComAppFramework>(iid, this, out)) return 0;
  if (answerInterface<mzIComAppMessageIfaceExt>(iid, this, out)) return 0;
  if (answerInterface<mzIComAppMessageIface>(iid, static_cast<mzIComAppMessageIface*>(this), out)) return 0;
  return mzComBaseC::queryInterface(iid, out);
}

// A nonzero status from the host wins and leaves answer untouched. With an answer pointer the
// scripted value is handed back as data and the status is 0; without one it is read as a status,
// so a scripted 5 returns 5 and a scripted text returns 0.
unsigned hostFrameworkC::operation(const char* name, const mzComVariantArrayC& arguments,
                                   mzComVariantC* answer) {
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
  const unsigned status =
      host_.callMember(index_, mzComStringC(name), hostMemberMethod, arguments, result, exception);
  if (status != 0) return status;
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
  return operation("registerApplicationInfo", listOf({appName, versionText, prefix, group, appNameAgain}));
}

// The flags are passed on as a signed integer, so 0xFFFFFFFF reaches the host as -1.
unsigned hostFrameworkC::registerApplicationObject(mzIUnknown* object, uint32_t flags) {
  return operation("registerApplicationObject", listOf({mzComVariantC(object), static_cast<int32_t>(flags)}));
}

unsigned hostFrameworkC::reservedOperation5() {
  return operation("reservedOperation5", mzComVariantArrayC());
}

unsigned hostFrameworkC::reservedOperation6() {
  return operation("reservedOperation6", mzComVariantArrayC());
}

unsigned hostFrameworkC::getApplication(mzComPtrC& application) {
  application.detach();
  const unsigned status = operation("getApplication", mzComVariantArrayC());
  if (status != 0) return status;
  // The object comes from the host; the script decides only the status, and success without a
  // valid object still becomes 1.
  application = host_.applicationObject();
  return application.isValid() ? 0 : 1;
}

unsigned hostFrameworkC::initApplication(uint32_t value) {
  return operation("initApplication", listOf({static_cast<int32_t>(value)}));
}

unsigned hostFrameworkC::setParentWindow(uint32_t value1, uint32_t value2) {
  return operation("setParentWindow", listOf({static_cast<int32_t>(value1), static_cast<int32_t>(value2)}));
}

unsigned hostFrameworkC::showMessageBox(const mzComStringC& msg, int32_t buttons, int32_t& reply) {
  showText("message box", msg.toStdString());
  mzComVariantC answer;
  // Passing &answer keeps an integer from being taken as the status: a scripted 6 gives reply 6
  // and status 0, while in showWindowMessage the same 6 would be the status.
  const unsigned status = operation("showMessageBox", listOf({msg, buttons}), &answer);
  // The reply is the scripted answer (0 without one).
  reply = answer.toInt();
  return status;
}

unsigned hostFrameworkC::showWindowMessage(const mzComStringC& msg) {
  showText("window message", msg.toStdString());
  return operation("showWindowMessage", listOf({msg}));
}

unsigned hostFrameworkC::showException(mzIException* exception, const mzComStringC& text) {
  const std::string chain = mzComExceptionText(exception, mzComStringC("\n")).toStdString();
  showText("error", text.toStdString() + chain);
  // The host gets the exception as its chain's text, not as an object, and in the opposite order
  // to the printed line: chain first, then text.
  return operation("showException", listOf({mzComVariantC(chain.c_str()), text}));
}
