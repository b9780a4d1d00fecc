// The catalog host's user interface for a CAD link or generator: its menus and menu lists, its
// translation of resource texts, help, about box, message box and file dialog, its working
// (progress) dialog, and the parent window of its dialogs.
//
// The services "iface.menuservice" and "iface.commservice" are looked up at every call. A missing
// service is logged ("failed to retrieve ..."); where the operation then has an empty result
// (showHelp, showAbout, openFileDialog) nothing more happens, elsewhere the call is still made on
// the empty object and fails as every failed host call does: shown to the user (reportLastError).
// The wrapper getters of menu lists and entries only answer what they read. Calls run on the
// caller's thread; none throws.
#pragma once

#include <cstdint>

#include "QuilCadComm/mzComApiPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadComm {

// One entry of a host menu list (its property reads); empty values when it holds nothing.
class cadMenuItemC : public mzComApiPtrT<mzIDispatchC> {
 public:
  cadMenuItemC() = default;
  explicit cadMenuItemC(const mzIDispatchC& item) : mzComApiPtrT<mzIDispatchC>(item) {}

  mzComStringC displayText();
  mzComStringC displayShortText();
  mzComStringC helpText();
  mzComStringC smallIcon();
  mzComStringC largeIcon();
  mzComStringC parent();
  mzComStringC callback();
  // "Separator": false unless the host answers true.
  bool separator();
  // "Key": 0 when unreadable.
  int32_t key();
};

// A menu list of the host for one environment.
class cadMenuListC : public mzComApiPtrT<mzIDispatchC> {
 public:
  cadMenuListC() = default;
  explicit cadMenuListC(const mzIDispatchC& list) : mzComApiPtrT<mzIDispatchC>(list) {}

  // "Count"(): 0 when unreadable.
  int32_t count();
  // "Item"(index) as the host counts its entries; an empty entry when the call fails.
  cadMenuItemC item(int32_t index);
  mzComStringC getMenuName();
  mzComStringC getToolbarName();
  mzComStringC getMenuSmallIcon();
  mzComStringC getMenuLargeIcon();
  mzComStringC getToolbarSmallIcon();
  mzComStringC getToolbarLargeIcon();
};

// The host's menu object, opened by getMenu.
class cadMenuC : public mzComApiPtrT<mzIDispatchC> {
 public:
  cadMenuC() = default;
  explicit cadMenuC(const mzIDispatchC& menu) : mzComApiPtrT<mzIDispatchC>(menu) {}

  // "ExecuteMenu"(id) inside the local context: true when the call succeeded.
  bool executeMenuItem(int32_t id);
  // "TestMenu"(id, text) inside the local context: the truth value the host answered; false when
  // the call failed (shown) or the answer is no truth value (not shown).
  bool testMenuItem(int32_t id, const mzComStringC& text);
  // "GetMenuListForEnvironment"(environment); an empty list when the call fails.
  cadMenuListC getMenuListForEnvironment(const mzComStringC& environment);
};

// The host's working dialog, fetched at construction ("GetWorkingDialog" of the communication
// service) and hidden at destruction, so a scope-bound dialog stays up exactly for its scope. A
// failed fetch leaves it empty; its show and hide then fail and are shown to the user.
class workingDialogC : public mzComApiPtrT<mzIDispatchC> {
 public:
  workingDialogC();
  ~workingDialogC() override;
  workingDialogC(const workingDialogC&) = delete;
  workingDialogC& operator=(const workingDialogC&) = delete;

  // "Show"(text) and "Hide"().
  void show(const mzComStringC& text);
  void hide();
};

// "TranslateResourceText"(input) of the menu service inside the local context; an empty text when
// the call fails or its answer is no text (a type error of the call), both shown.
mzComStringC translateResourceText(const mzComStringC& input);
// "GetMenu"() of the menu service inside the local context, then "Open"() on the menu; an empty
// menu when either fails.
cadMenuC getMenu();
// Hands both values unchanged to the framework's setParentWindow; false when the engine or the
// framework is missing.
bool setUIParentWindow(uint32_t value1, uint32_t value2);
// "ShowHelp"(topic) and "ShowAbout"() of the communication service: true when the call succeeded;
// false without the service (not shown) or when the call fails (shown).
bool showHelp(const mzComStringC& topic);
bool showAbout();
// "ShowMessageBox"(title, message, buttons, kind) of the communication service ("ok",
// "information" for a plain information box). Nothing is reported: a failure stays the calling
// thread's last error.
void showHostMessageBox(const mzComStringC& title, const mzComStringC& message, const mzComStringC& buttons,
                        const mzComStringC& kind);
// "openFileDialog"(first, second, third) of the communication service: the chosen text; empty
// without the service (not shown), or when the call fails or answers no text (shown).
mzComStringC openFileDialog(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third);
// The message box of the communication service under the name the Solid Edge link calls it by:
// showHostMessageBox(title, text, buttons, icon).
void openFileDialog(const mzComStringC& title, const mzComStringC& text, const mzComStringC& buttons,
                    const mzComStringC& icon);

}  // namespace QuilCadComm
