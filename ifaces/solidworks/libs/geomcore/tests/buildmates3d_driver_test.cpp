// The mates builder through createSWDocument: the assemblies of data/matebuild/matebuild.psx are
// built with their parts (each with the connection point CP1) by the assembly and part builders
// against the stand-in and the simulated host (both in process), the stand-in's placement rules
// part of each case; the saved assembly read back with the tree store and the journal of the mate,
// selection, fix and float calls made on the assembly compared with the expected files beside it
// (QUIL_RECORD_EXPECTED set writes them, to be read over). The handler's refusals of a document
// without an assembly interface are checked by calling it directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildmates3d.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swPart.h"
#include "swMatesSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string mateFolder = swlinktest::dataFolder + "matebuild/";

const metaFixtureC& fixture() {
  static const metaFixtureC f("ifaces/solidworks/libs/geomcore/tests/data/matebuild", "matebuild.psx");
  return f;
}

// The calls of the journal that make, select, fix, float, delete and restore, on the assembly,
// its extension, features and components (the parts' own selections left out).
const std::set<std::string> kept{"SelectByNameReplacing",
                                 "SelectByNameAdding",
                                 "AddMate3",
                                 "SetFlag",
                                 "SetFeatureState",
                                 "FixComponent",
                                 "UnfixComponent",
                                 "ResetSelection",
                                 "SelectByID2",
                                 "DeleteSelectionWithOption",
                                 "PutTransform"};
const std::set<std::string> keptClasses{"SwAssembly", "SwFeature", "SwComponent", "SwModelDocExtension"};

// A transform array of the stand-in: the identity rotation at (x, y, z).
std::vector<double> placedAt(double x, double y, double z) {
  return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z, 1, 0, 0, 0};
}

void placement(int32_t call, const char* component, const std::vector<double>& transform, int32_t state) {
  swtest::swControl().addPlacementRule(call, component, transform.data(),
                                       static_cast<int32_t>(transform.size()), state);
}

class swMateBuildTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    swtest::solidWorksTest::SetUp();
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(swlinktest::dataFolder + "asmbuild/host.psx"));
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    (void)unsetenv("QUIL_PART_POOL");
    swtest::solidWorksTest::TearDown();
  }
  // The case built in a pool folder of its own; the build's result.
  int32_t build(const std::string& name, creation3dS& context) {
    pool_ = at("pool-" + name);
    EXPECT_EQ(setenv("QUIL_PART_POOL", pool_.c_str(), 1), 0);
    const metaObjectC document = fixture().input(name.c_str());
    return createSWDocument(document.getThis(), context);
  }
  // The saved assembly (the pool folder written as "POOL") against <name>.sldasm.
  ::testing::AssertionResult savedAs(const std::string& name) {
    std::ifstream in(pool_ + "/mated.sldasm");
    if (!in) return ::testing::AssertionFailure() << "no saved assembly";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t place = text.find(pool_); place != std::string::npos; place = text.find(pool_, place))
      text.replace(place, pool_.size(), "POOL");
    const std::string pooled = at("saved-" + name + ".sldasm");
    std::ofstream(pooled) << text;
    if (std::getenv("QUIL_RECORD_EXPECTED"))
      fs::copy_file(pooled, mateFolder + name + ".sldasm", fs::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(pooled, mateFolder + name + ".sldasm");
  }
  ::testing::AssertionResult journalIs(const std::string& name) {
    return swlinktest::journalCutAs(at(name + ".journal"), kept, "matebuild/" + name + ".journal",
                                    keptClasses);
  }

  std::string pool_;
  zentrovaHostC host_;
};

// Each case with its placement rules: the build succeeds and saves the assembly, whose mates and
// component transforms, and the journal of the mate calls, are the expected ones.
TEST_F(swMateBuildTest, MateGroupsAreBuiltWithTheirRetriesAndPlacementChecks) {
  struct caseS {
    const char* name;
    std::function<void()> rules;
  };
  const std::vector<double> moved = placedAt(0, 0, 11);
  const caseS cases[] = {
      // One distance mate (code 5, flag true, option 1) between B's and A's XY planes.
      {"TRANSZ_ALONE", [] {}},
      {"FREE_MIN_ONLY", [] {}},
      {"ZERO_BEFORE_FREE", [] {}},
      {"ZERO_LAST", [] {}},
      // The coincidences alone: option 1 for member 2, 0 for member 3.
      {"ROTATE_FREE", [] {}},
      {"ROTATE_LIMIT", [] {}},
      // Every mate moves B (member 2): every angle is rejected; the first coincidence leaves A in
      // state 4 and is removed; the other seven stay and B ends fixed.
      {"REJECT_ALL",
       [&] {
         placement(0, "components.2", moved, 2);
         placement(1, "components.1", {}, 4);
       }},
      // Group 1 a distance (a tilt of 0.00005 is none); group 2 tilted: the point on A's Z axis
      // and the X and Z angles, no distance and no Y angle.
      {"TILTS", [] {}},
      // The distance made around the coincidence (feature states 0 and 2), the three angles; the
      // first X angle moves B and is taken back.
      {"TILT_FIXED", [&] { placement(3, "components.2", moved, 2); }},
      {"BEYOND", [] {}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().reset();
    swtest::swControl().closeDocuments();  // each case's assembly titled "Assem1"
    c.rules();
    creation3dS context(app_.p);
    EXPECT_EQ(build(c.name, context), 1);
    EXPECT_EQ(context.errorText, mzComStringC());
    EXPECT_TRUE(savedAs(c.name));
    EXPECT_TRUE(journalIs(c.name));
  }
}

// A failing mate call leaves the handler and ends the build; the mates made before it stay in the
// assembly, which is left open.
TEST_F(swMateBuildTest, AFailedMateCallEndsTheBuildAndTheMatesMadeBeforeStay) {
  swtest::swControl().addRule("SwAssembly", "AddMate3", 2, static_cast<int32_t>(E_POINTER));
  creation3dS context(app_.p);
  EXPECT_NE(build("TILTS", context), 1);
  EXPECT_NE(context.errorText, mzComStringC());
  int32_t assembly = 0;
  for (int32_t k = 1; k <= swtest::swControl().documentCount(); ++k) {
    swtest::heldC<ISwModelDoc> doc;
    documentAt(k, doc);
    LONG type = 0;
    ASSERT_EQ(doc->GetType(&type), S_OK);
    if (type == 2) assembly = k;
  }
  ASSERT_GT(assembly, 0) << "the assembly is left open";
  const std::string written = at("failed.sldasm");
  ASSERT_EQ(swtest::swControl().writeDocument(assembly, written.c_str()), 0);
  std::ifstream in(written);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"Mate1\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"Mate2\""), std::string::npos) << text;
}

// The handler called directly: a wrapper without a document, or with a part (no assembly
// interface), raises E_POINTER before any call of a mate.
TEST_F(swMateBuildTest, AMissingDocumentOrAssemblyInterfaceRaisesEPointer) {
  const metaObjectC neutral =
      metaObjectC::createFromString(mzComStringC("ASSEMBLY( NAME(\"a\") MATES )"), true, 1);
  ASSERT_TRUE(neutral.isValidObj());
  swAssemblyC wrapper(neutral.getThis(), false, true);
  wrapper.detached = 1;
  swMeta3dMatesC command;
  metaReaderC reader;
  const auto status = [&] {
    try {
      command.execute(reader, nullptr, &wrapper);
    } catch (const _com_error& error) {
      return error.Error();
    }
    return S_OK;
  };
  EXPECT_EQ(status(), E_POINTER);
  const int32_t part = newPart();
  ASSERT_GT(part, 0);
  swtest::heldC<ISwModelDoc> doc;
  documentAt(part, doc);
  doc->AddRef();
  wrapper.modelDoc.reset(doc.p);
  swtest::swControl().reset();
  EXPECT_EQ(status(), E_POINTER);
  for (const swtest::journalCallS& call : journal()) EXPECT_NE(call.member, "AddMate3");
}

}  // namespace
