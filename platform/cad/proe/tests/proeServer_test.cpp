// The Pro/TOOLKIT stand-in's PDM server: the aliases, objects and conflicts the control declares,
// the handles of options and conflicts, check-in, check-out and upload in the active alias's
// workspace, and a reset that drops all of it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitServer.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;

// Drives the Pro/TOOLKIT server calls against a simulated PDM server that quilProeControl() fills
// in. The fixture resets the session, retrieves mmKs from a fresh temporary directory and declares
// two aliases, pdm in ws-1 and spare in ws-2, neither of them active until setServer names one.
// Check-in, check-out and upload act on the active alias, while status() asks for the flags by
// alias and workspace, so a test sees both what an action changed and what it left alone. Texts
// the session returns pass through taken(), which releases them.
class proeServer : public ::testing::Test {
 protected:
  // The reset has to come before the declarations, because it forgets aliases. The model file must
  // be in the directory before the session changes to it and retrieves the model by its bare name.
  void SetUp() override {
    quilProeControl()->reset();
    // mkdtemp writes the generated name over the X's, so the pattern is a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quil-proe-server-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::copy_file(data + "units/mmKs.prt.1", dir_ / "mmKs.prt.1");
    ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"mmKs", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
    quilProeControl()->setServerAlias("pdm", "http://pdm", "ws-1", "ctx", "/Default");
    quilProeControl()->setServerAlias("spare", "http://spare", "ws-2", "ctx-2", "/Spare");
  }
  void TearDown() override {
    quilProeControl()->reset();
    // With an error code remove_all reports a failed deletion instead of throwing out of the
    // teardown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // The object's two flags ("1 0"), or the status of a failed query.
  static std::string status(const char16_t* alias, const char16_t* object) {
    int checkedOut = -1;
    int modified = -1;
    // The first letter of the alias picks the workspace: "pdm" asks in ws-1, "spare" in ws-2. The
    // pair is fixed here, so a test that moves pdm to another workspace can't use this helper to
    // look there.
    const ProError error =
        ProServerObjectStatusGet(alias, alias[0] == u'p' ? u"ws-1" : u"ws-2", object, &checkedOut, &modified);
    if (error != PRO_TK_NO_ERROR) return std::to_string(error);
    return std::to_string(checkedOut) + " " + std::to_string(modified);
  }
  // A text the session handed out, released.
  static std::string taken(char16_t* text) {
    const std::string value = narrow(text);
    // The text is copied into the string first, since it can't be read once it is released.
    EXPECT_EQ(ProWstringFree(text), PRO_TK_NO_ERROR);
    return value;
  }
  fs::path dir_;
  ProMdl model_ = nullptr;
};

TEST_F(proeServer, AliasesTheControlDeclaresAnswerWhetherActiveOrNot) {
  char16_t* text = nullptr;
  ASSERT_EQ(ProServerWorkspaceGet(u"spare", &text), PRO_TK_NO_ERROR);
  EXPECT_EQ(taken(text), "ws-2");
  ASSERT_EQ(ProServerLocationGet(u"pdm", &text), PRO_TK_NO_ERROR);
  EXPECT_EQ(taken(text), "/Default");
  ASSERT_EQ(ProServerAliasGet(u"http://spare", u"ws-2", &text), PRO_TK_NO_ERROR);
  EXPECT_EQ(taken(text), "spare");
  // Location and workspace must belong to the same alias: ws-1 exists, but under pdm, so the pair
  // matches nothing.
  EXPECT_EQ(ProServerAliasGet(u"http://spare", u"ws-1", &text), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProServerContextGet(u"none", &text), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProServerContextGet(u"pdm", nullptr), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProServerActiveGet(&text), PRO_TK_E_NOT_FOUND) << "declaring makes no alias active";
  // setServer keeps the alias's other fields.
  quilProeControl()->setServer("pdm", "ws-9");
  ASSERT_EQ(ProServerContextGet(u"pdm", &text), PRO_TK_NO_ERROR);
  EXPECT_EQ(taken(text), "ctx");
  ASSERT_EQ(ProServerWorkspaceGet(u"pdm", &text), PRO_TK_NO_ERROR);
  EXPECT_EQ(taken(text), "ws-9");
}

TEST_F(proeServer, CheckInCheckOutAndUploadChangeTheObjectsOfTheActiveWorkspace) {
  ProServerconflicts conflicts = nullptr;
  EXPECT_EQ(ProServerObjectsCheckin(model_, nullptr, &conflicts), PRO_TK_E_NOT_FOUND) << "no active server";
  quilProeControl()->setServer("pdm", "ws-1");
  // "-4" is PRO_TK_E_NOT_FOUND printed as a number: the workspace holds no such object before the
  // first check-in.
  EXPECT_EQ(status(u"pdm", u"mmks.prt"), "-4");
  ASSERT_EQ(ProServerObjectsCheckin(model_, nullptr, &conflicts), PRO_TK_NO_ERROR);
  EXPECT_EQ(conflicts, nullptr);
  EXPECT_EQ(status(u"pdm", u"mmks.prt"), "0 0");
  EXPECT_EQ(status(u"pdm", u"MMKS"), "0 0") << "a name without extension";
  char16_t* url = nullptr;
  ASSERT_EQ(ProServerObjectsCheckout(model_, nullptr, PRO_B_TRUE, nullptr, &url, nullptr), PRO_TK_NO_ERROR);
  EXPECT_EQ(taken(url), "http://pdm/mmKs.prt");
  EXPECT_EQ(status(u"pdm", u"mmks.prt"), "1 0");
  // The object is named by text instead of by model here, and the different case still finds
  // mmKs.prt.
  ASSERT_EQ(ProServerObjectsCheckout(nullptr, u"MMKS.PRT", PRO_B_FALSE, nullptr, nullptr, nullptr),
            PRO_TK_NO_ERROR);
  EXPECT_EQ(status(u"pdm", u"mmks.prt"), "0 0") << "checkout 0 only marks it";
  EXPECT_EQ(ProServerObjectsCheckout(nullptr, u"other.prt", PRO_B_TRUE, nullptr, nullptr, nullptr),
            PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProServerObjectsCheckout(nullptr, nullptr, PRO_B_TRUE, nullptr, nullptr, nullptr),
            PRO_TK_BAD_INPUTS);
  // Sets the modified flag, which the calls so far left at 0, so that the upload has something to
  // clear.
  quilProeControl()->setServerObject("pdm", "ws-1", "mmKs.prt", 1, 1);
  EXPECT_EQ(status(u"pdm", u"mmks.prt"), "1 1") << "the control replaces the object";
  ASSERT_EQ(ProServerObjectsUpload(model_, nullptr), PRO_TK_NO_ERROR);
  // The upload clears only the second flag, from "1 1" to "1 0": the object stays checked out.
  EXPECT_EQ(status(u"pdm", u"mmks.prt"), "1 0");
  EXPECT_EQ(status(u"spare", u"mmks.prt"), "-4") << "another workspace";
}

TEST_F(proeServer, ConflictsAndOptionsAreHandlesThatLiveUntilFreedOrReset) {
  quilProeControl()->setServer("pdm", "ws-1");
  // Declared in another case than the model's own name, the conflict still meets the check-in of
  // mmKs.
  quilProeControl()->setServerConflicts("MMKS.prt", "taken by another user");
  ProServercheckinopts options = nullptr;
  ASSERT_EQ(ProServercheckinoptsAlloc(&options), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProServercheckinoptsDeflocationSet(options, u"/Elsewhere"), PRO_TK_NO_ERROR);
  ProServerconflicts conflicts = nullptr;
  EXPECT_EQ(ProServerObjectsCheckin(model_, options, &conflicts), PRO_TK_SERVER_CONFLICTS);
  ASSERT_NE(conflicts, nullptr);
  EXPECT_EQ(status(u"pdm", u"mmks.prt"), "-4") << "nothing checked in";
  char16_t* description = nullptr;
  ASSERT_EQ(ProServerconflictsDescriptionGet(conflicts, &description), PRO_TK_NO_ERROR);
  EXPECT_EQ(taken(description), "taken by another user");
  EXPECT_EQ(ProServerconflictsFree(conflicts), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProServerconflictsFree(conflicts), PRO_TK_BAD_INPUTS) << "freed already";
  EXPECT_EQ(ProServerconflictsDescriptionGet(conflicts, &description), PRO_TK_BAD_INPUTS);
  // Without a place for them the conflicts are still refused.
  EXPECT_EQ(ProServerObjectsCheckin(model_, options, nullptr), PRO_TK_SERVER_CONFLICTS);
  quilProeControl()->setServerConflicts("mmks.prt", "");
  ASSERT_EQ(ProServerObjectsCheckin(model_, options, nullptr), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProServercheckinoptsFree(options), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProServercheckinoptsFree(options), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProServercheckinoptsDeflocationSet(options, u"/x"), PRO_TK_BAD_INPUTS);
  // The same handle was accepted a few lines above, so it is the freeing that makes the check-in
  // refuse it.
  EXPECT_EQ(ProServerObjectsCheckin(model_, options, nullptr), PRO_TK_BAD_INPUTS) << "freed options";
  ProServercheckoutopts checkout = nullptr;
  ASSERT_EQ(ProServercheckoutoptsAlloc(&checkout), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProServercheckoutoptsAlloc(nullptr), PRO_TK_BAD_INPUTS);
  // The checkout options are left allocated on purpose: the refused free below can then only come
  // from the reset.
  quilProeControl()->reset();
  EXPECT_EQ(ProServercheckoutoptsFree(checkout), PRO_TK_BAD_INPUTS) << "a reset frees every handle";
  char16_t* text = nullptr;
  EXPECT_EQ(ProServerContextGet(u"pdm", &text), PRO_TK_E_NOT_FOUND) << "and forgets the aliases";
}

}  // namespace
