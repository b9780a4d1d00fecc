// A mesh part of the geometry library: a named triangle mesh with the part's colour and its
// placement in the assembly. Made by the stand-in's fixture reader (geomcoreFixture.h); its
// content does not change after that.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "geomcore/FETriMesh.h"
#include "geomcore/FeMeshDocumentC.h"
#include "geomcore/Math3D.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/PColorF.h"
#include "quilcore/PString.h"

class QUILGEOMCORE_CLASS FEMeshPartC : public FeMeshDocumentC {
 public:
  // The part's own colour, with the scale the catalog gave it.
  PColorF GetColor() const { return color_; }
  // The placement: 4 x 4 doubles for row vectors (Math3D.h); valid while the part lives.
  const Math3DMatrix& GetMatrix() const { return matrix_; }
  // Fills mesh with the part's triangles, replacing what it held (FETriMesh.h).
  void GetTriMesh(FETriMesh& mesh) const;

 private:
  friend class geomcoreFixtureReaderC;
  friend class geomcoreMeshCutterC;
  struct triangleS {
    std::array<int, 3> points;
    std::array<int, 3> normals;
    std::optional<PString> colorText;
  };

  QUILGEOMCORE_INTERNAL explicit FEMeshPartC(const PString& name);
  QUILGEOMCORE_INTERNAL ~FEMeshPartC() override;

  PColorF color_;
  Math3DMatrix matrix_{};
  std::vector<std::array<double, 3>> points_;
  std::vector<std::array<double, 3>> normals_;
  std::vector<triangleS> triangles_;
};
