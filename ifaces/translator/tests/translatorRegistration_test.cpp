// The translator plug-in contract in a running host: the static registration of a plug-in class
// with the host's format manager, the module registrations of the sample module and their order
// in the engine's journal, the plug-in's queryInterface and the module's translations.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PSamplePlugin.h"
#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComString.h"
#include "quilcore/mzIResourceRegistry.h"
#include "quilcore/mzITranslationRegistry.h"
#include "testPlugin.h"
#include "translator/PTranslatorPluginAutoRegister.h"
#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorQuery.h"
#include "translatorTestSupport.h"

// The test program's own catalog (data/testcatalog_de.ts), compiled by the build.
extern const mzComResourceTableS testCatalogResources;

namespace {

using testPluginC = testPluginT<false>;
using testDialogPluginC = testPluginT<true>;

}  // namespace

// The inner block fixes the life of the registration: its constructor registers, serverDone is
// called by hand while the object still exists, and the destructor runs at the closing brace with
// nothing left to give back. The journal counts taken afterwards would show a second registration.
TEST_F(translatorHostTest, ARegistrationObjectMadeWhileTheEngineRunsRegistersAtOnceAndGoesOnce) {
  attachTestProgram();
  {
    PTranslatorPluginAutoRegister<testPluginC> registration("testPluginC");
    EXPECT_EQ(registration.priority(), -1000);
    EXPECT_STREQ(registration.className, "testPluginC");
    ASSERT_TRUE(registration.plugin.isValid());
    EXPECT_TRUE(registration.registry.isValid());
    // The counter is a namespace-scope atomic shared by both instantiations of testPluginT in this
    // module, so 1 means that exactly one object was made here, however many references are held
    // to it.
    EXPECT_EQ(livePlugins, 1);
    EXPECT_EQ(host_.formats()->find("testPluginC").object.iface(), registration.plugin.iface());

    // Calling serverDone directly separates its effect from the destructor's: the manager's entry,
    // both pointers and the object itself must be gone while the registration is still in scope.
    EXPECT_EQ(registration.serverDone(), 0);
    EXPECT_FALSE(registration.plugin.isValid());
    EXPECT_FALSE(registration.registry.isValid());
    EXPECT_FALSE(host_.formats()->find("testPluginC").object);
    EXPECT_EQ(livePlugins, 0) << "the host held no further reference";
    // A second server done finds both pointers empty and does nothing.
    EXPECT_EQ(registration.serverDone(), 0);
    // Still one line after two serverDone calls, and no complaint from the manager about an
    // unknown plug-in: the second call never reached it.
    EXPECT_EQ(count(unregisterLine + "testPluginC"), 1);
    EXPECT_EQ(positionOf("zkttools.geoformatmgr: unregisterPlugin: not registered"), -1);
  }
  EXPECT_EQ(count(registerLine + "testPluginC"), 1);
  EXPECT_EQ(livePlugins, 0);
}

TEST_F(translatorHostTest, TheSampleLoadedIntoARunningEngineRegistersResourcesTranslationsThenItsPlugin) {
  ASSERT_TRUE(host_.loadModules({"psample.so"}));
  expectSampleRegisteredInOrder();
  EXPECT_TRUE(host_.formats()->find("PSamplePlugin").object);
  // The unregistering lines are written during the stop, so their order can be checked only after
  // it; the format manager stays readable and must have lost the entry.
  ASSERT_TRUE(host_.stop());
  expectSampleUnregisteredInOrder();
  EXPECT_FALSE(host_.formats()->find("PSamplePlugin").object);
}

TEST_F(translatorHostTest, TheSampleLoadedBeforeTheEngineStartsRegistersWhenItStarts) {
  // Only the engine is stopped here, through its control interface; host_ can still load modules.
  // That gives the other order of events from the previous test: module first, engine start
  // second.
  ASSERT_EQ(host_.control()->stop(), 0u);
  ASSERT_TRUE(host_.loadModules({"psample.so"}));
  // A position of -1 means the journal has no such line. Loading alone must leave no registration
  // behind, because the module's registrations wait for the start below.
  EXPECT_EQ(positionOf("registerResource psample.so"), -1) << "nothing before the engine starts";
  EXPECT_EQ(positionOf(registerLine), -1);
  ASSERT_EQ(host_.control()->start(), 0u);
  expectSampleRegisteredInOrder();
  ASSERT_TRUE(host_.stop());
  expectSampleUnregisteredInOrder();
}

TEST_F(translatorHostTest, WithoutAFormatManagerThePluginIsMadeButNothingRegisters) {
  // The simulation is started again from a script under which the class zkttools.geoformatmgr
  // cannot be created, so every registration that follows finds no manager to ask.
  ASSERT_TRUE(
      host_.startSimulation(std::string(QUIL_SOURCE_DIR) + "/ifaces/translator/tests/data/absent.psx"));
  ASSERT_TRUE(host_.loadModules({"psample.so"})) << "server init answers 0 and logs no fault";
  EXPECT_GE(positionOf("createObject zkttools.geoformatmgr: no such class"), 0);
  EXPECT_EQ(positionOf(registerLine), -1);
  EXPECT_TRUE(host_.formats()->plugins().empty());
  attachTestProgram();
  {
    PTranslatorPluginAutoRegister<testPluginC> registration("testPluginC");
    EXPECT_TRUE(registration.plugin.isValid()) << "the plug-in object is made all the same";
    EXPECT_FALSE(registration.registry.isValid());
    // With the registry pointer empty there is nothing to unregister, yet the plug-in pointer must
    // still be released. The count is read inside the block, so it is serverDone and not the
    // destructor that brings it to 0.
    EXPECT_EQ(registration.serverDone(), 0);
    EXPECT_EQ(livePlugins, 0) << "server done after a failed registration releases the object";
  }
  ASSERT_TRUE(host_.stop());
  // Neither the sample nor the local registration was taken by a manager, so stopping must not ask
  // for either to be removed.
  EXPECT_EQ(positionOf(unregisterLine), -1);
}

TEST_F(translatorHostTest, QueryInterfaceAnswersThePluginInterfaceAndTheObjectOnly) {
  ASSERT_TRUE(host_.loadModules({"psample.so"}));
  const hostPluginS sample = host_.formats()->find("PSamplePlugin");
  ASSERT_TRUE(sample.object);
  // The raw pointer is kept only to read refCount at the end; own holds the reference that keeps
  // the object alive, so ownObject is valid just as long as own is.
  auto* ownObject = new testPluginC;
  mzComPtrC own(ownObject->getIUnknown());
  mzComPtrC ownWithDialog((new testDialogPluginC)->getIUnknown());
  struct caseS {
    const char* what;
    mzIUnknown* object;
    const char* iid;
    unsigned status;
  };
  // testPluginC derives from mzITranslatorDialogExt in C++ but answers 1 for it: what counts is
  // the list given to translatorQueryInterface, not the base classes. The dialog variant names
  // both interfaces and answers 0 for both.
  const caseS cases[] = {
      {"sample", sample.object.iface(), "mzITranslatorPluginV1", 0},
      {"sample", sample.object.iface(), "MZITRANSLATORPLUGINV1", 0},  // name identifiers ignore case
      {"sample", sample.object.iface(), "mzIUnknown", 0},
      {"sample", sample.object.iface(), "mzITranslatorDialogExt", 0},
      {"sample", sample.object.iface(), "mzIDispatch", 1},
      {"own", own.iface(), "mzITranslatorPluginV1", 0},
      {"own", own.iface(), "mzIUnknown", 0},
      {"own", own.iface(), "mzITranslatorDialogExt", 1},
      {"own with dialog", ownWithDialog.iface(), "mzITranslatorDialogExt", 0},
      {"own with dialog", ownWithDialog.iface(), "mzITranslatorPluginV1", 0},
      {"own with dialog", ownWithDialog.iface(), "mzITranslatorRegistry", 1},
  };
  for (const caseS& c : cases) {
    // Starting from a filled pointer makes the refusals meaningful: for "own" asked for
    // mzITranslatorDialogExt, out holds the object before the call and must be empty after status
    // 1.
    mzComPtrC out(c.object);  // a held pointer is emptied first
    EXPECT_EQ(c.object->queryInterface(mzIIDS(c.iid), out), c.status) << c.what << " " << c.iid;
    EXPECT_EQ(out.isValid(), c.status == 0) << c.what << " " << c.iid;
    if (c.status != 0 || !out.isValid()) continue;
    // The part answers for one object: asked for mzIUnknown it gives the object's identity.
    mzComPtrC identity;
    // Pointers to different interfaces of one object may differ in address under multiple
    // inheritance, so only the answers for mzIUnknown can be compared.
    ASSERT_EQ(out->queryInterface(mzIUnknown::iid(), identity), 0u) << c.what << " " << c.iid;
    mzComPtrC expected;
    ASSERT_EQ(c.object->queryInterface(mzIUnknown::iid(), expected), 0u);
    EXPECT_EQ(identity.iface(), expected.iface()) << c.what << " " << c.iid;
  }
  // The smart pointers of each pass are gone by now, which leaves own as the one holder. A higher
  // number would mean that a query added a reference nobody releases.
  EXPECT_EQ(ownObject->refCount(), 1) << "every reference the queries added went back";
}

TEST_F(translatorHostTest, TextsTakeTheCatalogOfTheLanguageUntilTheTableIsUnregistered) {
  // The language has to be set before the module is loaded, since the catalog is chosen when the
  // module registers its translation.
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "de", 1), 0);
  ASSERT_TRUE(host_.loadModules({"psample.so"}));
  const mzComStringC module(PSamplePlugin::moduleName);
  // A lookup needs both the text and its context to match; otherwise the text comes back
  // unchanged, which the last two checks before the stop rely on.
  const auto tr = [&](const char* text, const mzComStringC& context) {
    return mzComStringC::translate(mzComStringC(text), context).toUtf8();
  };
  EXPECT_EQ(tr(PSamplePlugin::doneText, module), "Die Umwandlung ist beendet.");
  EXPECT_EQ(tr(PSamplePlugin::failedText, module), "Die Umwandlung ist fehlgeschlagen.");
  EXPECT_EQ(tr(PSamplePlugin::progressText, module), PSamplePlugin::progressText)
      << "a text the catalog lacks";
  EXPECT_EQ(tr(PSamplePlugin::doneText, mzComStringC("othermodule")), PSamplePlugin::doneText)
      << "another context";
  ASSERT_TRUE(host_.stop());
  EXPECT_EQ(tr(PSamplePlugin::doneText, module), PSamplePlugin::doneText) << "after unregistering";
}

TEST_F(translatorHostTest, WithoutALanguageTextsStayAsGiven) {
  // Removes a value inherited from the shell or left by an earlier test, which would select a
  // catalog.
  ASSERT_EQ(unsetenv("TAVORIN_LANGUAGE"), 0);
  ASSERT_TRUE(host_.loadModules({"psample.so"}));
  EXPECT_GE(positionOf("registerTranslation psample: no language"), 0);
  EXPECT_EQ(
      mzComStringC::translate(mzComStringC(PSamplePlugin::doneText), mzComStringC(PSamplePlugin::moduleName))
          .toUtf8(),
      PSamplePlugin::doneText);
}

TEST_F(translatorHostTest, TheEnginesRegistriesTakeATableOnceAndItsCatalogGoesWithIt) {
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "de", 1), 0);
  const mzComPtrT<mzIResourceRegistry> resources = engineInterface<mzIResourceRegistry>();
  const mzComPtrT<mzITranslationRegistry> translations = engineInterface<mzITranslationRegistry>();
  ASSERT_TRUE(resources.isValid());
  ASSERT_TRUE(translations.isValid());
  // Both answer for the engine.
  mzComPtrT<mzIComEngine> engine;
  ASSERT_EQ(mzComGetEngine(engine), 0u);
  mzComPtrC engineIdentity, resourcesIdentity;
  ASSERT_EQ(engine->queryInterface(mzIUnknown::iid(), engineIdentity), 0u);
  ASSERT_EQ(resources->queryInterface(mzIUnknown::iid(), resourcesIdentity), 0u);
  EXPECT_EQ(resourcesIdentity.iface(), engineIdentity.iface());

  const mzComStringC module("testcatalog");
  const auto tr = [&] { return mzComStringC::translate(mzComStringC("Teil"), module).toUtf8(); };
  // A table that exists but points to nothing, to be refused just as a null pointer is.
  const mzComResourceTableS empty{nullptr, nullptr, nullptr};
  struct stepS {
    const char* what;
    std::function<unsigned()> call;
    unsigned status;
    const char* translated;
  };
  // The rows build on each other and must keep their order. Registering the module before its
  // table answers 0 but finds no catalog; adding the table changes no text by itself; only
  // registering the module again turns "Teil" into "Bauteil". Unregistering the table brings
  // "Teil" back although the module is never unregistered.
  const stepS steps[] = {
      {"a null table", [&] { return resources->registerResource(nullptr); }, 1, "Teil"},
      {"a table without tables", [&] { return resources->registerResource(&empty); }, 1, "Teil"},
      {"unregistering a table not registered",
       [&] { return resources->unregisterResource(&testCatalogResources); }, 1, "Teil"},
      {"the module before its table", [&] { return translations->registerTranslation(module); }, 0, "Teil"},
      {"the table", [&] { return resources->registerResource(&testCatalogResources); }, 0, "Teil"},
      {"the table again", [&] { return resources->registerResource(&testCatalogResources); }, 1, "Teil"},
      {"the module", [&] { return translations->registerTranslation(module); }, 0, "Bauteil"},
      {"unregistering the table", [&] { return resources->unregisterResource(&testCatalogResources); }, 0,
       "Teil"},
      {"unregistering it again", [&] { return resources->unregisterResource(&testCatalogResources); }, 1,
       "Teil"},
  };
  for (const stepS& step : steps) {
    EXPECT_EQ(step.call(), step.status) << step.what;
    EXPECT_EQ(tr(), step.translated) << step.what;
  }
  // The journal tells apart the outcomes that share a status: resource lines carry the table's
  // name, translator_tests, while translation lines carry the module's, testcatalog, once without
  // and once with its catalog.
  EXPECT_GE(positionOf("registerResource translator_tests: registered already"), 0);
  EXPECT_GE(positionOf("unregisterResource translator_tests: not registered"), 0);
  EXPECT_GE(positionOf("registerTranslation testcatalog: no catalog :/translations/testcatalog_de.qm"), 0);
  EXPECT_GE(positionOf("registerTranslation testcatalog: :/translations/testcatalog_de.qm"), 0);
}

// No fixture is needed: the test reads the built libraries on disk and starts no engine.
TEST(translatorModules, APlugInCarriesItsCatalogsWithoutLinkingQt) {
  // Returns what readelf prints for the file's dynamic section, error output included. That
  // section names only the libraries the file itself asks for, so a Qt dependency of QuilCore.so
  // does not show up under psample.so.
  const auto needs = [](const std::string& file) {
    std::string text;
    FILE* pipe = popen(("'" QUIL_READELF "' -d '" + file + "' 2>&1").c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) text += buffer;
    if (pipe) pclose(pipe);
    return text;
  };
  const std::string bin = QUIL_INST_DIR "/bin/x86/64/";
  EXPECT_EQ(needs(bin + "psample.so").find("Qt5Core"), std::string::npos);
  // The counterpart to the check above: the same reading does find the Qt library where one is
  // linked.
  EXPECT_NE(needs(bin + "QuilCore.so").find("libQt5Core"), std::string::npos)
      << "the engine's registries are Qt's";
}
