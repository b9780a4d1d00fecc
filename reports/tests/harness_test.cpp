// The harness itself: the application, the host, the catalog, modal answers and captured links.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "reportTestSupport.h"

namespace {

// Tries the test support on plain Qt dialogs and links, without any report code, so a failure here
// points at the harness and not at a report. The fixture adds nothing to reportHostTest; it only
// gives these tests a suite name of their own.
class harnessTest : public reportHostTest {};

TEST_F(harnessTest, RunsAsTheCatalogHostWithItsObjectsAndAUserFolderOfItsOwn) {
  EXPECT_EQ(QCoreApplication::applicationName(), "Zentrova");
  EXPECT_EQ(qEnvironmentVariable("QT_QPA_PLATFORM"), "offscreen");
  EXPECT_EQ(qEnvironmentVariable("TAVORIN_USER"), user_.path());
  EXPECT_TRUE(mzIDispatchC::createObject("quilcomproxy.quilcomproxy").isValid());
  EXPECT_TRUE(mzIDispatchC::getActiveObject("zentrova.application", 0).isValid());
}

TEST_F(harnessTest, ModalDriverAnswersMessageBoxesInOrder) {
  const struct { QMessageBox::StandardButton answer; } cases[] = {{QMessageBox::No}, {QMessageBox::Yes}};
  ModalDriver driver;
  // Both answers are queued before the first box opens, because question() blocks until its box is
  // closed. They are used in queue order: No for the first box, Yes for the second.
  for (const auto& c : cases) driver.answerMessageBox(c.answer);
  for (const auto& c : cases) {
    EXPECT_EQ(QMessageBox::question(nullptr, "Frage", "Bericht löschen?", QMessageBox::Yes | QMessageBox::No),
              c.answer);
  }
  EXPECT_EQ(driver.pending(), 0);
  // The driver records the window title of each dialog it answered, here the same title twice.
  EXPECT_EQ(driver.answered(), QStringList({"Frage", "Frage"}));
}

TEST_F(harnessTest, ModalDriverFillsAndAcceptsADialog) {
  QDialog dialog;
  dialog.setWindowTitle("Optionen");
  auto* name = new QLineEdit(&dialog);
  // The queued answer finds the field by this object name, so the two strings must match.
  name->setObjectName("txtReportName");
  (new QVBoxLayout(&dialog))->addWidget(name);
  ModalDriver driver;
  // Runs while exec() blocks, so it has to close the dialog itself; accept() is what makes exec()
  // return Accepted.
  driver.answer([](QWidget* modal) {
    modal->findChild<QLineEdit*>("txtReportName")->setText("Bericht 1");
    static_cast<QDialog*>(modal)->accept();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(name->text(), "Bericht 1");
  EXPECT_EQ(driver.answered(), QStringList({"Optionen"}));
}

TEST_F(harnessTest, LinksForTheDesktopAreCaptured) {
  // Stands before the first openUrl(), so both the web and the mail link end up in its list, in
  // the order opened.
  desktopLinksC captured;
  const QUrl links[] = {QUrl("https://example.org/teil"), QUrl("mailto:einkauf@example.org")};
  for (const QUrl& link : links) EXPECT_TRUE(QDesktopServices::openUrl(link));
  EXPECT_EQ(captured.links, QList<QUrl>(std::begin(links), std::end(links)));
}

}  // namespace
