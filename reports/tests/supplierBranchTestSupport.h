// Helpers of the supplier branches report's tests: the supplier fixture's files, catalog and
// country items, and report roots made as the report run makes them.
#pragma once

#include <QList>
#include <string>

#include "geomcore/IndexTreeC.h"
#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"

namespace supplierBranchTest {

using itemP = PRefPtr<IndexTreeDisplayItemI>;
using rootP = PRefPtr<IndexTreeDisplayItemChildrenRangeC>;

// A file of the supplier fixture's folder.
inline std::string fixture(const char* name) {
  return std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/supplierbranch/" + name;
}

// A new item of the node of the tree path.
inline itemP catalog(const char* path) {
  IndexTreeNodeC* node = IndexTreeC::instance()->findNode(path);
  EXPECT_NE(node, nullptr) << path;
  return IndexTreeDisplayItemC::createFromNode(node);
}

// A new item of the country's class.
inline itemP country(const char* code) {
  const IndexTreeClassSystemSettingsC* settings =
      IndexTreeC::instance()->getClassSystemSettings(PString("cls/countryconnection"));
  IndexTreeNodeC* node = settings ? settings->findNode(PString(code)) : nullptr;
  EXPECT_NE(node, nullptr) << code;
  return IndexTreeDisplayItemC::createFromNode(node);
}

// A catalog group: the catalog its source, the countries its children.
inline PRefPtr<IndexTreeDisplayItemCustomSourcesC> catalogGroup(const itemP& catalog,
                                                                const QList<itemP>& countries) {
  const PRefPtr<IndexTreeDisplayItemCustomSourcesC> group(new IndexTreeDisplayItemCustomSourcesC());
  setDisplayMark(group.data(), true);
  group->addSource(catalog);
  for (const itemP& country : countries) group->addChild(country);
  return group;
}

// One group per catalog, the same country items in each.
inline rootP reportRoot(const QList<itemP>& catalogs, const QList<itemP>& countries) {
  const rootP root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  for (const itemP& catalog : catalogs) root->addChild(itemP(catalogGroup(catalog, countries).data()));
  return root;
}

}  // namespace supplierBranchTest
