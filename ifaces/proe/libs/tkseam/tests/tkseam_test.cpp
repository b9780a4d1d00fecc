// The plain seam: every later operation of the toolkit layer links, answers -1, writes its
// "not built: " line as a logged call and leaves every output as it was. The declarations built
// elsewhere (coordinate systems, axes, chamfers and drafts, surface properties) compile here too.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "proe/nativeCheckin.h"
#include "proe/tkAxes.h"
#include "proe/tkCsys.h"
#include "proe/tkDraft.h"
#include "proe/tkMaterial.h"
#include "proe/tkMates.h"
#include "proe/tkPatterns.h"
#include "proe/tkProtrusion.h"
#include "tkproeLogSupport.h"

namespace {

using namespace tkproetest;

// Every output place an operation may write, preset: ids and counts -1, handles a mark.
struct outputsS {
  ProFeature feature{-1, -1, nullptr};
  ProPattern pattern{-1, -1, nullptr};
  ProParameter parameter{{-1, -1, nullptr}, u"preset"};
  ProSurface surface = reinterpret_cast<ProSurface>(&marks[0]);
  matrixC4x4<double> matrix = matrixC4x4<double>::identity();
  int32_t id = -1;
  int32_t changes = -1;
  bool changed = true;
  static inline char marks[1];
};

bool same(const outputsS& a, const outputsS& b) {
  return std::memcmp(&a.feature, &b.feature, sizeof a.feature) == 0 &&
         std::memcmp(&a.pattern, &b.pattern, sizeof a.pattern) == 0 &&
         std::memcmp(&a.parameter, &b.parameter, sizeof a.parameter) == 0 && a.surface == b.surface &&
         std::memcmp(a.matrix.m, b.matrix.m, sizeof a.matrix.m) == 0 && a.id == b.id &&
         a.changes == b.changes && a.changed == b.changed;
}

struct rowS {
  const char* name;
  std::function<ProError(outputsS&)> call;
};

std::vector<rowS> operations() {
  const ProMdl model = nullptr;
  const ProFeature input{-1, -1, nullptr};
  const matrixC4x4<double> position = matrixC4x4<double>::identity();
  const mateList mates;
  const mzComStringC text("text");
  return {
      {"CreateCoordinatePattern",
       [=](outputsS& o) {
         blockListT<matrixC4x4<double>> positions;
         EXPECT_TRUE(positions.add(position));
         return CreateCoordinatePattern(model, &input, positions, &o.pattern);
       }},
      {"CreateReferencePattern",
       [=](outputsS& o) { return CreateReferencePattern(model, &input, &o.pattern); }},
      {"CreateLinearPattern",
       [=](outputsS& o) {
         return CreateLinearPattern(model, &input, nullptr, 10.0, 3, nullptr, 5.0, 2, &o.pattern);
       }},
      {"CreateRotationalPattern",
       [=](outputsS& o) {
         return CreateRotationalPattern(model, &input, &input, 30.0, 4.0, 1.0, 1.0, &o.pattern);
       }},
      {"CreateExtrudeFeature",
       [=](outputsS& o) {
         return CreateExtrudeFeature(nullptr, model, true, 10.0, 1, text, &input, &o.feature);
       }},
      {"CreateRevolveFeature",
       [=](outputsS& o) {
         return CreateRevolveFeature(nullptr, model, false, 360.0, 1, text, &input, nullptr, &o.feature);
       }},
      {"CreateExtrudeFeatureTolerance",
       [=](outputsS& o) {
         return CreateExtrudeFeatureTolerance(nullptr, model, true, 10.0, 2, text, 1e-6, 0.01, &input,
                                              &o.feature);
       }},
      {"CreateRevolveFeatureTolerance",
       [=](outputsS& o) {
         return CreateRevolveFeatureTolerance(nullptr, model, true, 90.0, 1, text, 1e-6, 0.01, &input, &input,
                                              &o.feature);
       }},
      {"ProENativeCheckin::WriteModelShellDocFile",
       [=](outputsS&) { return ProENativeCheckin::WriteModelShellDocFile(model, "meta.psx"); }},
      {"ProENativeCheckin::WriteUdfShellDocFile",
       [=](outputsS& o) {
         return ProENativeCheckin::WriteUdfShellDocFile("a.gph", "", "meta.psx", &o.feature);
       }},
  };
}

std::vector<std::string> notBuiltLines(const std::string& name) {
  return {"[trace] 0 tkseam.cpp#1: not built: " + name, "[trace] 1 tkseam.cpp#1: -1"};
}

TEST(tkseam, EveryOperationAnswersMinusOneWithItsLogLineAndLeavesItsOutputs) {
  for (const rowS& row : operations()) {
    SCOPED_TRACE(row.name);
    const outputsS preset;
    outputsS outputs;
    ProError status = PRO_TK_NO_ERROR;
    const auto entries = logOf(true, [&] { status = row.call(outputs); });
    EXPECT_EQ(status, PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(joined(normalised(entries)), joined(notBuiltLines(row.name)));
    EXPECT_TRUE(same(outputs, preset));
    EXPECT_EQ(outputs.feature.id, -1);
  }
}

}  // namespace
