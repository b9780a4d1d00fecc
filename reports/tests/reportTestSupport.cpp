/*
 * Runs report tests against a host in this process and checks what they print or open. SetUp sets
 * the user folder and catalog fixture before starting the host, and TearDown undoes these steps in
 * reverse. Dialogs are answered from a timer, because a test blocked in a modal event loop cannot
 * act itself.
 */
#include "reportTestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QPushButton>
#include <cstdlib>

#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "quilcore/quilcoreEngineControl.h"

QStringList pdfTextLines(const QString& pdf) {
  QProcess process;
  process.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
  EXPECT_TRUE(process.waitForFinished(60000)) << pdf.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << pdf.toStdString();
  QStringList lines;
  // simplified() also strips the form feeds pdftotext puts between pages; blank lines stay as
  // empty strings.
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
    lines << line.simplified();
  return lines;
}

// Each match uses up its line: with the one line "a b" and the texts "a", "b", the second is
// reported missing.
QString firstMissingInOrder(const QStringList& printed, const QStringList& texts) {
  int at = 0;
  for (const QString& text : texts) {
    while (at < printed.size() && !printed[at].contains(text)) ++at;
    // An empty result means success, so a missing empty text needs a placeholder.
    if (at == printed.size()) return text.isEmpty() ? QStringLiteral("(an empty text)") : text;
    ++at;
  }
  return QString();
}

extern "C" const quilcoreEngineControlS* quilcoreEngineControl();

namespace {

const char* const linkSchemes[] = {"http", "https", "mailto", "file", "javascript"};

std::string dataPath(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/" + name;
}

}  // namespace

std::string reportSampleCatalog() { return std::string(QUIL_SOURCE_DIR) + "/samples/catalog/small.catalog"; }

std::vector<std::string> coreJournal() {
  std::vector<std::string> lines;
  char buffer[4096];
  for (size_t i = 0; quilcoreEngineControl()->journalLine(i, buffer, sizeof buffer); ++i)
    lines.emplace_back(buffer);
  return lines;
}

void reportHostTest::SetUp() {
  ASSERT_TRUE(user_.isValid());
  ASSERT_EQ(setenv("TAVORIN_USER", user_.path().toLocal8Bit().constData(), 1), 0);
  geomcoreSetCatalogFixture(reportSampleCatalog().c_str());
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  const std::string name = script();
  ASSERT_TRUE(host_.startSimulation(
      name.empty() ? std::string(QUIL_SOURCE_DIR) + "/samples/jobs/minimal-host.psx" : dataPath(name)));
}

// GoogleTest calls this even when an assertion ended SetUp early, so the host may not have
// started.
void reportHostTest::TearDown() {
  host_.stop();
  host_.unloadModules();
  geomcoreSetCatalogFixture("");
  unsetenv("TAVORIN_USER");
}

void reportHostTest::useCatalog(const std::string& path) {
  geomcoreSetCatalogFixture(path.c_str());
  geomcoreReloadCatalog();
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_EQ(IndexTreeC::instance()->getMessage(), "") << path;
}

ModalDriver::ModalDriver() {
  timer_.setInterval(20);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { look(); });
  timer_.start();
}

ModalDriver::~ModalDriver() = default;

void ModalDriver::answer(answerF action) { answers_.append(std::move(action)); }

void ModalDriver::answerMessageBox(QMessageBox::StandardButton button) {
  answer([button](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (!box) {
      ADD_FAILURE() << "a message box was expected, not " << widget->metaObject()->className();
      widget->close();
      return;
    }
    QAbstractButton* chosen = box->button(button);
    if (!chosen) {
      ADD_FAILURE() << "the message box has no such button";
      // close() is ignored by a message box without an escape button, so reject() ends it.
      box->reject();
      return;
    }
    chosen->click();
  });
}

void ModalDriver::look() {
  QWidget* modal = QApplication::activeModalWidget();
  // Without a queued answer the widget is not marked, so an answer added later still reaches it.
  if (!modal || modal == last_ || answers_.isEmpty() || !modal->isVisible()) return;
  last_ = modal;
  // The title is read before the action runs, which may close or delete the widget.
  answered_.append(modal->windowTitle());
  const answerF action = answers_.takeFirst();
  action(modal);
}

desktopLinksC::desktopLinksC() {
  // Qt finds the handler by name, so openUrl must remain invokable with a QUrl.
  for (const char* scheme : linkSchemes) QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

desktopLinksC::~desktopLinksC() {
  for (const char* scheme : linkSchemes) QDesktopServices::unsetUrlHandler(scheme);
}
