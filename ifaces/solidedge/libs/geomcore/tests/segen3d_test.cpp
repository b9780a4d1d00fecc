// The 3D generation: the handlers' reader (ownership, dispatch by element name) over fixtures, and
// the driver against the Solid Edge stand-in and the simulated host, with the handlers' records,
// the host's journal and the stand-in's journal compared with the expected trees of gen3d.psx.
#include "solidedge/segen3d.h"
#include "solidedge/seApplication.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "QuilCadSystem/mzCLocaleScope.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seStandinTestSupport.h"
#include "threadLocaleTestSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

using selink::errorC;

// What the handlers of a test saw: RECORDS( SEEN( ELEMENT DEPTH CONTENT ) ... ), one entry per
// executed element, with a copy of its content.
metaObjectC records;

void resetRecords() { records = metaObjectC::create(mzComStringC("RECORDS"), true); }

void record(const mzComStringC& element, const metaReaderC& reader, metaTreePtrT content) {
  const metaObjectC seen(records.addAttr(mzComStringC("SEEN")), false);
  metaObjStrC(seen.addAttr(mzComStringC("ELEMENT")), false).set(element);
  const auto* userData = static_cast<const seGen3dUserDataS*>(reader.getUserData());
  metaObjIntC(seen.addAttr(mzComStringC("DEPTH")), false).set(userData ? userData->depth : -1);
  seen.addAttr(mzComStringC("CONTENT"), content, 1);
}

// Records its element and, for an element of elements, hands the content on to the reader.
class recorderC : public myMetaComC {
 public:
  recorderC(const char* name, bool descend) : myMetaComC(mzComStringC(name)), descend_(descend) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    record(getName(), reader, content);
    if (descend_ && content) reader.execute(content, data);
  }

 private:
  bool descend_;
};

// A second handler of an element another one serves: it records under its own mark.
class secondCircleC : public myMetaComC {
 public:
  secondCircleC() : myMetaComC(mzComStringC("CIRCLE")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void*) override {
    record(mzComStringC("SECOND CIRCLE"), reader, content);
  }
};

// Fails the run in one of the three ways the driver reports.
template <int Kind>
class failingC : public myMetaComC {
 public:
  failingC() : myMetaComC(mzComStringC("FAIL")) {}
  void execute(metaReaderC& reader, metaTreePtrT, void*) override {
    if constexpr (Kind == 0) throw errorC(mzComStringC("Bohrung nicht erzeugt"));
    if constexpr (Kind == 1) {
      // The stand-in fails the next call of the application (rule of the test).
      const auto* userData = static_cast<const seGen3dUserDataS*>(reader.getUserData());
      (void)secomtools::application::activeDocument(userData->context->application.get());
    }
    if constexpr (Kind == 2) throw std::runtime_error("no memory");
  }
};

// Notes the calling thread's code set and that of a thread it starts.
std::string runCodeset;
std::string otherThreadCodeset;
class localeProbeC : public myMetaComC {
 public:
  localeProbeC() : myMetaComC(mzComStringC("PROBE")) {}
  void execute(metaReaderC&, metaTreePtrT, void*) override {
    runCodeset = nl_langinfo(CODESET);
    std::thread other([] { otherThreadCodeset = nl_langinfo(CODESET); });
    other.join();
  }
};

template <class H>
myMetaComC* make() {
  return new H();
}
template <const char* Name, bool Descend = true>
myMetaComC* makeRecorder() {
  return new recorderC(Name, Descend);
}
constexpr char kAssembly[] = "ASSEMBLY";
constexpr char kMember[] = "MEMBER";
constexpr char kPart[] = "PART";
constexpr char kMat[] = "MAT";
constexpr char kCircle[] = "CIRCLE";

// The test's table: recorders for the elements the fixtures hold, the second circle handler after
// the first, and the failing handlers and the probe in rows the driver's table leaves empty.
const seGen3dHandlerTableT testHandlers{
    makeRecorder<kMember>,         //  1
    makeRecorder<kAssembly>,       //  2
    makeRecorder<kPart>,           //  3
    makeRecorder<kMat, false>,     //  4
    make<localeProbeC>,            //  5
    makeRecorder<kCircle, false>,  //  6
    make<failingC<0>>,             //  7, the failing row
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    make<secondCircleC>,  // 12
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
// The same with another failure in the failing row.
seGen3dHandlerTableT withFailure(seGen3dHandlerFactoryF failing) {
  seGen3dHandlerTableT table = testHandlers;
  table[6] = failing;
  return table;
}

// Counts the handlers destroyed.
int destroyed = 0;
class countedC : public myMetaComC {
 public:
  countedC() : myMetaComC(mzComStringC("CIRCLE")) {}
  ~countedC() override { ++destroyed; }
  void execute(metaReaderC&, metaTreePtrT, void*) override {}
};

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "gen3d.psx");
  return f;
}

TEST(myMetaReaderC, DeletesEachHandlerOnceAndDispatchesByElementName) {
  destroyed = 0;
  {
    myMetaReaderC reader;
    reader.addCom(new countedC());
    reader.addCom(new countedC());
    EXPECT_NE(reader.findCommand(mzComStringC("CIRCLE")), nullptr);
  }
  EXPECT_EQ(destroyed, 2) << "two instances of one class, each deleted once";

  // An unknown element is skipped; the circle goes to the first of its two handlers.
  resetRecords();
  {
    myMetaReaderC reader;
    seGen3dUserDataS userData{nullptr, 3};
    reader.setUserData(&userData);
    for (const seGen3dHandlerFactoryF factory : testHandlers) {
      if (factory) reader.addCom(factory());
    }
    const metaObjectC tree = copyTree(fixture().part("READER", "IN"));
    reader.execute(tree.getThis(), nullptr);
  }
  EXPECT_TRUE(sameTree(records.getThis(), fixture().part("READER", "RECORD")));
}

class seGen3dTest : public seStandinTest {
 protected:
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    seStandinTest::TearDown();
  }
  void startHost(const std::string& script) {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(dataFolder + "/" + script));
  }
  void putFlag(DISPID id, bool value) {
    (void)secomtools::callById(app_.get(), id, DISPATCH_PROPERTYPUT, {secomtools::vbool(value)});
  }
  bool flag(DISPID id) {
    return static_cast<bool>(secomtools::callById(app_.get(), id, DISPATCH_PROPERTYGET));
  }
  // The context of a run on the stand-in's application, with flag 18 true and 29 false before;
  // the stand-in journals the application's calls only.
  seGenContextC context() {
    putFlag(18, true);
    putFlag(29, false);
    seControl().reset();
    seControl().addJournalFilter("Application", nullptr);
    seGenContextC options;
    options.application = app_;
    options.cadInterface = mzComStringC("seiface");
    return options;
  }
  // The host's journal is the HOST tree of the case, the stand-in's its SOLIDEDGE tree; then both
  // flags are as a run leaves them.
  void checkJournalsAndFlags(const char* name, bool suspendEnded) {
    const metaObjectC hostJournal(host_.simulation()->journalTree(), true);
    EXPECT_TRUE(sameTree(hostJournal.getThis(), fixture().part(name, "HOST")));
    EXPECT_TRUE(sameTree(journal().getThis(), fixture().part(name, "SOLIDEDGE")));
    seControl().reset();
    EXPECT_TRUE(flag(18)) << "the saved flag is restored";
    EXPECT_EQ(flag(29), suspendEnded) << "the suspend flag ends true once the run began";
  }
  zentrovaHostC host_;
};

struct runCaseS {
  const char* name;  // the case of gen3d.psx
  const char* script;
  seGen3dHandlerFactoryF failing;  // the handler of the failing row
  const char* rule;                // the application's member that fails (E_FAIL), or none
  int32_t result;
  const char* errorText;  // null: the translated COM failure
};

const runCaseS runCases[] = {
    // millimetres reach the handlers in metres; both events raised on the document's host object
    {"MILLIMETRES", "gen3dHost.psx", make<failingC<0>>, nullptr, 1, ""},
    // no event settings: no host call for them; the unknown element is skipped
    {"WITHOUT_EVENTS", "gen3dHost.psx", make<failingC<0>>, nullptr, 1, ""},
    {"BEFORE_REFUSES", "gen3dBeforeRefuses.psx", make<failingC<0>>, nullptr, 0, "App before create abort"},
    {"AFTER_REFUSES", "gen3dAfterRefuses.psx", make<failingC<0>>, nullptr, 0, "App after create abort"},
    {"HANDLER_ERROR", "gen3dHost.psx", make<failingC<0>>, nullptr, 0, "Bohrung nicht erzeugt"},
    {"HANDLER_COM_ERROR", "gen3dHost.psx", make<failingC<1>>, "ActiveDocument", 0, nullptr},
    {"HANDLER_OTHER", "gen3dHost.psx", make<failingC<2>>, nullptr, 0,
     "Beim Erzeugen ist ein Fehler aufgetreten."},
};

void PrintTo(const runCaseS& c, std::ostream* out) { *out << c.name; }

class seGen3dRunTest : public seGen3dTest, public ::testing::WithParamInterface<runCaseS> {};

TEST_P(seGen3dRunTest, GivesItsResultErrorTextRecordsAndJournals) {
  const runCaseS& c = GetParam();
  startHost(c.script);
  seGenContextC options = context();
  if (c.rule) seControl().addRule("Application", c.rule, 0, static_cast<int32_t>(E_FAIL));
  resetRecords();
  const metaObjectC document = copyTree(fixture().part(c.name, "IN"));
  adjustableFlags occProps;
  const threadLocaleC locale;
  EXPECT_EQ(seGen3d(options, document.getThis(), occProps, withFailure(c.failing)), c.result);
  EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), locale.own_) << "the thread's locale is back";
  const std::string expectedText = c.errorText ? c.errorText
                                               : std::string("Fehler bei der Erstellung von Geometrie: ") +
                                                     _com_error(E_FAIL).ErrorMessage();
  EXPECT_EQ(options.errorText, mzComStringC(expectedText.c_str()));
  EXPECT_TRUE(sameTreeWithin(records.getThis(), fixture().part(c.name, "RECORD"), 1e-12));
  checkJournalsAndFlags(c.name, true);
}

INSTANTIATE_TEST_SUITE_P(runs, seGen3dRunTest, ::testing::ValuesIn(runCases),
                         [](const ::testing::TestParamInfo<runCaseS>& info) { return info.param.name; });

TEST_F(seGen3dTest, ARefusedSetupLeavesByTheBuildersException) {
  startHost("gen3dSetupRefused.psx");
  seGenContextC options = context();
  resetRecords();
  const metaObjectC document = copyTree(fixture().part("SETUP_REFUSED", "IN"));
  adjustableFlags occProps;
  const threadLocaleC locale;
  try {
    (void)seGen3d(options, document.getThis(), occProps, testHandlers);
    ADD_FAILURE() << "a refused setup throws";
  } catch (const errorC& error) {
    EXPECT_EQ(error.text(), mzComStringC("setupMetaCreationOptions failed"));
  }
  EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), locale.own_);
  EXPECT_TRUE(sameTree(records.getThis(), fixture().part("SETUP_REFUSED", "RECORD")));
  checkJournalsAndFlags("SETUP_REFUSED", false);
}

TEST_F(seGen3dTest, TheRunUsesCOnItsThreadOnlyAndTheFileFormReadsTheTree) {
  startHost("gen3dHost.psx");
  seGenContextC options = context();
  resetRecords();
  adjustableFlags occProps;
  runCodeset.clear();
  otherThreadCodeset.clear();
  const std::string process = setlocale(LC_ALL, nullptr);
  ASSERT_NE(setlocale(LC_ALL, "C.utf8"), nullptr);
  {
    const threadLocaleC locale;
    EXPECT_EQ(
        seGen3d(options, mzComStringC((dataFolder + "/gen3dProbe.psx").c_str()), occProps, testHandlers), 1);
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), locale.own_);
  }
  EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C.utf8") << "the process locale is never switched";
  setlocale(LC_ALL, process.c_str());
  EXPECT_EQ(runCodeset, "ANSI_X3.4-1968") << "the run's thread uses C";
  EXPECT_EQ(otherThreadCodeset, "UTF-8") << "another thread keeps the process locale";
  EXPECT_TRUE(sameTree(records.getThis(), fixture().part("PROBE", "RECORD")));

  // A file that gives no tree: 0 without a run.
  resetRecords();
  seControl().reset();
  EXPECT_EQ(seGen3d(options, mzComStringC((dataFolder + "/missing.psx").c_str()), occProps, testHandlers), 0);
  EXPECT_EQ(seGen3d(options, mzComStringC(dataFolder.c_str()), occProps, testHandlers), 0);
  EXPECT_TRUE(sameTree(records.getThis(), fixture().part("SETUP_REFUSED", "RECORD"))) << "nothing ran";
  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part("SETUP_REFUSED", "NONE")))
      << "no application call";
}

}  // namespace
