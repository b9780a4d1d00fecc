// Helpers of the report runs' tests: the report viewers a run leaves open, and the one it should
// open on its report's page.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QList>
#include <QTest>
#include <QWebView>

#include "viewer/dlgSearchResultsC.h"

namespace viewerTests {

// The viewers shown now.
inline QList<dlgSearchResultsC*> shownViewers() {
  QList<dlgSearchResultsC*> viewers;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* viewer = dynamic_cast<dlgSearchResultsC*>(widget); viewer && viewer->isVisible())
      viewers << viewer;
  return viewers;
}

// Closes the viewers shown, which delete themselves.
inline void closeViewers() {
  for (dlgSearchResultsC* viewer : shownViewers()) viewer->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The one viewer shown: it deletes itself when closed, does not block, and shows the page.
inline void expectOneViewerOn(const QString& page) {
  const QList<dlgSearchResultsC*> viewers = shownViewers();
  ASSERT_EQ(viewers.size(), 1);
  EXPECT_TRUE(viewers[0]->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_FALSE(viewers[0]->isModal());
  auto* view = viewers[0]->findChild<QWebView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([view] { return !view->url().isEmpty(); }, 10000));
  EXPECT_EQ(view->url().toLocalFile(), page);
}

}  // namespace viewerTests
