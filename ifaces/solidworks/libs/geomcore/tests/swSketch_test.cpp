// The link's sketch drawing against the SolidWorks stand-in: end points joined along a loop, the
// neutral sketches of samples/sw/sketch-loops.psx drawn into SolidWorks sketches (the written
// documents read back and compared), and the definition pass by sketch mode with scripted
// statuses.
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "solidworks/swSketch.h"
#include "swLinkTestSupport.h"

namespace {

using swtest::heldC;

const std::string linkData = std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/";

// Exact on purpose: joining copies a point, and the test points lie only 1e-6 apart. A tolerance
// would accept a segment that was never joined.
bool samePoint(const vectorC3d<double>& a, const vectorC3d<double>& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The pattern checked: the first segment stays as given, a middle one starts at the end before it,
// and the last keeps its own start but ends at the loop's first point. In "three", q1 becomes p1
// and q0 becomes p0, while q2 stays. In "two", the end b1 becomes a0 although it is 0.5 away, so
// nearness plays no part. A single segment is left alone.
TEST(swSketchEnds, LoopsOfThreeTwoAndOneSegmentAreJoinedWhereTheyMeet) {
  // Q points a little off the P points they stand for.
  const vectorC3d<double> p0{0, 0, 0}, p1{4, 0, 0}, p2{4, 3, 0};
  const vectorC3d<double> q0{1e-6, 0, 0}, q1{4, 1e-6, 0}, q2{4.000001, 3, 0};
  const vectorC3d<double> a0{1, 1, 0}, b0{2, 1, 0}, a1{2, 1.5, 0}, b1{1, 1.5, 0};
  struct caseS {
    const char* name;
    std::vector<std::pair<vectorC3d<double>, vectorC3d<double>>> given, drawn;
  };
  const caseS cases[] = {
      {"three", {{p0, p1}, {q1, p2}, {q2, q0}}, {{p0, p1}, {p1, p2}, {q2, p0}}},
      {"two", {{a0, b0}, {a1, b1}}, {{a0, b0}, {a1, a0}}},
      {"one", {{a0, b0}}, {{a0, b0}}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    // Both points are carried from call to call and must be filled by segment 0. The value 9
    // occurs in no case, so a leftover would show in the drawn points.
    vectorC3d<double> first{9, 9, 9}, previous{9, 9, 9};
    const int32_t count = static_cast<int32_t>(c.given.size());
    for (int32_t k = 0; k < count; ++k) {
      vectorC3d<double> start = c.given[k].first, end = c.given[k].second;
      chainSegmentEndpoints(start, end, first, previous, k, count);
      EXPECT_TRUE(samePoint(start, c.drawn[k].first)) << k;
      EXPECT_TRUE(samePoint(end, c.drawn[k].second)) << k;
    }
  }
  // The model tools' name does the same.
  vectorC3d<double> start = q1, end = p2, first = p0, previous = p1;
  // Index 1 of 3 is a middle segment: its start q1 is replaced by previous, which is p1, and
  // previous then moves on to this segment's end p2, ready for the next call.
  swapPointPairs(start, end, first, previous, 1, 3);
  EXPECT_TRUE(samePoint(start, p1));
  EXPECT_TRUE(samePoint(previous, p2));
}

class swSketchTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    solidWorksTest::SetUp();
    part_ = metaObjectC::createFromFile(
        mzComStringC((std::string(QUIL_SOURCE_DIR) + "/samples/sw/sketch-loops.psx").c_str()), true, 0);
    ASSERT_TRUE(part_.isValidObj());
  }
  // Uses EXPECT because the function returns a value: a name that is not found is reported, and
  // the caller then gets an empty sketch.
  m3dSketchC sketchNamed(const char* name) const {
    const m3dFeatGenC feature =
        m3dPartC(part_.getThis(), false).getItems().findFeatureByName(mzComStringC(name));
    EXPECT_TRUE(feature.isValidObj()) << name;
    return m3dSketchC(feature.getThis(), false);
  }
  // The document of the file, opened; its position among the open documents is 1.
  void open(const std::string& file, heldC<ISwModelDoc>& doc) {
    LONG errors = -1, warnings = -1;
    ASSERT_EQ(app_->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(), &errors,
                                 &warnings, doc.out()),
              S_OK);
    ASSERT_TRUE(doc);
  }
  // Sketch editing opened on what the name and type select (a sketch or a plane).
  void editOn(ISwModelDoc* doc, const char16_t* name, const char16_t* type) {
    // The switch acts on the current selection, so the selection must have succeeded first. It is
    // a toggle: a second call closes the sketch instead of opening it.
    VARIANT_BOOL selected = VARIANT_FALSE;
    ASSERT_EQ(doc->SelectByName(_bstr_t(name).GetBSTR(), _bstr_t(type).GetBSTR(), 0, 0, 0, &selected), S_OK);
    ASSERT_TRUE(swcom::isTrue(selected));
    ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_TRUE), S_OK);
  }
  // Gives the journal's member names in call order, without slots, since these tests compare the
  // sequence alone.
  std::vector<std::string> members() {
    std::vector<std::string> all;
    for (const swtest::journalCallS& call : journal()) all.push_back(call.member);
    return all;
  }
  metaObjectC part_;
};

TEST_F(swSketchTest, LoopsAreDrawnJoinedThroughTheSketchesTransformWithTheCentreLineLastAsConstruction) {
  heldC<ISwModelDoc> doc;
  open(linkData + "sketch-on.sldprt", doc);
  editOn(doc.p, u"Sketch1", u"SKETCH");
  // Opening the document and the sketch is journaled too; only the drawing is to be compared.
  swtest::swControl().reset();
  const swcom::swPtrC<ISwSketch> drawn =
      createSketchEntities(swcom::swPtrC<ISwModelDoc>(doc.p), sketchNamed("loops"));
  doc.p->AddRef();  // the call took over the reference it was given
  ASSERT_TRUE(drawn);
  // Two lines, the arc and the last line of the loop (the ellipse is not drawn), the circle, and
  // the centre line last, switched to construction.
  const std::vector<std::string> expected{"GetActiveSketch2",       "GetModelToSketchTransformArray",
                                          "CreateSketchLine",       "CreateSketchLine",
                                          "CreateArcThroughPoints", "CreateSketchLine",
                                          "CreateSketchCircle",     "CreateSketchLine",
                                          "SetConstructionGeometry"};
  // The active sketch and its transform are fetched once, before the first entity, and serve the
  // whole drawing. The comparison has to come before the test asks for the active sketch itself,
  // which would add a call to the journal.
  EXPECT_EQ(members(), expected);
  heldC<ISwSketch> active;
  ASSERT_EQ(doc->GetActiveSketch2(active.out()), S_OK);
  // The result is the sketch being edited, not a new one.
  EXPECT_EQ(drawn.get(), active.p);
  const std::string written = at("loops.sldprt");
  ASSERT_EQ(swtest::swControl().writeDocument(1, written.c_str()), 0);
  EXPECT_TRUE(cadtest::sameTreeAsFile(written, linkData + "loops.sldprt"));
}

// Here a plane is selected instead of a sketch, so editing begins on a new sketch. A loop of one
// line has no neighbour to join, and its mapped end points are drawn as they are.
TEST_F(swSketchTest, ASketchOnASelectedPlaneDrawsALoopOfOneLineAsMapped) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  documentAt(position, doc);
  editOn(doc.p, u"Top Plane", u"PLANE");
  const swcom::swPtrC<ISwSketch> drawn =
      createSketchEntities(swcom::swPtrC<ISwModelDoc>(doc.p), sketchNamed("single"));
  // Gives back the reference the call consumed; otherwise the release by doc at the end of the
  // test would be one too many.
  doc.p->AddRef();
  ASSERT_TRUE(drawn);
  // The switch closes the sketch again.
  ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_TRUE), S_OK);
  heldC<ISwSketch> active;
  ASSERT_EQ(doc->GetActiveSketch2(active.out()), S_OK);
  EXPECT_FALSE(active);
  const std::string written = at("single.sldprt");
  ASSERT_EQ(swtest::swControl().writeDocument(position, written.c_str()), 0);
  EXPECT_TRUE(cadtest::sameTreeAsFile(written, linkData + "single.sldprt"));
}

// Even with nothing to draw, the sketch and its transform are read, and the active sketch is the
// answer. A caller therefore cannot tell an empty sketch from a drawn one by the result.
TEST_F(swSketchTest, ASketchWithoutLoopsOrCentreLineDrawsNothingAndAnswersTheActiveSketch) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  documentAt(position, doc);
  editOn(doc.p, u"Front Plane", u"PLANE");
  swtest::swControl().reset();
  const swcom::swPtrC<ISwSketch> drawn =
      createSketchEntities(swcom::swPtrC<ISwModelDoc>(doc.p), sketchNamed("empty"));
  doc.p->AddRef();
  EXPECT_EQ(members(), (std::vector<std::string>{"GetActiveSketch2", "GetModelToSketchTransformArray"}));
  heldC<ISwSketch> active;
  ASSERT_EQ(doc->GetActiveSketch2(active.out()), S_OK);
  ASSERT_TRUE(active);
  EXPECT_EQ(drawn.get(), active.p);
}

// The new part has no sketch open for editing. The error must come right after the active sketch
// is asked for: the journal ends there, with neither the transform read nor an entity drawn.
TEST_F(swSketchTest, WithoutAnActiveSketchThePointerErrorIsRaisedBeforeAnythingIsDrawn) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  documentAt(position, doc);
  swtest::swControl().reset();
  try {
    (void)createSketchEntities(swcom::swPtrC<ISwModelDoc>(doc.p), sketchNamed("loops"));
    doc.p->AddRef();
    ADD_FAILURE() << "no error";
  } catch (const _com_error& error) {
    // The reference is consumed when the call throws as well, so it has to be given back on this
    // path too.
    doc.p->AddRef();
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  EXPECT_EQ(members(), std::vector<std::string>{"GetActiveSketch2"});
  // Neither a model nor a sketch: the pointer error without a call.
  swtest::swControl().reset();
  // Without a model the check comes before the first use of the interface, which the empty journal
  // below confirms.
  EXPECT_THROW((void)createSketchEntities(swcom::swPtrC<ISwModelDoc>(), sketchNamed("loops")), _com_error);
  EXPECT_THROW((void)getSwObjectTransform(nullptr), _com_error);
  EXPECT_TRUE(journal().empty());
}

// The definition pass over definition.sldprt's sketch (four segments, two points), by mode.
TEST_F(swSketchTest, TheDefinitionPassActsByModeOnTheStatusesTheSketchReports) {
  // One scripted status: it applies once the sketch holds at least atLeast relations of the kind,
  // on the entity if one is named. {17, 3, "", 3} reports 3 from the third relation of kind 17 on.
  struct ruleS {
    int32_t kind, atLeast;
    const char* entity;
    int32_t status;
  };
  // One run of the pass: the mode, the scripted statuses, the relations present beforehand, and
  // then what is expected of the journal and the document.
  struct caseS {
    const char* name;
    int32_t mode;
    std::vector<ruleS> rules;
    int32_t kindTwoRelations;  // added before the pass
    std::vector<std::string> calls;
    std::vector<std::string> removed;  // the relations removed, in order
    const char* expected;              // the written document, or none
  };
  // Every mode opens the sketch and fetches it first; mode 3 does nothing beyond that.
  const std::vector<std::string> opening{"EditSketch", "GetActiveSketch2"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = opening;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Relations are numbered from 1 in the order they were added, and 1 is the relation of kind 9
  // that every case starts with.
  const char* relations = "doc1.features.2.relations.";
  // Mode 0 only reads the status and makes one more call when it is 2. Mode 1 meets 4 or 5 with
  // DefinitionCall, reads again, and if nothing changed deletes the relations of kind 2 from the
  // last to the first: 4, 3, 2. Mode 2 adds a relation to one segment after another, then to the
  // points, reading the status around each. It stops at status 3, and takes back an addition that
  // gives 4: the second one, relation 3.
  const caseS cases[] = {
      {"mode 0, complete", 0, {{0, 0, "", 3}}, 0, with({"SketchCall47"}), {}, nullptr},
      {"mode 0, lacking", 0, {{0, 0, "", 2}}, 0, with({"SketchCall47", "CompletionCall"}), {}, nullptr},
      {"mode 1, conflicting without items",
       1,
       {{0, 0, "", 4}},
       0,
       with({"SketchCall47", "DefinitionCall", "SketchCall47", "RelationManager", "GetRelationsOfKind"}),
       {},
       nullptr},
      {"mode 1, three items",
       1,
       {{0, 0, "", 5}},
       3,
       with({"SketchCall47", "DefinitionCall", "SketchCall47", "RelationManager", "GetRelationsOfKind",
             "DeleteRelation", "DeleteRelation", "DeleteRelation"}),
       {std::string(relations) + "4", std::string(relations) + "3", std::string(relations) + "2"},
       "defined-kept.sldprt"},
      {"mode 2, complete after the third",
       2,
       {{17, 3, "", 3}, {0, 0, "", 2}},
       0,
       with({"RelationManager", "SketchCall47", "GetSketchSegments", "SketchCall47", "AddRelation",
             "SketchCall47", "SketchCall47", "AddRelation", "SketchCall47", "SketchCall47", "AddRelation",
             "SketchCall47", "SketchCall47", "SketchCall47"}),
       {},
       nullptr},
      {"mode 2, a conflicting fix undone",
       2,
       {{17, 1, "features.2.segments.2", 4}, {0, 0, "", 2}},
       0,
       with({"RelationManager", "SketchCall47", "GetSketchSegments", "SketchCall47", "AddRelation",
             "SketchCall47",    "SketchCall47", "AddRelation",       "SketchCall47", "DeleteRelation",
             "SketchCall47",    "AddRelation",  "SketchCall47",      "SketchCall47", "AddRelation",
             "SketchCall47",    "SketchCall47", "GetSketchPoints",   "SketchCall47", "AddRelation",
             "SketchCall47",    "SketchCall47", "AddRelation",       "SketchCall47"}),
       {std::string(relations) + "3"},
       "defined-fixed.sldprt"},
      {"mode 3", 3, {{0, 0, "", 2}}, 0, opening, {}, nullptr},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    // The document must be the only one open: it is written from position 1, and the expected
    // relation names begin with "doc1".
    swtest::swControl().closeDocuments();
    heldC<ISwModelDoc> doc;
    open(linkData + "definition.sldprt", doc);
    editOn(doc.p, u"Sketch1", u"SKETCH");
    heldC<ISwSketch> sketch;
    ASSERT_EQ(doc->GetActiveSketch2(sketch.out()), S_OK);
    heldC<ISwSketchRelationManager> manager;
    ASSERT_EQ(sketch->RelationManager(manager.out()), S_OK);
    _variant_t segments;
    ASSERT_EQ(sketch->GetSketchSegments(&segments), S_OK);
    // A relation of another kind first, which no pass removes.
    heldC<IDispatch> added;
    // This takes number 1, so the three relations of kind 2 become 2, 3 and 4, the numbers in the
    // expected removals.
    ASSERT_EQ(manager->AddRelation(segments, 9, added.out()), S_OK);
    for (int32_t k = 0; k < c.kindTwoRelations; ++k) {
      heldC<IDispatch> relation;
      ASSERT_EQ(manager->AddRelation(segments, 2, relation.out()), S_OK);
    }
    // The additions above would count as calls of the pass, so the journal is cleared here. The
    // rules must follow, since a reset drops them.
    swtest::swControl().reset();
    // The order given in the case is kept: a special rule stands before the general {0, 0, "", 2},
    // which fits any state and would otherwise hide it.
    for (const ruleS& rule : c.rules)
      swtest::swControl().addSketchStatusRule(rule.kind, rule.atLeast, rule.entity, rule.status);
    const int32_t mode = c.mode;
    collectSketchSegments(mzComStringC("Sketch1"), swcom::swPtrC<ISwModelDoc>(doc.p), &mode);
    doc.p->AddRef();
    EXPECT_EQ(members(), c.calls);
    // Checks which relations went and in what order, which the member names alone do not tell.
    EXPECT_EQ(swlinktest::journalArguments(at("arguments.journal"), "DeleteRelation", 0), c.removed);
    // Only the cases that name a file compare the document; the others are settled by their calls.
    if (c.expected) {
      const std::string written = at(c.expected);
      ASSERT_EQ(swtest::swControl().writeDocument(1, written.c_str()), 0);
      EXPECT_TRUE(cadtest::sameTreeAsFile(written, linkData + c.expected));
    }
  }
  // No model: the pointer error before any call.
  swtest::swControl().reset();
  const int32_t mode = 0;
  EXPECT_THROW(collectSketchSegments(mzComStringC(""), swcom::swPtrC<ISwModelDoc>(), &mode), _com_error);
  EXPECT_TRUE(journal().empty());
}

}  // namespace
