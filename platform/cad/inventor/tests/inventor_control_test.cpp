// The stand-in set up by its control file (QUIL_INVENTOR_CONTROL), read in a process of its own.
#include <fstream>

#include "QuilCadSystem/tests/childProcess.h"
#include "inventorTest.h"

namespace invtest {
namespace {

// The child's registry names the module in process, beside the control file.
IDispatch* createdInChild() {
  // SUCCEEDED also accepts S_FALSE, which CoInitialize returns when COM is already initialised on
  // this thread.
  EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  // Callers must have checked that the variable is set, since a path cannot be built from a null
  // getenv result.
  const fs::path folder = fs::path(std::getenv("QUIL_INVENTOR_CONTROL")).parent_path();
  writeRegistry((folder / "machine.reg").string(), "InprocServer32", moduleFile);
  // This has to come before CLSIDFromProgID, which finds the program name through the registry
  // written here. The registry file lies beside the control file, so that folder must be writable.
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, (folder / "machine.reg").string());
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"Inventor.Application", &clsid), S_OK);
  // The creation status is dropped on purpose: app stays null when no object is made, and the two
  // child tests tell success from refusal by that pointer alone.
  IDispatch* app = nullptr;
  (void)CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&app));
  return app;
}

// Each expectation here answers an element that SetsUpTheStandInInAProcessOfItsOwn writes into the
// control file, so the two tests must change together. In an ordinary run the variable is unset
// and the test skips.
TEST(inventorChild, RunsAsTheControlFileSays) {
  if (!std::getenv("QUIL_INVENTOR_CONTROL")) GTEST_SKIP() << "runs in the child of inventorControlFile";
  IDispatch* app = createdInChild();
  ASSERT_NE(app, nullptr);
  const fs::path folder = fs::path(std::getenv("QUIL_INVENTOR_CONTROL")).parent_path();
  IDispatch* files = object(call(app, u"FileManager", 0, DISPATCH_PROPERTYGET));
  // TEMPLATES("mine") is a relative folder, and the answer is expected below the control file's
  // own folder, not the working directory.
  EXPECT_EQ(
      text(call(files, u"GetTemplateFile", 0, DISPATCH_METHOD, {_variant_t(12290L), _variant_t(8707L)})),
      (folder / "mine" / "part.ipt").string());
  // READY(1) makes one read answer false and the next one true, so these two reads must stay in
  // this order with no other read of Ready before them.
  EXPECT_FALSE(static_cast<bool>(call(app, u"Ready", 0, DISPATCH_PROPERTYGET).result));
  EXPECT_TRUE(static_cast<bool>(call(app, u"Ready", 0, DISPATCH_PROPERTYGET).result));
  IDispatch* addIns = object(call(app, nullptr, idAddIns, DISPATCH_PROPERTYGET));
  ASSERT_EQ(static_cast<LONG>(call(addIns, nullptr, idCount, DISPATCH_PROPERTYGET).result), 2);
  // Items count from 1 and follow the order of the ADDIN elements: the PLAIN one first, the
  // ACTIVATED one second.
  IDispatch* first = object(call(addIns, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}));
  IDispatch* second = object(call(addIns, nullptr, 0, DISPATCH_METHOD, {_variant_t(2L)}));
  IDispatch* asked = nullptr;
  EXPECT_EQ(first->QueryInterface(IID_AddIn, reinterpret_cast<void**>(&asked)), E_NOINTERFACE) << "PLAIN";
  ASSERT_EQ(second->QueryInterface(IID_AddIn, reinterpret_cast<void**>(&asked)), S_OK);
  // QueryInterface added a reference when it succeeded, and only its status matters here, so it is
  // given back at once.
  asked->Release();
  EXPECT_EQ(text(call(second, nullptr, 0x300110a, DISPATCH_PROPERTYGET)), "Translator: DWF");
  EXPECT_TRUE(static_cast<bool>(call(second, nullptr, 0x3001104, DISPATCH_PROPERTYGET).result));
  IDispatch* part = object(call(object(call(app, nullptr, idDocuments, DISPATCH_PROPERTYGET)), u"Add", 0,
                                DISPATCH_METHOD, {_variant_t(12290L)}));
  IDispatch* units = object(call(part, u"UnitsOfMeasure", 0, DISPATCH_PROPERTYGET));
  // Lengths are held in centimetres: 1.25 cm times 10 gives 12.5 mm, written with three decimals.
  // DECIMALPOINT accounts for the point where a comma could stand.
  EXPECT_EQ(text(call(units, u"FormatValue", 0, DISPATCH_METHOD, {_variant_t(1.25), _variant_t("mm")})),
            "12.500 mm");
  // The thread fixture's row gives thread information; another class none.
  IDispatch* threads = object(call(object(call(object(call(part, nullptr, 0x5000102, DISPATCH_PROPERTYGET)),
                                               nullptr, 0x5000201, DISPATCH_PROPERTYGET)),
                                   nullptr, 0x5000410, DISPATCH_PROPERTYGET));
  // The THREAD element names class 2B. The 3B query differs in the class alone, so its null answer
  // shows that the class takes part in the match.
  for (const char* threadClass : {"2B", "3B"})
    EXPECT_EQ(object(call(threads, nullptr, 0x5007904, DISPATCH_METHOD,
                          {_variant_t(true), _variant_t(true), _variant_t("ANSI Unified Screw Threads"),
                           _variant_t("1/4-20 UNC"), _variant_t(threadClass)})) != nullptr,
              threadClass == std::string("2B"))
        << threadClass;
  // VERSION(2009): a parameter's value is a plain double, and a text parameter has none.
  IDispatch* factory = object(
      call(object(call(app, nullptr, idDocuments, DISPATCH_PROPERTYGET)), nullptr, idOpen, DISPATCH_METHOD,
           {_variant_t(
               (std::string(QUIL_SOURCE_DIR) + "/platform/cad/inventor/tests/data/factory.ipt").c_str())}));
  IDispatch* parameters = object(call(object(call(factory, nullptr, 0x5000102, DISPATCH_PROPERTYGET)),
                                      u"Parameters", 0, DISPATCH_PROPERTYGET));
  IDispatch* material = object(call(parameters, nullptr, 0, DISPATCH_METHOD, {_variant_t("Material")}));
  EXPECT_EQ(call(material, u"Value", 0, DISPATCH_PROPERTYGET).status, DISP_E_TYPEMISMATCH);
  app->Release();
}

// Passes when the control file is refused, so the child still exits with 0. The parent checks the
// reason in the child's error output.
TEST(inventorChildRefused, MakesNoApplication) {
  if (!std::getenv("QUIL_INVENTOR_CONTROL")) GTEST_SKIP() << "runs in the child of inventorControlFile";
  EXPECT_EQ(createdInChild(), nullptr);
}

// Starts this same test program again with one suite selected. The dot in the filter matters:
// "inventorChild.*" does not match inventorChildRefused. Colour is off so that callers can search
// the output for plain text.
childResultS runChild(const fs::path& control, const char* suite) {
  childRunS run;
  run.program = fs::read_symlink("/proc/self/exe").string();
  run.arguments = {std::string("--gtest_filter=") + suite + ".*", "--gtest_color=no"};
  run.settings = {{"QUIL_INVENTOR_CONTROL", control.string()}};
  return runChildProcess(run);
}

TEST(inventorControlFile, SetsUpTheStandInInAProcessOfItsOwn) {
  // mkdtemp writes the folder's name over the X characters, so this must be a writable array, not
  // a pointer to a literal.
  char pattern[] = "/tmp/quil-inventor-control-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // child starts. The child has no expectation for REFUSECOMPUTE or MOTION; they only need to be
  // accepted.
  std::ofstream(dir / "inventor.control") << "TEMPLATES(\"mine\")\nREADY(1)\nDECIMALPOINT\n"
                                          << "ADDIN(\"Translator: DWF (plain)\" PLAIN)\n"
                                          << "ADDIN(\"Translator: DWF\" ACTIVATED)\n"
                                          << "THREAD(\"ANSI Unified Screw Threads\" \"1/4-20 UNC\" \"2B\")\n"
                                          << "REFUSECOMPUTE(47361)\n"
                                          << "VERSION(2009)\n"
                                          << "MOTION( KIND(\"angle\") CALL(1) OCCURRENCE(2) "
                                             "MATRIX( ARRAY(1.0 0 0 6 0 1 0 0 0 0 1 0 0 0 0 1) ) )\n";
  const childResultS child = runChild(dir / "inventor.control", "inventorChild");
  EXPECT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
  // An exit code of 0 is not enough, because a skipped test or a filter that matches nothing also
  // gives it. The count of one passed test proves that the child test really ran.
  EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  fs::remove_all(dir);
}

TEST(inventorControlFile, RefusesABadElementWithAMessage) {
  char pattern[] = "/tmp/quil-inventor-control-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  // Each text breaks one rule, and its message begins with the element's name. In the "slide" case
  // only the kind is wrong, as its matrix has all 16 numbers. The last case also has a short
  // array, yet the absent OCCURRENCE is what gets reported.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"COLOUR(\"red\")", "COLOUR: unknown element"},
      {"READY(-1)", "READY: holds one integer from 0 to 1000000"},
      {"EXIT( SOON )", "EXIT: holds AFTER(n) or NEVER"},
      {"ADDIN(\"DWF\" LOUD)", "ADDIN: holds a text, then ACTIVATED, NOOPTIONS or PLAIN"},
      {"RUNNING(1)", "RUNNING: RUNNING holds nothing"},
      {"THREAD(\"ISO Metric profile\" \"M10x1.5\")",
       "THREAD: holds three texts: sheet, designation and class"},
      {"REFUSECOMPUTE(\"47361\")", "REFUSECOMPUTE: holds one integer"},
      {"VERSION(2013)", "VERSION: holds one of the versions 2009, 2010, 2011 and 2012"},
      {"MOTION( KIND(\"slide\") CALL(1) OCCURRENCE(2) MATRIX( ARRAY(1.0 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1) ) )",
       "MOTION: a kind of constraint, a count and an occurrence from 1 and 16 numbers of a placement are "
       "expected"},
      {"MOTION( KIND(\"angle\") CALL(1) MATRIX( ARRAY(1.0) ) )", "MOTION: OCCURRENCE is expected"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.text);
    // Every case overwrites the same file and then gets a new process, so no setting carries over
    // from one case to the next.
    std::ofstream(dir / "refused.control", std::ios::trunc) << bad.text << "\n";
    const childResultS child = runChild(dir / "refused.control", "inventorChildRefused");
    EXPECT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
    EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
    // The error output must name the control file by its full path as well as give the reason, so
    // that a user can find the file to correct.
    EXPECT_NE(child.err.find("inventor: control file " + (dir / "refused.control").string()),
              std::string::npos)
        << child.err;
    EXPECT_NE(child.err.find(bad.message), std::string::npos) << child.err;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace invtest
