// The stand-in's feature creation as the link reaches it: a revolution absorbing its profile, its
// definition data (and none of another kind), a segment enumeration to its end with each
// segment's points and arc direction, an edge selected as an entity, and the made features'
// arguments kept through a written and reopened document.
#include <string>

#include "solidWorksTest.h"

namespace {

using swtest::heldC;

// Nothing is added to the shared fixture; the class gives these tests a suite name of their own,
// while newPart, document, at and app_ come from solidWorksTest.
class swCreationTest : public swtest::solidWorksTest {};

TEST_F(swCreationTest, ARevolutionTakesItsProfileAndAnswersItsDefinitionAndSegments) {
  const int32_t position = newPart();
  heldC<ISwModelDoc> doc;
  document(position, doc);
  heldC<ISwFeatureManager> creation;
  ASSERT_EQ(doc->FeatureManager(creation.out()), S_OK);
  // No sketch: no revolution.
  heldC<ISwFeature> none;
  // Without a sketch the call still answers S_OK and hands back null, so a caller learns of the
  // missing feature from the pointer and not from the status. Both are checked for that reason.
  ASSERT_EQ(creation->FeatureRevolve(1.0, VARIANT_FALSE, 1.0, 0, 1, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE,
                                     none.out()),
            S_OK);
  EXPECT_FALSE(none);
  // A sketch of a line, a counter-clockwise arc and a circle on the front plane.
  VARIANT_BOOL selected = VARIANT_FALSE;
  // The plane has to be selected before the first SketchEditingSwitch, which opens the sketch on
  // it. The second switch ends the sketch, so that the revolution finds a finished profile.
  ASSERT_EQ(
      doc->SelectByName(_bstr_t(u"Front Plane").GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0, 0, 0, &selected),
      S_OK);
  ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_FALSE), S_OK);
  heldC<ISwSketchSegment> line, circle;
  ASSERT_EQ(doc->CreateSketchLine(0, 0, 0, 0, 10, 0, line.out()), S_OK);
  // Of the three segments only this one is marked as construction geometry, so the enumeration
  // below shows that the flag stays with its own segment.
  ASSERT_EQ(line->SetConstructionGeometry(VARIANT_TRUE), S_OK);
  VARIANT_BOOL made = VARIANT_FALSE;
  // The arc goes from (8, 0) over (6, 2) to (4, 0). Around its centre (6, 0) that is 0, 90 and 180
  // degrees, a rising angle, hence counter-clockwise and direction 1.
  ASSERT_EQ(doc->CreateArcThroughPoints(8, 0, 0, 4, 0, 0, 6, 2, 0, &made), S_OK);
  ASSERT_EQ(doc->CreateSketchCircle(3, 1, 0, 2, circle.out()), S_OK);
  ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_TRUE), S_OK);
  heldC<ISwFeature> revolution;
  // The angles differ from each other, and reverse is set, so that GetRevolutionData cannot pass
  // with two arguments swapped or one left at its default.
  ASSERT_EQ(creation->FeatureRevolve(1.5, VARIANT_TRUE, 0.5, 2, 1, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE,
                                     revolution.out()),
            S_OK);
  ASSERT_TRUE(revolution);
  double a1 = 0, a2 = 0;
  // The starting values all differ from the expected 1.5, 0.5, 2 and VARIANT_TRUE, so an output
  // that is never written fails its check.
  LONG type = -1;
  VARIANT_BOOL reverse = VARIANT_FALSE, both = VARIANT_FALSE;
  ASSERT_EQ(revolution->GetRevolutionData(&a1, &a2, &type, &reverse), S_OK);
  EXPECT_EQ(a1, 1.5);
  EXPECT_EQ(a2, 0.5);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(reverse, VARIANT_TRUE);
  // Asking a revolution for extrusion data is answered with an error status. The call reuses a1,
  // a2 and reverse, so it has to come after their checks.
  EXPECT_EQ(revolution->GetExtrusionData(&a1, &a2, &both, &reverse), E_NOINTERFACE);
  // The profile is its first sub-feature; its segments one at a time, then none.
  heldC<ISwFeature> profile;
  ASSERT_EQ(revolution->GetFirstSubFeature(profile.out()), S_OK);
  heldC<ISwSketch> sketch;
  // The sub-feature arrives as a plain feature; its sketch side is reached through QueryInterface
  // on the same object.
  ASSERT_EQ(profile->QueryInterface(ISwSketch::iid, reinterpret_cast<void**>(sketch.out())), S_OK);
  heldC<ISwSketchSegmentEnum> segments;
  ASSERT_EQ(sketch->EnumSketchSegments(segments.out()), S_OK);
  // What one segment must answer. When hasCentre is false the centre values are not compared,
  // because GetCenterPoint then hands back null.
  struct expectedS {
    LONG type;
    bool construction;
    double start[2], end[2];
    bool hasCentre;
    double centre[2];
    LONG direction;
  };
  // The rows follow the order of drawing. The circle starts and ends at the same point, its centre
  // (3, 1) moved by the radius 2 along x, which gives (5, 1). The line answers direction 1 as
  // well.
  const expectedS expected[] = {{0, true, {0, 0}, {0, 10}, false, {0, 0}, 1},
                                {1, false, {8, 0}, {4, 0}, true, {6, 0}, 1},
                                {1, false, {5, 1}, {5, 1}, true, {3, 1}, 1}};
  for (const expectedS& e : expected) {
    heldC<ISwSketchSegment> segment;
    ASSERT_EQ(segments->NextSegment(segment.out()), S_OK);
    ASSERT_TRUE(segment);
    LONG kind = -1, direction = 0;
    VARIANT_BOOL construction = VARIANT_FALSE;
    ASSERT_EQ(segment->GetSegmentType(&kind), S_OK);
    ASSERT_EQ(segment->IsConstructionGeometry(&construction), S_OK);
    ASSERT_EQ(segment->GetArcDirection(&direction), S_OK);
    EXPECT_EQ(kind, e.type);
    // VARIANT_TRUE is -1, so the flag is turned into a bool by comparing it with VARIANT_FALSE
    // before it meets a C++ bool.
    EXPECT_EQ(construction != VARIANT_FALSE, e.construction);
    EXPECT_EQ(direction, e.direction);
    heldC<ISwSketchPoint> start, end, centre;
    ASSERT_EQ(segment->GetStartPoint(start.out()), S_OK);
    ASSERT_EQ(segment->GetEndPoint(end.out()), S_OK);
    ASSERT_EQ(segment->GetCenterPoint(centre.out()), S_OK);
    double x = 0, y = 0;
    ASSERT_EQ(start->GetX(&x), S_OK);
    ASSERT_EQ(start->GetY(&y), S_OK);
    EXPECT_EQ(x, e.start[0]);
    EXPECT_EQ(y, e.start[1]);
    ASSERT_EQ(end->GetX(&x), S_OK);
    ASSERT_EQ(end->GetY(&y), S_OK);
    EXPECT_EQ(x, e.end[0]);
    EXPECT_EQ(y, e.end[1]);
    // A line answers S_OK with no centre point, so the presence of the pointer is compared first
    // and the coordinates are read only where there is one.
    ASSERT_EQ(static_cast<bool>(centre), e.hasCentre);
    if (centre) {
      ASSERT_EQ(centre->GetX(&x), S_OK);
      ASSERT_EQ(centre->GetY(&y), S_OK);
      // The arc was given by three points on it and its centre has to be derived, so rounding is
      // allowed here, while the end points above must match exactly.
      EXPECT_NEAR(x, e.centre[0], 1e-12);
      EXPECT_NEAR(y, e.centre[1], 1e-12);
    }
  }
  heldC<ISwSketchSegment> after;
  // The end of the enumeration is a null segment with S_OK, not a failing status; a loop over
  // segments must test the pointer.
  ASSERT_EQ(segments->NextSegment(after.out()), S_OK);
  EXPECT_FALSE(after);
  // The same arc drawn the other way runs clockwise.
  ASSERT_EQ(doc->ClearSelection(VARIANT_FALSE), S_OK);
  ASSERT_EQ(
      doc->SelectByName(_bstr_t(u"Top Plane").GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0, 0, 0, &selected),
      S_OK);
  ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_FALSE), S_OK);
  // The ends are swapped and the middle point is kept: 180, 90, then 0 degrees around (6, 0). The
  // angle falls, so the direction is -1.
  ASSERT_EQ(doc->CreateArcThroughPoints(4, 0, 0, 8, 0, 0, 6, 2, 0, &made), S_OK);
  heldC<ISwSketch> open;
  // The sketch is fetched while it is still being edited, before any second switch, since it is
  // the active one only until then.
  ASSERT_EQ(doc->GetActiveSketch2(open.out()), S_OK);
  heldC<ISwSketchSegmentEnum> others;
  ASSERT_EQ(open->EnumSketchSegments(others.out()), S_OK);
  heldC<ISwSketchSegment> clockwise;
  ASSERT_EQ(others->NextSegment(clockwise.out()), S_OK);
  LONG direction = 0;
  ASSERT_EQ(clockwise->GetArcDirection(&direction), S_OK);
  EXPECT_EQ(direction, -1);
}

TEST_F(swCreationTest, MadeFeaturesKeepTheirArgumentsThroughAWrittenDocument) {
  const int32_t position = newPart();
  const double cylinder[] = {4, 20};
  ASSERT_EQ(swtest::swControl().attachSolid(position, "", "cylinder", cylinder, 2), 0);
  heldC<ISwModelDoc> doc;
  document(position, doc);
  heldC<ISwFeatureManager> creation;
  ASSERT_EQ(doc->FeatureManager(creation.out()), S_OK);
  // Nothing selected: no thread. An edge selected as an entity: a thread on it.
  heldC<ISwFeature> thread;
  // This call and the one after the selection have the same arguments, so the selected edge alone
  // decides whether a thread is made.
  ASSERT_EQ(creation->InsertCosmeticThread(0, 8, 12, _bstr_t(u"M8").GetBSTR(), thread.out()), S_OK);
  EXPECT_FALSE(thread);
  heldC<ISwPartDoc> part;
  ASSERT_EQ(doc->QueryInterface(ISwPartDoc::iid, reinterpret_cast<void**>(part.out())), S_OK);
  _variant_t bodies;
  ASSERT_EQ(part->GetBodies2(0, &bodies), S_OK);
  const auto body = swtest::objectsOf<ISwBody>(bodies);
  ASSERT_EQ(body.size(), 1u);
  _variant_t edges;
  ASSERT_EQ(body[0]->GetEdges(&edges), S_OK);
  const auto edge = swtest::objectsOf<ISwEdge>(edges);
  // A cylinder has just its two rims as edges, the bottom one first, so edge[1] is the top rim.
  ASSERT_EQ(edge.size(), 2u);
  heldC<ISwEntity> entity;
  ASSERT_EQ(edge[1]->QueryInterface(ISwEntity::iid, reinterpret_cast<void**>(entity.out())), S_OK);
  VARIANT_BOOL selected = VARIANT_FALSE;
  ASSERT_EQ(entity->SelectEntity(VARIANT_FALSE, &selected), S_OK);
  EXPECT_EQ(selected, VARIANT_TRUE);
  heldC<ISwSelectionManager> selection;
  ASSERT_EQ(doc->SelectionManager(selection.out()), S_OK);
  heldC<IDispatch> first;
  ASSERT_EQ(selection->GetSelectedObject(1, first.out()), S_OK);
  heldC<ISwEdge> selectedEdge;
  ASSERT_EQ(first->QueryInterface(ISwEdge::iid, reinterpret_cast<void**>(selectedEdge.out())), S_OK);
  // Selected objects are counted from 1. The pointers themselves are compared: the selection must
  // give back the very edge that was selected, not a new object for the same rim.
  EXPECT_EQ(selectedEdge.p, edge[1].get());
  ASSERT_EQ(creation->InsertCosmeticThread(0, 8, 12, _bstr_t(u"M8").GetBSTR(), thread.out()), S_OK);
  ASSERT_TRUE(thread);
  // A face's edges counted: the cylinder's bottom end has its rim.
  heldC<ISwFace> face;
  ASSERT_EQ(body[0]->GetFirstFace(face.out()), S_OK);
  LONG count = 0;
  ASSERT_EQ(face->GetEdgeCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  // Written, reopened and written again: the same document.
  const std::string written = at("made.sldprt"), again = at("again.sldprt");
  ASSERT_EQ(swtest::swControl().writeDocument(position, written.c_str()), 0);
  heldC<ISwModelDoc> reopened;
  LONG errors = -1, warnings = -1;
  ASSERT_EQ(app_->OpenDocument(_bstr_t(written.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(), &errors,
                               &warnings, reopened.out()),
            S_OK);
  ASSERT_TRUE(reopened);
  // Documents are numbered from 1, so the count is the number of the one opened last, which is the
  // reopened part.
  ASSERT_EQ(swtest::swControl().writeDocument(swtest::swControl().documentCount(), again.c_str()), 0);
  // Whatever the first file holds must be read back to appear in the second one. An argument of
  // the thread lost on opening would make the two trees differ.
  EXPECT_TRUE(cadtest::sameTreeAsFile(again, written));
}

}  // namespace
