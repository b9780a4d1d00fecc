// The attribute object of a mesh triangle: the catalog's colour expression of the face, a text
// whose grammar belongs to its readers (the export plug-ins parse the channels out of it). Owned
// by the triangle mesh that holds the triangle.
#pragma once

#include "geomcore/geomcoreExport.h"
#include "quilcore/PString.h"

class QUILGEOMCORE_CLASS FEMeshFaceInfoColorC {
 public:
  // The colour expression exactly as the catalog attached it to the face (quotation marks inside
  // it are written escaped, backslash and quotation mark, as the catalog writes them).
  PString GetText() const;

 private:
  friend class FEMeshPartC;
  QUILGEOMCORE_INTERNAL explicit FEMeshFaceInfoColorC(const PString& text);

  PString text_;
};
