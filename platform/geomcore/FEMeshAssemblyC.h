// A mesh assembly of the geometry library: its parts in order and the box around them. Made by
// the stand-in's fixture reader (geomcoreFixture.h) or built by its caller (a new assembly, then
// AddMeshPart), and shared through refHandle; once shared, its content does not change.
#pragma once

#include <QList>

#include "geomcore/FEMeshPartC.h"
#include "geomcore/Point3D.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/refHandle.h"

class QUILGEOMCORE_CLASS FEMeshAssemblyC : public PRefCounted {
 public:
  // An assembly without parts.
  FEMeshAssemblyC();

  // The parts in the assembly's order.
  QList<refHandle<FEMeshPartC>> GetParts() const { return parts_; }
  // The corners of the smallest box around every point of every part, each placed by its part's
  // matrix; both (0, 0, 0) when the assembly has no point.
  Point3D GetMin() const { return min_; }
  Point3D GetMax() const { return max_; }

  // Appends the part (an empty handle adds nothing); the box takes in its points as they are now,
  // so a part is added once it is built.
  void AddMeshPart(const refHandle<FEMeshPartC>& part);

 private:
  friend class geomcoreFixtureReaderC;
  friend class geomcoreMeshCutterC;
  QUILGEOMCORE_INTERNAL ~FEMeshAssemblyC() override;

  QList<refHandle<FEMeshPartC>> parts_;
  Point3D min_;
  Point3D max_;
  bool anyPoint_ = false;
  // The fixture's EXPORT3D, for the catalog assembly made of it (AssMainC.h).
  bool validExport3D_ = true;
};
