// The core's report services: messages from the control's queue, the busy indicator, the
// translation manager, the mail drop (read back with Python's email parser) and counted objects.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "classesTestSupport.h"
#include "quilcore/PMapi.h"
#include "quilcore/PMessage.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PTranslateManager.h"
#include "quilcore/PZipWriter.h"
#include "quilcore/mzIResourceRegistry.h"
#include "quilcore/quilcoreEngineControl.h"
#include "quilcore/quilcoreReportControl.h"

// The declaration needs C linkage to match the definition's symbol name.
extern "C" const quilcoreEngineControlS* quilcoreEngineControl();
extern const mzComResourceTableS reportkitTestResources;

// These two functions belong to QtCore, but no header included here declares them. The namespace
// macros make the declarations match a Qt that was built inside a namespace.
QT_BEGIN_NAMESPACE
bool qRegisterResourceData(int, const unsigned char*, const unsigned char*, const unsigned char*);
bool qUnregisterResourceData(int, const unsigned char*, const unsigned char*, const unsigned char*);
QT_END_NAMESPACE

namespace {

// Reads the control's journal line by line. The lines are copied out of one reused buffer, and the
// first index for which journalLine returns false ends the list.
std::vector<std::string> journal() {
  const quilcoreEngineControlS* control = quilcoreEngineControl();
  std::vector<std::string> lines;
  char buffer[4096];
  for (size_t i = 0; control->journalLine(i, buffer, sizeof buffer); ++i) lines.emplace_back(buffer);
  return lines;
}

// Gives each test a clean start: control settings and journal are reset, and the user folder is
// made anew. Mails are written below that folder, so their numbers can be expected to begin at 1.
class reportServices : public testing::Test {
 protected:
  void SetUp() override {
    quilcoreReportControl::reset();
    quilcoreEngineControl()->clearJournal();
    user_ = freshTestFolder("reportuser");
    ASSERT_EQ(setenv("TAVORIN_USER", user_.c_str(), 1), 0);
  }
  std::string user_;
};

struct messageCaseS {
  int mode;
  int queued;  // 0: none
  int answer;
};

// Without a queued answer the mode alone decides: 4 gives 6 and 0x104 gives 7, so the hundreds
// digit moves the default to another button. Modes 0x30, 0x40 and 16 answer 1 just like mode 0.
TEST_F(reportServices, MessagesAnswerFromTheQueueElseTheDefaultButton) {
  const messageCaseS cases[] = {
      {0, 0, 1},    {0x30, 0, 1},  {0x40, 0, 1}, {16, 0, 1},    {1, 0, 1},     {0x101, 0, 2},
      {4, 0, 6},    {0x104, 0, 7}, {3, 0, 6},    {0x203, 0, 2}, {0x304, 0, 6}, {2, 0, 3},
      {0x24, 7, 7}, {1, 2, 2},     {0, 6, 6},  // queued answers win, even one the buttons lack
  };
  for (const messageCaseS& c : cases) {
    // Zero means that nothing is queued, so it cannot serve as a queued answer in this table.
    if (c.queued) quilcoreReportControl::queueAnswer(c.queued);
    EXPECT_EQ(PMessage::Show("Ihre Suche hat keine Ergebnisse geliefert!", c.mode), c.answer)
        << std::hex << c.mode;
    // Show must use up the queued answer, or the next case would receive it.
    EXPECT_EQ(quilcoreReportControl::queuedAnswers(), 0);
  }
  // Show is called without a mode here; the journal line checked below gives it as 0x0.
  quilcoreReportControl::queueAnswer(2);
  EXPECT_EQ(PMessage::Show(PString("Gr\xc3\xbc\xc3\x9f"
                                   "e")),
            2);
  PWorking::open("Drucken wird vorbereitet", 3);
  PWorking::close();
  const std::vector<std::string> lines = journal();
  // One line per case, one for the message with the queued 2, and two for opening and closing
  // PWorking.
  ASSERT_EQ(lines.size(), std::size(cases) + 3);
  EXPECT_EQ(lines[0], "PMessage mode=0x0 answer=1 text=Ihre Suche hat keine Ergebnisse geliefert!");
  EXPECT_EQ(lines[1], "PMessage mode=0x30 answer=1 text=Ihre Suche hat keine Ergebnisse geliefert!");
  EXPECT_EQ(lines[std::size(cases)],
            "PMessage mode=0x0 answer=2 text=Gr\xc3\xbc\xc3\x9f"
            "e");
  EXPECT_EQ(lines[std::size(cases) + 1], "PWorking open mode=3 text=Drucken wird vorbereitet");
  EXPECT_EQ(lines[std::size(cases) + 2], "PWorking close");
}

// A module's catalog is found by the path :/translations/module_language.qm, so both the resource
// and the language must be in place before the module is registered.
TEST_F(reportServices, TheTranslationManagerRegistersTheModuleAndMapsLanguages) {
  ASSERT_TRUE(qRegisterResourceData(1, reportkitTestResources.tree, reportkitTestResources.names,
                                    reportkitTestResources.data));
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "en", 1), 0);
  // Before the registration a text comes back untranslated, even though the catalog can already be
  // reached.
  EXPECT_EQ(PString::translate("Bericht wird generiert", "reportkit"), "Bericht wird generiert")
      << "not registered yet";
  // The second module has no catalog; that is noted in the journal and its texts stay as they are.
  PTranslateManager::instance().registerModule("reportkit");
  PTranslateManager::instance().registerModule("othermodule");
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"registerTranslation reportkit: :/translations/reportkit_en.qm",
                                      "registerTranslation othermodule: no catalog "
                                      ":/translations/othermodule_en.qm"}));
  const std::pair<const char*, const char*> texts[] = {
      {"Bericht wird generiert", "Generating the report"},
      {"Ihre Suche hat keine Ergebnisse geliefert!", "Your search returned no results!"},
      {"Nicht im Katalog", "Nicht im Katalog"},  // unknown: unchanged
  };
  for (const auto& [source, translated] : texts) {
    EXPECT_EQ(PString::translate(source, "reportkit"), translated) << source;
    // Catalogs are kept apart by module: a text that reportkit translates is returned unchanged
    // for othermodule.
    EXPECT_EQ(PString::translate(source, "othermodule"), source) << source;
  }

  // Accepts language names in either case as well as a code such as "de", and gives an empty text
  // for what it does not know.
  const std::pair<const char*, const char*> toCountry[] = {
      {"german", "DE"}, {"German", "DE"},     {"english", "GB"}, {"de", "DE"},
      {"cz", "CZ"},     {"portuguese", "PT"}, {"klingon", ""},   {"", ""},
  };
  for (const auto& [language, country] : toCountry)
    EXPECT_EQ(PTranslateManager::mapLangToCountryIso(language), country) << language;
  // Several countries lead to one language, as "de" and "at" do to german, so the two mappings are
  // not inverses. A code of three letters is not recognized.
  const std::pair<const char*, const char*> toLanguage[] = {
      {"de", "german"}, {"DE", "german"},     {"at", "german"}, {"us", "english"}, {"gb", "english"},
      {"cz", "czech"},  {"br", "portuguese"}, {"xx", ""},       {"deu", ""},
  };
  for (const auto& [country, language] : toLanguage)
    EXPECT_EQ(PTranslateManager::mapIsoToLang(country), language) << country;
  // Takes the same version number and tables as the registration, which is how Qt finds the entry
  // to remove.
  qUnregisterResourceData(1, reportkitTestResources.tree, reportkitTestResources.names,
                          reportkitTestResources.data);
}

// A zip archive of one entry, as the mail exporter attaches.
std::string writeZip(const std::string& folder) {
  const std::string path = folder + "/12_Pumps.zip";
  PZipWriter writer;
  EXPECT_TRUE(writer.OpenArchive(path.c_str(), 0));
  EXPECT_TRUE(writer.OpenFileInArchive("Pumps/index.html", "", 9));
  const char page[] = "<html><body>Pumpen</body></html>";
  // One less than the array size, so the terminating zero does not become part of the page.
  EXPECT_TRUE(writer.WriteInArchive(page, sizeof page - 1));
  EXPECT_TRUE(writer.CloseArchive());
  return path;
}

// Hands the mail's path and those of the expected attachments to a Python script and returns its
// output, one list item per line. The mail is thus judged by a parser that shares no code with the
// writer.
QStringList readMail(const std::string& mail, const std::vector<std::string>& attachments) {
  QStringList arguments{QStringLiteral(QUIL_SOURCE_DIR "/platform/quilcore/tests/fixtures/readmail.py"),
                        QString::fromStdString(mail)};
  for (const std::string& a : attachments) arguments.append(QString::fromStdString(a));
  QProcess python;
  python.start(QStringLiteral("python3"), arguments);
  // The exit code and the output are complete only after the process has ended; the limit is one
  // minute.
  EXPECT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  // The output ends with a line break, which would otherwise add an empty item at the end.
  return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(reportServices, TheMailDropWritesAMailThatPythonReadsBack) {
  const std::string zip = writeZip(user_);
  PMapi mapi;
  ASSERT_FALSE(mapi.Error());
  ASSERT_EQ(mapi.Logon(), 0);
  // Long and with characters beyond ASCII, so the subject has to be both encoded and folded, and
  // the parser must still join it to the same text.
  const PString subject(
      "MakeOrBuy: Pumpen f\xc3\xbcr die Halle \xe2\x80\x93 Gr\xc3\xb6\xc3\x9f"
      "e 20/30 und noch mehr Text, damit der Betreff gefaltet wird");
  const PString text("Zum Betrachten des Berichts bitte die angeh\xc3\xa4ngte ZIP Datei entpacken.\nZeile 2");
  EXPECT_EQ(mapi.SendMail("einkauf@example.com", subject, text, PString(zip.c_str())), 0);
  // An empty list of attachments still gives a multipart mail, with an empty text part, as the
  // second reading shows.
  EXPECT_EQ(mapi.SendMail("b@example.com", "ohne Anhang", "", PStringList()), 0);
  mapi.Logoff();
  const std::string first = user_ + "/MailDrop/1.eml";
  EXPECT_EQ(
      readMail(first, {zip}),
      QStringList({QString::fromUtf8("subject: ") + subject.toQString(),
                   QStringLiteral("to: einkauf@example.com"), QStringLiteral("multipart: True"),
                   QStringLiteral("text: text/plain utf-8 '") + text.toQString().replace("\n", "\\n") + "'",
                   QStringLiteral("attachment: 12_Pumps.zip application/zip equal")}));
  EXPECT_EQ(readMail(user_ + "/MailDrop/2.eml", {}),
            QStringList({"subject: ohne Anhang", "to: b@example.com", "multipart: True",
                         "text: text/plain utf-8 ''"}));
  // The parser hides the encoding, so the raw bytes are searched as well: the subject has to be a
  // base64 encoded word in UTF-8.
  const std::string bytes = readFileBytes(first);
  EXPECT_NE(bytes.find("Subject: =?UTF-8?B?"), std::string::npos);
  // With CR LF a blank line reads \r\n\r\n and holds no two adjacent LF; a blank line with bare LF
  // endings would be found here.
  EXPECT_EQ(bytes.find("\n\n"), std::string::npos) << "every line ends with CR LF";
  const std::vector<std::string> lines = journal();
  EXPECT_EQ(lines, (std::vector<std::string>{"PMapi Logon", "PMapi SendMail " + first,
                                             "PMapi SendMail " + user_ + "/MailDrop/2.eml", "PMapi Logoff"}));
}

// A mode of the control with the results expected under it. For send, 0 is success, 1 a cancel and
// 2 a failure.
struct mailCaseS {
  const char* name;
  quilcoreMailModeE mode;
  bool error;
  int logon;
  int send;
};

TEST_F(reportServices, TheMailModesAndUnsafeHeadersFail) {
  const std::string zip = writeZip(user_);
  const mailCaseS cases[] = {
      {"ok", quilcoreMailModeE::ok, false, 0, 0},
      {"error", quilcoreMailModeE::error, true, 1, 2},
      {"logon failure", quilcoreMailModeE::logonFailure, false, 1, 2},
      {"cancel", quilcoreMailModeE::cancel, false, 0, 1},
      {"send failure", quilcoreMailModeE::sendFailure, false, 0, 2},
  };
  int written = 0;
  for (const mailCaseS& c : cases) {
    // Set before the PMapi object is made, since Error is asked right after its construction.
    quilcoreReportControl::setMailMode(c.mode);
    PMapi mapi;
    EXPECT_EQ(mapi.Error(), c.error) << c.name;
    EXPECT_EQ(mapi.GetErrorText().toQString().isEmpty(), !c.error) << c.name;
    EXPECT_EQ(mapi.Logon(), c.logon) << c.name;
    // Sent even when Logon failed: in that case SendMail has to answer 2 by itself.
    EXPECT_EQ(mapi.SendMail("a@example.com", "Preisanfrage", "Text", PString(zip.c_str())), c.send) << c.name;
    // A cancel is no error: the text is filled for result 2 and stays empty for 0 and 1.
    EXPECT_EQ(mapi.GetErrorText().toQString().isEmpty(), c.send < 2) << c.name;
    if (c.send == 0) ++written;
  }
  quilcoreReportControl::setMailMode(quilcoreMailModeE::ok);
  PMapi mapi;
  ASSERT_EQ(mapi.Logon(), 0);
  // A line break in a subject or recipient would begin a new header line, here a Bcc, so such
  // values are refused with CR, LF or both. A recipient that is empty or all blanks is refused
  // too.
  const std::pair<const char*, const char*> unsafe[] = {
      {"a@example.com", "a\r\nBcc: x"},
      {"a@example.com", "a\nBcc: x"},
      {"a@example.com\r\nBcc: x", "s"},
      {"a@example.com\rBcc: x", "s"},
      {"", "s"},
      {"   ", "s"},
  };
  for (const auto& [recipient, subject] : unsafe) {
    EXPECT_EQ(mapi.SendMail(recipient, subject, "Text", PStringList()), 2) << subject;
    EXPECT_FALSE(mapi.GetErrorText().toQString().isEmpty());
  }
  EXPECT_EQ(mapi.SendMail("a@example.com", "s", "Text", PString((user_ + "/missing.zip").c_str())), 2);
  std::vector<std::string> drop;
  // The folder may not exist, and directory_iterator would throw on a missing one.
  if (std::filesystem::exists(user_ + "/MailDrop"))
    for (const auto& entry : std::filesystem::directory_iterator(user_ + "/MailDrop"))
      drop.push_back(entry.path().filename());
  // Written is 1 after the table, so exactly one file is expected; none of the failed sends may
  // leave one behind.
  EXPECT_EQ(drop, std::vector<std::string>(written, "1.eml")) << "only the mail of mode ok";
}

TEST_F(reportServices, TheAddressBookChoosesTheControlsAddresses) {
  PMapi mapi;
  PStringList chosen{PString("old")};
  // Without an address book the call answers 1 and leaves the list alone. With one it answers 0
  // and replaces the old content instead of adding to it.
  EXPECT_EQ(mapi.Address(chosen), 1);
  EXPECT_EQ(chosen, PStringList{PString("old")});
  quilcoreReportControl::setAddressBook({"einkauf@example.com", "lager@example.com"});
  EXPECT_EQ(mapi.Address(chosen), 0);
  EXPECT_EQ(chosen, (PStringList{PString("einkauf@example.com"), PString("lager@example.com")}));
}

TEST_F(reportServices, RefusedRecipientsFailInEveryModeUntilReset) {
  quilcoreReportControl::setRefusedRecipients({"b@example.com"});
  PMapi mapi;
  ASSERT_EQ(mapi.Logon(), 0);
  // Blanks around a recipient are removed before the comparison, and the error names the trimmed
  // address. A successful send after a failure has to clear the error text.
  const std::pair<const char*, int> sends[] = {
      {"a@example.com", 0}, {"b@example.com", 2}, {" b@example.com ", 2}, {"c@example.com", 0}};
  for (const auto& [recipient, result] : sends) {
    EXPECT_EQ(mapi.SendMail(recipient, "Preisanfrage", "Text", PStringList()), result) << recipient;
    EXPECT_EQ(mapi.GetErrorText().toQString(),
              result ? QString("The recipient b@example.com was refused.") : QString())
        << recipient;
  }
  // The reset lifts the refusal for the existing object too, without another Logon.
  quilcoreReportControl::reset();
  EXPECT_EQ(mapi.SendMail("b@example.com", "Preisanfrage", "Text", PStringList()), 0);
  std::vector<std::string> sent;
  // Searching backwards from position 0 tests for a prefix. What follows the last slash is the
  // mail's file name.
  for (const std::string& line : journal())
    if (line.rfind("PMapi SendMail ", 0) == 0) sent.push_back(line.substr(line.rfind('/') + 1));
  // Refused sends use up no number: a gets 1, c gets 2, and b, sent after the reset, gets 3.
  EXPECT_EQ(sent, (std::vector<std::string>{"1.eml", "2.eml", "3.eml"}));
}

// Counts deletions of both classes below. It is atomic because the last release may happen on any
// thread; the tests set it back to 0 first.
std::atomic<int> deletions{0};

class countedC : public PRefObject {
 public:
  ~countedC() override { deletions.fetch_add(1); }
  int value = 7;
};

class watchedC : public PWeakableObject {
 public:
  ~watchedC() override { deletions.fetch_add(1); }
};

TEST(PRefPtr, CopiesOnTwoThreadsAndTheLastReleaseDeletesOnce) {
  deletions = 0;
  PRefPtr<countedC> shared(new countedC);
  EXPECT_EQ(shared->refCount(), 1);
  // Both threads copy from the same pointer but never change it, so the shared state they write is
  // the object's count alone. Each round goes through copy, move, conversion to the base class and
  // assignment onto itself.
  auto hammer = [&shared] {
    for (int i = 0; i < 100000; ++i) {
      PRefPtr<countedC> copy = shared;
      PRefPtr<countedC> moved = std::move(copy);
      PRefPtr<PRefObject> base = moved;
      copy = moved;
      const PRefPtr<countedC>& same = copy;
      copy = same;  // onto itself
      // Ends the program if the object no longer holds its value, as it might after being deleted
      // too early.
      if (copy->value != 7) std::abort();
    }
  };
  std::thread a(hammer);
  std::thread b(hammer);
  a.join();
  b.join();
  EXPECT_EQ(shared->refCount(), 1);
  EXPECT_EQ(deletions.load(), 0);
  PRefPtr<countedC> last = std::move(shared);
  EXPECT_TRUE(shared.isNull());
  last.reset();
  EXPECT_EQ(deletions.load(), 1);
  // Resetting an empty pointer does nothing, so the number of deletions stays at 1.
  last.reset();
  EXPECT_EQ(deletions.load(), 1);
}

TEST(PRefPtr, ComparesByIdentityAndWeakPointersLoseTheObject) {
  deletions = 0;
  PRefPtr<watchedC> one(new watchedC);
  PRefPtr<watchedC> two(new watchedC);
  // A second pointer made from the raw address shares the count kept in the object, so the
  // temporary does not delete it when it goes.
  EXPECT_EQ(one, PRefPtr<watchedC>(one.data()));
  EXPECT_NE(one, two);
  // Exactly one of the two orders must hold for different objects, as sorted containers need.
  EXPECT_NE(one < two, two < one);
  const PWeakPtr<watchedC> weak(one);
  // The lock gives a counted pointer that lives until the end of the statement, so the count is
  // back at 1 on the next line.
  EXPECT_EQ(weak.lock(), one);
  EXPECT_EQ(one->refCount(), 1) << "the locked pointer was let go";
  // The thread is joined before one is reset, so no lock is still held and the reset releases the
  // last holder.
  std::thread([&] {
    for (int i = 0; i < 10000; ++i)
      if (weak.lock().isNull()) return;
  }).join();
  one.reset();
  EXPECT_EQ(deletions.load(), 1);
  EXPECT_TRUE(weak.lock().isNull());
  EXPECT_TRUE(PWeakPtr<watchedC>().lock().isNull());
}

}  // namespace
