// Price requests: the page object "rfp" called from a page script, the selection grouped by
// supplier catalog, the mail template and text table with their fallbacks, the template object of
// the mail, and whole requests answered in the request-for-prices dialog, whose mails the
// standard library's MIME parser of Python reads back from the mail drop.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMetaMethod>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeView>
#include <QWebFrame>
#include <QWebPage>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geomcore/IndexTreeC.h"
#include "items/displayKeys.h"
#include "purchasing/CompanyBranchesItemDelegate.h"
#include "purchasing/PriceRequestJsProxyC.h"
#include "purchasing/PriceRequestMailC.h"
#include "purchasing/PriceRequestValueEvaluatorC.h"
#include "quilcore/quilcoreEngineControl.h"
#include "quilcore/quilcoreReportControl.h"
#include "reportTestSupport.h"

// The journal behind this pointer outlives a single request: SetUp and the failure test clear it,
// and messages() reads it back, so expected messages are those since the last clearing.
extern "C" const quilcoreEngineControlS* quilcoreEngineControl();

// googletest finds this overload by argument-dependent lookup, so it must stand in the global
// namespace of QString and not in the unnamed one below. Failed comparisons then print the text
// itself.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using itemP = PRefPtr<IndexTreeDisplayItemI>;

// Ends in a slash, so file names are appended directly, while setupFolder has none and the two
// paths below begin with one. setupFolder is built from this constant at start-up, in order of
// definition, so this one has to stay first.
const QString dataFolder = QStringLiteral(QUIL_SOURCE_DIR "/reports/tests/data/");
// The installation folder of the test's mail template and text table.
const QString setupFolder = dataFolder + "pricerequest";
// Both paths are relative to an installation folder: they pick files from setupFolder and also lay
// out the temporary folders the tests build for single cases.
const char mailFile[] = "/htmltemplates/reports/mail_request_for_prices.xml";
const char tableFile[] = "/htmltemplates/htmltemplates.def";

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. A file that does not
// open is reported and read as empty text. Line ends stay as they are in the file.
QString readFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

// Creates the parent folders first, so a case can write into a folder that does not exist yet. A
// failed ASSERT leaves only this function; the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Walks the journal by index until journalLine reports no further entry, and keeps only the
// message boxes. One entry may itself hold line breaks, as the failure test expects with its lists
// of addresses.
QStringList messages() {
  QStringList lines;
  char buffer[4096];
  for (size_t i = 0; quilcoreEngineControl()->journalLine(i, buffer, sizeof buffer); ++i)
    if (QString line = QString::fromUtf8(buffer); line.startsWith("PMessage ")) lines << line;
  return lines;
}

// The mails of the user's mail drop (1.eml, 2.eml, ...) as Python's email package reads them
// (data/readMail.py): each one's recipient, subject and plain texts.
QString readMails(const QString& drop) {
  QStringList names = QDir(drop).entryList({"*.eml"}, QDir::Files);
  // Sorting by name would put 10.eml before 2.eml, so the numbers in front of the first dot are
  // compared instead.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.section('.', 0, 0).toInt() < b.section('.', 0, 0).toInt();
  });
  QString dump;
  // The script gets this folder as its second argument for every mail. It is deleted on return, so
  // what the tests compare is just the JSON the script prints.
  const QTemporaryDir attachments;
  for (const QString& name : names) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {dataFolder + "readMail.py", QDir(drop).filePath(name), attachments.path()});
    // A script that fails is reported here but does not end the loop: its output then parses to an
    // empty object, and the dump shows that mail with an empty recipient and subject.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject mail = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    dump +=
        "== " + name + "\nTo: " + mail["to"].toString() + "\nSubject: " + mail["subject"].toString() + "\n";
    for (const QJsonValue& text : mail["texts"].toArray()) dump += text.toString();
    dump += "== end\n";
  }
  return dump;
}

// The catalogs of data/pricerequest.catalog, a German user, the test's mail template and text
// table, an empty journal and the mail drop in its start state.
class priceRequestTest : public reportHostTest {
 protected:
  // The journal is cleared last, so entries written while the setup folder and the catalogs are
  // switched do not count as messages of the test.
  void SetUp() override {
    reportHostTest::SetUp();
    ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "german", 1), 0);
    useSetup(setupFolder);
    useCatalog((dataFolder + "pricerequest.catalog").toStdString());
    quilcoreReportControl::reset();
    quilcoreEngineControl()->clearJournal();
  }
  // Environment variables and the catalog belong to the whole process, so they are put back for
  // the tests that follow. The base class is taken down last, in reverse of SetUp.
  void TearDown() override {
    quilcoreReportControl::reset();
    useCatalog(reportSampleCatalog());
    unsetenv("TAVORIN_SETUP");
    unsetenv("TAVORIN_LANGUAGE");
    reportHostTest::TearDown();
  }
  // Overwrites the folder chosen before, so a test can switch it between cases. The switch has to
  // come before the mail or request that should read from it.
  static void useSetup(const QString& folder) {
    ASSERT_EQ(setenv("TAVORIN_SETUP", folder.toLocal8Bit().constData(), 1), 0);
  }
  // Just the path: the folder need not exist. The failure test removes it before each case, and
  // listing a missing folder gives no names, hence no mails.
  QString drop() const { return user_.filePath("MailDrop"); }
  QStringList dropped() const { return QDir(drop()).entryList({"*.eml"}, QDir::Files, QDir::Name); }
};

// A page whose scripts reach the object as "rfp", as the report viewer gives it to its pages.
class rfpPageC {
 public:
  // The object is added after setHtml because loading a document clears the script window, which
  // would drop it. The page does not take ownership, so the caller keeps the object alive while
  // scripts run.
  explicit rfpPageC(PriceRequestJsProxyC* rfp) {
    page_.mainFrame()->setHtml("<html><body></body></html>");
    page_.mainFrame()->addToJavaScriptWindowObject("rfp", rfp);
  }
  // Hands back the value of the script's last expression, which is how the answer of
  // isPartSelected reaches the tests. A slot without a result gives a QVariant without a value.
  QVariant run(const QString& script) { return page_.mainFrame()->evaluateJavaScript(script); }

 private:
  QWebPage page_;
};

// Builds for example rfp.togglePart('ALPHA', 'W1', 3, 0). The texts are put between the quotes
// without escaping, so they must hold no apostrophe or backslash.
QString call(const char* slot, const QString& classification, const QString& classId, int line, int subLine) {
  return QString("rfp.%1('%2', '%3', %4, %5)").arg(slot, classification, classId).arg(line).arg(subLine);
}

TEST_F(priceRequestTest, ThePageTicksAndAsksThroughRfp) {
  PriceRequestJsProxyC rfp;
  EXPECT_EQ(rfp.objectName(), "rfp");
  // The slots a page calls, with the parameter names scripts see.
  const QMetaObject* meta = rfp.metaObject();
  // indexOfSlot looks up normalised signatures, so the types stand here without const and
  // reference marks.
  const struct {
    const char* signature;
    int returnType;
  } methods[] = {{"togglePart(QString,QString,int,int)", QMetaType::Void},
                 {"isPartSelected(QString,QString,int,int)", QMetaType::Bool},
                 {"requestPrices()", QMetaType::Void}};
  for (const auto& slot : methods) {
    // A slot that is missing or has other parameter types gives -1; the ASSERT stops before that
    // index is used.
    const int index = meta->indexOfSlot(slot.signature);
    ASSERT_GE(index, 0) << slot.signature;
    EXPECT_EQ(meta->method(index).returnType(), slot.returnType) << slot.signature;
    // Holds for togglePart and isPartSelected; requestPrices has no parameters to compare.
    if (meta->method(index).parameterCount() == 4) {
      EXPECT_EQ(meta->method(index).parameterNames(),
                (QList<QByteArray>{"classification", "classId", "lineId", "lineSubId"}));
    }
  }
  rfpPageC page(&rfp);
  // The steps share one object and build on each other: three ticks of the same key take the count
  // from 1 to 0 and back to 1, and the later entries raise it to 2 and 3. Moving or removing a
  // step changes the counts after it.
  const struct {
    const char* what;
    const char* slot;  // togglePart, or isPartSelected with the answer expected
    QString classification, classId;
    int line, subLine;
    bool selected;
    int count;  // selected parts afterwards
  } steps[] = {
      {"ticked", "togglePart", "ALPHA", "W1", 3, 0, true, 1},
      {"the same four values untick", "togglePart", "ALPHA", "W1", 3, 0, false, 0},
      {"ticked again", "togglePart", "ALPHA", "W1", 3, 0, true, 1},
      {"another sub-id is a second entry", "togglePart", "ALPHA", "W1", 3, 1, true, 2},
      {"another line id is not selected", "isPartSelected", "ALPHA", "W1", 4, 0, false, 2},
      {"another class id is not selected", "isPartSelected", "ALPHA", "W2", 3, 0, false, 2},
      {"texts compare exactly", "isPartSelected", "alpha", "W1", 3, 0, false, 2},
      {"the first entry is still selected", "isPartSelected", "ALPHA", "W1", 3, 0, true, 2},
      {"parts not in the index are kept too", "togglePart", "NONE", "X", 0, 0, true, 3},
  };
  for (const auto& s : steps) {
    const QVariant answer = page.run(call(s.slot, s.classification, s.classId, s.line, s.subLine));
    // Only isPartSelected has an answer to compare; the effect of togglePart is seen through the
    // query that follows.
    if (QString(s.slot) == "isPartSelected") {
      EXPECT_EQ(answer, QVariant(s.selected)) << s.what;
    }
    // Asked after every step, so a tick is checked through the page too. The count below then
    // shows that asking does not change the selection.
    EXPECT_EQ(page.run(call("isPartSelected", s.classification, s.classId, s.line, s.subLine)),
              QVariant(s.selected))
        << s.what;
    EXPECT_EQ(rfp.selection().size(), s.count) << s.what;
  }
  // Unticking the first entry keeps the order of the others.
  page.run(call("togglePart", "ALPHA", "W1", 3, 0));
  // The steps leave W1 3/0, W1 3/1 and NONE 0/0; toggling the first once more removes it. The
  // ASSERT guards the indexed reads below.
  ASSERT_EQ(rfp.selection().size(), 2);
  EXPECT_EQ(rfp.selection()[0], (SelectedPartKey{"ALPHA", "W1", 3, 1}));
  EXPECT_EQ(rfp.selection()[1], (SelectedPartKey{"NONE", "X", 0, 0}));
}

TEST_F(priceRequestTest, FindsVisibleCatalogPartsAndGroupsThemInTickingOrder) {
  const struct {
    const char* classification;
    const char* classId;
    const char* path;  // null: none
  } parts[] = {
      {"ALPHA", "W1", "cat/Alpha/Wellen/W-1"},
      {"ALPHA", "W3", nullptr},                  // hidden
      {"ALPHA", "W4", "cat/Alpha/Wellen/W-4b"},  // the first visible one of the class id
      {"GAMMA", "G1", nullptr},                  // a category other than "cat"
      {"ALPHA", "NOPE", nullptr},
      {"alpha", "W1", nullptr},
  };
  for (const auto& p : parts) {
    // The lookup is static and needs no selection. A null node stands for a part that is hidden,
    // unknown, outside "cat" or written in other case; it becomes "(none)" so that both sides
    // compare as text.
    const PRefPtr<IndexTreeNodeC> node = PriceRequestJsProxyC::findCatalogPart(p.classification, p.classId);
    EXPECT_EQ(node ? node->getBaseTreePath() : QString("(none)"), p.path ? p.path : "(none)") << p.classId;
  }

  // The catalogs in the order their first part was ticked, whatever the order of their nodes.
  const struct {
    // In the first order W2 opens cat/Alpha, B1 opens cat/Beta and O1 opens cat/Ohne; W1 comes
    // later and still joins the first group, behind W2. W3 and G1 are not found and vanish without
    // a group of their own, as does NOPE in the last order, which leaves no groups.
    QList<SelectedPartKey> ticks;
    QStringList groups;
  } orders[] = {
      {{{"ALPHA", "W2", 5, 1},
        {"BETA", "B1", 1, 0},
        {"ALPHA", "W3", 0, 0},
        {"OHNE", "O1", 7, 2},
        {"ALPHA", "W1", 3, 0},
        {"GAMMA", "G1", 1, 1}},
       {"cat/Alpha: W-2 5/1 mark 2 W-1 3/0 mark 2", "cat/Beta: B-1 1/0 mark 2", "cat/Ohne: O-1 7/2 mark 2"}},
      {{{"OHNE", "O1", 0, 0}, {"ALPHA", "W1", 3, 0}, {"BETA", "B1", 1, 0}, {"ALPHA", "W2", 5, 1}},
       {"cat/Ohne: O-1 0/0 mark 2", "cat/Alpha: W-1 3/0 mark 2 W-2 5/1 mark 2", "cat/Beta: B-1 1/0 mark 2"}},
      {{{"ALPHA", "NOPE", 0, 0}}, {}},
  };
  for (const auto& o : orders) {
    PriceRequestJsProxyC rfp;
    for (const SelectedPartKey& t : o.ticks)
      rfp.togglePart(t.classification.toQString(), t.classId.toQString(), t.lineId, t.lineSubId);
    QStringList groups;
    // Each group is flattened to one line of text, so a single comparison covers the order of
    // catalogs, the order of parts within them and the values on each part.
    for (const PriceRequestJsProxyC::catalogPartsS& c : rfp.groupSelectionByCatalog()) {
      QString group = c.catalog->getBaseTreePath() + ":";
      // The line and sub-line ids come from the tick and not from the catalog: O1 shows 7/2 in the
      // first order and 0/0 in the second.
      for (const itemP& part : c.parts)
        group += QString(" %1 %2/%3 mark %4")
                     .arg(part->getNode()->getName())
                     .arg(part->getValue(displayIndex(displayKeys::lineId)).toInt())
                     .arg(part->getValue(displayIndex(displayKeys::subLineId)).toInt())
                     .arg(part->getValue(displayIndex(displayKeys::mark)).toInt());
      groups << group;
    }
    EXPECT_EQ(groups, o.groups);
  }
}

TEST_F(priceRequestTest, ReadsTheMailTemplateAsXml) {
  // Both kinds of line break end a line and a final break adds an empty one, so the first body
  // gives five lines: a, empty, b, c, empty. A body whose first child is no text gives one empty
  // line, while a wrong root or broken XML gives no lines at all.
  const struct {
    const char* what;
    QByteArray xml;
    QString subject;
    QStringList lines;
  } cases[] = {
      {"subject and body",
       "<email><subject>S {A}</subject><body>a\r\n\r\nb\nc\r\n</body></email>",
       "S {A}",
       {"a", "", "b", "c", ""}},
      {"character data", "<email><body><![CDATA[<%x%> & <y>]]></body></email>", "", {"<%x%> & <y>"}},
      {"the last of a name wins, other elements are ignored",
       "<email><subject>1</subject><x>y</x><body>a</body><subject>2</subject><body>b</body></email>",
       "2",
       {"b"}},
      {"a first child that is no text",
       "<email><subject><b>S</b></subject><body><!--c-->t</body></email>",
       "",
       {""}},
      {"another root", "<mail><subject>S</subject><body>b</body></mail>", "", {}},
      {"no XML", "<email><subject>S</subject>", "", {}},
      {"nothing", "", "", {}},
  };
  for (const auto& c : cases) {
    // The bytes go straight to the parser, so these cases need no installation folder.
    const PriceRequestMailC::templateS mail = PriceRequestMailC::readTemplate(c.xml);
    EXPECT_EQ(mail.subject.toQString(), c.subject) << c.what;
    QStringList lines;
    for (const PString& line : mail.lines) lines << line.toQString();
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST_F(priceRequestTest, TheMailsTemplateObjectAnswersUserAndTrTags) {
  // LastName is known but empty, in contrast to a field that is absent: both give empty text, but
  // only the known one is answered with 1.
  const QMap<QString, QString> user{{"Company", "A & <B>"}, {"LastName", ""}};
  const PRefPtr<PConfig> table(new PConfig(PString(setupFolder + tableFile), true));
  // A tag is answered with 1 when it has exactly one argument and that names a known field or,
  // with a table present, any text id; even rfp_missing counts, with empty text. Italian falls
  // back to English for the greeting, and the French request for rfp_intro ends at the German
  // text.
  const struct {
    const char* tag;
    const char* language;
    bool withTable;
    int answer;
    QString result;
  } cases[] = {
      {"user Company", "german", true, 1, "A & <B>"},
      {"user LastName", "german", true, 1, ""},
      {"user Unknown", "german", true, 0, ""},
      {"user", "german", true, 0, ""},
      {"user Company LastName", "german", true, 0, ""},
      {"tr rfp_greeting", "french", true, 1, "Madame, Monsieur,"},
      {"tr rfp_greeting", "italian", true, 1, "Dear Sir or Madam,"},
      {"tr rfp_intro", "french", true, 1,
       QString::fromUtf8("bitte senden Sie uns ein Angebot\nfür diese Teile:")},
      {"tr rfp_missing", "german", true, 1, ""},
      {"tr", "german", true, 0, ""},
      {"tr rfp_greeting rfp_intro", "german", true, 0, ""},
      {"tr rfp_greeting", "german", false, 0, ""},
      {"company", "german", true, 0, ""},
  };
  for (const auto& c : cases) {
    PStaticHtmlBase engine;
    PriceRequestValueEvaluatorC evaluator(&engine, user, c.withTable ? table : PRefPtr<PConfig>(),
                                          c.language);
    EXPECT_EQ(evaluator.getObjType(), 4);
    // Starts empty, so the cases answered with 0 also show that nothing is written into the
    // result.
    PString result;
    // Both item arguments are null pointers: user and tr tags are resolved without any part.
    EXPECT_EQ(evaluator.ResolveTag(itemP(), itemP(), c.tag, result), c.answer) << c.tag << " " << c.language;
    EXPECT_EQ(result.toQString(), c.result) << c.tag << " " << c.language;
  }
}

TEST_F(priceRequestTest, TheSubjectTakesTheUsersFieldsOnOneLine) {
  // Title has a value that looks like a placeholder, and City holds all three forms of line break.
  // Each break character becomes one space, so the pair after Köln gives two spaces and the others
  // one each.
  const QMap<QString, QString> user{
      {"Company", "A & <B>"}, {"Title", "{Company}"}, {"City", "K\xc3\xb6ln\r\nNord\rWest\nOst"}};
  // Names are matched with their case, and unknown or unclosed placeholders stay as written. In
  // {{Company}} only the inner pair is replaced, which leaves the outer braces around the value.
  const struct {
    const char* subject;
    QString expected;
  } cases[] = {
      {"{Company}: {Unbekannt}", "A & <B>: {Unbekannt}"},
      {"{Company}{Company} {company}", "A & <B>A & <B> {company}"},
      {"{{Company}} {Company", "{A & <B>} {Company"},
      {"Company} {", "Company} {"},
      {"{Title}", "{Company}"},  // a value is not replaced again
      {"aus {City}", QString::fromUtf8("aus Köln  Nord West Ost")},
  };
  QTemporaryDir setup;
  // &c - cases is the index of the case, which works only because c is a reference into the array.
  // It gives each case a folder of its own, so no files are left over from the one before.
  for (const auto& c : cases) {
    // Without a text table the template's subject is the one.
    const QString folder = setup.filePath(QString::number(&c - cases));
    // The subject goes into the XML unescaped, so the case texts must be free of & and <. The user
    // values may hold them, as they are not part of this file.
    writeFile(folder + mailFile, QByteArray("<email><subject>") + c.subject + "</subject></email>");
    useSetup(folder);
    EXPECT_EQ(PriceRequestMailC({}, user, "german").getSubject().toQString(), c.expected) << c.subject;
  }
}

TEST_F(priceRequestTest, TheSubjectComesFromTheTableInTheLanguageElseEnglishElseGerman) {
  // An empty entry counts like a missing one: with "french=" and no English line the German text
  // is used, and with German and English both empty the template's own subject remains.
  const struct {
    const char* table;  // null: no table file
    const char* language;
    const char* subject;
  } cases[] = {
      {"german=G {Company}\nenglish=E {Company}\nfrench=F {Company}", "french", "F A"},
      {"german=G {Company}\nenglish=E {Company}\nfrench=F {Company}", "italian", "E A"},
      {"german=G {Company}\nfrench=", "french", "G A"},
      {"german=\nenglish=", "french", "Vorlage A"},  // no text: the template's subject
      {nullptr, "german", "Vorlage A"},
  };
  QTemporaryDir setup;
  for (const auto& c : cases) {
    const QString folder = setup.filePath(QString::number(&c - cases));
    // The template is the same in every case, so "Vorlage A" can only come from it and shows that
    // the table gave nothing.
    writeFile(folder + mailFile, readFile(setupFolder + mailFile).toUtf8());
    if (c.table) writeFile(folder + tableFile, QByteArray("[request_for_prices_subject]\n") + c.table + "\n");
    useSetup(folder);
    EXPECT_EQ(PriceRequestMailC({}, {{"Company", "A"}}, c.language).getSubject().toQString(), c.subject)
        << (c.table ? c.table : "no table") << " " << c.language;
  }
}

// Fills the user fields, picks the French branch for the first catalog when asked to, and sends.
void fillAndSend(QWidget* modal, const QString& company, bool french) {
  // Widgets are found by object name. findChild gives null for an unknown name, so renaming one in
  // the dialog crashes here instead of failing an expectation.
  modal->findChild<QLineEdit*>("txtCompany")->setText(company);
  modal->findChild<QLineEdit*>("txtLastName")->setText("Muster");
  modal->findChild<QTextEdit*>("txtText")->setPlainText("Bitte bis Freitag\nDanke");
  if (french) {
    auto* view = modal->findChild<QTreeView*>("tvCatalogs");
    auto* delegate = dynamic_cast<CompanyBranchesItemDelegate*>(view->itemDelegateForColumn(1));
    // Row 0 is the catalog whose part was ticked first, column 1 its branch.
    const QModelIndex cell = view->model()->index(0, 1);
    // The editor is made by hand, without the view opening it. It is a child of the viewport, but
    // the unique_ptr deletes it at the end of this block, which also takes it off its parent
    // before the dialog is sent.
    std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), QStyleOptionViewItem(), cell));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    // findText gives -1 when the branch is not offered, which would leave the combo box without a
    // choice.
    combo->setCurrentIndex(combo->findText("Alpha Lyon"));
    // Writes the choice into the model, as the view would when an edit is committed; without it
    // the default branch would stay.
    delegate->setModelData(combo, view->model(), cell);
  }
  auto* box = modal->findChild<QDialogButtonBox*>("buttonBox");
  // The button is found by its role, so its label does not matter. The function ends with the
  // click and does not touch the dialog again.
  for (QAbstractButton* button : box->buttons())
    if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) return button->click();
  ADD_FAILURE() << "no send button";
}

// The BETA part stands between the two ALPHA parts, so the tests show that grouping joins parts
// that were not ticked one after the other: two catalogs, with W2 before W1 in the first.
const QList<SelectedPartKey> threeParts = {
    {"ALPHA", "W2", 5, 1}, {"BETA", "B1", 1, 0}, {"ALPHA", "W1", 3, 0}};

// Ticks the parts and asks for prices through a page script.
void request(PriceRequestJsProxyC& rfp, const QList<SelectedPartKey>& ticks) {
  // The page lives only for this call, while the selection stays in rfp for the checks afterwards.
  // The dialog runs inside the requestPrices script, so its answer has to be given to the
  // ModalDriver beforehand.
  rfpPageC page(&rfp);
  for (const SelectedPartKey& t : ticks)
    page.run(call("togglePart", t.classification.toQString(), t.classId.toQString(), t.lineId, t.lineSubId));
  page.run("rfp.requestPrices()");
}

TEST_F(priceRequestTest, ThreePartsInTwoCatalogsGiveOneMailPerBranch) {
  ModalDriver driver;
  QStringList rows;
  // Runs while the dialog is open. The rows are read before fillAndSend picks Lyon, so they show
  // the preselected branches, Köln among them.
  driver.answer([&rows](QWidget* modal) {
    const QAbstractItemModel* model = modal->findChild<QTreeView*>("tvCatalogs")->model();
    for (int row = 0; row < model->rowCount(); ++row)
      rows << model->index(row, 0).data().toString() + " " + model->index(row, 1).data().toString();
    fillAndSend(modal, "A & <B>", true);
  });
  PriceRequestJsProxyC rfp;
  request(rfp, threeParts);
  EXPECT_EQ(driver.answered(), QStringList({"Preisanfrage versenden"}));
  // The catalogs in the order their first part was ticked.
  EXPECT_EQ(rows, QStringList({QString::fromUtf8("Alpha AG Alpha Köln"), "Beta GmbH Beta Bonn"}));
  // Three parts give two mails, since the two ALPHA parts share one branch.
  EXPECT_EQ(dropped(), QStringList({"1.eml", "2.eml"}));
  EXPECT_EQ(readMails(drop()), readFile(setupFolder + "/mails.expected"));
  EXPECT_EQ(messages(), QStringList());
  // Sending does not clear the selection or change its order.
  EXPECT_EQ(rfp.selection(), threeParts);
}

TEST_F(priceRequestTest, TheInstalledTemplateAndTextsMakeAMail) {
  // Replaces the test folder chosen in SetUp with the installed one, so the template and texts
  // compared here are those of the installation.
  useSetup(QStringLiteral(QUIL_INST_DIR));
  ModalDriver driver;
  driver.answer([](QWidget* modal) { fillAndSend(modal, "Muster AG", false); });
  PriceRequestJsProxyC rfp;
  request(rfp, {{"BETA", "B1", 1, 0}});
  EXPECT_EQ(readMails(drop()), readFile(setupFolder + "/installed.expected"));
}

TEST_F(priceRequestTest, FailuresAreShownOnceAndTheOtherMailsStillGo) {
  const QString noSelection = QString::fromUtf8(
      "PMessage mode=0x30 answer=1 text=Um eine Preisanfrage verschicken zu können, müssen Sie zuerst Teile "
      "auswählen!");
  using answerF = std::function<void(QWidget*, const QString& company)>;
  // The answers share one signature so that the table can hold them; an empty one marks the cases
  // in which no dialog may open.
  const answerF send = [](QWidget* modal, const QString& company) { fillAndSend(modal, company, false); };
  const answerF cancel = [](QWidget* modal, const QString&) {
    modal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
  };
  // Clears the recipient in column 2 of each row before sending. The request then ends with
  // neither a mail nor a message.
  const answerF noAddresses = [](QWidget* modal, const QString& company) {
    QAbstractItemModel* model = modal->findChild<QTreeView*>("tvCatalogs")->model();
    for (int row = 0; row < model->rowCount(); ++row) model->setData(model->index(row, 2), "");
    fillAndSend(modal, company, false);
  };
  // With one recipient refused the other mail still goes out, and with two refused both addresses
  // share a single message box. An unusable mail system or refused log-on gives one message and no
  // mails, while mails cancelled by the user give neither.
  const struct {
    const char* what;
    answerF answer;  // null: no dialog
    QList<SelectedPartKey> ticks;
    quilcoreMailModeE mode;
    QStringList refused;
    const char* files;  // the installation files there are: m the mail template, t the text table
    QString company;    // the user field Company
    QStringList messages;
    QStringList mails;  // recipient and subject of each mail
  } cases[] = {
      {"no selection", nullptr, {}, quilcoreMailModeE::ok, {}, "mt", "A & <B>", {noSelection}, {}},
      {"parts no longer in the index",
       nullptr,
       {{"ALPHA", "W3", 0, 0}, {"ALPHA", "NOPE", 0, 0}},
       quilcoreMailModeE::ok,
       {},
       "mt",
       "A & <B>",
       {},
       {}},
      {"the dialog cancelled", cancel, threeParts, quilcoreMailModeE::ok, {}, "mt", "A & <B>", {}, {}},
      {"no recipient", noAddresses, threeParts, quilcoreMailModeE::ok, {}, "mt", "A & <B>", {}, {}},
      {"the mail system cannot be used",
       send,
       threeParts,
       quilcoreMailModeE::error,
       {},
       "mt",
       "A & <B>",
       {"PMessage mode=0x30 answer=1 text=The mail system cannot be used (mail drop mode error)."},
       {}},
      {"the log-on refused",
       send,
       threeParts,
       quilcoreMailModeE::logonFailure,
       {},
       "mt",
       "A & <B>",
       {"PMessage mode=0x30 answer=1 text=The log-on to the mail system was refused."},
       {}},
      {"mails the user cancels are no failure",
       send,
       threeParts,
       quilcoreMailModeE::cancel,
       {},
       "mt",
       "A & <B>",
       {},
       {}},
      {"one send failing",
       send,
       threeParts,
       quilcoreMailModeE::ok,
       {"koeln@alpha.example"},
       "mt",
       "A & <B>",
       {QString::fromUtf8("PMessage mode=0x30 answer=1 text=Die Preisanfrage konnte nicht an folgende "
                          "Empfänger gesendet werden:\nkoeln@alpha.example")},
       {"bonn@beta.example | Preisanfrage von A & <B> {Unbekannt}"}},
      {"both failing",
       send,
       threeParts,
       quilcoreMailModeE::ok,
       {"koeln@alpha.example", "bonn@beta.example"},
       "mt",
       "A & <B>",
       {QString::fromUtf8("PMessage mode=0x30 answer=1 text=Die Preisanfrage konnte nicht an folgende "
                          "Empfänger gesendet werden:\nkoeln@alpha.example\nbonn@beta.example")},
       {}},
      {"no mail template",
       send,
       {{"BETA", "B1", 1, 0}},
       quilcoreMailModeE::ok,
       {},
       "t",
       "A & <B>",
       {},
       {"bonn@beta.example | Preisanfrage von A & <B> {Unbekannt} | "}},
      {"no text table",
       send,
       {{"BETA", "B1", 1, 0}},
       quilcoreMailModeE::ok,
       {},
       "m",
       "A & <B>",
       {},
       {"bonn@beta.example | Vorlage A & <B> | \n\n1. Lager \"6204\" (BETA B1 1/0)\n\nA & <B>\nBitte bis "
        "Freitag\nDanke\n"}},
      {"a company with a line break",
       send,
       {{"BETA", "B1", 1, 0}},
       quilcoreMailModeE::ok,
       {},
       "mt",
       "A\r\nB",
       {},
       {"bonn@beta.example | Preisanfrage von A  B {Unbekannt}"}},
  };
  QTemporaryDir setups;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole table, so each case has to clear the state of the one before.
    // The reset comes ahead of the mode and the refused recipients, which it would otherwise undo.
    quilcoreReportControl::reset();
    quilcoreReportControl::setMailMode(c.mode);
    quilcoreReportControl::setRefusedRecipients(c.refused);
    quilcoreEngineControl()->clearJournal();
    QDir(drop()).removeRecursively();
    const QString folder = setups.filePath(QString::number(&c - cases));
    // A letter missing from the case leaves that file out of the new folder, which is how the
    // fallbacks for a missing template or text table are reached.
    if (QString(c.files).contains('m'))
      writeFile(folder + mailFile, readFile(setupFolder + mailFile).toUtf8());
    if (QString(c.files).contains('t'))
      writeFile(folder + tableFile, readFile(setupFolder + tableFile).toUtf8());
    useSetup(folder);

    ModalDriver driver;
    if (c.answer) driver.answer([&c](QWidget* modal) { c.answer(modal, c.company); });
    PriceRequestJsProxyC rfp;
    // Ticks directly on the object; the way through a page script is covered by the tests above.
    for (const SelectedPartKey& t : c.ticks)
      rfp.togglePart(t.classification.toQString(), t.classId.toQString(), t.lineId, t.lineSubId);
    rfp.requestPrices();
    EXPECT_EQ(driver.answered().size(), c.answer ? 1 : 0);
    // An answer still waiting would mean that an expected dialog never opened.
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(messages(), c.messages);

    // Each mail's recipient and subject, and its text where the case names it.
    QStringList mails;
    // Skipping empty parts drops the rest after the last end mark and turns an empty dump into an
    // empty list, so cases without mails compare equal to {}.
    const QStringList dump = readMails(drop()).split("== end\n", Qt::SkipEmptyParts);
    for (int i = 0; i < dump.size(); ++i) {
      const QStringList lines = dump[i].split('\n');
      // Cuts off "To: " with 4 characters and "Subject: " with 9.
      QString mail = lines.value(1).mid(4) + " | " + lines.value(2).mid(9);
      // Two separators in the expected entry mean that the case also names the text, which is
      // everything from the fourth line of the dump on. The case without a mail template uses this
      // to expect an empty text after the second separator.
      if (i < c.mails.size() && c.mails[i].count(" | ") == 2) mail += " | " + dump[i].section('\n', 3);
      mails << mail;
    }
    EXPECT_EQ(mails, c.mails);
    // The ticks survive every outcome, whether sent, refused or cancelled, including parts that
    // are not found in the index.
    EXPECT_EQ(rfp.selection(), c.ticks);
  }
}

}  // namespace
