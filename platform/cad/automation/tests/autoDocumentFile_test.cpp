// Document files of the automation core: a toy part saved, opened and saved again, read back with
// compareTrees; refused files fail the open.
#include "cad/automation/autoDocumentFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoObject.h"
#include "toyStandin.h"

namespace {

namespace fs = std::filesystem;
using cadauto::autoObjectC;
using cadauto::autoRefC;

// Builds a toy part through IDispatch, saves it, opens the file into a second part and saves that
// again. Files are compared with fixtures as trees, and the two saves with each other byte for
// byte. Each test has a temporary directory that is also the control's root, so paths below it are
// written relative and made full again on opening. builtPart gives the filled source and newPart
// the target of an open, both on the same control. The refusal test spoils the text of a good file
// in one way per case.
class autoDocumentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quil-automation-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    control_ = toy::newControl();
    // Without the root the random directory name would get into the saved file: with it,
    // templates/normal.tpl is written, and the fixture holds for every run.
    control_->setRoot(dir_.string());
    ASSERT_NE(control_->store(), nullptr);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The toy part as a client builds it through IDispatch.
  autoRefC builtPart() {
    autoRefC part = autoObjectC::create(control_, toy::partClass(), "part1");
    IDispatch* dispatch = part->dispatch();
    // The quotes inside the name make the writer and the reader deal with quotes within a quoted
    // text.
    EXPECT_EQ(toy::call(dispatch, u"Name", 0, DISPATCH_PROPERTYPUT, {_variant_t("bolt \"M8\"")}, true).status,
              S_OK);
    EXPECT_EQ(toy::call(dispatch, u"Scale", 0, DISPATCH_PROPERTYPUT, {2.5}, true).status, S_OK);
    // The "." in the middle is deliberate: the file must hold templates/normal.tpl, so the path is
    // normalised on its way there.
    const std::string below = (dir_ / "templates" / "." / "normal.tpl").string();
    EXPECT_EQ(
        toy::call(dispatch, u"Template", 0, DISPATCH_PROPERTYPUT, {_variant_t(below.c_str())}, true).status,
        S_OK);
    IDispatch* planes = part->child("planes")->dispatch();
    EXPECT_EQ(toy::call(planes, u"Add", 0, DISPATCH_METHOD, {_variant_t("front")}, true).status, S_OK);
    // The second argument of Add may be left out, as for front; side gives it, so both forms reach
    // the file.
    EXPECT_EQ(toy::call(planes, u"Add", 0, DISPATCH_METHOD, {_variant_t("side"), -0.5}, true).status, S_OK);
    return part;
  }
  // Made as part2 where builtPart makes part1, yet both save the same bytes, so the name given at
  // creation does not reach the file.
  autoRefC newPart() { return autoObjectC::create(control_, toy::partClass(), "part2"); }

  ::testing::AssertionResult fileIsFixture(const fs::path& file, const std::string& fixture) {
    IMetaTreeApi& store = *control_->store();
    metaTreePtrT actual = nullptr, expected = nullptr;
    if (store.readFile(file.c_str(), &actual) != 0)
      return ::testing::AssertionFailure() << "cannot read " << file;
    if (store.readFile(toy::fixture(fixture).c_str(), &expected) != 0)
      return ::testing::AssertionFailure() << "cannot read " << fixture;
    int32_t equal = 0;
    const bool same = store.compareTrees(actual, expected, 0, &equal) == 0 && equal;
    (void)store.releaseNode(actual);
    (void)store.releaseNode(expected);
    // A failure prints the whole file, so a change of format can be read from the test's output.
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file << " differs from " << fixture << ":\n"
                                         << toy::contents(file);
  }

  fs::path dir_;
  std::shared_ptr<cadauto::autoControlC> control_;
};

TEST_F(autoDocumentFileTest, ASavedDocumentOpensEqualAndSavesToTheSameBytes) {
  autoRefC part = builtPart();
  std::string error;
  ASSERT_TRUE(cadauto::saveDocument(*part, (dir_ / "a.toy").string(), error)) << error;
  EXPECT_TRUE(fileIsFixture(dir_ / "a.toy", "part.toy"))
      << "the template below the root is written relative to it";

  autoRefC opened = newPart();
  ASSERT_TRUE(cadauto::openDocument(*opened, (dir_ / "a.toy").string(), error)) << error;
  EXPECT_EQ(opened->child("planes")->count(), 2u);
  EXPECT_EQ(std::string(_bstr_t(_variant_t(opened->property("Template"))).toUtf8()),
            (dir_ / "templates" / "normal.tpl").string())
      << "read back below the root";
  const toy::callOutcomeS side =
      toy::call(opened->child("planes")->dispatch(), u"Item", 0, DISPATCH_METHOD, {_variant_t("side")}, true);
  ASSERT_EQ(side.status, S_OK) << "opened items are found by name";
  ASSERT_TRUE(cadauto::saveDocument(*opened, (dir_ / "b.toy").string(), error)) << error;
  // Stricter than the comparison of trees: a change in layout, order or the writing of numbers
  // between the two saves would show here.
  EXPECT_EQ(toy::contents(dir_ / "b.toy"), toy::contents(dir_ / "a.toy"));
}

TEST_F(autoDocumentFileTest, APathOutsideTheRootIsKeptAsItIs) {
  autoRefC part = builtPart();
  // Replaces the path below the root that builtPart set, leaving the rest of the part as in the
  // other tests.
  part->setProperty("Template", _variant_t("/elsewhere/normal.tpl"));
  std::string error;
  ASSERT_TRUE(cadauto::saveDocument(*part, (dir_ / "a.toy").string(), error)) << error;
  EXPECT_TRUE(fileIsFixture(dir_ / "a.toy", "outside.toy"));
  autoRefC opened = newPart();
  ASSERT_TRUE(cadauto::openDocument(*opened, (dir_ / "a.toy").string(), error)) << error;
  EXPECT_EQ(std::string(_bstr_t(_variant_t(opened->property("Template"))).toUtf8()), "/elsewhere/normal.tpl");
}

TEST_F(autoDocumentFileTest, OptionalFieldsAreWrittenWhenTheyHoldSomethingAndReadBackWithArraysInArrays) {
  autoRefC part = builtPart();
  // Marks: an array of variants holding an array of doubles, a text and an empty array.
  SAFEARRAY* inner = SafeArrayCreateVector(VT_R8, 0, 2);
  // k is both the index, passed by address, and the source of the value: element 0 is 0.5 and
  // element 1 is 1.0.
  for (LONG k = 0; k < 2; ++k) {
    double value = 0.5 * (k + 1);
    (void)SafeArrayPutElement(inner, &k, &value);
  }
  _variant_t numbers;
  // The variant takes over inner, which must therefore not be destroyed on its own.
  numbers.vt = VT_ARRAY | VT_R8;
  numbers.parray = inner;
  _variant_t empty;
  // An array of no elements still has its type and one dimension, so it differs from an empty
  // variant and has to be written as an array.
  empty.vt = VT_ARRAY | VT_VARIANT;
  empty.parray = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  _variant_t marks;
  marks.vt = VT_ARRAY | VT_VARIANT;
  marks.parray = SafeArrayCreateVector(VT_VARIANT, 0, 3);
  _variant_t label("M8");
  LONG at = 0;
  // SafeArrayPutElement copies each variant with the array or text it holds. The three locals stay
  // owners of theirs, and marks gets copies at positions 0, 1 and 2.
  for (_variant_t* element : {&numbers, &label, &empty}) {
    (void)SafeArrayPutElement(marks.parray, &at, element);
    ++at;
  }
  part->setProperty("Marks", marks);
  // builtPart sets neither Marks nor a spare, so this test is the one that has both optional
  // fields filled.
  ASSERT_EQ(
      toy::call(part->child("spares")->dispatch(), u"Add", 0, DISPATCH_METHOD, {_variant_t("spare")}, true)
          .status,
      S_OK);
  std::string error;
  ASSERT_TRUE(cadauto::saveDocument(*part, (dir_ / "a.toy").string(), error)) << error;
  EXPECT_TRUE(fileIsFixture(dir_ / "a.toy", "marked.toy"));

  autoRefC opened = newPart();
  ASSERT_TRUE(cadauto::openDocument(*opened, (dir_ / "a.toy").string(), error)) << error;
  EXPECT_EQ(opened->child("spares")->count(), 1u);
  const _variant_t read = opened->property("Marks");
  ASSERT_EQ(read.vt, VT_ARRAY | VT_VARIANT);
  // Receives a copy of the element, which its destructor frees. It must start as a valid variant,
  // as the default constructor makes it.
  _variant_t first;
  LONG k = 0;
  ASSERT_EQ(SafeArrayGetElement(read.parray, &k, &first), S_OK);
  EXPECT_EQ(first.vt, VT_ARRAY | VT_R8) << "an array in the array";
  ASSERT_TRUE(cadauto::saveDocument(*opened, (dir_ / "b.toy").string(), error)) << error;
  EXPECT_EQ(toy::contents(dir_ / "b.toy"), toy::contents(dir_ / "a.toy"));
}

struct refusedS {
  const char* label;
  // The saved text cut or changed: (what to find, what to put in its place); an empty find cuts
  // the file in half.
  const char* find;
  const char* replace;
  // A part of the expected error. When empty, a further element is added to the text and the error
  // about more than one element is expected.
  const char* message;
};

TEST_F(autoDocumentFileTest, AFileThatIsNoDocumentOfTheClassFailsTheOpen) {
  autoRefC part = builtPart();
  std::string error;
  ASSERT_TRUE(cadauto::saveDocument(*part, (dir_ / "a.toy").string(), error)) << error;
  const std::string saved = toy::contents(dir_ / "a.toy");
  // Fields are read in a fixed order, so a missing one is reported by what stands in its place:
  // without SCALE(2.5) the reader expects SCALE and meets TEMPLATE. An optional field is bound to
  // its place too, as MARKS before NAME shows.
  const std::vector<refusedS> cases = {
      {"a truncated file", "", "", "line "},
      {"another element", "TOYPART", "TOYPLANE", "TOYPART is expected"},
      {"a field missing", "SCALE(2.5)", "", "TOYPART: SCALE is expected, not TEMPLATE"},
      {"a field of two values", "SCALE(2.5)", "SCALE(2.5 3)", "TOYPART SCALE: one value is expected"},
      {"an item of another class", "TOYPLANE", "TOYPART", "TOYPLANE is expected"},
      {"a path that is no text", "TEMPLATE(\"templates/normal.tpl\")", "TEMPLATE(12)",
       "TOYPART TEMPLATE: a path is a text"},
      {"an element too many", "PLANES(", "PLANES( ", ""},
      {"an optional field out of place", "NAME(", "MARKS(1) NAME(", "TOYPART: NAME is expected, not MARKS"},
  };
  for (const refusedS& c : cases) {
    std::string text = saved;
    if (!*c.find) {
      text = saved.substr(0, saved.size() / 2);
    } else {
      const size_t at = text.find(c.find);
      // Stops a case whose text no longer occurs in the saved file; it would otherwise open an
      // unspoiled document.
      ASSERT_NE(at, std::string::npos) << c.label;
      // Changes the first occurrence only; for TOYPLANE one item of the wrong class is enough to
      // fail the open.
      text.replace(at, std::string(c.find).size(), c.replace);
    }
    // The replacement of this case only adds a blank after "PLANES("; the refusal comes from EXTRA
    // after the end of the document.
    if (!*c.message) text += "EXTRA\n";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before openDocument reads it.
    std::ofstream(dir_ / "bad.toy", std::ios::trunc) << text;
    // A new part for each case, so nothing a failed open may leave behind reaches the next one.
    autoRefC opened = newPart();
    error.clear();
    EXPECT_FALSE(cadauto::openDocument(*opened, (dir_ / "bad.toy").string(), error)) << c.label;
    const std::string message = *c.message ? c.message : "the file holds more than one element";
    EXPECT_NE(error.find(message), std::string::npos) << c.label << ": " << error;
    // rfind with position 0 matches only at the start, so the error has to begin with the path.
    EXPECT_EQ(error.rfind((dir_ / "bad.toy").string() + ": ", 0), 0u) << c.label << ": the file is named";
  }
}

}  // namespace
