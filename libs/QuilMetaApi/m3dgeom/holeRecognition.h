// Hole recognition: replaces the body features of a part that describe a drilled hole (a "ROTATE"
// of the hole's half cross-section, or an "EXTRUDE" of one circle) by "DRILLING" features that
// state the hole by its parameters; the sketch and the body move into the drilling's "HISTORY".
#pragma once

#include <cstdint>
#include <span>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/pageMem.h"

// The segment kinds of a hole outline, from the first axis point to the second.
enum class holeSegmentKindE : uint8_t {
  stepOut = 0,    // O: no axial length, away from the axis
  stepIn = 1,     // I: no axial length, towards the axis
  cylinder = 2,   // C
  narrowing = 3,  // N: a cone that comes nearer to the axis
  widening = 4,   // W
};

// The hole options a pattern row can set.
enum class holeOptionE : uint8_t { counterbore, countersink, sink, conic, endCountersink, endCounterbore };

// One option of a pattern row: which segments give its depth (L), radius (R) and angle (A); -1
// leaves that value 0.
struct holePatternOptionS {
  holeOptionE option;
  int8_t lengthSegment;
  int8_t radiusSegment;
  int8_t angleSegment;
};

// One row of the pattern table: the kind letters (O I C N W) from the first axis point to the
// second, whether the hole runs the other way, its options, the segment whose radius is the hole
// radius and the segments whose axial lengths add up to the depth (digits).
struct holePatternS {
  const char* kinds;
  bool inverted;
  holePatternOptionS options[4];
  int8_t optionCount;
  int8_t radiusSegment;
  const char* depthSegments;
};

class holeRecognition {
 public:
  // One end point of a profile line, measured against the axis through a with unit direction u.
  struct profilePointS {
    vectorC2d<double> point;
    vectorC2d<double> foot;
    double axial = 0;   // |foot - a|
    double radial = 0;  // |point - foot|
    double signedRadial = 0;
  };
  struct segmentS {
    holeSegmentKindE kind = holeSegmentKindE::stepOut;
    double length = 0;  // axial length L
    double radius = 0;  // the larger radial distance R
    double angle = 0;   // full cone angle A in degrees
  };
  using profilePointListT = pageMemC<profilePointS, 16>;
  using segmentListT = pageMemC<segmentS, 16>;

  // The description of the hole being recognised (reset before each analysis).
  uint8_t conic = 0;
  uint8_t inverted = 0;
  uint8_t counterbore = 0;
  uint8_t countersink = 0;
  uint8_t sink = 0;
  uint8_t endCountersink = 0;
  uint8_t endCounterbore = 0;
  double depth = 0;
  double radius = 0;
  vectorC3d<double> startPoint;
  vectorC3d<double> direction;
  vectorC3d<double> orientation;
  double counterboreDepth = 0;
  double counterboreRadius = 0;
  double countersinkDepth = 0;
  double countersinkAngle = 0;
  double countersinkRadius = 0;
  double sinkAngle = 0;
  double endCountersinkDepth = 0;
  double endCountersinkAngle = 0;
  double endCountersinkRadius = 0;
  double endCounterboreDepth = 0;
  double endCounterboreRadius = 0;
  double coneAngle = 0;

  // A "PART" node: processPart (not negative); any other node: processAssembly.
  void processDocument(const m3dDocumentC& document);
  // Every member's document in order: a part through processPart, negative when the member's
  // part is, anything else through processAssembly.
  void processAssembly(const m3dAsmC& assembly);
  // Replaces every recognised "CUT" (of a negative part: "BASE") by "Drilling <n>", n counting
  // from 1 in feature order, then updateDetailLevels. The sketch is deleted only when no remaining
  // feature uses it.
  void processPart(const m3dPartC& part, bool negative);
  // False for a body whose thread annotation set holds more than one annotation; else the
  // analysis of its kind (false for a kind that is neither revolved nor extruded).
  [[nodiscard]] bool processBodyFeature(const m3dSketchC& sketch, const m3dFeatBodyC& body);
  // A straight hole: an untapered extrusion of a sketch that is one loop of one circle.
  [[nodiscard]] bool analyseExtrude(const m3dFeatBodyC& extrude, const m3dSketchC& sketch);
  // A revolved hole: a full turn of one loop of lines that closes on the centre line and whose
  // outline matches a row of the pattern table. False (no hole) also when memory runs out.
  [[nodiscard]] bool analyseLoops(const m3dFeatBodyC& rotate, const m3dSketchC& sketch);
  // A new "DRILLING" named "Drilling <number>" from the description, with copies of sketch and
  // body in its "HISTORY" and the one thread annotation of that history; the caller links it.
  m3dFeatDrillingC createDrilling(int32_t number, const m3dSketchC& sketch, const m3dFeatBodyC& body) const;
  // In every exclude list of the part's detail levels the names of each drilling's history become
  // the drilling's name, once, where the first of them stood; a list whose rewritten form memory
  // does not hold stays as it is.
  void updateDetailLevels(const m3dPartC& part) const;

  static profilePointS makeProfilePoint(const vectorC2d<double>& point, const vectorC2d<double>& axisStart,
                                        const vectorC2d<double>& axisDirection);
  // The outline from start along lines (pairs of end points, consumed), last line first; false
  // when no line continues it or memory runs out.
  [[nodiscard]] static bool buildOutline(const vectorC2d<double>& start,
                                         pageMemC<vectorC2d<double>, 16>& lines,
                                         pageMemC<vectorC2d<double>, 16>& outline);
  // The segments between consecutive points; false for one that runs backwards along the axis and
  // when memory runs out.
  [[nodiscard]] static bool classifySegments(const profilePointListT& points, segmentListT& segments);
  // Fills the description from the row of the table whose kinds equal the segments' (3 to 9).
  [[nodiscard]] bool matchPattern(const segmentListT& segments);
  // Turns the description end for end: the start to the far end, the vectors negated, the start
  // options exchanged with the end options.
  void flipInverted();
  void reset();
  static bool isDrillingNode(metaTreePtrT node);

  // The pattern table, rows of 3 to 9 segments.
  static std::span<const holePatternS> patternTable();
  static char kindLetter(holeSegmentKindE kind);
};
