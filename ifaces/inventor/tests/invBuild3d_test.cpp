// The 3D build driver against the Inventor stand-in and the simulated host, in process: test
// commands for "PART" and "ASSEMBLY" in the rows of the driver's table record what they see and
// end the way a case asks; the records are compared with the expected trees of build3d.psx.
#include <gtest/gtest.h>
#include <langinfo.h>

#include <locale.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QuilMetaApi/metaObjValue.h"
#include "cadWinTestSupport.h"
#include "inventor/build3d.h"
#include "inventor/invRelease.h"
#include "invlinkTestSupport.h"
#include "threadLocaleTestSupport.h"

namespace {

using invlink::errorC;

// How the part command ends.
enum class endingE { appendName, appendNothing, appendEmpty, throwError, throwOther, probeLocale };

// What the commands of a test saw: RECORDS( SEEN( ELEMENT CONTENT ) ... ), and how many were made
// and destroyed.
metaObjectC records;
int made = 0;
int destroyed = 0;
endingE ending = endingE::appendName;
const char* const derivedName = "/work/derived/bolt_derived.ipt";
std::string partName;  // appended by appendName; derivedName unless a test names a saved file
std::string runCodeset;
std::string otherThreadCodeset;
bool dataIsTheReadersOwn = false;

void resetRecords() {
  records = metaObjectC::create(mzComStringC("RECORDS"), true);
  made = destroyed = 0;
  partName = derivedName;
  dataIsTheReadersOwn = true;
}

class testCommandC : public metaComC {
 public:
  explicit testCommandC(const char* element) : metaComC(mzComStringC(element)) { ++made; }
  ~testCommandC() override { ++destroyed; }
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    const metaObjectC seen(records.addAttr(mzComStringC("SEEN")), false);
    metaObjStrC(seen.addAttr(mzComStringC("ELEMENT")), false).set(getName());
    seen.addAttr(mzComStringC("CONTENT"), content, 1);
    auto* build = static_cast<invReaderDataC*>(data);
    const auto& own = static_cast<const invReader3dC&>(reader);
    dataIsTheReadersOwn = dataIsTheReadersOwn && build && build == own.buildData() && build->red == 0 &&
                          build->green == 0 && build->blue == 0 && own.state == 0 &&
                          own.application() == build->context->application.get();
    if (getName() == mzComStringC("ASSEMBLY")) {
      // An assembly enters an empty entry before each member's own and hands the member's
      // document to the reader.
      for (metaTreePtrT child = content; child; child = metaops::nextSibling(child)) {
        if (keyOf(child) != "MEMBER") continue;
        EXPECT_TRUE(build->context->createdFileNames.add(mzComStringC()));
        reader.execute(metaops::firstChild(child), data);
      }
      return;
    }
    switch (ending) {
      case endingE::appendName:
        EXPECT_TRUE(build->context->createdFileNames.add(mzComStringC(partName.c_str())));
        break;
      case endingE::appendEmpty:
        EXPECT_TRUE(build->context->createdFileNames.add(mzComStringC()));
        break;
      case endingE::throwError:
        throw errorC(mzComStringC("Bohrung nicht erzeugt"));
      case endingE::throwOther:
        throw std::runtime_error("no memory");
      case endingE::probeLocale:
        runCodeset = nl_langinfo(CODESET);
        std::thread([] { otherThreadCodeset = nl_langinfo(CODESET); }).join();
        break;
      case endingE::appendNothing:
        break;
    }
  }
};

template <const char* Element>
metaComC* makeCommand() {
  return new testCommandC(Element);
}
constexpr char kAssembly[] = "ASSEMBLY";
constexpr char kPart[] = "PART";

// The driver's table with the test commands in the rows of "ASSEMBLY" and "PART".
invCommandTableT testCommands() {
  invCommandTableT table = invCommands();
  EXPECT_STREQ(table[0].element, "ASSEMBLY");
  EXPECT_STREQ(table[1].element, "PART");
  table[0].make = makeCommand<kAssembly>;
  table[1].make = makeCommand<kPart>;
  return table;
}

// A command in every row of the table, each answering its row's element.
template <size_t Row>
metaComC* makeRowCommand() {
  return new testCommandC(invCommands()[Row].element);
}
template <size_t... Rows>
invCommandTableT everyRow(std::index_sequence<Rows...>) {
  invCommandTableT table = invCommands();
  ((table[Rows].make = makeRowCommand<Rows>), ...);
  return table;
}

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "build3d.psx");
  return f;
}

class build3dTest : public invStandinTest {
 protected:
  // A context on the running stand-in.
  creation3dS context() {
    creation3dS attached = createForLocal();
    EXPECT_TRUE(attached.application);
    return attached;
  }
  static std::vector<std::string> names(const creation3dS& built) {
    std::vector<std::string> out;
    for (uint32_t k = 0; k < built.createdFileNames.count(); ++k)
      out.push_back(built.createdFileNames[k].toStdString());
    return out;
  }
};

struct runCaseS {
  const char* name;  // the case of build3d.psx
  const char* script;
  endingE ending;
  bool result;
  const char* errorText;
  std::vector<std::string> callbacks;
  std::vector<std::string> names;  // the created file names afterwards
};

const std::vector<std::string> bothEvents{"OnBefore", "OnAfter"};
const std::string pooled = "/pool/parts/frame.iam";

const runCaseS runCases[] = {
    // millimetres reach the commands in centimetres; the derived part's name is the result
    {"MILLIMETRES", "host.psx", endingE::appendName, true, "", bothEvents, {"", derivedName}},
    // no event settings: no host call for them; the commands left no name: the pool's file
    {"WITHOUT_EVENTS", "host.psx", endingE::appendNothing, true, "", {}, {pooled}},
    // the member's empty entry is the last: the pool's file takes its place
    {"EMPTY_LAST", "host.psx", endingE::appendEmpty, true, "", bothEvents, {"", pooled}},
    {"AFTER_REFUSES",
     "afterRefuses.psx",
     endingE::appendName,
     false,
     "Stop in AppAfterCreate",
     bothEvents,
     {"", derivedName}},
    {"COMMAND_ERROR", "host.psx", endingE::throwError, false, "Bohrung nicht erzeugt", {"OnBefore"}, {""}},
    {"COMMAND_OTHER",
     "host.psx",
     endingE::throwOther,
     false,
     "Beim Erzeugen ist ein Fehler aufgetreten.",
     {"OnBefore"},
     {""}},
};

void PrintTo(const runCaseS& c, std::ostream* out) { *out << c.name; }

class build3dRunTest : public build3dTest, public ::testing::WithParamInterface<runCaseS> {};

TEST_P(build3dRunTest, GivesItsResultErrorTextNamesAndEvents) {
  const runCaseS& c = GetParam();
  startHost(c.script);
  creation3dS built = context();
  resetRecords();
  ending = c.ending;
  const metaObjectC document = copyTree(fixture().part(c.name, "IN"));
  const threadLocaleC locale;
  EXPECT_EQ(build3d(document.getThis(), built, testCommands()), c.result);
  EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), locale.own_) << "the thread's locale is back";
  EXPECT_EQ(built.errorText.toStdString(), c.errorText);
  EXPECT_EQ(names(built), c.names);
  EXPECT_EQ(callbacks(), c.callbacks);
  EXPECT_TRUE(sameTree(records.getThis(), fixture().part(c.name, "RECORD")));
  EXPECT_TRUE(dataIsTheReadersOwn) << "the build data is the reader's, the colour 0";
  EXPECT_EQ(made, 2);
  EXPECT_EQ(destroyed, made) << "the reader deletes every command";
}

INSTANTIATE_TEST_SUITE_P(runs, build3dRunTest, ::testing::ValuesIn(runCases),
                         [](const ::testing::TestParamInfo<runCaseS>& info) { return info.param.name; });

TEST_F(build3dTest, ARefusedSetupOrEventBeforeTheBuildLeavesByTheBuildersException) {
  struct caseS {
    const char* script;
    const char* text;
  };
  const caseS cases[] = {{"setupRefused.psx", "setupMetaCreationOptions failed"},
                         {"beforeRefuses.psx", "Stop in AppBeforeCreate"}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.script);
    (void)host_.stop();
    startHost(c.script);
    creation3dS built = context();
    built.errorText = mzComStringC("earlier");
    resetRecords();
    const metaObjectC document = copyTree(fixture().part("MILLIMETRES", "IN"));
    const threadLocaleC locale;
    try {
      (void)build3d(document.getThis(), built, testCommands());
      ADD_FAILURE() << "the build throws";
    } catch (const errorC& error) {
      EXPECT_EQ(error.text().toStdString(), c.text);
    }
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), locale.own_);
    EXPECT_EQ(made, 0) << "no command was made";
    EXPECT_EQ(built.errorText.toStdString(), "earlier") << "the error text is not touched";
    EXPECT_EQ(built.createdFileNames.count(), 0u);
  }
}

TEST_F(build3dTest, TheBuildUsesCOnItsThreadWhileAnotherThreadKeepsItsLocale) {
  startHost("host.psx");
  creation3dS built = context();
  resetRecords();
  ending = endingE::probeLocale;
  runCodeset.clear();
  otherThreadCodeset.clear();
  const std::string process = setlocale(LC_ALL, nullptr);
  ASSERT_NE(setlocale(LC_ALL, "C.utf8"), nullptr);
  {
    const threadLocaleC locale;
    const metaObjectC document = copyTree(fixture().part("WITHOUT_EVENTS", "IN"));
    EXPECT_TRUE(build3d(document.getThis(), built, testCommands()));
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), locale.own_);
  }
  EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C.utf8") << "the process locale is never switched";
  setlocale(LC_ALL, process.c_str());
  EXPECT_EQ(runCodeset, "ANSI_X3.4-1968") << "the build's thread uses C";
  EXPECT_EQ(otherThreadCodeset, "UTF-8") << "another thread keeps the process locale";
}

TEST_F(build3dTest, TheDriversTableHasTheSixteenElementsInOrderAndTheBuiltCommands) {
  const char* const expected[] = {"ASSEMBLY", "PART",     "ITEMS",   "PLANE",         "SKETCH",  "LOOP",
                                  "BASE",     "CUT",      "SWEEP",   "FEATPATTERN",   "CONNECT", "MATES",
                                  "FOEFEAT",  "DRILLING", "HISTORY", "ANNOTATIONSETS"};
  const invCommandTableT& table = invCommands();
  ASSERT_EQ(table.size(), std::size(expected));
  for (size_t k = 0; k < table.size(); ++k) {
    EXPECT_STREQ(table[k].element, expected[k]) << k;
    // Every row has its builder: the assembly, the part and its items (items, planes, sketches,
    // loops, base and cut features, sweeps, patterns, foreign features), the connection points, the
    // assembly constraints, the drilling and its history and the face colours.
    EXPECT_NE(table[k].make, nullptr) << k;
  }
  // Nodes whose element no row serves are skipped: here the assembly's, its row emptied.
  startHost("host.psx");
  creation3dS built = context();
  resetRecords();
  invCommandTableT withoutAssembly = table;
  withoutAssembly[0].make = nullptr;
  const metaObjectC document = copyTree(fixture().part("WITHOUT_EVENTS", "IN"));
  EXPECT_TRUE(build3d(document.getThis(), built, withoutAssembly));
  EXPECT_EQ(names(built), std::vector<std::string>{pooled});
}

TEST_F(build3dTest, TheReaderDeletesAllSixteenCommandsAlsoAfterAnException) {
  startHost("host.psx");
  const invCommandTableT table = everyRow(std::make_index_sequence<16>());
  for (const endingE end : {endingE::appendName, endingE::throwError, endingE::throwOther}) {
    creation3dS built = context();
    resetRecords();
    ending = end;
    const metaObjectC document = copyTree(fixture().part("COMMAND_OTHER", "IN"));
    EXPECT_EQ(build3d(document.getThis(), built, table), end == endingE::appendName);
    EXPECT_EQ(made, 16);
    EXPECT_EQ(destroyed, 16);
  }
}

TEST_F(build3dTest, TheOtherFailureTextIsTranslatedInTheModulesContext) {
  ASSERT_EQ(::setenv("TAVORIN_LANGUAGE", "en", 1), 0);
  startHost("host.psx");
  // Loaded into the running host, the module registers its catalogs at once.
  ASSERT_TRUE(host_.loadModules({"invlink2012.so"}));
  creation3dS built = context();
  resetRecords();
  ending = endingE::throwOther;
  const metaObjectC document = copyTree(fixture().part("COMMAND_OTHER", "IN"));
  EXPECT_FALSE(build3d(document.getThis(), built, testCommands()));
  EXPECT_EQ(built.errorText.toStdString(), "An error occurred during creation.");
  // In another release's context the text has no translation.
  invlink::setInvReleaseYear(2009);
  EXPECT_FALSE(build3d(copyTree(fixture().part("COMMAND_OTHER", "IN")).getThis(), built, testCommands()));
  invlink::setInvReleaseYear(0);
  EXPECT_EQ(built.errorText.toStdString(), "Beim Erzeugen ist ein Fehler aufgetreten.");
  ::unsetenv("TAVORIN_LANGUAGE");
}

TEST_F(build3dTest, StartCreation3DBuildsFromTextOrFile) {
  startHost("host.psx");
  struct caseS {
    const char* source;
    bool isFile;
    endingE ending;
    bool result;
  };
  const std::string file = invlinkDataFolder + "/frame.psx";
  const caseS cases[] = {
      {"ASSEMBLY( NAME(\"frame\") MEMBER( PART( NAME(\"bolt\") ) ) )", false, endingE::appendName, true},
      {file.c_str(), true, endingE::appendName, true},
      {file.c_str(), true, endingE::appendEmpty, false},  // no pool and no file name: an empty name
      {"ASSEMBLY( NAME(", false, endingE::appendName, false},
      {"/missing/frame.psx", true, endingE::appendName, false},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.source);
    creation3dS built = context();
    resetRecords();
    ending = c.ending;
    EXPECT_EQ(startCreation3D(built, mzComStringC(c.source), c.isFile, testCommands()), c.result);
    EXPECT_EQ(destroyed, made);
  }
}

}  // namespace
