// The part and assembly wrappers against the SolidWorks stand-in: the three lists and their
// lookups, the plane geometry match, failed stores, and resetState, whose references stay live in
// the stand-in's ledger.
#include <fstream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "solidworks/swPart.h"
#include "swFakeObject.h"
#include "swLinkTestSupport.h"

namespace {

using swcom::swPtrC;
using swtest::heldC;

// An object that answers the reference-plane interface but not the feature interface.
using planeWithoutFeatureC = swlinktest::fakeObjectC<ISwRefPlane>;
// Completes the fake so that it can be created. Storing this object is expected to raise
// E_POINTER, not the E_NOTIMPL answered here, so the refusal comes from the absent feature
// interface and not from the parameters.
struct planeOnlyC final : planeWithoutFeatureC {
  HRESULT GetPlaneParameters(VARIANT*) override { return E_NOTIMPL; }
};

// Each test builds its wrappers as locals over the fixture's neutral part and ends by marking them
// with releaseOnDestruction, except where the reset itself is under test.
class swPartTest : public swtest::solidWorksTest {
 protected:
  // The tree store is asserted before the neutral part is parsed, so an incomplete installation is
  // reported by its own message. A fatal failure in SetUp keeps gtest from running the test body.
  void SetUp() override {
    solidWorksTest::SetUp();
    ASSERT_NE(getMetaTreeApi(), nullptr) << "the tree store of the installation";
    neutral_ = metaObjectC::createFromString(mzComStringC("PART( NAME(\"bolt\") )"), true, 0);
    ASSERT_TRUE(neutral_.isValidObj());
  }
  // The open document (a new template part unless a file is given) and its feature of the name.
  void openPart(heldC<ISwModelDoc>& doc, const std::string& file = {}) {
    // The document comes back through a parameter because gtest's ASSERT macros need a function
    // that returns void. Without a file the document is reached by its position, which counts from
    // 1; hence the check for greater than 0.
    if (file.empty()) {
      const int32_t position = newPart();
      ASSERT_GT(position, 0);
      documentAt(position, doc);
      return;
    }
    LONG errors = -1, warnings = -1;
    ASSERT_EQ(app_->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(), &errors,
                                 &warnings, doc.out()),
              S_OK);
    ASSERT_TRUE(doc);
  }
  // Compares the whole name, with case. When no feature has the name the result is an empty
  // pointer, which planeNamed checks and which a test can use to ask whether a name still exists.
  static swPtrC<ISwFeature> featureNamed(ISwModelDoc* doc, const std::u16string& wanted) {
    return swlinktest::featureWhere(
        doc, [&](const std::u16string& name, const std::u16string&) { return name == wanted; });
  }
  // Planes are found as features first and then asked for the plane interface. A missing feature
  // gives an empty plane pointer without a query on null.
  static swPtrC<ISwRefPlane> planeNamed(ISwModelDoc* doc, const std::u16string& wanted) {
    const swPtrC<ISwFeature> feature = featureNamed(doc, wanted);
    return feature ? swcom::queryAs<ISwRefPlane>(feature.get()) : swPtrC<ISwRefPlane>();
  }
  // A frame whose third row is the normal and whose fourth the origin.
  static matrixC4x4<double> frame(double nx, double ny, double nz, double ox, double oy, double oz) {
    // Rows lie one after the other, so the third starts at index 8 and the fourth at 12. The first
    // two rows stay those of the identity whatever the normal is: with (0, 0, -1) the frame is
    // mirrored, which does not matter to a match by normal and position.
    matrixC4x4<double> m = matrixC4x4<double>::identity();
    m[8] = nx, m[9] = ny, m[10] = nz, m[12] = ox, m[13] = oy, m[14] = oz;
    return m;
  }
  m3dPartC neutralPart() const { return m3dPartC(neutral_.getThis(), false); }
  // Marks the wrapper as reset without detaching, so that its lists release what the test stored
  // (a reset would leave those objects live for the later tests' ledger counts).
  static void releaseOnDestruction(swPartC& part) { part.detached = 1; }

  // A member of the fixture, so that it outlives the wrappers the test bodies create over it.
  metaObjectC neutral_;
};

TEST_F(swPartTest, LookupsAnswerTheFirstMatchExactlyAndLeaveOutParametersWhenNothingMatches) {
  heldC<ISwModelDoc> doc;
  openPart(doc);
  swPartC part(neutralPart());
  // A marker text: a lookup that cleared or overwrote its out parameter on a miss would show at
  // the check after the empty-list calls. The case loop below uses the same marker.
  _bstr_t name(u"kept");
  swPtrC<ISwFeature> feature;
  // Empty lists.
  EXPECT_EQ(part.findStoredPlaneByName(mzComStringC("Plane1"), name), 0);
  EXPECT_EQ(part.findStoredPlane(name, frame(0, 0, 1, 0, 0, 0)), 0);
  EXPECT_EQ(part.findNamedFeature(mzComStringC("Boss"), name, feature), 0);
  EXPECT_EQ(part.findStoredEntityByName(mzComStringC("Boss"), name), 0);
  EXPECT_EQ(part.findStoredFeature(mzComStringC("Boss"), name, feature), 0);
  EXPECT_EQ(part.isPlaneNameStored(_bstr_t(u"Front Plane")), 0);
  EXPECT_EQ(part.isFeatureStored(_bstr_t(u"Comments")), 0);
  EXPECT_EQ(swtest::text(name.GetBSTR()), u"kept");
  EXPECT_FALSE(feature);

  // The key "Plane1" is given twice on purpose. A second store under a key adds an entry instead
  // of replacing the first, so the count below is 3 and the lookup has to answer Front Plane,
  // stored first.
  part.storePlane(planeNamed(doc.p, u"Front Plane").get(), mzComStringC("Plane1"));
  part.storePlane(planeNamed(doc.p, u"Top Plane").get(), mzComStringC("Plane1"));
  part.storePlane(planeNamed(doc.p, u"Right Plane").get(), mzComStringC(""));
  part.storeNamedFeature(featureNamed(doc.p, u"Comments").get(), mzComStringC("swEnvItems"));
  part.storeNamedFeature(featureNamed(doc.p, u"Sensors").get(), mzComStringC("swEnvItems"));
  // storeFeature takes an entry made by the caller. Its name is left unset here, which is why the
  // lookup of "Boss" further down expects an empty name and not "Material".
  swFeatureEntry built;
  built.feature = featureNamed(doc.p, u"Material");
  built.key = mzComStringC("Boss");
  part.storeFeature(built);
  // An entry with neither feature nor name. Its key alone makes findStoredFeature answer 1 later
  // on, so a caller can't conclude from the answer that a feature came with it.
  swFeatureEntry unnamed;
  unnamed.key = mzComStringC("Nameless");
  part.storeFeature(unnamed);

  struct caseS {
    const char* what;
    int32_t found;
    std::u16string name;
    // A plain function pointer is enough because the lambdas below capture nothing; each gets the
    // wrapper and the out parameter as arguments.
    int32_t (*lookup)(const swPartC& part, _bstr_t& name);
  };
  const caseS cases[] = {
      {"two planes of one key: the first", 1, u"Front Plane",
       [](const swPartC& p, _bstr_t& n) { return p.findStoredPlaneByName(mzComStringC("Plane1"), n); }},
      {"keys compare with case", 0, u"kept",
       [](const swPartC& p, _bstr_t& n) { return p.findStoredPlaneByName(mzComStringC("plane1"), n); }},
      {"an empty key", 1, u"Right Plane",
       [](const swPartC& p, _bstr_t& n) { return p.findStoredPlaneByName(mzComStringC(""), n); }},
      {"two features of one key: the first", 1, u"Comments",
       [](const swPartC& p, _bstr_t& n) { return p.findStoredEntityByName(mzComStringC("swEnvItems"), n); }},
      {"a named feature with its feature", 1, u"Comments",
       [](const swPartC& p, _bstr_t& n) {
         // Checks the two results of the lookup against each other: the name handed out is
         // compared in the return value, while the name read from the returned feature goes to n
         // and is compared by the loop. A feature that did not belong to the name would fail one
         // of them.
         swPtrC<ISwFeature> f;
         _bstr_t first;
         (void)p.findNamedFeature(mzComStringC("swEnvItems"), first, f);
         BSTR read = nullptr;
         (void)swcom::call(f, &ISwFeature::GetName, &read);
         // With false the _bstr_t takes over the string GetName gave out instead of copying it,
         // and frees it later.
         n = _bstr_t(read, false);
         return swtest::text(first.GetBSTR()) == u"Comments" ? 1 : 0;
       }},
      {"a stored feature", 1, u"",
       [](const swPartC& p, _bstr_t& n) {
         // Answers 1 just when the lookup reports a hit and also hands out the feature, so an
         // answer without its feature fails the case.
         swPtrC<ISwFeature> f;
         const int32_t found = p.findStoredFeature(mzComStringC("Boss"), n, f);
         return found && f ? 1 : 0;
       }},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    _bstr_t out(u"kept");
    EXPECT_EQ(c.lookup(part, out), c.found);
    EXPECT_EQ(swtest::text(out.GetBSTR()), c.name);
  }
  // Names compare by code unit; an empty name matches a missing one.
  EXPECT_EQ(part.isPlaneNameStored(_bstr_t(u"Top Plane")), 1);
  EXPECT_EQ(part.isPlaneNameStored(_bstr_t(u"top plane")), 0);
  EXPECT_EQ(part.isFeatureStored(_bstr_t(u"Sensors")), 1);
  EXPECT_EQ(part.isFeatureStored(_bstr_t(u"Material")), 0) << "a stored feature is not a named one";
  // Planes, named features and built features are three separate lists: 3 planes, 2 entries from
  // storeNamedFeature and 2 from storeFeature. A store into the wrong list would shift these
  // counts.
  EXPECT_EQ(part.planes().count(), 3u);
  EXPECT_EQ(part.features().count(), 2u);
  EXPECT_EQ(part.builtFeatures().count(), 2u);
  _bstr_t missing;
  swPtrC<ISwFeature> none;
  EXPECT_EQ(part.findStoredFeature(mzComStringC("Nameless"), missing, none), 1);
  // Copying an entry with another name replaces the name and keeps the key of the source.
  swNamedFeatureEntry renamed(part.namedFeatures[0], _bstr_t(u"Other"));
  EXPECT_EQ(swtest::text(renamed.name.GetBSTR()), u"Other");
  EXPECT_EQ(renamed.key, part.namedFeatures[0].key);
  releaseOnDestruction(part);
}

TEST_F(swPartTest, APlaneMatchesAFrameOnItsPlaneWithTheSameNormal) {
  heldC<ISwModelDoc> doc;
  openPart(doc);
  swPartC part(neutralPart());
  part.storePlane(planeNamed(doc.p, u"Front Plane").get(), mzComStringC("front"));
  struct caseS {
    const char* what;
    matrixC4x4<double> frame;
    int32_t found;
  };
  // The plane is z = 0 with normal (0, 0, 1). Origin (3, 4, 0) has height 0 above it and matches,
  // so the origin may lie anywhere on the plane. The height limit is strict: 0.9e-6 is below 1e-6
  // and matches, 1e-6 itself does not. The normal is compared with its sign, and 2e-6 in one
  // component is already too much.
  const caseS cases[] = {
      {"on the plane", frame(0, 0, 1, 3, 4, 0), 1},
      {"the opposite normal", frame(0, 0, -1, 3, 4, 0), 0},
      {"just below 1e-6 off the plane", frame(0, 0, 1, 0, 0, 0.9e-6), 1},
      {"1e-6 off the plane", frame(0, 0, 1, 0, 0, 1e-6), 0},
      {"a normal 2e-6 off", frame(2e-6, 0, 1, 0, 0, 0), 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    _bstr_t name(u"kept");
    EXPECT_EQ(part.findStoredPlane(name, c.frame), c.found);
    EXPECT_EQ(swtest::text(name.GetBSTR()), c.found ? u"Front Plane" : u"kept");
  }
  releaseOnDestruction(part);
}

// A plane that answers eight parameters is refused with E_INVALIDARG instead of being read past
// its end; a plane object without the feature interface is not stored.
TEST_F(swPartTest, AShortParameterArrayAndAPlaneWithoutItsFeatureAreRefused) {
  const std::string file = at("short.sldprt");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before openPart has it read.
  std::ofstream(file)
      << "SWPART( TITLE(\"Short\") FEATURES( SWFEATURE( NAME(\"Odd Plane\") TYPE(\"RefPlane\") "
         "PARAMETERS( ARRAY(0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0) ) ) ) CONFIGURATIONS() )\n";
  heldC<ISwModelDoc> doc;
  openPart(doc, file);
  swPartC part(neutralPart());
  // Storing raises nothing although the array is one of eight values. The error comes later, when
  // findStoredPlane needs the geometry, and the entry still counts in the list at the end.
  part.storePlane(planeNamed(doc.p, u"Odd Plane").get(), mzComStringC("odd"));
  _bstr_t name(u"kept");
  try {
    (void)part.findStoredPlane(name, frame(0, 0, 1, 0, 0, 0));
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    // The error leaves findStoredPlane before the out parameter is written, as the check of "kept"
    // after the block shows.
    EXPECT_EQ(error.Error(), E_INVALIDARG);
  }
  EXPECT_EQ(swtest::text(name.GetBSTR()), u"kept");

  // Declared after the wrapper and therefore destroyed before it: a reference left in the
  // wrapper's list would outlive the object. The reference count of 1 checked below is the
  // object's own.
  planeOnlyC alone;
  try {
    part.storePlane(&alone, mzComStringC("alone"));
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  EXPECT_EQ(part.storedPlanes.count(), 1u);
  EXPECT_EQ(alone.references, 1u) << "nothing held";
  // A null feature raises as well, and the count of 0 after it shows that no half-filled entry
  // stays behind.
  EXPECT_THROW(part.storeNamedFeature(nullptr, mzComStringC("none")), _com_error);
  EXPECT_EQ(part.namedFeatures.count(), 0u);
  releaseOnDestruction(part);
}

// resetState detaches every reference: the lookups answer 0 and the counts are 0, while the
// stand-in's ledger still counts the references. A wrapper destroyed without a reset resets
// first; one destroyed after a reset releases what was stored since.
TEST_F(swPartTest, ResetStateDetachesTheReferencesWhichStayLive) {
  heldC<ISwModelDoc> doc;
  openPart(doc);
  const std::string front = "doc1.features.4", comments = "doc1.features.1", sensors = "doc1.features.2";
  // Counts are taken as differences from these values, since the document may hold references to
  // its features itself. The pointers featureNamed returns below are temporaries that let go at
  // the end of their statement, so a rise that lasts comes from the wrapper.
  const long frontBefore = ledgerCount(front), commentsBefore = ledgerCount(comments),
             sensorsBefore = ledgerCount(sensors);
  {
    swPartC part(neutralPart());
    part.storePlane(planeNamed(doc.p, u"Front Plane").get(), mzComStringC("front"));
    part.storeNamedFeature(featureNamed(doc.p, u"Comments").get(), mzComStringC("swEnvItems"));
    // lastFeature holds a reference of its own beside the one in the list, so Comments stands at 2
    // above its start value while Front Plane stands at 1.
    part.lastFeature = featureNamed(doc.p, u"Comments");
    EXPECT_EQ(ledgerCount(front), frontBefore + 1);
    EXPECT_EQ(ledgerCount(comments), commentsBefore + 2);
    {
      const swNamedFeatureEntry copy = part.namedFeatures[0];
      EXPECT_EQ(ledgerCount(comments), commentsBefore + 3);
    }
    EXPECT_EQ(ledgerCount(comments), commentsBefore + 2) << "a copy destroyed leaves the counts";
    // From here the wrapper no longer knows the objects, yet their counts must not fall. Both
    // sides are checked: empty lists and an empty lastFeature, and the ledger still at 1 and 2
    // above the start.
    part.resetState();
    EXPECT_EQ(part.detached, 1);
    EXPECT_EQ(part.storedPlanes.count() + part.namedFeatures.count() + part.storedFeatures.count(), 0u);
    EXPECT_FALSE(part.lastFeature);
    _bstr_t name;
    swPtrC<ISwFeature> feature;
    EXPECT_EQ(part.findStoredPlaneByName(mzComStringC("front"), name), 0);
    EXPECT_EQ(part.findNamedFeature(mzComStringC("swEnvItems"), name, feature), 0);
    EXPECT_EQ(part.isPlaneNameStored(_bstr_t(u"Front Plane")), 0);
    EXPECT_EQ(ledgerCount(front), frontBefore + 1) << "detached, not released";
    EXPECT_EQ(ledgerCount(comments), commentsBefore + 2);
    // Stored after the reset: released by the destructor, which does not reset again.
    part.storeNamedFeature(featureNamed(doc.p, u"Sensors").get(), mzComStringC("later"));
    EXPECT_EQ(ledgerCount(sensors), sensorsBefore + 1);
  }
  EXPECT_EQ(ledgerCount(sensors), sensorsBefore);
  EXPECT_EQ(ledgerCount(front), frontBefore + 1);
  {
    // This wrapper is not reset by hand, so its destructor detaches the Sensors reference and the
    // count stays 1 higher. The wrapper before it stored Sensors after its reset, and there the
    // count went back to the start value.
    swPartC part(neutralPart());
    part.storeNamedFeature(featureNamed(doc.p, u"Sensors").get(), mzComStringC("unreset"));
  }
  EXPECT_EQ(ledgerCount(sensors), sensorsBefore + 1) << "the destructor reset first";
}

// The assembly wrapper's reset detaches its components and document the same way.
TEST_F(swPartTest, TheAssemblysResetDetachesItsComponentsAndDocument) {
  heldC<ISwModelDoc> doc;
  openPart(doc);
  const metaObjectC neutral =
      metaObjectC::createFromString(mzComStringC("ASSEMBLY( NAME(\"frame\") )"), true, 0);
  const std::string name = "doc1";
  const long before = ledgerCount(name);
  {
    swAssemblyC assembly{m3dAsmC(neutral.getThis(), false)};
    // modelDoc.reset takes over a reference without adding one, so the AddRef supplies it and doc
    // keeps its own. With the one referenceTo adds for the component list, the ledger rises by 2.
    // The tests below pair AddRef and reset in the same way.
    doc.p->AddRef();
    assembly.modelDoc.reset(doc.p);
    ASSERT_TRUE(assembly.components.add(QuilCadWin::referenceTo(doc.p)));
    EXPECT_EQ(ledgerCount(name), before + 2);
  }
  EXPECT_EQ(ledgerCount(name), before + 2) << "reset by the destructor: detached, not released";
  {
    swAssemblyC assembly{m3dAsmC(neutral.getThis(), false)};
    // Resetting first sets detached, so the destructor releases the component added afterwards.
    // The count therefore stays at the 2 left by the first block instead of rising to 3.
    assembly.reset();
    ASSERT_TRUE(assembly.components.add(QuilCadWin::referenceTo(doc.p)));
    EXPECT_EQ(assembly.detached, 1);
  }
  EXPECT_EQ(ledgerCount(name), before + 2) << "after a reset the destructor releases";
}

}  // namespace

namespace {

const std::string namingFile =
    std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/naming.sldprt";

// Adds what the tests of the feature walks need: the journal as member names, and names read from
// features. A test calls swControl().reset() just before the step it examines, so that the journal
// holds the calls of that step alone.
class swPartWalkTest : public swPartTest {
 protected:
  // The members of the journal's calls in their order.
  std::vector<std::string> members() {
    std::vector<std::string> out;
    for (const swtest::journalCallS& call : journal()) out.push_back(call.member);
    return out;
  }
  // The names the loop over findOrCreateRefPlane (empty key and name, rememberAsLast 0) gives
  // until it answers 0.
  static std::vector<std::u16string> rememberPlanes(swPartC& part) {
    std::vector<std::u16string> names;
    // The loop relies on findOrCreateRefPlane passing over planes it has stored before. The limit
    // of 20 rounds ends the test if the method keeps answering 1.
    for (int guard = 0; guard < 20; ++guard) {
      // Created anew in each round, because the name is handed in as well as out and must go in
      // empty.
      _bstr_t name;
      if (!part.findOrCreateRefPlane(mzComStringC(""), name, 0)) break;
      names.push_back(swtest::text(name.GetBSTR()));
    }
    return names;
  }
  static std::u16string nameOf(const swPtrC<ISwFeature>& feature) {
    BSTR name = nullptr;
    (void)swcom::call(feature, &ISwFeature::GetName, &name);
    // The text is copied before the string is freed: a BSTR given out by a COM getter belongs to
    // the caller.
    const std::u16string out = swtest::text(name);
    SysFreeString(name);
    return out;
  }
};

using namesT = std::vector<std::u16string>;

TEST_F(swPartWalkTest, TheTemplatesPlanesAreRememberedInFeatureOrderOnceEach) {
  heldC<ISwModelDoc> doc;
  openPart(doc);
  swPartC part(neutralPart());
  _bstr_t name;
  // Without a document this method answers 0, whereas selectPlaneByName raises in the same state.
  EXPECT_EQ(part.findOrCreateRefPlane(mzComStringC(""), name, 0), 0) << "no modelDoc";
  doc.p->AddRef();
  part.modelDoc.reset(doc.p);
  EXPECT_EQ(rememberPlanes(part), (namesT{u"Front Plane", u"Top Plane", u"Right Plane"}));
  EXPECT_EQ(part.storedPlanes.count(), 3u);
  releaseOnDestruction(part);

  // From a lastFeature past every plane the second walk from the first feature finds them.
  swPartC later(neutralPart());
  doc.p->AddRef();
  later.modelDoc.reset(doc.p);
  later.lastFeature = featureNamed(doc.p, u"Origin");
  _bstr_t first;
  // With rememberAsLast 1 the plane found becomes lastFeature, here moving it back from Origin to
  // Front Plane. The loop after it passes 0 and yields the two other planes, as Front Plane is
  // already stored.
  ASSERT_EQ(later.findOrCreateRefPlane(mzComStringC("front"), first, 1), 1);
  EXPECT_EQ(swtest::text(first.GetBSTR()), u"Front Plane");
  EXPECT_EQ(nameOf(later.lastFeature), u"Front Plane");
  EXPECT_EQ(rememberPlanes(later), (namesT{u"Top Plane", u"Right Plane"}));
  releaseOnDestruction(later);
}

TEST_F(swPartWalkTest, APlaneThroughThreePointsIsNamedRememberedAndSelected) {
  heldC<ISwModelDoc> doc;
  openPart(doc);
  swPartC part(neutralPart());
  // The second and third arrays are offsets from the origin, not points. Origin (0, 0, 0.01) with
  // (1, 0, 0) and (0, 1, 0) spans the plane z = 0.01, as the match at the end confirms; with (1,
  // 0, 0) and (2, 0, 0) the three points are in one line.
  const double origin[3] = {0, 0, 0.01}, first[3] = {1, 0, 0}, second[3] = {0, 1, 0}, along[3] = {2, 0, 0};
  _bstr_t name(u"Datum A");
  EXPECT_THROW((void)part.selectPlaneByName(origin, first, second, mzComStringC("A"), name), _com_error)
      << "no modelDoc";
  doc.p->AddRef();
  part.modelDoc.reset(doc.p);
  (void)rememberPlanes(part);
  swtest::swControl().reset();
  // Points on one line: the document makes no plane, nothing is walked, the name stays.
  EXPECT_EQ(part.selectPlaneByName(origin, first, along, mzComStringC("A"), name), 0);
  EXPECT_EQ(members(), std::vector<std::string>{"CreatePlaneThroughThreePoints"});
  EXPECT_EQ(swtest::text(name.GetBSTR()), u"Datum A");

  swtest::swControl().reset();
  // The template's planes were remembered beforehand, so the new plane is the one the walk finds
  // not yet stored. Otherwise Front Plane would come first and could be taken for it.
  ASSERT_EQ(part.selectPlaneByName(origin, first, second, mzComStringC("A"), name), 1);
  const std::vector<std::string> calls = members();
  // Guards the iterator arithmetic below. The calls between the first and the last two depend on
  // how many features the walk passes, so they are not compared.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "CreatePlaneThroughThreePoints");
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"SelectByName", "DocumentCall168"}));
  _bstr_t found;
  ASSERT_EQ(part.findStoredPlaneByName(mzComStringC("A"), found), 1);
  EXPECT_EQ(swtest::text(found.GetBSTR()), u"Datum A");
  EXPECT_EQ(nameOf(part.lastFeature), u"Datum A");
  // The stored plane is also found by geometry: (5, 5, 0.01) is none of the three points used, but
  // lies on z = 0.01 and has the same normal.
  EXPECT_EQ(part.findStoredPlane(found, frame(0, 0, 1, 5, 5, 0.01)), 1);
  releaseOnDestruction(part);
}

TEST_F(swPartWalkTest, TheLastAxisIsNamedAndSelectedAndRememberedPlanesAreSelectedAgain) {
  heldC<ISwModelDoc> doc;
  openPart(doc, namingFile);
  swPartC part(neutralPart());
  swtest::swControl().reset();
  part.findRefAxis(_bstr_t(u"Hole Axis"));
  EXPECT_TRUE(journal().empty()) << "no modelDoc, no call";
  part.storePlane(planeNamed(doc.p, u"Front Plane").get(), mzComStringC("front"));
  // The two methods differ without a document: findRefAxis returns quietly, while
  // processStoredPlanes raises once there is a stored plane to select.
  EXPECT_THROW(part.processStoredPlanes(), _com_error) << "no modelDoc with a plane to select";
  doc.p->AddRef();
  part.modelDoc.reset(doc.p);
  swtest::swControl().reset();
  part.findRefAxis(_bstr_t(u"Hole Axis"));
  std::vector<std::string> calls = members();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
            (std::vector<std::string>{"SetName", "SelectByName", "DocumentCall167"}));
  EXPECT_EQ(nameOf(part.lastFeature), u"Hole Axis");
  // The document holds more than one axis. Finding Axis1 under its old name shows that the walk
  // went on to the last axis and did not rename the first one it met.
  EXPECT_TRUE(featureNamed(doc.p, u"Axis1")) << "the earlier axis keeps its name";
  swtest::swControl().reset();
  // One plane is stored, so one pair of calls is expected; nothing is searched or renamed again.
  part.processStoredPlanes();
  EXPECT_EQ(members(), (std::vector<std::string>{"SelectByName", "DocumentCall167"}));
  releaseOnDestruction(part);
}

TEST_F(swPartWalkTest, NewFeaturesAreNamedOnceFromLastFeatureOnAndNeverPlanesAxesOrThreads) {
  heldC<ISwModelDoc> doc;
  openPart(doc, namingFile);
  {
    // The template's features under "swEnvItems".
    swPartC part(neutralPart());
    // An empty name asks for the feature's own name, so this pass collects names without renaming
    // anything. That matters because the second wrapper works on the same document.
    _bstr_t none;
    swtest::swControl().reset();
    EXPECT_EQ(part.assignNameToNewFeature(mzComStringC("swEnvItems"), none, 0), 0);
    EXPECT_TRUE(journal().empty()) << "no modelDoc, no call";
    doc.p->AddRef();
    part.modelDoc.reset(doc.p);
    namesT names;
    for (int guard = 0; guard < 20; ++guard) {
      _bstr_t name;
      if (!part.assignNameToNewFeature(mzComStringC("swEnvItems"), name, 0)) break;
      names.push_back(swtest::text(name.GetBSTR()));
    }
    EXPECT_EQ(names, (namesT{u"Comments", u"Material", u"Boss-Extrude1", u"Cut-Extrude1"}));
    releaseOnDestruction(part);
  }
  swPartC part(neutralPart());
  doc.p->AddRef();
  part.modelDoc.reset(doc.p);
  // The builder's state after the template: "Material" named and last ("Comments" before it is
  // not named in this wrapper).
  part.storeNamedFeature(featureNamed(doc.p, u"Material").get(), mzComStringC("swEnvItems"));
  part.lastFeature = featureNamed(doc.p, u"Material");
  // A failed rename raises with the feature interface's identifier and stores nothing.
  swtest::swControl().addRule("SwFeature", "SetName", 1, static_cast<int32_t>(0x80040206));
  _bstr_t wanted(u"Base-1");
  try {
    (void)part.assignNameToNewFeature(mzComStringC("Boss"), wanted, 1);
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), static_cast<HRESULT>(0x80040206));
    EXPECT_TRUE(IsEqualIID(error.GUID(), ISwFeature::iid));
  }
  // Still the one entry for Material: the rename comes before the store, so a failed SetName
  // leaves the list as it was and the same call can be repeated below.
  EXPECT_EQ(part.namedFeatures.count(), 1u);
  swtest::swControl().reset();
  // Features before lastFeature ("Comments") are never considered; the builder's name is given.
  ASSERT_EQ(part.assignNameToNewFeature(mzComStringC("Boss"), wanted, 1), 1);
  EXPECT_EQ(nameOf(part.lastFeature), u"Base-1");
  _bstr_t own;
  // The empty name leaves Cut-Extrude1 as it is and hands that name out. Since lastFeature was
  // Base-1, the walk continues behind it; the next call finds nothing more, answers 0 and leaves
  // lastFeature on the cut.
  ASSERT_EQ(part.assignNameToNewFeature(mzComStringC("Cut"), own, 1), 1);
  EXPECT_EQ(swtest::text(own.GetBSTR()), u"Cut-Extrude1");
  _bstr_t after;
  EXPECT_EQ(part.assignNameToNewFeature(mzComStringC("More"), after, 1), 0);
  EXPECT_EQ(nameOf(part.lastFeature), u"Cut-Extrude1");
  _bstr_t stored;
  swPtrC<ISwFeature> feature;
  ASSERT_EQ(part.findNamedFeature(mzComStringC("Boss"), stored, feature), 1);
  EXPECT_EQ(swtest::text(stored.GetBSTR()), u"Base-1") << "the name read back after it was set";
  part.findRefAxis(_bstr_t(u"Hole Axis"));
  int32_t position = 0;
  // writeDocument wants a position, which openPart does not give for a file. Positions count from
  // 1, so 0 means not found yet, and the loop stops at the first open document with the same
  // pointer.
  for (int32_t k = 1; k <= swtest::swControl().documentCount() && !position; ++k) {
    heldC<ISwModelDoc> open;
    documentAt(k, open);
    if (open.p == doc.p) position = k;
  }
  const std::string file = at("named.sldprt");
  ASSERT_EQ(swtest::swControl().writeDocument(position, file.c_str()), 0);
  // Compares the whole document, so besides the new names Base-1 and Hole Axis it would also show
  // a feature that one of the earlier steps renamed by mistake.
  EXPECT_TRUE(cadtest::sameTreeAsFile(
      file, std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/named.sldprt"));
  releaseOnDestruction(part);
}

}  // namespace

namespace {

const std::string treeFile =
    std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/tree.sldprt";

using swPartTreeTest = swPartWalkTest;

std::u16string typeOf(const swPtrC<ISwFeature>& feature) {
  BSTR type = nullptr;
  (void)swcom::call(feature, &ISwFeature::GetTypeName, &type);
  const std::u16string out = swtest::text(type);
  SysFreeString(type);
  return out;
}

TEST_F(swPartTreeTest, AFeatureIsFoundByNameAmongTheTreesItemsAFeatureBeforeItsSubFeatures) {
  heldC<ISwModelDoc> doc;
  openPart(doc, treeFile);
  swPartC part(neutralPart());
  swPtrC<ISwFeature> feature;
  swtest::swControl().reset();
  EXPECT_EQ(part.findFeatureInTree(_bstr_t(u"Sketch1"), feature), 0);
  EXPECT_TRUE(journal().empty()) << "no modelDoc, no call";
  doc.p->AddRef();
  part.modelDoc.reset(doc.p);
  // Comments is none of the names searched for, so it can stand for the untouched out parameter in
  // the cases that find nothing.
  const swPtrC<ISwFeature> kept = featureNamed(doc.p, u"Comments");
  // The type tells which of two items with one name was found. "Shared" is both a sub-feature and
  // a later feature; ProfileFeature shows that the search goes down into a feature's sub-features
  // before it moves on to the next feature.
  struct caseS {
    const char* what;
    const char16_t* name;
    int32_t found;
    const char16_t* type;
  } const cases[] = {
      {"a feature", u"Boss-Extrude1", 1, u"Extrusion"},
      {"a sub-feature", u"Sketch1", 1, u"ProfileFeature"},
      {"a sub-feature before a later feature of its name", u"Shared", 1, u"ProfileFeature"},
      {"a later feature's sub-feature", u"Sketch2", 1, u"ProfileFeature"},
      {"a feature after sub-features", u"Cut-Extrude1", 1, u"Cut"},
      {"names compare with case", u"sketch1", 0, nullptr},
      {"an empty name", u"", 0, nullptr},
      {"no such name", u"Missing", 0, nullptr},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    // Set back in each round, so that a hit from the case before can't pass for the result of this
    // one.
    feature = kept;
    ASSERT_EQ(part.findFeatureInTree(_bstr_t(c.name), feature), c.found);
    if (c.found) {
      EXPECT_EQ(nameOf(feature), c.name);
      EXPECT_EQ(typeOf(feature), c.type);
    } else {
      EXPECT_EQ(feature.get(), kept.get()) << "the feature unchanged";
    }
  }
  // A search leaves every reference it took released: the ledger as it was.
  const auto ledger = [] {
    // The first call, with null and 0, asks for the length; the second fills the string.
    std::string all(static_cast<size_t>(swtest::swControl().ledger(nullptr, 0)), '\0');
    (void)swtest::swControl().ledger(all.data(), static_cast<int32_t>(all.size()));
    return all;
  };
  // The last case was a miss, so feature already holds kept here and the assignment below changes
  // no count. A difference between the two ledgers can then come from the search alone.
  const std::string before = ledger();
  feature = kept;
  EXPECT_EQ(part.findFeatureInTree(_bstr_t(u"Missing"), feature), 0);
  EXPECT_EQ(ledger(), before);
  // A failed step of the walk raises with the item interface's identifier.
  swtest::swControl().reset();
  // Cut-Extrude1 lies behind other items, so the search has to step with GetNext to reach it. The
  // rule names the feature class, but the error carries the tree item's identifier, since the walk
  // makes the step through that interface.
  swtest::swControl().addRule("SwFeature", "GetNext", 1, static_cast<int32_t>(0x80040207));
  try {
    (void)part.findFeatureInTree(_bstr_t(u"Cut-Extrude1"), feature);
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), static_cast<HRESULT>(0x80040207));
    EXPECT_TRUE(IsEqualIID(error.GUID(), ISwTreeItem::iid));
  }
  releaseOnDestruction(part);
}

TEST_F(swPartTreeTest, AFeatureMadeAtASelectedPlaneIsNamed) {
  heldC<ISwModelDoc> doc;
  openPart(doc, treeFile);
  swPartC part(neutralPart());
  EXPECT_THROW((void)part.createFeatureAtPlane(_bstr_t(u"Front Plane"), _bstr_t(u"Datum Folder")), _com_error)
      << "no modelDoc";
  doc.p->AddRef();
  part.modelDoc.reset(doc.p);
  // A name that selects no plane: the feature-creation object makes nothing, nothing is named.
  swtest::swControl().reset();
  // Boss-Extrude1 exists but is no plane. The creation is still tried and makes nothing, so the
  // method answers 0 and SetName is absent from the calls.
  EXPECT_EQ(part.createFeatureAtPlane(_bstr_t(u"Boss-Extrude1"), _bstr_t(u"Datum Folder")), 0);
  EXPECT_EQ(members(),
            (std::vector<std::string>{"SelectByName", "FeatureManager", "InsertFeatureTreeFolder2"}));
  // A failed creation raises with the feature-creation interface's identifier.
  swtest::swControl().reset();
  swtest::swControl().addRule("SwFeatureManager", "InsertFeatureTreeFolder2", 1,
                              static_cast<int32_t>(0x80040208));
  try {
    (void)part.createFeatureAtPlane(_bstr_t(u"Front Plane"), _bstr_t(u"Datum Folder"));
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), static_cast<HRESULT>(0x80040208));
    EXPECT_TRUE(IsEqualIID(error.GUID(), ISwFeatureManager::iid));
  }
  swtest::swControl().reset();
  // On success SetName follows as the fourth call. The folder is then looked up in the document's
  // tree, because the method adds nothing to the wrapper's own lists and the stored lookups would
  // not find it.
  ASSERT_EQ(part.createFeatureAtPlane(_bstr_t(u"Front Plane"), _bstr_t(u"Datum Folder")), 1);
  EXPECT_EQ(members(), (std::vector<std::string>{"SelectByName", "FeatureManager", "InsertFeatureTreeFolder2",
                                                 "SetName"}));
  swPtrC<ISwFeature> folder;
  ASSERT_EQ(part.findFeatureInTree(_bstr_t(u"Datum Folder"), folder), 1);
  EXPECT_EQ(typeOf(folder), u"FtrFolder");
  EXPECT_EQ(part.namedFeatures.count(), 0u) << "nothing remembered";
  EXPECT_EQ(part.storedPlanes.count(), 0u);
  const std::string file = at("folder.sldprt");
  ASSERT_EQ(swtest::swControl().writeDocument(1, file.c_str()), 0);
  EXPECT_TRUE(cadtest::sameTreeAsFile(
      file, std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/folder.sldprt"));
  releaseOnDestruction(part);
}

}  // namespace
