// The host's application framework, which the engine hands out through getFramework, and the
// message interfaces it answers. Slots are counted from 0 over the whole table: 0 to 2 are those
// of mzIUnknown.
//
// Every operation answers an unsigned status, 0 for success.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;
class mzIException;

class mzIComAppFramework : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComAppFramework"};
    return id;
  }

  // Slot 3: the application's name, version text, product prefix, interface group and name
  // again; 0 = accepted.
  [[nodiscard]] virtual unsigned registerApplicationInfo(const mzComStringC& appName,
                                                         const mzComStringC& versionText,
                                                         const mzComStringC& prefix,
                                                         const mzComStringC& group,
                                                         const mzComStringC& appNameAgain) = 0;
  // Slot 4: the application object with flags (0 when binding, 128 when it is withdrawn).
  [[nodiscard]] virtual unsigned registerApplicationObject(mzIUnknown* object, uint32_t flags) = 0;
  // Slots 5 and 6: not used by the system; the host answers 1.
  [[nodiscard]] virtual unsigned reservedOperation5() = 0;
  [[nodiscard]] virtual unsigned reservedOperation6() = 0;
  // Slot 7: the host application's dispatch object into application.
  [[nodiscard]] virtual unsigned getApplication(mzComPtrC& application) = 0;
  // Slot 8: the end of the application's initialisation (the value is 0); 0 = done.
  [[nodiscard]] virtual unsigned initApplication(uint32_t value) = 0;
  // Slot 9: the parent window of the host's dialogs.
  [[nodiscard]] virtual unsigned setParentWindow(uint32_t value1, uint32_t value2) = 0;

 protected:
  ~mzIComAppFramework() = default;
};

// Texts shown to the user by the host.
class mzIComAppMessageIface : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComAppMessageIface"};
    return id;
  }

  // Slot 3: a message box with the buttons code; reply gets the button chosen.
  [[nodiscard]] virtual unsigned showMessageBox(const mzComStringC& msg, int32_t buttons, int32_t& reply) = 0;
  // Slot 4: a text in the host's message window.
  [[nodiscard]] virtual unsigned showWindowMessage(const mzComStringC& msg) = 0;

 protected:
  ~mzIComAppMessageIface() = default;
};

class mzIComAppMessageIfaceExt : public mzIComAppMessageIface {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComAppMessageIfaceExt"};
    return id;
  }

  // Slot 5: an error chain shown with an optional text.
  [[nodiscard]] virtual unsigned showException(mzIException* exception, const mzComStringC& text) = 0;

 protected:
  ~mzIComAppMessageIfaceExt() = default;
};
