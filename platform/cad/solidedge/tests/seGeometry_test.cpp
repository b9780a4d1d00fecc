// The geometry of built features as the system's builders query it through IDispatch: the faces
// and edges of extrusions, their parameters, points and normals, the body's planar faces, ray and
// volume, and the refusals of the queries. Points agree within 1e-12, volumes within 1e-9.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "solidEdgeTest.h"
#include "viewFileReaders.h"

// A planar face's interface of its own: after IDispatch's, one operation filling the root point
// and the normal, under the name the stand-in gives it.
struct IFacePlaneData : IDispatch {
  virtual HRESULT GetPlaneData(SAFEARRAY** rootPoint, SAFEARRAY** normal) = 0;
};

namespace {

using namespace setest;

constexpr double pi = std::numbers::pi, within = 1e-12;
constexpr long cylinderType = -114972029, circleType = 167551105;
constexpr IID IID_PlaneData{0x0002D217, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_PlaneGeometry{0x8E2F94D1, 0xEBA2, 0x11D0, {0xBC, 0x5E, 0x08, 0x00, 0x36, 0x0D, 0x14, 0x03}};
constexpr IID IID_PointGeometry{0x2BAE0540, 0x35FE, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

class seGeometryTest : public solidEdgeTest {
 protected:
  void SetUp() override {
    solidEdgeTest::SetUp();
    ASSERT_TRUE(usePart());
  }
  // A new part becomes the document the cases build in.
  bool usePart() {
    document_ = newPart();
    if (!document_) return false;
    xy_ = object(call(get(document_, 24677), nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}));
    profiles_ = get(object(call(get(document_, 24676), nullptr, 100, DISPATCH_METHOD)), 5);
    return profiles_ != nullptr;
  }
  static IDispatch* get(IDispatch* target, DISPID id, const std::vector<_variant_t>& arguments = {}) {
    return object(call(target, nullptr, id, DISPATCH_PROPERTYGET, arguments));
  }
  static long count(IDispatch* collection) {
    return call(collection, nullptr, 23, DISPATCH_PROPERTYGET).result.lVal;
  }
  static IDispatch* item(IDispatch* collection, long position) {
    return object(call(collection, nullptr, 0, DISPATCH_METHOD, {_variant_t(position)}));
  }
  static long typeOf(IDispatch* geometry) {
    return call(geometry, u"Type", 0, DISPATCH_PROPERTYGET).result.lVal;
  }
  // A closed profile on the plane: a circle, or a rectangle of corners (x1, y1), (x2, y2).
  IDispatch* circle(IDispatch* plane, double x, double y, double radius) {
    IDispatch* profile = object(call(profiles_, nullptr, 102, DISPATCH_METHOD, {_variant_t(plane)}));
    EXPECT_NE(object(call(get(profile, 12), nullptr, 100, DISPATCH_METHOD, {x, y, radius})), nullptr);
    EXPECT_EQ(call(profile, nullptr, 100, DISPATCH_METHOD, {_variant_t(1L)}).result.lVal, 0);
    return profile;
  }
  IDispatch* rectangle(double x1, double y1, double x2, double y2) {
    IDispatch* profile = object(call(profiles_, nullptr, 102, DISPATCH_METHOD, {_variant_t(xy_)}));
    IDispatch* lines = get(profile, 10);
    for (const std::vector<_variant_t>& side :
         {std::vector<_variant_t>{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}})
      EXPECT_NE(object(call(lines, nullptr, 100, DISPATCH_METHOD, side)), nullptr);
    EXPECT_EQ(call(profile, nullptr, 100, DISPATCH_METHOD, {_variant_t(1L)}).result.lVal, 0);
    return profile;
  }
  // An extrusion of one profile: its first extent on the side, the second finite on side 2 when
  // both is set.
  std::vector<_variant_t> extrusion(byReferenceC& profiles, long side, double depth, bool both = false) {
    std::vector<_variant_t> out{1L, profiles.reference(), 1L};
    for (const std::vector<_variant_t>& extent :
         {extentArguments(13, side, depth, flags_.reference()),
          extentArguments(both ? 13 : 44, both ? 2 : 44, both ? depth : 0.0, flags_.reference())})
      out.insert(out.end(), extent.begin(), extent.end());
    return out;
  }
  // The model made by extruding the profile; its first feature.
  IDispatch* firstFeature(IDispatch* profile, long side, double depth, bool both = false) {
    byReferenceC array(VT_DISPATCH, {_variant_t(profile)});
    model_ = object(
        call(get(document_, 24681), nullptr, 254, DISPATCH_METHOD, extrusion(array, side, depth, both)));
    return model_ ? item(get(model_, 8), 1) : nullptr;
  }
  // Three or two doubles a query answers (count 1, numbers in, numbers out).
  std::vector<double> ask(IDispatch* target, DISPID id, const std::vector<double>& in,
                          HRESULT* status = nullptr) {
    std::vector<_variant_t> numbers(in.begin(), in.end());
    byReferenceC given(VT_R8, numbers), answered(VT_R8, {});
    const HRESULT done =
        call(target, nullptr, id, DISPATCH_METHOD, {1L, given.reference(), answered.reference()}).status;
    if (status) *status = done;
    return doubles(answered.array());
  }
  static std::vector<double> doubles(SAFEARRAY* array) {
    std::vector<double> out;
    LONG high = -1;
    (void)SafeArrayGetUBound(array, 1, &high);
    for (LONG k = 0; k <= high; ++k) {
      double value = 0;
      (void)SafeArrayGetElement(array, &k, &value);
      out.push_back(value);
    }
    return out;
  }
  // A face's parameter range: minimum u, v and maximum u, v.
  std::vector<double> range(IDispatch* face) {
    byReferenceC low(VT_R8, {}), high(VT_R8, {});
    EXPECT_EQ(call(face, nullptr, 232, DISPATCH_METHOD, {low.reference(), high.reference()}).status, S_OK);
    std::vector<double> out = doubles(low.array());
    for (double h : doubles(high.array())) out.push_back(h);
    return out;
  }
  static double distance(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == 3 && b.size() == 3 ? std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) : HUGE_VAL;
  }
  // Whether the point lies on the face as the thread builder finds it: its parameters within the
  // range (bounds included) and the point at them within 1e-6.
  bool onFace(IDispatch* face, const std::vector<double>& point) {
    const std::vector<double> uv = ask(face, 234, point), bounds = range(face);
    if (uv.size() != 2 || bounds.size() != 4) return false;
    for (int k = 0; k < 2; ++k)
      if (uv[k] < bounds[k] || uv[k] > bounds[k + 2]) return false;
    return distance(ask(face, 233, uv), point) <= 1e-6;
  }
  // The planar face's root point and normal (geometry 39, 195 and 197).
  std::vector<double> root(IDispatch* face) { return filled(get(face, 39), 195); }
  std::vector<double> normal(IDispatch* face) { return filled(get(face, 39), 197); }
  double volume() { return call(get(model_, 49), nullptr, 59, DISPATCH_PROPERTYGET).result.dblVal; }

  IDispatch* document_ = nullptr;
  IDispatch* xy_ = nullptr;
  IDispatch* profiles_ = nullptr;
  IDispatch* model_ = nullptr;
  placeS<LONG, VT_I4> flags_{1};
};

TEST_F(seGeometryTest, AnExtrudedCircleHasACylinderAndTwoCapsAnsweringTheThreadAndFaceQueries) {
  IDispatch* feature = firstFeature(circle(xy_, 0, 0, 5), 2, 10);
  ASSERT_NE(feature, nullptr);
  IDispatch* faces = object(call(feature, u"Faces", 0, DISPATCH_PROPERTYGET, {1L}));
  ASSERT_EQ(count(faces), 3);
  EXPECT_EQ(object(call(feature, u"Faces", 0, DISPATCH_PROPERTYGET, {1L})), faces) << "the same collection";
  EXPECT_EQ(call(faces, u"Count", 0, DISPATCH_PROPERTYGET).result.lVal, 3) << "by name";
  IDispatch* cylinder = nullptr;
  std::vector<IDispatch*> caps;
  for (long k = 1; k <= 3; ++k) {
    IDispatch* face = object(call(faces, u"Item", 0, DISPATCH_METHOD, {_variant_t(k)}));
    ASSERT_NE(face, nullptr);
    if (typeOf(get(face, 39)) == cylinderType)
      cylinder = face;
    else
      caps.push_back(face);
  }
  ASSERT_NE(cylinder, nullptr);
  ASSERT_EQ(caps.size(), 2u);

  struct pointS {
    const char* label;
    std::vector<double> point;
    bool on;
  };
  for (const pointS& p :
       {pointS{"half way up", {5, 0, 5}, true}, pointS{"on the top bound", {5, 0, 10}, true},
        pointS{"on the bottom bound, a quarter round", {0, 5, 0}, true},
        pointS{"1e-5 off the face", {5 + 1e-5, 0, 5}, false},
        pointS{"above the face", {5, 0, 10 + 1e-5}, false}}) {
    EXPECT_EQ(onFace(cylinder, p.point), p.on) << p.label;
    if (p.on) {
      EXPECT_LE(distance(ask(cylinder, 233, ask(cylinder, 234, p.point)), p.point), within) << p.label;
    }
  }
  const std::vector<double> outwards = ask(cylinder, 229, ask(cylinder, 234, {0, -5, 3}));
  EXPECT_LE(distance(outwards, {0, -1, 0}), within) << "the normal points out of the solid";

  // The circle edge at the top, found as the thread builder finds it.
  IDispatch* edges = object(call(feature, u"Edges", 0, DISPATCH_PROPERTYGET, {1L}));
  ASSERT_EQ(count(edges), 2) << "the circle at both ends";
  IDispatch* top = nullptr;
  for (long k = 1; k <= 2; ++k) {
    IDispatch* edge = item(edges, k);
    EXPECT_EQ(typeOf(get(edge, 76)), circleType);
    const std::vector<double> t = ask(edge, 270, {5, 0, 10});
    ASSERT_EQ(t.size(), 1u) << "one parameter";
    if (distance(ask(edge, 273, t), {5, 0, 10}) <= within) top = edge;
  }
  EXPECT_NE(top, nullptr);

  // The body: its planar faces, the ray's faces nearest first, its volume.
  IDispatch* body = get(model_, 49);
  for (IDispatch* planar :
       {get(body, 53, {6L}), object(call(body, u"Faces", 0, DISPATCH_PROPERTYGET, {6L}))}) {
    ASSERT_EQ(count(planar), 2);
    EXPECT_EQ(item(planar, 1), caps[0]);
    EXPECT_EQ(item(planar, 2), caps[1]);
  }
  IDispatch* met = object(call(body, nullptr, 68, DISPATCH_METHOD, {0.0, 0.0, 20.0, 0.0, 0.0, -1.0}));
  ASSERT_EQ(call(met, u"Count", 0, DISPATCH_PROPERTYGET).result.lVal, 2);
  IDispatch* first = object(call(met, u"Item", 0, DISPATCH_METHOD, {_variant_t(1L)}));
  EXPECT_LE(distance(root(first), {0, 0, 10}), within) << "the top cap first";
  EXPECT_LE(distance(normal(first), {0, 0, 1}), within);
  EXPECT_LE(distance(root(object(call(met, u"Item", 0, DISPATCH_METHOD, {_variant_t(2L)}))), {0, 0, 0}),
            within);
  EXPECT_EQ(count(object(call(body, nullptr, 68, DISPATCH_METHOD, {6.0, 0.0, 20.0, 0.0, 0.0, -1.0}))), 0)
      << "beside the circle";
  EXPECT_NEAR(volume(), 250 * pi, 1e-9);

  // A plane parallel to the top cap, and a thread on the cylinder ending at the top edge.
  IDispatch* above =
      object(call(get(document_, 24677), nullptr, 101, DISPATCH_METHOD, {_variant_t(first), 5.0, 2L}));
  ASSERT_NE(above, nullptr);
  EXPECT_LE(distance(filled(above, 6), {0, 0, 15}), within);
  IDispatch* data = object(call(get(document_, 24682), u"Add", 0, DISPATCH_METHOD, {_variant_t(37L), 0.0}));
  const std::vector<_variant_t> thread{_variant_t(data), 1L, arrayValue(VT_DISPATCH, {_variant_t(cylinder)}),
                                       arrayValue(VT_I4, {29L}), arrayValue(VT_DISPATCH, {_variant_t(top)})};
  EXPECT_NE(object(call(get(model_, 54), nullptr, 11, DISPATCH_METHOD, thread)), nullptr);
}

TEST_F(seGeometryTest, ACutoutAddsItsFacesAndLowersTheVolume) {
  ASSERT_NE(firstFeature(circle(xy_, 0, 0, 5), 2, 10), nullptr);
  byReferenceC cut(VT_DISPATCH, {_variant_t(rectangle(-1, -2, 1, 2))});
  IDispatch* cutout = object(call(get(model_, 10), nullptr, 20, DISPATCH_METHOD, extrusion(cut, 2, 10)));
  ASSERT_NE(cutout, nullptr);
  IDispatch* faces = object(call(cutout, u"Faces", 0, DISPATCH_PROPERTYGET, {1L}));
  ASSERT_EQ(count(faces), 6) << "two caps and four sides";
  EXPECT_EQ(count(object(call(cutout, u"Edges", 0, DISPATCH_PROPERTYGET, {1L}))), 12);
  EXPECT_NEAR(volume(), 250 * pi - 80, 1e-9);
  IDispatch* body = get(model_, 49);
  EXPECT_EQ(count(get(body, 53, {1L})), 9) << "every face of the features in build order";
  EXPECT_EQ(count(get(body, 53, {6L})), 8);
  // The cutout's faces face the removed material: its top cap points down, the side at x = 1 to -X.
  IDispatch* met = object(call(body, nullptr, 68, DISPATCH_METHOD, {0.0, 0.0, 20.0, 0.0, 0.0, -1.0}));
  ASSERT_EQ(count(met), 4) << "both caps of each feature";
  for (long k = 1; k <= 2; ++k) EXPECT_LE(distance(root(item(met, k)), {0, 0, 10}), 1e-9);
  EXPECT_LE(distance(normal(item(met, 2)), {0, 0, -1}), within) << "the cutout's, added later";
  bool sideFound = false;
  for (long k = 3; k <= 6; ++k)
    if (distance(root(item(faces, k)), {1, -2, 0}) <= within) {
      sideFound = true;
      EXPECT_LE(distance(normal(item(faces, k)), {-1, 0, 0}), within);
    }
  EXPECT_TRUE(sideFound);
}

TEST_F(seGeometryTest, SidesAndReversedPlanesDecideWhichWayAnExtrusionGoes) {
  SAFEARRAY* held = nullptr;
  // A coordinate system turned over: its XY plane's normal is -Z.
  IDispatch* turned =
      object(call(get(document_, 24688), u"AddByMatrix", 0, DISPATCH_METHOD,
                  {placement({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, false, &held)}));
  (void)SafeArrayDestroy(held);
  ASSERT_NE(turned, nullptr);
  IDispatch* reversed = object(call(turned, nullptr, 18, DISPATCH_METHOD, {_variant_t(4L)}));
  ASSERT_NE(reversed, nullptr);
  struct caseS {
    const char* label;
    bool reversed;
    long side;
    bool both;
    double low, high;
  };
  for (const caseS& c : {caseS{"side 2 along the normal", false, 2, false, 0, 4},
                         caseS{"side 1 against it", false, 1, false, -4, 0},
                         caseS{"a reversed plane, side 1", true, 1, false, 0, 4},
                         caseS{"a reversed plane, side 2", true, 2, false, -4, 0},
                         caseS{"both sides", false, 1, true, -4, 4}}) {
    IDispatch* feature = firstFeature(circle(c.reversed ? reversed : xy_, 0, 0, 1), c.side, 4, c.both);
    ASSERT_NE(feature, nullptr) << c.label;
    IDispatch* planar = get(get(model_, 49), 53, {6L});
    ASSERT_EQ(count(planar), 2) << c.label;
    // The cap at the end against the plane's normal faces against it, the other along it.
    const double start = root(item(planar, 1))[2], end = root(item(planar, 2))[2];
    EXPECT_NEAR(std::min(start, end), c.low, within) << c.label;
    EXPECT_NEAR(std::max(start, end), c.high, within) << c.label;
    for (IDispatch* cap : {item(planar, 1), item(planar, 2)}) {
      const double z = root(cap)[2];
      EXPECT_NEAR(normal(cap)[2], z == c.high ? 1 : -1, within) << c.label;
    }
    EXPECT_NEAR(volume(), pi * (c.high - c.low), 1e-9) << c.label;
  }
}

TEST_F(seGeometryTest, QueriesRefuseWrongArguments) {
  IDispatch* feature = firstFeature(circle(xy_, 0, 0, 5), 2, 10);
  ASSERT_NE(feature, nullptr);
  IDispatch* face = item(object(call(feature, u"Faces", 0, DISPATCH_PROPERTYGET, {1L})), 1);
  IDispatch* edge = item(object(call(feature, u"Edges", 0, DISPATCH_PROPERTYGET, {1L})), 1);
  ASSERT_TRUE(face && edge);
  byReferenceC point(VT_R8, {5.0, 0.0, 5.0}), out(VT_R8, {});
  placeS<double, VT_R8> single{1};
  byReferenceC integers(VT_I4, {1L, 2L, 3L});
  struct caseS {
    const char* label;
    IDispatch* target;
    DISPID id;
    WORD kind;
    std::vector<_variant_t> arguments;
    HRESULT status;
  };
  for (const caseS& c : {
           caseS{"two arguments", face, 234, DISPATCH_METHOD, {1L, point.reference()}, DISP_E_BADPARAMCOUNT},
           caseS{"four arguments",
                 edge,
                 270,
                 DISPATCH_METHOD,
                 {1L, point.reference(), out.reference(), 1L},
                 DISP_E_BADPARAMCOUNT},
           caseS{"a double by reference for the points",
                 face,
                 234,
                 DISPATCH_METHOD,
                 {1L, single.reference(), out.reference()},
                 DISP_E_TYPEMISMATCH},
           caseS{"an array of integers by reference",
                 edge,
                 270,
                 DISPATCH_METHOD,
                 {1L, integers.reference(), out.reference()},
                 DISP_E_TYPEMISMATCH},
           caseS{"an array by value",
                 face,
                 233,
                 DISPATCH_METHOD,
                 {1L, arrayValue(VT_R8, {0.0, 0.0}), out.reference()},
                 DISP_E_TYPEMISMATCH},
           caseS{"two points asked of three numbers",
                 face,
                 234,
                 DISPATCH_METHOD,
                 {2L, point.reference(), out.reference()},
                 E_INVALIDARG},
           caseS{"no point",
                 edge,
                 273,
                 DISPATCH_METHOD,
                 {0L, point.reference(), out.reference()},
                 E_INVALIDARG},
           caseS{"a range of one array", face, 232, DISPATCH_METHOD, {out.reference()}, DISP_E_BADPARAMCOUNT},
           caseS{"faces of kind 3", get(model_, 49), 53, DISPATCH_PROPERTYGET, {3L}, E_INVALIDARG},
           caseS{"a ray of no direction",
                 get(model_, 49),
                 68,
                 DISPATCH_METHOD,
                 {0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                 E_INVALIDARG},
           caseS{"a style that is no face style",
                 face,
                 605,
                 DISPATCH_PROPERTYPUT,
                 {_variant_t(xy_)},
                 E_INVALIDARG},
       })
    EXPECT_EQ(call(c.target, nullptr, c.id, c.kind, c.arguments).status, c.status) << c.label;

  // An edge that answers two parameters, by injection; the next call answers one again.
  const double two[] = {0.0, 1.0};
  seControl().addOutRule("Edge", "GetParamAtPoint", 1, 2, two, 2);
  EXPECT_EQ(ask(edge, 270, {5, 0, 0}).size(), 2u);
  EXPECT_EQ(ask(edge, 270, {5, 0, 0}).size(), 1u);
}

TEST_F(seGeometryTest, ThreadsFaceRemovalsAndFeaturesFromFacesTakeOnlyFacesAndEdgesOfTheDocument) {
  IDispatch* feature = firstFeature(circle(xy_, 0, 0, 5), 2, 10);
  ASSERT_NE(feature, nullptr);
  IDispatch* face = item(object(call(feature, u"Faces", 0, DISPATCH_PROPERTYGET, {1L})), 1);
  IDispatch* edge = item(object(call(feature, u"Edges", 0, DISPATCH_PROPERTYGET, {1L})), 1);
  IDispatch* data = object(call(get(document_, 24682), u"Add", 0, DISPATCH_METHOD, {_variant_t(37L), 0.0}));
  auto thread = [&](IDispatch* f, IDispatch* e) {
    return std::vector<_variant_t>{_variant_t(data), 1L, arrayValue(VT_DISPATCH, {_variant_t(f)}),
                                   arrayValue(VT_I4, {29L}), arrayValue(VT_DISPATCH, {_variant_t(e)})};
  };
  IDispatch* removals =
      get(object(call(get(document_, 24703), nullptr, 1, DISPATCH_METHOD, {_variant_t(model_)})), 14);
  IDispatch* fromFaces = get(feature, 17);
  auto faceFeature = [&](IDispatch* f) {
    return std::vector<_variant_t>{_variant_t(xy_), 1L, arrayValue(VT_VARIANT, {_variant_t(f)}),
                                   arrayValue(VT_VARIANT, {_variant_t(0.002)}), 5L};
  };
  struct caseS {
    const char* label;
    IDispatch* collection;
    DISPID id;
    std::vector<_variant_t> arguments;
    HRESULT status;
  };
  for (const caseS& c : {
           caseS{"a thread on a face and an edge", get(model_, 54), 11, thread(face, edge), S_OK},
           caseS{"a thread on a plane", get(model_, 54), 11, thread(xy_, edge), E_INVALIDARG},
           caseS{"a thread ending at a face", get(model_, 54), 11, thread(face, face), E_INVALIDARG},
           caseS{"a face removed", removals, 1, {_variant_t(face)}, S_OK},
           caseS{"an edge removed", removals, 1, {_variant_t(edge)}, E_INVALIDARG},
           caseS{"the body removed", removals, 1, {_variant_t(get(model_, 49))}, E_INVALIDARG},
           caseS{"a feature from a face", fromFaces, 230, faceFeature(face), S_OK},
           caseS{"a feature from a plane", fromFaces, 230, faceFeature(xy_), E_INVALIDARG},
       })
    EXPECT_EQ(call(c.collection, nullptr, c.id, DISPATCH_METHOD, c.arguments).status, c.status) << c.label;
}

TEST_F(seGeometryTest, FaceStylesAreSavedWithTheFeatureAndTheGeometryIsMadeAgainWhenRead) {
  IDispatch* feature = firstFeature(circle(xy_, 0, 0, 5), 2, 10);
  ASSERT_NE(feature, nullptr);
  IDispatch* style = object(call(get(document_, 24711), nullptr, 6, DISPATCH_METHOD,
                                 {_variant_t("RGB(1,0,0)"), _variant_t("Default")}));
  ASSERT_NE(style, nullptr);
  IDispatch* faces = object(call(feature, u"Faces", 0, DISPATCH_PROPERTYGET, {1L}));
  ASSERT_EQ(call(item(faces, 2), nullptr, 605, DISPATCH_PROPERTYPUT, {_variant_t(style)}).status, S_OK);
  EXPECT_TRUE(savedAndReadBackAre(document_, "geometry.par"));
  IDispatch* opened =
      object(call(documents_, nullptr, 6, DISPATCH_METHOD, {_variant_t(at("geometry.par").c_str())}));
  ASSERT_NE(opened, nullptr);
  IDispatch* model = item(get(opened, 24681), 1);
  EXPECT_NEAR(call(get(model, 49), nullptr, 59, DISPATCH_PROPERTYGET).result.dblVal, 250 * pi, 1e-9);
  EXPECT_EQ(count(object(call(item(get(model, 8), 1), u"Faces", 0, DISPATCH_PROPERTYGET, {1L}))), 3);
}

TEST_F(seGeometryTest, APlanarFaceFillsItsRootPointAndNormalThroughItsOwnInterface) {
  IDispatch* feature = firstFeature(circle(xy_, 1, 2, 5), 2, 10);
  ASSERT_NE(feature, nullptr);
  IDispatch* faces = object(call(feature, u"Faces", 0, DISPATCH_PROPERTYGET, {1L}));
  struct caseS {
    const char* label;
    long face;
    bool answers;
    std::vector<double> root, normal;
  };
  for (const caseS& c : {caseS{"the cap against the normal", 1, true, {0, 0, 0}, {0, 0, -1}},
                         caseS{"the cap along the normal", 2, true, {0, 0, 10}, {0, 0, 1}},
                         caseS{"the cylinder", 3, false, {}, {}}}) {
    IDispatch* face = item(faces, c.face);
    ASSERT_NE(face, nullptr) << c.label;
    IFacePlaneData* data = nullptr;
    const HRESULT asked = face->QueryInterface(IID_PlaneData, reinterpret_cast<void**>(&data));
    ASSERT_EQ(asked, c.answers ? S_OK : E_NOINTERFACE) << c.label;
    if (!c.answers) continue;
    SAFEARRAY* root = SafeArrayCreateVector(VT_R8, 0, 1);
    SAFEARRAY* normal = nullptr;
    ASSERT_EQ(data->GetPlaneData(&root, &normal), S_OK) << c.label;
    EXPECT_LE(distance(doubles(root), c.root), within) << c.label;
    EXPECT_LE(distance(doubles(normal), c.normal), within) << c.label;
    EXPECT_EQ(data->GetPlaneData(nullptr, &normal), E_POINTER) << c.label;
    IUnknown* same = nullptr;
    ASSERT_EQ(data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&same)), S_OK);
    IUnknown* faceItself = nullptr;
    ASSERT_EQ(face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&faceItself)), S_OK);
    EXPECT_EQ(same, faceItself) << c.label << ": one object";
    same->Release();
    faceItself->Release();
    data->Release();
    (void)SafeArrayDestroy(root);
    (void)SafeArrayDestroy(normal);
  }
}

TEST_F(seGeometryTest, FacesTheControlAttachesToARevolutionAnswerTheQueries) {
  IDispatch* base = firstFeature(circle(xy_, 0, 0, 5), 2, 10);
  ASSERT_NE(base, nullptr);
  IDispatch* turned = rectangle(6, 0, 7, 1);
  IDispatch* axis =
      object(call(turned, nullptr, 103, DISPATCH_METHOD, {_variant_t(item(get(turned, 10), 4))}));
  ASSERT_NE(axis, nullptr);
  byReferenceC array(VT_DISPATCH, {_variant_t(turned)});
  const std::vector<_variant_t> revolution{1L,
                                           array.reference(),
                                           _variant_t(axis),
                                           1L,
                                           13L,
                                           1L,
                                           1.5,
                                           _variant_t(static_cast<IDispatch*>(nullptr)),
                                           flags_.reference(),
                                           44L,
                                           44L,
                                           0.0,
                                           _variant_t(static_cast<IDispatch*>(nullptr)),
                                           flags_.reference()};
  IDispatch* revolved = object(call(get(model_, 9), nullptr, 14, DISPATCH_METHOD, revolution));
  ASSERT_NE(revolved, nullptr);
  IDispatch* faces = object(call(revolved, u"Faces", 0, DISPATCH_PROPERTYGET, {1L}));
  EXPECT_EQ(count(faces), 0) << "a revolution has no faces of its own";
  EXPECT_NEAR(volume(), 250 * pi, 1e-9) << "nor volume";

  const std::string name = "doc1.models.1.revolvedProtrusions.1";
  const std::vector<double> cylinder{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 20, 1, 2, 0, 0, 2 * pi, 3};
  const std::vector<double> point{7, 8, 9};
  struct caseS {
    const char* label;
    const char* feature;
    std::vector<double> numbers;
    int32_t answer;
  };
  for (const caseS& c :
       {caseS{"a cylinder", name.c_str(), cylinder, 0}, caseS{"a point", name.c_str(), point, 0},
        caseS{"four numbers", name.c_str(), {1, 2, 3, 4}, 1},
        caseS{"no such feature", "doc1.models.1.revolvedProtrusions.2", point, 1},
        caseS{"a model", "doc1.models.1", point, 1}})
    EXPECT_EQ(seControl().attachFace(c.feature, c.numbers.data(), static_cast<int32_t>(c.numbers.size())),
              c.answer)
        << c.label;
  ASSERT_EQ(count(faces), 2);
  IDispatch* attached = item(faces, 1);
  EXPECT_EQ(typeOf(get(attached, 39)), cylinderType);
  EXPECT_TRUE(onFace(attached, {0, 2, 21}));
  EXPECT_FALSE(onFace(attached, {0, 2, 24}));

  IDispatch* pointFace = item(faces, 2);
  IDispatch* geometry = get(pointFace, 39);
  void* held = nullptr;
  EXPECT_EQ(geometry->QueryInterface(IID_PlaneGeometry, &held), E_NOINTERFACE);
  ASSERT_EQ(geometry->QueryInterface(IID_PointGeometry, &held), S_OK);
  static_cast<IUnknown*>(held)->Release();
  EXPECT_LE(distance(filled(geometry, 5), point), within);
  EXPECT_EQ(pointFace->QueryInterface(IID_PlaneData, &held), E_NOINTERFACE);

  IDispatch* body = get(model_, 49);
  EXPECT_EQ(count(get(body, 53, {1L})), 5) << "the attached faces follow the base's";
  EXPECT_EQ(count(get(body, 53, {6L})), 2) << "a point face is no planar face";
  EXPECT_EQ(count(object(call(body, nullptr, 68, DISPATCH_METHOD, {0.0, 2.0, 30.0, 0.0, 0.0, -1.0}))), 2)
      << "the ray along the attached cylinder meets the base's caps only";
  EXPECT_EQ(count(object(call(body, nullptr, 68, DISPATCH_METHOD, {0.0, 10.0, 21.0, 0.0, -1.0, 0.0}))), 1)
      << "across the attached cylinder";
  EXPECT_NEAR(volume(), 250 * pi, 1e-9) << "attached faces add no volume";
}

TEST_F(seGeometryTest, TheQueriesOfAThreadSearchAreJournaledWithTheArraysTheyFill) {
  IDispatch* feature = firstFeature(circle(xy_, 0, 0, 5), 2, 10);
  ASSERT_NE(feature, nullptr);
  IDispatch* cylinder = item(object(call(feature, u"Faces", 0, DISPATCH_PROPERTYGET, {1L})), 3);
  IDispatch* top = item(object(call(feature, u"Edges", 0, DISPATCH_PROPERTYGET, {1L})), 2);
  ASSERT_TRUE(cylinder && top);
  seControl().reset();
  seControl().addJournalFilter("Face", nullptr);
  seControl().addJournalFilter("Edge", nullptr);
  (void)range(cylinder);
  (void)ask(cylinder, 233, ask(cylinder, 234, {5, 0, 10}));
  (void)ask(top, 273, ask(top, 270, {5, 0, 10}));
  const std::string file = at("queries.journal");
  ASSERT_EQ(seControl().writeJournal(file.c_str()), 0);
  EXPECT_TRUE(fileIsFixture(file, "queries.journal"));
}

// ---- the STL copies and previews of documents ----

// The corners' bounds of the facets: minimum x, y, z, maximum x, y, z.
std::vector<double> boundsOf(const stltest::stlSolidS& solid) {
  std::vector<double> out{HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const stltest::stlFacetS& facet : solid.facets)
    for (const auto& corner : facet.corners)
      for (int k = 0; k < 3; ++k) {
        out[k] = std::min(out[k], corner[k]);
        out[k + 3] = std::max(out[k + 3], corner[k]);
      }
  return out;
}

TEST_F(seGeometryTest, StlCopiesOfBodiesReadBackWithTheirFacetsAndBounds) {
  struct caseS {
    const char* label;
    enum { none, box, cylinder } body;
    size_t facets;               // 12 a box; caps of 32 segments and a side of 32 a cylinder
    std::vector<double> bounds;  // within 1e-9; none for no facets
  };
  const std::vector<caseS> cases{
      {"no body: an empty solid", caseS::none, 0, {}},
      {"a box", caseS::box, 12, {0, 0, 0, 2, 3, 4}},
      {"a cylinder against the normal", caseS::cylinder, 2 * 30 + 2 * 32, {-4, -5, -10, 6, 5, 0}},
  };
  for (const caseS& c : cases) {
    ASSERT_TRUE(usePart()) << c.label;
    if (c.body == caseS::box) {
      ASSERT_NE(firstFeature(rectangle(0, 0, 2, 3), 2, 4), nullptr);
    } else if (c.body == caseS::cylinder) {
      ASSERT_NE(firstFeature(circle(xy_, 1, 0, 5), 1, 10), nullptr);
    }
    const std::string file = at("bracket.stl");
    ASSERT_EQ(call(document_, u"SaveCopyAs", 0, DISPATCH_METHOD, {_variant_t(file.c_str())}).status, S_OK)
        << c.label;
    const stltest::stlSolidS solid = stltest::readStl(file);
    ASSERT_EQ(solid.error, "") << c.label;
    EXPECT_EQ(solid.name, "bracket") << c.label;
    EXPECT_EQ(solid.endName, "bracket") << c.label;
    EXPECT_EQ(solid.facets.size(), c.facets) << c.label;
    for (const stltest::stlFacetS& facet : solid.facets)
      EXPECT_NEAR(std::hypot(facet.normal[0], facet.normal[1], facet.normal[2]), 1, 1e-9) << c.label;
    if (!c.bounds.empty()) {
      const std::vector<double> bounds = boundsOf(solid);
      for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(bounds[k], c.bounds[k], 1e-9) << c.label << " bound " << k;
    }
  }
}

TEST_F(seGeometryTest, APreviewWindowWritesTheBitmapOfItsSizeAndCloses) {
  IDispatch* windows = get(document_, 48);
  IDispatch* window = object(call(document_, u"NewWindow", 0, DISPATCH_METHOD));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(call(windows, nullptr, 3, DISPATCH_PROPERTYGET).result.lVal, 2);
  EXPECT_EQ(_bstr_t(call(window, nullptr, 16389, DISPATCH_PROPERTYGET).result).toUtf8(), "Part1:2");
  IDispatch* first = object(call(windows, nullptr, 0, DISPATCH_METHOD, {1L}));
  EXPECT_EQ(_bstr_t(call(first, nullptr, 16389, DISPATCH_PROPERTYGET).result).toUtf8(), "Part1:1");
  IDispatch* view = get(window, 4);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(call(view, nullptr, 1, DISPATCH_METHOD).status, S_OK);
  EXPECT_EQ(call(view, nullptr, 41, DISPATCH_PROPERTYPUT, {6L}).status, S_OK);
  EXPECT_EQ(call(view, nullptr, 6, DISPATCH_METHOD).status, S_OK);
  _variant_t platformInt;
  platformInt.vt = VT_INT;
  platformInt.intVal = 100;
  _variant_t zero = platformInt;
  zero.intVal = 0;
  const std::string file = at("Bracket.bmp");
  auto image = [&](const _variant_t& width, const _variant_t& third) {
    return call(view, nullptr, 37, DISPATCH_METHOD,
                {_variant_t(file.c_str()), width, 250L, third, zero, zero, 3L, _variant_t(false)});
  };
  struct refusedS {
    const char* label;
    _variant_t width, third;
    UINT argumentError;  // in rgvarg, the last argument 0
  };
  for (const refusedS& r : {refusedS{"a short width", _variant_t(short{250}), platformInt, 6},
                            refusedS{"an I4 for the platform integer", 250L, 100L, 4}}) {
    const outcomeS refused = image(r.width, r.third);
    EXPECT_EQ(refused.status, DISP_E_TYPEMISMATCH) << r.label;
    EXPECT_EQ(refused.argumentError, r.argumentError) << r.label;
    EXPECT_FALSE(fs::exists(file)) << r.label;
  }
  ASSERT_EQ(image(250L, platformInt).status, S_OK);
  // A direct class: 24 bits a pixel, no palette.
  EXPECT_EQ(stltest::identify("%w %h %r", file), "250 250 DirectClass Gray ");
  EXPECT_EQ(call(window, nullptr, 16390, DISPATCH_METHOD).status, S_OK);
  EXPECT_EQ(call(windows, nullptr, 3, DISPATCH_PROPERTYGET).result.lVal, 1);
}

}  // namespace
