// The Inventor stand-in's parts as the link builds them through IDispatch: work geometry,
// sketches, profiles and features kept in the saved file, and the faces and edges of built
// features with their evaluators, the body's ray query and the measure tools.
#include <cmath>

#include "inventorTest.h"

namespace invtest {
namespace {

// The tests drive a part through late-bound calls: helpers wrap the base fixture's call by name or
// by dispatch id and hand back the object in the result, so one call's answer is the next call's
// target. A test goes from sketch to profile to feature to faces, checks values on the way, and
// mostly ends with a save compared to a stored fixture. Several then close the part, open the file
// and save it again against the same fixture, which shows that reading loses nothing. Later steps
// rely on earlier ones through one-based item positions, so the order of construction matters.
constexpr WORD get = DISPATCH_PROPERTYGET, put = DISPATCH_PROPERTYPUT, method = DISPATCH_METHOD;

// An array of doubles given by reference: filled by the caller, or by the member called.
class doublesPlace {
 public:
  // With no values the array pointer stays null, which is the form for an output: the member
  // called has to put an array there. With values the result is a zero-based vector of doubles,
  // the form for an input.
  explicit doublesPlace(const std::vector<double>& values = {}) {
    if (values.empty()) return;
    array_ = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
    double* data = nullptr;
    (void)SafeArrayAccessData(array_, reinterpret_cast<void**>(&data));
    // The data pointer is valid only between the access and unaccess calls. The access also locks
    // the array, and a locked array cannot be destroyed, so the unlock must follow the copy for
    // the destructor to free it.
    std::copy(values.begin(), values.end(), data);
    (void)SafeArrayUnaccessData(array_);
  }
  // A copy would hold the same array pointer and both destructors would destroy it. References
  // already handed out also point into this very object, so it has to stay where it is.
  doublesPlace(const doublesPlace&) = delete;
  doublesPlace& operator=(const doublesPlace&) = delete;
  ~doublesPlace() {
    if (array_) (void)SafeArrayDestroy(array_);
  }
  // The variant carries the address of the member, not the array itself, so the called member can
  // store a new array there. The object must therefore outlive the call. Clearing a by-reference
  // variant frees nothing, so the array stays owned by this object.
  _variant_t reference() {
    VARIANT place;
    VariantInit(&place);
    place.vt = VT_BYREF | VT_ARRAY | VT_R8;
    place.byref = &array_;
    return _variant_t(place);
  }
  // The result is empty when no array was filled in or its bounds cannot be read. The bounds are
  // inclusive, so the starting pair 0 and -1 describes an empty range, and an array with bounds 0
  // and 2 gives three values.
  std::vector<double> values() const {
    std::vector<double> out;
    LONG low = 0, high = -1;
    if (!array_ || FAILED(SafeArrayGetLBound(array_, 1, &low)) ||
        FAILED(SafeArrayGetUBound(array_, 1, &high)))
      return out;
    for (LONG k = low; k <= high; ++k) {
      double value = 0;
      (void)SafeArrayGetElement(array_, &k, &value);
      out.push_back(value);
    }
    return out;
  }

 private:
  SAFEARRAY* array_ = nullptr;
};

double distance(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return HUGE_VAL;
  double sum = 0;
  for (size_t k = 0; k < a.size(); ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(sum);
}

// The helpers drop the status of a call and keep its object. A test that cares about the status,
// such as one expecting a refusal, uses call directly. Positions in collections start at 1
// throughout.
class inventorPartTest : public inventorTest {
 protected:
  // The application pointer comes from the base fixture, so its set-up has to run before the
  // geometry factory can be asked for. The point and vector helpers below all build on that
  // factory.
  void SetUp() override {
    inventorTest::SetUp();
    geometry_ = object(call(app_, u"TransientGeometry", 0, get));
    ASSERT_NE(geometry_, nullptr);
  }
  // Differs from run only in the flag sent: this one reads a property, run invokes a method. Some
  // members take arguments even when read, such as the edge geometry asked for with its type.
  IDispatch* prop(IDispatch* target, const char16_t* name, const std::vector<_variant_t>& arguments = {}) {
    return object(call(target, name, 0, get, arguments));
  }
  IDispatch* run(IDispatch* target, const char16_t* name, const std::vector<_variant_t>& arguments = {}) {
    return object(call(target, name, 0, method, arguments));
  }
  // A null name makes the call go by the id, for members that the link reaches by number without
  // looking up a name.
  IDispatch* byId(IDispatch* target, DISPID id, const std::vector<_variant_t>& arguments = {}) {
    return object(call(target, nullptr, id, get, arguments));
  }
  // Id 0 is the default member in automation, which for a collection is its item lookup. The index
  // is sent as a long; names are looked up through the explicit Item member instead.
  IDispatch* item(IDispatch* collection, long k) {
    return object(call(collection, nullptr, 0, method, {_variant_t(k)}));
  }
  long count(IDispatch* collection) {
    return static_cast<LONG>(call(collection, nullptr, idCount, get).result);
  }
  double number(IDispatch* target, const char16_t* name) {
    return static_cast<double>(call(target, name, 0, get).result);
  }
  // X, Y and Z of a point (0x4000935...) or a vector (0x4000b35...) by the ids the Parts give.
  std::vector<double> coordinates(IDispatch* target, DISPID x) {
    std::vector<double> out;
    // The three ids run downwards from X, so the values come out in the order X, Y, Z. For a point
    // that is 0x4000935, 0x4000934 and 0x4000933.
    for (DISPID id : {x, x - 1, x - 2})
      out.push_back(static_cast<double>(call(target, nullptr, id, get).result));
    return out;
  }
  IDispatch* point(double x, double y, double z) {
    return run(geometry_, u"CreatePoint", {_variant_t(x), _variant_t(y), _variant_t(z)});
  }
  IDispatch* point2d(double x, double y) {
    return run(geometry_, u"CreatePoint2d", {_variant_t(x), _variant_t(y)});
  }
  IDispatch* unitVector(double x, double y, double z) {
    return run(geometry_, u"CreateUnitVector", {_variant_t(x), _variant_t(y), _variant_t(z)});
  }
  IDispatch* definition(IDispatch* part) { return prop(part, u"ComponentDefinition"); }
  // A sketch on the definition's origin plane (1 YZ, 2 XZ, 3 XY).
  IDispatch* sketchOn(IDispatch* definition, long plane) {
    // The planes are taken from the same definition that receives the sketch, and by position, so
    // this relies on the origin planes being the first three of the collection.
    IDispatch* planes = prop(definition, u"WorkPlanes");
    return run(prop(definition, u"Sketches"), u"Add", {_variant_t(item(planes, plane)), _variant_t(false)});
  }
  // A closed loop of lines through the points (u, v), each corner one sketch point.
  void polygon(IDispatch* sketch, const std::vector<std::pair<double, double>>& corners) {
    // All points are made before any line, so that neighbouring lines can be given the same point
    // object. Four corners thus leave four points, not the eight that separate line ends would
    // need.
    IDispatch* points = prop(sketch, u"SketchPoints");
    std::vector<IDispatch*> made;
    for (const auto& [u, v] : corners)
      made.push_back(run(points, u"Add", {_variant_t(point2d(u, v)), _variant_t(false)}));
    for (size_t k = 0; k < made.size(); ++k)
      ASSERT_NE(run(prop(sketch, u"SketchLines"), u"AddByTwoPoints",
                    {_variant_t(made[k]), _variant_t(made[(k + 1) % made.size()])}),
                nullptr);
  }
  // Adds two sketch entities, the centre point and the circle itself, which matters where a test
  // counts a sketch's points or entities.
  void circle(IDispatch* sketch, double u, double v, double radius) {
    IDispatch* centre =
        run(prop(sketch, u"SketchPoints"), u"Add", {_variant_t(point2d(u, v)), _variant_t(false)});
    ASSERT_NE(
        run(prop(sketch, u"SketchCircles"), u"AddByCenterRadius", {_variant_t(centre), _variant_t(radius)}),
        nullptr);
  }
  // The two trailing arguments are sent as marked missing, so the call still fills three
  // positions. The profile also stays in the sketch's collection, where the loft later picks it up
  // as item 1.
  IDispatch* solidProfile(IDispatch* sketch) {
    return run(prop(sketch, u"Profiles"), u"AddForSolid",
               {_variant_t(true), missingArgument(), missingArgument()});
  }
  // The direction decides the side of the sketch plane: on XY, 20993 with distance 2 puts the far
  // cap at z = 2, and 20994 with distance 3 puts it at z = -3. The last argument, the taper, has
  // to be text, since a number there is refused as a type mismatch.
  IDispatch* extrude(IDispatch* definition, IDispatch* profile, double distance, long direction) {
    return run(prop(prop(definition, u"Features"), u"ExtrudeFeatures"), u"AddByDistanceExtent",
               {_variant_t(profile), _variant_t(distance), _variant_t(direction), _variant_t(20481L),
                _variant_t("0")});
  }
  // A part holding a circle of radius 0.5 about the origin of XY, extruded 2 along Z.
  IDispatch* cylinderPart(IDispatch*& feature) {
    // The part is the return value and the extrusion comes back through the reference, because
    // callers need both: the feature for its faces and the part for the ray query.
    IDispatch* part = newPart();
    IDispatch* sketch = sketchOn(definition(part), 3);
    circle(sketch, 0, 0, 0.5);
    feature = extrude(definition(part), solidProfile(sketch), 2, 20993);
    return part;
  }

  IDispatch* geometry_ = nullptr;
};

enum : DISPID {
  idFeatureFaces = 0x5000306,
  idSurfaceType = 0x4002937,
  idSurfaceGeometry = 0x4002938,
  idFaceEdges = 0x4002932,
  idCylinderRadius = 0x4003805,
  idCylinderAxis = 0x4003804,
  idConeAxis = 0x4003934,
  idCurveType = 0x4002c36,
  idCurveEvaluator = 0x4002c39,
  idGetEndPoints = 0x4001f33,
  idGetParamExtents = 0x4001f34,
  idGetParamAtPoint = 0x4001f35,
  idGetPointAtParam = 0x4001f36,
  // This and the vector id below are the highest of three neighbouring ids. The coordinates helper
  // subtracts 1 and 2 for Y and Z, so passing the id of another coordinate would read the wrong
  // members.
  idPointX = 0x4000935,
  idVectorX = 0x4000b35,
};

// A part from the template with its origin planes, work geometry named and hidden, a sketch of a
// square of four lines sharing four points and a circle with the solid profile, an extrusion with
// its taper as text and a revolution about the sketch's first line, saved and read back; a ground
// failing on its second item and a numeric taper refused.
TEST_F(inventorPartTest, workGeometrySketchesAndFeaturesAreSavedAsSent) {
  // The file names below are relative, so the case moves into its own folder first. Without this
  // the template copy and the saved parts would land wherever the run was started.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  fs::copy_file(installed + "/templates/part.ipt", "part.ipt");
  // The rule is set before the part exists so that it is in place for the first AddGround call. It
  // makes the second one fail and leaves the first and third alone, as the loop further down
  // checks.
  invControl().addRule("GeometricConstraints", "AddGround", 2, E_FAIL);
  // The journal keeps the calls whose arguments the builders fix.
  for (const auto& [cls, member] :
       std::vector<std::pair<const char*, const char*>>{{"WorkPlanes", "AddFixed"},
                                                        {"WorkAxes", "AddFixed"},
                                                        {"PlanarSketches", "Add"},
                                                        {"GeometricConstraints", "AddGround"},
                                                        {"Profiles", "AddForSolid"},
                                                        {"ExtrudeFeatures", nullptr},
                                                        {"RevolveFeatures", nullptr}})
    invControl().addJournalFilter(cls, member);
  IDispatch* part = run(documents_, u"Add", {_variant_t(12290L), _variant_t("part.ipt")});
  IDispatch* def = definition(part);
  ASSERT_NE(def, nullptr);
  IDispatch* planes = prop(def, u"WorkPlanes");
  ASSERT_EQ(count(planes), 3);
  IDispatch* xy = prop(item(planes, 3), u"Plane");
  // The exact comparison of doubles is intended: 0 and 1 are represented exactly, so a plane
  // tilted even in the last digit fails.
  EXPECT_EQ(coordinates(prop(xy, u"Normal"), idVectorX), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(coordinates(prop(xy, u"RootPoint"), idPointX), (std::vector<double>{0, 0, 0}));

  // The plane is given by its root point and its two in-plane directions. Their cross product, (1,
  // 0, 0) by (0, 1, 0), is the normal (0, 0, 1) read back from the sketch later. The -1 is the
  // automation value of true sent as a long; the loft test sends a boolean in the same position.
  IDispatch* plane = run(planes, u"AddFixed",
                         {_variant_t(point(0, 0, 5)), _variant_t(unitVector(1, 0, 0)),
                          _variant_t(unitVector(0, 1, 0)), _variant_t(-1L)});
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(call(plane, u"Name", 0, put, {_variant_t("Ebene_1_a")}).status, S_OK);
  EXPECT_EQ(call(plane, u"Visible", 0, put, {_variant_t(false)}).status, S_OK);
  IDispatch* axis =
      run(prop(def, u"WorkAxes"), u"AddFixed", {_variant_t(point(1, 2, 3)), _variant_t(unitVector(0, 0, 2))});
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(call(axis, u"Name", 0, put, {_variant_t("Achse")}).status, S_OK);
  EXPECT_EQ(call(axis, u"Visible", 0, put, {_variant_t(false)}).status, S_OK);
  EXPECT_EQ(coordinates(prop(prop(axis, u"Line"), u"Direction"), idVectorX), (std::vector<double>{0, 0, 1}));
  // Transient points and vectors answer their coordinates by the ids the thread code reads too.
  EXPECT_EQ(coordinates(point(4, 5, 6), idPointX), (std::vector<double>{4, 5, 6}));
  // The length of (0, 3, 4) is exactly 5, and 3/5 and 4/5 round to the same doubles as the
  // literals 0.6 and 0.8. An implementation that multiplied by 0.2 would get 0.6000000000000001
  // and fail this exact comparison.
  EXPECT_EQ(coordinates(unitVector(0, 3, 4), idVectorX), (std::vector<double>{0, 0.6, 0.8}));
  IDispatch* workPoint = run(prop(def, u"WorkPoints"), u"AddFixed", {_variant_t(point(4, 5, 6))});
  ASSERT_NE(workPoint, nullptr);
  EXPECT_EQ(call(workPoint, u"Name", 0, put, {_variant_t("Punkt")}).status, S_OK);

  IDispatch* sketch = run(prop(def, u"Sketches"), u"Add", {_variant_t(plane), _variant_t(false)});
  ASSERT_NE(sketch, nullptr);
  EXPECT_EQ(call(sketch, u"Name", 0, put, {_variant_t("Skizze")}).status, S_OK);
  EXPECT_EQ(call(sketch, u"Visible", 0, put, {_variant_t(false)}).status, S_OK);
  // The model point (1, 2, 5) lies at (1, 2) of the plane through (0, 0, 5).
  IDispatch* converted = run(sketch, u"ModelToSketchSpace", {_variant_t(point(1, 2, 5))});
  EXPECT_EQ(number(converted, u"X"), 1);
  EXPECT_EQ(number(converted, u"Y"), 2);
  EXPECT_EQ(coordinates(prop(prop(sketch, u"PlanarEntityGeometry"), u"Normal"), idVectorX),
            (std::vector<double>{0, 0, 1}));
  // The rectangle is 4 wide and 3 high, and the circle of radius 0.5 sits at its middle, so the
  // two loops do not touch. The side at v = 3 is the one that later gives the revolution its
  // radius.
  polygon(sketch, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  circle(sketch, 2, 1.5, 0.5);
  // Four shared corners and the circle's centre make 5 points; corners not shared would give 9.
  // Those 5 points, 4 lines and 1 circle make the 10 entities counted next.
  EXPECT_EQ(count(prop(sketch, u"SketchPoints")), 5);
  EXPECT_EQ(count(prop(sketch, u"SketchEntities")), 10);
  // Each entity grounded; the second fails by the rule and the others go on.
  IDispatch* constraints = prop(sketch, u"GeometricConstraints");
  for (long k = 1; k <= 3; ++k)
    EXPECT_EQ(
        call(constraints, u"AddGround", 0, method, {_variant_t(item(prop(sketch, u"SketchEntities"), k))})
            .status,
        k == 2 ? E_FAIL : S_OK);
  // The one profile serves the extrusion and the revolution, so making the first feature must not
  // use it up.
  IDispatch* profile = solidProfile(sketch);
  ASSERT_NE(profile, nullptr);
  IDispatch* extrusions = prop(prop(def, u"Features"), u"ExtrudeFeatures");
  // A taper given as a number is refused as a wrong type.
  EXPECT_EQ(
      call(extrusions, u"AddByDistanceExtent", 0, method,
           {_variant_t(profile), _variant_t(20.0), _variant_t(20995L), _variant_t(20481L), _variant_t(-3.0)})
          .status,
      DISP_E_TYPEMISMATCH);
  // This call differs from the refused one in the taper alone, "-3" as text instead of -3.0, so
  // the refusal can only have come from that argument's type.
  EXPECT_NE(
      run(extrusions, u"AddByDistanceExtent",
          {_variant_t(profile), _variant_t(20.0), _variant_t(20995L), _variant_t(20481L), _variant_t("-3")}),
      nullptr);
  // The axis is the rectangle's own first side, from (0, 0) to (4, 0), so that side sweeps no
  // surface. The angle is in radians, here half a turn.
  IDispatch* revolution = run(prop(prop(def, u"Features"), u"RevolveFeatures"), u"AddByAngle",
                              {_variant_t(profile), _variant_t(item(prop(sketch, u"SketchLines"), 1)),
                               _variant_t(3.141592653589793), _variant_t(20995L), _variant_t(20482L)});
  ASSERT_NE(revolution, nullptr);
  // The rectangle turned about its first side: the opposite side gives a cylinder of radius 3.
  IDispatch* faces = byId(revolution, idFeatureFaces);
  ASSERT_GE(count(faces), 1);
  EXPECT_EQ(static_cast<LONG>(call(item(faces, 1), nullptr, idSurfaceType, get).result), 5891);
  EXPECT_EQ(static_cast<double>(call(byId(item(faces, 1), idSurfaceGeometry, {_variant_t(5891L)}), nullptr,
                                     idCylinderRadius, get)
                                    .result),
            3.0);

  // The last argument is false for the part's own save and true for the second save of the
  // reopened part, which writes a copy under another name.
  ASSERT_EQ(call(part, nullptr, idSaveAs, method, {_variant_t("features.ipt"), _variant_t(false)}).status,
            S_OK);
  EXPECT_TRUE(fileIsFixture("features.ipt", "features.ipt"));
  EXPECT_TRUE(journalIs("features.journal"));
  // The part is closed before its file is opened, so that the reopened one is built from the
  // file's text and not taken from the document still in memory. The copy saved from it then has
  // to equal the same fixture as the first save.
  ASSERT_EQ(call(part, u"Close", 0, method, {_variant_t(true)}).status, S_OK);
  IDispatch* reopened = object(call(documents_, nullptr, idOpen, method, {_variant_t("features.ipt")}));
  ASSERT_NE(reopened, nullptr);
  ASSERT_EQ(call(reopened, nullptr, idSaveAs, method, {_variant_t("again.ipt"), _variant_t(true)}).status,
            S_OK);
  EXPECT_TRUE(fileIsFixture("again.ipt", "features.ipt"));
}

// The faces of a cylinder extruded from a circle, their evaluators and edges, as the thread and
// face tools read them; the part's ray and the measure tools' distance.
TEST_F(inventorPartTest, facesEdgesAndEvaluatorsOfAnExtrudedCircle) {
  IDispatch* feature = nullptr;
  IDispatch* part = cylinderPart(feature);
  ASSERT_NE(feature, nullptr);
  IDispatch* faces = byId(feature, idFeatureFaces);
  ASSERT_EQ(count(faces), 3);
  std::vector<long> types;
  // The order is part of what is checked. Later lines, and other tests with the same cylinder,
  // take item 2 for the cap at z = 2 and item 3 for the round side.
  for (long k = 1; k <= 3; ++k)
    types.push_back(static_cast<LONG>(call(item(faces, k), nullptr, idSurfaceType, get).result));
  EXPECT_EQ(types, (std::vector<long>{5890, 5890, 5891}));
  IDispatch* side = item(faces, 3);
  // The argument names the surface type the caller expects, and it must be the face's own. The
  // planar cap asked with this same number is refused a few lines down.
  IDispatch* cylinder = byId(side, idSurfaceGeometry, {_variant_t(5891L)});
  ASSERT_NE(cylinder, nullptr);
  IDispatch* viaInterface = nullptr;
  ASSERT_EQ(
      cylinder->QueryInterface({0x5DF860A2, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}},
                               reinterpret_cast<void**>(&viaInterface)),
      S_OK);
  // A successful QueryInterface hands over a reference that has to be given back. The assertion
  // before it ends the test on failure, so this line is not reached with a null pointer.
  viaInterface->Release();
  EXPECT_EQ(static_cast<double>(call(cylinder, nullptr, idCylinderRadius, get).result), 0.5);
  EXPECT_EQ(coordinates(byId(cylinder, idCylinderAxis), idVectorX), (std::vector<double>{0, 0, 1}));
  // A face asked for a geometry it has not fails.
  EXPECT_EQ(call(item(faces, 1), nullptr, idSurfaceGeometry, get, {_variant_t(5891L)}).status, E_INVALIDARG);

  IDispatch* evaluator = prop(side, u"Evaluator");
  // Three of these start without an array and are outputs. The fourth is a point on the side: 0.5
  // from the axis and halfway up the height of 2.
  doublesPlace low, high, onPoint({0.5, 0, 1}), parameters;
  ASSERT_EQ(call(evaluator, u"GetParamRange", 0, method, {low.reference(), high.reference()}).status, S_OK);
  ASSERT_EQ(
      call(evaluator, u"GetParamAtPoint", 0, method, {onPoint.reference(), parameters.reference()}).status,
      S_OK);
  const std::vector<double> uv = parameters.values();
  ASSERT_EQ(uv.size(), 2u);
  // This accepts any parameters inside the face's reported range, because where the angle starts
  // is not fixed here. Evaluating them back to the point below is the stricter check.
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_LE(low.values()[k], uv[k]);
    EXPECT_GE(high.values()[k], uv[k]);
  }
  // The parameters go back in through a new array built from the copied values, so input and
  // output stay separate. The size check above matters here, since an empty vector would make an
  // input without an array.
  doublesPlace given(uv), evaluated, normal;
  ASSERT_EQ(call(evaluator, u"GetPointAtParam", 0, method, {given.reference(), evaluated.reference()}).status,
            S_OK);
  EXPECT_LT(distance(evaluated.values(), {0.5, 0, 1}), 1e-12);
  // (0.5, 0, 1.00001) is no point of the face at those parameters: the face tools' test of a
  // point on a face (closer than 1e-6) fails for it.
  EXPECT_GE(distance(evaluated.values(), {0.5, 0, 1.00001}), 1e-6);
  ASSERT_EQ(call(evaluator, u"GetNormal", 0, method, {given.reference(), normal.reference()}).status, S_OK);
  // At (0.5, 0, 1) the direction away from the axis is (1, 0, 0). An inward normal would be 2 away
  // from it, so the sign is checked too.
  EXPECT_LT(distance(normal.values(), {1, 0, 0}), 1e-12);
  // Parameters beyond the top lie off the face.
  doublesPlace beyond({0, 2.5});
  // The answers are booleans, which the doubles helper cannot carry, so the place is set up by
  // hand with the matching array type. The array that comes back belongs to the test and is
  // destroyed below.
  SAFEARRAY* answers = nullptr;
  VARIANT answersPlace;
  VariantInit(&answersPlace);
  answersPlace.vt = VT_BYREF | VT_ARRAY | VT_BOOL;
  answersPlace.byref = &answers;
  ASSERT_EQ(
      call(evaluator, u"IsParamOnFace", 0, method, {beyond.reference(), _variant_t(answersPlace)}).status,
      S_OK);
  LONG first = 0;
  // Starts as true, the opposite of what is expected, so that an element that could not be read
  // fails the check instead of passing as "off the face". The parameters asked about lie at height
  // 2.5, half a unit above the top.
  VARIANT_BOOL on = VARIANT_TRUE;
  ASSERT_NE(answers, nullptr);
  (void)SafeArrayGetElement(answers, &first, &on);
  EXPECT_EQ(on, VARIANT_FALSE);
  (void)SafeArrayDestroy(answers);

  // The top cap's circle: closed, its end points one, a point to a parameter and back.
  IDispatch* top = item(faces, 2);
  IDispatch* edge = item(byId(top, idFaceEdges), 1);
  EXPECT_EQ(static_cast<LONG>(call(edge, nullptr, idCurveType, get).result), 5124);
  IDispatch* curve = byId(edge, idCurveEvaluator);
  doublesPlace start, end;
  ASSERT_EQ(call(curve, nullptr, idGetEndPoints, method, {start.reference(), end.reference()}).status, S_OK);
  EXPECT_LT(distance(start.values(), end.values()), 1e-12);
  // The parameter limits are returned as two plain numbers by reference, not as arrays, so they
  // need variants pointing at ordinary doubles.
  double minimum = 0, maximum = 0;
  VARIANT minimumPlace, maximumPlace;
  VariantInit(&minimumPlace);
  VariantInit(&maximumPlace);
  minimumPlace.vt = maximumPlace.vt = VT_BYREF | VT_R8;
  minimumPlace.byref = &minimum;
  maximumPlace.byref = &maximum;
  ASSERT_EQ(
      call(curve, nullptr, idGetParamExtents, method, {_variant_t(minimumPlace), _variant_t(maximumPlace)})
          .status,
      S_OK);
  // The point lies on the rim, a quarter turn round at radius 0.5 and height 2. The guess is the
  // middle of the parameter range, so that it is a valid parameter whatever numbers the curve
  // uses.
  doublesPlace edgePoint({0, 0.5, 2}), guess({(minimum + maximum) / 2}), edgeParameter, back;
  ASSERT_EQ(call(curve, nullptr, idGetParamAtPoint, method,
                 {edgePoint.reference(), guess.reference(), edgeParameter.reference()})
                .status,
            S_OK);
  // The answer is moved into a new input array before it is evaluated. If no parameter was
  // returned this input stays empty, and the distance check below then has no matching point to
  // pass with.
  doublesPlace edgeParameterIn(edgeParameter.values());
  ASSERT_EQ(
      call(curve, nullptr, idGetPointAtParam, method, {edgeParameterIn.reference(), back.reference()}).status,
      S_OK);
  EXPECT_LT(distance(back.values(), {0, 0.5, 2}), 1e-12);
  // The edge's circle geometry: its centre and axis.
  EXPECT_EQ(static_cast<LONG>(call(edge, u"GeometryType", 0, get).result), 5124);
  IDispatch* circleGeometry = prop(edge, u"Geometry", {_variant_t(5124L)});
  EXPECT_EQ(coordinates(prop(circleGeometry, u"Center"), idPointX), (std::vector<double>{0, 0, 2}));
  EXPECT_EQ(coordinates(prop(circleGeometry, u"Normal"), idVectorX), (std::vector<double>{0, 0, 1}));

  // The ray from (0.2, 0, 3) down the Z axis meets the top cap first, at (0.2, 0, 2).
  VARIANT foundPlace, hitsPlace;
  // Both start as null and are filled through by-reference variants. The two collections returned
  // this way are owned by the test, which releases them once the hits are read.
  IDispatch* found = nullptr;
  IDispatch* hits = nullptr;
  VariantInit(&foundPlace);
  VariantInit(&hitsPlace);
  foundPlace.vt = hitsPlace.vt = VT_BYREF | VT_DISPATCH;
  foundPlace.byref = &found;
  hitsPlace.byref = &hits;
  ASSERT_EQ(call(definition(part), u"FindUsingRay", 0, method,
                 {_variant_t(point(0.2, 0, 3)), _variant_t(unitVector(0, 0, -1)), _variant_t(0.0001),
                  _variant_t(foundPlace), _variant_t(hitsPlace), _variant_t(true)})
                .status,
            S_OK);
  ASSERT_NE(found, nullptr);
  // The ray runs parallel to the axis at distance 0.2, inside the radius of 0.5, so it crosses the
  // two caps at z = 2 and z = 0 and never meets the side.
  ASSERT_EQ(count(found), 2);
  EXPECT_EQ(item(found, 1), top);
  EXPECT_EQ(coordinates(item(hits, 1), idPointX), (std::vector<double>{0.2, 0, 2}));
  found->Release();
  hits->Release();
  IDispatch* measure = prop(app_, u"MeasureTools");
  EXPECT_EQ(static_cast<double>(call(measure, u"GetMinimumDistance", 0, method,
                                     {_variant_t(top), _variant_t(point(0.2, 0, 3))})
                                    .result),
            1.0);
  // Points whose projection falls outside the face are measured to the face's nearest border
  // point, also between the points an edge would be sampled at.
  const double turn = 0.01;
  // The distances follow from the radius 0.5 and the height 2. In the first row the point is 2 -
  // 0.5 = 1.5 outside the rim and 3 - 2 = 1 above it, giving the root of 3.25. In the fourth it is
  // 0.5 outside and 1 below the bottom, giving the root of 1.25. In the last it is level with the
  // side, so the plain radial gap of 1.5 remains.
  const struct {
    IDispatch* face;
    std::vector<double> from;
    double distance;
  } outside[] = {
      {top, {2 * std::cos(turn), 2 * std::sin(turn), 3}, std::sqrt(1.5 * 1.5 + 1)},
      {top, {0, -3, 2}, 2.5},
      {side, {2 * std::cos(turn), 2 * std::sin(turn), 5}, std::sqrt(1.5 * 1.5 + 9)},
      {side, {0, 1, -1}, std::sqrt(0.25 + 1)},
      {side, {0, -2, 1}, 1.5},
  };
  // The tolerance is tight enough to expose a border that is merely sampled: for the first row,
  // measuring to the rim point at angle 0 instead of 0.01 gives about 0.000028 too much.
  for (const auto& row : outside)
    EXPECT_NEAR(static_cast<double>(
                    call(measure, u"GetMinimumDistance", 0, method,
                         {_variant_t(row.face), _variant_t(point(row.from[0], row.from[1], row.from[2]))})
                        .result),
                row.distance, 1e-12)
        << row.from[0] << " " << row.from[1] << " " << row.from[2];

  // Wrong argument counts, and an array place given as a plain number by reference.
  EXPECT_EQ(call(evaluator, u"GetParamRange", 0, method, {low.reference()}).status, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(call(side, nullptr, idSurfaceGeometry, get).status, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(call(evaluator, u"GetParamRange", 0, method, {_variant_t(minimumPlace), high.reference()}).status,
            DISP_E_TYPEMISMATCH);
}

// A rectangle extruded gives six planar faces bounded by lines; a line at an angle to the axis of
// a revolution gives a cone with its axis; the faces are built again from a file read back.
TEST_F(inventorPartTest, rectangleExtrusionConeAndFacesReadBack) {
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  IDispatch* part = newPart();
  IDispatch* sketch = sketchOn(definition(part), 3);
  polygon(sketch, {{0, 0}, {2, 0}, {2, 1}, {0, 1}});
  // Direction 20994 builds against the sketch normal, so the block fills z from -3 to 0. Its six
  // faces are the two caps and one for each side of the rectangle.
  IDispatch* block = extrude(definition(part), solidProfile(sketch), 3, 20994);
  IDispatch* faces = byId(block, idFeatureFaces);
  ASSERT_EQ(count(faces), 6);
  for (long k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(static_cast<LONG>(call(item(faces, k), nullptr, idSurfaceType, get).result), 5890);
    IDispatch* edges = byId(item(faces, k), idFaceEdges);
    ASSERT_GE(count(edges), 4);
    for (long e = 1; e <= count(edges); ++e) {
      // The two members number curve types differently: a straight edge is 90600 by the id and
      // 5126 by GeometryType, while the circle in the test above is 5124 by both. One value cannot
      // stand in for the other.
      EXPECT_EQ(static_cast<LONG>(call(item(edges, e), nullptr, idCurveType, get).result), 90600);
      EXPECT_EQ(static_cast<LONG>(call(item(edges, e), u"GeometryType", 0, get).result), 5126);
    }
  }
  // The cap against the sketch's normal lies at z = -3.
  EXPECT_EQ(
      coordinates(prop(byId(item(faces, 1), idSurfaceGeometry, {_variant_t(5890L)}), u"RootPoint"), idPointX),
      (std::vector<double>{0, 0, -3}));

  // On XZ: the axis along the sketch's v (the model X), a triangle whose slanted side turns into a
  // cone about it.
  IDispatch* turned = sketchOn(definition(part), 2);
  // The first line, from (0, 0) to (0, 4), becomes the axis. The second, from (0, 4) to (2, 0),
  // slants towards it and sweeps the cone; the third stands at right angles to it and sweeps a
  // flat disc.
  polygon(turned, {{0, 0}, {0, 4}, {2, 0}});
  IDispatch* revolution =
      run(prop(prop(definition(part), u"Features"), u"RevolveFeatures"), u"AddByAngle",
          {_variant_t(solidProfile(turned)), _variant_t(item(prop(turned, u"SketchLines"), 1)),
           _variant_t(2 * 3.141592653589793), _variant_t(20993L), _variant_t(20481L)});
  ASSERT_NE(revolution, nullptr);
  // The cone is searched for by its type because the order of a revolution's faces is not relied
  // on here. Staying null means that no face had the type, which the assertion after the loop
  // reports.
  IDispatch* cone = nullptr;
  IDispatch* turnedFaces = byId(revolution, idFeatureFaces);
  for (long k = 1; k <= count(turnedFaces); ++k)
    if (static_cast<LONG>(call(item(turnedFaces, k), nullptr, idSurfaceType, get).result) == 5893)
      cone = item(turnedFaces, k);
  ASSERT_NE(cone, nullptr);
  // The number is taken now because the part is closed before it is needed. It is compared with
  // the faces of the part read back from the file.
  const long turnedCount = count(turnedFaces);
  IDispatch* coneGeometry = byId(cone, idSurfaceGeometry, {_variant_t(5893L)});
  const std::vector<double> coneAxis = coordinates(byId(coneGeometry, idConeAxis), idVectorX);
  // The axis may point either way along the model's X, so the sign is dropped. For a unit vector
  // an X of size 1 leaves nothing for Y and Z, so checking X is enough.
  EXPECT_LT(std::fabs(std::fabs(coneAxis[0]) - 1), 1e-12);

  // The same faces from the file read back.
  ASSERT_EQ(call(part, nullptr, idSaveAs, method, {_variant_t("block.ipt"), _variant_t(false)}).status, S_OK);
  ASSERT_EQ(call(part, u"Close", 0, method, {_variant_t(true)}).status, S_OK);
  IDispatch* reopened = object(call(documents_, nullptr, idOpen, method, {_variant_t("block.ipt")}));
  ASSERT_NE(reopened, nullptr);
  IDispatch* extrusions = prop(prop(definition(reopened), u"Features"), u"ExtrudeFeatures");
  EXPECT_EQ(count(byId(item(extrusions, 1), idFeatureFaces)), 6);
  IDispatch* bodies = prop(definition(reopened), u"SurfaceBodies");
  ASSERT_EQ(count(bodies), 1);
  // The one body holds the faces of both features, and their number is the plain sum: six from the
  // block and those counted on the revolution, with none merged or dropped.
  EXPECT_EQ(count(prop(item(bodies, 1), u"Faces")), 6 + turnedCount);
  // The body's one shell holds the same faces.
  IDispatch* shells = prop(item(bodies, 1), u"FaceShells");
  ASSERT_EQ(count(shells), 1);
  EXPECT_EQ(count(prop(item(shells, 1), u"Faces")), 6 + turnedCount);
  EXPECT_EQ(static_cast<LONG>(call(reopened, u"PendingUpdates", 0, get).result), 0);
}

// Simple (with a tip angle), counterbored, countersunk and tapped holes at a sketch point of a
// cylinder's top; a thread on its side from the fixture's sheet, and none for a designation the
// fixture lacks; the holes and threads saved as sent.
TEST_F(inventorPartTest, holesAndThreadsFromTheFixture) {
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  fs::copy_file(installed + "/templates/part.ipt", "part.ipt");
  // The thread has to be declared before the thread calls below ask for it. "M99" is left
  // undeclared on purpose and serves as the unknown designation.
  invControl().addThread("ISO Metric profile", "M1x0.25", "6g");
  for (const char* cls : {"HoleFeatures", "ThreadFeatures"}) invControl().addJournalFilter(cls, nullptr);
  IDispatch* part = run(documents_, u"Add", {_variant_t(12290L), _variant_t("part.ipt")});
  IDispatch* def = definition(part);
  IDispatch* sketch = sketchOn(def, 3);
  circle(sketch, 0, 0, 0.5);
  IDispatch* cylinder = extrude(def, solidProfile(sketch), 2, 20993);
  IDispatch* faces = byId(cylinder, idFeatureFaces);
  // This sketch lies on a face, the cylinder's top, and not on a work plane. The hole centre
  // placed in it at (0.2, 0) is inside the rim of radius 0.5.
  IDispatch* top = run(prop(def, u"Sketches"), u"Add", {_variant_t(item(faces, 2)), _variant_t(true)});
  ASSERT_NE(top, nullptr);
  IDispatch* centre =
      run(prop(top, u"SketchPoints"), u"Add", {_variant_t(point2d(0.2, 0)), _variant_t(true)});
  // The hole calls take a collection of centre points, not a single point, so even one centre is
  // wrapped. The same collection is used for all four holes.
  IDispatch* centres = run(object(call(app_, nullptr, idTransientObjects, get)), u"CreateObjectCollection");
  ASSERT_EQ(call(centres, u"Add", 0, method, {_variant_t(centre)}).status, S_OK);

  // The hole builder's chain of features reaches the holes; the thread code's ids reach the threads.
  IDispatch* holes = prop(object(call(object(call(part, nullptr, 0x5000102, get)), nullptr, 0x5000201, get)),
                          u"HoleFeatures");
  ASSERT_NE(holes, nullptr);
  // The tip angle is in radians, two thirds of pi or 120 degrees. It goes with the hole whose
  // flat-bottom argument is false; the counterbored one has a flat bottom and sends the missing
  // marker instead.
  const _variant_t tip(2.0943951023931953), none = missingArgument();
  EXPECT_NE(run(holes, u"AddDrilledByDistanceExtent",
                {_variant_t(centres), _variant_t(0.2), _variant_t(1.0), _variant_t(20994L), _variant_t(false),
                 tip}),
            nullptr);
  EXPECT_NE(run(holes, u"AddCBoreByDistanceExtent",
                {_variant_t(centres), _variant_t(0.2), _variant_t(1.0), _variant_t(20994L), _variant_t(0.4),
                 _variant_t(0.3), _variant_t(true), none}),
            nullptr);
  // Here the optional tip angle is left off the end altogether, where the call before sent it as
  // missing. Both forms have to be accepted. The countersink angle of half pi is 90 degrees.
  EXPECT_NE(run(holes, u"AddCSinkByDistanceExtent",
                {_variant_t(centres), _variant_t(0.2), _variant_t(1.0), _variant_t(20994L), _variant_t(0.4),
                 _variant_t(1.5707963267948966), _variant_t(true)}),
            nullptr);
  IDispatch* tap = object(call(holes, nullptr, 0x500660b, method,
                               {_variant_t(true), _variant_t("ISO Metric profile"), _variant_t("M2x0.4"),
                                _variant_t("6H"), _variant_t(false), _variant_t(0.8)}));
  ASSERT_NE(tap, nullptr);
  // The second argument, a diameter of 0.2 in the first hole, is now the tap object. The same
  // member has to accept either, and the tap takes the diameter's place.
  EXPECT_NE(
      run(holes, u"AddDrilledByDistanceExtent",
          {_variant_t(centres), _variant_t(tap), _variant_t(1.0), _variant_t(20994L), _variant_t(true)}),
      nullptr);

  IDispatch* threads =
      object(call(object(call(object(call(part, nullptr, 0x5000102, get)), nullptr, 0x5000201, get)), nullptr,
                  0x5000410, get));
  ASSERT_NE(threads, nullptr);
  const std::vector<_variant_t> known{_variant_t(false), _variant_t(true), _variant_t("ISO Metric profile"),
                                      _variant_t("M1x0.25"), _variant_t("6g")};
  // The whole outcome is kept, not just the object, because its result variant is passed on
  // unchanged when the thread itself is added.
  const outcomeS info = call(threads, nullptr, 0x5007904, method, known);
  ASSERT_NE(object(info), nullptr);
  IUnknown* viaInterface = nullptr;
  ASSERT_EQ(object(info)->QueryInterface(
                {0x1470BE5E, 0xD0B2, 0x4177, {0xA4, 0x84, 0x35, 0x28, 0xD6, 0xB0, 0xFC, 0x37}},
                reinterpret_cast<void**>(&viaInterface)),
            S_OK);
  viaInterface->Release();
  // An unknown designation is not an error: the call succeeds and returns no object. A caller that
  // looked at the status alone would go on with a null thread.
  const outcomeS unknown = call(threads, nullptr, 0x5007904, method,
                                {_variant_t(false), _variant_t(true), _variant_t("ISO Metric profile"),
                                 _variant_t("M99"), _variant_t("6g")});
  EXPECT_EQ(unknown.status, S_OK);
  EXPECT_EQ(object(unknown), nullptr);
  EXPECT_NE(object(call(threads, nullptr, 0x5007905, method,
                        {_variant_t(false), _variant_t(true), _variant_t("ISO Metric profile"),
                         _variant_t("M1x0.25")})),
            nullptr);
  IDispatch* side = item(faces, 3);
  IDispatch* ring = item(byId(side, idFaceEdges), 2);
  // The thread needs the face it lies on, the edge it starts from and the thread information found
  // above, so those calls have to come first. The edge is the second one of the cylinder's side.
  EXPECT_NE(object(call(threads, nullptr, 0x5007903, method,
                        {_variant_t(side), _variant_t(ring), info.result, _variant_t(false), _variant_t(true),
                         _variant_t(2.0), _variant_t(0.0)})),
            nullptr);
  // A hole has faces only when the control attaches them: here a cone with its apex at the origin
  // about Z, its half angle 45 degrees.
  IDispatch* firstHole = item(holes, 1);
  EXPECT_EQ(count(byId(firstHole, idFeatureFaces)), 0);
  const std::vector<double> cone{
      2, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0.7853981633974483, 0, 0, 6.283185307179586, 1};
  // The path names the first hole of the first document, and 0 means the face was attached. The
  // part has four holes, so the same call for hole 9 has to answer something else.
  ASSERT_EQ(invControl().attachFace("doc1.holeFeatures.1", cone.data(), static_cast<int32_t>(cone.size())),
            0);
  EXPECT_NE(invControl().attachFace("doc1.holeFeatures.9", cone.data(), static_cast<int32_t>(cone.size())),
            0);
  // The face collection is asked for again after attaching, so the check does not depend on
  // whether the empty one read earlier would have grown.
  IDispatch* declared = item(byId(firstHole, idFeatureFaces), 1);
  EXPECT_EQ(static_cast<LONG>(call(declared, nullptr, idSurfaceType, get).result), 5893);
  EXPECT_EQ(coordinates(byId(byId(declared, idSurfaceGeometry, {_variant_t(5893L)}), idConeAxis), idVectorX),
            (std::vector<double>{0, 0, 1}));
  ASSERT_EQ(call(part, nullptr, idSaveAs, method, {_variant_t("holes.ipt"), _variant_t(false)}).status, S_OK);
  EXPECT_TRUE(fileIsFixture("holes.ipt", "holes.ipt"));
  EXPECT_TRUE(journalIs("holes.journal"));
  ASSERT_EQ(call(part, u"Close", 0, method, {_variant_t(true)}).status, S_OK);
  IDispatch* reopened = object(call(documents_, nullptr, idOpen, method, {_variant_t("holes.ipt")}));
  ASSERT_NE(reopened, nullptr);
  ASSERT_EQ(call(reopened, nullptr, idSaveAs, method, {_variant_t("again.ipt"), _variant_t(true)}).status,
            S_OK);
  EXPECT_TRUE(fileIsFixture("again.ipt", "holes.ipt"));
}

// A block patterned rectangularly (its first compute type refused, one element suppressed) and
// circularly, a loft of two squares with four point mappings, a render style found again by name
// and made active, and a material added with its density and given to the part.
TEST_F(inventorPartTest, patternsLoftsStylesAndMaterials) {
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  fs::copy_file(installed + "/templates/part.ipt", "part.ipt");
  // Sets up a pattern call that is turned down. The refusal shows as a successful status with no
  // object, so the compute type has to be changed on the strength of the empty result.
  invControl().refuseComputeType(47361);
  for (const char* cls : {"RectangularPatternFeatures", "CircularPatternFeatures", "FeaturePatternElement",
                          "LoftFeatures", "LoftPointMapping", "RenderStyles", "Materials"})
    invControl().addJournalFilter(cls, nullptr);
  IDispatch* part = run(documents_, u"Add", {_variant_t(12290L), _variant_t("part.ipt")});
  IDispatch* def = definition(part);
  IDispatch* base = run(prop(def, u"Sketches"), u"Add", {_variant_t(item(prop(def, u"WorkPlanes"), 3))});
  polygon(base, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  IDispatch* block = extrude(def, solidProfile(base), 1, 20993);
  IDispatch* transient = object(call(app_, nullptr, idTransientObjects, get));
  IDispatch* features = run(transient, u"CreateObjectCollection");
  ASSERT_EQ(call(features, u"Add", 0, method, {_variant_t(block)}).status, S_OK);
  IDispatch* axes = prop(def, u"WorkAxes");
  IDispatch* alongX = run(axes, u"AddFixed", {_variant_t(point(0, 0, 0)), _variant_t(unitVector(1, 0, 0))});
  IDispatch* alongY = run(axes, u"AddFixed", {_variant_t(point(0, 0, 0)), _variant_t(unitVector(0, 1, 0))});
  IDispatch* featureKinds = prop(def, u"Features");
  // Three positions 2.0 apart along X and two positions 1.5 apart along Y give 3 x 2 = 6 elements,
  // the original block among them. The compute type is the one value that differs between the two
  // calls.
  auto rectangular = [&](long computeType) {
    return call(prop(featureKinds, u"RectangularPatternFeatures"), u"Add", 0, method,
                {_variant_t(features), _variant_t(alongX), _variant_t(true), _variant_t(3L), _variant_t(2.0),
                 _variant_t(33537L), missingArgument(), _variant_t(alongY), _variant_t(true), _variant_t(2L),
                 _variant_t(1.5), _variant_t(33537L), missingArgument(), _variant_t(computeType),
                 _variant_t(33793L)});
  };
  const outcomeS refused = rectangular(47361);
  EXPECT_EQ(refused.status, S_OK);
  EXPECT_EQ(object(refused), nullptr);
  IDispatch* pattern = object(rectangular(47362));
  ASSERT_NE(pattern, nullptr);
  IDispatch* elements = prop(pattern, u"PatternElements");
  ASSERT_EQ(count(elements), 6);
  EXPECT_EQ(static_cast<LONG>(call(item(elements, 4), u"Index", 0, get).result), 4);
  // The fourth element is suppressed before saving, so that the end of the test can check that the
  // flag survives the file.
  EXPECT_EQ(call(item(elements, 4), u"Suppressed", 0, put, {_variant_t(true)}).status, S_OK);
  IDispatch* circular = run(prop(featureKinds, u"CircularPatternFeatures"), u"Add",
                            {_variant_t(features), _variant_t(alongX), _variant_t(true), _variant_t(4L),
                             _variant_t(6.283185307179586), _variant_t(false), _variant_t(47362L)});
  ASSERT_NE(circular, nullptr);
  EXPECT_EQ(count(prop(circular, u"PatternElements")), 4);

  // Two squares, the second on a plane 5 above the first, their corners mapped one to one.
  IDispatch* upper = run(prop(def, u"WorkPlanes"), u"AddFixed",
                         {_variant_t(point(0, 0, 5)), _variant_t(unitVector(1, 0, 0)),
                          _variant_t(unitVector(0, 1, 0)), _variant_t(true)});
  IDispatch* top = run(prop(def, u"Sketches"), u"Add", {_variant_t(upper)});
  polygon(top, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  // The loft takes item 1 of each sketch's profiles, so this sketch needs a profile of its own.
  // The lower sketch already has one from the block's extrusion.
  ASSERT_NE(solidProfile(top), nullptr);
  IDispatch* sections = run(transient, u"CreateObjectCollection");
  // The order matters: the lower square becomes section 1 and the upper one section 2, and the
  // point mappings below refer to the sections by these numbers.
  for (IDispatch* sketch : {base, top})
    ASSERT_EQ(call(sections, u"Add", 0, method, {_variant_t(item(prop(sketch, u"Profiles"), 1))}).status,
              S_OK);
  IDispatch* lofts = prop(featureKinds, u"LoftFeatures");
  IDispatch* loftDefinition = run(lofts, u"CreateLoftDefinition", {_variant_t(sections), _variant_t(20481L)});
  IDispatch* mappings = run(lofts, u"CreateLoftPointMappings", {_variant_t(sections)});
  ASSERT_NE(mappings, nullptr);
  const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Each mapping ties one corner of the small square to the matching corner of the large one,
  // twice as far out and 5 higher: (1, 1, 0) goes with (2, 2, 5).
  for (const auto& corner : corners) {
    IDispatch* mapping = run(mappings, u"Add");
    ASSERT_EQ(
        call(mapping, u"AddPoint", 0, method, {_variant_t(1L), _variant_t(point(corner[0], corner[1], 0))})
            .status,
        S_OK);
    ASSERT_EQ(call(mapping, u"AddPoint", 0, method,
                   {_variant_t(2L), _variant_t(point(2 * corner[0], 2 * corner[1], 5))})
                  .status,
              S_OK);
  }
  // The mappings have no link to the loft until they are put into its definition, so this has to
  // happen before the definition is given to Add.
  ASSERT_EQ(call(loftDefinition, u"PointMappings", 0, put, {_variant_t(mappings)}).status, S_OK);
  ASSERT_EQ(call(loftDefinition, u"Closed", 0, put, {_variant_t(false)}).status, S_OK);
  ASSERT_EQ(call(loftDefinition, u"StartCondition", 0, put, {_variant_t(34305L)}).status, S_OK);
  ASSERT_EQ(call(loftDefinition, u"EndCondition", 0, put, {_variant_t(34305L)}).status, S_OK);
  EXPECT_NE(run(lofts, u"Add", {_variant_t(loftDefinition)}), nullptr);

  // A style is found again by its name (any case); a name no style has fails.
  IDispatch* styles = prop(part, u"RenderStyles");
  IDispatch* red = run(styles, u"Add", {_variant_t("Rot")});
  ASSERT_EQ(
      call(red, u"SetDiffuseColor", 0, method, {_variant_t(200L), _variant_t(10L), _variant_t(10L)}).status,
      S_OK);
  // Both the lookup and the active style must return the very object that was created, since the
  // pointers are compared. A second wrapper for the same style would fail.
  EXPECT_EQ(run(styles, u"Item", {_variant_t("rot")}), red);
  EXPECT_EQ(call(styles, u"Item", 0, method, {_variant_t("Blau")}).status, DISP_E_BADINDEX);
  EXPECT_EQ(call(part, u"ActiveRenderStyle", 0, put, {_variant_t(red)}).status, S_OK);
  EXPECT_EQ(prop(part, u"ActiveRenderStyle"), red);
  // A face of the block takes the style; its source comes back with it.
  IDispatch* styled = item(byId(block, idFeatureFaces), 2);
  EXPECT_EQ(call(styled, u"SetRenderStyle", 0, method, {_variant_t(37123L), _variant_t(red)}).status, S_OK);
  // The call answers in two ways: the style is its return value, and the source number comes back
  // through the reference. Starting from 0 shows that the 37123 was really written.
  long source = 0;
  VARIANT sourcePlace;
  VariantInit(&sourcePlace);
  sourcePlace.vt = VT_BYREF | VT_I4;
  sourcePlace.byref = &source;
  EXPECT_EQ(run(styled, u"GetRenderStyle", {_variant_t(sourcePlace)}), red);
  EXPECT_EQ(source, 37123);
  IDispatch* steel = run(prop(part, u"Materials"), u"Add", {_variant_t("Stahl"), _variant_t(7.85)});
  ASSERT_NE(steel, nullptr);
  EXPECT_EQ(call(def, u"Material", 0, put, {_variant_t(steel)}).status, S_OK);

  ASSERT_EQ(call(part, nullptr, idSaveAs, method, {_variant_t("patterns.ipt"), _variant_t(false)}).status,
            S_OK);
  EXPECT_TRUE(fileIsFixture("patterns.ipt", "patterns.ipt"));
  EXPECT_TRUE(journalIs("patterns.journal"));
  ASSERT_EQ(call(part, u"Close", 0, method, {_variant_t(true)}).status, S_OK);
  IDispatch* reopened = object(call(documents_, nullptr, idOpen, method, {_variant_t("patterns.ipt")}));
  ASSERT_NE(reopened, nullptr);
  // Item 1 is the accepted pattern, so the refused attempt must not have left an entry before it
  // in the saved part.
  IDispatch* kept = item(prop(prop(definition(reopened), u"Features"), u"RectangularPatternFeatures"), 1);
  const _variant_t suppressed = call(item(prop(kept, u"PatternElements"), 4), u"Suppressed", 0, get).result;
  // The type is checked as well as the value, because a flag read back as a number could still
  // convert to true. The automation value of true is -1, not 1.
  EXPECT_EQ(suppressed.vt, VT_BOOL);
  EXPECT_EQ(suppressed.boolVal, VARIANT_TRUE);
  ASSERT_EQ(call(reopened, nullptr, idSaveAs, method, {_variant_t("again.ipt"), _variant_t(true)}).status,
            S_OK);
  EXPECT_TRUE(fileIsFixture("again.ipt", "patterns.ipt"));
}

// A derived-part component, three base features from a stub file of three bodies, an iMate on a
// face, the mass properties, BOM structure, catalog marker and sectioning flag; the sketch
// environment until the sketch's edit ends.
TEST_F(inventorPartTest, derivedPartsBaseFeaturesAndDocumentSettings) {
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  fs::copy_file(installed + "/templates/part.ipt", "part.ipt");
  // The temporary stream is closed at the end of the statement, so the text is on disk before it
  // is read. The second file differs in its outer name and has to be refused as a whole.
  std::ofstream("bodies.sat") << "BREP( BODY(\"Body1\") BODY(\"Body2\") BODY(\"Body3\") )\n";
  std::ofstream("other.sat") << "NOTBREP( BODY(\"Body1\") )\n";
  IDispatch* part = run(documents_, u"Add", {_variant_t(12290L), _variant_t("part.ipt")});
  IDispatch* def = definition(part);
  IDispatch* environment = prop(app_, u"ActiveEnvironment");
  EXPECT_EQ(text(call(environment, u"InternalName", 0, get)), "PartEnvironment");
  IDispatch* sketch = sketchOn(def, 3);
  circle(sketch, 0, 0, 0.5);
  IDispatch* cylinder = extrude(def, solidProfile(sketch), 2, 20993);
  // The environment object was fetched once and its answer follows the state. Extruding the sketch
  // does not end its edit, so the part stays in the sketch environment until ExitEdit is called.
  EXPECT_EQ(text(call(environment, u"InternalName", 0, get)), "PMxPartSketchEnvironment");
  EXPECT_EQ(prop(part, u"ActiveEditObject"), sketch);
  ASSERT_EQ(call(sketch, u"ExitEdit", 0, method).status, S_OK);
  EXPECT_EQ(text(call(environment, u"InternalName", 0, get)), "PartEnvironment");
  EXPECT_EQ(prop(part, u"ActiveEditObject"), def);

  IDispatch* derived = prop(prop(def, u"ReferenceComponents"), u"DerivedPartComponents");
  IDispatch* derivedDefinition = run(derived, u"CreateDefinition", {_variant_t("pool/bolt.ipt")});
  ASSERT_NE(derivedDefinition, nullptr);
  IUnknown* viaInterface = nullptr;
  ASSERT_EQ(derivedDefinition->QueryInterface(
                {0x79B234B7, 0xD73B, 0x43B2, {0x91, 0xBC, 0x75, 0xA4, 0x19, 0x70, 0x3C, 0x12}},
                reinterpret_cast<void**>(&viaInterface)),
            S_OK);
  viaInterface->Release();
  IDispatch* component = run(derived, u"Add", {_variant_t(derivedDefinition)});
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(call(component, u"BreakLinkToFile", 0, method).status, S_OK);

  IDispatch* brep = prop(app_, u"TransientBRep");
  EXPECT_EQ(call(brep, u"ReadFromFile", 0, method, {_variant_t("other.sat")}).status, E_FAIL);
  IDispatch* bodies = run(brep, u"ReadFromFile", {_variant_t("bodies.sat")});
  ASSERT_EQ(count(bodies), 3);
  IDispatch* baseFeatures = prop(prop(def, u"Features"), u"NonParametricBaseFeatures");
  // Each of the three bodies becomes a feature of its own, which is why the collection counts 3
  // afterwards.
  for (long k = 1; k <= 3; ++k) EXPECT_NE(run(baseFeatures, u"Add", {_variant_t(item(bodies, k))}), nullptr);
  EXPECT_EQ(count(baseFeatures), 3);

  IDispatch* side = item(byId(cylinder, idFeatureFaces), 3);
  IDispatch* body = prop(side, u"SurfaceBody");
  ASSERT_NE(body, nullptr);
  // The last argument is an empty variant, not the missing marker used for optional arguments
  // elsewhere, and has to be accepted too. The body passed along is the one that owns the face.
  EXPECT_NE(run(prop(def, u"iMateDefinitions"), u"AddInsertiMateDefinition",
                {_variant_t(side), _variant_t(true), _variant_t(0.0), _variant_t(body), _variant_t("CP1"),
                 _variant_t()}),
            nullptr);
  IDispatch* mass = prop(def, u"MassProperties");
  EXPECT_EQ(call(mass, u"CacheResultsOnCompute", 0, put, {_variant_t(true)}).status, S_OK);
  EXPECT_EQ(call(mass, u"Accuracy", 0, put, {_variant_t(24580L)}).status, S_OK);
  EXPECT_EQ(call(mass, u"Mass", 0, put, {_variant_t(1.25)}).status, S_OK);
  EXPECT_EQ(call(def, u"BOMStructure", 0, put, {_variant_t(51970L)}).status, S_OK);
  EXPECT_EQ(call(part, u"SubType", 0, put, {_variant_t("{9C88D3AF-C3EB-11d3-B79E-0060B0F159EF}")}).status,
            S_OK);
  EXPECT_EQ(
      call(prop(part, u"ModelingSettings"), u"AllowSectioningThruPart", 0, put, {_variant_t(true)}).status,
      S_OK);

  ASSERT_EQ(call(part, nullptr, idSaveAs, method, {_variant_t("settings.ipt"), _variant_t(false)}).status,
            S_OK);
  EXPECT_TRUE(fileIsFixture("settings.ipt", "settings.ipt"));
  ASSERT_EQ(call(part, u"Close", 0, method, {_variant_t(true)}).status, S_OK);
  IDispatch* reopened = object(call(documents_, nullptr, idOpen, method, {_variant_t("settings.ipt")}));
  ASSERT_NE(reopened, nullptr);
  ASSERT_EQ(call(reopened, nullptr, idSaveAs, method, {_variant_t("again.ipt"), _variant_t(true)}).status,
            S_OK);
  EXPECT_TRUE(fileIsFixture("again.ipt", "settings.ipt"));
}

// A part saved with BODIES(0) opens without a body and saves so again; BODIES(1) keeps the one
// body; another count refuses the file.
TEST_F(inventorPartTest, aPartSavedWithoutBodiesOpensWithNone) {
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const std::string source =
      std::string(QUIL_SOURCE_DIR) + "/platform/cad/inventor/tests/data/sketchonly.ipt";
  // The fixture is opened from the source tree by its full path and saved as a copy into the
  // case's folder, so the stored file itself is not written.
  IDispatch* flat = object(call(documents_, nullptr, idOpen, method, {_variant_t(source.c_str())}));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(count(prop(definition(flat), u"SurfaceBodies")), 0);
  ASSERT_EQ(call(flat, nullptr, idSaveAs, method, {_variant_t("again.ipt"), _variant_t(true)}).status, S_OK);
  EXPECT_TRUE(fileIsFixture("again.ipt", "sketchonly.ipt"));

  struct caseS {
    const char* field;
    long bodies;  // -1: the file is refused
  };
  // With no field the part gets one body, the same as BODIES(1). The text "0" and the real number
  // 0.0 are refused although they look like zero, so the count has to be a whole number.
  for (const caseS& c : {caseS{"BODIES(1)", 1}, caseS{"", 1}, caseS{"BODIES(2)", -1},
                         caseS{"BODIES(\"0\")", -1}, caseS{"BODIES(0.0)", -1}}) {
    SCOPED_TRACE(c.field);
    // The same file name is written anew in each round, replacing the text of the round before.
    std::ofstream("counted.ipt") << "INVPART( PROPERTYSETS " << c.field << " )\n";
    const auto opened = call(documents_, nullptr, idOpen, method, {_variant_t("counted.ipt")});
    // A refused file leaves no document, so there is nothing to count or close and the round ends
    // here.
    if (c.bodies < 0) {
      EXPECT_EQ(opened.status, E_FAIL);
      continue;
    }
    IDispatch* part = object(opened);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(count(prop(definition(part), u"SurfaceBodies")), c.bodies);
    // Closing the part keeps the next round, which uses the same file name, from meeting a
    // document that is still open.
    ASSERT_EQ(call(part, u"Close", 0, method, {_variant_t(true)}).status, S_OK);
  }
}

}  // namespace
}  // namespace invtest
