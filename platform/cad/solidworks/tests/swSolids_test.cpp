// The fixture solids of the SolidWorks stand-in against hand values: a block's planar faces and
// their parameters, nearest points on faces and edges, a cylinder's mantle and rims, a washer's
// rims, a cone's mantle, the point answer of surfaces, selection by ray, and injected failures.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "cad/automation/autoValue.h"
#include "solidWorksTest.h"

namespace swtest {
namespace {

// A counted handle for an interface pointer, so that faces, edges and curves can be kept in
// vectors and returned from helpers.
template <class I>
using sharedT = std::shared_ptr<I>;

// Takes over the one reference the caller already holds and adds none, so a raw pointer may be
// passed here once per reference. Null is allowed: the shared_ptr then tests false, but it still
// runs its deleter at the end, which is why the deleter checks for null.
template <class I>
sharedT<I> shared(I* object) {
  return sharedT<I>(object, [](I* held) {
    if (held) held->Release();
  });
}

using vec3 = std::array<double, 3>;

::testing::AssertionResult near3(const std::vector<double>& got, const vec3& want, double within = 1e-12) {
  // Longer answers are accepted and only their first three values compared, which lets a test pass
  // a whole parameter array whose leading triple is the point or normal. A shorter answer is a
  // failure instead of a read past the end.
  if (got.size() < 3) return ::testing::AssertionFailure() << got.size() << " values";
  // The comparison is written as a negated "within", so that a NaN, for which every comparison is
  // false, counts as a mismatch.
  for (size_t k = 0; k < 3; ++k)
    if (!(std::fabs(got[k] - want[k]) <= within))
      return ::testing::AssertionFailure()
             << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") is not (" << want[0] << ", "
             << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

// Builds a part from named solids and keeps its document, part interface and bodies for the test.
// The helpers address a body by its index in bodies_ and ask for faces and edges anew on each
// call, so partWith has to run before them.
class swSolidsTest : public solidWorksTest {
 protected:
  // A new part with the solids attached to it.
  void partWith(const std::vector<std::pair<std::string, std::vector<double>>>& solids) {
    position_ = newPart();
    // The ASSERT macros need a function returning void, so partWith hands its results on through
    // the members, while the helpers that return a value use EXPECT.
    ASSERT_GT(position_, 0);
    // The order of the solids becomes the order of the bodies the tests index. All are attached
    // before the bodies are read below, since bodies_ is filled once and does not follow later
    // changes.
    for (const auto& [shape, values] : solids)
      ASSERT_EQ(swControl().attachSolid(position_, "", shape.c_str(), values.data(),
                                        static_cast<int32_t>(values.size())),
                0)
          << shape;
    document(position_, doc_);
    ASSERT_EQ(doc_->QueryInterface(ISwPartDoc::iid, reinterpret_cast<void**>(part_.out())), S_OK);
    _variant_t bodies;
    ASSERT_EQ(part_->GetBodies2(0, &bodies), S_OK);
    bodies_ = objectsOf<ISwBody>(bodies);
  }
  // Follows the body's chain of faces from the first until a null next face. The order of the
  // chain matters, because tests pick faces by index, such as 1 for a block's top.
  std::vector<sharedT<ISwFace>> faces(size_t body) {
    std::vector<sharedT<ISwFace>> out;
    ISwFace* face = nullptr;
    EXPECT_EQ(bodies_.at(body)->GetFirstFace(&face), S_OK);
    while (face) {
      // The vector takes the reference before the next face is asked for, so the face stays alive
      // during that call and is released even if the chain ends early.
      out.push_back(shared(face));
      ISwFace* next = nullptr;
      EXPECT_EQ(face->GetNextFace(&next), S_OK);
      face = next;
    }
    return out;
  }
  std::vector<sharedT<ISwEdge>> edges(size_t body) {
    _variant_t all;
    EXPECT_EQ(bodies_.at(body)->GetEdges(&all), S_OK);
    return objectsOf<ISwEdge>(all);
  }
  // GetSurface gives a general IDispatch. QueryInterface adds a reference for the typed pointer,
  // so the first one is released here and the typed one passes to the result. Without a surface
  // the result is null.
  static sharedT<ISwSurface> surfaceOf(ISwFace* face) {
    IDispatch* surface = nullptr;
    EXPECT_EQ(face->GetSurface(&surface), S_OK);
    ISwSurface* typed = nullptr;
    if (surface) {
      EXPECT_EQ(surface->QueryInterface(ISwSurface::iid, reinterpret_cast<void**>(&typed)), S_OK);
      surface->Release();
    }
    return shared(typed);
  }
  static sharedT<ISwCurve> curveOf(ISwEdge* edge) {
    ISwCurve* curve = nullptr;
    EXPECT_EQ(edge->GetCurve(&curve), S_OK);
    return shared(curve);
  }
  static std::vector<double> numbers(const VARIANT& value) { return cadauto::doublesOf(value); }
  // Takes the question as a pointer to member, so one helper serves IsPlane, IsCylinder, IsCone
  // and IsOffset. The flag starts false, so a call that writes nothing reads as no.
  static bool flag(HRESULT (ISwSurface::*test)(VARIANT_BOOL*), ISwSurface* surface) {
    VARIANT_BOOL is = VARIANT_FALSE;
    EXPECT_EQ((surface->*test)(&is), S_OK);
    return is != VARIANT_FALSE;
  }
  // A template because faces and edges both offer GetClosestPointOn with the same arguments; the
  // point is the first three values of the answer.
  template <class I>
  static std::vector<double> nearestOn(I* object, const vec3& p) {
    _variant_t answer;
    EXPECT_EQ(object->GetClosestPointOn(p[0], p[1], p[2], &answer), S_OK);
    return numbers(answer);
  }
  // The edges' nearest point to p that lies nearest.
  std::vector<double> nearestOfEdges(size_t body, const vec3& p) {
    std::vector<double> best;
    // Starting at infinity lets the first edge win. On a tie the earlier edge stays, which does no
    // harm at a corner: the three edges meeting there all answer the same point.
    double distance = HUGE_VAL;
    for (const auto& edge : edges(body)) {
      const std::vector<double> on = nearestOn(edge.get(), p);
      const double d = std::hypot(on[0] - p[0], on[1] - p[1], on[2] - p[2]);
      if (d < distance) {
        distance = d;
        best = on;
      }
    }
    return best;
  }

  // The number under which the control table knows the part; 0 until partWith has made one.
  int32_t position_ = 0;
  heldC<ISwModelDoc> doc_;
  heldC<ISwPartDoc> part_;
  // The bodies as they were when partWith ended. A test that attaches a solid afterwards has to
  // ask part_ again.
  std::vector<sharedT<ISwBody>> bodies_;
};

TEST_F(swSolidsTest, ABlocksSixPlanarFacesAnswerOutwardNormalsAndTheirPlanesNormalThenPoint) {
  partWith({{"block", {10, 20, 30}}});
  ASSERT_EQ(bodies_.size(), 1u);
  const std::vector<sharedT<ISwFace>> all = faces(0);
  ASSERT_EQ(all.size(), 6u);
  LONG count = 0;
  ASSERT_EQ(bodies_[0]->GetFaceCount(&count), S_OK);
  EXPECT_EQ(count, 6);
  // Bottom, top, front, back, left, right: the normal and the plane's offset along it.
  const struct {
    vec3 normal;
    double offset;
  } expected[6] = {{{0, 0, -1}, 0}, {{0, 0, 1}, 30}, {{0, -1, 0}, 0},
                   {{0, 1, 0}, 20}, {{-1, 0, 0}, 0}, {{1, 0, 0}, 10}};
  // The index goes into the trace, so a failure tells which of the six faces it came from.
  for (size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    _variant_t normal, parameters;
    ASSERT_EQ(all[k]->GetNormal(&normal), S_OK);
    EXPECT_TRUE(near3(numbers(normal), expected[k].normal));
    const sharedT<ISwSurface> surface = surfaceOf(all[k].get());
    ASSERT_TRUE(surface);
    EXPECT_TRUE(flag(&ISwSurface::IsPlane, surface.get()));
    EXPECT_FALSE(flag(&ISwSurface::IsCylinder, surface.get()));
    EXPECT_FALSE(flag(&ISwSurface::IsCone, surface.get()));
    EXPECT_FALSE(flag(&ISwSurface::IsOffset, surface.get()));
    ASSERT_EQ(surface->GetPlaneParams(&parameters), S_OK);
    const std::vector<double> p = numbers(parameters);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_TRUE(near3(p, expected[k].normal));
    const vec3& n = expected[k].normal;
    // A plane may name any of its points, so the point itself is not fixed; its distance along the
    // normal is. For the back face the normal (0, 1, 0) leaves p[4], which must be 20.
    EXPECT_NEAR(n[0] * p[3] + n[1] * p[4] + n[2] * p[5], expected[k].offset, 1e-12);
    VARIANT_BOOL reversed = VARIANT_TRUE;
    ASSERT_EQ(all[k]->GetSenseReversed(&reversed), S_OK);
    EXPECT_EQ(reversed, VARIANT_FALSE);
    // Asking a plane for cylinder parameters is no error: the status is S_OK and the value stays
    // empty, so callers have to look at the value.
    _variant_t cylinder;
    ASSERT_EQ(surface->GetCylinderParams(&cylinder), S_OK);
    EXPECT_EQ(cylinder.vt, VT_EMPTY);
  }
}

TEST_F(swSolidsTest, NearestPointsOnABlocksFacesAndEdgesAndEachEdgesTwoFacesHoldIt) {
  partWith({{"block", {10, 20, 30}}});
  const std::vector<sharedT<ISwFace>> all = faces(0);
  // The top face: above it, beside it, past a corner.
  const struct {
    vec3 from, on;
  } top[] = {{{5, 10, 40}, {5, 10, 30}}, {{-5, 10, 40}, {0, 10, 30}}, {{12, 25, 29}, {10, 20, 30}}};
  for (const auto& row : top) EXPECT_TRUE(near3(nearestOn(all[1].get(), row.from), row.on));
  // Over all edges: along an edge, beside a vertical one, past a corner.
  const struct {
    vec3 from, on;
  } edge[] = {{{5, -3, -4}, {5, 0, 0}}, {{-1, -1, 15}, {0, 0, 15}}, {{12, 25, 35}, {10, 20, 30}}};
  for (const auto& row : edge) EXPECT_TRUE(near3(nearestOfEdges(0, row.from), row.on));
  const std::vector<sharedT<ISwEdge>> lines = edges(0);
  ASSERT_EQ(lines.size(), 12u);
  for (const auto& line : lines) {
    double start = 0, end = 0;
    VARIANT_BOOL closed = VARIANT_TRUE, periodic = VARIANT_TRUE;
    const sharedT<ISwCurve> curve = curveOf(line.get());
    ASSERT_EQ(curve->GetEndParams(&start, &end, &closed, &periodic), S_OK);
    EXPECT_EQ(closed, VARIANT_FALSE);
    _variant_t middle;
    // The middle of the edge is used because an end is a corner, where a third face would also
    // hold the point. In the middle only the edge's own two faces do.
    ASSERT_EQ(curve->Evaluate((start + end) / 2, &middle), S_OK);
    const std::vector<double> m = numbers(middle);
    ISwFace *first = nullptr, *second = nullptr;
    // Both faces come back with a reference of their own, so each goes into a handle before
    // anything is checked.
    ASSERT_EQ(line->GetTwoAdjacentFaces(&first, &second), S_OK);
    const sharedT<ISwFace> a = shared(first), b = shared(second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    // A point lies on a face exactly when the nearest point of the face is that point itself, so
    // no separate containment call is needed.
    for (ISwFace* face : {a.get(), b.get()})
      EXPECT_TRUE(near3(nearestOn(face, {m[0], m[1], m[2]}), {m[0], m[1], m[2]}));
  }
}

TEST_F(swSolidsTest, ACylindersMantleAndRimsAnswerTheirAxisCentresRadiusAndParameterRange) {
  partWith({{"cylinder", {5, 10}}});
  const std::vector<sharedT<ISwFace>> all = faces(0);
  ASSERT_EQ(all.size(), 3u);
  // A cylinder lists its two flat ends first and its mantle last, at index 2.
  const sharedT<ISwSurface> mantle = surfaceOf(all[2].get());
  EXPECT_TRUE(flag(&ISwSurface::IsCylinder, mantle.get()));
  EXPECT_FALSE(flag(&ISwSurface::IsPlane, mantle.get()));
  _variant_t parameters;
  ASSERT_EQ(mantle->GetCylinderParams(&parameters), S_OK);
  const std::vector<double> c = numbers(parameters);
  // Seven values: a point on the axis, the direction of the axis, then the radius.
  ASSERT_EQ(c.size(), 7u);
  EXPECT_TRUE(near3(c, {0, 0, 0}));
  EXPECT_TRUE(near3({c[3], c[4], c[5]}, {0, 0, 1}));
  EXPECT_DOUBLE_EQ(c[6], 5);
  for (size_t end : {0u, 1u}) EXPECT_TRUE(flag(&ISwSurface::IsPlane, surfaceOf(all[end].get()).get()));
  const std::vector<sharedT<ISwEdge>> rims = edges(0);
  ASSERT_EQ(rims.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const sharedT<ISwCurve> curve = curveOf(rims[k].get());
    VARIANT_BOOL circle = VARIANT_FALSE;
    ASSERT_EQ(curve->IsCircle(&circle), S_OK);
    EXPECT_NE(circle, VARIANT_FALSE);
    _variant_t circleParameters, point;
    ASSERT_EQ(curve->GetCircleParams(&circleParameters), S_OK);
    const std::vector<double> p = numbers(circleParameters);
    ASSERT_EQ(p.size(), 7u);
    // The bottom rim comes first, then the top rim at the height 10. Both answer the axis +z, even
    // though the bottom face looks the other way.
    const double z = k == 0 ? 0 : 10;
    EXPECT_TRUE(near3(p, {0, 0, z}));
    EXPECT_TRUE(near3({p[3], p[4], p[5]}, {0, 0, 1}));
    EXPECT_DOUBLE_EQ(p[6], 5);
    double start = -1, end = -1;
    VARIANT_BOOL closed = VARIANT_FALSE, periodic = VARIANT_FALSE;
    ASSERT_EQ(curve->GetEndParams(&start, &end, &closed, &periodic), S_OK);
    EXPECT_DOUBLE_EQ(start, 0);
    EXPECT_DOUBLE_EQ(end, 2 * std::numbers::pi);
    EXPECT_NE(closed, VARIANT_FALSE);
    // A third of pi is 60 degrees: 5 times the cosine is 2.5 in x, and 5 times the sine is about
    // 4.33 in y. This fixes both where the parameter starts, on +x, and its sense, towards +y.
    ASSERT_EQ(curve->Evaluate(std::numbers::pi / 3, &point), S_OK);
    EXPECT_TRUE(near3(numbers(point), {2.5, 5 * std::sqrt(3.0) / 2, z}, 1e-12));
  }
  // The mantle's nearest point from outside at mid height, and from above its rim.
  EXPECT_TRUE(near3(nearestOn(all[2].get(), {8, 0, 5}), {5, 0, 5}));
  // The radius shrinks from 9 to 5 and the height is cut from 12 to 10. An unbounded cylinder
  // would have kept 12, so this shows that the face's own limits are kept.
  EXPECT_TRUE(near3(nearestOn(all[2].get(), {0, 9, 12}), {0, 5, 10}));
}

TEST_F(swSolidsTest, AWashersTopFaceHasBothRimsAndItsInnerMantleIsReversed) {
  // The values are the outer radius, the inner radius and the height, so the top lies at z = 2.
  partWith({{"washer", {6, 3, 2}}});
  const std::vector<sharedT<ISwFace>> all = faces(0);
  ASSERT_EQ(all.size(), 4u);
  _variant_t topEdges;
  ASSERT_EQ(all[0]->GetEdges(&topEdges), S_OK);
  const std::vector<sharedT<ISwEdge>> rims = objectsOf<ISwEdge>(topEdges);
  ASSERT_EQ(rims.size(), 2u);
  // The outer rim is listed before the rim of the hole.
  const double radii[2] = {6, 3};
  for (size_t k = 0; k < 2; ++k) {
    _variant_t p;
    ASSERT_EQ(curveOf(rims[k].get())->GetCircleParams(&p), S_OK);
    const std::vector<double> values = numbers(p);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_TRUE(near3(values, {0, 0, 2}));
    EXPECT_DOUBLE_EQ(values[6], radii[k]);
  }
  VARIANT_BOOL reversed = VARIANT_FALSE;
  // The material lies outside the inner mantle, so the face looks towards the axis, against the
  // outward normal of its cylinder. The reversed flag is how a reader tells a hole from a shaft.
  ASSERT_EQ(all[3]->GetSenseReversed(&reversed), S_OK);
  EXPECT_NE(reversed, VARIANT_FALSE);
  // The top face holds none of its hole.
  EXPECT_TRUE(near3(nearestOn(all[0].get(), {1, 0, 5}), {3, 0, 2}));
}

TEST_F(swSolidsTest, ASurfaceAnswersAnArrayForAPointOnItAndNothingForOneOff) {
  // Three values after the sizes place the solid: the cylinder's axis stands at x = 50 and the
  // cone's at x = 100. The cone narrows from radius 4 to 2 over the height 6.
  partWith({{"block", {10, 20, 30}}, {"cylinder", {5, 10, 50, 0, 0}}, {"cone", {4, 2, 6, 100, 0, 0}}});
  ASSERT_EQ(bodies_.size(), 3u);
  // The face lists are temporaries that end with this statement. The surfaces outlive them because
  // surfaceOf returns a reference of its own.
  const sharedT<ISwSurface> top = surfaceOf(faces(0)[1].get()), mantle = surfaceOf(faces(1)[2].get()),
                            cone = surfaceOf(faces(2)[2].get());
  EXPECT_TRUE(flag(&ISwSurface::IsCone, cone.get()));
  EXPECT_FALSE(flag(&ISwSurface::IsCylinder, cone.get()));
  // The rows that must be refused miss their surface by 1e-5, so the tolerance of the answer has
  // to be smaller than that. The struct borrows its surface pointers from the three handles above.
  const struct {
    ISwSurface* surface;
    vec3 point;
    bool on;
  } rows[] = {
      {top.get(), {3, 4, 30}, true},
      {top.get(), {3, 4, 30 + 1e-5}, false},
      // The whole plane, beyond the face.
      {top.get(), {300, 4, 30}, true},
      {mantle.get(), {55, 0, 5}, true},
      {mantle.get(), {55 + 1e-5, 0, 5}, false},
      // Half way up the frustum the radius is 3.
      {cone.get(), {100, 3, 3}, true},
      {cone.get(), {100, 3 + 1e-5, 3}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.point[0] + row.point[1] + row.point[2]);
    _variant_t answer;
    // The status is S_OK on and off the surface alike; whether an array came back is the answer.
    ASSERT_EQ(row.surface->EvaluateAtPoint(row.point[0], row.point[1], row.point[2], &answer), S_OK);
    // The type of a VARIANT array combines VT_ARRAY with the type of its elements, so the bit is
    // tested instead of the whole value.
    EXPECT_EQ((answer.vt & VT_ARRAY) != 0, row.on);
    if (row.on) {
      EXPECT_TRUE(near3(numbers(answer), row.point, 1e-9));
    }
  }
}

TEST_F(swSolidsTest, ARayFromAboveSelectsTheTopFaceAndOneThatMissesSelectsNothing) {
  // The plate covers x from 20 to 30 and y from 0 to 10, with its hole around the middle (25, 5).
  // A ray down at (21, 1) therefore meets the plate, and one at (25, 5) passes through.
  partWith({{"block", {10, 20, 30}}, {"plate", {10, 10, 2, 2, 20, 0, 0}}});
  heldC<ISwSelectionManager> selection;
  ASSERT_EQ(doc_->SelectionManager(selection.out()), S_OK);
  // The direction need not have unit length, as the ray along (0, 0, 2) shows. The row with type 1
  // repeats the first ray and must select nothing, so there the type alone makes the difference.
  const struct {
    vec3 from, along;
    long type;
    bool selected;
    // Indices into faces(); they are read only for rows that select something.
    size_t body, face;
  } rays[] = {
      {{5, 10, 100}, {0, 0, -1}, 2, true, 0, 1},
      // From below, the bottom; from the side, the front.
      {{5, 10, -50}, {0, 0, 2}, 2, true, 0, 0},
      {{5, -7, 15}, {0, 1, 0}, 2, true, 0, 2},
      // Beside the block, through the plate's hole, of another type.
      {{50, 50, 100}, {0, 0, -1}, 2, false, 0, 0},
      {{25, 5, 100}, {0, 0, -1}, 2, false, 0, 0},
      {{5, 10, 100}, {0, 0, -1}, 1, false, 0, 0},
      // The plate beside its hole: its top.
      {{21, 1, 100}, {0, 0, -1}, 2, true, 1, 1},
  };
  for (const auto& ray : rays) {
    SCOPED_TRACE(ray.from[0] + ray.from[1]);
    // The selection is emptied before each ray, so the count of 1 or 0 below comes from this ray
    // and not from the one before.
    ASSERT_EQ(doc_->ClearSelection2(), S_OK);
    VARIANT_BOOL selected = VARIANT_FALSE;
    ASSERT_EQ(doc_->SelectByRay(ray.from[0], ray.from[1], ray.from[2], ray.along[0], ray.along[1],
                                ray.along[2], 1e-6, ray.type, &selected),
              S_OK);
    EXPECT_EQ(selected != VARIANT_FALSE, ray.selected);
    LONG count = -1;
    ASSERT_EQ(selection->GetSelectedObjectCount(&count), S_OK);
    EXPECT_EQ(count, ray.selected ? 1 : 0);
    if (!ray.selected) continue;
    heldC<IDispatch> object;
    ASSERT_EQ(selection->GetSelectedObject(1, object.out()), S_OK);
    // COM promises one IUnknown pointer per object, whereas pointers to its other interfaces may
    // differ. Comparing the IUnknown pointers proves that the selected object is that very face.
    heldC<IUnknown> got, wanted;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(got.out())), S_OK);
    ASSERT_EQ(faces(ray.body)[ray.face]->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(wanted.out())),
              S_OK);
    EXPECT_EQ(got.p, wanted.p);
  }
  VARIANT_BOOL selected = VARIANT_TRUE;
  // A direction of zero length gives no ray, which is refused as a bad argument instead of being
  // answered as a miss.
  EXPECT_EQ(doc_->SelectByRay(0, 0, 0, 0, 0, 0, 1e-6, 2, &selected), E_INVALIDARG);
}

TEST_F(swSolidsTest, InjectedFailuresAndAnswersHitOnlyTheCallTheyName) {
  partWith({{"block", {10, 20, 30}}});
  const std::vector<sharedT<ISwEdge>> lines = edges(0);
  const std::vector<sharedT<ISwFace>> all = faces(0);
  // The edges and faces are fetched before the reset and go on answering after it, so the reset
  // leaves the document and its solids in place.
  swControl().reset();
  // Calls are counted from 1 for each pair of class and method, across all objects of the class:
  // the second edge call fails though it goes to a different edge than the first.
  swControl().addRule("SwEdge", "GetClosestPointOn", 2, static_cast<int32_t>(E_FAIL));
  swControl().addRule("SwFace", "GetClosestPointOn", 1, static_cast<int32_t>(E_UNEXPECTED));
  const double two[2] = {1, 2};
  // This rule replaces the answer and not the status: the third edge call succeeds but hands back
  // two values where a point has three.
  swControl().addArrayResultRule("SwEdge", "GetClosestPointOn", 3, two, 2);
  // The status and the count of values of one call, each into an out value of its own.
  const auto closest = [](auto* object, size_t& count) {
    _variant_t answer;
    const HRESULT status = object->GetClosestPointOn(0, 0, 0, &answer);
    count = numbers(answer).size();
    return status;
  };
  size_t count = 0;
  EXPECT_EQ(closest(lines[0].get(), count), S_OK);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(closest(lines[1].get(), count), E_FAIL);
  EXPECT_EQ(closest(lines[2].get(), count), S_OK);
  EXPECT_EQ(count, 2u);
  // The fourth edge call is back to normal, so a rule fires for its one call and does not linger.
  EXPECT_EQ(closest(lines[3].get(), count), S_OK);
  EXPECT_EQ(count, 3u);
  // This is the fifth call of the method but the first on a face, so the rule for faces hits it;
  // the edge calls were counted apart.
  EXPECT_EQ(closest(all[0].get(), count), E_UNEXPECTED);
  EXPECT_EQ(closest(all[1].get(), count), S_OK);
  EXPECT_EQ(count, 3u);
}

TEST_F(swSolidsTest, AFeaturesFacesAreThoseOfTheSolidsAttachedToItAndRefusedSolidsAttachNothing) {
  partWith({});
  heldC<ISwFeature> first;
  ASSERT_EQ(doc_->FirstFeature(first.out()), S_OK);
  _variant_t none;
  // A feature without solids answers S_OK and no faces.
  ASSERT_EQ(first->GetFaces(&none), S_OK);
  EXPECT_TRUE(objectsOf<ISwFace>(none).empty());
  const double cylinder[2] = {5, 10};
  // The owner path counts features from 1, so this is the feature that FirstFeature gave. The
  // option after the shape's name starts the face list at index 2, which puts the mantle first.
  ASSERT_EQ(swControl().attachSolid(position_, "features.1", "cylinder from=2", cylinder, 2), 0);
  _variant_t held;
  ASSERT_EQ(first->GetFaces(&held), S_OK);
  const std::vector<sharedT<ISwFace>> own = objectsOf<ISwFace>(held);
  ASSERT_EQ(own.size(), 3u);
  // The mantle comes first; the body is one of the part's.
  EXPECT_TRUE(flag(&ISwSurface::IsCylinder, surfaceOf(own[0].get()).get()));
  _variant_t bodies;
  ASSERT_EQ(part_->GetBodies(0, VARIANT_FALSE, &bodies), S_OK);
  EXPECT_EQ(objectsOf<ISwBody>(bodies).size(), 1u);
  // The variant is emptied before it is used again, since the next call writes its result as into
  // a fresh out value and would not free the array still held there.
  bodies.Clear();
  ASSERT_EQ(part_->GetBodiesOfKind(0, VARIANT_TRUE, &bodies), S_OK);
  EXPECT_EQ(objectsOf<ISwBody>(bodies).size(), 1u);
  bodies.Clear();
  ASSERT_EQ(part_->GetBodies(1, VARIANT_FALSE, &bodies), S_OK);
  EXPECT_TRUE(objectsOf<ISwBody>(bodies).empty());
  // In order: an unknown shape, too few values, a negative size, a hole wider than its washer, a
  // cone with equal radii, a plate whose hole reaches its sides, a feature that does not exist and
  // an unknown option.
  const struct {
    const char* owner;
    const char* shape;
    std::vector<double> values;
  } refused[] = {{"", "sphere", {1}},
                 {"", "block", {1, 2}},
                 {"", "block", {1, -2, 3}},
                 {"", "washer", {2, 3, 1}},
                 {"", "cone", {2, 2, 1}},
                 {"", "plate", {4, 4, 1, 2}},
                 {"features.99", "block", {1, 2, 3}},
                 {"", "block unknown", {1, 2, 3}}};
  // attachSolid answers 1 for a refusal and 0 for success.
  for (const auto& row : refused)
    EXPECT_EQ(swControl().attachSolid(position_, row.owner, row.shape, row.values.data(),
                                      static_cast<int32_t>(row.values.size())),
              1)
        << row.shape;
  bodies.Clear();
  // The body of the first feature is still the only one, so none of the refused calls left a part
  // of a solid behind.
  ASSERT_EQ(part_->GetBodies2(0, &bodies), S_OK);
  EXPECT_EQ(objectsOf<ISwBody>(bodies).size(), 1u);
}

TEST_F(swSolidsTest, AComponentTakesASolidOfItsOwnAndAnAssemblyNoneOfItsOwn) {
  const std::string file =
      std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/assembly.sldasm";
  heldC<ISwModelDoc> assembly;
  LONG errors = -1, warnings = -1;
  ASSERT_EQ(app_->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 2, 1, _bstr_t(u"").GetBSTR(), &errors,
                               &warnings, assembly.out()),
            S_OK);
  ASSERT_TRUE(assembly);
  const double sizes[3] = {1, 2, 3};
  // The assembly is the first document this test opens, so its number is 1, which is also the doc1
  // in the ledger's path below.
  EXPECT_EQ(swControl().attachSolid(1, "components.1", "block", sizes, 3), 0);
  // Any count from 0 up passes: the check is that the ledger knows a body under the component, not
  // how large its count is.
  EXPECT_GE(ledgerCount("doc1.components.1.bodies.1"), 0) << "the component's own body";
  // The same sizes were accepted for the component above, so the three refusals here come from the
  // target alone: the assembly itself, a component that is not there, and a document number not in
  // use.
  EXPECT_EQ(swControl().attachSolid(1, "", "block", sizes, 3), 1);
  EXPECT_EQ(swControl().attachSolid(1, "components.9", "block", sizes, 3), 1);
  EXPECT_EQ(swControl().attachSolid(99, "", "block", sizes, 3), 1);
}

}  // namespace
}  // namespace swtest
