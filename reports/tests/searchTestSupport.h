// Helpers of the make-or-buy search's tests: the search catalogs of the harness's data
// (data/search.catalog, and data/search-noindex.catalog without a geometric index), their nodes,
// the index's search settings, items described as the tests compare them, the search journal and a
// test on the search catalog.
#pragma once

#include <algorithm>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreSearch.h"
#include "items/displayKeys.h"
#include "reportPagesTestSupport.h"

namespace searchTests {

using itemP = PRefPtr<IndexTreeDisplayItemI>;

// The folder of the harness's data, against which the catalogs' data paths are resolved.
inline QString dataFolder() { return QString(QUIL_SOURCE_DIR) + "/reports/tests/data"; }

// The path of a catalog fixture of the data folder (search.catalog, search-noindex.catalog).
inline std::string searchCatalog(const char* name) { return (dataFolder() + "/" + name).toStdString(); }

// The search journal's lines since the last call, data paths below the data folder.
inline QStringList searchJournal() {
  QString text = QString::fromStdString(geomcoreTakeSearchJournal());
  text.replace(dataFolder() + "/", "");
  // The per-run summary lines are the duplicate report's; these tests follow the calls.
  QStringList lines = text.split('\n', Qt::SkipEmptyParts);
  lines.erase(
      std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("search "); }),
      lines.end());
  return lines;
}

inline PRefPtr<IndexTreeNodeC> nodeOf(const char* treePath) {
  PRefPtr<IndexTreeNodeC> node(IndexTreeC::instance()->findNode(treePath));
  EXPECT_TRUE(node) << treePath;
  return node;
}

// The geometric index settings of the process's index (its search templates).
inline PRefPtr<GeomIndexSettingsC> indexSettings() {
  return PRefPtr<GeomIndexSettingsC>(IndexTreeC::instance()->getGeomIndexSettings());
}

// An item as the tests compare it: its node's tree path (or "file <name>" for an item without
// node), then " line <48>" and ".<49>" for the display values it holds of those keys.
inline QString describe(const itemP& item) {
  if (!item) return "null";
  const PRefPtr<IndexTreeNodeC> node = item->getNode();
  QString text = node ? node->getBaseTreePath() : "file " + item->getName().toQString();
  const QVariant line = item->getDisplayValue(displayIndex(displayKeys::lineId));
  const QVariant subLine = item->getDisplayValue(displayIndex(displayKeys::subLineId));
  if (line.isValid()) text += " line " + line.toString();
  if (subLine.isValid()) text += "." + subLine.toString();
  return text;
}

// A test on the search catalog with the search journal on, the harness's report types registered
// so that the reports the collector writes are stored and rendered.
class searchJournalTest : public reportPages::reportPagesTest {
 protected:
  void SetUp() override {
    reportPagesTest::SetUp();
    useCatalog(searchCatalog("search.catalog"));
    geomcoreSetSearchJournal(true);
    (void)geomcoreTakeSearchJournal();
  }
  void TearDown() override {
    geomcoreSetSearchJournal(false);
    (void)geomcoreTakeSearchJournal();
    useCatalog(reportSampleCatalog());
    reportPagesTest::TearDown();
  }
};

}  // namespace searchTests
