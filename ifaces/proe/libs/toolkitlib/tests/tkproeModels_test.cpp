// The model session operations against the Pro/TOOLKIT stand-in: finding and opening models,
// their file paths, closing, regenerating and showing them, saving into a target folder, the unit
// factors and the template copies with and without a PDM server. Journals and logs are compared
// with expected files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cad/proe/proetoolkitData.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/tkproe.h"
#include "tkproeSessionSupport.h"

namespace {

using namespace tkproetest;
namespace fs = std::filesystem;

// The test's clock: every pause moves it on; a hook may run at each reading.
struct testClockS {
  // The state is static because the clock is handed over as two plain functions, which carry no
  // object. It is therefore shared by the tests of this process and has to be reset before each of
  // them.
  static inline uint64_t now = 0;
  static inline int pauses = 0;
  static inline std::function<void()> onReading;
  // The hook runs before the time is returned, so what it does on disk is already in place when
  // the waiting code goes on with the reading.
  static uint64_t nowMs() {
    if (onReading) onReading();
    return now;
  }
  // No real time passes: a wait loop that ends after a given time ends after a fixed number of
  // pauses, which the template cases count.
  static void pause(uint32_t milliseconds) {
    now += milliseconds;
    ++pauses;
  }
};
const tkWaitClockS testClock{testClockS::nowMs, testClockS::pause};

// Puts the test clock in place of the session code's own for the length of one test, and offers
// helpers that write model files and look models up in the session.
class tkproeModels : public sessionFixture {
 protected:
  void SetUp() override {
    sessionFixture::SetUp();
    testClockS::now = 0;
    testClockS::pauses = 0;
    testClockS::onReading = nullptr;
    // The clock in use before is kept so that TearDown can put it back; the setter answers with
    // it.
    before_ = tkSetWaitClock(&testClock);
  }
  void TearDown() override {
    tkSetWaitClock(before_);
    // The hook set in TemplateCopies uses the fixture's folder. A failed ASSERT can leave a test
    // with the hook still set, so it is dropped here before the fixture goes away.
    testClockS::onReading = nullptr;
    sessionFixture::TearDown();
  }
  // A model file below the root with the unit system.
  void put(const std::string& file, const char* units = "mmKs") const {
    fs::create_directories(fs::path(root_ + file).parent_path());
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before a following retrieve reads it.
    std::ofstream(root_ + file) << "PROEMODEL(\n  UNITS(\"" << units << "\")\n)\n";
  }
  // Plain concatenation gives a full path because root_ ends with a slash.
  mzComStringC at(const std::string& relative) const { return mzComStringC((root_ + relative).c_str()); }
  // Asks for the handle of a model that is already in session and gives null when there is none.
  // The tests use it both to compare handles and to prove that a model was closed or erased.
  static ProMdl sessionModel(const char16_t* name, ProMdlType type) {
    ProMdl model = nullptr;
    return ProMdlInit(name, type, &model) == PRO_TK_NO_ERROR ? model : nullptr;
  }
  static std::string text(const mzComStringC& value) { return value.toUtf8(); }
  const tkWaitClockS* before_ = nullptr;
};

TEST_F(tkproeModels, AModelInSessionUnderTheNameIsFoundWithTheFlagSet) {
  put("bracket.prt.1");
  ProMdl loaded = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &loaded), PRO_TK_NO_ERROR);
  ProMdl found = nullptr;
  // Starts at a value that is neither answer, so the 1 below must have been written by the call.
  int32_t inSession = -1;
  const std::string log = logText([&] {
    // The folder "elsewhere" is never created: the model is matched by its name and extension, not
    // by the path it was loaded from.
    EXPECT_EQ(OpenDocumentFromFile("elsewhere/bracket.prt", PRO_MDL_UNUSED, &found, &inSession), 0);
  });
  EXPECT_EQ(found, loaded);
  EXPECT_EQ(inSession, 1);
  EXPECT_EQ(log, expected("open-in-session.log"));
  // The journal holds the calls made so far, so the checks after this line are not part of the
  // comparison.
  EXPECT_TRUE(journalIs("open-in-session.journal"));
  ProMdl none = nullptr;
  // A part of the same name is in session. With the type left open the extension decides, and no
  // assembly "bracket" is loaded.
  EXPECT_EQ(documentInSession(at("bracket.asm"), PRO_MDL_UNUSED, &none), PRO_TK_NOT_EXIST);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(OpenDocumentFromFile(at("bracket.prt"), PRO_MDL_PART, nullptr), PRO_TK_BAD_INPUTS);
}

TEST_F(tkproeModels, ANameWithoutExtensionTriesTheExtensionsInOrderInTheFilesFolder) {
  // With an assembly as the only file, the attempts for extensions tried earlier fail first, and
  // the journal fixes their order.
  put("models/frame.asm.3");
  ProMdl found = nullptr;
  int32_t inSession = -1;
  EXPECT_EQ(OpenDocumentFromFile("models/frame", PRO_MDL_UNUSED, &found, &inSession), 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, sessionModel(u"frame", PRO_MDL_ASSEMBLY));
  EXPECT_EQ(inSession, 0);
  ProPath current;
  ASSERT_EQ(ProDirectoryCurrentGet(current), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(current), root_) << "the folder is switched back";
  EXPECT_TRUE(journalIs("open-extension-attempts.journal"));

  // The new session no longer holds the frame, while found still carries its old handle. The null
  // expected below thus shows that a failing open clears the output.
  fresh();
  EXPECT_EQ(OpenDocumentFromFile(at("models/nothing"), PRO_MDL_UNUSED, &found, &inSession),
            PRO_TK_BAD_INPUTS);
  EXPECT_EQ(found, nullptr);
  // A name with an extension that cannot be opened answers differently from a name for which no
  // extension fits.
  EXPECT_EQ(OpenDocumentFromFile(at("models/nothing.prt"), PRO_MDL_UNUSED, &found), PRO_TK_GENERAL_ERROR);
  ASSERT_EQ(ProDirectoryCurrentGet(current), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(current), root_);
}

TEST_F(tkproeModels, TheFilePathIsTheVersionedFileThenTheUnversionedOne) {
  put("bracket.prt.2");
  ProMdl model = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
  EXPECT_EQ(text(GetModelFilePath(model, true)), root_ + "bracket.prt.2");
  // Without the version the path is built from the name alone: only "bracket.prt.2" is on disk at
  // this point.
  EXPECT_EQ(text(GetModelFilePath(model, false)), root_ + "bracket.prt");
  // The model stays in session while its file is renamed and then removed, so the differing
  // answers come from looking at the disk on each call.
  fs::rename(root_ + "bracket.prt.2", root_ + "bracket.prt");
  EXPECT_EQ(text(GetModelFilePath(model, true)), root_ + "bracket.prt") << "the versioned file is gone";
  fs::remove(root_ + "bracket.prt");
  EXPECT_EQ(text(GetModelFilePath(model, true)), root_ + "bracket.prt.2") << "neither exists";
  EXPECT_EQ(text(GetModelFilePath(nullptr, true)), "");
}

TEST_F(tkproeModels, CloseRegenerateAndDisplay) {
  put("bracket.prt.1");
  ProMdl model = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
  EXPECT_EQ(DisplayModel(nullptr, true, true), PRO_TK_BAD_INPUTS);
  // A scale of 2 with the translation 1, 2, 3 in the last row. Reading back shown[3][2] as 3
  // proves that this matrix, not a default view, was applied.
  ProMatrix matrix{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}};
  EXPECT_EQ(DisplayModel(nullptr, matrix), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(DisplayModel(model, true, true), 0);
  EXPECT_EQ(DisplayModel(model, matrix), 0);
  ProMatrix shown{};
  EXPECT_EQ(GetDisplayMatrix(shown), 0);
  EXPECT_EQ(shown[3][2], 3);
  EXPECT_EQ(RegenerateModel(model, true), 0);
  EXPECT_EQ(RegenerateModel(model, false), 0);
  // The three names cover an extension that is no model type, a model that is not in session, and
  // one that is.
  EXPECT_EQ(CloseModel("bracket.txt"), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(CloseModel("other.prt"), PRO_TK_NOT_EXIST);
  // The folder and the version number do not matter: the model was loaded from the root, not from
  // "models".
  EXPECT_EQ(CloseModel("models/bracket.prt.1"), 0);
  EXPECT_EQ(sessionModel(u"bracket", PRO_MDL_PART), nullptr);
  EXPECT_TRUE(journalIs("close-regenerate-display.journal"));
}

TEST_F(tkproeModels, SaveIntoTheTargetFolderWithAndWithoutTheLayerResetFix) {
  put("bracket.prt.1");
  fs::create_directories(root_ + "pool");
  // A new model in the target folder: a copy made there.
  const auto newModel = [&] {
    ProMdl model = nullptr, copy = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProDirectoryChange(u"pool"), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProMdlCopy(model, u"plate", &copy), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProDirectoryChange(u".."), PRO_TK_NO_ERROR);
    return copy;
  };
  ProMdl model = newModel();
  // A value in this option is what makes SaveModel take the layer reset path; the loop below
  // covers the empty and the unset option.
  ASSERT_EQ(ProConfigoptSet(u"default_layer_model", u"reset"), PRO_TK_NO_ERROR);
  const std::string fixed = logText([&] { EXPECT_EQ(SaveModel(model, "pool/plate.prt"), 0); });
  EXPECT_EQ(fixed, expected("save-layer-fix.log"));
  // Version 2 in "pool" shows that the save wrote a new version into the target folder and not
  // into the root.
  EXPECT_TRUE(fs::exists(root_ + "pool/plate.prt.2"));
  EXPECT_TRUE(journalIs("save-layer-fix.journal"));

  // The null stands for an option that is never set. It needs the cast because the list must have
  // one element type for the loop to compile.
  for (const char16_t* value : {u"", static_cast<const char16_t*>(nullptr)}) {
    fresh();
    model = newModel();
    if (value) {
      ASSERT_EQ(ProConfigoptSet(u"default_layer_model", value), PRO_TK_NO_ERROR);
    }
    const std::string plain = logText([&] { EXPECT_EQ(SaveModel(model, "pool/plate.prt"), 0); });
    EXPECT_EQ(plain.find("apply layer reset fix"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("ProConfigoptSet"), std::string::npos) << plain;
  }

  fresh();
  model = newModel();
  // The first save of this session fails. SaveModel must hand the -1 on and still leave the
  // session in the root folder.
  quilProeControl()->addRule("ProMdlSave", 1, -1);
  const std::string failing = logText([&] { EXPECT_EQ(SaveModel(model, "pool/plate.prt"), -1); });
  EXPECT_EQ(failing, expected("save-failing.log"));
  ProPath current;
  ASSERT_EQ(ProDirectoryCurrentGet(current), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(current), root_);
}

TEST_F(tkproeModels, UnitFactorsFollowTheConversionChains) {
  const struct {
    const char* units;
    double millimetres;
    double kilograms;
  } rows[] = {
      {"mmKs", 1, 1}, {"inlbs", 25.4, 0.45359237}, {"cgs", 10, 0.001}, {"mks", 1000, 1}, {"mmGs", 1, 0.001}};
  for (const auto& row : rows) {
    fresh();
    // The part is named after its unit system, so one string gives the file name, its content and
    // the model to retrieve.
    put(std::string(row.units) + ".prt.1", row.units);
    ProMdl model = nullptr;
    ASSERT_EQ(ProMdlRetrieve(proetest::wide(row.units).c_str(), PRO_MDL_PART, &model), 0);
    // No factor is negative, so a -5 that is still there means that nothing was written.
    double length = -5, mass = -5;
    EXPECT_EQ(GetModelToMMUnitConversionFactor(model, &length), 0) << row.units;
    // The length tolerance grows with the factor, for example 1e-6 for the 1000 of "mks", while
    // the mass tolerance is absolute because no mass factor exceeds 1.
    EXPECT_NEAR(length, row.millimetres, 1e-9 * row.millimetres) << row.units;
    EXPECT_EQ(GetModelToKgUnitConversionFactor(model, &mass), 0) << row.units;
    EXPECT_NEAR(mass, row.kilograms, 1e-12) << row.units;
  }
  // A failing query, at the first or the second link, answers -1 and leaves the factor.
  for (const int call : {0, 2}) {
    fresh();
    put("mmGs.prt.1", "mmGs");
    ProMdl model = nullptr;
    ASSERT_EQ(ProMdlRetrieve(u"mmGs", PRO_MDL_PART, &model), 0);
    quilProeControl()->addRule("ProUnitConversionGet", call, -1);
    double length = -5, mass = -5;
    EXPECT_EQ(GetModelToMMUnitConversionFactor(model, &length), -1) << call;
    EXPECT_EQ(length, -5) << call;
    // Calls are counted over the whole session. With call 2 the length query used calls 1 and 2,
    // so the second link of the mass chain is call 4; a 0 goes on failing every call.
    quilProeControl()->addRule("ProUnitConversionGet", call ? call + 2 : 0, -1);
    EXPECT_EQ(GetModelToKgUnitConversionFactor(model, &mass), -1) << call;
    EXPECT_EQ(mass, -5) << call;
  }
  // Chains that never reach "in" or "lbm" (a cycle of two lengths, a mass that is its own
  // reference) answer -1 after 32 conversions each, the factors unchanged.
  fresh();
  put("loop.prt.1", "loop");
  ProMdl looping = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"loop", PRO_MDL_PART, &looping), 0);
  double length = -5, mass = -5;
  EXPECT_EQ(GetModelToMMUnitConversionFactor(looping, &length), -1);
  EXPECT_EQ(length, -5);
  EXPECT_EQ(GetModelToKgUnitConversionFactor(looping, &mass), -1);
  EXPECT_EQ(mass, -5);
  EXPECT_TRUE(journalIs("unit-chains-without-end.journal"));

  double factor = -5;
  EXPECT_EQ(GetModelToKgUnitConversionFactor(nullptr, &factor), -1) << "no unit system";
  EXPECT_EQ(GetModelToMMUnitConversionFactor(nullptr, &factor), -1);
  EXPECT_EQ(factor, -5);
}

TEST_F(tkproeModels, TheMaterialDirectoryIsTheOption) {
  // Starts with a path so that the empty text below proves that a missing option clears the
  // output.
  mzComPathC path("/somewhere");
  EXPECT_EQ(GetMaterialDirectory(&path), PRO_TK_NOT_EXIST);
  EXPECT_EQ(text(path.toString()), "");
  ASSERT_EQ(ProConfigoptSet(u"pro_material_dir", u"/materials"), PRO_TK_NO_ERROR);
  EXPECT_EQ(GetMaterialDirectory(&path), 0);
  EXPECT_EQ(text(path.toString()), "/materials");
}

// One template copy: its way (file, model in session, file opened natively), what the session
// holds before, the failures injected, and what it gives.
struct templateCaseS {
  // Also names the expected files, "template-<name>.journal" and "template-<name>.log".
  const char* name;
  enum { file, model, native } way;
  bool server;
  // Whether the template is loaded before the call. The model way loads it in any case, since it
  // needs a handle to pass.
  bool templateInSession;
  // Relative to the root. A skeleton also turns the case into an assembly; an empty string makes
  // it a part.
  const char* skeleton;
  std::vector<std::pair<const char*, int>> rules;  // function, call (0: every call)
  bool neverDeleted;
  int result;
  const char* message;
  // The exact number of waits expected, 0 where the operation succeeds or gives up at once.
  int pauses;
};

TEST_F(tkproeModels, TemplateCopies) {
  // Call numbers include the retrieve that loads the template beforehand. In
  // "file-open-fails-three-times" that is call 1, so calls 2, 3 and 4 are the failing opens, each
  // followed by one pause. Where nothing is loaded beforehand, as in "native-template-missing",
  // call 1 is the operation's own.
  const templateCaseS cases[] = {
      {"file-without-server", templateCaseS::file, false, false, "", {}, false, 0, "", 0},
      {"file-with-server", templateCaseS::file, true, false, "", {}, false, 0, "", 0},
      {"file-template-in-session", templateCaseS::file, false, true, "", {}, false, 0, "", 0},
      {"file-open-fails-three-times",
       templateCaseS::file,
       false,
       true,
       "",
       {{"ProMdlRetrieve", 2}, {"ProMdlRetrieve", 3}, {"ProMdlRetrieve", 4}},
       false,
       0,
       "",
       3},
      {"file-never-opens",
       templateCaseS::file,
       false,
       true,
       "",
       {{"ProMdlRetrieve", 0}},
       false,
       -1,
       "Unable To Open Template File. Tried for 10 seconds.",
       100},
      {"file-source-missing",
       templateCaseS::file,
       false,
       false,
       "",
       {{"ProMdlRetrieve", 0}},
       false,
       -1,
       "Unable To Copy Template File",
       0},
      {"file-copy-fails",
       templateCaseS::file,
       true,
       false,
       "",
       {{"ProMdlCopy", 1}},
       false,
       -1,
       "Unable To Copy File",
       0},
      {"model-without-server", templateCaseS::model, false, true, "", {}, false, 0, "", 0},
      {"model-with-server", templateCaseS::model, true, true, "", {}, false, 0, "", 0},
      {"model-temporary-file-stays",
       templateCaseS::model,
       false,
       true,
       "",
       {},
       true,
       -1,
       "Unable To Delete Temporary Template File",
       80},
      {"model-copy-fails",
       templateCaseS::model,
       true,
       true,
       "",
       {{"ProMdlCopy", 1}},
       false,
       -1,
       "Unable To Copy File",
       0},
      {"native-skeleton", templateCaseS::native, false, false, "templates/skel.prt.1", {}, false, 0, "", 0},
      {"native-skeleton-missing",
       templateCaseS::native,
       false,
       false,
       "templates/none.prt",
       {},
       false,
       -1,
       "can not load skeleton file",
       0},
      {"native-template-missing",
       templateCaseS::native,
       false,
       false,
       "",
       {{"ProMdlRetrieve", 1}},
       false,
       -1,
       "can not open template file",
       0},
  };
  for (const templateCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // fresh() renews the session but not the disk, so the target folder is emptied here to keep
    // one case's copies from the next.
    fs::remove_all(root_ + "pool");
    fs::create_directories(root_ + "pool");
    const bool assembly = c.skeleton[0] != 0;
    const ProMdlType type = assembly ? PRO_MDL_ASSEMBLY : PRO_MDL_PART;
    const std::string source = assembly ? "templates/tmpl.asm.1" : "templates/tmpl.prt.1";
    put(source);
    put("templates/skel.prt.1");
    const mzComStringC target = at(assembly ? "pool/plate.asm" : "pool/plate.prt");
    ProMdl templateModel = nullptr;
    if (c.templateInSession || c.way == templateCaseS::model) {
      // The template is retrieved by name from the working folder, so the session moves there and
      // back.
      ASSERT_EQ(ProDirectoryChange(u"templates"), PRO_TK_NO_ERROR);
      ASSERT_EQ(ProMdlRetrieve(u"tmpl", type, &templateModel), PRO_TK_NO_ERROR);
      ASSERT_EQ(ProDirectoryChange(u".."), PRO_TK_NO_ERROR);
    }
    if (c.server) quilProeControl()->setServer("pdm", "ws");
    // The rules come after the template is loaded, so a rule for all calls cannot make that
    // preparation fail.
    for (const auto& [function, call] : c.rules) quilProeControl()->addRule(function, call, -1);
    testClockS::pauses = 0;
    if (c.neverDeleted)
      testClockS::onReading = [&] { std::ofstream(root_ + "pool/__ZKT__TMP__.prt.1") << "kept"; };
    ProMdl output = nullptr, skeleton = nullptr;
    mzComStringC message;
    int32_t result = 0;
    const std::string log = logText([&] {
      switch (c.way) {
        case templateCaseS::file:
          result = OpenTemplateDocumentFromFile81(at(source), target, "", type, &output, &skeleton, &message);
          break;
        case templateCaseS::model:
          result = OpenTemplateDocumentFromMdl(templateModel, target,
                                               c.skeleton[0] ? at(c.skeleton) : mzComStringC(), type, &output,
                                               &skeleton, &message);
          break;
        case templateCaseS::native:
          result = OpenTemplateDocumentFromFileNative(at(source), target,
                                                      c.skeleton[0] ? at(c.skeleton) : mzComStringC(), type,
                                                      &output, &skeleton, &message);
          break;
      }
    });
    // Cleared before the next case, which removes the folder that the hook writes into.
    testClockS::onReading = nullptr;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(text(message), c.message);
    EXPECT_EQ(testClockS::pauses, c.pauses);
    if (result == 0) {
      EXPECT_EQ(output, sessionModel(u"plate", type));
      EXPECT_FALSE(fs::exists(root_ + "pool/plate.prt")) << "the on-disk copy is deleted";
      EXPECT_EQ(sessionModel(u"__ZKT__TMP__", type), nullptr);
      // The template must be in session afterwards exactly when it was before: one loaded by the
      // caller is kept, one loaded for the copy is not.
      EXPECT_EQ(sessionModel(u"tmpl", type) != nullptr, c.templateInSession || c.way == templateCaseS::model)
          << "a template opened for the copy is erased";
    }
    if (assembly && result == 0) {
      // The skeleton is copied as well and takes the target's name as a part, next to the assembly
      // of the same name.
      EXPECT_EQ(skeleton, sessionModel(u"plate", PRO_MDL_PART));
    }
    ProPath current;
    ASSERT_EQ(ProDirectoryCurrentGet(current), PRO_TK_NO_ERROR);
    EXPECT_EQ(proetest::narrow(current), root_) << "every folder switch is undone";
    // A hundred attempts are checked by their count only.
    if (c.pauses == 100) continue;
    EXPECT_TRUE(journalIs(std::string("template-") + c.name + ".journal"));
    // The remaining cases, which copy without a failure by file or by model, are held to their
    // journal alone.
    if (!c.rules.empty() || c.neverDeleted || c.way == templateCaseS::native) {
      EXPECT_EQ(log, expected(std::string("template-") + c.name + ".log"));
    }
  }
}

}  // namespace
