// The Allplan NOI XML writer: the operations that write one file from the neutral model, element
// by element, to a text stream set up by prepareNoiStream. A mesh file is the head, the 2D view
// slides, the mesh slide (its head, the polyhedra, the slide end) and the tail; a drawing file the
// head, one drawing slide and the tail.
//
// Every writing operation answers whether the stream is still good after it (status Ok once what
// it wrote has been flushed to the device). The operations change the input tree as the file
// needs: the document's name, its unit base and coordinates, the figure items and the extended
// attributes of mesh parts.
#pragma once

#include <QString>
#include <QTextStream>

#include <cstdint>

#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "noiEdgeList.h"

// The XML declaration, the document and model section starts, the macro with its style and the
// start of its slides. Sets the document's name to its generic name.
[[nodiscard]] bool writeDocumentHead(const mDocumentC& document, QTextStream& stream);
// A slide of the 3D model up to its objects; geo2d says whether its 2D setting is switched on.
[[nodiscard]] bool writeMeshSlideHead(const mMeshDocC& document, bool geo2d, QTextStream& stream);
// A slide of a 2D drawing up to its objects, with the drawing's scale range. Sets the
// document's name to its generic name.
[[nodiscard]] bool writeDrawingSlideHead(const m2dDocumentC& document, QTextStream& stream);
// One polyhedron per mesh part, through assemblies and their members (each member's document
// moved by its matrix first), after converting the document to unit base 1.
[[nodiscard]] bool writePolyhedra(const mMeshDocC& document, QTextStream& stream);
// One line or arc element per line, arc, circle, ellipse and elliptic arc of the document's
// figures, after converting it to unit base 1 and other shapes into those.
[[nodiscard]] bool writeDrawingShapes(const m2dDocumentC& document, QTextStream& stream);
// The end of a slide's objects and of the slide.
[[nodiscard]] bool writeSlideEnd(QTextStream& stream);
// The end of the slides and the macro, the macro's placement, the end of the model section and
// of the document.
[[nodiscard]] bool writeDocumentTail(const mDocumentC& document, QTextStream& stream);

struct noiScaleRangeS {
  int32_t min;
  int32_t max;
};
// 0 to 9999; with classes "00" of the classification "architecture", the variables
// "0000002001" (default "0") and "0000003001" (default "99999") of the last of them.
noiScaleRangeS getScaleRange(const mDocumentC& document);
// "1011" when the classification "architecture" has a class "11-01", else "0".
QString getPlacementSubType(const mDocumentC& document);

// The line and arc elements of a 2D slide; style is an accepted style text (isNoiStyleText).
struct noiArcS {
  double startAngle;     // radians
  double deltaAngle;     // radians
  double rotationAngle;  // radians
  double major;
  double minor;
  vectorC2d<double> centre;
};
void writeLineElement(const vectorC2d<double>& start, const vectorC2d<double>& end, const QString& style,
                      QTextStream& stream);
void writeArcElement(const noiArcS& arc, const QString& style, QTextStream& stream);
