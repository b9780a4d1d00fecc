// Helpers of the 3D view tests: the part of a fixture case with its feature list, a case's matrix,
// collected names as texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

inline std::vector<std::string> nameTexts(const m3dNameListT& names) {
  std::vector<std::string> out;
  for (uint32_t k = 0; k < names.count(); ++k) out.push_back(metaops::utf8(names[k]));
  return out;
}

// The matrix that a case holds as its WITH tree.
inline matrixC4x4<double> fixtureMatrix(const metaFixtureC& fixture, const std::string& name) {
  return mObjMatrix4x4C(fixture.part(name, "WITH"), false).get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

// A copy of a case's input part (owned) and its feature list.
struct m3dFixturePartS {
  m3dFixturePartS(const metaFixtureC& fixture, const std::string& name) : tree(fixture.input(name)) {}
  metaObjectC tree;
  m3dPartC part{tree.getThis(), false};
  m3dPartItemsC items = part.getItems();

  // The item of that name, which the case must hold.
  m3dFeatGenC item(const char* name) const {
    const m3dFeatGenC found = items.findFeatureByName(mzComStringC(name));
    EXPECT_TRUE(found.isValidObj()) << name;
    return found;
  }
};
