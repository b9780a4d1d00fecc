// The Inventor stand-in's assemblies as the link builds them through IDispatch: occurrences of a
// part with connection-point work geometry, their proxies, constraints with offsets, angles and
// limits under a placement rule, nested assemblies, virtual components, the ray query over the
// occurrences' faces and a derived-assembly component; saved assemblies are read back through the
// tree store.
#include <unistd.h>

#include <cmath>
#include <numbers>

#include "inventorTest.h"

namespace invtest {
namespace {

constexpr WORD get = DISPATCH_PROPERTYGET, put = DISPATCH_PROPERTYPUT, method = DISPATCH_METHOD;

constexpr IID IID_WorkPlaneProxy{
    0x3CBE8A9F, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_WorkAxisProxy{0x3CBE8AA5, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_WorkPointProxy{
    0x3CBE8AA7, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_Document{0x29F0D463, 0xC114, 0x11D2, {0xB7, 0x7F, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_MateConstraint{
    0xAA044AA2, 0xD685, 0x11D3, {0xB7, 0xA0, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};

// An object given by reference, filled by the member called.
class dispatchPlace {
 public:
  dispatchPlace() = default;
  dispatchPlace(const dispatchPlace&) = delete;
  dispatchPlace& operator=(const dispatchPlace&) = delete;
  ~dispatchPlace() {
    if (held_) held_->Release();
  }
  _variant_t reference() {
    VARIANT place;
    VariantInit(&place);
    place.vt = VT_BYREF | VT_DISPATCH;
    place.byref = &held_;
    return _variant_t(place);
  }
  IDispatch* get() const { return held_; }

 private:
  IDispatch* held_ = nullptr;
};

bool answers(IDispatch* object, const IID& iid) {
  IUnknown* asked = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&asked)))) return false;
  asked->Release();
  return true;
}

class inventorAssemblyTest : public inventorTest {
 protected:
  void SetUp() override {
    inventorTest::SetUp();
    geometry_ = object(call(app_, u"TransientGeometry", 0, get));
    ASSERT_NE(geometry_, nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    invControl().setRoot(dir_.c_str());
    fs::copy_file(installed + "/templates/part.ipt", "part.ipt");
    fs::copy_file(installed + "/templates/assembly.iam", "assembly.iam");
  }
  IDispatch* prop(IDispatch* target, const char16_t* name, const std::vector<_variant_t>& arguments = {}) {
    return object(call(target, name, 0, get, arguments));
  }
  IDispatch* run(IDispatch* target, const char16_t* name, const std::vector<_variant_t>& arguments = {}) {
    return object(call(target, name, 0, method, arguments));
  }
  IDispatch* item(IDispatch* collection, const _variant_t& k) {
    return object(call(collection, nullptr, 0, method, {k}));
  }
  long count(IDispatch* collection) {
    return static_cast<LONG>(call(collection, nullptr, idCount, get).result);
  }
  double number(IDispatch* target, const char16_t* name) {
    return static_cast<double>(call(target, name, 0, get).result);
  }
  IDispatch* point(double x, double y, double z) {
    return run(geometry_, u"CreatePoint", {_variant_t(x), _variant_t(y), _variant_t(z)});
  }
  IDispatch* vector(double x, double y, double z) {
    return run(geometry_, u"CreateVector", {_variant_t(x), _variant_t(y), _variant_t(z)});
  }
  // A transient matrix of the origin and the three axes.
  IDispatch* matrix(const std::vector<double>& origin, const std::vector<double>& x,
                    const std::vector<double>& y, const std::vector<double>& z) {
    IDispatch* made = run(geometry_, u"CreateMatrix");
    EXPECT_EQ(call(made, u"SetCoordinateSystem", 0, method,
                   {_variant_t(point(origin[0], origin[1], origin[2])), _variant_t(vector(x[0], x[1], x[2])),
                    _variant_t(vector(y[0], y[1], y[2])), _variant_t(vector(z[0], z[1], z[2]))})
                  .status,
              S_OK);
    return made;
  }
  IDispatch* placedAt(double x, double y, double z) {
    return matrix({x, y, z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  }
  double cell(IDispatch* matrix, long row, long column) {
    return static_cast<double>(call(matrix, u"Cell", 0, get, {_variant_t(row), _variant_t(column)}).result);
  }
  IDispatch* definition(IDispatch* document) { return prop(document, u"ComponentDefinition"); }
  IDispatch* newAssembly() {
    return run(documents_, u"Add", {_variant_t(12291L), _variant_t("assembly.iam")});
  }
  IDispatch* proxy(IDispatch* occurrence, IDispatch* entity) {
    dispatchPlace out;
    if (call(occurrence, u"CreateGeometryProxy", 0, method, {_variant_t(entity), out.reference()}).status !=
        S_OK)
      return nullptr;
    return out.get();
  }
  // The work entity of that name of the document an occurrence shows.
  IDispatch* entity(IDispatch* occurrence, const char16_t* collection, const char* name) {
    return item(prop(prop(occurrence, u"Definition"), collection), _variant_t(name));
  }
  void save(IDispatch* document, const char* file) {
    ASSERT_EQ(call(document, nullptr, idSaveAs, method, {_variant_t(file), _variant_t(false)}).status, S_OK);
  }
  // Saved, closed, opened again and saved as a copy: both files are the fixture.
  void savedAndReadBack(IDispatch* document, const char* file, const char* fixture) {
    save(document, file);
    EXPECT_TRUE(fileIsFixture(file, fixture));
    ASSERT_EQ(call(document, u"Close", 0, method, {_variant_t(true)}).status, S_OK);
    IDispatch* reopened = object(call(documents_, nullptr, idOpen, method, {_variant_t(file)}));
    ASSERT_NE(reopened, nullptr);
    const std::string again = std::string("again-") + file;
    ASSERT_EQ(call(reopened, nullptr, idSaveAs, method, {_variant_t(again.c_str()), _variant_t(true)}).status,
              S_OK);
    EXPECT_TRUE(fileIsFixture(again, fixture));
  }
  // "cp.ipt": a cylinder of radius 0.5 from z 0 to 2 with the connection point CP1 at its top:
  // the planes CP1_XY and CP1_YZ, the axes CP1_Z, CP1_X, CP1_Y and the point CP1_Center.
  void connectionPointPart() {
    IDispatch* part = run(documents_, u"Add", {_variant_t(12290L), _variant_t("part.ipt")});
    IDispatch* def = definition(part);
    IDispatch* planes = prop(def, u"WorkPlanes");
    IDispatch* axes = prop(def, u"WorkAxes");
    const auto named = [&](IDispatch* made, const char* name) {
      ASSERT_NE(made, nullptr);
      ASSERT_EQ(call(made, u"Name", 0, put, {_variant_t(name)}).status, S_OK);
    };
    named(run(planes, u"AddFixed",
              {_variant_t(point(0, 0, 2)), _variant_t(vector(1, 0, 0)), _variant_t(vector(0, 1, 0))}),
          "CP1_XY");
    named(run(planes, u"AddFixed",
              {_variant_t(point(0, 0, 2)), _variant_t(vector(0, 1, 0)), _variant_t(vector(0, 0, 1))}),
          "CP1_YZ");
    named(run(axes, u"AddFixed", {_variant_t(point(0, 0, 2)), _variant_t(vector(0, 0, 1))}), "CP1_Z");
    named(run(axes, u"AddFixed", {_variant_t(point(0, 0, 2)), _variant_t(vector(1, 0, 0))}), "CP1_X");
    named(run(axes, u"AddFixed", {_variant_t(point(0, 0, 2)), _variant_t(vector(0, 1, 0))}), "CP1_Y");
    named(run(prop(def, u"WorkPoints"), u"AddFixed", {_variant_t(point(0, 0, 2))}), "CP1_Center");
    IDispatch* sketch =
        run(prop(def, u"Sketches"), u"Add", {_variant_t(item(planes, _variant_t(3L))), _variant_t(false)});
    IDispatch* centre = run(prop(sketch, u"SketchPoints"), u"Add",
                            {_variant_t(run(geometry_, u"CreatePoint2d", {_variant_t(0.0), _variant_t(0.0)})),
                             _variant_t(false)});
    ASSERT_NE(
        run(prop(sketch, u"SketchCircles"), u"AddByCenterRadius", {_variant_t(centre), _variant_t(0.5)}),
        nullptr);
    IDispatch* profile = run(prop(sketch, u"Profiles"), u"AddForSolid",
                             {_variant_t(true), missingArgument(), missingArgument()});
    ASSERT_NE(
        run(prop(prop(def, u"Features"), u"ExtrudeFeatures"), u"AddByDistanceExtent",
            {_variant_t(profile), _variant_t(2.0), _variant_t(20993L), _variant_t(20481L), _variant_t("0")}),
        nullptr);
    save(part, "cp.ipt");
    ASSERT_EQ(call(part, u"Close", 0, method, {_variant_t(true)}).status, S_OK);
  }
  // An assembly of two occurrences of cp.ipt, at the origin and at x 5 turned a quarter about Z,
  // both grounded; the second's first matrix, whose axes are not unit, is refused.
  IDispatch* twoOccurrences(IDispatch*& first, IDispatch*& second) {
    connectionPointPart();
    IDispatch* assembly = newAssembly();
    IDispatch* occurrences = prop(definition(assembly), u"Occurrences");
    first = run(occurrences, u"Add", {_variant_t("cp.ipt"), _variant_t(placedAt(0, 0, 0))});
    EXPECT_EQ(call(occurrences, u"Add", 0, method,
                   {_variant_t("cp.ipt"), _variant_t(matrix({5, 0, 0}, {0, 2, 0}, {-1, 0, 0}, {0, 0, 1}))})
                  .status,
              E_INVALIDARG);
    EXPECT_EQ(call(occurrences, u"Add", 0, method,
                   {_variant_t("cp.ipt"), _variant_t(matrix({5, 0, 0}, {0, 1, 1e-6}, {-1, 0, 0}, {0, 0, 1}))})
                  .status,
              E_INVALIDARG);
    second = run(occurrences, u"Add",
                 {_variant_t("cp.ipt"), _variant_t(matrix({5, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}))});
    EXPECT_EQ(call(occurrences, u"Add", 0, method, {_variant_t("missing.ipt"), _variant_t(placedAt(0, 0, 0))})
                  .status,
              E_FAIL);
    for (IDispatch* occurrence : {first, second})
      EXPECT_EQ(call(occurrence, u"Grounded", 0, put, {_variant_t(true)}).status, S_OK);
    return assembly;
  }

  IDispatch* geometry_ = nullptr;
};

// Two occurrences of one part: inserted at their matrices (a matrix whose axes are not
// orthonormal refused), named, grounded, sharing the member document read once; the proxies of
// the connection point's work geometry answer their interfaces; the assembly saved and read back.
TEST_F(inventorAssemblyTest, occurrencesAndProxiesOfAConnectionPointPart) {
  IDispatch *first = nullptr, *second = nullptr;
  IDispatch* assembly = twoOccurrences(first, second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  IDispatch* occurrences = prop(definition(assembly), u"Occurrences");
  EXPECT_EQ(count(occurrences), 2);
  EXPECT_EQ(item(occurrences, _variant_t(2L)), second);
  EXPECT_EQ(text(call(first, u"Name", 0, get)), "cp:1");
  EXPECT_EQ(text(call(second, u"Name", 0, get)), "cp:2");
  EXPECT_TRUE(static_cast<bool>(call(second, u"Grounded", 0, get).result));
  IDispatch* placed = prop(second, u"Transformation");
  const double expected[4][4] = {{0, -1, 0, 5}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (long r = 1; r <= 4; ++r)
    for (long c = 1; c <= 4; ++c) EXPECT_EQ(cell(placed, r, c), expected[r - 1][c - 1]) << r << c;

  // One member document for both: the same definition, of the part's type, whose document has
  // the file's full name.
  IDispatch* shown = prop(first, u"Definition");
  EXPECT_EQ(prop(second, u"Definition"), shown);
  EXPECT_EQ(static_cast<LONG>(call(shown, u"Type", 0, get).result), 90850);
  EXPECT_EQ(text(call(prop(shown, u"Document"), nullptr, idFullFileName, get)), at("cp.ipt"));
  EXPECT_EQ(prop(shown, u"Parent"), prop(shown, u"Document"));
  EXPECT_TRUE(answers(prop(shown, u"Document"), IID_Document));
  EXPECT_EQ(static_cast<LONG>(call(definition(assembly), u"Type", 0, get).result), 90851);
  EXPECT_EQ(count(prop(second, u"SubOccurrences")), 0);

  // The proxies of CP1_XY, CP1_Z and CP1_Center, each of its kind only, made once.
  const struct {
    const char16_t* collection;
    const char* name;
    const IID* iid;
  } kinds[] = {{u"WorkPlanes", "CP1_XY", &IID_WorkPlaneProxy},
               {u"WorkAxes", "CP1_Z", &IID_WorkAxisProxy},
               {u"WorkPoints", "CP1_Center", &IID_WorkPointProxy}};
  for (const auto& kind : kinds) {
    IDispatch* native = entity(second, kind.collection, kind.name);
    ASSERT_NE(native, nullptr) << kind.name;
    IDispatch* made = proxy(second, native);
    ASSERT_NE(made, nullptr) << kind.name;
    for (const IID* iid : {&IID_WorkPlaneProxy, &IID_WorkAxisProxy, &IID_WorkPointProxy})
      EXPECT_EQ(answers(made, *iid), iid == kind.iid) << kind.name;
    EXPECT_EQ(text(call(made, u"Name", 0, get)), kind.name);
    EXPECT_EQ(prop(made, u"NativeObject"), native);
    EXPECT_EQ(prop(made, u"ContainingOccurrence"), second);
    EXPECT_EQ(proxy(second, native), made);
    EXPECT_NE(proxy(first, native), made);
  }
  // An entity of a document the occurrence does not show has no proxy.
  IDispatch* other = run(documents_, u"Add", {_variant_t(12290L)});
  EXPECT_EQ(proxy(second, item(prop(definition(other), u"WorkPlanes"), _variant_t(1L))), nullptr);
  EXPECT_EQ(call(definition(assembly), u"BOMStructure", 0, put, {_variant_t(51970L)}).status, S_OK);
  savedAndReadBack(assembly, "two.iam", "occurrences.iam");
}

// A mate of "15 mm" in a millimetre document with limits, a flush, and an angle with limits
// "5 grd" and "90 grd" after which the placement rule moves the second occurrence; the angle
// flipped as the link does, in the 2012 and the 2009 form; the assembly saved and read back, the
// constraint calls journaled, and every constraint deleted.
TEST_F(inventorAssemblyTest, constraintsWithOffsetsLimitsAndAPlacementRule) {
  invControl().addJournalFilter("AssemblyConstraints", nullptr);
  IDispatch *first = nullptr, *second = nullptr;
  IDispatch* assembly = twoOccurrences(first, second);
  ASSERT_NE(second, nullptr);
  IDispatch* constraints = prop(definition(assembly), u"Constraints");
  ASSERT_NE(constraints, nullptr);
  IDispatch* p1xy = proxy(first, entity(first, u"WorkPlanes", "CP1_XY"));
  IDispatch* p2xy = proxy(second, entity(second, u"WorkPlanes", "CP1_XY"));
  IDispatch* p1yz = proxy(first, entity(first, u"WorkPlanes", "CP1_YZ"));
  IDispatch* p2yz = proxy(second, entity(second, u"WorkPlanes", "CP1_YZ"));
  IDispatch* a1z = proxy(first, entity(first, u"WorkAxes", "CP1_Z"));
  IDispatch* a2z = proxy(second, entity(second, u"WorkAxes", "CP1_Z"));
  ASSERT_TRUE(p1xy && p2xy && p1yz && p2yz && a1z && a2z);
  ASSERT_EQ(call(second, u"Grounded", 0, put, {_variant_t(false)}).status, S_OK);
  // The placement rule: after the first angle the second occurrence stands at x 6.
  const std::vector<double> moved{1, 0, 0, 6, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ASSERT_EQ(invControl().addMotion("angle", 1, 2, moved.data()), 0);
  EXPECT_EQ(invControl().addMotion("sliding", 1, 2, moved.data()), 1);
  EXPECT_EQ(invControl().addMotion("angle", 0, 2, moved.data()), 1);
  const std::vector<double> scaled{2, 0, 0, 6, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(invControl().addMotion("angle", 1, 2, scaled.data()), 1);

  IDispatch* mate = run(constraints, u"AddMate",
                        {_variant_t(p1xy), _variant_t(p2xy), _variant_t("15 mm"), _variant_t(24833L),
                         _variant_t(24833L), missingArgument(), missingArgument()});
  ASSERT_NE(mate, nullptr);
  EXPECT_TRUE(answers(mate, IID_MateConstraint));
  IDispatch* offset = prop(mate, u"Offset");
  EXPECT_EQ(text(call(offset, u"Expression", 0, get)), "15 mm");
  EXPECT_DOUBLE_EQ(number(offset, u"Value"), 1.5);
  EXPECT_EQ(call(mate, u"Name", 0, put, {_variant_t("CP1_XY@1 <-> CP1_XY@2")}).status, S_OK);
  IDispatch* limits = prop(mate, u"ConstraintLimits");
  EXPECT_FALSE(static_cast<bool>(call(limits, u"MaximumEnabled", 0, get).result));
  EXPECT_EQ(call(limits, u"MaximumEnabled", 0, put, {_variant_t(true)}).status, S_OK);
  EXPECT_EQ(call(prop(limits, u"Maximum"), u"Expression", 0, put, {_variant_t("5 mm")}).status, S_OK);
  EXPECT_EQ(call(limits, u"MinimumEnabled", 0, put, {_variant_t(true)}).status, S_OK);
  EXPECT_EQ(call(prop(limits, u"Minimum"), u"Expression", 0, put, {_variant_t("1 mm")}).status, S_OK);
  EXPECT_EQ(call(prop(limits, u"Minimum"), u"Expression", 0, put, {_variant_t("1 grd")}).status,
            E_INVALIDARG);
  EXPECT_DOUBLE_EQ(number(prop(limits, u"Maximum"), u"Value"), 0.5);
  EXPECT_EQ(call(mate, u"Angle", 0, get).status, E_FAIL);

  // Offsets and angles are texts read with their units, or numbers in the database's units.
  const struct {
    _variant_t offset;
    HRESULT status;
    double value;
  } offsets[] = {{_variant_t("2.5"), S_OK, 0.25},          {_variant_t(0.75), S_OK, 0.75},
                 {_variant_t("1 in"), S_OK, 2.54},         {_variant_t("5 furlong"), E_INVALIDARG, 0},
                 {_variant_t("five mm"), E_INVALIDARG, 0}, {_variant_t("90 deg"), E_INVALIDARG, 0}};
  IDispatch* flush = nullptr;
  for (const auto& row : offsets) {
    const outcomeS made =
        call(constraints, u"AddFlush", 0, method,
             {_variant_t(p1xy), _variant_t(p2xy), row.offset, missingArgument(), missingArgument()});
    EXPECT_EQ(made.status, row.status);
    if (FAILED(made.status)) continue;
    EXPECT_NEAR(number(prop(object(made), u"Offset"), u"Value"), row.value, 1e-12);
    if (!flush) {
      flush = object(made);
    } else {
      ASSERT_EQ(call(object(made), u"Delete", 0, method).status, S_OK);
    }
  }
  ASSERT_NE(flush, nullptr);
  EXPECT_TRUE(answers(flush, IID_MateConstraint));
  EXPECT_EQ(call(constraints, u"AddFlush", 0, method,
                 {_variant_t(a1z), _variant_t(a2z), _variant_t("0"), missingArgument(), missingArgument()})
                .status,
            E_INVALIDARG);
  EXPECT_EQ(count(constraints), 2);
  EXPECT_EQ(cell(prop(second, u"Transformation"), 1, 4), 5);

  IDispatch* angle = run(constraints, u"AddAngle",
                         {_variant_t(p1yz), _variant_t(p2yz), _variant_t("180"), _variant_t(78595L),
                          _variant_t(a1z), missingArgument(), missingArgument()});
  ASSERT_NE(angle, nullptr);
  EXPECT_FALSE(answers(angle, IID_MateConstraint));
  EXPECT_EQ(call(angle, u"Offset", 0, get).status, E_FAIL);
  // The rule moved the second occurrence: the link flips the angle by pi.
  EXPECT_EQ(cell(prop(second, u"Transformation"), 1, 4), 6);
  IDispatch* value = prop(angle, u"Angle");
  const outcomeS read = call(value, u"Value", 0, get);
  ASSERT_EQ(read.result.vt, VT_R8);
  EXPECT_DOUBLE_EQ(read.result.dblVal, std::numbers::pi);
  EXPECT_EQ(call(value, u"Value", 0, put, {_variant_t("6.2")}).status, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(call(value, u"Value", 0, put, {_variant_t(2 * std::numbers::pi)}).status, S_OK);
  EXPECT_EQ(text(call(value, u"Expression", 0, get)), "360 deg");
  IDispatch* angleLimits = prop(angle, u"ConstraintLimits");
  for (const char16_t* which : {u"MaximumEnabled", u"MinimumEnabled"})
    EXPECT_EQ(call(angleLimits, which, 0, put, {_variant_t(true)}).status, S_OK);
  EXPECT_EQ(call(prop(angleLimits, u"Maximum"), u"Expression", 0, put, {_variant_t("90 grd")}).status, S_OK);
  EXPECT_EQ(call(prop(angleLimits, u"Minimum"), u"Expression", 0, put, {_variant_t("5 grd")}).status, S_OK);
  EXPECT_DOUBLE_EQ(number(prop(angleLimits, u"Maximum"), u"Value"), std::numbers::pi / 2);
  EXPECT_EQ(call(angle, u"Name", 0, put, {_variant_t("CP1_YZ@1 <-> CP1_YZ@2")}).status, S_OK);
  // The 2009 form: the value a plain double, which converts what it is given.
  ASSERT_EQ(invControl().setVersion(2009), 0);
  EXPECT_EQ(invControl().setVersion(2008), 1);
  EXPECT_EQ(call(value, u"Value", 0, put, {_variant_t("3.5")}).status, S_OK);
  EXPECT_DOUBLE_EQ(number(value, u"Value"), 3.5);
  EXPECT_EQ(call(value, u"Value", 0, put, {_variant_t(2 * std::numbers::pi)}).status, S_OK);
  ASSERT_EQ(invControl().setVersion(2012), 0);
  EXPECT_EQ(call(constraints, u"AddAngle", 0, method,
                 {_variant_t(p1yz), _variant_t(p2yz), _variant_t("90"), _variant_t(78595L), _variant_t(p1xy),
                  missingArgument(), missingArgument()})
                .status,
            E_INVALIDARG);
  EXPECT_EQ(count(constraints), 3);
  EXPECT_EQ(item(constraints, _variant_t("CP1_YZ@1 <-> CP1_YZ@2")), angle);
  EXPECT_TRUE(journalIs("constraints.journal"));
  savedAndReadBack(assembly, "constrained.iam", "constraints.iam");

  // The reopened assembly's constraints, deleted as the link deletes them: its count, then the
  // first one that many times.
  IDispatch* reopened = object(call(app_, u"ActiveDocument", 0, get));
  IDispatch* held = prop(definition(reopened), u"Constraints");
  EXPECT_TRUE(answers(item(held, _variant_t(1L)), IID_MateConstraint));
  EXPECT_DOUBLE_EQ(number(prop(prop(item(held, _variant_t(3L)), u"ConstraintLimits"), u"Minimum"), u"Value"),
                   5 * std::numbers::pi / 180);
  for (long k = count(held); k > 0; --k)
    ASSERT_EQ(call(item(held, _variant_t(1L)), u"Delete", 0, method).status, S_OK);
  EXPECT_EQ(count(held), 0);
}

// A nested assembly: the sub-assembly's occurrence shows its sub-occurrences placed in the outer
// assembly; a virtual component's definition has the object type 100670208; a ray through the
// assembly finds the face proxies of the hit occurrences, nearest first, with their native faces;
// an iMate on a face proxy; and a part deriving the assembly, styles on its occurrences.
TEST_F(inventorAssemblyTest, nestedAssemblyVirtualComponentRayAndDerivedPart) {
  connectionPointPart();
  IDispatch* inner = newAssembly();
  ASSERT_NE(run(prop(definition(inner), u"Occurrences"), u"Add",
                {_variant_t("cp.ipt"), _variant_t(placedAt(0, 0, 10))}),
            nullptr);
  save(inner, "sub.iam");
  ASSERT_EQ(call(inner, u"Close", 0, method, {_variant_t(true)}).status, S_OK);

  IDispatch* outer = newAssembly();
  IDispatch* occurrences = prop(definition(outer), u"Occurrences");
  IDispatch* sub = run(occurrences, u"Add", {_variant_t("sub.iam"), _variant_t(placedAt(1, 0, 0))});
  IDispatch* plain = run(occurrences, u"Add", {_variant_t("cp.ipt"), _variant_t(placedAt(1, 0, 0))});
  IDispatch* paint = run(occurrences, u"AddVirtual", {_variant_t("Paint"), _variant_t(placedAt(0, 0, 0))});
  ASSERT_TRUE(sub && plain && paint);
  EXPECT_EQ(static_cast<LONG>(call(prop(paint, u"Definition"), u"Type", 0, get).result), 100670208);
  EXPECT_EQ(prop(prop(paint, u"Definition"), u"Document"), nullptr);
  EXPECT_EQ(static_cast<LONG>(call(prop(sub, u"Definition"), u"Type", 0, get).result), 90851);

  IDispatch* subs = prop(sub, u"SubOccurrences");
  ASSERT_EQ(count(subs), 1);
  IDispatch* nested = item(subs, _variant_t(1L));
  EXPECT_EQ(text(call(nested, u"Name", 0, get)), "cp:1");
  EXPECT_EQ(prop(nested, u"ContainingOccurrence"), sub);
  EXPECT_EQ(prop(nested, u"Definition"), prop(plain, u"Definition"));
  IDispatch* placed = prop(nested, u"Transformation");
  EXPECT_EQ(cell(placed, 1, 4), 1);
  EXPECT_EQ(cell(placed, 3, 4), 10);
  IDispatch* viaNested = proxy(nested, entity(nested, u"WorkPlanes", "CP1_XY"));
  ASSERT_NE(viaNested, nullptr);
  EXPECT_EQ(prop(viaNested, u"ContainingOccurrence"), nested);
  // Grounded in the outer assembly's context: first its native's; a put stays with the nested
  // occurrence and leaves the native one as it was.
  IDispatch* native = prop(nested, u"NativeObject");
  const bool nativeGrounded = static_cast<bool>(call(native, u"Grounded", 0, get).result);
  EXPECT_EQ(static_cast<bool>(call(nested, u"Grounded", 0, get).result), nativeGrounded);
  EXPECT_EQ(call(nested, u"Grounded", 0, put, {_variant_t(!nativeGrounded)}).status, S_OK);
  EXPECT_EQ(static_cast<bool>(call(nested, u"Grounded", 0, get).result), !nativeGrounded);
  EXPECT_EQ(static_cast<bool>(call(native, u"Grounded", 0, get).result), nativeGrounded);

  // Down through x 1: the nested cylinder's caps at z 12 and 10, then the plain one's at 2 and 0.
  dispatchPlace found, points;
  ASSERT_EQ(call(definition(outer), u"FindUsingRay", 0, method,
                 {_variant_t(point(1, 0, 20)), _variant_t(vector(0, 0, -1)), _variant_t(0.001),
                  found.reference(), points.reference(), _variant_t(false)})
                .status,
            S_OK);
  ASSERT_EQ(count(found.get()), 4);
  const struct {
    IDispatch* holder;
    long face;
    double z;
  } hits[] = {{nested, 2, 12}, {nested, 1, 10}, {plain, 2, 2}, {plain, 1, 0}};
  IDispatch* faces = object(
      call(item(prop(prop(prop(plain, u"Definition"), u"Features"), u"ExtrudeFeatures"), _variant_t(1L)),
           nullptr, 0x5000306, get));
  for (long k = 1; k <= 4; ++k) {
    IDispatch* hit = item(found.get(), _variant_t(k));
    EXPECT_EQ(prop(hit, u"ContainingOccurrence"), hits[k - 1].holder) << k;
    EXPECT_EQ(prop(hit, u"NativeObject"), item(faces, _variant_t(hits[k - 1].face))) << k;
    EXPECT_EQ(static_cast<LONG>(call(hit, u"SurfaceType", 0, get).result), 5890);
    EXPECT_DOUBLE_EQ(number(item(points.get(), _variant_t(k)), u"Z"), hits[k - 1].z);
  }
  IDispatch* top = item(found.get(), _variant_t(3L));
  EXPECT_NE(run(prop(definition(outer), u"iMateDefinitions"), u"AddInsertiMateDefinition",
                {_variant_t(top), _variant_t(true), _variant_t(0.0), _variant_t(prop(top, u"NativeObject")),
                 _variant_t("CP1"), _variant_t()}),
            nullptr);
  IDispatch* mass = prop(definition(outer), u"MassProperties");
  EXPECT_EQ(call(mass, u"Accuracy", 0, put, {_variant_t(24580L)}).status, S_OK);
  savedAndReadBack(outer, "nested.iam", "nested.iam");

  // A part deriving the saved assembly: the settings, the component's operation, and a style on
  // the first of its occurrences.
  IDispatch* part = run(documents_, u"Add", {_variant_t(12290L), _variant_t("part.ipt")});
  IDispatch* derived = prop(definition(part), u"DerivedAssemblyComponents");
  EXPECT_EQ(call(derived, u"CreateDefinition", 0, method, {_variant_t("cp.ipt")}).status, E_INVALIDARG);
  IDispatch* deriving = run(derived, u"CreateDefinition", {_variant_t("nested.iam")});
  ASSERT_NE(deriving, nullptr);
  EXPECT_EQ(call(deriving, u"BooleanSetting", 0, put, {_variant_t(true)}).status, S_OK);
  EXPECT_EQ(call(deriving, u"IntegerSetting", 0, put, {_variant_t(27137L)}).status, S_OK);
  IDispatch* component = run(derived, u"Add", {_variant_t(deriving)});
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(call(component, u"Operation90765", 0, method).status, S_OK);
  IDispatch* shown = prop(component, u"Occurrences");
  ASSERT_EQ(count(shown), 3);
  IDispatch* red = run(prop(part, u"RenderStyles"), u"Add", {_variant_t("RGB(255,0,0)")});
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(
      call(item(shown, _variant_t(1L)), u"SetRenderStyle", 0, method, {_variant_t(37123L), _variant_t(red)})
          .status,
      S_OK);
  EXPECT_EQ(
      call(item(shown, _variant_t(2L)), u"SetRenderStyle", 0, method, {_variant_t(37123L), _variant_t(part)})
          .status,
      E_INVALIDARG);
  savedAndReadBack(part, "derived.ipt", "derived.ipt");
}

// A saved assembly whose occurrence names a file that holds no document, or whose constraint
// names what the assembly does not hold, does not open.
TEST_F(inventorAssemblyTest, savedAssembliesThatDoNotOpen) {
  connectionPointPart();
  const struct {
    const char* name;
    const char* occurrence;
    const char* constraint;
  } files[] = {
      {"missing member",
       "OCCURRENCE( NAME(\"x:1\") FILE(\"none.ipt\") MATRIX( ARRAY(1.0 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1) ) "
       "GROUNDED( BOOL(0) ) )",
       ""},
      {"not rigid",
       "OCCURRENCE( NAME(\"x:1\") FILE(\"cp.ipt\") MATRIX( ARRAY(2.0 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1) ) "
       "GROUNDED( BOOL(0) ) )",
       ""},
      {"unknown entity",
       "OCCURRENCE( NAME(\"x:1\") FILE(\"cp.ipt\") MATRIX( ARRAY(1.0 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1) ) "
       "GROUNDED( BOOL(0) ) )",
       "CONSTRAINTS( CONSTRAINT( KIND(\"mate\") NAME(\"m\") ENTITIES( ARRAY(\"1|workPlanes.4\" "
       "\"1|workPlanes.9\") ) TYPES( ARRAY ) ARGUMENTS( ARRAY ) ) )"},
  };
  for (const auto& file : files) {
    std::ofstream(at("bad.iam")) << "INVASSEMBLY( PROPERTYSETS( PROPERTYSET( NAME(\"s\") ) ) OCCURRENCES( "
                                 << file.occurrence << " ) " << file.constraint << " )\n";
    EXPECT_EQ(call(documents_, nullptr, idOpen, method, {_variant_t(at("bad.iam").c_str())}).status, E_FAIL)
        << file.name;
  }
  EXPECT_EQ(invControl().documentCount(), 0);
}

// Proxies of a class the control makes bare answer no proxy interface, only IDispatch, but stand
// for their entity as before; a proxy made before, and the other classes, keep theirs; reset ends
// it for the proxies made afterwards.
TEST_F(inventorAssemblyTest, bareProxiesAnswerNoInterfaceOfTheirOwn) {
  IDispatch *first = nullptr, *second = nullptr;
  (void)twoOccurrences(first, second);
  ASSERT_NE(second, nullptr);
  IDispatch* axis = entity(first, u"WorkAxes", "CP1_Z");
  IDispatch* madeBefore = proxy(first, axis);
  invControl().makeProxiesBare("WorkAxisProxy");
  IDispatch* bare = proxy(second, entity(second, u"WorkAxes", "CP1_Z"));
  ASSERT_NE(bare, nullptr);
  for (const IID* iid : {&IID_WorkPlaneProxy, &IID_WorkAxisProxy, &IID_WorkPointProxy})
    EXPECT_FALSE(answers(bare, *iid));
  EXPECT_TRUE(answers(bare, IID_IDispatch));
  EXPECT_EQ(text(call(bare, u"Name", 0, get)), "CP1_Z");
  EXPECT_EQ(prop(bare, u"ContainingOccurrence"), second);
  EXPECT_TRUE(answers(madeBefore, IID_WorkAxisProxy));
  EXPECT_TRUE(answers(proxy(second, entity(second, u"WorkPlanes", "CP1_XY")), IID_WorkPlaneProxy));
  invControl().reset();
  EXPECT_TRUE(answers(proxy(second, entity(second, u"WorkAxes", "CP1_X")), IID_WorkAxisProxy));
}

}  // namespace
}  // namespace invtest
