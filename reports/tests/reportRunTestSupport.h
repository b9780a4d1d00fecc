// Helpers of the report types' run tests: the report viewers a run opened, the one viewer a written
// report opens, the properties of a stored report's Report.xml, the report folders of a class in
// the store, a class's stored settings, and a cancel through the progress.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWebView>

#include "quilcore/PConfig.h"
#include "quilcore/PProgress.h"
#include "viewer/dlgSearchResultsC.h"

namespace reportRuns {

// The viewers open now.
inline QList<dlgSearchResultsC*> openViewers() {
  QList<dlgSearchResultsC*> viewers;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* viewer = dynamic_cast<dlgSearchResultsC*>(widget); viewer && viewer->isVisible())
      viewers << viewer;
  return viewers;
}

// Closes the open viewers, which delete themselves.
inline void closeViewers() {
  for (dlgSearchResultsC* viewer : openViewers()) viewer->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One viewer is open, modeless, deleting itself when closed, on the report folder's index page.
inline void expectOneViewerOn(const QString& folder) {
  const QList<dlgSearchResultsC*> viewers = openViewers();
  ASSERT_EQ(viewers.size(), 1);
  EXPECT_TRUE(viewers[0]->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_FALSE(viewers[0]->isModal());
  auto* view = viewers[0]->findChild<QWebView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([view] { return !view->url().isEmpty(); }, 10000));
  EXPECT_EQ(view->url().toLocalFile(), QDir(folder).filePath("index.html"));
}

// The properties of the report folder's Report.xml by name, as text.
inline QMap<QString, QString> storedProperties(const QString& folder) {
  QFile file(QDir(folder).filePath("Report.xml"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << folder.toStdString();
  QDomDocument document;
  EXPECT_TRUE(document.setContent(&file));
  QMap<QString, QString> properties;
  for (QDomElement e = document.documentElement().firstChildElement("Properties").firstChildElement();
       !e.isNull(); e = e.nextSiblingElement())
    properties.insert(e.tagName(), e.text());
  return properties;
}

// The report folders of the class in the store of the user folder, by name.
inline QStringList reportFolders(const QString& userDir, const QString& reportClass) {
  return QDir(QDir(userDir).filePath("Reports/" + reportClass))
      .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes the entries into the "Settings" block of the class's "<class>.cfg" in the user folder.
inline void storeSettings(const QString& userDir, const QString& reportClass,
                          const QList<QPair<const char*, const char*>>& entries) {
  PConfig config(PString(QDir(userDir).filePath(reportClass + ".cfg")), true);
  for (const auto& entry : entries) config.setItemValue(entry.first, "Settings", entry.second);
  ASSERT_TRUE(config.WriteConfigFile());
}

// The value of the key in the "Settings" block of the class's "<class>.cfg" in the user folder,
// "(none)" without it.
inline QString storedSetting(const QString& userDir, const QString& reportClass, const char* key) {
  const PConfig config(PString(QDir(userDir).filePath(reportClass + ".cfg")), true);
  return config.getItemValue(key, "Settings", "(none)").toQString();
}

// Cancels through the progress at the given check of a scope that may be cancelled.
class cancellingObserverC : public PProgressObserverBase {
 public:
  explicit cancellingObserverC(int at) : at_(at) { activate(1); }
  bool onCheckCancel(const PProgress&) override { return ++checks >= at_; }
  int checks = 0;

 private:
  int at_;
};

}  // namespace reportRuns
