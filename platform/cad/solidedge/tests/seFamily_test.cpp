// The Solid Edge stand-in's variables, dimensions and family tables as the native check-in and
// check-out reach them: calls through IDispatch on saved fixtures (metric and inch parts, a part
// family, an assembly family) as one table whose journal is compared with its fixture, member
// documents and saved families read back with compareTrees, and the argument checks of Open.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "solidEdgeTest.h"

namespace {

using namespace setest;

// A left-out optional, as the caller passes one explicitly, and a platform integer.
_variant_t leftOut() {
  _variant_t out;
  out.vt = VT_ERROR;
  out.scode = DISP_E_PARAMNOTFOUND;
  return out;
}
const _variant_t missing = leftOut();
_variant_t platformInt(int value) {
  _variant_t out;
  out.vt = VT_INT;
  out.intVal = value;
  return out;
}

class seFamilyTest : public solidEdgeTest {
 protected:
  void SetUp() override {
    solidEdgeTest::SetUp();
    // The fixtures are opened by relative names from the test's folder, so that the journal does
    // not name the machine's folders.
    for (const char* fixture : {"metric.par", "inch.par", "family.par", "family.asm"})
      fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidedge/tests/data/" + fixture,
                    at(fixture));
    before_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(before_);
    solidEdgeTest::TearDown();
  }
  IDispatch* open(const char* file) {
    return object(call(documents_, nullptr, 6, DISPATCH_METHOD, {_variant_t(file)}));
  }
  ::testing::AssertionResult journalIs(const std::string& fixture) {
    const std::string file = at("calls.journal");
    if (seControl().writeJournal(file.c_str()) != 0) return ::testing::AssertionFailure() << "no journal";
    return fileIsFixture(file, fixture);
  }

  fs::path before_;
};

// An argument of a step: a value, or an object an earlier step kept under a label.
struct argS {
  template <class valueT>
  argS(const valueT& given) : value(given) {}  // NOLINT: a value stands for itself
  static argS kept(const char* label) {
    argS out(_variant_t{});
    out.label = label;
    return out;
  }
  _variant_t value;
  const char* label = nullptr;
};

// One call of the walk: on the object kept under target, by name (id 0) or by id; its result kept
// under keep when given. status is the expected one; argumentError, when not -1, the argument the
// call refuses.
struct stepS {
  const char* target;
  const char16_t* name;
  DISPID id;
  WORD flags;
  std::vector<argS> arguments;
  const char* keep = nullptr;
  HRESULT status = S_OK;
  int argumentError = -1;
};

constexpr WORD get = DISPATCH_PROPERTYGET, put = DISPATCH_PROPERTYPUT, method = DISPATCH_METHOD;

TEST_F(seFamilyTest, TheCheckInAndCheckOutCallsOnTheFixturesAreJournaled) {
  std::map<std::string, IDispatch*> kept{{"documents", documents_}};
  for (const auto& [label, file] :
       {std::pair{"metric", "metric.par"}, std::pair{"inch", "inch.par"},
        std::pair{"part family", "family.par"}, std::pair{"asm family", "family.asm"}}) {
    kept[label] = open(file);
    ASSERT_NE(kept[label], nullptr) << file;
  }
  seControl().reset();
  const std::vector<stepS> steps = {
      // The query of every variable: dimensions first, then variables, each read as the check-in
      // reads them; by name in any case.
      {"metric", nullptr, 8193, get, {}, "variables"},
      {"variables", nullptr, 27, method, {"*"}, "every"},
      {"every", nullptr, 50, get, {}},
      {"every", nullptr, 0, method, {1L}, "depth"},
      {"depth", nullptr, 17495, get, {}},
      {"depth", nullptr, 0, get, {}},
      {"depth", nullptr, 3, get, {}},
      {"every", nullptr, 0, method, {2L}, "turn"},
      {"turn", nullptr, 3, get, {}},
      {"turn", nullptr, 0, get, {}},
      {"every", nullptr, 0, method, {3L}, "width"},
      {"width", nullptr, 12, get, {}},
      {"width", nullptr, 3, get, {}},
      {"width", nullptr, 2, get, {}},
      {"width", nullptr, 5, get, {}},
      {"every", nullptr, 0, method, {4L}, "height"},
      {"height", nullptr, 5, get, {}},
      {"every", nullptr, 0, method, {5L}, nullptr, DISP_E_BADINDEX},
      {"variables", nullptr, 27, method, {"width"}, "by name"},
      {"by name", nullptr, 50, get, {}},
      {"by name", nullptr, 0, method, {1L}},
      {"variables", nullptr, 27, method, {"TURN"}, "by name"},
      {"by name", nullptr, 0, method, {1L}},
      {"variables", nullptr, 27, method, {"Nothing"}, "by name"},
      {"by name", nullptr, 50, get, {}},
      // Values written and read again.
      {"depth", nullptr, 0, put, {0.012}},
      {"depth", nullptr, 0, get, {}},
      {"width", nullptr, 3, put, {0.03}},
      {"width", nullptr, 3, get, {}},
      // The unit systems: the first unit's value, 0 in inch.
      {"metric", u"UnitsOfMeasure", 0, get, {}, "units"},
      {"units", nullptr, 7, method, {1L}, "unit"},
      {"unit", nullptr, 2, get, {}},
      {"inch", u"UnitsOfMeasure", 0, get, {}, "units"},
      {"units", nullptr, 7, method, {1L}, "unit"},
      {"unit", nullptr, 2, get, {}},
      {"inch", nullptr, 8193, get, {}, "variables"},
      {"variables", nullptr, 27, method, {"*"}, "every"},
      {"every", nullptr, 50, get, {}},
      // The image call takes its arguments of exactly their types.
      {"metric", u"NewWindow", 0, method, {}, "window"},
      {"window", nullptr, 4, get, {}, "view"},
      {"view",
       nullptr,
       37,
       method,
       {"preview.bmp", 250L, 250.0, platformInt(100), platformInt(0), platformInt(0), 3L, _variant_t(false)},
       nullptr,
       DISP_E_TYPEMISMATCH,
       5},
      {"view",
       nullptr,
       37,
       method,
       {"preview.bmp", 250L, 250L, platformInt(100), platformInt(0), platformInt(0), 3L, 0L},
       nullptr,
       DISP_E_TYPEMISMATCH,
       0},
      {"window", nullptr, 16390, method, {}},
      // Open: five optionals left out, or a 16-bit 0 and four left out.
      {"documents", nullptr, 6, method, {"metric.par", 0L}, nullptr, DISP_E_TYPEMISMATCH, 0},
      {"documents", nullptr, 6, method, {"metric.par", short{1}}, nullptr, DISP_E_TYPEMISMATCH, 0},
      {"documents", nullptr, 6, method, {"metric.par", missing, short{0}}, nullptr, DISP_E_TYPEMISMATCH, 0},
      {"documents",
       nullptr,
       6,
       method,
       {"metric.par", short{0}, missing, missing, missing, "x"},
       nullptr,
       DISP_E_TYPEMISMATCH,
       0},
      {"documents", nullptr, 6, method, {"metric.par", short{0}, missing, missing, missing, missing}},
      // The part family: its variables and members read, a member added after another, given a
      // value and written as a document of its own; the family saved with it.
      {"part family", nullptr, 24687, get, {}, "part members"},
      {"part members", nullptr, 13, get, {}},
      {"part members", nullptr, 5, get, {}},
      {"part members", nullptr, 14, get, {1L}},
      {"part members", nullptr, 14, get, {2L}},
      {"part members", nullptr, 14, get, {3L}, nullptr, DISP_E_BADINDEX},
      {"part members", nullptr, 0, method, {2L}, "medium"},
      {"medium", nullptr, 13, get, {}},
      {"medium", nullptr, 18, get, {2L}},
      {"medium", nullptr, 17, get, {1L}},
      {"medium", nullptr, 17, get, {2L}},
      {"part members", nullptr, 11, method, {"Large", "Huge"}, "huge"},
      {"part members", nullptr, 11, method, {"Large", "Huge"}, nullptr, E_INVALIDARG},
      {"huge", nullptr, 17, get, {1L}},
      {"huge", nullptr, 17, put, {1L, 0.05}},
      {"huge", nullptr, 17, get, {1L}},
      {"huge", nullptr, 26, method, {}},
      {"huge", nullptr, 32, put, {"Huge.par"}},
      {"part family", u"Save", 0, method, {}},
      {"huge", nullptr, 30, method, {}},
      {"part members", nullptr, 5, get, {}},
      // The assembly family: the shown member in the caption, a member applied (the variables then
      // hold its values), one added, given a value, written and removed, the first applied again.
      {"asm family", nullptr, 24597, get, {}},
      {"asm family", nullptr, 74, get, {}},
      {"asm family", nullptr, 48, get, {}, "windows"},
      {"windows", nullptr, 0, method, {1L}, "shown"},
      {"shown", nullptr, 16389, get, {}},
      {"asm family", nullptr, 24596, get, {}, "asm members"},
      {"asm members", nullptr, 12, get, {}},
      {"asm members", nullptr, 3, get, {}},
      {"asm members", nullptr, 0, method, {2L}, "long"},
      {"long", nullptr, 9, get, {}},
      {"asm members", nullptr, 6, method, {"Long"}},
      {"shown", nullptr, 16389, get, {}},
      {"asm members", nullptr, 11, get, {0L}, "length"},
      {"length", nullptr, 3, get, {}},
      {"asm members", nullptr, 11, get, {1L}, "angle"},
      {"angle", nullptr, 0, get, {}},
      {"angle", nullptr, 3, get, {}},
      {"asm members", nullptr, 11, get, {2L}, nullptr, DISP_E_BADINDEX},
      {"asm members", nullptr, 4, method, {"Medium"}, "added"},
      {"asm members", nullptr, 6, method, {"Medium"}},
      {"added", nullptr, 6, method, {argS::kept("angle"), 0.7853981633974483}},
      {"added", nullptr, 6, method, {argS::kept("depth"), 0.01}, nullptr, E_INVALIDARG},
      {"asm members", nullptr, 13, method, {_variant_t(false)}},
      {"angle", nullptr, 0, get, {}},
      {"asm members", nullptr, 7, method, {"Medium", "Medium.asm"}},
      {"asm members", nullptr, 6, method, {"Short"}},
      {"angle", nullptr, 0, get, {}},
      {"asm members", nullptr, 5, method, {"Medium"}},
      {"asm members", nullptr, 3, get, {}},
      {"asm members", nullptr, 6, method, {"Medium"}, nullptr, E_INVALIDARG},
      {"asm family", nullptr, 34, method, {}},
      {"shown", nullptr, 16389, get, {}},
  };
  for (size_t k = 0; k < steps.size(); ++k) {
    const stepS& step = steps[k];
    IDispatch* target = kept[step.target];
    ASSERT_NE(target, nullptr) << "step " << k;
    std::vector<_variant_t> arguments;
    for (const argS& argument : step.arguments)
      arguments.push_back(argument.label ? _variant_t(kept[argument.label]) : argument.value);
    const outcomeS got = call(target, step.name, step.id, step.flags, arguments);
    ASSERT_EQ(got.status, step.status) << "step " << k;
    if (step.argumentError >= 0) {
      EXPECT_EQ(got.argumentError, static_cast<UINT>(step.argumentError)) << "step " << k;
    }
    if (step.keep) kept[step.keep] = object(got);
  }
  EXPECT_TRUE(journalIs("families.journal"));
  EXPECT_TRUE(fileIsFixture(at("Huge.par"), "familyHuge.par")) << "the part member's document";
  EXPECT_TRUE(fileIsFixture(at("family.par"), "familyAdded.par")) << "the family saved with its new member";
  EXPECT_TRUE(fileIsFixture(at("Medium.asm"), "familyMedium.asm")) << "the assembly member's document";
}

TEST_F(seFamilyTest, SavedFixturesReopenEqual) {
  for (const char* fixture : {"metric.par", "inch.par", "family.par", "family.asm"}) {
    IDispatch* document = open(fixture);
    ASSERT_NE(document, nullptr) << fixture;
    fs::create_directory(at("saved"));
    const std::string saved = std::string("saved/") + fixture;
    ASSERT_EQ(call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(saved.c_str())}).status, S_OK);
    EXPECT_TRUE(fileIsFixture(at(saved), fixture));
    IDispatch* again = open(saved.c_str());
    ASSERT_NE(again, nullptr) << fixture;
    ASSERT_EQ(call(again, nullptr, 35, DISPATCH_METHOD, {_variant_t("again")}).status, S_OK);
    EXPECT_TRUE(fileIsFixture(at("again"), fixture));
  }
}

TEST_F(seFamilyTest, EveryKindSavesACopyByIdAndKeepsItsNames) {
  for (const long kind : {1L, 3L, 4L, 6L, 8L, 9L, 10L}) {
    seControl().setNextKind(kind);
    IDispatch* document = newPart();
    ASSERT_NE(document, nullptr) << kind;
    const std::string copy = at("copy" + std::to_string(kind));
    ASSERT_EQ(call(document, nullptr, 36, DISPATCH_METHOD, {_variant_t(copy.c_str())}).status, S_OK) << kind;
    EXPECT_EQ(_bstr_t(call(document, nullptr, 18, DISPATCH_PROPERTYGET).result).toUtf8(), "")
        << "not saved itself";
    IDispatch* opened = open(copy.c_str());
    ASSERT_NE(opened, nullptr) << kind;
    EXPECT_EQ(call(opened, u"Type", 0, DISPATCH_PROPERTYGET).result.lVal, kind);
  }
  IDispatch* part = newPart();
  EXPECT_EQ(
      call(part, nullptr, 36, DISPATCH_METHOD, {_variant_t(at("missing/folder/copy.par").c_str())}).status,
      E_FAIL);
}

TEST_F(seFamilyTest, ADimensionTheControlAddsIsQueriedAndSaved) {
  IDispatch* part = newPart();
  ASSERT_NE(part, nullptr);
  const int32_t position = seControl().documentCount();
  ASSERT_EQ(seControl().addDimension(position, "Sweep", 7, 0.5), 0);
  EXPECT_EQ(seControl().addDimension(position + 1, "None", 1, 0.0), 1) << "no such document";
  IDispatch* variables = object(call(part, nullptr, 8193, DISPATCH_PROPERTYGET));
  IDispatch* found = object(call(variables, nullptr, 27, DISPATCH_METHOD, {_variant_t("sweep")}));
  ASSERT_EQ(call(found, nullptr, 50, DISPATCH_PROPERTYGET).result.lVal, 1);
  IDispatch* dimension = object(call(found, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}));
  ASSERT_NE(dimension, nullptr);
  constexpr IID IID_Dimension{0x3F12B760, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};
  IUnknown* viewed = nullptr;
  ASSERT_EQ(dimension->QueryInterface(IID_Dimension, reinterpret_cast<void**>(&viewed)), S_OK);
  viewed->Release();
  EXPECT_EQ(call(dimension, nullptr, 3, DISPATCH_PROPERTYGET).result.lVal, 7);
  EXPECT_EQ(static_cast<double>(call(dimension, nullptr, 0, DISPATCH_PROPERTYGET).result), 0.5);
  const std::string saved = at("swept.par");
  ASSERT_EQ(call(part, nullptr, 35, DISPATCH_METHOD, {_variant_t(saved.c_str())}).status, S_OK);
  IDispatch* opened = open(saved.c_str());
  IDispatch* reread = object(call(object(call(opened, nullptr, 8193, DISPATCH_PROPERTYGET)), nullptr, 27,
                                  DISPATCH_METHOD, {_variant_t("Sweep")}));
  EXPECT_EQ(call(reread, nullptr, 50, DISPATCH_PROPERTYGET).result.lVal, 1) << "saved with the document";
}

}  // namespace
