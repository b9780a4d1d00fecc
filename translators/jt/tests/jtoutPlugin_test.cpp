// The JT plug-in as the host's format manager holds it: the module of the build's installation
// tree loaded into a host of the test's own, in-process, where the dialog extension can be called
// more than once on one page list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "translator/mzITranslatorDialogExt.h"
#include "translatorJobOptions.h"
#include "translatorTestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path pluginConfig = fs::path(QUIL_INST_DIR) / "bin/x86/64/jtout.cfg";

class jtoutHostTest : public translatorPluginHostTest {
 protected:
  void TearDown() override {
    fs::remove(pluginConfig);
    translatorPluginHostTest::TearDown();
  }
};

}  // namespace

TEST_F(jtoutHostTest, TheThreadPageIsAddedOnceHoweverOftenThePagesAreUpdated) {
  std::ofstream(pluginConfig) << "[Custom]\nThreadInDialog=1\n";
  loadPlugin("jtout.so", "PMeshPlugin");
  const mzComPtrT<mzITranslatorDialogExt> dialog(object_.iface());
  ASSERT_TRUE(dialog.isValid());
  const metaObjectC pages = metaObjectC::create(mzComStringC("TRANSFEROPTPAGES"), true);
  for (int call = 1; call <= 3; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(dialog->updateOptionPages(mzComStringC("ASM3D"), 0, mzComStringC("JT"), 0, pages.getThis(),
                                        mzComPtrC()),
              0u);
    EXPECT_EQ(pagesWithId(pages.getThis(), "THREADPAGE"), 1);
  }
}
