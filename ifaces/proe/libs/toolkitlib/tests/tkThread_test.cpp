// Thread features from a plain thread record against the Pro/TOOLKIT stand-in's bore (and the bore
// with its top face turned inwards, data/thread/flipped), the scripted seam making the datum plane
// and recording the parameter writes: saved models (data/thread/*.expected), seam records and logs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "proe/tkCsys.h"
#include "proe/tkThread.h"
#include "proe/tkseamScript.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;
namespace fs = std::filesystem;

const fs::path templates = fs::path(QUIL_INST_DIR) / "cad/proe/templates";

class tkThread : public queriesFixture {
 protected:
  void SetUp() override {
    queriesFixture::SetUp();
    tkseamScript::reset();
    fs::create_directories(root_ + "udf");
    fs::copy_file(templates / "thread.gph", root_ + "udf/thread.gph");
  }
  ProMdl part(const std::string& name) const {
    const std::string own = testData + "thread/" + name + ".prt.1";
    if (!fs::exists(own)) return open(name, PRO_MDL_PART);
    fs::copy_file(own, root_ + name + ".prt.1", fs::copy_options::overwrite_existing);
    ProMdl made = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), PRO_MDL_PART, &made), PRO_TK_NO_ERROR) << name;
    return made;
  }
  // The assembly of data/thread/<name>.asm.1 (its members retrieved before).
  ProMdl assembly(const std::string& name) const {
    fs::copy_file(testData + "thread/" + name + ".asm.1", root_ + name + ".asm.1",
                  fs::copy_options::overwrite_existing);
    ProMdl made = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), PRO_MDL_ASSEMBLY, &made), PRO_TK_NO_ERROR) << name;
    return made;
  }
  // The selection of the part as the top assembly's component of the id, with its path.
  static ProSelection component(ProMdl top, int id, ProMdl member) {
    ProAsmcomppath path{};
    ProModelitem item{};
    ProSelection made = nullptr;
    EXPECT_EQ(ProAsmcomppathInit(top, &id, 1, &path), 0);
    EXPECT_EQ(ProMdlToModelitem(member, &item), 0);
    EXPECT_EQ(ProSelectionAlloc(&path, &item, &made), 0);
    return made;
  }
  // The seam answers the temporary plane with the datum and the annotation form's four parameter
  // writes.
  static void seamPlaces(const ProFeature& datum) {
    tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, datum);
    for (int i = 0; i < 4; ++i) tkseamScript::answer("SetOrCreateParameterValue", PRO_TK_NO_ERROR);
  }
  mzComStringC udf() const { return mzComStringC((root_ + "udf/thread.gph").c_str()); }
  // The record of a thread down the bore's axis (x axis +X) from z = top, of the length.
  static threadGeometryS down(double top, double length, double threadDia, double featureDia = 5.0) {
    return threadGeometryS{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {50, 10, top, 1},
                           length,       threadDia,     featureDia,    {0, 0}};
  }
  // The seam's record so far equals data/thread/<expected>.
  ::testing::AssertionResult seamIs(const std::string& expected) const {
    const std::string written = root_ + "seam.psx";
    if (tkseamScript::writeCalls(mzComStringC(written.c_str())) != 0)
      return ::testing::AssertionFailure() << "the record cannot be written";
    return fileAs(written, "thread/" + expected);
  }
  // The working directory is the test's folder again.
  bool folderRestored() const {
    ProPath current{};
    return ProDirectoryCurrentGet(current) == PRO_TK_NO_ERROR &&
           fs::equivalent(fs::path(proetest::narrow(current)), fs::path(root_));
  }
};

TEST_F(tkThread, PlacesTheThreadOnTheBoreAndItsTopFace) {
  ProMdl bore = part("bore");
  // An inner thread 6 deep from the top: the bore carries it, the top face (at the second probe)
  // starts it; no temporary datums, the last feature of the group is the thread.
  const threadGeometryS inner = down(10, 6, 6);
  ProFeature thread{}, csys{}, plane{};
  EXPECT_EQ(createThreadFeature(nullptr, bore, udf(), &inner, &thread, &csys, &plane), 0);
  EXPECT_EQ(csys.id, -1);
  EXPECT_EQ(plane.id, -1);
  EXPECT_NE(thread.id, 0);
  EXPECT_TRUE(folderRestored());
  // A thread diameter equal to the feature's: placement "A".
  const threadGeometryS flush = down(10, 4, 5);
  EXPECT_EQ(createThreadFeature(nullptr, bore, udf(), &flush, &thread, &csys, &plane), 0);
  EXPECT_TRUE(seamIs("placed.psx"));
  // Both threads' features stand alone with the references by prompt and the two values.
  EXPECT_TRUE(savedAs(bore, "../thread/placed.prt.expected"));
}

TEST_F(tkThread, TemporaryDatumsWhereNoPlaneStartsTheThread) {
  // The seam's plane on the temporary coordinate system: the fixture's datum plane DTM_END stands
  // for it.
  struct caseS {
    const char* label;
    const char* model;
    threadGeometryS thread;
    const char* expected;
  };
  const caseS cases[] = {
      // Both ends outside the block: no plane at any probe.
      {"beyond the ends", "bore", down(12, 10, 6), "beyond"},
      // The top face lies 0.75 from the middle.
      {"a plane too near", "bore", down(10, 1.5, 6), "near"},
      // The top face's normal points into the block, towards the middle.
      {"a plane facing the middle", "flipped", down(10, 6, 6), "facing"},
      // The carrier probe on the bore's top edge: the edge's first neighbour, the bore.
      {"a probe on an edge", "bore", down(14, 8, 6), "edge"},
  };
  for (const caseS& c : cases) {
    tkseamScript::reset();
    ProMdl model = part(c.model);
    const ProFeature datum = feature(model, u"DTM_END");
    tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, datum);
    ProFeature thread{}, csys{}, plane{};
    EXPECT_EQ(createThreadFeature(nullptr, model, udf(), &c.thread, &thread, &csys, &plane), 0) << c.label;
    EXPECT_GT(csys.id, 0) << c.label;
    EXPECT_EQ(plane.id, datum.id) << c.label;
    EXPECT_EQ(tkseamScript::pending("CreatePlaneOnCsys"), 0) << c.label;
    EXPECT_TRUE(folderRestored()) << c.label;
    EXPECT_TRUE(savedAs(model, std::string("../thread/") + c.expected + ".prt.expected")) << c.label;
    EXPECT_EQ(ProMdlErase(model), PRO_TK_NO_ERROR);
  }
}

TEST_F(tkThread, NothingPlaced) {
  ProMdl bore = part("bore");
  // The carrier probe in empty space: -1, the thread untouched, both temporary ids -1, no UDF call.
  const threadGeometryS above = down(30, 6, 6);
  ProFeature thread{}, csys{}, plane{};
  thread.id = -1;
  csys.id = plane.id = 7;
  EXPECT_TRUE(logIs("thread-empty-space.log", logText([&] {
                      EXPECT_EQ(createThreadFeature(nullptr, bore, udf(), &above, &thread, &csys, &plane),
                                -1);
                    })));
  EXPECT_EQ(thread.id, -1);
  EXPECT_EQ(csys.id, -1);
  EXPECT_EQ(plane.id, -1);
  // An external context: -1 at once, logged as the general error.
  ProGeomitem item{PRO_SURFACE, 23, bore};
  ProSelection context = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &item, &context), PRO_TK_NO_ERROR);
  const threadGeometryS inner = down(10, 6, 6);
  EXPECT_TRUE(logIs("thread-external-context.log", logText([&] {
                      EXPECT_EQ(createThreadFeature(context, bore, udf(), &inner, &thread, &csys, &plane),
                                -1);
                    })));
  ProSelectionFree(&context);
  EXPECT_EQ(thread.id, -1);
  // A file that is not there: the placement fails (-1), the folder is switched back.
  EXPECT_EQ(createThreadFeature(nullptr, bore, mzComStringC((root_ + "udf/none.gph").c_str()), &inner,
                                &thread, &csys, &plane),
            -1);
  EXPECT_EQ(thread.id, -1);
  EXPECT_TRUE(folderRestored());
  EXPECT_TRUE(seamIs("nothing.psx"));
}

// A thread given by its axis start point, direction and feature diameter start point,
// kept as long as the object lives.
class specificationC {
 public:
  specificationC(vectorC3d<double> a, vectorC3d<double> d, vectorC3d<double> f)
      : node_(metaObjectC::create(m3dAnnotationCylinderThreadSpecificationC::getClassKey(), true)),
        view(node_.getThis(), false) {
    view.setAxisStartPoint(a.x, a.y, a.z);
    view.setAxisDirection(d.x, d.y, d.z);
    view.setFeatureDiameterStartPoint(f.x, f.y, f.z);
  }

 private:
  const metaObjectC node_;

 public:
  const m3dAnnotationThreadSpecificationC view;
};

TEST_F(tkThread, ThreadSpecificationFrame) {
  using vec3 = vectorC3d<double>;
  // A direction of length 2 and a feature point off the start: the unit axis, x towards the point.
  const specificationC plain({1, 2, 3}, {0, 0, 2}, {4, 2, 5});
  matrixC4x4<double> frame;
  ASSERT_EQ(GetThreadSpecificationMatrix(plain.view, frame), 0);
  const double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(frame.m[i], expected[i], 1e-12) << i;
  // A slanted axis: orthonormal, right-handed rows, x towards the point at right angles to the axis.
  const vec3 a{5, -1, 2}, d{1, 1, 0}, f{5, 1, 9};
  const specificationC slanted(a, d, f);
  ASSERT_EQ(GetThreadSpecificationMatrix(slanted.view, frame), 0);
  const auto row = [&](int r) { return vec3{frame.at(r, 0), frame.at(r, 1), frame.at(r, 2)}; };
  EXPECT_NEAR((row(2) - d.normalized()).length(), 0, 1e-12);
  EXPECT_NEAR(row(0).dot(row(2)), 0, 1e-12);
  EXPECT_NEAR(row(0).length(), 1, 1e-12);
  EXPECT_NEAR((row(2).cross(row(0)) - row(1)).length(), 0, 1e-12);
  EXPECT_GT(row(0).dot(f - a), 0);
  EXPECT_NEAR((row(3) - a).length(), 0, 1e-12);
  EXPECT_EQ(frame.at(3, 3), 1);
  // A feature point on the axis and a zero direction: -1, reported, the matrix untouched.
  const matrixC4x4<double> before = frame;
  const specificationC onAxis({0, 0, 0}, {0, 0, 1}, {0, 0, 5});
  const specificationC noDirection({0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  EXPECT_TRUE(logIs("thread-frame-degenerate.log", logText([&] {
                      EXPECT_EQ(GetThreadSpecificationMatrix(onAxis.view, frame), -1);
                      EXPECT_EQ(GetThreadSpecificationMatrix(noDirection.view, frame), -1);
                    })));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(frame.m[i], before.m[i]) << i;
}

// The annotation of the fixture file data/thread/annotations.m3d under the name.
class annotationC {
 public:
  explicit annotationC(const char* name)
      : file_(metaObjectC::createFromFile(mzComStringC((testData + "thread/annotations.m3d").c_str()), true,
                                          1)),
        thread(metaObjectC(file_.getSafeAttr(mzComStringC(name)), false)
                   .getSafeAttr(mzComStringC("ANNOTATIONTHREAD")),
               false) {}

 private:
  const metaObjectC file_;

 public:
  const m3dAnnotationThreadC thread;
};

TEST_F(tkThread, AnnotatedThreadInThePart) {
  ProMdl bore = part("bore");
  const ProFeature datum = feature(bore, u"DTM_END");
  const matrixC4x4<double> position = matrixC4x4<double>::identity();
  // Found by the first projection (+X); the part's own coordinate system as the reference; the
  // seam's plane (the fixture's DTM_END) starts it; right-hand, metric, inner.
  const annotationC down("DOWN");
  ASSERT_TRUE(down.thread.isValidObj());
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, datum);
  for (int i = 0; i < 8; ++i) tkseamScript::answer("SetOrCreateParameterValue", PRO_TK_NO_ERROR);
  ProFeature thread{}, csys{}, plane{};
  EXPECT_EQ(createThreadFeature(nullptr, bore, nullptr, position, udf(), down.thread, &thread, &csys, &plane),
            0);
  EXPECT_GT(csys.id, 0);
  EXPECT_EQ(plane.id, datum.id);
  EXPECT_GT(thread.id, csys.id);
  EXPECT_TRUE(folderRestored());
  // Left-hand, inch design unit, the thread diameter the feature's ("A").
  const annotationC leftInch("LEFT_INCH");
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, datum);
  EXPECT_EQ(
      createThreadFeature(nullptr, bore, nullptr, position, udf(), leftInch.thread, &thread, &csys, &plane),
      0);
  EXPECT_TRUE(seamIs("annotated.psx"));
  EXPECT_TRUE(savedAs(bore, "../thread/annotated.prt.expected"));

  // No face above the part: both temporary features deleted, ids -1, 0, the thread untouched.
  tkseamScript::reset();
  const annotationC above("ABOVE");
  const int before = thread.id;
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, datum);
  EXPECT_EQ(
      createThreadFeature(nullptr, bore, nullptr, position, udf(), above.thread, &thread, &csys, &plane), 0);
  EXPECT_EQ(csys.id, -1);
  EXPECT_EQ(plane.id, -1);
  EXPECT_EQ(thread.id, before);
  // The feature diameter point on the axis: -1 before anything is made.
  const annotationC onAxis("ON_AXIS");
  EXPECT_EQ(
      createThreadFeature(nullptr, bore, nullptr, position, udf(), onAxis.thread, &thread, &csys, &plane),
      -1);
  EXPECT_EQ(tkseamScript::pending("CreatePlaneOnCsys"), 0);
  EXPECT_TRUE(savedAs(bore, "../thread/annotated-none.prt.expected"));
}

TEST_F(tkThread, AnnotatedThreadFoundByTheRays) {
  ProMdl bore = part("bore");
  const ProFeature datum = feature(bore, u"DTM_END");
  const matrixC4x4<double> position = matrixC4x4<double>::identity();
  // A feature diameter 0.2 inside the bore: no projection lands, both rays meet the bore about 0.2
  // from their starts (the far side and the block's faces lie beyond 0.5); the thread is placed on
  // the bore (the log shows the depths read and the one surface taken from each ray).
  const annotationC rays("RAYS");
  seamPlaces(datum);
  ProFeature thread{}, csys{}, plane{};
  thread.id = -1;
  EXPECT_TRUE(logIs("thread-rays.log", logText([&] {
                      EXPECT_EQ(createThreadFeature(nullptr, bore, nullptr, position, udf(), rays.thread,
                                                    &thread, &csys, &plane),
                                0);
                    })));
  EXPECT_GT(thread.id, 0);
  EXPECT_EQ(plane.id, datum.id);
  // 0.5 inside: the hits at 0.5 are never taken; nothing is placed.
  const annotationC limit("RAY_LIMIT");
  const int placed = thread.id;
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, datum);
  EXPECT_EQ(
      createThreadFeature(nullptr, bore, nullptr, position, udf(), limit.thread, &thread, &csys, &plane), 0);
  EXPECT_EQ(csys.id, -1);
  EXPECT_EQ(plane.id, -1);
  EXPECT_EQ(thread.id, placed);
  EXPECT_TRUE(savedAs(bore, "../thread/rays.prt.expected"));
}

TEST_F(tkThread, AnnotatedThreadPlacedByAGivenReferenceAndPosition) {
  ProMdl bore = part("bore");
  const ProFeature datum = feature(bore, u"DTM_END");
  // The thread above the part, brought down 30 along z of the reference by the position: the
  // temporary coordinate system lands at the bore's top (50, 10, 4), where the first projection
  // finds the bore. Taken in the other order the shift would run along the thread's axis (-z) and
  // move it up to z = 64, where nothing is found.
  ProFeature reference = feature(bore, u"CS0");
  ProGeomitem referenceItem{};
  ASSERT_EQ(GetCsysFromFeature(&reference, &referenceItem), 0);
  ProSelection given = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &referenceItem, &given), 0);
  matrixC4x4<double> position = matrixC4x4<double>::identity();
  position.at(3, 2) = -30.0;
  const annotationC above("ABOVE");
  seamPlaces(datum);
  ProFeature thread{}, csys{}, plane{};
  thread.id = -1;
  EXPECT_EQ(createThreadFeature(nullptr, bore, &given, position, udf(), above.thread, &thread, &csys, &plane),
            0);
  EXPECT_GT(thread.id, 0);
  EXPECT_EQ(plane.id, datum.id);
  ProPoint3d origin{};
  EXPECT_EQ(GetCsysFeatureOrigin(&csys, origin), 0);
  EXPECT_EQ(std::vector<double>(origin, origin + 3), (std::vector<double>{50, 10, 4}));
  // The given reference stays the caller's.
  EXPECT_NE(given, nullptr);
  EXPECT_EQ(ProSelectionFree(&given), 0);
}

TEST_F(tkThread, AnnotatedThreadInAnAssemblyContext) {
  // The assembly of the bore (component 3, in place) and the flipped bore (component 4, 200 along
  // y): the context names the bore, so its own first coordinate system is the reference and the
  // temporary features and the thread go into the bore; the assembly and the other part keep
  // their trees.
  ProMdl flipped = part("flipped"), bore = part("bore");
  ProMdl pair = assembly("pair");
  ProSelection context = component(pair, 3, bore);
  const ProFeature datum = feature(bore, u"DTM_END");
  const annotationC down("DOWN");
  seamPlaces(datum);
  ProFeature thread{}, csys{}, plane{};
  thread.id = -1;
  EXPECT_EQ(createThreadFeature(&context, pair, nullptr, matrixC4x4<double>::identity(), udf(), down.thread,
                                &thread, &csys, &plane),
            0);
  EXPECT_EQ(csys.owner, bore);
  EXPECT_EQ(thread.owner, bore);
  EXPECT_GT(thread.id, csys.id);
  ProPoint3d origin{};
  EXPECT_EQ(GetCsysFeatureOrigin(&csys, origin), 0);
  EXPECT_EQ(std::vector<double>(origin, origin + 3), (std::vector<double>{50, 10, 4}));
  EXPECT_TRUE(folderRestored());
  EXPECT_TRUE(savedAs(bore, "../thread/assembly-bore.prt.expected"));
  EXPECT_TRUE(savedAs(pair, "../thread/pair.asm.expected"));
  EXPECT_TRUE(savedAs(flipped, "../thread/assembly-flipped.prt.expected"));
  EXPECT_EQ(ProSelectionFree(&context), 0);
}

TEST_F(tkThread, AnnotatedThreadOnTheNearestOfTwoHits) {
  // The bore with a sleeve of radius 2.1 inside it (data/thread/sleeve) and the feature diameter
  // 4.8 between them: no projection lands; ray 1 meets the sleeve 0.3 behind its start and the bore
  // 0.1 in front of it, in this order (the hits come by signed depth). The sleeve is taken first
  // and the nearer bore (23) replaces it; ray 2 meets the same two, and only its bore hit (0.1, a
  // rounding below ray 1's) is taken. The saved model's "Thread Surface" is the bore; the log
  // shows the three surfaces taken.
  ProMdl sleeve = part("sleeve");
  const ProFeature datum = feature(sleeve, u"DTM_END");
  const annotationC twoHits("TWO_HITS");
  seamPlaces(datum);
  ProFeature thread{}, csys{}, plane{};
  thread.id = -1;
  EXPECT_TRUE(logIs("thread-two-hits.log", logText([&] {
                      EXPECT_EQ(createThreadFeature(nullptr, sleeve, nullptr, matrixC4x4<double>::identity(),
                                                    udf(), twoHits.thread, &thread, &csys, &plane),
                                0);
                    })));
  EXPECT_GT(thread.id, 0);
  EXPECT_TRUE(savedAs(sleeve, "../thread/two-hits.prt.expected"));
}

TEST_F(tkThread, OuterThreadOnAShaft) {
  // A shaft of diameter 6 standing on the block (data/thread/shaft), threaded 6 down from its cap.
  ProMdl shaft = part("shaft");
  // The record: the shaft carries it, its cap (at the second probe, on the cap's edge) starts it;
  // the thread diameter is the shaft's: placement "A".
  const threadGeometryS record{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {50, 10, 20, 1}, 6, 6, 6, {0, 0}};
  ProFeature thread{}, csys{}, plane{};
  EXPECT_EQ(createThreadFeature(nullptr, shaft, udf(), &record, &thread, &csys, &plane), 0);
  EXPECT_EQ(csys.id, -1);
  EXPECT_EQ(plane.id, -1);
  // The annotation: found by the first projection on the shaft, started by the seam's plane (the
  // fixture's DTM_END at the thread's end); "A", right-hand, metric.
  const ProFeature datum = feature(shaft, u"DTM_END");
  const annotationC outer("OUTER");
  seamPlaces(datum);
  thread.id = -1;
  EXPECT_EQ(createThreadFeature(nullptr, shaft, nullptr, matrixC4x4<double>::identity(), udf(), outer.thread,
                                &thread, &csys, &plane),
            0);
  EXPECT_GT(thread.id, 0);
  EXPECT_EQ(plane.id, datum.id);
  EXPECT_TRUE(seamIs("shaft.psx"));
  EXPECT_TRUE(savedAs(shaft, "../thread/shaft.prt.expected"));
}

TEST_F(tkThread, AnnotatedThreadReferredToTheModelsOwnCoordinateSystem) {
  // The bore's features in an assembly (data/thread/skeletal) whose first feature is a skeleton
  // component with its coordinate system 30 up: without a reference the temporary coordinate
  // system is placed from the assembly's own CS0, so it lands at the bore's top (50, 10, 4) and
  // the thread is placed; from the skeleton's it would land at z = 34, above the part, where
  // nothing is found.
  (void)part("skelcs");
  ProMdl skeletal = assembly("skeletal");
  const ProFeature datum = feature(skeletal, u"DTM_END");
  const annotationC down("DOWN");
  seamPlaces(datum);
  ProFeature thread{}, csys{}, plane{};
  thread.id = -1;
  EXPECT_EQ(createThreadFeature(nullptr, skeletal, nullptr, matrixC4x4<double>::identity(), udf(),
                                down.thread, &thread, &csys, &plane),
            0);
  EXPECT_GT(thread.id, 0);
  EXPECT_EQ(csys.owner, skeletal);
  ProPoint3d origin{};
  EXPECT_EQ(GetCsysFeatureOrigin(&csys, origin), 0);
  EXPECT_EQ(std::vector<double>(origin, origin + 3), (std::vector<double>{50, 10, 4}));
  EXPECT_TRUE(savedAs(skeletal, "../thread/skeletal.asm.expected"));
}

TEST_F(tkThread, AnnotatedThreadInATurnedComponentFoundByTheRays) {
  // The bore as component 3 of data/thread/turned, turned a quarter about z and moved to
  // (300, 40, 5); the feature diameter 0.2 inside the bore, so only the rays find it. The rays go
  // out on the assembly from the part's frame carried into the assembly: ray 1 meets the bore 0.2
  // from its start. Cast from the part's coordinates unchanged they would meet nothing.
  ProMdl flipped = part("flipped"), bore = part("bore");
  ProMdl turned = assembly("turned");
  ProSelection context = component(turned, 3, bore);
  const ProFeature datum = feature(bore, u"DTM_END");
  const annotationC rays("RAYS");
  seamPlaces(datum);
  ProFeature thread{}, csys{}, plane{};
  thread.id = -1;
  EXPECT_TRUE(logIs("thread-turned.log", logText([&] {
                      EXPECT_EQ(createThreadFeature(&context, turned, nullptr, matrixC4x4<double>::identity(),
                                                    udf(), rays.thread, &thread, &csys, &plane),
                                0);
                    })));
  EXPECT_EQ(thread.owner, bore);
  EXPECT_GT(thread.id, 0);
  EXPECT_EQ(plane.id, datum.id);
  ProPoint3d origin{};
  EXPECT_EQ(GetCsysFeatureOrigin(&csys, origin), 0);
  EXPECT_EQ(std::vector<double>(origin, origin + 3), (std::vector<double>{50, 10, 4}));
  EXPECT_TRUE(savedAs(bore, "../thread/turned-bore.prt.expected"));
  EXPECT_TRUE(savedAs(turned, "../thread/turned.asm.expected"));
  EXPECT_TRUE(savedAs(flipped, "../thread/assembly-flipped.prt.expected"));
  EXPECT_EQ(ProSelectionFree(&context), 0);
}

TEST_F(tkThread, DesignUnitOfTheAnnotationElseOfItsSpecification) {
  // "Metric" from the unit base beside the specification, where the thread annotations keep it;
  // without it there, from the specification record: 1.0 "YES", 25.4 "NO"; with both, the
  // annotation's (25.4: "NO").
  ProMdl bore = part("bore");
  const ProFeature datum = feature(bore, u"DTM_END");
  for (const char* name : {"SPEC_METRIC", "SPEC_INCH", "BOTH"}) {
    const annotationC annotation(name);
    seamPlaces(datum);
    ProFeature thread{}, csys{}, plane{};
    thread.id = -1;
    EXPECT_EQ(createThreadFeature(nullptr, bore, nullptr, matrixC4x4<double>::identity(), udf(),
                                  annotation.thread, &thread, &csys, &plane),
              0)
        << name;
    EXPECT_GT(thread.id, 0) << name;
  }
  EXPECT_TRUE(seamIs("unit-base.psx"));
}

}  // namespace
