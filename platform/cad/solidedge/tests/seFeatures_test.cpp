// The Solid Edge stand-in's models and features as the system's builders reach them: features
// added from profiles through IDispatch, checked as Solid Edge checks them, kept with their
// arguments as sent; hole data, threads, patterns, simplified models, the adjustable part and
// physical properties. Journals and saved documents are compared with their fixtures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "solidEdgeTest.h"

namespace {

using namespace setest;

// What reading a status answers in these tests: sound for a feature added without trouble, unsound
// only where a result rule injects it. The reading has no common id: 4123 on an extruded
// protrusion, 16411 on a thread, 13 on a pattern or a face removal, and by name on a hole.
constexpr long sound = 1216476310, unsound = 1216476311;

// An object argument that holds no object. Its type is VT_DISPATCH with a null pointer, which is
// not the same as the empty variant that _variant_t() makes.
const _variant_t nothing(static_cast<IDispatch*>(nullptr));

// A value as its type and text, for comparisons.
std::string shown(const _variant_t& value) {
  // The type number stays in front of the text, so values that read alike but differ in type do
  // not compare equal: 90L gives "3:90" and 90.0 gives "5:90".
  _variant_t text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return std::to_string(value.vt) + ":?";
  // The string is copied into the _bstr_t, because text still owns its own and frees it on return.
  return std::to_string(value.vt) + ":" + _bstr_t(text.bstrVal, true).toUtf8();
}

// Gives each test a new part with its first reference plane and the profile collection of one
// sketch. The helpers fall into two groups: some draw or add objects in that part, others only
// build argument lists, so that a test can spoil one argument before it makes the call itself.
class seFeaturesTest : public solidEdgeTest {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use document_ and
  // profiles_ without checking them again.
  void SetUp() override {
    solidEdgeTest::SetUp();
    document_ = newPart();
    ASSERT_NE(document_, nullptr);
    IDispatch* planes = get(document_, 24677);
    xy_ = object(call(planes, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}));
    // Two steps in one line: a sketch is added to the part's sketches (method 100), then its
    // profiles are read (property 5). All profiles a test draws in this part go into this one
    // sketch.
    profiles_ = get(object(call(get(document_, 24676), nullptr, 100, DISPATCH_METHOD)), 5);
    ASSERT_NE(profiles_, nullptr);
  }
  // Reads a property that takes no argument and yields an object. Properties with an argument,
  // such as Faces and Edges, go through call directly.
  static IDispatch* get(IDispatch* target, DISPID id) {
    return object(call(target, nullptr, id, DISPATCH_PROPERTYGET));
  }
  // The default id serves the feature collections. Other collections count under another id: 23
  // for faces and edges, 50 for the result of a variables query.
  static long count(IDispatch* collection, DISPID id = 5) {
    return call(collection, nullptr, id, DISPATCH_PROPERTYGET).result.lVal;
  }
  // Positions start at 1, as in the collections themselves.
  static IDispatch* item(IDispatch* collection, long position) {
    return object(call(collection, nullptr, 0, DISPATCH_METHOD, {_variant_t(position)}));
  }
  // A profile on the XY plane: a rectangle of width by height at x (closed, End 1 called), or
  // two sides only (open).
  IDispatch* rectangle(double x, double width, double height, bool closed = true) {
    IDispatch* profile = object(call(profiles_, nullptr, 102, DISPATCH_METHOD, {_variant_t(xy_)}));
    IDispatch* lines = get(profile, 10);
    // Each side starts where the one before it ends, and the fourth returns to the start. For x 3,
    // width 1 and height 1 the corners are (3,0), (4,0), (4,1), (3,1). An open profile stops after
    // two sides, at (4,1).
    const std::vector<std::vector<double>> sides{{x, 0, x + width, 0},
                                                 {x + width, 0, x + width, height},
                                                 {x + width, height, x, height},
                                                 {x, height, x, 0}};
    for (size_t k = 0; k < (closed ? 4u : 2u); ++k) {
      std::vector<_variant_t> numbers(sides[k].begin(), sides[k].end());
      // Sides of all rectangles of a test collect here in drawing order, four for a closed one and
      // two for an open one. Tests pick an axis by position, so drawing another rectangle earlier
      // shifts the indices they use.
      lines_.push_back(object(call(lines, nullptr, 100, DISPATCH_METHOD, numbers)));
    }
    // End 1 answers 0 for a closed profile and 1 for an open one, so a rectangle that is not what
    // the caller asked for is reported here and not at a later add.
    EXPECT_EQ(call(profile, nullptr, 100, DISPATCH_METHOD, {_variant_t(1L)}).result.lVal, closed ? 0 : 1);
    return profile;
  }
  // A profile holding one 2D hole at the origin.
  IDispatch* holeProfile() {
    IDispatch* profile = object(call(profiles_, nullptr, 102, DISPATCH_METHOD, {_variant_t(xy_)}));
    EXPECT_NE(
        object(call(get(profile, 9), nullptr, 100, DISPATCH_METHOD, {_variant_t(0.0), _variant_t(0.0)})),
        nullptr);
    // The profile has no lines at all, yet it counts as closed: the 2D hole is enough.
    EXPECT_EQ(call(profile, nullptr, 100, DISPATCH_METHOD, {_variant_t(1L)}).result.lVal, 0);
    return profile;
  }
  // The arguments of an extrusion of depth: one side, or both when secondExtent is 13.
  std::vector<_variant_t> extrusion(long profiles, const _variant_t& array, double depth,
                                    long secondExtent = 44) {
    // With 13 both extents carry the full depth, on sides 1 and 2, so a depth of 0.01 gives two
    // dimensions of 0.01. Otherwise the first extent takes side 2 alone, and the second is filled
    // with 44, 44 and 0.0.
    const bool both = secondExtent == 13;
    std::vector<_variant_t> out{profiles, array, 1L};
    // Each extent: type, side, depth, key point and its flags, face, offset, draft and the rest.
    for (const auto& [type, side, extent] : {std::tuple{13L, both ? 1L : 2L, depth},
                                             std::tuple{secondExtent, both ? 2L : 44L, both ? depth : 0.0}}) {
      // Both extents refer to the same flags_, a member of the fixture, so the reference is still
      // good when the caller makes the call after this method has returned.
      const std::vector<_variant_t> one = extentArguments(type, side, extent, flags_.reference());
      out.insert(out.end(), one.begin(), one.end());
    }
    return out;
  }
  // The arguments of a revolution of one profile about an axis. The 1.5 is the angle in radians,
  // which the variables query later reads back as the feature's first dimension. The protrusions
  // and the cutouts take the same list.
  std::vector<_variant_t> revolution(const _variant_t& array, const _variant_t& axis) {
    return {1L,
            array,
            axis,
            1L,
            13L,
            1L,
            1.5,
            nothing,
            flags_.reference(),
            44L,
            44L,
            0.0,
            nothing,
            flags_.reference()};
  }
  // The arguments of a sweep along a path profile with one cross section (16, without the two
  // optionals).
  std::vector<_variant_t> sweep(IDispatch* path, IDispatch* section) {
    // The count of 2 covers the path and the section together, and the three arrays after it hold
    // one entry for each of them, in the same order. A count or an array that disagrees is
    // refused, which the refusal test uses by changing entries 0 and 2.
    return {2L,
            arrayValue(VT_DISPATCH, {_variant_t(path), _variant_t(section)}),
            arrayValue(VT_I4, {48L, 48L}),
            arrayValue(VT_VARIANT, {arrayValue(VT_R8, {0.0, 0.0}), arrayValue(VT_R8, {1.0, 0.5})}),
            _variant_t(),
            1L,
            44L,
            0.0,
            nothing,
            44L,
            0.0,
            nothing,
            50L,
            0.0,
            50L,
            0.0};
  }
  // The first model, made by an extrusion of a rectangle at x.
  IDispatch* firstModel(double x = 0) {
    // The array is passed by reference, so its holder is a named local that outlives the call; a
    // temporary would be gone before the call reads it.
    byReferenceC array(VT_DISPATCH, {_variant_t(rectangle(x, 2, 1))});
    const outcomeS made =
        call(get(document_, 24681), nullptr, 254, DISPATCH_METHOD, extrusion(1, array.reference(), 0.025));
    // The status goes into the failure text, since a null object alone would not tell why the add
    // was refused. Volume checks rely on these sizes: 2 by 1 by 0.025 gives 0.05.
    IDispatch* model = object(made);
    EXPECT_NE(model, nullptr) << made.status;
    return model;
  }
  // Adds hole data by the method's name. Where a test wants the call by number it uses method 10
  // on the same collection instead.
  IDispatch* holeData(long type, double diameter) {
    return object(
        call(get(document_, 24682), u"Add", 0, DISPATCH_METHOD, {_variant_t(type), _variant_t(diameter)}));
  }
  // Face or edge k of a feature (its "Faces" or "Edges" with 1).
  static IDispatch* faceOf(IDispatch* feature, long k) {
    return item(object(call(feature, u"Faces", 0, DISPATCH_PROPERTYGET, {1L})), k);
  }
  static IDispatch* edgeOf(IDispatch* feature, long k) {
    return item(object(call(feature, u"Edges", 0, DISPATCH_PROPERTYGET, {1L})), k);
  }
  // A thread of the hole data on a face, ending at an edge.
  std::vector<_variant_t> thread(IDispatch* data, IDispatch* face, IDispatch* edge) {
    // The list is built and not sent, so that a test can empty entry 2, the faces, while the count
    // before it still says 1.
    return {_variant_t(data), 1L, arrayValue(VT_DISPATCH, {_variant_t(face)}), arrayValue(VT_I4, {29L}),
            arrayValue(VT_DISPATCH, {_variant_t(edge)})};
  }
  ::testing::AssertionResult journalIs(const std::string& fixture) {
    const std::string file = at("calls.journal");
    // A journal that cannot be written is reported as such; comparing would only show a puzzling
    // difference from the fixture.
    if (seControl().writeJournal(file.c_str()) != 0) return ::testing::AssertionFailure() << "no journal";
    return fileIsFixture(file, fixture);
  }

  IDispatch* document_ = nullptr;
  IDispatch* xy_ = nullptr;
  IDispatch* profiles_ = nullptr;
  // The sides drawn by rectangle, oldest first. back() is the closing side of a closed rectangle
  // just drawn, on its left edge.
  std::vector<IDispatch*> lines_;
  // The place that the by-reference flag arguments of extrusion and revolution point to. It has to
  // live as long as any argument list built from it.
  integerPlaceS flags_{1};
};

// Builds one part that holds a feature of each kind the journal filters name, then compares both
// the calls and the saved document with fixtures. Each add is part of those fixtures, so a changed
// number or a changed order here means changed fixtures too.
TEST_F(seFeaturesTest, FeaturesAreAddedToTheirCollectionsAndSavedWithTheirArgumentsAsSent) {
  // The reset comes after SetUp has made the part and its sketch, and before the filters and the
  // first call meant for the journal.
  seControl().reset();
  // With nullptr for the member a filter names a whole type; the physical properties test narrows
  // its filters to one member.
  for (const char* added : {"Models", "ExtrudedProtrusions", "ExtrudedCutouts", "RevolvedProtrusions",
                            "RevolvedCutouts", "SweptProtrusions", "Patterns", "Threads", "Holes"})
    seControl().addJournalFilter(added, nullptr);
  IDispatch* models = get(document_, 24681);
  EXPECT_EQ(count(models), 0);
  IDispatch* model = firstModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(count(models), 1);
  // The comparison is of plain pointers, so the collection has to hand out the very same interface
  // pointer for the same model on each request.
  EXPECT_EQ(object(call(models, nullptr, DISPID_VALUE, DISPATCH_METHOD, {_variant_t(1L)})), model)
      << "item 0 is the default member";
  // The add was made on the models, yet the feature it created is found in the model's own
  // collection of extruded protrusions.
  IDispatch* protrusions = get(model, 8);
  ASSERT_EQ(count(protrusions), 1) << "the model's first feature";
  IDispatch* first = item(protrusions, 1);
  EXPECT_EQ(call(first, nullptr, 4123, DISPATCH_PROPERTYGET).result.lVal, sound);

  // Two profiles in one feature: the count of 2 has to match the array. The rectangles at 3 and 5
  // lie apart from each other and from the base, which spans 0 to 2.
  byReferenceC second(VT_DISPATCH, {_variant_t(rectangle(3, 1, 1)), _variant_t(rectangle(5, 1, 1))});
  EXPECT_NE(object(call(protrusions, nullptr, 20, DISPATCH_METHOD, extrusion(2, second.reference(), 0.01))),
            nullptr);
  // This rectangle spans 0.5 to 1.5 and is 0.5 high, so it lies within the base, and its depth of
  // 0.005 is less than the base's 0.025.
  byReferenceC cut(VT_DISPATCH, {_variant_t(rectangle(0.5, 1, 0.5))});
  EXPECT_NE(object(call(get(model, 10), nullptr, 20, DISPATCH_METHOD, extrusion(1, cut.reference(), 0.005))),
            nullptr);
  IDispatch* turned = rectangle(8, 1, 1);
  // The axis is the rectangle's own left side, from (8,1) to (8,0). It must be taken before
  // another rectangle is drawn, because back() would then be a side of that one.
  IDispatch* axis = object(call(turned, nullptr, 103, DISPATCH_METHOD, {_variant_t(lines_.back())}));
  ASSERT_NE(axis, nullptr);
  byReferenceC revolved(VT_DISPATCH, {_variant_t(turned)});
  EXPECT_NE(object(call(get(model, 9), nullptr, 14, DISPATCH_METHOD,
                        revolution(revolved.reference(), _variant_t(axis)))),
            nullptr);
  // The same profile and axis serve a second feature: having been used once does not keep a
  // profile from being used again.
  EXPECT_NE(object(call(get(model, 11), nullptr, 14, DISPATCH_METHOD,
                        revolution(revolved.reference(), _variant_t(axis)))),
            nullptr);
  IDispatch* path = rectangle(10, 1, 1, false);
  IDispatch* section = rectangle(12, 0.1, 0.1);
  EXPECT_NE(object(call(get(model, 24), nullptr, 12, DISPATCH_METHOD, sweep(path, section))), nullptr)
      << "the path of a sweep may be open";

  // Two threads on the first feature, patterned with it.
  IDispatch* data = object(call(get(document_, 24682), nullptr, 10, DISPATCH_METHOD, {_variant_t(37L), 0.0}));
  ASSERT_NE(data, nullptr);
  IDispatch* threads = get(model, 54);
  IDispatch* thread1 =
      object(call(threads, nullptr, 11, DISPATCH_METHOD, thread(data, faceOf(first, 3), edgeOf(first, 1))));
  // The second thread takes another face and edge than the first, so the fixture can tell the two
  // apart.
  IDispatch* thread2 =
      object(call(threads, nullptr, 11, DISPATCH_METHOD, thread(data, faceOf(first, 4), edgeOf(first, 2))));
  ASSERT_TRUE(thread1 && thread2);
  EXPECT_EQ(count(threads), 2);
  // The hole data is fetched from the thread once for the write and again for the read, so the
  // text must be reachable through the thread and not only through the object first returned.
  ASSERT_EQ(call(get(thread1, 16412), nullptr, 39, DISPATCH_PROPERTYPUT, {_variant_t("M10 x 1.25")}).status,
            S_OK);
  EXPECT_EQ(_bstr_t(call(get(thread1, 16412), nullptr, 39, DISPATCH_PROPERTYGET).result).toUtf8(),
            "M10 x 1.25");
  // The profile that places the pattern's copies. It gets no geometry and End is not called on it,
  // and the pattern accepts it like that.
  IDispatch* grid = object(call(profiles_, nullptr, 102, DISPATCH_METHOD, {_variant_t(xy_)}));
  IDispatch* pattern =
      object(call(get(model, 55), nullptr, 2, DISPATCH_METHOD,
                  {3L, arrayValue(VT_DISPATCH, {_variant_t(first), _variant_t(thread1), _variant_t(thread2)}),
                   _variant_t(grid), 0L}));
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(call(pattern, nullptr, 13, DISPATCH_PROPERTYGET).result.lVal, sound);

  // A feature from a face of the first feature.
  ASSERT_NE(object(call(get(first, 17), nullptr, 230, DISPATCH_METHOD,
                        {_variant_t(xy_), 1L, arrayValue(VT_VARIANT, {_variant_t(faceOf(first, 2))}),
                         arrayValue(VT_VARIANT, {_variant_t(0.002)}), 5L})),
            nullptr);

  // A named hole of a counterbored hole's data.
  IDispatch* bored = holeData(34, 6.5);
  // The counterbore sizes are written before the hole is added, so the add receives complete data.
  ASSERT_EQ(call(bored, u"CounterboreDepth", 0, DISPATCH_PROPERTYPUT, {_variant_t(2.0)}).status, S_OK);
  ASSERT_EQ(call(bored, u"CounterboreDiameter", 0, DISPATCH_PROPERTYPUT, {_variant_t(11.0)}).status, S_OK);
  IDispatch* hole = object(call(get(model, 12), u"AddFinite", 0, DISPATCH_METHOD,
                                {_variant_t(holeProfile()), 2L, _variant_t(0.0125), _variant_t(bored)}));
  ASSERT_NE(hole, nullptr);
  // Replaces the name the hole was given on being added, which would be Hole1 for the first in its
  // collection.
  ASSERT_EQ(call(hole, u"Name", 0, DISPATCH_PROPERTYPUT, {_variant_t("bore1")}).status, S_OK);
  EXPECT_EQ(call(hole, u"Status", 0, DISPATCH_PROPERTYGET).result.lVal, sound);

  // The journal is written first, so the calls that save the document and open it again cannot
  // appear in it.
  EXPECT_TRUE(journalIs("features.journal"));
  EXPECT_TRUE(savedAndReadBackAre(document_, "features.par"));
}

// A line of its own beside the closed chains leaves the profile open until it is the axis of
// revolution; then the profile is closed and revolves about it.
TEST_F(seFeaturesTest, AnAxisLineBesideTheChainsLeavesTheProfileClosed) {
  IDispatch* model = firstModel();
  ASSERT_NE(model, nullptr);
  IDispatch* turned = rectangle(8, 1, 1);
  // A line from (7,0) to (7,1), one unit left of the rectangle. Its ends meet nothing, so the
  // profile that rectangle had found closed now answers 1.
  IDispatch* apart = object(call(get(turned, 10), nullptr, 100, DISPATCH_METHOD,
                                 {_variant_t(7.0), _variant_t(0.0), _variant_t(7.0), _variant_t(1.0)}));
  ASSERT_NE(apart, nullptr);
  EXPECT_EQ(call(turned, nullptr, 100, DISPATCH_METHOD, {_variant_t(1L)}).result.lVal, 1) << "an open line";
  IDispatch* axis = object(call(turned, nullptr, 103, DISPATCH_METHOD, {_variant_t(apart)}));
  ASSERT_NE(axis, nullptr);
  // End is asked a second time because its answer depends on whether the line is an axis: it no
  // longer counts as an open chain, and 1 becomes 0.
  EXPECT_EQ(call(turned, nullptr, 100, DISPATCH_METHOD, {_variant_t(1L)}).result.lVal, 0) << "closed";
  byReferenceC revolved(VT_DISPATCH, {_variant_t(turned)});
  EXPECT_NE(object(call(get(model, 9), nullptr, 14, DISPATCH_METHOD,
                        revolution(revolved.reference(), _variant_t(axis)))),
            nullptr);
}

// Runs two tables. The first sends faulty extrusions both to the protrusions and to the models;
// the second sends one faulty add to each of the other collections. The collections are counted
// afterwards, because a failing status alone would not show that nothing was left behind.
TEST_F(seFeaturesTest, ArgumentsSolidEdgeRefusesGiveAFailingStatusAndAddNothing) {
  IDispatch* model = firstModel();
  IDispatch* protrusions = get(model, 8);
  IDispatch* closed = rectangle(3, 1, 1);
  // The sides drawn so far give the indices used below: 0 to 3 belong to the first model, 4 to 7
  // to the closed rectangle, 8 and 9 to this open one.
  IDispatch* open = rectangle(5, 1, 1, false);
  IDispatch* other = newPart();
  IDispatch* otherPlane = item(get(other, 24677), 1);
  // The same path as in SetUp, but in the second part: its sketch, that sketch's profiles, and a
  // profile on its own plane.
  IDispatch* otherProfile =
      object(call(get(object(call(get(other, 24676), nullptr, 100, DISPATCH_METHOD)), 5), nullptr, 102,
                  DISPATCH_METHOD, {_variant_t(otherPlane)}));
  ASSERT_NE(otherProfile, nullptr);
  (void)object(call(get(otherProfile, 12), nullptr, 100, DISPATCH_METHOD, {0.0, 0.0, 1.0}));
  struct caseS {
    const char* label;
    std::vector<_variant_t> profiles;
    // Sent as the first argument, apart from the array, so that it can disagree with the number of
    // profiles.
    long count;
    size_t arguments;
    HRESULT status;
  };
  // All cases but the first send the full 35 arguments and fail on their content with
  // E_INVALIDARG. The first is sound in content and fails only for the one argument it lacks.
  for (const caseS& c : {
           caseS{"34 arguments", {_variant_t(closed)}, 1, 34, DISP_E_BADPARAMCOUNT},
           caseS{"a plane among the profiles", {_variant_t(closed), _variant_t(xy_)}, 2, 35, E_INVALIDARG},
           caseS{"an open profile", {_variant_t(open)}, 1, 35, E_INVALIDARG},
           caseS{"a closed profile of another document", {_variant_t(otherProfile)}, 1, 35, E_INVALIDARG},
           caseS{"a count that is not the array's", {_variant_t(closed)}, 2, 35, E_INVALIDARG},
           caseS{"no profile", {}, 0, 35, E_INVALIDARG},
       }) {
    byReferenceC array(VT_DISPATCH, c.profiles);
    std::vector<_variant_t> arguments = extrusion(c.count, array.reference(), 0.01);
    // Cuts the list to the wanted length, so the 34-argument case loses just the last one.
    arguments.resize(c.arguments);
    EXPECT_EQ(call(protrusions, nullptr, 20, DISPATCH_METHOD, arguments).status, c.status) << c.label;
    EXPECT_EQ(call(get(document_, 24681), nullptr, 254, DISPATCH_METHOD, arguments).status, c.status)
        << c.label;
  }
  // The one feature and the one model are those firstModel made. Twelve refused calls, six on each
  // collection, must leave both counts at 1.
  EXPECT_EQ(count(protrusions), 1) << "nothing added";
  EXPECT_EQ(count(get(document_, 24681)), 1);

  // The other adds, each refusing one argument.
  IDispatch* axis = object(call(closed, nullptr, 103, DISPATCH_METHOD, {_variant_t(lines_[4])}));
  // lines_[4] is the lower side of the closed rectangle. lines_[0] is not made an axis anywhere in
  // this test, which is what the first case below relies on.
  ASSERT_NE(axis, nullptr);
  byReferenceC closedArray(VT_DISPATCH, {_variant_t(closed)}), openArray(VT_DISPATCH, {_variant_t(open)});
  IDispatch* otherData =
      object(call(get(other, 24682), u"Add", 0, DISPATCH_METHOD, {_variant_t(33L), _variant_t(5.0)}));
  ASSERT_NE(otherData, nullptr);
  IDispatch* data = holeData(37, 0);
  IDispatch* face = faceOf(item(protrusions, 1), 1);
  IDispatch* edge = edgeOf(item(protrusions, 1), 1);
  byReferenceC otherArray(VT_DISPATCH, {_variant_t(otherProfile)});
  // The foreign profile makes a model in its own document, which shows that nothing but its
  // document was wrong with it in the table above.
  IDispatch* otherModel = object(
      call(get(other, 24681), nullptr, 254, DISPATCH_METHOD, extrusion(1, otherArray.reference(), 0.01)));
  ASSERT_NE(otherModel, nullptr);
  IDispatch* otherFace = faceOf(item(get(otherModel, 8), 1), 1);
  ASSERT_NE(otherFace, nullptr);
  std::vector<_variant_t> typeTooFew = sweep(open, closed), pointTooMany = sweep(open, closed);
  // One curve type is left while the count still says 2. The other variant keeps its arrays of two
  // and lowers the count to 1.
  typeTooFew[2] = arrayValue(VT_I4, {48L});
  pointTooMany[0] = 1L;
  std::vector<_variant_t> noFace = thread(data, face, edge);
  noFace[2] = arrayValue(VT_DISPATCH, {});
  // One refused add: the property of the model that holds the collection, the method by name or by
  // id, and the arguments.
  struct addCaseS {
    const char* label;
    DISPID collection;
    const char16_t* name;  // or by id
    DISPID id;
    std::vector<_variant_t> arguments;
  };
  for (const addCaseS& c : {
           addCaseS{"a revolution about a line that is no axis", 9, nullptr, 14,
                    revolution(closedArray.reference(), _variant_t(lines_[0]))},
           addCaseS{"a revolution of an open profile", 11, nullptr, 14,
                    revolution(openArray.reference(), _variant_t(axis))},
           addCaseS{"a sweep with a curve type too few", 24, nullptr, 12, typeTooFew},
           addCaseS{"a sweep with a start point for each of two sketches, one given", 25, nullptr, 12,
                    pointTooMany},
           addCaseS{"a thread of another document's hole data", 54, nullptr, 11,
                    thread(otherData, face, edge)},
           addCaseS{"a thread on a face of another document", 54, nullptr, 11, thread(data, otherFace, edge)},
           addCaseS{"a thread on no face", 54, nullptr, 11, noFace},
           addCaseS{"a hole of a plane's data",
                    12,
                    u"AddFinite",
                    0,
                    {_variant_t(holeProfile()), 2L, _variant_t(0.01), _variant_t(xy_)}},
           addCaseS{"a hole of an open profile",
                    12,
                    u"AddFinite",
                    0,
                    {_variant_t(open), 2L, _variant_t(0.01), _variant_t(data)}},
           addCaseS{"a pattern of a profile",
                    55,
                    nullptr,
                    2,
                    {1L, arrayValue(VT_DISPATCH, {_variant_t(closed)}), _variant_t(closed), 0L}},
           addCaseS{
               "a pattern of a count that is not the array's",
               55,
               nullptr,
               2,
               {2L, arrayValue(VT_DISPATCH, {_variant_t(item(protrusions, 1))}), _variant_t(closed), 0L}},
       }) {
    IDispatch* collection = get(model, c.collection);
    EXPECT_EQ(call(collection, c.name, c.id, DISPATCH_METHOD, c.arguments).status, E_INVALIDARG) << c.label;
    // Zero is right for each case because none adds to the extruded protrusions, the one
    // collection of the model that already holds a feature.
    EXPECT_EQ(count(collection), 0) << c.label << ": nothing added";
  }
}

TEST_F(seFeaturesTest, InjectedStatusesAreReadBackAndUnsoundThreadsAndPatternsAreDeleted) {
  IDispatch* model = firstModel();
  IDispatch* feature = item(get(model, 8), 1);
  // The third argument selects which reading the rule answers. With 1, the first reading gives
  // unsound and the second is back to sound.
  seControl().addResultRule("ExtrudedProtrusion", "Status", 1, unsound);
  EXPECT_EQ(call(feature, nullptr, 4123, DISPATCH_PROPERTYGET).result.lVal, unsound);
  EXPECT_EQ(call(feature, nullptr, 4123, DISPATCH_PROPERTYGET).result.lVal, sound) << "the first call only";

  IDispatch* threads = get(model, 54);
  IDispatch* data = holeData(37, 0.0);
  IDispatch* kept = object(
      call(threads, nullptr, 11, DISPATCH_METHOD, thread(data, faceOf(feature, 1), edgeOf(feature, 1))));
  IDispatch* failed = object(
      call(threads, nullptr, 11, DISPATCH_METHOD, thread(data, faceOf(feature, 1), edgeOf(feature, 1))));
  // Readings are counted over all threads and not for each one: reading kept is the first, reading
  // failed is the second and gets the injected value. Swapping the two readings would make the
  // wrong thread unsound.
  seControl().addResultRule("Thread", "Status", 2, unsound);
  EXPECT_EQ(call(kept, nullptr, 16411, DISPATCH_PROPERTYGET).result.lVal, sound);
  ASSERT_EQ(call(failed, nullptr, 16411, DISPATCH_PROPERTYGET).result.lVal, unsound);
  EXPECT_EQ(call(failed, nullptr, 16404, DISPATCH_METHOD).status, S_OK);
  // Deleting takes the thread out of the collection, and the remaining one is still the same
  // object at position 1.
  EXPECT_EQ(count(threads), 1);
  EXPECT_EQ(item(threads, 1), kept);
  // A thread added after the deleted one has a name of its own.
  IDispatch* third = object(
      call(threads, nullptr, 11, DISPATCH_METHOD, thread(data, faceOf(feature, 1), edgeOf(feature, 1))));
  ASSERT_NE(third, nullptr);
  constexpr IID marked{0x224FD15E, 0xA413, 0x11CE, {0x81, 0x8E, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
  // The number in the path is the one a thread got when it was added, not its position. After the
  // deletion two threads are left, known as 1 and 3; 2 is not given out again.
  EXPECT_EQ(seControl().markFeature("doc1.models.1.threads.2"), 1) << "deleted";
  ASSERT_EQ(seControl().markFeature("doc1.models.1.threads.3"), 0);
  void* held = nullptr;
  // Asking for the interface succeeds on the marked thread only. A successful query hands over a
  // reference, which the next line gives back; the failing one on kept leaves nothing to release.
  ASSERT_EQ(third->QueryInterface(marked, &held), S_OK);
  static_cast<IUnknown*>(held)->Release();
  EXPECT_EQ(kept->QueryInterface(marked, &held), E_NOINTERFACE);

  IDispatch* patterns = get(model, 55);
  IDispatch* pattern = object(
      call(patterns, nullptr, 2, DISPATCH_METHOD,
           {1L, arrayValue(VT_DISPATCH, {_variant_t(feature)}),
            _variant_t(object(call(profiles_, nullptr, 102, DISPATCH_METHOD, {_variant_t(xy_)}))), 0L}));
  seControl().addResultRule("Pattern", "Status", 0, unsound);
  ASSERT_EQ(call(pattern, nullptr, 13, DISPATCH_PROPERTYGET).result.lVal, unsound);
  // Patterns are deleted by method 16, where threads use 16404.
  EXPECT_EQ(call(pattern, nullptr, 16, DISPATCH_METHOD).status, S_OK);
  EXPECT_EQ(count(patterns), 0);

  IDispatch* hole =
      object(call(get(model, 12), u"AddFinite", 0, DISPATCH_METHOD,
                  {_variant_t(holeProfile()), 2L, _variant_t(0.01), _variant_t(holeData(33, 5.0))}));
  seControl().addResultRule("Hole", "Status", 1, unsound);
  EXPECT_EQ(call(hole, u"Status", 0, DISPATCH_PROPERTYGET).result.lVal, unsound);
}

// A hole is named after its number in its collection; a null-result rule makes the add answer
// the null object.
TEST_F(seFeaturesTest, AHoleIsNamedByItsNumberAndANullResultRuleAnswersNothing) {
  IDispatch* holes = get(firstModel(), 12);
  // Draws a new profile and adds new hole data on each call, so the holes share nothing but their
  // collection.
  const auto addHole = [&] {
    return call(holes, u"AddFinite", 0, DISPATCH_METHOD,
                {_variant_t(holeProfile()), 2L, _variant_t(0.01), _variant_t(holeData(33, 5.0))});
  };
  for (const char* name : {"Hole1", "Hole2"}) {
    IDispatch* hole = object(addHole());
    ASSERT_NE(hole, nullptr) << name;
    EXPECT_EQ(_bstr_t(call(hole, u"Name", 0, DISPATCH_PROPERTYGET).result), _bstr_t(name));
  }
  // Set only after the two named holes, as the rule would otherwise answer their adds too.
  seControl().addNullResultRule("Holes", "AddFinite", 0);
  const auto answered = addHole();
  // The add reports success while its result is a null object of type VT_DISPATCH. A caller that
  // looks at the status alone would go on to use a null pointer.
  EXPECT_EQ(answered.status, S_OK);
  EXPECT_EQ(answered.result.vt, VT_DISPATCH);
  EXPECT_EQ(answered.result.pdispVal, nullptr);
}

TEST_F(seFeaturesTest, HoleDataWrittenByNameReadsBackByIdAndTheOtherWayInTheOrderWritten) {
  // One property under its name and its id, with the value to write. The variant's type counts,
  // because shown puts it into the comparison: 0L must come back as an integer and 10.0 as a
  // double.
  struct valueS {
    const char16_t* name;
    DISPID id;
    _variant_t written;
  };
  const std::vector<valueS> values{
      {u"Units", 40, 0L},
      {u"ThreadSetting", 32, 164L},
      {u"ThreadNominalDiameter", 37, 10.0},
      {u"ThreadMinorDiameter", 24, 8.376},
      {u"InsideEffectiveThreadLength", 34, 15.0},
      {u"ThreadDepthMethod", 20, 16L},
      {u"ThreadDepth", 21, 17.5},
      {u"ThreadDescription", 25, _variant_t("M10 x 1.25")},
  };
  IDispatch* byName = holeData(33, 10.0);
  IDispatch* byId = object(call(get(document_, 24682), nullptr, 10, DISPATCH_METHOD, {_variant_t(37L), 0.0}));
  ASSERT_TRUE(byName && byId);
  // One object is written by name and read by id, the other the reverse, so a name and an id that
  // led to different properties would show up in either direction.
  for (const valueS& v : values) {
    const std::string label = _bstr_t(reinterpret_cast<const OLECHAR*>(v.name)).toUtf8();
    ASSERT_EQ(call(byName, v.name, 0, DISPATCH_PROPERTYPUT, {v.written}).status, S_OK) << label;
    EXPECT_EQ(shown(call(byName, nullptr, v.id, DISPATCH_PROPERTYGET).result), shown(v.written)) << label;
    ASSERT_EQ(call(byId, nullptr, v.id, DISPATCH_PROPERTYPUT, {v.written}).status, S_OK) << label;
    EXPECT_EQ(shown(call(byId, v.name, 0, DISPATCH_PROPERTYGET).result), shown(v.written)) << label;
  }
  // The values written by name only; a later write replaces what reads back, both stay in order.
  for (const char16_t* name : {u"CountersinkDiameter", u"CountersinkAngle", u"VBottomDimType", u"BottomAngle",
                               u"CounterboreDepth", u"CounterboreDiameter"})
    ASSERT_EQ(call(byName, name, 0, DISPATCH_PROPERTYPUT, {_variant_t(90L)}).status, S_OK);
  // ThreadDepth was written as 17.5 in the loop. Reading now gives 12.25, while the saved document
  // is expected to hold both writes at their places in the order.
  ASSERT_EQ(call(byName, u"ThreadDepth", 0, DISPATCH_PROPERTYPUT, {_variant_t(12.25)}).status, S_OK);
  EXPECT_EQ(shown(call(byName, nullptr, 21, DISPATCH_PROPERTYGET).result), shown(12.25));
  // The value was written as the integer 90L, so the expected text is "5:90" and not "3:90".
  EXPECT_EQ(shown(call(byName, u"BottomAngle", 0, DISPATCH_PROPERTYGET).result), shown(90.0))
      << "kept as a double";
  EXPECT_TRUE(savedAndReadBackAre(document_, "holedata.par"));
}

TEST_F(seFeaturesTest, DimensionsComeAsAnArrayTheFirstDrivingAndTheirTextsRoundTrip) {
  IDispatch* model = firstModel();
  byReferenceC both(VT_DISPATCH, {_variant_t(rectangle(3, 1, 1))});
  // With 13 as the second extent both sides have a depth, which gives this feature two dimensions
  // where the first has one.
  IDispatch* twoSided =
      object(call(get(model, 8), nullptr, 20, DISPATCH_METHOD, extrusion(1, both.reference(), 0.01, 13)));
  IDispatch* path = rectangle(5, 1, 1);
  IDispatch* section = rectangle(7, 1, 1);
  IDispatch* sweptFeature = object(call(get(model, 24), nullptr, 12, DISPATCH_METHOD, sweep(path, section)));
  struct caseS {
    const char* label;
    IDispatch* feature;
    // The expected type of each dimension in array order: 1 for the first and 0 for the second. An
    // empty list stands for a feature without dimensions.
    std::vector<long> types;
  };
  for (const caseS& c : {caseS{"one side", item(get(model, 8), 1), {1}},
                         caseS{"both sides", twoSided, {1, 0}}, caseS{"a sweep", sweptFeature, {}}}) {
    ASSERT_NE(c.feature, nullptr) << c.label;
    // Starts at -1, so that a call which writes nothing is not taken for one that answers 0, the
    // right number for the sweep.
    integerPlaceS number{-1};
    byReferenceC dimensions(VT_DISPATCH, {});
    ASSERT_EQ(
        call(c.feature, nullptr, 4128, DISPATCH_METHOD, {number.reference(), dimensions.reference()}).status,
        S_OK)
        << c.label;
    EXPECT_EQ(number.value, static_cast<LONG>(c.types.size())) << c.label;
    LONG high = -1;
    ASSERT_EQ(SafeArrayGetUBound(dimensions.array(), 1, &high), S_OK);
    // An empty array has the upper bound -1, so high + 1 is 0 for the sweep and the loop below
    // does not run.
    ASSERT_EQ(high + 1, static_cast<LONG>(c.types.size())) << c.label;
    for (LONG k = 0; k <= high; ++k) {
      IDispatch* dimension = nullptr;
      // SafeArrayGetElement adds a reference to the object it copies out, which is why the loop
      // releases the dimension at its end.
      ASSERT_EQ(SafeArrayGetElement(dimensions.array(), &k, &dimension), S_OK);
      EXPECT_EQ(call(dimension, nullptr, 3, DISPATCH_PROPERTYGET).result.lVal,
                c.types[static_cast<size_t>(k)])
          << c.label << " " << k;
      // The numbers start again with each feature, so both extrusions have a Dimension1 and only
      // the two-sided one has a Dimension2.
      const std::string text = "Dimension" + std::to_string(k + 1);
      EXPECT_EQ(_bstr_t(call(dimension, nullptr, 17501, DISPATCH_PROPERTYGET).result).toUtf8(), text);
      // Properties 17499 and 17501 are two separate texts: the second is written after the first,
      // and each is read back with its own value.
      ASSERT_EQ(call(dimension, nullptr, 17499, DISPATCH_PROPERTYPUT, {_variant_t("Depth")}).status, S_OK);
      EXPECT_EQ(_bstr_t(call(dimension, nullptr, 17499, DISPATCH_PROPERTYGET).result).toUtf8(), "Depth");
      ASSERT_EQ(call(dimension, nullptr, 17501, DISPATCH_PROPERTYPUT, {_variant_t("L1")}).status, S_OK);
      EXPECT_EQ(_bstr_t(call(dimension, nullptr, 17501, DISPATCH_PROPERTYGET).result).toUtf8(), "L1");
      dimension->Release();
    }
  }
}

TEST_F(seFeaturesTest, TheVariablesQueryFindsTheFeaturesDimensionsWithTheirValuesAndAnglesAsAngles) {
  IDispatch* model = firstModel();
  byReferenceC both(VT_DISPATCH, {_variant_t(rectangle(3, 1, 1))});
  ASSERT_NE(
      object(call(get(model, 8), nullptr, 20, DISPATCH_METHOD, extrusion(1, both.reference(), 0.01, 13))),
      nullptr);
  IDispatch* turned = rectangle(8, 1, 1);
  IDispatch* axis = object(call(turned, nullptr, 103, DISPATCH_METHOD, {_variant_t(lines_.back())}));
  byReferenceC revolved(VT_DISPATCH, {_variant_t(turned)});
  ASSERT_NE(object(call(get(model, 9), nullptr, 14, DISPATCH_METHOD,
                        revolution(revolved.reference(), _variant_t(axis)))),
            nullptr);
  IDispatch* variables = get(document_, 8193);
  // The variable is added after the features, and the query below must list it behind their
  // dimensions.
  ASSERT_NE(object(call(variables, nullptr, 22, DISPATCH_METHOD, {_variant_t("Width"), _variant_t("")})),
            nullptr);
  struct expectedS {
    const char* label;
    const char* name;
    long type;
    double value;  // metres or radians
  };
  // The order is that of the query: one dimension from the first extrusion, two from the two-sided
  // one, one from the revolution. With the variable Width that makes the five found below.
  const std::vector<expectedS> expected{{"the first extrusion's depth", "Dimension1", 1, 0.025},
                                        {"a two-sided extrusion's first depth", "Dimension1", 1, 0.01},
                                        {"its second depth, a length", "Dimension2", 0, 0.01},
                                        {"a revolution's angle", "Dimension1", 3, 1.5}};
  auto every = [](IDispatch* documentVariables) {
    return object(call(documentVariables, nullptr, 27, DISPATCH_METHOD, {_variant_t("*")}));
  };
  IDispatch* found = every(variables);
  ASSERT_EQ(call(found, nullptr, 50, DISPATCH_PROPERTYGET).result.lVal, 5)
      << "the dimensions, then the variable";
  for (size_t k = 0; k < expected.size(); ++k) {
    const expectedS& e = expected[k];
    IDispatch* dimension = item(found, static_cast<long>(k + 1));
    ASSERT_NE(dimension, nullptr) << e.label;
    EXPECT_EQ(_bstr_t(call(dimension, nullptr, 17495, DISPATCH_PROPERTYGET).result).toUtf8(), e.name)
        << e.label;
    EXPECT_EQ(call(dimension, nullptr, 3, DISPATCH_PROPERTYGET).result.lVal, e.type) << e.label;
    EXPECT_EQ(static_cast<double>(call(dimension, nullptr, 0, DISPATCH_PROPERTYGET).result), e.value)
        << e.label;
  }
  // The variable's name is read by id 12, while the dimensions above give theirs by 17495.
  EXPECT_EQ(_bstr_t(call(item(found, 5), nullptr, 12, DISPATCH_PROPERTYGET).result).toUtf8(), "Width");
  // Dimension2 occurs once in this part, so the count is 1; Dimension1 would match three.
  EXPECT_EQ(call(object(call(variables, nullptr, 27, DISPATCH_METHOD, {_variant_t("dimension2")})), nullptr,
                 50, DISPATCH_PROPERTYGET)
                .result.lVal,
            1)
      << "by name, in any case";

  // A value written is kept and saved; the others follow the arguments again when read back.
  ASSERT_EQ(call(item(found, 4), nullptr, 0, DISPATCH_PROPERTYPUT, {_variant_t(0.75)}).status, S_OK);
  const std::string saved = at("dimensioned.par");
  ASSERT_EQ(call(document_, nullptr, 35, DISPATCH_METHOD, {_variant_t(saved.c_str())}).status, S_OK);
  IDispatch* opened = object(call(documents_, nullptr, 6, DISPATCH_METHOD, {_variant_t(saved.c_str())}));
  ASSERT_NE(opened, nullptr);
  IDispatch* again = every(get(opened, 8193));
  // Position 4 is the revolution's angle, overwritten with 0.75 before saving. The comparison of
  // doubles is exact, so saving must not round any value.
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(static_cast<double>(
                  call(item(again, static_cast<long>(k + 1)), nullptr, 0, DISPATCH_PROPERTYGET).result),
              k == 3 ? 0.75 : expected[k].value)
        << expected[k].label;
}

TEST_F(seFeaturesTest, SimplifiedModelsRemoveFacesAndKeepTheOperationsOfUnsoundEntries) {
  IDispatch* model = firstModel();
  IDispatch* simplified =
      object(call(get(document_, 24703), nullptr, 1, DISPATCH_METHOD, {_variant_t(model)}));
  ASSERT_NE(simplified, nullptr);
  // The reference plane is a valid object of the same document, so it is refused for its kind
  // alone.
  EXPECT_EQ(call(get(document_, 24703), nullptr, 1, DISPATCH_METHOD, {_variant_t(xy_)}).status, E_INVALIDARG)
      << "no model";
  IDispatch* removals = get(simplified, 14);
  // Answers unsound on the second status reading of any face removal. The loop reads the status
  // once per entry, so this is the entry of face 2; a further reading in the loop would move it to
  // another.
  seControl().addResultRule("FaceRemoval", "Status", 2, unsound);
  IDispatch* first = item(get(model, 8), 1);
  for (IDispatch* face : {faceOf(first, 1), faceOf(first, 2), faceOf(first, 3)}) {
    IDispatch* entry = object(call(removals, nullptr, 1, DISPATCH_METHOD, {_variant_t(face)}));
    ASSERT_NE(entry, nullptr);
    if (call(entry, nullptr, 13, DISPATCH_PROPERTYGET).result.lVal != sound) {
      // Only the unsound entry gets this call. What stays of it is checked through the saved
      // document, which is compared with its fixture.
      EXPECT_EQ(call(entry, nullptr, 10, DISPATCH_METHOD).status, S_OK);
    }
  }
  EXPECT_EQ(call(removals, nullptr, 1, DISPATCH_METHOD, {nothing}).status, E_INVALIDARG);
  EXPECT_TRUE(savedAndReadBackAre(document_, "simplified.par"));
}

// Covers two jobs that pass arrays by reference: naming the part's adjustable variables, and
// computing physical properties that are then written back to the document with other figures.
TEST_F(seFeaturesTest, TheAdjustablePartAndThePhysicalPropertiesAreRecordedWithTheirArrays) {
  seControl().reset();
  seControl().addJournalFilter("AdjustablePart", nullptr);
  seControl().addJournalFilter("Model", "ComputePhysicalProperties");
  seControl().addJournalFilter("PartDocument", "SetPhysicalProperties");
  IDispatch* model = firstModel();
  IDispatch* depth =
      object(call(get(document_, 8193), nullptr, 22, DISPATCH_METHOD, {_variant_t("L1"), _variant_t("")}));
  ASSERT_NE(depth, nullptr);
  IDispatch* adjustable = get(document_, 24721);
  // The two arrays run in parallel: the variable at a position goes with the name at the same
  // position, and the count of 1 covers both.
  byReferenceC variables(VT_DISPATCH, {_variant_t(depth)});
  byReferenceC names(VT_BSTR, {_variant_t("Dimension1")});
  // S_FALSE is a success code, so a test with SUCCEEDED would not notice it; the exact status is
  // compared. The rule is for the first call only, and the later call with a plane gets its own
  // E_INVALIDARG.
  seControl().addRule("AdjustablePart", "SetAdjustableVariables", 1, S_FALSE);
  EXPECT_EQ(
      call(adjustable, nullptr, 101, DISPATCH_METHOD, {1L, variables.reference(), names.reference()}).status,
      S_FALSE);
  EXPECT_EQ(call(adjustable, nullptr, 103, DISPATCH_METHOD).status, S_OK);
  byReferenceC planes(VT_DISPATCH, {_variant_t(xy_)});
  EXPECT_EQ(
      call(adjustable, nullptr, 101, DISPATCH_METHOD, {1L, planes.reference(), names.reference()}).status,
      E_INVALIDARG)
      << "no variable";

  EXPECT_NEAR(call(get(model, 49), nullptr, 59, DISPATCH_PROPERTYGET).result.dblVal, 0.05, 1e-12)
      << "the rectangle 2 by 1 extruded 0.025";
  integerPlaceS status{0};
  // The results start at -1, a value no real volume, area or mass has, so a place the call leaves
  // alone can be recognised.
  doublePlaceS density{7.85}, accuracy{0}, volume{-1}, area{-1}, mass{-1}, reached{0};
  // The argument list refers to the array holders, so each is allocated on its own and keeps its
  // address while the vector grows.
  std::vector<std::unique_ptr<byReferenceC>> arrays;
  std::vector<_variant_t> arguments{status.reference(), density.reference(), accuracy.reference(),
                                    volume.reference(), area.reference(),    mass.reference()};
  for (int k = 0; k < 6; ++k) {
    arrays.push_back(std::make_unique<byReferenceC>(VT_R8, std::vector<_variant_t>{}));
    arguments.push_back(arrays.back()->reference());
  }
  // The last of thirteen arguments: six single values, six arrays, then this one.
  arguments.push_back(reached.reference());
  ASSERT_EQ(call(model, nullptr, 37, DISPATCH_METHOD, arguments).status, S_OK);
  EXPECT_NEAR(volume.value, 0.05, 1e-12) << "the body's";
  // The figures are changed on purpose: 2.5 instead of the computed 0.05, and 7.85 * 2.5 = 19.625
  // for the mass. The journal and the saved part can then show the values that were sent and not
  // the computed ones.
  mass.value = 7.85 * 2.5;
  volume.value = 2.5;
  // These are references to the same places the computation filled, so the new volume and mass go
  // out together with the area as computed.
  std::vector<_variant_t> written{volume.reference(), area.reference(), mass.reference()};
  for (auto& array : arrays) written.push_back(array->reference());
  EXPECT_EQ(call(document_, nullptr, 5017, DISPATCH_METHOD, written).status, S_OK);
  EXPECT_TRUE(journalIs("physical.journal"));
  EXPECT_TRUE(savedAndReadBackAre(document_, "adjustable.par"));
}

TEST_F(seFeaturesTest, FeaturesFromFacesAndAMarkedFeature) {
  IDispatch* model = firstModel();
  IDispatch* feature = item(get(model, 8), 1);
  IDispatch* fromFaces = get(feature, 17);
  ASSERT_NE(fromFaces, nullptr);
  struct caseS {
    long count;
    long side;
    HRESULT status;
  };
  // The second case differs from the accepted one only in its side, 3 instead of 5. The third
  // sends a count of 2 with arrays that hold one entry each.
  for (const caseS& c : {caseS{1, 5, S_OK}, caseS{1, 3, E_INVALIDARG}, caseS{2, 4, E_INVALIDARG}}) {
    const outcomeS made =
        call(fromFaces, nullptr, 230, DISPATCH_METHOD,
             {_variant_t(xy_), c.count, arrayValue(VT_VARIANT, {_variant_t(faceOf(feature, 1))}),
              arrayValue(VT_VARIANT, {_variant_t(0.002)}), c.side});
    EXPECT_EQ(made.status, c.status) << c.count << " " << c.side;
  }
  // The extruded rectangle is a box: two caps and four sides make 6 faces, and four edges on each
  // cap with four between them make 12.
  for (const auto& [geometry, number] : {std::pair{u"Faces", 6L}, std::pair{u"Edges", 12L}}) {
    IDispatch* found = object(call(feature, geometry, 0, DISPATCH_PROPERTYGET, {1L}));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(count(found, 23), number) << "the rectangle's caps and sides";
  }

  constexpr IID marked{0x224FD15E, 0xA413, 0x11CE, {0x81, 0x8E, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
  void* held = nullptr;
  // Asked before the mark is set, so that the success further down is due to markFeature and not
  // to the feature itself.
  EXPECT_EQ(feature->QueryInterface(marked, &held), E_NOINTERFACE);
  // The path has to name an open document and end at a feature. The test opened only one part, so
  // doc2 is refused, and so is a path that stops at the model.
  EXPECT_EQ(seControl().markFeature("doc2.models.1.extrudedProtrusions.1"), 1) << "no such document";
  EXPECT_EQ(seControl().markFeature("doc1.models.1"), 1) << "a model is no feature";
  EXPECT_EQ(seControl().markFeature("doc1.models.1.extrudedProtrusions.1"), 0);
  ASSERT_EQ(feature->QueryInterface(marked, &held), S_OK);
  static_cast<IUnknown*>(held)->Release();
}

}  // namespace
