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
#include "tkproeLogSupport.h"

namespace {

using namespace tkproetest;

// Every output place an operation may write, preset: ids -1.
struct outputsS {
  ProFeature feature{-1, -1, nullptr};
};

bool same(const outputsS& a, const outputsS& b) {
  return std::memcmp(&a.feature, &b.feature, sizeof a.feature) == 0;
}

struct rowS {
  const char* name;
  std::function<ProError(outputsS&)> call;
};

std::vector<rowS> operations() {
  return {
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
