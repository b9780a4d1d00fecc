// The pattern command of the SolidWorks 3D build (a row of the driver's table): the native pattern
// of an already built base feature at the positions of a neutral "FEATPATTERN", recognised as a
// linear grid or a circle, else driven by the points of an auxiliary sketch; positions of the grid
// or circle the pattern does not occupy become skipped instances. A pattern SolidWorks cannot make
// is resolved in the neutral model into copies of its base feature, which the item list then
// builds as ordinary features.
#pragma once

#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidworks/swtools.h"

// "FEATPATTERN": the base feature looked up among the part's named features (a base feature that
// was never built skips the pattern, the node unchanged); the auxiliary sketch on the pattern
// sketch's plane (by placement, then by name) or on the face its ray hits, or on the current
// selection; then a linear pattern along two sketch lines, a circular one about an axis through a
// sketch point, or a sketch-driven one. Each failure named in swMeta3dPatternC's steps resolves the
// node (the build data's pattern fallback mark set while it is resolved); failed SolidWorks calls
// outside the pattern creation leave the command as COM errors.
class swMeta3dPatternC : public metaComC {
 public:
  swMeta3dPatternC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
  // The 2007 form of the sketch-driven pattern selects only the auxiliary sketch and the base
  // feature, without the reference point; the deliverable sets it from its 2007 flag (also through
  // swlink::set2007Build), tests directly.
  static void set2007Form(bool is2007);
  static bool is2007Form();
};

// The 2D direction (x, y, 0) mapped by the matrix without its translation: the mapped point minus
// the matrix's translation.
vectorC3d<double> vectorFromOrigin2d(const matrixC4x4<double>& matrix, const vec2dT& direction);

// The selection through the model's extension with the append flag and the mark, no callout and
// the option 0; the answer is not looked at.
void selectMarked(ISwModelDoc* model, const _bstr_t& name, const char16_t* type, const vectorC3d<double>& at,
                  bool append, LONG mark);
