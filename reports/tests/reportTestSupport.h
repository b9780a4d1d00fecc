// The report library's test harness: an offscreen application named as the catalog host, the
// host in-process with a host script, the sample catalog, a temporary user folder, a driver of
// modal dialogs and the links handed to the desktop.
#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zentrova/zentrovaHost.h"

// The sample catalog every report test reads (samples/catalog/small.catalog).
std::string reportSampleCatalog();

// The core library's journal (its messages among them), line by line in order.
std::vector<std::string> coreJournal();

// The lines of the PDF file's text as pdftotext reads it, their blanks made single (a test
// failure when it cannot be read).
QStringList pdfTextLines(const QString& pdf);
// The first of the texts that the printed lines do not hold in order, each inside a line after
// that of the text before; empty when they hold every one.
QString firstMissingInOrder(const QStringList& printed, const QStringList& texts);

// A test with the host started on a host script of the harness's data (or none: the script of
// the smallest host), a temporary $TAVORIN_USER and the sample catalog as the catalog fixture.
class reportHostTest : public ::testing::Test {
 protected:
  // The host script of the test, a file of reports/tests/data; empty: the smallest script.
  virtual std::string script() const { return {}; }
  void SetUp() override;
  void TearDown() override;
  hostSimulationC& simulation() { return *host_.simulation(); }
  // Reads the catalog fixture at the path as the process's catalog index; it must read cleanly.
  static void useCatalog(const std::string& path);

  QTemporaryDir user_;
  zentrovaHostC host_;
};

// Answers the modal widgets that open while a test waits: a timer looks at the active modal
// widget and hands each new one to the next answer in order. A QMessageBox answer clicks a
// standard button; a dialog answer fills the dialog and may accept or reject it itself.
class ModalDriver : public QObject {
 public:
  using answerF = std::function<void(QWidget*)>;
  ModalDriver();
  ~ModalDriver() override;

  // The next modal widget gets this answer.
  void answer(answerF action);
  // The next modal widget is a message box; the button is clicked.
  void answerMessageBox(QMessageBox::StandardButton button);
  // The modal widgets answered so far, by window title, in order.
  QStringList answered() const { return answered_; }
  // Answers left over (modal widgets that never came).
  int pending() const { return int(answers_.size()); }

 private:
  void look();

  QTimer timer_;
  QList<answerF> answers_;
  // The widget answered last, while it lives (a later one may take its address).
  QPointer<QWidget> last_;
  QStringList answered_;
};

// Takes the links the code hands to QDesktopServices::openUrl (web, mail, file and script links)
// while it lives, in place of a browser.
class desktopLinksC : public QObject {
  Q_OBJECT
 public:
  desktopLinksC();
  ~desktopLinksC() override;
  QList<QUrl> links;
 public slots:
  void openUrl(const QUrl& url) { links.append(url); }
};
