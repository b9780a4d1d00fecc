// The stand-in as its own program: created with CLSCTX_LOCAL_SERVER from the installation's
// registry, called through its early-bound interfaces across the process boundary, its journal
// read back once the program has ended, and its exit as the control file's EXIT says.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "QuilCadSystem/tests/childProcess.h"
#include "cad/solidworks/swProxyStub.h"
#include "solidWorksTest.h"

namespace {

using swtest::heldC;
using swtest::text;
namespace fs = std::filesystem;

// NewDocument is given the template's full path; the control table's newDocument in the fixture
// header is given just the file name.
const std::string templatePart = std::string(QUIL_INST_DIR) + "/cad/solidworks/templates/part.prtdot";

bool ended(pid_t pid) { return processGone(pid); }

// Packs a point as a VARIANT holding a zero-based array of three doubles, x at index 0 and z at
// index 2. SafeArrayPutElement copies each value, so the local array may go out of scope. The
// caller owns the result and must pass it to VariantClear, which destroys the array too.
VARIANT point(double x, double y, double z) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_R8;
  v.parray = SafeArrayCreateVector(VT_R8, 0, 3);
  const double values[] = {x, y, z};
  for (LONG k = 0; k < 3; ++k) (void)SafeArrayPutElement(v.parray, &k, const_cast<double*>(&values[k]));
  return v;
}

// Reads a BSTR without taking it over: the caller still frees it. A null BSTR is a valid empty
// string in COM, so it is turned into an empty literal before the conversion.
std::string utf8(BSTR value) { return _bstr_t(value ? value : u"").toUtf8(); }

// The numbers of an array of doubles.
std::vector<double> doubles(const VARIANT& values) {
  // A VARIANT of another type gives an empty list instead of being read as doubles, so callers
  // notice it by the size or by the comparison that follows.
  std::vector<double> out;
  if (values.vt != (VT_ARRAY | VT_R8) || !values.parray) return out;
  // Starts at -1 so that the loop runs zero times if the bound cannot be read. The lower bound is
  // taken to be 0, as in the arrays that point makes.
  LONG high = -1;
  (void)SafeArrayGetUBound(values.parray, 1, &high);
  for (LONG k = 0; k <= high; ++k) {
    double value = 0;
    (void)SafeArrayGetElement(values.parray, &k, &value);
    out.push_back(value);
  }
  return out;
}
// The calls of the comparison: a part made from the installed template, its features walked, a
// plane added through three points and its parameters read; answers what the caller saw, one line
// a call.
std::vector<std::string> partCalls(ISwApplication* app) {
  // Each answer becomes a line of text, which lets the child process hand its trace over through a
  // file and the parent compare it line by line. Process ids and pointers must stay out of these
  // lines, because they would differ between the two runs.
  std::vector<std::string> seen;
  heldC<ISwModelDoc> doc;
  EXPECT_EQ(app->NewDocument(_bstr_t(templatePart.c_str()).GetBSTR(), 0, 0.0, 0.0, doc.out()), S_OK);
  // The ASSERT macros return without a value and cannot be used in a function that returns a
  // vector, so a missing object is handled by an early return. The shorter trace then fails the
  // caller's checks on its length and last line.
  if (!doc) return seen;
  LONG type = 0;
  EXPECT_EQ(doc->GetType(&type), S_OK);
  BSTR path = nullptr;
  EXPECT_EQ(doc->GetPathName(&path), S_OK);
  seen.push_back("made " + std::to_string(type) + " \"" + utf8(path) + "\"");
  SysFreeString(path);
  BSTR title = nullptr;
  EXPECT_EQ(doc->GetTitle(&title), S_OK);
  seen.push_back("title " + utf8(title));
  SysFreeString(title);
  // Records each feature's name and type and hands the last feature to the caller. An empty
  // feature list leaves last as it was.
  auto walk = [&](heldC<ISwFeature>& last) {
    heldC<ISwFeature> feature;
    EXPECT_EQ(doc->FirstFeature(feature.out()), S_OK);
    while (feature) {
      BSTR name = nullptr, type = nullptr;
      EXPECT_EQ(feature->GetName(&name), S_OK);
      EXPECT_EQ(feature->GetTypeName(&type), S_OK);
      seen.push_back("feature " + utf8(name) + " " + utf8(type));
      SysFreeString(name);
      SysFreeString(type);
      ISwFeature* next = nullptr;
      EXPECT_EQ(feature->GetNextFeature(&next), S_OK);
      // Leaving here, before the release below, keeps the reference to the final feature. For any
      // earlier feature the next one is fetched first, because the call is made on the current
      // one, and only then is the current one released.
      if (!next) break;
      feature.p->Release();
      feature.p = next;
    }
    // Moves the reference instead of adding one: last gets the final feature and feature gets the
    // null that last held, so its destructor has nothing to release.
    std::swap(last.p, feature.p);
  };
  heldC<ISwFeature> last;
  walk(last);
  VARIANT a = point(0, 0, 0), b = point(1, 0, 0), c = point(0, 1, 0);
  VARIANT_BOOL created = 0;
  EXPECT_EQ(doc->CreatePlaneThroughThreePoints(a, b, c, VARIANT_FALSE, &created), S_OK);
  // VARIANT_TRUE is -1, so a plane that was made is recorded as "created -1".
  seen.push_back("created " + std::to_string(created));
  VariantClear(&a);
  VariantClear(&b);
  VariantClear(&c);
  // The second walk records the whole list again, now with the plane in it, and relies on a new
  // feature being the last one: whatever stands at the end is asked for its plane parameters.
  heldC<ISwFeature> plane;
  walk(plane);
  if (!plane) return seen;
  heldC<IDispatch> specific;
  EXPECT_EQ(plane->GetSpecificFeature(specific.out()), S_OK);
  heldC<ISwRefPlane> refPlane;
  EXPECT_EQ(specific->QueryInterface(ISwRefPlane::iid, reinterpret_cast<void**>(refPlane.out())), S_OK);
  if (!refPlane) return seen;
  VARIANT parameters;
  VariantInit(&parameters);
  EXPECT_EQ(refPlane->GetPlaneParameters(&parameters), S_OK);
  std::string numbers = "parameters";
  // std::to_string writes six decimals, 1 as "1.000000", so the two runs are compared to that
  // precision and not bit by bit.
  for (const double value : doubles(parameters)) numbers += " " + std::to_string(value);
  VariantClear(&parameters);
  seen.push_back(numbers);
  heldC<ISwModelDoc> none;
  const std::string registry = std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg";
  // The registry file exists but is no template. The call still answers S_OK and reports the
  // refusal by a null document, so callers must look at the pointer as well as at the result.
  EXPECT_EQ(app->NewDocument(_bstr_t(registry.c_str()).GetBSTR(), 0, 0.0, 0.0, none.out()), S_OK);
  seen.push_back(std::string("no template: ") + (none ? "a document" : "null"));
  return seen;
}

// Each case: a folder of its own for the run's running objects and the program's control file
// (its journal and its process id written there), the installation's registry.
class solidWorksLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    char pattern[] = "/tmp/quil-swlocal-XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array;
    // afterwards it holds the name of the new folder.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("QUIL_RUNNING_OBJECTS", at("running").c_str(), 1);
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
    // The user hive is pointed at a name inside the new folder, so the settings of the account
    // that runs the tests do not decide which class is found.
    win32::setRegistryFile(HKEY_CURRENT_USER, at("no-user.reg"));
    ASSERT_EQ(CLSIDFromProgID(u"SldWorks.Application", &clsid_), S_OK);
  }
  void TearDown() override {
    // The application is let go first, because a program ends once its last client has gone;
    // checking the programs earlier would report a healthy one as left over. The pointer is then
    // cleared, since the destructor of app_ runs after CoUninitialize and would release it a
    // second time.
    if (app_.p) app_.p->Release();
    app_.p = nullptr;
    for (pid_t pid : servers_)
      if (!ended(pid)) {
        // A program left running counts as a failure of the case, not just as something to tidy
        // up. A case that wants its program to stay, such as the one with EXIT( NEVER ), must kill
        // it itself before it gets here.
        ADD_FAILURE() << "the program " << pid << " is still running; killed";
        kill(pid, SIGKILL);
        (void)ended(pid);
      }
    unsetenv("QUIL_SOLIDWORKS_CONTROL");
    unsetenv("QUIL_RUNNING_OBJECTS");
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    win32::setRegistryFile(HKEY_CURRENT_USER, "");
    // With the error code, a folder that cannot be removed does not throw out of TearDown and skip
    // CoUninitialize.
    std::error_code failed;
    fs::remove_all(dir_, failed);
    CoUninitialize();
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }

  // The program's control file: its journal, its process id, and more.
  void control(const std::string& more) {
    // The stream is a temporary, closed at the end of this statement, so the text is complete on
    // disk before the variable names the file. The relative names inside it are read back through
    // at(), which means they land in the case's folder.
    std::ofstream(at("server.control"), std::ios::trunc)
        << "JOURNAL( FILE(\"local.journal\") )\nPIDFILE(\"server.pid\")\n"
        << more << "\n";
    // Must be set before start, because the program takes its settings from this file when it is
    // created.
    setenv("QUIL_SOLIDWORKS_CONTROL", at("server.control").c_str(), 1);
  }
  // Creates the application as a local server: its process id (from its PIDFILE).
  pid_t start(heldC<ISwApplication>& app) {
    // A function that returns a value cannot use ASSERT here, so callers check the held pointer
    // themselves after start.
    EXPECT_EQ(CoCreateInstance(clsid_, nullptr, CLSCTX_LOCAL_SERVER, ISwApplication::iid,
                               reinterpret_cast<void**>(app.out())),
              S_OK);
    // Stays 0 when the file is missing or holds no number. The file is read once, without waiting,
    // so the program must have written it by the time the creation returns.
    long pid = 0;
    std::ifstream(at("server.pid")) >> pid;
    EXPECT_GT(pid, 0) << "the program wrote its process id";
    // Remembers the program for TearDown, once per process id. An id of 0 is kept out because kill
    // would take it as the whole process group of this test.
    if (pid > 0 && std::find(servers_.begin(), servers_.end(), pid) == servers_.end())
      servers_.push_back(pid);
    return static_cast<pid_t>(pid);
  }
  // Makes the calls on a new program's application; the program ends once they let go of it.
  void throughTheProgram(void (*calls)(ISwApplication*)) {
    control("");
    const pid_t pid = start(app_);
    ASSERT_TRUE(app_);
    // A fatal failure inside calls returns from that function only, so the release below still
    // happens and the program can end. The held pointers of calls are gone by then too, which
    // makes app_ the last client.
    calls(app_.p);
    app_.p->Release();
    app_.p = nullptr;
    EXPECT_TRUE(ended(pid)) << "the last client has gone";
  }
  // GetActiveObject of the class, asked for the application interface, as the link looks.
  bool running() {
    IUnknown* found = nullptr;
    // No entry and an entry without an object both count as not running.
    if (FAILED(GetActiveObject(clsid_, nullptr, &found)) || !found) return false;
    heldC<ISwApplication> app;
    // Finding an entry is not enough: the object must also answer the application interface. Both
    // references are dropped before the caller continues, so a look-up does not keep the program
    // alive. Each call is one look-up, which matters where EXIT counts them.
    const HRESULT asked = found->QueryInterface(ISwApplication::iid, reinterpret_cast<void**>(app.out()));
    found->Release();
    return SUCCEEDED(asked);
  }

  fs::path dir_;
  CLSID clsid_{};
  heldC<ISwApplication> app_;
  std::vector<pid_t> servers_;
};

// The child process makes the calls first and leaves inproc.seen and inproc.journal in this case's
// folder. The same partCalls then runs against the separate program, and both the lines seen and
// the journal trees must agree.
TEST_F(solidWorksLocalTest, ThePartCallsGiveTheSameJournalFromTheProgramAsInProcess) {
  // In process, in a process of its own (whose running object table then holds that application).
  childRunS run;
  // The link leads to the running test binary, so the child is this same program with another
  // filter.
  run.program = fs::read_symlink("/proc/self/exe").string();
  // Colour codes would split the "[  PASSED  ] 1 test" text that is searched for below.
  run.arguments = {"--gtest_filter=solidWorksInProcessChild.*", "--gtest_color=no"};
  run.settings = {{"QUIL_SW_IN_PROCESS", dir_.string()}, {"QUIL_SOLIDWORKS_CONTROL", std::nullopt}};
  run.timeoutSeconds = 60;
  const childResultS child = runChildProcess(run);
  ASSERT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
  // The exit code is 0 also when the filter matches no test or the test is skipped, so the output
  // must show that one test really passed.
  ASSERT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  std::vector<std::string> inProcess;
  std::ifstream seen(at("inproc.seen"));
  for (std::string line; std::getline(seen, line);) inProcess.push_back(line);

  control("");
  const pid_t pid = start(app_);
  ASSERT_TRUE(app_);
  // Shows that the calls below really cross to another process.
  EXPECT_NE(pid, getpid());
  const std::vector<std::string> local = partCalls(app_.p);
  EXPECT_EQ(local, inProcess);
  // Keeps two equally short traces from passing as equal. A full trace has five lines besides the
  // features: made, title, created, parameters and no template. More than 8 lines therefore needs
  // at least four feature lines over the two walks.
  EXPECT_GT(local.size(), 8u);
  // Guards the reads of the first two lines and of the last one.
  ASSERT_GE(local.size(), 2u);
  EXPECT_EQ(local[0], "made 1 \"\"") << "a part, not saved yet";
  EXPECT_EQ(local[1], "title Part1");
  EXPECT_EQ(local.back(), "no template: null") << "a file that holds no template";
  app_.p->Release();
  app_.p = nullptr;
  // The program writes its journal when it ends, so the release and this wait must come before the
  // file is read.
  ASSERT_TRUE(ended(pid)) << "the last client has gone";
  EXPECT_TRUE(cadtest::sameTreeAsFile(at("local.journal"), at("inproc.journal")));
  // Early-bound calls, journaled with their interface and slot.
  std::stringstream journal;
  journal << std::ifstream(at("local.journal")).rdbuf();
  EXPECT_NE(journal.str().find("MEMBER(\"CreatePlaneThroughThreePoints\")"), std::string::npos)
      << journal.str();
  EXPECT_NE(journal.str().find("SLOT(171)"), std::string::npos);
  EXPECT_NE(journal.str().find("MEMBER(\"GetPlaneParameters\")"), std::string::npos);
}

// In the child: the same calls in process, their journal and what they saw written to the folder
// QUIL_SW_IN_PROCESS names.
TEST(solidWorksInProcessChild, MakesTheCallsInProcess) {
  const char* folder = std::getenv("QUIL_SW_IN_PROCESS");
  // In an ordinary run of all tests the variable is missing and the test steps aside; it does its
  // work only when the parent case starts it.
  if (!folder) GTEST_SKIP() << "runs in the child of solidWorksLocalTest";
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  win32::setRegistryFile(HKEY_CURRENT_USER, std::string(folder) + "/no-user.reg");
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SldWorks.Application", &clsid), S_OK);
  heldC<ISwApplication> app;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ISwApplication::iid,
                             reinterpret_cast<void**>(app.out())),
            S_OK);
  const std::vector<std::string> seen = partCalls(app.p);
  // The control table is looked up in the module that is already loaded, so this must come after
  // the creation above, which loads it.
  ASSERT_EQ(swtest::swControl().writeJournal((std::string(folder) + "/inproc.journal").c_str()), 0);
  // One entry a line, read back with getline by the parent, so no entry may contain a line break.
  std::ofstream out(std::string(folder) + "/inproc.seen");
  for (const std::string& line : seen) out << line << "\n";
}

// Every identifier the proxy-stub class serves is registered for it in the installation's registry.
TEST_F(solidWorksLocalTest, EveryIdentifierOfTheProxyStubClassIsRegisteredForIt) {
  // EXPECT lets the loop go on after a failure, so one run names every identifier that lacks its
  // registration.
  for (const win32::proxyStubEntryS& entry : swproxy::entries) {
    CLSID found{};
    EXPECT_EQ(CoGetPSClsid(entry.iid, &found), S_OK) << "an identifier without ProxyStubClsid32";
    EXPECT_TRUE(IsEqualCLSID(found, swProxyStubClass));
  }
}

// The test part with a sketch and a body, opened: the document, its part interface and its first
// body.
void openSketchPart(ISwApplication* app, heldC<ISwModelDoc>& doc, heldC<ISwPartDoc>& part,
                    heldC<IDispatch>& body) {
  // Results come out through the parameters because ASSERT needs a function returning void. A
  // failure here ends only this function, so callers check the body before they use it.
  const std::string file = std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/sketch.sldprt";
  LONG errors = -1, warnings = -1;
  // The second argument goes with the kind of file: 1 for this part, 2 for the assembly that
  // mateMembers opens.
  ASSERT_EQ(app->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 0, _bstr_t(u"").GetBSTR(), &errors,
                              &warnings, doc.out()),
            S_OK);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->QueryInterface(ISwPartDoc::iid, reinterpret_cast<void**>(part.out())), S_OK);
  VARIANT bodies;
  VariantInit(&bodies);
  ASSERT_EQ(part->GetBodies2(0, &bodies), S_OK);
  // The array member of the VARIANT means something only when the type says so, hence the check
  // before the element is read.
  ASSERT_EQ(bodies.vt, VT_ARRAY | VT_DISPATCH);
  LONG first = 0;
  // SafeArrayGetElement adds a reference to an object it copies out, so the body outlives the
  // VariantClear below, which releases the array's own references.
  ASSERT_EQ(SafeArrayGetElement(bodies.parray, &first, body.out()), S_OK);
  VariantClear(&bodies);
}

// Through the program: a part's bodies and faces, a face by both of its identifiers, and a
// custom property made and read.
void bodiesFacesAndProperties(ISwApplication* app) {
  heldC<ISwModelDoc> doc;
  heldC<ISwPartDoc> part;
  heldC<IDispatch> element;
  openSketchPart(app, doc, part, element);
  ASSERT_TRUE(element);
  heldC<ISwBody> body;
  ASSERT_EQ(element->QueryInterface(ISwBody::iid, reinterpret_cast<void**>(body.out())), S_OK);
  LONG count = 0;
  EXPECT_EQ(body->GetFaceCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  heldC<ISwFace> face;
  ASSERT_EQ(body->GetFirstFace(face.out()), S_OK);
  ASSERT_TRUE(face);
  // The pointer obtained by the second identifier makes the calls for the normal and the next
  // face, so that identifier is used for real calls and not just answered by QueryInterface.
  heldC<ISwFace> also;
  ASSERT_EQ(face->QueryInterface(ISwFace::alsoIid, reinterpret_cast<void**>(also.out())), S_OK);
  VARIANT normal;
  VariantInit(&normal);
  ASSERT_EQ(also->GetNormal(&normal), S_OK);
  ASSERT_EQ(normal.vt, VT_ARRAY | VT_R8);
  // Index 2 of the three components is z.
  LONG last = 2;
  double z = 0;
  EXPECT_EQ(SafeArrayGetElement(normal.parray, &last, &z), S_OK);
  EXPECT_EQ(z, 1.0);
  VariantClear(&normal);
  heldC<ISwFace> next;
  EXPECT_EQ(also->GetNextFace(next.out()), S_OK);
  EXPECT_TRUE(next);

  // Starts at a value the call is not expected to give, so the 1 checked below has to come back
  // from the program.
  LONG added = -1;
  EXPECT_EQ(doc->AddCustomProperty(_bstr_t(u"").GetBSTR(), _bstr_t(u"Material").GetBSTR(), 30,
                                   _bstr_t(u"Steel").GetBSTR(), &added),
            S_OK);
  EXPECT_EQ(added, 1);
  BSTR value = nullptr;
  EXPECT_EQ(doc->GetCustomPropertyValue(_bstr_t(u"").GetBSTR(), _bstr_t(u"Material").GetBSTR(), &value),
            S_OK);
  EXPECT_EQ(utf8(value), "Steel");
  SysFreeString(value);
}

// The function runs against a program of its own; a fatal failure inside it is passed on here,
// after the program has been let go.
TEST_F(solidWorksLocalTest, EveryInterfaceOfTheSlotTableCrossesToTheProgram) {
  ASSERT_NO_FATAL_FAILURE(throughTheProgram(bodiesFacesAndProperties));
}

// Through the program: an assembly's components as an array and as "Reference" features of its
// older interface, a component's fixed state, solving state and transform put, and a mate made
// (its status by reference, the mate out), its flag and feature state set and the mate deleted.
void mateMembers(ISwApplication* app) {
  const std::string file =
      std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/assembly.sldasm";
  heldC<ISwModelDoc> doc;
  LONG errors = -1, warnings = -1;
  ASSERT_EQ(app->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 2, 0, _bstr_t(u"").GetBSTR(), &errors,
                              &warnings, doc.out()),
            S_OK);
  ASSERT_TRUE(doc);
  heldC<ISwAssemblyDoc> assembly;
  ASSERT_EQ(doc->QueryInterface(ISwAssemblyDoc::iid, reinterpret_cast<void**>(assembly.out())), S_OK);
  VARIANT components;
  VariantInit(&components);
  ASSERT_EQ(assembly->GetComponents(VARIANT_TRUE, &components), S_OK);
  // The list releases its objects at the end of this statement, while the array still holds its
  // own references; VariantClear then drops those.
  EXPECT_EQ(swtest::objectsOf<ISwComponent>(components).size(), 2u);
  VariantClear(&components);

  heldC<ISwModelDocOlder> older;
  ASSERT_EQ(doc->QueryInterface(ISwModelDocOlder::iid, reinterpret_cast<void**>(older.out())), S_OK);
  heldC<ISwFeature> reference;
  ASSERT_EQ(older->FirstFeature(reference.out()), S_OK);
  ASSERT_TRUE(reference);
  BSTR type = nullptr;
  EXPECT_EQ(reference->GetTypeName(&type), S_OK);
  EXPECT_EQ(utf8(type), "Reference");
  SysFreeString(type);
  heldC<IDispatch> object;
  ASSERT_EQ(reference->GetReferencedComponent(object.out()), S_OK);
  ASSERT_TRUE(object);
  heldC<ISwComponent> component;
  ASSERT_EQ(object->QueryInterface(ISwComponent::iid, reinterpret_cast<void**>(component.out())), S_OK);
  BSTR name = nullptr;
  EXPECT_EQ(component->GetName(&name), S_OK);
  EXPECT_EQ(utf8(name), "Bracket-1");
  SysFreeString(name);
  // The start value is the opposite of the expected answer, so an out value that never made it
  // back across the process boundary is noticed. The state below and the mate's status work the
  // same way.
  VARIANT_BOOL fixed = VARIANT_TRUE;
  EXPECT_EQ(component->IsFixed(&fixed), S_OK);
  EXPECT_EQ(fixed, VARIANT_FALSE);
  LONG state = 0;
  EXPECT_EQ(component->GetSolveState(&state), S_OK);
  EXPECT_EQ(state, 2);
  // The 16 numbers are laid out as objectsInAndOut reads them: three rows of three at 0 to 8, the
  // translation at 9 to 11 and the scale at 12. Ones at 0, 4 and 8 make an unrotated transform,
  // the 1 at 12 keeps the size, and 0.5 at 9 moves it along the first axis.
  SAFEARRAY* values = SafeArrayCreateVector(VT_R8, 0, 16);
  for (LONG k = 0; k < 16; ++k) {
    double value = k == 0 || k == 4 || k == 8 || k == 12 ? 1.0 : k == 9 ? 0.5 : 0.0;
    ASSERT_EQ(SafeArrayPutElement(values, &k, &value), S_OK);
  }
  VARIANT transform;
  VariantInit(&transform);
  transform.vt = VT_ARRAY | VT_R8;
  // The VARIANT now owns the array, and the VariantClear below destroys it; a separate destroy
  // would free it twice.
  transform.parray = values;
  EXPECT_EQ(component->PutTransform(transform), S_OK);
  VariantClear(&transform);

  for (int k = 0; k < 2; ++k) {
    VARIANT_BOOL selected = VARIANT_FALSE;
    ASSERT_EQ(doc->SelectByNameAdding(_bstr_t(u"Top Plane").GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0, 0, 0,
                                      &selected),
              S_OK);
  }
  heldC<IDispatch> made;
  LONG status = -1;
  ASSERT_EQ(assembly->AddMate3(5, 1, VARIANT_TRUE, 0.01, 0.01, 0.01, 0, 0, 0, 0, 0, &status, made.out()),
            S_OK);
  EXPECT_EQ(status, 1);
  ASSERT_TRUE(made);
  heldC<ISwMate> mate;
  ASSERT_EQ(made->QueryInterface(ISwMate::iid, reinterpret_cast<void**>(mate.out())), S_OK);
  EXPECT_EQ(mate->SetFlag(VARIANT_FALSE), S_OK);
  // The mate object is asked for a second interface, so one object in the program is used through
  // two interfaces at once.
  heldC<ISwFeature> feature;
  ASSERT_EQ(made->QueryInterface(ISwFeature::iid, reinterpret_cast<void**>(feature.out())), S_OK);
  LONG featureStatus = 0;
  EXPECT_EQ(feature->SetFeatureState(2, &featureStatus), S_OK);
  EXPECT_EQ(featureStatus, 1);
  // Comes before the mate is selected, so that the planes selected for making it do not take part
  // in the deletion.
  EXPECT_EQ(doc->ResetSelection(), S_OK);
  VARIANT_BOOL selected = VARIANT_FALSE, deleted = VARIANT_FALSE;
  ASSERT_EQ(
      doc->SelectByNameAdding(_bstr_t(u"Mate1").GetBSTR(), _bstr_t(u"MATE").GetBSTR(), 0, 0, 0, &selected),
      S_OK);
  EXPECT_EQ(doc->DeleteSelectionWithOption(0, &deleted), S_OK);
  // Any value other than zero counts as true for a VARIANT_BOOL.
  EXPECT_NE(deleted, VARIANT_FALSE);
}

TEST_F(solidWorksLocalTest, TheMateMembersCrossToTheProgram) {
  ASSERT_NO_FATAL_FAILURE(throughTheProgram(mateMembers));
}

// Works for any interface with an ArrayData member of this form; here it reads both transforms and
// vectors. An answer that is not an array of doubles comes back as an empty list.
template <class I>
std::vector<double> arrayData(I* object) {
  VARIANT values;
  VariantInit(&values);
  EXPECT_EQ(object->ArrayData(&values), S_OK);
  std::vector<double> out = doubles(values);
  VariantClear(&values);
  return out;
}

// Through the program: a sketch's transform taken apart into math vectors and made again from
// them (objects out before the last value, objects passed in, a null one among them), and a face
// named (an object passed in) while other objects are refused.
void objectsInAndOut(ISwApplication* app) {
  heldC<ISwModelDoc> doc;
  heldC<ISwPartDoc> part;
  heldC<IDispatch> body;
  openSketchPart(app, doc, part, body);
  ASSERT_TRUE(body);
  // The sketch is reached by position: the second feature of the part, then its first sub-feature.
  // Changing the order of features in the test part breaks this path.
  heldC<ISwFeature> first, boss, feature;
  ASSERT_EQ(doc->FirstFeature(first.out()), S_OK);
  ASSERT_EQ(first->GetNextFeature(boss.out()), S_OK);
  ASSERT_EQ(boss->GetFirstSubFeature(feature.out()), S_OK);
  heldC<IDispatch> specific;
  ASSERT_EQ(feature->GetSpecificFeature(specific.out()), S_OK);
  heldC<ISwSketch> sketch;
  ASSERT_EQ(specific->QueryInterface(ISwSketch::iid, reinterpret_cast<void**>(sketch.out())), S_OK);
  heldC<ISwMathTransform> transform;
  ASSERT_EQ(sketch->ModelToSketchTransform(transform.out()), S_OK);
  const std::vector<double> array = arrayData(transform.p);
  // Guards the ranges and the index 12 used below.
  ASSERT_EQ(array.size(), 16u);

  // An address that is no object, put in each out slot before the call. The callee may not read or
  // release what an out argument holds on entry, and a slot left unwritten is told apart from a
  // real vector.
  ISwMathVector* garbage = reinterpret_cast<ISwMathVector*>(0x1);
  heldC<ISwMathVector> axes[4];
  for (auto& axis : axes) *axis.out() = garbage;
  double scale = -1;
  ASSERT_EQ(transform->GetData(axes[0].out(), axes[1].out(), axes[2].out(), axes[3].out(), &scale), S_OK);
  for (size_t row = 0; row < 4; ++row) {
    ASSERT_TRUE(axes[row] && axes[row].p != garbage);
    // Row r is compared with the three numbers from 3 * r: row 0 with 0 to 2, and row 3, the
    // translation, with 9 to 11.
    EXPECT_EQ(arrayData(axes[row].p),
              std::vector<double>(array.begin() + 3 * row, array.begin() + 3 * row + 3));
  }
  EXPECT_EQ(scale, array[12]);

  heldC<ISwMathUtility> utility;
  ASSERT_EQ(app->GetMathUtility(utility.out()), S_OK);
  heldC<ISwMathTransform> made;
  ASSERT_EQ(utility->CreateTransform(axes[0].p, axes[1].p, axes[2].p, axes[3].p, scale, made.out()), S_OK);
  ASSERT_TRUE(made);
  // The vectors and the scale carry 13 of the 16 numbers, and the comparison covers the last three
  // as well.
  EXPECT_EQ(arrayData(made.p), array) << "made again from its own parts";
  heldC<ISwMathTransform> flat;
  ASSERT_EQ(utility->CreateTransform(axes[0].p, axes[1].p, nullptr, axes[3].p, scale, flat.out()), S_OK);
  std::vector<double> expected = array;
  // The third vector was passed as null, and it fills the numbers 6 to 8.
  for (size_t k = 6; k < 9; ++k) expected[k] = 0;
  EXPECT_EQ(arrayData(flat.p), expected) << "a null vector counts as zeros";

  heldC<ISwBody> typedBody;
  ASSERT_EQ(body->QueryInterface(ISwBody::iid, reinterpret_cast<void**>(typedBody.out())), S_OK);
  heldC<ISwFace> face;
  ASSERT_EQ(typedBody->GetFirstFace(face.out()), S_OK);
  ASSERT_TRUE(face);
  // The face can be named; the body and the null object are refused. A refusal is not an error
  // result: the call answers S_OK each time and the outcome is in the last argument.
  struct caseS {
    IDispatch* entity;
    VARIANT_BOOL named;
  } const cases[] = {{face.p, VARIANT_TRUE}, {body.p, VARIANT_FALSE}, {nullptr, VARIANT_FALSE}};
  for (const caseS& c : cases) {
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer that is not written fails
    // in every case.
    VARIANT_BOOL done = 7;
    EXPECT_EQ(part->SetEntityName(c.entity, _bstr_t(u"PLANAR_0").GetBSTR(), &done), S_OK);
    EXPECT_EQ(done, c.named);
  }
}

TEST_F(solidWorksLocalTest, ObjectsCrossToTheProgramInAndOutAtAnyPlace) {
  ASSERT_NO_FATAL_FAILURE(throughTheProgram(objectsInAndOut));
}

// A channel that hands a proxy's calls straight to the stub of the object in this process.
class directChannelC final : public IQuilCallChannel {
 public:
  // Keeps the server pointer without adding a reference, so the caller must hold the object for as
  // long as the channel is used. The pointer must be the one for the interface iid names, since
  // the void pointer carries no type.
  directChannelC(const IID& iid, void* server) : iid_(iid), server_(server) {}
  HRESULT CallSlot(ULONG slot, DISPPARAMS* arguments) override {
    // The argument block goes to the stub as it is, without crossing a process boundary, so object
    // pointers come back unchanged and can be compared directly.
    return swproxy::factory().CallStub(iid_, server_, slot, arguments);
  }

 private:
  IID iid_;
  void* server_;
};

// The program holds no fixture solid (only the control in process attaches one), so an edge's
// two faces, two objects out, go through the edge's proxy and stub here over a direct channel:
// the faces come back as the objects the edge answers when called itself.
TEST(solidWorksProxyStub, AnEdgesTwoFacesComeOutOfItsProxyAndStub) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SldWorks.Application", &clsid), S_OK);
  {
    // The inner block releases every held interface before the registry is reset and COM is closed
    // below.
    heldC<ISwApplication> app;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ISwApplication::iid,
                               reinterpret_cast<void**>(app.out())),
              S_OK);
    heldC<ISwModelDoc> doc;
    ASSERT_EQ(app->NewDocument(_bstr_t(templatePart.c_str()).GetBSTR(), 0, 0.0, 0.0, doc.out()), S_OK);
    ASSERT_TRUE(doc);
    const double sizes[3] = {10, 20, 30};
    // The count serves as the position of the last open document, the one just made; the 3 is the
    // number of sizes.
    ASSERT_EQ(swtest::swControl().attachSolid(swtest::swControl().documentCount(), "", "block", sizes, 3), 0);
    heldC<ISwPartDoc> part;
    ASSERT_EQ(doc->QueryInterface(ISwPartDoc::iid, reinterpret_cast<void**>(part.out())), S_OK);
    VARIANT bodies, edges;
    VariantInit(&bodies);
    VariantInit(&edges);
    ASSERT_EQ(part->GetBodies2(0, &bodies), S_OK);
    LONG first = 0;
    heldC<IDispatch> element, edgeElement;
    ASSERT_EQ(SafeArrayGetElement(bodies.parray, &first, element.out()), S_OK);
    VariantClear(&bodies);
    heldC<ISwBody> body;
    ASSERT_EQ(element->QueryInterface(ISwBody::iid, reinterpret_cast<void**>(body.out())), S_OK);
    ASSERT_EQ(body->GetEdges(&edges), S_OK);
    ASSERT_EQ(SafeArrayGetElement(edges.parray, &first, edgeElement.out()), S_OK);
    VariantClear(&edges);
    heldC<ISwEdge> edge;
    ASSERT_EQ(edgeElement->QueryInterface(ISwEdge::iid, reinterpret_cast<void**>(edge.out())), S_OK);

    heldC<ISwFace> a, b;
    // Asks the edge itself first, to have the two faces that the proxy must give back in the same
    // order.
    ASSERT_EQ(edge->GetTwoAdjacentFaces(a.out(), b.out()), S_OK);
    ASSERT_TRUE(a && b);
    directChannelC channel(ISwEdge::iid, edge.p);
    IUnknown* inner = nullptr;
    void* made = nullptr;
    ASSERT_EQ(swproxy::factory().CreateProxy(edgeElement.p, ISwEdge::iid, &channel, &inner, &made), S_OK);
    auto* proxy = static_cast<ISwEdge*>(made);
    heldC<ISwFace> one, other;
    *one.out() = *other.out() = reinterpret_cast<ISwFace*>(0x1);
    EXPECT_EQ(proxy->GetTwoAdjacentFaces(one.out(), other.out()), S_OK);
    EXPECT_EQ(one.p, a.p);
    EXPECT_EQ(other.p, b.p);
    // The proxy calls through the channel, a local of this block, so it is let go while the
    // channel still exists.
    inner->Release();
  }
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
  CoUninitialize();
}

TEST_F(solidWorksLocalTest, AfterItsExitRequestTheApplicationIsFoundAsOftenAsExitAllows) {
  control("EXIT( AFTER(2) )");
  const pid_t pid = start(app_);
  ASSERT_TRUE(app_);
  // This look-up comes before the exit request, so it is not one of the two that AFTER(2) allows.
  EXPECT_TRUE(running());
  ASSERT_EQ(app_->ExitApp(), S_OK);
  // The client's reference goes first, so the look-ups below find the program because of EXIT and
  // not because this test still holds it.
  app_.p->Release();
  app_.p = nullptr;
  // Each call uses up one look-up: two succeed and the third fails. Another call of running() in
  // between would shift the result.
  EXPECT_TRUE(running()) << "first look-up after the request";
  EXPECT_TRUE(running()) << "second";
  EXPECT_FALSE(running()) << "third";
  ASSERT_TRUE(ended(pid));
  EXPECT_TRUE(fs::is_regular_file(at("local.journal"))) << "written when the program ended";

  // A new creation starts another program.
  heldC<ISwApplication> again;
  // The second program writes the same PIDFILE, so a different number shows that it replaced the
  // first one's entry. Its holder goes out of scope before TearDown, which expects this program to
  // have ended as well.
  EXPECT_NE(start(again), pid);
}

TEST_F(solidWorksLocalTest, WithExitNeverTheProgramStaysUntilItIsKilled) {
  control("EXIT( NEVER )");
  const pid_t pid = start(app_);
  ASSERT_TRUE(app_);
  ASSERT_EQ(app_->ExitApp(), S_OK);
  app_.p->Release();
  app_.p = nullptr;
  // Three look-ups, one more than the AFTER(2) case allows, with the exit already requested and no
  // client left.
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(running()) << "look-up " << k + 1;
  // SIGKILL gives the program no chance to withdraw its entry, so the look-up below must tell by
  // itself that the program behind it is gone.
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(ended(pid));
  EXPECT_FALSE(running()) << "an ended program's entry is not found";
}

TEST_F(solidWorksLocalTest, AControlFileWithABadExitIsRefused) {
  // Read in a process of its own: the program, which then makes no application.
  control("EXIT( AFTER(-1) )");
  heldC<ISwApplication> app;
  // Created directly and not through start, which expects success. The process id is therefore not
  // in servers_, and this case has to end the program itself.
  EXPECT_FALSE(SUCCEEDED(CoCreateInstance(clsid_, nullptr, CLSCTX_LOCAL_SERVER, ISwApplication::iid,
                                          reinterpret_cast<void**>(app.out()))));
  EXPECT_FALSE(app);
  // The program that refused it wrote its process id first; it has served no client, so it
  // waits for one: ended here.
  long pid = 0;
  std::ifstream(at("server.pid")) >> pid;
  // Must hold before the kill: 0 would signal this test's own process group and -1 every process
  // it may signal.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
  EXPECT_TRUE(ended(static_cast<pid_t>(pid)));
}

// Two test processes with folders of their own: the child starts its own program and finds only
// that one as running.
TEST_F(solidWorksLocalTest, TwoProcessesWithTheirOwnFoldersEachFindOnlyTheirOwnProgram) {
  control("");
  const pid_t mine = start(app_);
  ASSERT_TRUE(app_);
  ASSERT_TRUE(running());
  childRunS run;
  run.program = fs::read_symlink("/proc/self/exe").string();
  run.arguments = {"--gtest_filter=solidWorksLocalChild.*", "--gtest_color=no"};
  // The child gets this program's id to compare with its own, and a separate folder for running
  // objects, which is what keeps the two apart.
  run.settings = {{"QUIL_SW_LOCAL_CHILD", std::to_string(mine)},
                  {"QUIL_RUNNING_OBJECTS", at("other-running")},
                  {"QUIL_SOLIDWORKS_CONTROL", std::nullopt}};
  run.timeoutSeconds = 60;
  const childResultS child = runChildProcess(run);
  ASSERT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
  ASSERT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  IUnknown* found = nullptr;
  // Looked up after the child has come and gone, so its program must not have replaced or removed
  // this one's entry.
  ASSERT_EQ(GetActiveObject(clsid_, nullptr, &found), S_OK);
  // COM identifies an object by its IUnknown pointer, so both sides are compared as IUnknown and
  // not by an application interface pointer.
  IUnknown* identity = nullptr;
  ASSERT_EQ(app_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(found, identity) << "this process still finds its own program only";
  identity->Release();
  found->Release();
}

TEST(solidWorksLocalChild, FindsOnlyItsOwnProgram) {
  const char* other = std::getenv("QUIL_SW_LOCAL_CHILD");
  if (!other) GTEST_SKIP() << "runs in the child of solidWorksLocalTest";
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  char pattern[] = "/tmp/quil-swlocal-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  // No journal is asked for here, just the process id. The temporary stream closes the file before
  // the variable names it.
  std::ofstream(dir / "server.control") << "PIDFILE(\"server.pid\")\n";
  setenv("QUIL_SOLIDWORKS_CONTROL", (dir / "server.control").c_str(), 1);
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  win32::setRegistryFile(HKEY_CURRENT_USER, (dir / "no-user.reg").string());
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SldWorks.Application", &clsid), S_OK);
  IUnknown* none = nullptr;
  // Asked before this process creates anything, while the parent's program is still running, so
  // finding nothing shows that the folders separate them.
  EXPECT_EQ(GetActiveObject(clsid, nullptr, &none), MK_E_UNAVAILABLE)
      << "the other process's program is not seen";
  long pid = 0;
  {
    // The block lets go of the application at its end; only then can the program end, as checked
    // below.
    heldC<ISwApplication> app;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, ISwApplication::iid,
                               reinterpret_cast<void**>(app.out())),
              S_OK);
    std::ifstream(dir / "server.pid") >> pid;
    EXPECT_GT(pid, 0);
    EXPECT_NE(pid, std::strtol(other, nullptr, 10)) << "a program of its own";
    IUnknown* found = nullptr;
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &found), S_OK);
    IUnknown* identity = nullptr;
    ASSERT_EQ(app->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(found, identity);
    identity->Release();
    found->Release();
  }
  // Without a process id there is nothing to wait for, and the missing id has already been
  // reported above.
  EXPECT_TRUE(pid <= 0 || ended(static_cast<pid_t>(pid)));
  std::error_code failed;
  fs::remove_all(dir, failed);
  CoUninitialize();
}

}  // namespace
