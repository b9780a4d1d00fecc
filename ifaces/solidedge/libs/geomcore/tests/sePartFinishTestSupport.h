// The finishing steps' tests: a part document of three boxes (data/threeboxes.par, one model of
// three extruded protrusions) in the stand-in, and the form the document saves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/seLink.h"

class sePartFinishTest : public seStandinTest {
 protected:
  void SetUp() override {
    seStandinTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(QUIL_TEST_BIN_DIR) / "sePartFinish" /
           (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // A new part document from the three boxes' file ("doc1" in the journal while no other
  // document is open).
  secomtools::dispPtrT boxesPart() {
    selink::dispatchCallC call;
    _variant_t result;
    call.add(_bstr_t((dataFolder + "/threeboxes.par").c_str()));
    call.add(_bstr_t(u"SolidEdge.PartDocument"));
    EXPECT_EQ(call.callMethod(documents_.get(), _bstr_t(u"Add"), result), 0);
    return secomtools::dispatchOf(result);
  }
  // The form the document saves.
  metaObjectC saved(IDispatch* document) {
    const std::string path = (dir_ / "saved.par").string();
    secomtools::document::saveAs(document, _bstr_t(path.c_str()));
    return readTree(path);
  }

  std::filesystem::path dir_;
};
