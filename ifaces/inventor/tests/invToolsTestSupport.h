// The fixture of the Inventor tools' tests: the stand-in's application in process (invStandinTest),
// new documents, the transient geometry, parts with extruded sketches, saved documents read back
// as trees, and the journal of some classes compared with a case of the tools' fixture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "inventor/invcomtools.h"
#include "invlinkTestSupport.h"

namespace invtoolstest {

namespace ids = invcomtools;
using ids::dispPtrT;

// Stand-in members the tests reach besides the link's (MEMBERS.md).
enum : DISPID {
  idWorkPlanes = 90101,
  idSketches = 90104,
  idAddSketch = 90130,
  idProfiles = 90139,
  idAddForSolid = 90157,
  idPartFeatures = 0x5000201,
  idExtrudeFeatures = 90160,
  idAddByDistanceExtent = 90162,
  idFeatureFaces = 0x5000306,
  idFaceEdges = 0x4002932,
  idWorkAxisAdd = 90111,
  idCreatePoint2d = 90071,
};

class invToolsTest : public invStandinTest {
 protected:
  void SetUp() override {
    invStandinTest::SetUp();
    app_ = ids::runningApplication(ids::progId, ids::IID_Application);
    ASSERT_TRUE(app_);
    documents_ = ids::getObject(app_.get(), ids::application::documents);
    geometry_ = ids::getObject(app_.get(), ids::application::transientGeometry);
  }
  void TearDown() override {
    geometry_.reset();
    documents_.reset();
    app_.reset();
    invStandinTest::TearDown();
  }

  static dispPtrT method(IDispatch* object, DISPID id, std::initializer_list<_variant_t> arguments = {}) {
    return ids::dispatchOf(ids::callById(object, id, DISPATCH_METHOD, arguments));
  }
  dispPtrT newDocument(int32_t type) const {
    return method(documents_.get(), ids::documents::add, {ids::integer(type)});
  }
  dispPtrT point(double x, double y, double z) const {
    return method(geometry_.get(), ids::transientGeometry::createPoint,
                  {_variant_t(x), _variant_t(y), _variant_t(z)});
  }
  dispPtrT vector(double x, double y, double z) const {
    return method(geometry_.get(), ids::transientGeometry::createVector,
                  {_variant_t(x), _variant_t(y), _variant_t(z)});
  }
  static dispPtrT definitionOf(IDispatch* part) {
    return ids::getObject(part, ids::document::componentDefinition);
  }
  static dispPtrT item(IDispatch* collection, int32_t position) {
    return ids::collection::itemOf(collection, position);
  }
  static dispPtrT child(IDispatch* object, DISPID id) { return ids::getObject(object, id); }

  // A new sketch on the part's XY plane (its third origin plane).
  static dispPtrT sketchOnXY(IDispatch* part) {
    const dispPtrT definition = definitionOf(part);
    const dispPtrT plane = item(child(definition.get(), idWorkPlanes).get(), 3);
    return method(child(definition.get(), idSketches).get(), idAddSketch, {_variant_t(plane.get())});
  }
  // The closed polygon of the 2D corners in a new sketch on XY, extruded by depth along the sketch
  // normal: the part's next extrusion.
  dispPtrT extrudedPolygon(IDispatch* part, const std::vector<std::pair<double, double>>& corners,
                           double depth) const {
    const dispPtrT sketch = sketchOnXY(part);
    const dispPtrT points = child(sketch.get(), ids::sketch::sketchPoints);
    std::vector<dispPtrT> made;
    for (const auto& [u, v] : corners) {
      const dispPtrT flat = method(geometry_.get(), idCreatePoint2d, {_variant_t(u), _variant_t(v)});
      made.push_back(
          method(points.get(), ids::sketch::addPoint, {_variant_t(flat.get()), ids::vbool(false)}));
    }
    const dispPtrT lines = child(sketch.get(), ids::sketch::sketchLines);
    for (size_t k = 0; k < made.size(); ++k)
      (void)method(lines.get(), ids::sketch::addLineByTwoPoints,
                   {_variant_t(made[k].get()), _variant_t(made[(k + 1) % made.size()].get())});
    return extrudeSketch(part, sketch.get(), depth);
  }
  static dispPtrT extrudeSketch(IDispatch* part, IDispatch* sketch, double depth) {
    const dispPtrT profile = method(child(sketch, idProfiles).get(), idAddForSolid);
    const dispPtrT extrusions =
        child(child(definitionOf(part).get(), idPartFeatures).get(), idExtrudeFeatures);
    return method(extrusions.get(), idAddByDistanceExtent,
                  {_variant_t(profile.get()), _variant_t(depth), ids::integer(20993), ids::integer(20481)});
  }
  // Face k of a feature.
  static dispPtrT faceOf(IDispatch* feature, int32_t k) {
    return item(child(feature, idFeatureFaces).get(), k);
  }

  // The document saved as a copy under name in the test's folder, read back.
  metaObjectC saved(IDispatch* document, const std::string& name) const {
    (void)ids::callById(document, ids::document::saveAs, DISPATCH_METHOD,
                        {_variant_t(at(name).c_str()), ids::vbool(true)});
    return readTree(at(name));
  }
  // The journal since the last reset, the test's folder written as "", against the case's JOURNAL.
  ::testing::AssertionResult journalIs(const metaFixtureC& fixture, const char* name) const {
    const metaObjectC shown = journalShowing(dir_.string() + "/", "");
    return sameTree(shown.getThis(), fixture.part(name, "JOURNAL"));
  }

  dispPtrT app_;
  dispPtrT documents_;
  dispPtrT geometry_;
};

}  // namespace invtoolstest
