// The attribute object of a mesh triangle: either the catalog's colour expression of the face, a
// text whose grammar belongs to its readers (the export plug-ins parse the channels out of it), or
// a colour given directly (as the U3D import gives its faces). Owned by the triangle mesh or the
// face that holds it.
#pragma once

#include <optional>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PColorF.h"
#include "quilcore/PString.h"

class QUILGEOMCORE_CLASS FEMeshFaceInfoColorC {
 public:
  // An attribute of the colour.
  explicit FEMeshFaceInfoColorC(const PColorF& color);

  // The colour expression exactly as the catalog attached it to the face (quotation marks inside
  // it are written escaped, backslash and quotation mark, as the catalog writes them); empty for
  // an attribute made of a colour.
  PString GetText() const;
  // The colour the attribute was made of; the default colour (all channels 0) for one made of a
  // colour expression.
  PColorF GetColor() const;

 private:
  friend class FEMeshPartC;
  friend class geomcoreFixtureReaderC;
  friend class geomcoreFixtureDumpC;
  QUILGEOMCORE_INTERNAL explicit FEMeshFaceInfoColorC(const PString& text);

  PString text_;
  std::optional<PColorF> color_;
};
