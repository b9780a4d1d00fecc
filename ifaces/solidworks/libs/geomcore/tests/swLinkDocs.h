// What the attribute, component and level tests share: their fixtures' folder, documents opened
// from it, the first-level components of an assembly, written documents compared with expected
// files, and the members of the stand-in's journal.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilMetaApi/metaTreeApi.h"
#include "swLinkTestSupport.h"

namespace swlinktest {

inline const std::string dataFolder =
    std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/";

class swDocumentsTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    solidWorksTest::SetUp();
    ASSERT_NE(getMetaTreeApi(), nullptr) << "the tree store of the installation";
  }
  // The document of the fixture file (an assembly for ".sldasm").
  void openFile(swtest::heldC<ISwModelDoc>& doc, const std::string& name) {
    const std::string file = dataFolder + name;
    LONG errors = -1, warnings = -1;
    const LONG type = file.ends_with(".sldasm") ? 2 : 1;
    ASSERT_EQ(app_->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), type, 1, _bstr_t(u"").GetBSTR(), &errors,
                                 &warnings, doc.out()),
              S_OK);
    ASSERT_TRUE(doc) << name;
  }
  // The assembly's first-level components, in order.
  static std::vector<swcom::swPtrC<ISwComponent>> componentsOf(ISwModelDoc* assembly) {
    swtest::heldC<ISwConfiguration> configuration;
    EXPECT_EQ(assembly->GetActiveConfiguration(configuration.out()), S_OK);
    swtest::heldC<ISwComponent> root;
    EXPECT_EQ(configuration->GetRootComponent(root.out()), S_OK);
    return childrenOf(root.p);
  }
  static std::vector<swcom::swPtrC<ISwComponent>> childrenOf(ISwComponent* component) {
    _variant_t children;
    EXPECT_EQ(component->GetChildren(&children), S_OK);
    std::vector<swcom::swPtrC<ISwComponent>> out;
    LONG low = 0, high = -1;
    if (children.vt != (VT_ARRAY | VT_DISPATCH) || FAILED(SafeArrayGetLBound(children.parray, 1, &low)) ||
        FAILED(SafeArrayGetUBound(children.parray, 1, &high)))
      return out;
    for (LONG at = low; at <= high; ++at) {
      IDispatch* child = nullptr;
      EXPECT_EQ(SafeArrayGetElement(children.parray, &at, &child), S_OK);
      out.push_back(swcom::queryAs<ISwComponent>(child));
      child->Release();
    }
    return out;
  }
  // The open document at position written and compared with the expected file; with
  // QUIL_RECORD_EXPECTED set the expected file is written from this run first (read it over by
  // hand).
  bool writtenAs(int32_t position, const std::string& expected) {
    const std::string file = at("written" + std::filesystem::path(expected).extension().string());
    EXPECT_EQ(swtest::swControl().writeDocument(position, file.c_str()), 0);
    if (std::getenv("QUIL_RECORD_EXPECTED"))
      std::filesystem::copy_file(file, dataFolder + expected,
                                 std::filesystem::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(file, dataFolder + expected);
  }
  // The members of the journal's calls since the last reset.
  std::vector<std::string> members() {
    std::vector<std::string> out;
    for (const swtest::journalCallS& call : journal()) out.push_back(call.member);
    return out;
  }
  // The position of the open document of the title among the open documents, 0 when none is.
  int32_t positionOf(const std::u16string& title) {
    for (int32_t k = 1; k <= swtest::swControl().documentCount(); ++k) {
      swtest::heldC<ISwModelDoc> doc;
      documentAt(k, doc);
      BSTR held = nullptr;
      EXPECT_EQ(doc->GetTitle(&held), S_OK);
      const bool found = swtest::text(held) == title;
      SysFreeString(held);
      if (found) return k;
    }
    return 0;
  }
};

}  // namespace swlinktest
