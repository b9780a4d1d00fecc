// The part builders' tests' stand-in for a part's features: a "SKETCH" command that attaches a
// block to the part's document, so that a built part has faces to name.
#pragma once

#include <gtest/gtest.h>

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "solidWorksTest.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swPart.h"

namespace swlinktest {

// A sketch of the part's items stands for its features: a block of 10 x 20 x 5 attached to the
// part's document (the last one opened), found through the wrapper the part builder hands its
// items, so that the built part has faces to name.
class blockSketchC : public metaComC {
 public:
  blockSketchC() : metaComC(mzComStringC("SKETCH")) {}
  void execute(metaReaderC&, metaTreePtrT, void* data) override {
    const swPartC* part = static_cast<const swPartC*>(data);
    ASSERT_TRUE(part && part->modelDoc) << "the part's wrapper with its document";
    const double values[] = {10, 20, 5};
    EXPECT_EQ(swtest::swControl().attachSolid(swtest::swControl().documentCount(), "", "block", values, 3),
              0);
  }
};

inline metaComC* makeBlockSketch() { return new blockSketchC(); }

// The built-in table with the block sketch in the sketch's row.
inline swBuild3dCommandTableT partTable() { return withRows(swBuild3dCommands(), {{4, makeBlockSketch}}); }

}  // namespace swlinktest
