// Helpers of the make-or-buy search's tests: the search catalogs of the harness's data
// (data/search.catalog, and data/search-noindex.catalog without a geometric index) as the
// process's catalog index, and items described as the tests compare them.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <cstdlib>
#include <string>

#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "items/displayKeys.h"
#include "reportTestSupport.h"

namespace searchTests {

using itemP = PRefPtr<IndexTreeDisplayItemI>;

// The folder of the harness's data, against which the catalogs' data paths are resolved.
inline QString dataFolder() { return QString(QUIL_SOURCE_DIR) + "/reports/tests/data"; }

// Makes the catalog fixture of the data folder (search.catalog, search-noindex.catalog, or the
// sample catalog for an empty name) the process's index.
inline void useCatalog(const char* name) {
  const std::string path = *name ? (dataFolder() + "/" + name).toStdString() : reportSampleCatalog();
  ASSERT_EQ(setenv("QUIL_CATALOG_FIXTURE", path.c_str(), 1), 0);
  geomcoreReloadCatalog();
  ASSERT_EQ(IndexTreeC::instance()->getMessage(), "") << path;
}

inline PRefPtr<IndexTreeNodeC> nodeOf(const char* treePath) {
  PRefPtr<IndexTreeNodeC> node(IndexTreeC::instance()->findNode(treePath));
  EXPECT_TRUE(node) << treePath;
  return node;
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

}  // namespace searchTests
