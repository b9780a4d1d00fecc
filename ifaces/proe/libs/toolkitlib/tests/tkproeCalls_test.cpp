// The logged toolkit calls and traced operations, against the Pro/TOOLKIT stand-in's session and
// the core library stand-in's log: each case's log equals its expected file of data/log/.

#include "proe/tkproe.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "tkproeLogSupport.h"

namespace {

using namespace tkproetest;

// The calls the cases make: one the stand-in answers 0, one it refuses (a null model, -2) and
// one it answers -23 (a model not in session).
ProError currentDirectory() {
  ProPath path;
  return tkCheckedCall("error = ProDirectoryCurrentGet(path)", [&] { return ProDirectoryCurrentGet(path); });
}

ProError saveNoModel() {
  const ProMdl model = nullptr;
  return tkCheckedCall("(ProMdlSave(model))", [&] { return ProMdlSave(model); });
}

ProError initAbsentModel() {
  ProMdl model = nullptr;
  return tkLoggedCall("error = ProMdlInit(name, PRO_MDL_PART, &model)",
                      [&] { return ProMdlInit(u"absent", PRO_MDL_PART, &model); });
}

// A call whose status the operation does not keep.
void regenerateUnkept() {
  const ProMdl model = nullptr;
  tkUnkeptCall("ProSolidRegenerate(model, 0)", [&] { return ProSolidRegenerate(model, 0); });
}

// A go-on call site: the failure stays logged and flushed, the next call runs.
int32_t saveThenAsk(int& steps) {
  (void)saveNoModel();
  ++steps;
  (void)currentDirectory();
  ++steps;
  return 0;
}

// A result-kind operation around an unchecked call; counts its body's runs.
ProError findModel(int& bodies) {
  return tkTraceResult("FindModel(name, pModel)", [&] {
    ++bodies;
    return initAbsentModel();
  });
}

// An empty-leave operation answering -23.
ProError removeModel(int& bodies) {
  return tkTraceScope("RemoveModel(name)", [&] {
    ++bodies;
    return PRO_TK_NOT_EXIST;
  });
}

// Operations whose bodies throw.
ProError removeLockedModel() {
  return tkTraceScope("RemoveModel(name)", [&]() -> ProError { throw std::runtime_error("model locked"); });
}

ProError findLockedModel() {
  return tkTraceResult("FindModel(name, pModel)",
                       [&]() -> ProError { throw std::runtime_error("model locked"); });
}

class tkproeCalls : public ::testing::Test {
 protected:
  void SetUp() override { quilProeControl()->reset(); }
};

TEST_F(tkproeCalls, EachCallAndOperationLeavesTheEntriesOfItsKindInOrder) {
  struct caseS {
    const char* expected;  // file of data/log/
    bool tracing;
    std::function<void()> work;
  };
  int bodies = 0;
  int steps = 0;
  const caseS cases[] = {
      {"call-answering-0.log", true, [] { EXPECT_EQ(currentDirectory(), PRO_TK_NO_ERROR); }},
      {"checked-call-failing.log", true, [] { EXPECT_EQ(saveNoModel(), PRO_TK_BAD_INPUTS); }},
      {"go-on-call-site.log", true, [&] { EXPECT_EQ(saveThenAsk(steps), 0); }},
      {"unchecked-call-answering-23.log", true, [] { EXPECT_EQ(initAbsentModel(), PRO_TK_NOT_EXIST); }},
      {"unkept-call.log", true, [] { regenerateUnkept(); }},
      {"result-operation-answering-23.log", true, [&] { EXPECT_EQ(findModel(bodies), PRO_TK_NOT_EXIST); }},
      {"empty-leave-operation-answering-23.log", true,
       [&] { EXPECT_EQ(removeModel(bodies), PRO_TK_NOT_EXIST); }},
      {"empty-leave-operation-throwing.log", true,
       [] { EXPECT_THROW((void)removeLockedModel(), std::runtime_error); }},
      {"result-operation-throwing.log", true,
       [] { EXPECT_THROW((void)findLockedModel(), std::runtime_error); }},
      // Tracing off when the operation starts: it writes neither its enter nor its leave entry,
      // although tracing is on again when its call is made, which still writes its entries.
      {"tracing-off-operation.log", false,
       [&] {
         EXPECT_EQ(tkTraceResult("FindModel(name, pModel)",
                                 [&] {
                                   ++bodies;
                                   setTracing(true);
                                   return saveNoModel();
                                 }),
                   PRO_TK_BAD_INPUTS);
       }},
  };
  for (const caseS& c : cases) {
    const std::vector<std::string> lines = normalised(logOf(c.tracing, c.work));
    EXPECT_EQ(joined(lines), joined(expectedLog(c.expected))) << c.expected;
  }
  EXPECT_EQ(steps, 2) << "the go-on site ran both calls";
  EXPECT_EQ(bodies, 3) << "each traced body ran once";
}

// The call entries carry the caller's line, the check's two entries two consecutive lines of the
// layer's own source.
TEST_F(tkproeCalls, CallEntriesCarryTheCallersLineAndTheCheckTwoConsecutiveLinesOfItsOwn) {
  int callLine = 0;
  const std::vector<entryS> entries = logOf(true, [&] {
    ProPath path;
    callLine = __LINE__ + 1;
    (void)tkCheckedCall("(ProDirectoryChange(path))", [&] { return ProDirectoryChange(u"/no/such/folder"); });
    (void)path;
  });
  ASSERT_EQ(entries.size(), 4u) << joined(normalised(entries));
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(entries[k].place.file, "tkproeCalls_test.cpp");
    EXPECT_EQ(entries[k].place.line, callLine);
  }
  EXPECT_EQ(entries[1].text, "-1");
  EXPECT_EQ(entries[2].place.file, "tkproe.cpp");
  EXPECT_EQ(entries[3].place.file, "tkproe.cpp");
  EXPECT_EQ(entries[3].place.line, entries[2].place.line + 1);
}

TEST(tkproeStatus, ErrorTextIsTheDecimalStatusAndTheCheckHandsItBack) {
  const struct {
    ProError status;
    const char* text;
  } cases[] = {{0, "0"}, {-1, "-1"}, {-23, "-23"}, {-2147483647 - 1, "-2147483648"}, {17, "17"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ProErrorToString(c.status).toStdString(), c.text);
    EXPECT_EQ(FlushOnErrorState(c.status), c.status);
  }
}

TEST(tkproeStatus, TheLibraryIsBuiltForWildfire5) { EXPECT_EQ(wildfireVersion, 5); }

}  // namespace
