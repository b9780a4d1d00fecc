// What the SolidWorks stand-in answers a check-out where the link's own tests do not reach: the
// configurations it refuses to make or delete, the design table's refused rows and the rows whose
// configuration exists, the unsaved-changes flag and its clearing by the save, a native copy
// that leaves the document's path and flag, and a save without a path.
#include <string>
#include <vector>

#include "cad/automation/autoValue.h"
#include "solidWorksTest.h"

namespace swtest {
namespace {

// Builds the VT_ARRAY | VT_BSTR variant the calls under test take for lists. The array counts from
// 0, and SafeArrayPutElement copies each string, so the temporary _bstr_t may be freed at once. An
// empty list gives an array with no elements, not an empty variant.
_variant_t texts(const std::vector<std::u16string>& items) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(items.size()));
  for (LONG k = 0; k < static_cast<LONG>(items.size()); ++k)
    (void)SafeArrayPutElement(array, &k, _bstr_t(items[static_cast<size_t>(k)].c_str()).GetBSTR());
  return cadauto::arrayValue(array, VT_BSTR);
}

// Opens the design table part anew for each test, so a configuration added in one test is not seen
// by the next. The part lies in the source tree, so tests write their results to paths from at().
class swCheckoutDataTest : public solidWorksTest {
 protected:
  void SetUp() override {
    solidWorksTest::SetUp();
    const std::string file =
        std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/designtable.sldprt";
    LONG errors = -1, warnings = -1;
    ASSERT_EQ(app_->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(), &errors,
                                 &warnings, doc_.out()),
              S_OK);
    // A fatal failure in SetUp keeps the test body from running, so the tests use doc_ without
    // checking it again.
    ASSERT_TRUE(doc_);
  }
  // Whether AddConfiguration3 makes a configuration of the name.
  bool addConfiguration(const char16_t* name) {
    // A refusal is not an error code: the call still answers S_OK and leaves the returned
    // configuration empty.
    heldC<ISwConfiguration> made;
    EXPECT_EQ(doc_->AddConfiguration3(_bstr_t(name).GetBSTR(), _bstr_t(u"").GetBSTR(), _bstr_t(u"").GetBSTR(),
                                      0, made.out()),
              S_OK);
    return static_cast<bool>(made);
  }
  bool unsaved() {
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(doc_->GetSaveFlag(&flag), S_OK);
    return flag != 0;
  }
  std::vector<std::u16string> configurations() {
    _variant_t names;
    EXPECT_EQ(doc_->GetConfigurationNames(&names), S_OK);
    std::vector<std::u16string> all;
    LONG low = 0, high = -1;
    // The upper bound is inclusive, so two names have bounds such as 0 and 1. A variant of any
    // other type gives an empty list.
    if (names.vt == (VT_ARRAY | VT_BSTR) && SUCCEEDED(SafeArrayGetLBound(names.parray, 1, &low)) &&
        SUCCEEDED(SafeArrayGetUBound(names.parray, 1, &high)))
      for (LONG k = low; k <= high; ++k) {
        // SafeArrayGetElement hands out a copy of the string, which is freed here once its text is
        // taken.
        BSTR name = nullptr;
        (void)SafeArrayGetElement(names.parray, &k, &name);
        all.push_back(text(name));
        SysFreeString(name);
      }
    return all;
  }
  heldC<ISwModelDoc> doc_;
};

TEST_F(swCheckoutDataTest, ConfigurationsAreRefusedForANameTheDocumentHasAndTheShownOneIsNotDeleted) {
  EXPECT_FALSE(unsaved()) << "a document read from its file";
  EXPECT_FALSE(addConfiguration(u"Default")) << "a name the document has";
  EXPECT_FALSE(unsaved());
  EXPECT_TRUE(addConfiguration(u"Other"));
  EXPECT_TRUE(unsaved());
  // Starts nonzero so that the 0 expected below must have been written by the call.
  VARIANT_BOOL deleted = -1;
  ASSERT_EQ(doc_->DeleteConfiguration2(_bstr_t(u"Default").GetBSTR(), &deleted), S_OK);
  EXPECT_EQ(deleted, 0) << "the shown configuration (the first, none shown yet)";
  ASSERT_EQ(doc_->DeleteConfiguration2(_bstr_t(u"Missing").GetBSTR(), &deleted), S_OK);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(configurations(), (std::vector<std::u16string>{u"Default", u"Other"}));
  VARIANT_BOOL done = -1;
  ASSERT_EQ(doc_->SetConfigurationParams(_bstr_t(u"Missing").GetBSTR(), texts({u"a"}), texts({u"1"}), &done),
            S_OK);
  EXPECT_EQ(done, 0);
}

TEST_F(swCheckoutDataTest, TheDesignTableMakesOnlyRowsOfNewNamesAndRefusesAnEmptyRow) {
  heldC<ISwDesignTable> table;
  ASSERT_EQ(doc_->GetDesignTable(table.out()), S_OK);
  ASSERT_TRUE(table);
  VARIANT_BOOL added = -1;
  ASSERT_EQ(table->AddRow(texts({}), &added), S_OK);
  EXPECT_EQ(added, 0);
  ASSERT_EQ(table->AddRow(_variant_t(5L), &added), S_OK);
  EXPECT_EQ(added, 0);
  // A row is the configuration's name followed by its values. A row for an existing name is
  // accepted here, but its 99 does not replace the 10 Default has when the table is updated.
  ASSERT_EQ(table->AddRow(texts({u"Default", u"99"}), &added), S_OK);
  EXPECT_NE(added, 0);
  ASSERT_EQ(table->AddRow(texts({u"Long", u"30"}), &added), S_OK);
  VARIANT_BOOL updated = 0;
  ASSERT_EQ(table->UpdateTable(2, -1, &updated), S_OK);
  EXPECT_NE(updated, 0);
  EXPECT_EQ(configurations(), (std::vector<std::u16string>{u"Default", u"Long"}));
  // The names alone would not show whether 99 had reached Default, so the written document is
  // compared as well.
  const std::string written = at("table.sldprt");
  ASSERT_EQ(swControl().writeDocument(1, written.c_str()), 0);
  EXPECT_TRUE(fileIsFixture(written, "designtable-updated.sldprt")) << "Default kept its 10, Long has 30";
}

TEST_F(swCheckoutDataTest, TheSaveClearsTheFlagACopyLeavesItAndADocumentWithoutPathIsNotSaved) {
  const std::string file = at("own.sldprt");
  LONG errors = -1, warnings = -1;
  VARIANT_BOOL saved = 0;
  // Gives the document a path of its own first, so that Save3 below writes there and not over the
  // part in the source tree.
  ASSERT_EQ(doc_->SaveAs4(_bstr_t(file.c_str()).GetBSTR(), 0, 1, &errors, &warnings, &saved), S_OK);
  // Sets the unsaved flag, which the copy must then leave and Save3 must clear.
  ASSERT_TRUE(addConfiguration(u"Other"));
  ASSERT_EQ(doc_->SaveAsCopy(_bstr_t(at("copy.sldprt").c_str()).GetBSTR(), 0, 3, &saved), S_OK);
  EXPECT_NE(saved, 0);
  EXPECT_TRUE(unsaved()) << "a copy leaves the flag";
  BSTR path = nullptr;
  ASSERT_EQ(doc_->GetPathName(&path), S_OK);
  EXPECT_EQ(text(path), std::u16string(_bstr_t(file.c_str())));
  SysFreeString(path);
  ASSERT_EQ(doc_->Save3(1, &errors, &warnings, &saved), S_OK);
  EXPECT_NE(saved, 0);
  EXPECT_EQ(errors, 0);
  EXPECT_FALSE(unsaved());
  EXPECT_TRUE(fileIsFixture(at("copy.sldprt"), "designtable-other.sldprt"));
  // Other was added after SaveAs4, so this file can match only if Save3 wrote it again. Nothing
  // changed between the copy and the save, hence the same fixture for both.
  EXPECT_TRUE(fileIsFixture(file, "designtable-other.sldprt"));

  const int32_t made2 = newPart();
  ASSERT_GT(made2, 0);
  heldC<ISwModelDoc> fresh;
  document(made2, fresh);
  // The earlier save left saved nonzero and errors 0, so the values expected below show that this
  // call set both, though it answers S_OK.
  ASSERT_EQ(fresh->Save3(1, &errors, &warnings, &saved), S_OK);
  EXPECT_EQ(saved, 0) << "no path";
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace swtest
