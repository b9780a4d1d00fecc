// The errors of failing late-bound calls: a call answering DISP_E_EXCEPTION raises _com_error with
// the status and the error information of its exception record; any other failure its status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilCadWin/lateBoundCalls.h"
#include "cad/automation/automationObject.h"

namespace {

using QuilCadWin::callById;
using QuilCadWin::dispPtrT;

// Makes late-bound calls fail in chosen ways and checks the _com_error that callById raises. Each
// case pairs what the called member answers and reports with the status and texts the caught error
// must show. answering() turns a case into an automation object whose member with id 1 fills the
// caller's exception record, and the test calls that member and inspects the error. The status
// comes from the record's scode, else from its wCode, else it is the call's own answer.
struct recordCaseS {
  const char* label;
  // What the member answers and writes into the caller's record.
  HRESULT answer;
  // Counts only while scode is 0. It is then mapped into the dispatch error range as 0x80040200 +
  // wCode, so 5 gives 0x80040205.
  WORD wCode;
  HRESULT scode;
  const char16_t* description;
  const char16_t* source;
  const char16_t* helpFile;
  DWORD helpContext;
  // Installs fillLater in the record, so the description and scode above are only what the record
  // holds before that function runs.
  bool deferred;
  // The raised error.
  HRESULT status;
  std::string shownDescription;
  std::string shownSource;
  std::string shownHelpFile;
};

// Null stays null, which stands for a text the server did not report; the raised error shows it as
// an empty string. Otherwise each call allocates a new BSTR, which passes to whoever receives the
// record.
BSTR textOrNull(const char16_t* text) { return text ? SysAllocString(text) : nullptr; }

// The record's description filled in later, as a server that defers it does.
HRESULT fillLater(EXCEPINFO* record) {
  // Sets only the description and the scode, so the source written by the member survives and the
  // error still shows "Inventor".
  record->bstrDescription = SysAllocString(u"filled in later");
  // Replaces a 0, so the error's status is right only if this function runs before the status is
  // chosen. Otherwise the case would end in DISP_E_EXCEPTION.
  record->scode = E_INVALIDARG;
  return S_OK;
}

dispPtrT answering(const recordCaseS& c) {
  win32::automationObjectC* object = win32::automationObjectC::create();
  // The case is captured by value, so the object does not depend on the lifetime of the caller's
  // record.
  object->addMember(u"Run", 1, DISPATCH_METHOD, [c](win32::automationObjectC::callS& call) {
    // The record is optional for a late-bound call, so the member writes to it only when the
    // caller supplied one.
    if (call.exception) {
      call.exception->wCode = c.wCode;
      call.exception->scode = c.scode;
      call.exception->bstrDescription = textOrNull(c.description);
      call.exception->bstrSource = textOrNull(c.source);
      call.exception->bstrHelpFile = textOrNull(c.helpFile);
      call.exception->dwHelpContext = c.helpContext;
      if (c.deferred) call.exception->pfnDeferredFillIn = fillLater;
    }
    return c.answer;
  });
  return dispPtrT(object);
}

}  // namespace

TEST(lateBoundErrors, AFailedCallRaisesItsStatusWithTheErrorInformationItReported) {
  const std::vector<recordCaseS> cases = {
      {"a record with status and texts", DISP_E_EXCEPTION, 0, E_FAIL, u"Die Datei ist gesperrt.", u"Inventor",
       u"help.chm", 7, false, E_FAIL, "Die Datei ist gesperrt.", "Inventor", "help.chm"},
      {"a record with a dispatch error number only", DISP_E_EXCEPTION, 5, 0, u"numbered", nullptr, nullptr, 0,
       false, static_cast<HRESULT>(0x80040205u), "numbered", "", ""},
      {"a record with neither", DISP_E_EXCEPTION, 0, 0, nullptr, nullptr, nullptr, 0, false, DISP_E_EXCEPTION,
       "", "", ""},
      {"a record filled in later", DISP_E_EXCEPTION, 0, 0, nullptr, u"Inventor", nullptr, 0, true,
       E_INVALIDARG, "filled in later", "Inventor", ""},
      {"another failure: its status, no texts", E_INVALIDARG, 0, 0, nullptr, nullptr, nullptr, 0, false,
       E_INVALIDARG, "", "", ""},
  };
  for (const recordCaseS& c : cases) {
    const dispPtrT object = answering(c);
    try {
      (void)callById(object.get(), 1, DISPATCH_METHOD, {QuilCadWin::integer(3)});
      // Reached only when callById returns normally; without it a call that raises nothing would
      // pass unnoticed.
      ADD_FAILURE() << c.label << ": no error raised";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), c.status) << c.label;
      EXPECT_EQ(error.Description().toUtf8(), c.shownDescription) << c.label;
      EXPECT_EQ(error.Source().toUtf8(), c.shownSource) << c.label;
      EXPECT_EQ(error.HelpFile().toUtf8(), c.shownHelpFile) << c.label;
      EXPECT_EQ(error.HelpContext(), c.helpContext) << c.label;
      // A copy (as a catch by value makes) keeps them.
      const _com_error copy = error;
      // The copy must carry its own hold on the error information, as the original may be gone by
      // the time a handler reads the texts.
      EXPECT_EQ(copy.Description().toUtf8(), c.shownDescription) << c.label;
    }
  }
}

// Reading texts from an error without information gives empty strings and a help context of 0, so
// handlers need no check of their own. A call on a null object ends the same way, as a raised
// E_POINTER.
TEST(lateBoundErrors, AnErrorWithoutErrorInformationHasNoTexts) {
  const _com_error plain(E_POINTER);
  EXPECT_EQ(plain.Description().length(), 0u);
  EXPECT_EQ(plain.Source().length(), 0u);
  EXPECT_EQ(plain.HelpContext(), 0u);
  try {
    (void)callById(nullptr, 1, DISPATCH_METHOD);
    ADD_FAILURE() << "an empty object raises";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
    EXPECT_EQ(error.Description().length(), 0u);
  }
}
