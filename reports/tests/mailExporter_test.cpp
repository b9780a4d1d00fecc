// The mail export over a report of a temporary store: the send-mail dialog on its form (answered
// by the modal driver), the addresses kept in "reports.cfg", the mail the stand-in's mail drop
// writes (read back with Python's MIME parser, its attachment with unzip), the results by the
// mail system's answers, the attachment name, and the private temporary folder that every way
// out removes without following links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <cstdlib>
#include <functional>
#include <string>

#include "export/MailExporterC.h"
#include "export/TemporaryFolderC.h"
#include "export/dlgSendMailC.h"
#include "exportTestSupport.h"
#include "manager/ReportDataC.h"
#include "manager/ReportManagerC.h"
#include "quilcore/PConfig.h"
#include "quilcore/PMapi.h"
#include "quilcore/quilcoreEngineControl.h"
#include "quilcore/quilcoreReportControl.h"
#include "reportTestSupport.h"

// Runs the mail export on a prepared report while a queued answer works the dialog, then compares
// what each side was left with: the result code, the core's journal, the files of the mail drop,
// the stored addresses and the temporary area. The answer has to be queued in the ModalDriver
// before exportReport is called, since the dialog opens inside that call. Mail mode, address book
// and journal live outside the fixture, so it resets them, and tests with several cases clear the
// journal where its events must not add up. Mails pile up in the drop within a test and are read
// back in the order of their numbers.
extern "C" const quilcoreEngineControlS* quilcoreEngineControl();

namespace {

const char* const initialText =
    "Zum Betrachten des Berichts bitte die angehängte ZIP Datei entpacken und die Datei index.html in "
    "einem Browser öffnen";

QString tr(const char* source) { return PString::translate(source, "reportkit").toQString(); }

QStringList texts(const PStringList& list) {
  QStringList out;
  for (const PString& text : list) out << text.toQString();
  return out;
}

PStringList pstrings(const QStringList& list) {
  PStringList out;
  for (const QString& text : list) out << PString(text);
  return out;
}

// Every entry below folder (links not followed), relative, sorted.
QStringList entriesBelow(const QString& folder) {
  QStringList entries;
  // Hidden and System are asked for so that dot files and dangling links count as entries too.
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) entries << QDir(folder).relativeFilePath(it.next());
  // The iterator promises no order, so the list is sorted to be comparable.
  entries.sort();
  return entries;
}

// A program's standard output; its exit code must be 0.
QByteArray output(const QString& program, const QStringList& arguments) {
  int status = 0;
  const QByteArray out = run(program, arguments, status);
  // A failed program is reported, but its output is still returned; the caller's own comparisons
  // then run on whatever came.
  EXPECT_EQ(status, 0) << program.toStdString();
  return out;
}

// One mail of the drop as Python's email package reads it; the attachments written into a folder.
struct mailS {
  // The attachments are held as names only; their bytes lie in the folder given to readMail.
  QString to, subject;
  QStringList texts, attachments;
};

mailS readMail(const QString& file, const QString& folder) {
  const QByteArray out =
      output("python3", {QStringLiteral(QUIL_SOURCE_DIR "/reports/tests/data/readMail.py"), file, folder});
  // Output that is no JSON gives an empty object and thus a mail with empty fields, so the failure
  // shows in the caller's comparisons instead of a crash.
  const QJsonObject mail = QJsonDocument::fromJson(out).object();
  mailS read{mail["to"].toString(), mail["subject"].toString(), {}, {}};
  for (const QJsonValue& text : mail["texts"].toArray()) read.texts << text.toString();
  for (const QJsonValue& name : mail["attachments"].toArray()) read.attachments << name.toString();
  return read;
}

// The entries of the ZIP file, sorted.
QStringList zipEntries(const QString& zip) {
  QStringList entries = entriesOf(zip);
  entries.sort();
  return entries;
}

// The lines of the core's journal about mail and messages, shortened: "Logon", "Logoff",
// "SendMail" (a mail written), "SendMail cancelled", "failed" (a failure of the mail system) and
// "message" (a message box). The texts of the failures and of the messages go to the lists.
struct journalS {
  // The events keep the journal's order. Each "failed" adds one text to the failures and each
  // "message" one to the messages, so the lists can be compared with each other.
  QStringList events, failures, messages;
};

journalS mailJournal() {
  journalS journal;
  char buffer[4096];
  // Lines are asked for by index until the journal has no more; reading does not empty it, so a
  // test that wants the events of one step clears it beforehand.
  for (size_t i = 0; quilcoreEngineControl()->journalLine(i, buffer, sizeof buffer); ++i) {
    const QString line = QString::fromUtf8(buffer);
    // The branches go from the narrow to the wide beginning. "PMapi SendMail cancelled" also
    // begins with "PMapi SendMail ", so testing that first would count a cancelled mail as
    // written.
    if (line.startsWith("PMapi failed: ")) {
      journal.events << "failed";
      // 14 is the length of "PMapi failed: ", so what remains is the bare error text, ready to be
      // compared with the text of the message box.
      journal.failures << line.mid(14);
    } else if (line == "PMapi SendMail cancelled") {
      journal.events << "SendMail cancelled";
    } else if (line.startsWith("PMapi SendMail ")) {
      journal.events << "SendMail";
    } else if (line.startsWith("PMapi ")) {
      // Cuts off the six characters of "PMapi ", which turns "PMapi Logon" into "Logon".
      journal.events << line.mid(6);
    } else if (line.startsWith("PMessage ")) {
      journal.events << "message";
      // The text follows the marker " text=", itself six characters long, and runs to the end of
      // the line.
      journal.messages << line.mid(line.indexOf(" text=") + 6);
    }
  }
  return journal;
}

// A dialog on the form of the name: a form with the address-book button, or one that is missing.
class formDialogC : public dlgSendMailC {
 public:
  // Lets a test name the form; the default constructor used elsewhere loads the one without the
  // address-book button.
  explicit formDialogC(const char* form) : dlgSendMailC(form, nullptr, Qt::WindowFlags()) {}
};

// Moves the focus from the dialog's recipient box to its subject field (the box loses it).
void moveFocusAway(QDialog& dialog, const char* away = "txtSubject") {
  auto* box = dialog.findChild<QComboBox*>("cbRecipient");
  auto* other = dialog.findChild<QWidget*>(away);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(other, nullptr);
  // Qt gives the keyboard focus only to widgets of the active window, and in a test run nobody
  // clicks the dialog to activate it.
  QApplication::setActiveWindow(&dialog);
  box->setFocus(Qt::TabFocusReason);
  // If the box had not held the focus, moving on would make it lose nothing, and the step that
  // takes over the typed address would not run.
  ASSERT_TRUE(box->hasFocus());
  other->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(other->hasFocus());
}

// Types the text into the recipient box as the user does.
void typeRecipient(QDialog& dialog, const QString& text) {
  auto* box = dialog.findChild<QComboBox*>("cbRecipient");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->lineEdit(), nullptr);
  // Changes the text and leaves the items alone; the address joins them once the box loses the
  // focus, which is why most callers go on with moveFocusAway.
  box->lineEdit()->setText(text);
}

// The report "Pumps" in the store's folder 12_Pumps (its Report.xml written by the report
// record), a temporary area of its own as the system's temporary folder, the mail drop of the
// temporary user folder and the journal emptied.
class mailExportTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    // Drops a mail mode or an address book that an earlier test may have set.
    quilcoreReportControl::reset();
    ASSERT_TRUE(area_.isValid());
    // Two levels down, so that a name climbing out of a folder made there stays inside the area.
    temporary_ = area_.path() + "/system/temp";
    ASSERT_TRUE(QDir().mkpath(temporary_));
    // Whether the variable was set is kept apart from its value, since qgetenv gives an empty
    // array both for an unset and for an empty variable.
    hadTmpdir_ = qEnvironmentVariableIsSet("TMPDIR");
    oldTmpdir_ = qgetenv("TMPDIR");
    // Comes after mkpath, because the check inside is made only for a folder that exists. area_
    // and out_ were created with the fixture, before this change, so they do not lie in the folder
    // under test.
    setTemporaryFolder(temporary_);
    storePumpsReport(manager_, user_.path(), report_);
    // A failed ASSERT in a helper leaves only that helper, so SetUp has to stop by itself before
    // it writes into a report folder that was not made.
    if (HasFatalFailure()) return;
    ReportDataC data{PString(report_ + "/Report.xml")};
    // The subject proposed by the dialog is put together from these two properties: "MakeOrBuy:
    // Pumps".
    data.setProperty("name", QVariant("Pumps"));
    data.setProperty("ReportClass", QVariant("MakeOrBuy"));
    ASSERT_TRUE(data.writeReportXml());
    writeFile(report_ + "/index.html", "<html><body>Pumpen</body></html>\n");
    writeFile(report_ + "/html/content1.html", "<html>1</html>\n");
    // The bytes hold "\r\n" as well as a lone "\n", so any conversion of line ends on the way into
    // the archive would show.
    writeFile(report_ + "/html/images/logo.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    // Comes last, so that whatever the preparation logged is not taken for an event of the export.
    quilcoreEngineControl()->clearJournal();
  }

  void TearDown() override {
    // A variable that was not set before is removed again, not left behind empty.
    if (hadTmpdir_)
      setenv("TMPDIR", oldTmpdir_.constData(), 1);
    else
      unsetenv("TMPDIR");
    quilcoreReportControl::reset();
    reportHostTest::TearDown();
  }

  static void setTemporaryFolder(const QString& folder) {
    ASSERT_EQ(setenv("TMPDIR", QFile::encodeName(folder).constData(), 1), 0);
    // One test sets a path that does not exist and one that is a file; the comparison is skipped
    // for those.
    if (QFileInfo(folder).isDir()) {
      ASSERT_EQ(QDir::tempPath(), QDir(folder).absolutePath());
    }
  }

  // What the export left in the area besides the system's temporary folder itself.
  QStringList leftInArea() const {
    QStringList left = entriesBelow(area_.path());
    // Just the two folders made by SetUp are taken out. Anything below them, such as an archive
    // left in "system/temp", stays in the list, and so do files a test put into the area itself.
    left.removeAll("system");
    left.removeAll("system/temp");
    return left;
  }

  QStringList storedAddresses() const {
    PStringList list;
    // The file is opened anew on each call, so the answer is what was really written.
    PConfig(manager_.getConfigPath(), true).GetNumberedKeyValues("Address", "MailExporter", list, -1);
    return texts(list);
  }
  void storeAddresses(const QStringList& addresses) {
    PConfig config(manager_.getConfigPath(), true);
    config.SetNumberedKeyValues("Address", "MailExporter", pstrings(addresses), -1);
    // Has to reach the file, because the export is not given this config object and
    // storedAddresses reads the file as well.
    ASSERT_TRUE(config.WriteConfigFile());
  }
  // The mails of the drop in the order they were written ("<n>.eml").
  QStringList mails() const {
    QStringList files;
    for (int n = 1; QFileInfo::exists(user_.path() + QStringLiteral("/MailDrop/%1.eml").arg(n)); ++n)
      files << user_.path() + QStringLiteral("/MailDrop/%1.eml").arg(n);
    // Counting stops at the first gap, so this comparison reports mails behind a gap or foreign
    // files: with 1.eml and 3.eml the list has one entry but the folder two.
    EXPECT_EQ(QDir(user_.path() + "/MailDrop").entryList(QDir::Files).size(), files.size());
    return files;
  }
  QString attachmentFolder() {
    // Every mail gets a folder of its own, "mail1", "mail2" and so on, because the attachments
    // often share the name "12_Pumps.zip" and would overwrite each other.
    const QString folder = out_.path() + QStringLiteral("/mail%1").arg(++mailsRead_);
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder;
  }

  // A dialog answer: edit (given the dialog) runs, then the dialog is accepted with OK or
  // rejected with Cancel.
  static ModalDriver::answerF send(std::function<void(dlgSendMailC&)> edit, bool accept = true) {
    // Both values are captured by copy, since the answer runs long after send has returned.
    return [edit, accept](QWidget* modal) {
      auto* dialog = qobject_cast<dlgSendMailC*>(modal);
      if (!dialog) {
        ADD_FAILURE() << "the send-mail dialog was expected, not " << modal->metaObject()->className();
        // Another window, such as a message box, is closed, so that the export does not wait for
        // an answer forever.
        modal->close();
        return;
      }
      // An empty function is allowed and leaves the dialog as proposed.
      if (edit) edit(*dialog);
      auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
      QAbstractButton* button =
          box ? box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel) : nullptr;
      if (!button) {
        ADD_FAILURE() << "the dialog has no OK and Cancel";
        // Ends the dialog even in this case, otherwise exportReport would not return.
        return dialog->reject();
      }
      // The button is clicked instead of calling accept or reject, so the form's own connections
      // are tested along with the rest.
      button->click();
    };
  }
  // An answer typing the recipient, moving on (the box loses the focus) and sending.
  static ModalDriver::answerF sendTo(const QString& recipient, const QString& attachment = "<as proposed>") {
    // The default attachment is a marker text and not an empty one, because an empty name is
    // itself a case that the tests type in.
    return send([recipient, attachment](dlgSendMailC& dialog) {
      typeRecipient(dialog, recipient);
      // The typed address has to join the items before OK is pressed, so the focus is moved first.
      moveFocusAway(dialog);
      if (attachment != "<as proposed>") dialog.setAttachment(PString(attachment));
    });
  }

  ReportManagerC manager_;
  QTemporaryDir area_;
  // Receives the attachments read back; it is kept apart from area_ so that they are not taken for
  // leftovers of the export.
  QTemporaryDir out_;
  QString temporary_;
  QString report_;
  bool hadTmpdir_ = false;
  QByteArray oldTmpdir_;
  int mailsRead_ = 0;
};

TEST_F(mailExportTest, TheExporterIsNamedAndDescribed) {
  MailExporterC exporter;
  // The name is expected word for word, while the description is expected in whatever language the
  // translation gives.
  EXPECT_EQ(exporter.getName().toQString(), "ZIP als Mail versenden");
  EXPECT_EQ(exporter.getDescription().toQString(),
            tr("Verschickt den zusammengezippten Bericht im HTML Format per E-Mail"));
  EXPECT_TRUE(exporter.getIcon().toQString().isEmpty());
}

TEST_F(mailExportTest, LoadsTheFormAsDescribed) {
  dlgSendMailC dialog;
  EXPECT_EQ(dialog.objectName(), "dlgSendMail");
  EXPECT_EQ(dialog.windowTitle(), "Bericht per E-Mail verschicken");
  // findChild does not look at the dialog itself, so this finds the form's root widget, which
  // bears the same name as the dialog.
  ASSERT_NE(dialog.findChild<QWidget*>("dlgSendMail"), nullptr);
  auto* grid = dialog.findChild<QGridLayout*>("layoutFields");
  ASSERT_NE(grid, nullptr);
  const struct {
    const char* label;
    const char* field;
  } rows[] = {{"Empfänger:", "cbRecipient"},
              {"Betreff:", "txtSubject"},
              {"Name des Anhangs:", "txtAttachment"},
              {"Text:", "txtText"}};
  // The number of rows is checked too, so a field added to the form without an entry here is
  // noticed.
  ASSERT_EQ(grid->rowCount(), int(std::size(rows)));
  for (int row = 0; row < grid->rowCount(); ++row) {
    auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
    ASSERT_NE(label, nullptr) << row;
    EXPECT_EQ(label->text(), QString::fromUtf8(rows[row].label));
    EXPECT_EQ(grid->itemAtPosition(row, 1)->widget()->objectName(), rows[row].field);
  }
  auto* recipient = dialog.findChild<QComboBox*>("cbRecipient");
  ASSERT_NE(recipient, nullptr);
  EXPECT_TRUE(recipient->isEditable());
  EXPECT_EQ(recipient->insertPolicy(), QComboBox::InsertAtTop);
  EXPECT_EQ(recipient->count(), 0);
  EXPECT_EQ(dialog.getSubject().toQString(), "Make-or-Buy Bericht");
  EXPECT_TRUE(dialog.getAttachment().toQString().isEmpty());
  auto* text = dialog.findChild<QTextEdit*>("txtText");
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->acceptRichText());
  EXPECT_EQ(dialog.getText().toQString(), QString::fromUtf8(initialText));
  auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // The button belongs to the other form, which the address-book test loads.
  EXPECT_EQ(dialog.findChild<QPushButton*>("btnSelectOutlookAddress"), nullptr);
}

TEST_F(mailExportTest, AFormThatCannotBeLoadedGivesAnEmptyDialog) {
  formDialogC dialog("forms:missing.ui");
  EXPECT_EQ(dialog.objectName(), "dlgSendMail");
  EXPECT_TRUE(dialog.findChildren<QWidget*>().isEmpty());
  // The setters find no fields to write to and must do nothing; the getters then answer with empty
  // texts instead of the values just given.
  dialog.setSubject("s");
  dialog.setAttachment("a.zip");
  dialog.setRecipients({"a@example.org"});
  for (const PString& value :
       {dialog.getRecipient(), dialog.getSubject(), dialog.getAttachment(), dialog.getText()})
    EXPECT_TRUE(value.toQString().isEmpty());
  EXPECT_TRUE(dialog.getRecipients().isEmpty());
}

TEST_F(mailExportTest, SendsTheReportZippedBelowItsNameToTheTypedAddress) {
  storeAddresses({"anna@example.org"});
  MailExporterC exporter;
  ModalDriver driver;
  // The checks at the start of the answer see the dialog as the export proposes it; whatever comes
  // after typeRecipient sees the user's change.
  driver.answer(send([](dlgSendMailC& dialog) {
    EXPECT_EQ(dialog.getAttachment().toQString(), "12_Pumps.zip");
    EXPECT_EQ(dialog.getSubject().toQString(), "MakeOrBuy: Pumps");
    EXPECT_EQ(dialog.getText().toQString(), QString::fromUtf8(initialText));
    EXPECT_EQ(texts(dialog.getRecipients()), QStringList({"anna@example.org"}));
    typeRecipient(dialog, "max@example.org");
    moveFocusAway(dialog);
    // The new address is put in front as soon as the focus leaves the box, and the stored list
    // keeps that order after the export.
    EXPECT_EQ(texts(dialog.getRecipients()), QStringList({"max@example.org", "anna@example.org"}));
    EXPECT_EQ(dialog.getRecipient().toQString(), "max@example.org");
  }));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::exported);
  EXPECT_EQ(driver.answered(), QStringList({"Bericht per E-Mail verschicken"}));
  EXPECT_EQ(leftInArea(), QStringList());
  EXPECT_EQ(storedAddresses(), QStringList({"max@example.org", "anna@example.org"}));
  EXPECT_EQ(mailJournal().events, QStringList({"Logon", "SendMail", "Logoff"}));

  const QStringList drop = mails();
  ASSERT_EQ(drop.size(), 1);
  const QString folder = attachmentFolder();
  const mailS mail = readMail(drop[0], folder);
  EXPECT_EQ(mail.to, "max@example.org");
  EXPECT_EQ(mail.subject, "MakeOrBuy: Pumps");
  EXPECT_EQ(mail.texts, QStringList({QString::fromUtf8(initialText)}));
  ASSERT_EQ(mail.attachments, QStringList({"12_Pumps.zip"}));
  QStringList expected;
  // Two names are at work: the attachment is called after the report's folder, "12_Pumps", while
  // the entries inside lie below the report's name, as in "Pumps/html/content1.html".
  for (const QString& file : visibleFiles(report_)) expected << "Pumps/" + file;
  EXPECT_EQ(zipEntries(folder + "/12_Pumps.zip"), expected);
  // "unzip -p" writes the bare bytes of the entry to standard output, so the picture can be
  // compared byte by byte.
  EXPECT_EQ(output("unzip", {"-p", folder + "/12_Pumps.zip", "Pumps/html/images/logo.png"}),
            bytesOf(report_ + "/html/images/logo.png"));
}

TEST_F(mailExportTest, ATypedAddressBecomesTheFirstItemUnlessKnownInAnyCase) {
  const QStringList stored = {"Anna@Example.org", "bob@example.org"};
  // recipient: the box's text afterwards; the box itself takes the known item that matches the
  // typed text ignoring case.
  const struct {
    const char* typed;
    QStringList items;
    const char* recipient;
  } cases[] = {
      {"carl@example.org", {"carl@example.org", "Anna@Example.org", "bob@example.org"}, "carl@example.org"},
      {"anna@example.org", stored, "Anna@Example.org"},
      {"BOB@EXAMPLE.ORG", stored, "bob@example.org"},
      {"Anna@Example.org", stored, "Anna@Example.org"},
  };
  for (const auto& c : cases) {
    dlgSendMailC dialog;
    dialog.setRecipients(pstrings(stored));
    // A widget that is not visible cannot take the focus, so the dialog has to be shown before the
    // focus is moved.
    dialog.show();
    typeRecipient(dialog, c.typed);
    moveFocusAway(dialog);
    // An address that differs from a stored one only in case adds no item and does not move the
    // known one to the front.
    EXPECT_EQ(texts(dialog.getRecipients()), c.items) << c.typed;
    EXPECT_EQ(dialog.getRecipient().toQString(), c.recipient) << c.typed;
    // The focus coming back and going again adds nothing more.
    moveFocusAway(dialog, "txtText");
    EXPECT_EQ(texts(dialog.getRecipients()), c.items) << c.typed;
  }
}

TEST_F(mailExportTest, TheResultFollowsTheMailSystemAndTheTemporaryFolderGoesEveryWay) {
  const struct {
    const char* name;
    quilcoreMailModeE mode;
    int result;
    QStringList events;
  } cases[] = {
      {"ok", quilcoreMailModeE::ok, ReportExporterI::exported, {"Logon", "SendMail", "Logoff"}},
      {"user cancel", quilcoreMailModeE::cancel, ReportExporterI::cancelled, {"Logon", "SendMail cancelled"}},
      {"send failure",
       quilcoreMailModeE::sendFailure,
       ReportExporterI::failed,
       {"Logon", "failed", "message", "Logoff"}},
      {"log-on refused", quilcoreMailModeE::logonFailure, ReportExporterI::failed, {"failed", "message"}},
      {"unusable", quilcoreMailModeE::error, ReportExporterI::failed, {"message"}},
  };
  MailExporterC exporter;
  ModalDriver driver;
  int sent = 0;
  for (const auto& c : cases) {
    // The mode stays until it is set again, so each case sets its own before the export starts.
    quilcoreReportControl::setMailMode(c.mode);
    quilcoreEngineControl()->clearJournal();
    driver.answer(sendTo("max@example.org"));
    EXPECT_EQ(exporter.exportReport(report_), c.result) << c.name;
    const journalS journal = mailJournal();
    // The order tells how far the export got. With a refused log-on there is nothing to log off
    // from, and an unusable mail system is not even asked for a log-on.
    EXPECT_EQ(journal.events, c.events) << c.name;
    // Each message shows the mail system's own error text.
    const QStringList shown = c.mode == quilcoreMailModeE::error
                                  ? QStringList({PMapi().GetErrorText().toQString()})
                                  : journal.failures;
    EXPECT_EQ(journal.messages, shown) << c.name;
    for (const QString& text : journal.messages) EXPECT_FALSE(text.isEmpty()) << c.name;
    EXPECT_EQ(leftInArea(), QStringList()) << c.name;
    // The drop is not emptied between the cases, so the total has to grow by one for a mail that
    // was sent and stay the same for the others.
    if (c.result == ReportExporterI::exported) ++sent;
    EXPECT_EQ(mails().size(), sent) << c.name;
    // The address is stored whatever the mail system answers, and just once: from the second case
    // on the box already knows it.
    EXPECT_EQ(storedAddresses(), QStringList({"max@example.org"})) << c.name;
  }
  // No answer is left over, so each of the exports opened its dialog.
  EXPECT_EQ(driver.pending(), 0);
}

TEST_F(mailExportTest, AFailedArchiveEndsBeforeTheMailSystemAndRemovesTheTemporaryFolder) {
  // A name the archive refuses.
  writeFile(report_ + "/html/odd:name.txt", "x");
  MailExporterC exporter;
  ModalDriver driver;
  driver.answer(sendTo("max@example.org"));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::failed);
  // Not even a log-on is in the journal, so the archive is made before the mail system is touched.
  EXPECT_EQ(mailJournal().events, QStringList());
  EXPECT_EQ(leftInArea(), QStringList());
  EXPECT_TRUE(mails().isEmpty());
  // The addresses are stored once the dialog is accepted.
  EXPECT_EQ(storedAddresses(), QStringList({"max@example.org"}));
}

TEST_F(mailExportTest, AnUnusableSystemTemporaryFolderFailsBeforeTheMailSystem) {
  writeFile(area_.path() + "/file", "not a folder");
  const struct {
    const char* name;
    QString system;
  } cases[] = {{"missing", area_.path() + "/missing"}, {"a file", area_.path() + "/file"}};
  MailExporterC exporter;
  ModalDriver driver;
  for (const auto& c : cases) {
    setTemporaryFolder(c.system);
    {
      // The path is asked for twice because the folder is made on demand: after a failure the
      // second request must give an empty path as well.
      TemporaryFolderC folder;
      EXPECT_TRUE(folder.getPath().toQString().isEmpty()) << c.name;
      EXPECT_TRUE(folder.getPath().toQString().isEmpty()) << c.name;
    }
    // The dialog still appears, since the temporary folder is needed only after it has been
    // accepted; that is also why the address gets stored.
    driver.answer(sendTo("max@example.org"));
    EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::failed) << c.name;
    EXPECT_EQ(mailJournal().events, QStringList()) << c.name;
    EXPECT_TRUE(mails().isEmpty()) << c.name;
    // "file" was written by the test itself; the folder "missing" must not have been created on
    // the way.
    EXPECT_EQ(leftInArea(), QStringList({"file"})) << c.name;
    EXPECT_EQ(storedAddresses(), QStringList({"max@example.org"})) << c.name;
  }
}

TEST_F(mailExportTest, TheAttachmentIsTheFileNamePartOfTheTypedName) {
  // Slash and backslash both separate parts, and only the last part counts, so "..\\..\\w.zip"
  // gives "w.zip". Where that part is empty, "." or "..", as in "mail/" or "a/..", the proposed
  // name made from the report's folder takes its place.
  const struct {
    const char* typed;
    const char* attachment;
  } cases[] = {
      {"Bericht.zip", "Bericht.zip"}, {"../../x.zip", "x.zip"}, {"..\\..\\w.zip", "w.zip"},
      {"sub/y.zip", "y.zip"},         {"", "12_Pumps.zip"},     {".", "12_Pumps.zip"},
      {"..", "12_Pumps.zip"},         {"a/..", "12_Pumps.zip"}, {"mail/", "12_Pumps.zip"},
      {"/tmp/../z.zip", "z.zip"},
  };
  MailExporterC exporter;
  ModalDriver driver;
  for (const auto& c : cases) {
    driver.answer(sendTo("max@example.org", QString::fromUtf8(c.typed)));
    EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::exported) << c.typed;
    // Nothing was written outside the temporary folder, which is gone.
    EXPECT_EQ(leftInArea(), QStringList()) << c.typed;
    const QStringList drop = mails();
    ASSERT_FALSE(drop.isEmpty()) << c.typed;
    const QString folder = attachmentFolder();
    // The drop keeps the mails of the earlier cases, and the last one in the order of the numbers
    // belongs to this export.
    const mailS mail = readMail(drop.last(), folder);
    EXPECT_EQ(mail.attachments, QStringList({c.attachment})) << c.typed;
    EXPECT_EQ(zipEntries(folder + '/' + c.attachment).size(), visibleFiles(report_).size()) << c.typed;
  }
}

TEST_F(mailExportTest, CancelStoresNothingAndWritesNothing) {
  storeAddresses({"anna@example.org"});
  // The bytes of the file are compared, not the addresses, so rewriting it with the same content
  // in another layout would be noticed too.
  const QByteArray before = bytesOf(manager_.getConfigPath().toQString());
  MailExporterC exporter;
  ModalDriver driver;
  driver.answer(send(
      [](dlgSendMailC& dialog) {
        typeRecipient(dialog, "max@example.org");
        // The typed address already is an item of the box when Cancel is pressed, so it is the
        // cancelling that keeps it out of the file.
        moveFocusAway(dialog);
      },
      false));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::cancelled);
  EXPECT_EQ(bytesOf(manager_.getConfigPath().toQString()), before);
  EXPECT_EQ(leftInArea(), QStringList());
  EXPECT_EQ(mailJournal().events, QStringList());
  EXPECT_TRUE(mails().isEmpty());
}

TEST_F(mailExportTest, AMissingReportFolderFailsBeforeAnyDialog) {
  MailExporterC exporter;
  ModalDriver driver;
  EXPECT_EQ(exporter.exportReport(report_ + "-missing"), ReportExporterI::failed);
  EXPECT_EQ(exporter.exportReport(PString()), ReportExporterI::failed);
  // No answer was queued, and the driver saw no dialog either, so both failures come from the
  // check of the folder.
  EXPECT_TRUE(driver.answered().isEmpty());
  EXPECT_EQ(leftInArea(), QStringList());
}

// A line break in the report's name (or typed into the subject) would break the mail's header,
// and the mail system refuses it: the subject is sent with blanks in its place.
TEST_F(mailExportTest, LineBreaksInTheNameBecomeBlanksInTheSubject) {
  // Each single character is replaced by one blank: "\r\n" becomes two blanks and the "\r" at the
  // end leaves one behind. The last case shows that a subject typed by the user is treated in the
  // same way as the proposed one.
  const struct {
    const char* name;
    QString reportName;
    QString typed;  // the subject typed into the dialog; null: the proposed one kept
    QString shown, sent;
  } cases[] = {
      {"a line feed",
       "Pumpen\nund Ventile",
       {},
       "MakeOrBuy: Pumpen und Ventile",
       "MakeOrBuy: Pumpen und Ventile"},
      {"return and line feed",
       "Pumpen\r\nVentile\r",
       {},
       "MakeOrBuy: Pumpen  Ventile ",
       "MakeOrBuy: Pumpen  Ventile "},
      {"typed", "Pumps", "Bericht\nzweite Zeile", "MakeOrBuy: Pumps", "Bericht zweite Zeile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes the record again with this case's name, because SetUp has stored "Pumps".
    ReportDataC data{PString(report_ + "/Report.xml")};
    data.setProperty("name", QVariant(c.reportName));
    data.setProperty("ReportClass", QVariant("MakeOrBuy"));
    ASSERT_TRUE(data.writeReportXml());
    // With the old mails removed the numbering has to begin at 1.eml again, so each case finds
    // exactly one mail.
    for (const QString& old : mails()) ASSERT_TRUE(QFile::remove(old));
    MailExporterC exporter;
    ModalDriver driver;
    // Capturing the case by reference is enough here, since the answer runs within exportReport in
    // the same round of the loop.
    driver.answer(send([&c](dlgSendMailC& dialog) {
      EXPECT_EQ(dialog.getSubject().toQString(), c.shown);
      if (!c.typed.isNull()) dialog.setSubject(PString(c.typed));
      typeRecipient(dialog, "max@example.org");
    }));
    EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::exported);
    const QStringList drop = mails();
    ASSERT_EQ(drop.size(), 1);
    EXPECT_EQ(readMail(drop[0], attachmentFolder()).subject, c.sent);
  }
}

TEST_F(mailExportTest, AMissingReportXmlGivesAnEmptySubjectAndTheMailIsSent) {
  ASSERT_TRUE(QFile::remove(report_ + "/Report.xml"));
  MailExporterC exporter;
  ModalDriver driver;
  driver.answer(send([](dlgSendMailC& dialog) {
    // The subject is the report class, ": " and the name; without the record both ends are empty
    // and the separator remains.
    EXPECT_EQ(dialog.getSubject().toQString(), ": ");
    typeRecipient(dialog, "max@example.org");
  }));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::exported);
  const QStringList drop = mails();
  ASSERT_EQ(drop.size(), 1);
  const mailS mail = readMail(drop[0], attachmentFolder());
  EXPECT_EQ(mail.subject, ": ");
  // The attachment's name comes from the folder and not from the record, so it does not change.
  EXPECT_EQ(mail.attachments, QStringList({"12_Pumps.zip"}));
}

TEST_F(mailExportTest, TheAddressBookButtonPutsTheFirstChosenAddressIntoTheRecipientText) {
  const QStringList book = {"first@book.example", "second@book.example"};
  const struct {
    const char* name;
    quilcoreMailModeE mode;
    QStringList book;
    const char* text;
    QStringList events;
  } cases[] = {
      {"chosen", quilcoreMailModeE::ok, book, "first@book.example", {"Logon"}},
      {"none chosen", quilcoreMailModeE::ok, {}, "typed@example.org", {"Logon"}},
      {"unusable", quilcoreMailModeE::error, book, "typed@example.org", {"message"}},
      {"log-on refused", quilcoreMailModeE::logonFailure, book, "typed@example.org", {"failed", "message"}},
  };
  for (const auto& c : cases) {
    quilcoreReportControl::setMailMode(c.mode);
    quilcoreReportControl::setAddressBook(c.book);
    quilcoreEngineControl()->clearJournal();
    formDialogC dialog("forms:dlgSendMailAddressBook.ui");
    dialog.setRecipients({"known@example.org"});
    typeRecipient(dialog, "typed@example.org");
    auto* button = dialog.findChild<QPushButton*>("btnSelectOutlookAddress");
    ASSERT_NE(button, nullptr);
    // The dialog is neither shown nor run; the click alone triggers the address book, and the
    // focus does not move.
    button->click();
    EXPECT_EQ(dialog.getRecipient().toQString(), c.text) << c.name;
    // The address joins the items only when the box loses the focus.
    EXPECT_EQ(texts(dialog.getRecipients()), QStringList({"known@example.org"})) << c.name;
    EXPECT_EQ(mailJournal().events, c.events) << c.name;
  }
}

TEST_F(mailExportTest, TheTemporaryFolderIsPrivateMadeOnFirstUseAndRemovedWithoutFollowingLinks) {
  // Names planted in the shared temporary folder are not taken: a link "1" to a folder outside.
  writeFile(area_.path() + "/outside/keep.txt", "keep");
  writeFile(area_.path() + "/outside.txt", "keep too");
  // The link bears a simple name that a careless choice might hit; taking it would put the
  // export's files into the folder outside.
  ASSERT_TRUE(QFile::link(area_.path() + "/outside", temporary_ + "/1"));
  { TemporaryFolderC unused; }
  // An object that was not asked for its path leaves nothing behind, neither after its end nor in
  // place of the link.
  EXPECT_EQ(entriesBelow(temporary_), QStringList({"1"}));

  QString path;
  {
    TemporaryFolderC folder;
    path = folder.getPath().toQString();
    ASSERT_FALSE(path.isEmpty());
    // The folder is made once; later requests give the same path.
    EXPECT_EQ(folder.getPath().toQString(), path);
    EXPECT_EQ(QFileInfo(path).absolutePath(), temporary_);
    EXPECT_NE(QFileInfo(path).fileName(), "1");
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    struct stat info {};
    // stat follows links, so the check before it is needed to know that these rights belong to the
    // folder itself.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The owner may do everything, group and others nothing, although the folder around it is
    // shared.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    TemporaryFolderC other;
    // Two folders alive at the same time must not share a path, or the first to end would remove
    // the other's files.
    EXPECT_NE(other.getPath().toQString(), path);
    // Inside: a file, a hidden file, a folder, links to a folder and a file outside.
    writeFile(path + "/a.zip", "zip");
    writeFile(path + "/.hidden", "h");
    writeFile(path + "/sub/b.txt", "b");
    // Links are planted at both levels, one to a folder and one to a file; removing the tree must
    // delete the links and leave their targets.
    ASSERT_TRUE(QFile::link(area_.path() + "/outside", path + "/sub/link"));
    ASSERT_TRUE(QFile::link(area_.path() + "/outside.txt", path + "/file-link"));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  // The second folder is gone as well, and the planted link is still there untouched.
  EXPECT_EQ(entriesBelow(temporary_), QStringList({"1"}));
  EXPECT_EQ(bytesOf(area_.path() + "/outside/keep.txt"), "keep");
  EXPECT_EQ(bytesOf(area_.path() + "/outside.txt"), "keep too");

  // removeFolderTree of a link to a folder removes the link alone.
  TemporaryFolderC::removeFolderTree(PString(temporary_ + "/1"));
  // isSymLink looks at the link itself, while an existence check would follow it to its target.
  EXPECT_FALSE(QFileInfo(temporary_ + "/1").isSymLink());
  EXPECT_EQ(bytesOf(area_.path() + "/outside/keep.txt"), "keep");
}

}  // namespace
