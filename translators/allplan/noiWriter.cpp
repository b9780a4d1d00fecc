/*
 * Writes a mesh or 2D document as NOI text in pieces that fit together in one order only: document
 * head, then for each slide its head, its polyhedra or drawing shapes and its end, and last the
 * document tail, which closes what the document head left open. Mesh parts are first read into
 * flat point and patch lists, and their faces then refer to edges by position in an ordered list.
 * Drawings are written item by item under a current line style. The input tree is changed on the
 * way (name, units, placement), and the pieces report whether the stream still accepts text.
 */
#include "noiWriter.h"

#include <numbers>
#include <string>
#include <vector>

#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/mesh/mMeshPatch.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaView.h"
#include "m2dwalk/m2dWalk.h"
#include "nemDocumentInfo.h"
#include "noiXml.h"

namespace {

using stateE = metaObjectVirtualDataBaseC::attrStateE;
// The attribute getters report through this argument whether the attribute was found. The calls
// here that do not look at the answer share this one object, so its value means nothing
// afterwards.
stateE& ignored() { return metaObjectVirtualDataBaseC::ATTRVALUEREF; }

// What was written has reached the device, and the stream reports no failure.
bool good(QTextStream& stream) {
  // QTextStream buffers its text, so a device that refuses it, such as a full disk, may show in
  // the status only after the flush.
  stream.flush();
  return stream.status() == QTextStream::Ok;
}

// The angles of drawing items come in degrees and go out in radians: 90 becomes 1.5708.
double radians(double degrees) { return degrees / 180.0 * std::numbers::pi; }

void referencePoint(QTextStream& s, const char* name) {
  noiTagC(s, name).attr("x", "0").attr("y", "0").attr("z", "0").empty();
}

// Lines 4 to 8 of a slide head, shared by the mesh and the drawing slide.
void slideStyleStart(QTextStream& s) {
  // The style element stays open, because the caller still has to add its own noi:GEO_SETTING
  // before slideStyleEnd closes it.
  s << "<noi:BASIS_MACROSLIDE_STYLE>";
  referencePoint(s, "noi:REFERENCE_POINT");
  s << '\n';
  referencePoint(s, "noi:OFFSET_OF_REFERENCE_POINT_1");
  s << '\n';
  referencePoint(s, "noi:OFFSET_OF_REFERENCE_POINT_2");
  s << '\n';
  noiTagC(s, "noi:RESIZE_SETTING_MEANING").attr("vx", "e_VX").attr("vy", "e_VY").attr("vz", "e_VZ").empty();
  s << '\n';
  noiTagC(s, "noi:LAYER_SETTING")
      .attr("aSwitchedOn", "true")
      .attr("bSwitchedOn", "true")
      .attr("cSwitchedOn", "true")
      .empty();
  s << '\n';
}

// Lines 10 to 12 of a slide head.
void slideStyleEnd(QTextStream& s, const noiScaleRangeS& range) {
  noiTagC(s, "noi:SCALE_RANGE").attr("min", range.min).attr("max", range.max).empty();
  // Opens noi:OBJECTS for the shapes that follow; writeSlideEnd closes it.
  s << "\n</noi:BASIS_MACROSLIDE_STYLE>\n<noi:OBJECTS>\n";
}

// The style of the macro and its placement.
void macroStyle(QTextStream& s) {
  noiTagC(s, "noi:COMMON_STYLE")
      .layer()
      .attr("alpha", "0")
      .attr("r", "0")
      .attr("g", "0")
      .attr("b", "0")
      .attr("strokeId", "1")
      .attr("penId", "1")
      .byLayerFlags()
      .empty();
  s << '\n';
}

// The texts of a document: the name as its generic name, which it also becomes.
QString genericNameSet(const mDocumentC& document) {
  const mzComStringC name = document.getGenericName(-1);
  // Changes the document although it is passed as const. writeDocumentTail reads this name back
  // with getName, so the head has to be written before the tail.
  document.setName(name);
  return noiAttrText(name, "the document name");
}

uint32_t colorOf(const mMeshPartC& part) { return static_cast<uint32_t>(part.getColor(ignored())); }
// For 0x80FF4020 the shifts 24, 16, 8 and 0 give 128, 255, 64 and 32. The value is unsigned, so a
// set top bit does not make the result negative.
int32_t byteOf(uint32_t value, int shift) { return static_cast<int32_t>((value >> shift) & 0xFFu); }

// ---- polyhedra

// The point numbers of every patch, in patch order: numbers[offsets[f]] up to numbers[offsets[f + 1]].
struct patchNumbersS {
  std::vector<int32_t> numbers;
  // The leading 0 lets every patch be a pair of neighbouring offsets. A triangle followed by a
  // quad gives seven numbers and the offsets 0, 3, 7: patches() is 2 and patch 1 has 7 - 3 = 4
  // corners.
  std::vector<size_t> offsets{0};
  size_t patches() const { return offsets.size() - 1; }
  const int32_t* begin(size_t f) const { return numbers.data() + offsets[f]; }
  int32_t size(size_t f) const { return static_cast<int32_t>(offsets[f + 1] - offsets[f]); }
};

// Read straight from the store, one walk over the patches without a view or list per patch: a
// part may have hundreds of thousands. A patch without "MPKNRS" has no points.
patchNumbersS readPatches(const mMeshPartC& part) {
  patchNumbersS patches;
  IMetaTreeApi* api = metaops::api();
  // Without the store's interface this list and the point list stay empty, and the polyhedron is
  // written with counts of 0.
  if (!api) return patches;
  const metaTreePtrT list = part.getMeshPatches().getThis();
  for (metaTreePtrT patch = metaops::firstChild(list); patch; patch = metaops::nextSibling(patch)) {
    if (!metaIsElement(patch, mMeshPatchC::classKey)) continue;
    metaTreePtrT numbers = metaops::firstChild(patch);
    while (numbers && !metaIsElement(numbers, mMeshPointNumbersC::classKey))
      numbers = metaops::nextSibling(numbers);
    for (metaTreePtrT n = metaops::firstChild(numbers); n; n = metaops::nextSibling(n)) {
      double value = 0.0;
      (void)api->getNumber(n, &value);
      patches.numbers.push_back(metaNumberToInt(value));
    }
    // Done for a patch without points as well: the offset then repeats the previous one, which
    // gives the size 0.
    patches.offsets.push_back(patches.numbers.size());
  }
  return patches;
}

// The "POINT3D" children of the part's points, read as mMeshPartC::getPoints reads them (a
// child without exactly three numbers is the origin), straight from the store.
std::vector<vectorC3d<double>> readPoints(const mMeshPartC& part) {
  std::vector<vectorC3d<double>> points;
  IMetaTreeApi* api = metaops::api();
  if (!api) return points;
  const metaTreePtrT list = part.getPoints().getThis();
  const std::string pointKey = mObjPoint3dC::getClassKey().toThirdForm();
  for (metaTreePtrT point = metaops::firstChild(list); point; point = metaops::nextSibling(point)) {
    if (!metaIsElement(point, pointKey)) continue;
    double v[3] = {0.0, 0.0, 0.0};
    int32_t k = 0;
    // k counts all children, also those past the third that are not stored, so that a point with
    // four numbers is told apart from a proper one just as a point with two is.
    for (metaTreePtrT n = metaops::firstChild(point); n; n = metaops::nextSibling(n), ++k) {
      if (k < 3) (void)api->getNumber(n, &v[k]);
    }
    // A malformed point is replaced, not skipped: the patches refer to points by index, and a gap
    // would shift all points after it.
    points.push_back(k == 3 ? vectorC3d<double>(v[0], v[1], v[2]) : vectorC3d<double>());
  }
  return points;
}

// A point number outside the list, negative ones included, reads as the origin, so the area test
// never indexes past the vector.
vectorC3d<double> pointOf(const std::vector<vectorC3d<double>>& points, int32_t n) {
  return n >= 0 && static_cast<size_t>(n) < points.size() ? points[static_cast<size_t>(n)]
                                                          : vectorC3d<double>();
}

// The first three corners span no area (the two edges from the middle corner are parallel or
// one has length 0).
bool isDegenerate(const std::vector<vectorC3d<double>>& points, const int32_t* p) {
  // p must have at least three entries. The corners (0,0,0), (1,0,0), (2,0,0) give the edges
  // (-1,0,0) and (1,0,0), whose cross product has length 0.
  const vectorC3d<double> shared = pointOf(points, p[1]);
  return (pointOf(points, p[0]) - shared).cross(pointOf(points, p[2]) - shared).length() < 1e-6;
}

// Writes the point list, then the edge list, then the faces, which name edges by their position;
// all edges must therefore be collected and ordered before the first face is written. The extended
// attribute list is handed to buildExtAttrFromMIdent at the start, before isGlassPart looks into
// it.
bool writePolyhedron(const mMeshPartC& part, QTextStream& s) {
  (void)buildExtAttrFromMIdent(part.getMIdent(ignored()), part.getPartAttr().getExtAttrList());

  s << "<noi:BASIS_POLYHEDRON3D>\n";
  noiUuid(s);
  s << "\n<noi:GEOMETRY>";
  noiTagC(s, "noi:GEO_PACKED_POLYHEDRON3D")
      .attr("orientation", "e_POSITIVE")
      .attr("dimension", "e_HAS_VOLUMES")
      .open();
  s << '\n';

  const std::vector<vectorC3d<double>> points = readPoints(part);
  // The count is one of coordinates, not of points: the 8 corners of a cube give 24.
  noiTagC(s, "noi:GEO_POINT_LIST_3D").attr("count", static_cast<int32_t>(3 * points.size())).tight();
  s << "\n<noi:POINTS>";
  for (const vectorC3d<double>& p : points) s << p.x << ' ' << p.y << ' ' << p.z << ' ';
  s << "</noi:POINTS>\n</noi:GEO_POINT_LIST_3D>\n";

  const patchNumbersS patches = readPatches(part);
  noiEdgeListC edges;
  // An upper bound: a patch with k corners adds at most k edges, and edges shared between patches
  // are stored once.
  edges.reserve(patches.numbers.size());
  for (size_t f = 0; f < patches.patches(); ++f) {
    const int32_t* p = patches.begin(f);
    const int32_t k = patches.size(f);
    // The remainder closes the outline: for k = 3 the pairs of corners are (0,1), (1,2) and (2,0).
    for (int32_t i = 1; i <= k; ++i) (void)edges.findOrAdd(p[i - 1], p[i % k]);
  }
  // Needed after the last findOrAdd and before the first position(), since sorting renumbers the
  // edges.
  edges.order();
  // Counts point numbers, two for each edge: the 12 edges of a cube give 24.
  noiTagC(s, "noi:GEO_EDGE_LIST").attr("count", 2 * edges.count()).tight();
  s << "\n<noi:EDGES>";
  // Point numbers count from 0 in the patches and from 1 in the file.
  for (int32_t e = 0; e < edges.count(); ++e)
    s << edges.at(e).first + 1 << ' ' << edges.at(e).second + 1 << ' ';
  s << "</noi:EDGES></noi:GEO_EDGE_LIST>\n";

  // The counts describe the faces written: a face whose first three corners span no area is
  // left out.
  std::vector<bool> written(patches.patches());
  int32_t faces = 0;
  int64_t faceEdges = 0;
  // A separate pass, because the counts stand in the opening tag, ahead of the faces themselves.
  // The choice is remembered so that both passes agree on it.
  for (size_t f = 0; f < patches.patches(); ++f) {
    // The size is tested first, since isDegenerate reads three corners. A patch with fewer than
    // three corners is therefore written as it is.
    written[f] = patches.size(f) < 3 || !isDegenerate(points, patches.begin(f));
    if (!written[f]) continue;
    ++faces;
    // An edge counts once for each face that uses it: a cube has 6 * 4 = 24 here, although its
    // list holds 12 edges.
    faceEdges += patches.size(f);
  }
  noiTagC(s, "noi:GEO_FACE_LIST")
      .attr("count", faces)
      .attr("countOfEdges", static_cast<int32_t>(faceEdges))
      .tight();
  s << "\n<noi:FACES>";
  for (size_t f = 0; f < patches.patches(); ++f) {
    if (!written[f]) continue;
    const int32_t* p = patches.begin(f);
    const int32_t k = patches.size(f);
    s << k << ' ';
    // The outline is walked backwards, from the last corner to the first.
    for (int32_t i = k - 1; i >= 0; --i) {
      // Always found, because the same pairs of corners were added from the same patches above.
      const int32_t e = edges.position(p[i], p[(i + 1) % k]);
      // Counted from 1, so that the first edge can carry a sign as well. An edge stored in the
      // patch's own direction is negative, since the walk runs against it. A lone triangle 0, 1, 2
      // has the ordered edges (0,1), (2,0), (1,2) and is written as "3 -2 -3 -1".
      s << (edges.at(e).first == p[i] ? -(e + 1) : e + 1) << ' ';
    }
  }
  s << "</noi:FACES>\n</noi:GEO_FACE_LIST>\n</noi:GEO_PACKED_POLYHEDRON3D>\n</noi:GEOMETRY>\n";

  const uint32_t c = colorOf(part);
  // Glass overrides the alpha byte of the part's colour and the pen, and adds a texture below;
  // red, green and blue still come from the part.
  const bool glass = isGlassPart(part);
  noiTagC(s, "noi:COMMON_STYLE")
      .attr("alpha", glass ? 75 : byteOf(c, 24))
      .attr("r", byteOf(c, 16))
      .attr("g", byteOf(c, 8))
      .attr("b", byteOf(c, 0))
      .layer()
      .attr("strokeId", "1")
      .attr("penId", glass ? 7 : 1)
      .byLayerFlags()
      .empty();
  s << '\n';
  if (glass) {
    noiTagC(s, "noi:TEXTURE_3D_DEFINITION").attr("path", "Transparency\\col07_trans075.surf").empty();
    s << '\n';
  }
  s << "</noi:BASIS_POLYHEDRON3D>\n";
  return good(s);
}

// Descends through nested assemblies and writes one polyhedron for each part it meets. A document
// that is neither part nor assembly adds nothing and is no failure.
bool writePolyhedraOf(const mMeshDocC& document, QTextStream& s) {
  document.changeUnitBase(1.0, 1);
  const metaTreePtrT node = document.getThis();
  if (mMeshPartC::isValidClass(node)) return writePolyhedron(mMeshPartC(node, false), s);
  if (!mMeshAsmC::isValidClass(node)) return good(s);
  const mMeshMembersC members = mMeshAsmC(node, false).getMembers();
  for (int32_t m = 0; m < members.countItems(); ++m) {
    const mMeshMemberC member = members.getItem(m);
    const mMeshDocC memberDocument = member.getDocument();
    // The member is moved before the descent, because the polyhedron is written with plain
    // coordinates and no matrix of its own.
    memberDocument.transf(member.getMatrix());
    // The first failure ends the whole descent, so no further parts are processed for a file that
    // is already lost.
    if (!writePolyhedraOf(memberDocument, s)) return false;
  }
  return good(s);
}

// ---- 2D shapes

// The style text of a line type, or the empty text (logged) when it is no attribute text.
QString styleOf(int32_t lineType) {
  // A line type without an entry gives the empty text.
  const QString style = lineTypeStyles.value(lineType);
  if (isNoiStyleText(style)) return noiStyleText(style);
  noiLogDropped(QStringLiteral("the style text of line type %1 is no attribute text and is left out: %2")
                    .arg(lineType)
                    .arg(style));
  return QString();
}

void styleElement(const QString& style, QTextStream& s) {
  s << "\t\t";
  // The style goes in through raw, so callers hand over either a text that styleOf has checked or
  // the empty text.
  noiTagC(s, "noi:COMMON_STYLE").layer().raw(QStringLiteral(" ")).raw(style).byLayerFlags().empty();
  s << '\n';
}

}  // namespace

bool writeDocumentHead(const mDocumentC& document, QTextStream& s) {
  const QString name = genericNameSet(document);
  s << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  noiTagC(s, "noi:DOCUMENT")
      .attr("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance")
      .attr("xmlns:noi", "NOISchema.xsd")
      .attr("xmlns", "NOISchema.xsd")
      .attr("xsi:schemaLocation", "NOISchema.xsd NOISchema.xsd")
      .open();
  s << '\n';
  noiTagC(s, "noi:VERSION").attr("info_1", "2008").attr("info_2", "2008.0").attr("info_3", "").empty();
  s << '\n';
  noiTagC(s, "noi:SOURCE").attr("name", "QUILMARC").empty();
  s << "\n<noi:MODEL_SECTION>\n<noi:BASIS_MACRO>\n";
  noiUuid(s);
  s << '\n';
  macroStyle(s);
  noiTagC(s, "noi:BASIS_MACRO_STYLE")
      .attr("unitFactor", "1")
      .attrText("name", name)
      .attr("positionNr", "1")
      .attr("isScaleDependent", "true")
      .open();
  s << '\n';
  referencePoint(s, "noi:INSERT_POINT");
  // The slide list, the macro, the model section and the document element stay open here;
  // writeDocumentTail closes them.
  s << "\n</noi:BASIS_MACRO_STYLE>\n<noi:BASIS_OWNED_MACRO_SLIDES>\n";
  return good(s);
}

bool writeMeshSlideHead(const mMeshDocC& document, bool geo2d, QTextStream& s) {
  // These values stay 0 for an assembly, as only a part's colour is read.
  int32_t alpha = 0, r = 0, g = 0, b = 0;
  if (mMeshPartC::isValidClass(document)) {
    // Red from the lowest byte here, blue from it in the polyhedron's style (see README.md).
    const mMeshPartC part(document.getThis(), false);
    const uint32_t c = colorOf(part);
    r = byteOf(c, 0);
    g = byteOf(c, 8);
    b = byteOf(c, 16);
    // Glass is 255 here but 75 in the style of the polyhedron itself.
    alpha = isGlassPart(part) ? 255 : byteOf(c, 24);
  }
  s << "<noi:BASIS_MACROSLIDE>\n";
  noiUuid(s);
  s << '\n';
  noiTagC(s, "noi:COMMON_STYLE")
      .attr("alpha", alpha)
      .attr("r", r)
      .attr("g", g)
      .attr("b", b)
      .layer()
      .attr("strokeId", "1")
      .attr("penId", "1")
      .byLayerFlags()
      .empty();
  s << '\n';
  slideStyleStart(s);
  noiTagC(s, "noi:GEO_SETTING")
      .attr("geo2dSwitchedOn", geo2d ? "true" : "false")
      .attr("geo3dSwitchedOn", "true")
      .empty();
  s << '\n';
  // A mesh slide has this fixed range, while a drawing slide takes its range from getScaleRange.
  slideStyleEnd(s, {0, 9999});
  return good(s);
}

bool writeDrawingSlideHead(const m2dDocumentC& document, QTextStream& s) {
  // Read from the classification in the document's tree, so a classification text that is to count
  // must be set before this call.
  const noiScaleRangeS range = getScaleRange(document);
  (void)genericNameSet(document);
  s << "<noi:BASIS_MACROSLIDE>\n";
  noiUuid(s);
  s << '\n';
  noiTagC(s, "noi:COMMON_STYLE")
      .attr("alpha", "0")
      .attr("r", "0")
      .attr("g", "0")
      .attr("b", "0")
      .layer()
      .attr("strokeId", "2")
      .attr("penId", "1")
      .byLayerFlags()
      .attr("visibilityFlag", "eNOI_NORMAL_VIEW")
      .empty();
  s << '\n';
  slideStyleStart(s);
  noiTagC(s, "noi:GEO_SETTING").attr("geo2dSwitchedOn", "true").attr("geo3dSwitchedOn", "false").empty();
  s << '\n';
  slideStyleEnd(s, range);
  return good(s);
}

bool writePolyhedra(const mMeshDocC& document, QTextStream& s) { return writePolyhedraOf(document, s); }

bool writeDrawingShapes(const m2dDocumentC& document, QTextStream& s) {
  document.changeUnitBase(1.0);
  m2dNameListT kept;
  // These are the classes that the item loop below has a branch for, the style items among them. A
  // class added to the loop belongs in this list too.
  for (const char* key : {m2dLineC::classKey, m2dArcC::classKey, m2dCircleC::classKey, m2dEllipseC::classKey,
                          m2dEllipseArcC::classKey, m2dShapeAttrC::classKey}) {
    if (!kept.add(mzComStringC(key))) return false;
  }
  (void)document.acceptShapes(1, kept);
  const metaNodeListT documents = document.collectDocuments();
  for (uint32_t d = 0; d < documents.count(); ++d) {
    // Only figures carry the items written here; other documents in the drawing are passed over.
    if (!m2dFigureC::isValidClass(documents[d])) continue;
    const m2dFigureC figure(documents[d], false);
    const m2dFigurItemsC items = figure.getFigurItems();
    // The items where the figure places them, as the raster export draws them: turned and moved
    // by the insert point, in the input tree.
    items.transfItems(insertPointTransform(figure.getInsertPoint()));
    // The current style starts empty for each figure and holds until the next style item. In the
    // sequence line, style item, arc, the line is written without a style text and the arc with
    // that of the item.
    QString style;
    for (int32_t i = 0; i < items.countItems(); ++i) {
      const metaTreePtrT item = items.getItemNode(i);
      if (m2dLineC::isValidClass(item)) {
        const m2dLineC line(item, false);
        writeLineElement(line.getFirstPoint(), line.getSecondPoint(), style, s);
      } else if (m2dCircleC::isValidClass(item)) {
        const m2dCircleC circle(item, false);
        const double rad = circle.getRad(ignored());
        // A full circle is an arc from 0 over 2 pi with equal radii and no rotation.
        writeArcElement({0.0, 2.0 * std::numbers::pi, 0.0, rad, rad, circle.getMiddlePoint()}, style, s);
      } else if (m2dArcC::isValidClass(item)) {
        const m2dArcC arc(item, false);
        double a1 = 0, a2 = 0;
        // Only the start angle a1 is used; the sweep comes from getSegmentAngle.
        arc.getAdjAngles(a1, a2);
        const double rad = arc.getRad();
        writeArcElement({radians(a1), radians(arc.getSegmentAngle()), 0.0, rad, rad, arc.getMiddlePoint()},
                        style, s);
      } else if (m2dEllipseC::isValidClass(item)) {
        const m2dEllipseC ellipse(item, false);
        // A full turn like the circle, but the angle of the major axis goes into the rotation.
        writeArcElement(
            {0.0, 2.0 * std::numbers::pi, radians(ellipse.getMajorAxisAngle(ignored())),
             ellipse.getMajorRad(ignored()), ellipse.getMinorRad(ignored()), ellipse.getMiddlePoint()},
            style, s);
      } else if (m2dEllipseArcC::isValidClass(item)) {
        const m2dEllipseArcC arc(item, false);
        writeArcElement({radians(arc.getStartAngle(ignored())), radians(arc.getSegmentAngle()),
                         radians(arc.getMajorAxisAngle(ignored())), arc.getMajorRad(ignored()),
                         arc.getMinorRad(ignored()), arc.getMiddlePoint()},
                        style, s);
      } else if (m2dShapeAttrC::isValidClass(item)) {
        const m2dShapeAttrC attr(item, false);
        // The cosmetic mark wins over the item's own type: its style is looked up under 3 whatever
        // getType answers.
        style = styleOf(attr.getCosmetic() ? 3 : attr.getType());
      }
    }
    // Checked after each figure, so that a failed device ends the loop early.
    if (!good(s)) return false;
  }
  return good(s);
}

bool writeSlideEnd(QTextStream& s) {
  // Closes the objects opened by slideStyleEnd and the slide opened by either slide head.
  s << "</noi:OBJECTS>\n</noi:BASIS_MACROSLIDE>\n";
  return good(s);
}

bool writeDocumentTail(const mDocumentC& document, QTextStream& s) {
  const QString name = noiAttrText(document.getName(ignored()), "the document name");
  const QString company = noiAttrText(getDocumentAttributes(document).getCompany(), "the company");
  const QString sub = getPlacementSubType(document);
  s << "</noi:BASIS_OWNED_MACRO_SLIDES>\n</noi:BASIS_MACRO>\n<noi:BASIS_MACROPLACEMENT>\n";
  noiUuid(s);
  s << '\n';
  macroStyle(s);
  s << "<noi:FREEATTRIBUTES_STYLE><noi:FREEATTRIBUTES_SET>";
  noiTagC(s, "noi:ATTRIBUTE_STRING_TYPE").attr("nr", "507").attrText("value", name).empty();
  s << '\n';
  noiTagC(s, "noi:ATTRIBUTE_STRING_TYPE").attr("nr", "708").attrText("value", company).empty();
  s << "\n</noi:FREEATTRIBUTES_SET>\n</noi:FREEATTRIBUTES_STYLE>\n<noi:REFERENCE>\n";
  noiUuid(s);
  s << '\n';
  noiTagC(s, "noi:NAMED_UUID").attr("name", "").empty();
  s << "\n</noi:REFERENCE>\n";
  noiTagC(s, "noi:BASIS_MACROPLACEMENT_STYLE")
      .attr("type", "0")
      .attrText("subType", sub)
      .attrText("name", name)
      .attr("distortionState", "true")
      .attr("hasParentModificationBehaviour", "false")
      .attr("link", "eNOI_LINK_NOTHING")
      .attr("consider", "eNOI_CONSIDER_NOTHING")
      .attr("useFormat", "false")
      .attr("useDrawOrder", "false")
      .attr("heightDefinitionType", "eNOI_HEIGHT_DEFINITION_NONE")
      .tight();
  s << '\n';
  {
    noiTagC matrix(s, "noi:GEO_MATRIX_4X4");
    const char* const names[] = {"m11", "m12", "m13", "m14", "m21", "m22", "m23", "m24",
                                 "m31", "m32", "m33", "m34", "m41", "m42", "m43", "m44"};
    // The placement is the identity: k % 5 is 0 for k = 0, 5, 10 and 15, which are m11, m22, m33
    // and m44.
    for (int32_t k = 0; k < 16; ++k) matrix.attr(names[k], k % 5 == 0 ? "1" : "0");
    matrix.empty();
  }
  s << "\n</noi:BASIS_MACROPLACEMENT_STYLE>\n</noi:BASIS_MACROPLACEMENT>\n</noi:MODEL_SECTION>\n</"
       "noi:DOCUMENT>\n";
  return good(s);
}

noiScaleRangeS getScaleRange(const mDocumentC& document) {
  // This range stands when there is no "architecture" classification or it has no class "00".
  noiScaleRangeS range{0, 9999};
  const nemClassificationC architecture(document, "architecture");
  if (!architecture.isValid()) return range;
  const mDocClassifyIdInfoListT classes = architecture.info().getClassesByClassId(mzComStringC("00"));
  // Each class overwrites the range of the one before, so the last one counts.
  for (uint32_t c = 0; c < classes.count(); ++c) {
    range.min = classVariableText(classes[c], "0000002001", "0").toInt();
    // The default differs from the 9999 above: a class with the minimum "50" and no maximum gives
    // 50 to 99999.
    range.max = classVariableText(classes[c], "0000003001", "99999").toInt();
  }
  return range;
}

QString getPlacementSubType(const mDocumentC& document) {
  const nemClassificationC architecture(document, "architecture");
  // One class "11-01" in the classification is enough; its variables are not looked at.
  if (architecture.isValid() && architecture.info().getClassesByClassId(mzComStringC("11-01")).count() > 0) {
    return QStringLiteral("1011");
  }
  return QStringLiteral("0");
}

void writeLineElement(const vectorC2d<double>& start, const vectorC2d<double>& end, const QString& style,
                      QTextStream& s) {
  s << "\t<noi:BASIS_LINE2D>";
  noiUuid(s);
  s << "\n\t\t<noi:GEOMETRY><noi:GEO_LINE2D>\n\t\t\t";
  noiTagC(s, "noi:START_POINT").attr("x", start.x).attr("y", start.y).empty();
  s << "\n\t\t\t";
  noiTagC(s, "noi:END_POINT").attr("x", end.x).attr("y", end.y).empty();
  s << "\n\t\t</noi:GEO_LINE2D></noi:GEOMETRY>\n";
  styleElement(style, s);
  s << "\t</noi:BASIS_LINE2D>\n";
}

// Serves circles, arcs and ellipses alike. The angles go out unchanged, so the caller has to
// supply them in radians, with deltaAngle as the sweep and not as the end angle.
void writeArcElement(const noiArcS& arc, const QString& style, QTextStream& s) {
  s << "\t<noi:BASIS_ARC2D>";
  noiUuid(s);
  s << "\n\t\t<noi:GEOMETRY>";
  noiTagC(s, "noi:GEO_ARC2D")
      .attr("startAngle", arc.startAngle)
      .attr("deltaAngle", arc.deltaAngle)
      .attr("rotationAngle", arc.rotationAngle)
      .attr("major", arc.major)
      .attr("minor", arc.minor)
      .open();
  s << "\n\t\t\t";
  noiTagC(s, "noi:CENTER").attr("x", arc.centre.x).attr("y", arc.centre.y).empty();
  s << "\n\t\t</noi:GEO_ARC2D></noi:GEOMETRY>\n";
  styleElement(style, s);
  s << "\t</noi:BASIS_ARC2D>\n";
}
