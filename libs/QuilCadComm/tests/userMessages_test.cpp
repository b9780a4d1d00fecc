// Texts and exceptions shown to the user, reports of the last error, the loops of an unbound
// program, character-set conversion and module texts.
#include "QuilCadComm/userMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilCadComm/QuilCadComm.h"
#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComLastError.h"
#include "commTestSupport.h"
#include "quilcore/mzIComAppFramework.h"

namespace {

// Builds a chain of two: the outer exception s1/d1 takes the inner one s2/d2 as its third
// argument. With "\n" before each source and description the chain reads "\ns1\nd1\ns2\nd2", outer
// one first.
mzComPtrT<mzIException> twoExceptions() {
  const mzComPtrT<mzIException> inner = mzComMakeException(mzComStringC("s2"), mzComStringC("d2"));
  return mzComMakeException(mzComStringC("s1"), mzComStringC("d1"), inner.iface());
}

// A framework that offers the plain message interface only and keeps the texts it is shown.
class plainFrameworkC final : public mzComBaseC, public mzIComAppFramework, public mzIComAppMessageIface {
 public:
  // The extended message interface is not answered here, so a request for it falls to the base
  // class. That drives displayException into its second branch, the message window.
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (answerInterface<mzIComAppFramework>(iid, this, out)) return 0;
    if (answerInterface<mzIComAppMessageIface>(iid, this, out)) return 0;
    return mzComBaseC::queryInterface(iid, out);
  }
  // Both interface bases declare the reference methods, so these forward to the one count in
  // mzComBaseC. References taken through either interface then keep the same object alive.
  unsigned addRef() override { return mzComBaseC::addRef(); }
  unsigned release() override { return mzComBaseC::release(); }
  unsigned registerApplicationInfo(const mzComStringC&, const mzComStringC&, const mzComStringC&,
                                   const mzComStringC&, const mzComStringC&) override {
    return 0;
  }
  unsigned registerApplicationObject(mzIUnknown*, uint32_t) override { return 0; }
  unsigned reservedOperation5() override { return 1; }
  unsigned reservedOperation6() override { return 1; }
  // Non-zero means failure: getApplicationObject would answer an empty object for this framework.
  unsigned getApplication(mzComPtrC&) override { return 1; }
  unsigned initApplication(uint32_t) override { return 0; }
  unsigned setParentWindow(uint32_t, uint32_t) override { return 0; }
  unsigned showMessageBox(const mzComStringC&, int32_t, int32_t& reply) override {
    reply = 0;
    return 0;
  }
  unsigned showWindowMessage(const mzComStringC& msg) override {
    shown.push_back(msg.toStdString());
    return 0;
  }

  // Texts in the order they were shown, read by the test through its raw pointer.
  std::vector<std::string> shown;
};

class userMessagesTest : public commHostTest {
 protected:
  // Empties the error slot first, so that an exception left by earlier work on this thread cannot
  // be taken for this test's last error.
  void SetUp() override { mzComGetLastErrorSlot()->detach(); }
  // reportLastError leaves the exception in the slot, so it is dropped here, before the base class
  // takes its own things down.
  void TearDown() override {
    mzComGetLastErrorSlot()->detach();
    commHostTest::TearDown();
  }
};

TEST_F(userMessagesTest, TextsAndExceptionsGoThroughTheFrameworkTheExtendedInterfaceFirst) {
  startWith("plain.psx");
  // The journal compared at the end covers this message, the two-part exception and the reported
  // last error, so the order of these three calls matters.
  EXPECT_TRUE(QuilCadComm::DisplayMessage(mzComStringC("Fertig")));
  EXPECT_TRUE(QuilCadComm::displayException(twoExceptions()));
  // A report shows the calling thread's last error and leaves it in place.
  *mzComGetLastErrorSlot() = mzComMakeException(mzComStringC("link"), mzComStringC("failed"));
  EXPECT_TRUE(QuilCadComm::reportLastError());
  mzComStringC text;
  EXPECT_TRUE(mzComGetLastErrorText(text));
  // A single exception gives one "\n" before its source and one before its description, hence the
  // leading line break.
  EXPECT_EQ(text.toStdString(), "\nlink\nfailed");
  EXPECT_TRUE(journalIsFile(simulation(), commDataPath("messages.journal.psx")));
}

TEST_F(userMessagesTest, WithoutTheExtendedInterfaceTheChainTextGoesToTheMessageWindow) {
  startWith("plain.psx");
  auto* framework = new plainFrameworkC;
  // This reference keeps the framework alive after the host lets go of it below, so that
  // framework->shown can still be read. The cast picks one of the two interface bases for the
  // pointer.
  mzComPtrC held(static_cast<mzIComAppFramework*>(framework));
  host_.control()->setFramework(held.iface());
  EXPECT_TRUE(QuilCadComm::displayException(twoExceptions()));
  EXPECT_TRUE(QuilCadComm::DisplayMessage(mzComStringC("Fertig")));
  // Exactly one entry for each call: the whole chain arrives as a single text, not as one message
  // for each exception.
  EXPECT_EQ(framework->shown, (std::vector<std::string>{"\ns1\nd1\ns2\nd2", "Fertig"}));
  // Without a framework nothing can be shown.
  host_.control()->setFramework(nullptr);
  EXPECT_FALSE(QuilCadComm::displayException(twoExceptions()));
  EXPECT_FALSE(QuilCadComm::DisplayMessage(mzComStringC("Fertig")));
  // Still the two texts from before: the refused calls did not reach the old framework.
  EXPECT_EQ(framework->shown.size(), 2u);
}

TEST_F(userMessagesTest, AReportWithoutALastErrorShowsNothing) {
  startWith("plain.psx");
  // The empty slot makes the report return before it gets to displayException, so the host's
  // journal stays empty.
  EXPECT_FALSE(QuilCadComm::reportLastError());
  EXPECT_TRUE(simulation().journal().empty());
}

TEST_F(userMessagesTest, AnUnboundProgramHasNoApplicationObjectForItsLoops) {
  startWith("plain.psx");
  // The rest depends on this: getApplicationObject returns at its isBound test, before it asks for
  // a framework.
  ASSERT_FALSE(QuilCadComm::isBound());
  EXPECT_FALSE(QuilCadComm::getApplicationObject().isValid());
  EXPECT_EQ(QuilCadComm::serviceLoop(), 1);
  EXPECT_EQ(QuilCadComm::eventLoop(), 1);
  // A value no count would have, so that an untouched variable can be told from one set to 0.
  int32_t count = -5;
  EXPECT_EQ(QuilCadComm::getExternalConnectionCount(count), 1);
  EXPECT_EQ(count, -5);
  EXPECT_TRUE(simulation().journal().empty());
}

TEST_F(userMessagesTest, ConvertStringConvertsThroughTheHostsFactoryOrKeepsTheInput) {
  startWith("plain.psx");
  // Texts as bytes: each character of the strings below is one byte of the encoded text.
  const struct {
    const char* source;
    // Where a hex escape is followed by a letter that is itself a hex digit, the literal is split:
    // "\xDF" "e" gives two characters, while "\xDFe" would be read as one escape.
    const char* input;
    const char* target;
    // The expected answer: 1 for a conversion, 0 when the result must equal the input. The empty
    // text counts as converted.
    int32_t converted;
    const char* result;
  } cases[] = {
      {"ISO-8859-1", "\xE9t\xE9", "UTF-8", 1, "\xC3\xA9t\xC3\xA9"},
      {"latin1",
       "Stra\xDF"
       "e",
       "utf8", 1,
       "Stra\xC3\x9F"
       "e"},
      {"UTF-8", "\xC3\xA9t\xC3\xA9", "ISO-8859-1", 1, "\xE9t\xE9"},
      {"UTF-8", "", "ISO-8859-1", 1, ""},
      // unknown names, an empty name
      {"no-such-charset", "\xE9", "UTF-8", 0, "\xE9"},
      {"ISO-8859-1", "\xE9", "no-such-charset", 0, "\xE9"},
      {"", "abc", "UTF-8", 0, "abc"},
      // a character the target cannot hold (the euro sign), bytes that are no UTF-8
      {"UTF-8", "\xE2\x82\xAC", "ISO-8859-1", 0, "\xE2\x82\xAC"},
      {"UTF-8", "\xC3(", "ISO-8859-1", 0, "\xC3("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.target + ": " + c.input);
    // Starts with other content to show that the result is overwritten in the refused cases too.
    mzComStringC result("old");
    EXPECT_EQ(QuilCadComm::convertString(c.source, mzComStringC(c.input), c.target, result), c.converted);
    EXPECT_EQ(result.toStdString(), c.result);
  }
  // A text with a character that is no byte cannot be taken as bytes of a character set.
  const mzComStringC wide(L"\u20AC");
  mzComStringC result;
  EXPECT_EQ(QuilCadComm::convertString("UTF-8", wide, "ISO-8859-1", result), 0);
  // Compared as UTF-16 because 0x20AC does not fit into one byte.
  EXPECT_EQ(result.toUtf16(), wide.toUtf16());
}

TEST_F(userMessagesTest, ConvertStringWithoutTheEnginesFactoryKeepsTheInput) {
  // No host: the engine has no "mzICharsetFactory".
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  mzComStringC result;
  // The factory cannot be created, so the function returns right after it has copied the input to
  // the result.
  EXPECT_EQ(QuilCadComm::convertString("ISO-8859-1", mzComStringC("\xE9"), "UTF-8", result), 0);
  EXPECT_EQ(result.toStdString(), "\xE9");
}

TEST_F(userMessagesTest, ModuleTextsAreTranslatedInTheModulesNameAndOtherwiseKept) {
  EXPECT_EQ(QuilCadComm::moduleName().toStdString(), "QuilCadComm_tests");
  EXPECT_EQ(QuilCadComm::translateModuleText("Mittels CAD").toStdString(), "Mittels CAD");
  mzComStringC result("old");
  // The overloads differ only in the order of their arguments. Both must replace the "old"
  // content.
  QuilCadComm::translateModuleText("Mittels CAD", result);
  EXPECT_EQ(result.toStdString(), "Mittels CAD");
  mzComStringC first("old");
  QuilCadComm::translateModuleText(first, "Mittels CAD");
  EXPECT_EQ(first.toStdString(), "Mittels CAD") << "the form with the result first";
}

}  // namespace
