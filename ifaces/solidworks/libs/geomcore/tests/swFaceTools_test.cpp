// Face naming by surface type, the planar face at a point and normal, and the edges through a
// point, against the SolidWorks stand-in's fixture solids; names are read back from the written
// document file.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "QuilCadSystem/coreLoader.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "cad/automation/autoValue.h"
#include "quilcore/quilcoreLogControl.h"
#include "solidworks/swFaceTools.h"
#include "solidworks/swPart.h"
#include "swLinkTestSupport.h"

namespace {

using swcom::swPtrC;
using swtest::heldC;

// The arguments of one attachSolid call. An empty owner gives a solid of the document itself,
// while a text such as "features.1" ties it to a feature. For a block, values holds three sizes
// and optionally an offset: 10, 20, 30, 5, 0, 0 spans x from 5 to 15. For a cylinder they are
// radius and height, again with an optional offset.
struct solidS {
  std::string owner;
  std::string shape;
  std::vector<double> values;
};

// The document under test is held twice: position_ addresses it in swControl() for attaching
// solids and writing, doc_ is the interface given to the code under test. Both have to mean the
// same document, or writtenIs would compare a file that nameFaces never touched. Expected faces
// and edges are fetched through the document's own interfaces and compared by object identity.
class swFaceToolsTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    solidWorksTest::SetUp();
    // Checked before neutral_ is created from text; a fatal failure in SetUp keeps the test body
    // from running.
    ASSERT_NE(getMetaTreeApi(), nullptr) << "the tree store of the installation";
    neutral_ = metaObjectC::createFromString(mzComStringC("PART( NAME(\"bolt\") )"), true, 0);
    ASSERT_TRUE(neutral_.isValidObj());
  }
  // A new part (or assembly) with the solids attached.
  void documentWith(const std::vector<solidS>& solids, const char* templateName = "part.prtdot") {
    position_ = swtest::swControl().newDocument(templateName);
    ASSERT_GT(position_, 0);
    for (const solidS& solid : solids)
      ASSERT_EQ(
          swtest::swControl().attachSolid(position_, solid.owner.c_str(), solid.shape.c_str(),
                                          solid.values.data(), static_cast<int32_t>(solid.values.size())),
          0)
          << solid.shape;
    documentAt(position_, doc_);
  }
  ::testing::AssertionResult writtenIs(const std::string& fixture) {
    // Names are judged from the saved file and not from the live objects, so a name that was set
    // but not written counts as a failure.
    const std::string file = at("written.sldprt");
    if (swtest::swControl().writeDocument(position_, file.c_str()) != 0)
      return ::testing::AssertionFailure() << "not written";
    return cadtest::sameTreeAsFile(
        file, std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/" + fixture);
  }
  // Names the faces through a part wrapper on the document.
  void nameFaces() {
    // The wrapper's modelDoc takes over a reference without adding one, so the AddRef below gives
    // it its own. Without that, the wrapper's release would use up the reference doc_ still holds.
    swPartC part(m3dPartC(neutral_.getThis(), false));
    part.modelDoc = swPtrC<ISwModelDoc>(doc_.p);
    doc_.p->AddRef();
    EXPECT_NO_THROW(part.nameFacesByType());
    part.detached = 1;
  }
  // The body's faces and edges by the document's part interface.
  std::vector<swPtrC<ISwBody>> bodies() {
    heldC<ISwPartDoc> part;
    EXPECT_EQ(doc_->QueryInterface(ISwPartDoc::iid, reinterpret_cast<void**>(part.out())), S_OK);
    _variant_t all;
    EXPECT_EQ(part->GetBodies2(0, &all), S_OK);
    return objects<ISwBody>(all);
  }
  template <class I>
  static std::vector<swPtrC<I>> objects(const VARIANT& all) {
    // The bounds start as 0 and -1, so if they cannot be read, as with an answer that holds no
    // array, the loop does not run and the list is empty.
    std::vector<swPtrC<I>> out;
    LONG low = 0, high = -1;
    (void)SafeArrayGetLBound(all.parray, 1, &low);
    (void)SafeArrayGetUBound(all.parray, 1, &high);
    for (LONG k = low; k <= high; ++k) {
      IDispatch* object = nullptr;
      EXPECT_EQ(SafeArrayGetElement(all.parray, &k, &object), S_OK);
      // Takes over the reference SafeArrayGetElement added; queryAs obtains a separate one for the
      // typed pointer, so nothing leaks when held goes out of scope.
      const swPtrC<IDispatch> held(object);
      out.push_back(swcom::queryAs<I>(held.get()));
    }
    return out;
  }
  // Follows the GetFirstFace and GetNextFace chain until it answers null. The tests index into
  // this order: for a block, 1 is the top and 2 the front.
  std::vector<swPtrC<ISwFace>> faces(size_t body) {
    std::vector<swPtrC<ISwFace>> out;
    ISwFace* face = nullptr;
    EXPECT_EQ(bodies().at(body)->GetFirstFace(&face), S_OK);
    for (swPtrC<ISwFace> held(face); held;) {
      out.push_back(held);
      ISwFace* next = nullptr;
      EXPECT_EQ(held->GetNextFace(&next), S_OK);
      // Takes over the reference from GetNextFace and drops the cursor's old one; the copy already
      // in out keeps the visited face alive.
      held = swPtrC<ISwFace>(next);
    }
    return out;
  }
  std::vector<swPtrC<ISwEdge>> edges(size_t body) {
    _variant_t all;
    EXPECT_EQ(bodies().at(body)->GetEdges(&all), S_OK);
    return objects<ISwEdge>(all);
  }
  size_t callsOf(const std::string& member) {
    size_t n = 0;
    for (const swtest::journalCallS& call : journal()) n += call.member == member;
    return n;
  }
  // Two interface pointers to one COM object may differ, but its IUnknown pointer is always the
  // same, so that is what gets compared. Two null pointers count as equal.
  static bool same(IUnknown* a, IUnknown* b) {
    IUnknown *x = nullptr, *y = nullptr;
    if (a) (void)a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&x));
    if (b) (void)b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&y));
    const bool equal = x == y;
    if (x) x->Release();
    if (y) y->Release();
    return equal;
  }
  swPtrC<ISwFeature> firstFeature() {
    ISwFeature* first = nullptr;
    EXPECT_EQ(doc_->FirstFeature(&first), S_OK);
    return swPtrC<ISwFeature>(first);
  }

  metaObjectC neutral_;
  int32_t position_ = 0;
  heldC<ISwModelDoc> doc_;
};

TEST_F(swFaceToolsTest, FacesAreNamedByTheirSurfaceTypeInTestOrderWithCountersAcrossBodies) {
  // Each set of solids has a file with the expected names. The plain block and "block offset"
  // share one, so they must be named identically. The last row has no solid and checks that naming
  // then passes without an error.
  const struct {
    std::vector<solidS> solids;
    const char* fixture;
  } rows[] = {
      {{{"", "block", {10, 20, 30}}}, "names-block.sldprt"},
      {{{"", "cylinder", {5, 10}}}, "names-cylinder.sldprt"},
      {{{"", "cylinder from=2", {5, 10}}}, "names-mantle-first.sldprt"},
      {{{"", "cone", {4, 2, 6}}}, "names-cone.sldprt"},
      {{{"", "block", {10, 20, 30}}, {"", "cylinder", {5, 10, 50, 0, 0}}}, "names-two-bodies.sldprt"},
      // Planar and offset: the planar test comes first.
      {{{"", "block offset", {10, 20, 30}}}, "names-block.sldprt"},
      {{}, "names-none.sldprt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    swtest::swControl().closeDocuments();
    documentWith(row.solids);
    nameFaces();
    EXPECT_TRUE(writtenIs(row.fixture));
    // doc_ outlives the row, so its reference is given back by hand. Setting it to null keeps the
    // holder from releasing it a second time.
    doc_.p->Release();
    doc_.p = nullptr;
  }
}

TEST_F(swFaceToolsTest, AFailureAtTheFourthFaceKeepsTheThreeNamesAndReachesNoCaller) {
  documentWith({{"", "block", {10, 20, 30}}});
  // Makes the fourth GetSurface call fail. Three of the block's six faces are named by then, hence
  // three SetEntityName calls; nameFaces itself checks that no exception gets out.
  swtest::swControl().addRule("SwFace", "GetSurface", 4, static_cast<int32_t>(E_FAIL));
  nameFaces();
  EXPECT_EQ(callsOf("SetEntityName"), 3u);
  EXPECT_TRUE(writtenIs("names-three.sldprt"));
  // Without a document: nothing named, nothing raised.
  swPartC part(m3dPartC(neutral_.getThis(), false));
  // modelDoc was never set on this wrapper, so naming has to cope with an empty document pointer.
  EXPECT_NO_THROW(part.nameFacesByType());
}

TEST_F(swFaceToolsTest, APlanarFaceIsFoundByPointAndNormalAsATable) {
  // Two blocks whose tops lie on one plane and overlap from x 5 to 10.
  documentWith({{"", "block", {10, 20, 30}}, {"", "block", {10, 20, 30, 5, 0, 0}}});
  const swPtrC<ISwFace> firstTop = faces(0)[1], firstFront = faces(0)[2];
  // The offsets 1e-7 and 1e-5 enclose the distance bound from both sides. The slanted normal still
  // has unit length, as 0.9999 squared plus 0.0141386 squared is about 1, but it leans roughly 0.8
  // degrees from the front's normal, and that is already too much.
  const struct {
    double point[3], normal[3];
    int32_t found;
    ISwFace* face;
  } rows[] = {
      {{2, 10, 30}, {0, 0, 1}, 1, firstTop.get()},
      {{2, 10, 30}, {0, 0, -1}, 0, nullptr},
      {{2, 10, 30 + 1e-5}, {0, 0, 1}, 0, nullptr},
      // Off by less than the distance bound: projected, then found.
      {{2, 10, 30 + 1e-7}, {0, 0, 1}, 1, firstTop.get()},
      // On both tops: the first body's. The surface asked is the whole plane, so a point on the
      // second top only, or beyond both, is still the first body's.
      {{7, 10, 30}, {0, 0, 1}, 1, firstTop.get()},
      {{13, 10, 30}, {0, 0, 1}, 1, firstTop.get()},
      {{40, 10, 30}, {0, 0, 1}, 1, firstTop.get()},
      {{2, 0, 5}, {0, -1, 0}, 1, firstFront.get()},
      // A normal a little off the face's.
      {{2, 0, 5}, {0, -0.9999, 0.0141386}, 0, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.point[0] + row.point[2] + row.normal[2]);
    // Starts out holding a face on purpose: a search that walks the bodies and finds nothing must
    // leave null here, which an empty pointer at the start could not show.
    swPtrC<ISwFace> face = firstFront;
    EXPECT_EQ(getPlanarFaceFromPointAndNormal(doc_.p, row.point, row.normal, face), row.found);
    if (row.found) {
      EXPECT_TRUE(same(face.get(), row.face));
    } else {
      EXPECT_FALSE(face) << "the walked cursor";
    }
  }
}

TEST_F(swFaceToolsTest, ThePlanarFaceSearchIsTracedUnderItsName) {
  documentWith({{"", "block", {10, 20, 30}}});
  void* slot = nullptr;
  // The log control is reached by name: slot receives the address of a function, and calling that
  // function yields the table used below.
  ASSERT_TRUE(getCoreProcAddress("quilcoreLogControl", &slot) && slot) << "the core stand-in's log control";
  const quilcoreLogControlS* log = reinterpret_cast<quilcoreLogControlF>(slot)();
  // The process id keeps test processes running at the same time from writing to one log.
  const std::string path = testing::TempDir() + "/swFaceTools_trace-" + std::to_string(getpid()) + ".log";
  // Removes a leftover file, whose old lines could otherwise satisfy the count.
  std::remove(path.c_str());
  ASSERT_TRUE(log->setOutputFile(path.c_str()));
  log->setTracing(true);
  const double point[3] = {2, 10, 30}, up[3] = {0, 0, 1};
  swPtrC<ISwFace> face;
  EXPECT_EQ(getPlanarFaceFromPointAndNormal(doc_.p, point, up, face), 1);
  log->reset();
  std::ifstream in(path);
  // Counts lines that begin with the trace mark and contain the function's name; rfind with
  // position 0 tests only the start of the line.
  size_t entries = 0;
  for (std::string line; std::getline(in, line);)
    entries +=
        line.rfind("[trace]", 0) == 0 && line.find("getPlanarFaceFromPointAndNormal") != std::string::npos;
  EXPECT_GE(entries, 1u);
  std::remove(path.c_str());
}

// Two ways to end early, both leaving the caller's face untouched, unlike a completed search
// without a hit, which clears it.
TEST_F(swFaceToolsTest, WithoutBodiesOrAfterACountAbove50TheFaceIsAsGivenAndLaterBodiesAreNotAsked) {
  documentWith({});
  heldC<ISwModelDoc> other;
  const int32_t at = swtest::swControl().newDocument("part.prtdot");
  ASSERT_EQ(swtest::swControl().attachSolid(at, "", "block", std::vector<double>{1, 2, 3}.data(), 3), 0);
  documentAt(at, other);
  heldC<ISwPartDoc> part;
  ASSERT_EQ(other->QueryInterface(ISwPartDoc::iid, reinterpret_cast<void**>(part.out())), S_OK);
  _variant_t all;
  ASSERT_EQ(part->GetBodies2(0, &all), S_OK);
  ISwFace* given = nullptr;
  ASSERT_EQ(objects<ISwBody>(all)[0]->GetFirstFace(&given), S_OK);
  const double point[3] = {0, 0, 0}, up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  // Takes over the reference from GetFirstFace, so given remains valid for the comparisons as long
  // as face is not replaced.
  swPtrC<ISwFace> face(given);
  // Point and normal would fit the bottom of the block in the other document, but doc_ has no body
  // to search.
  EXPECT_EQ(getPlanarFaceFromPointAndNormal(doc_.p, point, down, face), 0);
  EXPECT_EQ(face.get(), given);
  // A first body of 51: the second, whose top would match, is not asked.
  doc_.p->Release();
  doc_.p = nullptr;
  documentAt(at, doc_);
  // The second block is 3 high and shifted by 10 in z, so its top lies at z 13, where the point
  // top is placed.
  ASSERT_EQ(
      swtest::swControl().attachSolid(at, "", "block", std::vector<double>{1, 2, 3, 0, 0, 10}.data(), 6), 0);
  swtest::swControl().reset();
  // Set after the reset, which would have removed it. The first body now claims 51 faces, one
  // above the limit.
  swtest::swControl().addResultRule("SwBody", "GetFaceCount", 1, 51);
  const double top[3] = {0.5, 0.5, 13};
  EXPECT_EQ(getPlanarFaceFromPointAndNormal(doc_.p, top, up, face), 0);
  EXPECT_EQ(face.get(), given);
  // A single count and no face fetched: the search ended at the first body instead of going on to
  // the next.
  EXPECT_EQ(callsOf("GetFaceCount"), 1u);
  EXPECT_EQ(callsOf("GetFirstFace"), 0u);
  swtest::swControl().reset();
  // With the rule gone the same query succeeds, so the miss above was due to the count alone.
  EXPECT_EQ(getPlanarFaceFromPointAndNormal(doc_.p, top, up, face), 1);
}

TEST_F(swFaceToolsTest, AShortNormalOrPlaneAnswerRaisesInvalidArgumentAndANullDocumentThePointerError) {
  documentWith({{"", "block", {10, 20, 30}}});
  const double point[3] = {2, 10, 30}, up[3] = {0, 0, 1};
  const double two[2] = {0, 0};
  for (const char* cls : {"SwFace", "SwSurface"}) {
    swtest::swControl().reset();
    // The third letter picks the call to shorten: "SwFace" has F there and gets a short GetNormal,
    // "SwSurface" has S and gets a short GetPlaneParams. Two values cannot fill the three
    // coordinates of a normal.
    swtest::swControl().addArrayResultRule(cls, cls[2] == 'F' ? "GetNormal" : "GetPlaneParams", 0, two, 2);
    swPtrC<ISwFace> face;
    try {
      (void)getPlanarFaceFromPointAndNormal(doc_.p, point, up, face);
      ADD_FAILURE() << cls << ": nothing raised";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), E_INVALIDARG) << cls;
    }
  }
  // Drops the last rule, so the error below can only come from the null document.
  swtest::swControl().reset();
  swPtrC<ISwFace> face;
  try {
    (void)getPlanarFaceFromPointAndNormal(nullptr, point, up, face);
    ADD_FAILURE() << "nothing raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

TEST_F(swFaceToolsTest, AnAssemblyGivesNoEdgeWithoutABodyQueryAndAVertexGivesTheFirstEdgeInOrder) {
  documentWith({}, "assembly.asmdot");
  swPtrC<ISwEdge> edge;
  const double corner[3] = {10, 20, 30};
  swtest::swControl().reset();
  getEdgeThroughPoint(edge, doc_.p, corner);
  EXPECT_FALSE(edge);
  const std::vector<swtest::journalCallS> calls = journal();
  // GetType is the only call made: an assembly is turned away by its type before any body is asked
  // for.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].member, "GetType");
  swtest::swControl().closeDocuments();
  // The order matters: the cylinder becomes body 0 and the block body 1, so the cylinder's edges
  // are asked before the block's.
  documentWith({{"", "cylinder", {1, 1, 50, 50, 50}}, {"", "block", {10, 20, 30}}});
  // The first edge of the block (the cylinder's rims lie far) that meets the corner.
  const std::vector<swPtrC<ISwEdge>> lines = edges(1);
  // The size of the list stands for "not found" and also keeps the loop going until the first hit.
  size_t first = lines.size();
  for (size_t k = 0; k < lines.size() && first == lines.size(); ++k) {
    _variant_t on;
    ASSERT_EQ(lines[k]->GetClosestPointOn(corner[0], corner[1], corner[2], &on), S_OK);
    const std::vector<double> p = cadauto::doublesOf(on);
    // An exact zero can be asked for because the corner has whole coordinates, which a double
    // holds without rounding.
    if (std::hypot(p[0] - 10, p[1] - 20, p[2] - 30) == 0) first = k;
  }
  ASSERT_LT(first, lines.size());
  getEdgeThroughPoint(edge, doc_.p, corner);
  EXPECT_TRUE(same(edge.get(), lines[first].get()));
  // The first edge's nearest-point call fails, or answers two values: the next edge at the corner.
  size_t next = first + 1;
  for (; next < lines.size(); ++next) {
    _variant_t on;
    ASSERT_EQ(lines[next]->GetClosestPointOn(corner[0], corner[1], corner[2], &on), S_OK);
    const std::vector<double> p = cadauto::doublesOf(on);
    if (std::hypot(p[0] - 10, p[1] - 20, p[2] - 30) == 0) break;
  }
  ASSERT_LT(next, lines.size());
  // Calls are counted from 1 over both bodies. If the block's edge 0 is the first at the corner,
  // its call is 2 + 0 + 1 = 3.
  const int32_t call = static_cast<int32_t>(2 + first + 1);  // after the cylinder's two rims
  const double two[2] = {10, 20};
  for (int failure = 0; failure < 2; ++failure) {
    // Also restarts the call count, which the probing above and the previous round have advanced;
    // otherwise the rule would hit the wrong edge.
    swtest::swControl().reset();
    if (failure == 0) {
      swtest::swControl().addRule("SwEdge", "GetClosestPointOn", call, static_cast<int32_t>(E_FAIL));
    } else {
      swtest::swControl().addArrayResultRule("SwEdge", "GetClosestPointOn", call, two, 2);
    }
    // edge still holds the result of the previous search, so the comparison also shows that it is
    // replaced.
    getEdgeThroughPoint(edge, doc_.p, corner);
    EXPECT_TRUE(same(edge.get(), lines[next].get())) << failure;
  }
}

TEST_F(swFaceToolsTest, ThePartSearchTakes1eMinus7AndTheFeatureSearchStrictlyBelow1eMinus6) {
  documentWith({});
  // The block is the first feature's solid.
  ASSERT_EQ(swtest::swControl().attachSolid(position_, "features.1", "block",
                                            std::vector<double>{10, 20, 30}.data(), 3),
            0);
  // The points lie beside the middle of the block's edge along x, so the distance is simply the
  // size of y. At 5e-8 both searches accept; 5e-7 is too far for the part search but not for the
  // feature search; exactly 1e-6 is refused by both, since the feature bound is exclusive.
  const struct {
    double point[3];
    bool part, feature;
  } rows[] = {
      {{5, 0, 0}, true, true},       {{5, -5e-8, 0}, true, true},   {{5, -5e-7, 0}, false, true},
      {{5, -1e-6, 0}, false, false}, {{5, -2e-6, 0}, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.point[1]);
    swPtrC<ISwEdge> edge;
    getEdgeThroughPoint(edge, doc_.p, row.point);
    EXPECT_EQ(static_cast<bool>(edge), row.part);
    const swPtrC<ISwEdge> onFeature = findFeatureEdgeAtPoint(firstFeature(), row.point);
    EXPECT_EQ(static_cast<bool>(onFeature), row.feature);
    // When both searches answer, they must give the same edge object, although one goes through
    // the bodies and the other through the feature's faces.
    if (edge && onFeature) {
      EXPECT_TRUE(same(edge.get(), onFeature.get()));
    }
  }
}

TEST_F(swFaceToolsTest, TheFeatureSearchPassesOverAFailedEdgeAndEndsQuietlyOnOtherErrors) {
  documentWith({});
  ASSERT_EQ(swtest::swControl().attachSolid(position_, "features.1", "cylinder",
                                            std::vector<double>{5, 10}.data(), 2),
            0);
  // The bottom end's rim, met first through the bottom face; failing, the mantle's meets it again.
  const double onRim[3] = {5, 0, 0};
  swtest::swControl().reset();
  swtest::swControl().addRule("SwEdge", "GetClosestPointOn", 1, static_cast<int32_t>(E_FAIL));
  const swPtrC<ISwEdge> found = findFeatureEdgeAtPoint(firstFeature(), onRim);
  ASSERT_TRUE(found);
  EXPECT_TRUE(same(found.get(), edges(0)[0].get()));
  // The first call fails on the bottom rim, the second meets the other rim 10 away, and the third
  // meets the bottom rim again and succeeds. Fetching edges(0) for the comparison does not add to
  // this count.
  EXPECT_EQ(callsOf("GetClosestPointOn"), 3u);
  // The face list fails, the feature is null, the feature has no faces: nothing, nothing raised.
  swtest::swControl().reset();
  swtest::swControl().addRule("SwFeature", "GetFaces", 1, static_cast<int32_t>(E_FAIL));
  EXPECT_FALSE(findFeatureEdgeAtPoint(firstFeature(), onRim));
  swtest::swControl().reset();
  EXPECT_FALSE(findFeatureEdgeAtPoint(swPtrC<ISwFeature>(), onRim));
  ISwFeature* next = nullptr;
  // The solid belongs to the first feature only, so the next one has no faces. The GetFaces rule
  // was removed by the reset above, so the empty result is the feature's own.
  ASSERT_EQ(firstFeature()->GetNextFeature(&next), S_OK);
  EXPECT_FALSE(findFeatureEdgeAtPoint(swPtrC<ISwFeature>(next), onRim));
}

}  // namespace
