// The JT scene writer: writes the triangle meshes of one mesh assembly as one JT file through
// the JT toolkit. The scene is flat: one partition, a root group with the measurement units, and
// one group per part in the assembly's order with the part's node name, its placement as a
// transform and one tri-strip set of one three-vertex primitive per triangle (normals per
// vertex, one colour per triangle). One writer per conversion, used on one thread.
#pragma once

#include <QString>

#include <vector>

#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/FETriMesh.h"
#include "jt/JtModelContext.h"
#include "quilcore/PColorF.h"
#include "translators/jt/JtGeoGroupC.h"
#include "translators/jt/JtPartColorsC.h"

class JtMeshWriterC {
 public:
  // Opens the model (a model context with an open root partition and the root group) and sets
  // the units property. outputLocation: the full path of the JT file.
  explicit JtMeshWriterC(const QString& outputLocation);
  // Closes the partition and releases the model.
  ~JtMeshWriterC();
  JtMeshWriterC(const JtMeshWriterC&) = delete;
  JtMeshWriterC& operator=(const JtMeshWriterC&) = delete;

  // Writes every part of the assembly, then the file; true when the toolkit saved the file.
  // Call it once.
  [[nodiscard]] bool writeAssembly(const FEMeshAssemblyC& assembly);

  // Why the file could not be written (empty while it could). A failed write leaves the file at
  // the location as it was.
  const QString& failure() const { return failure_; }

  // The root group (borrowed; valid while the writer lives).
  JtGeoGroupC* rootGroup() const { return root_; }

 private:
  // One part's group from its renumbered mesh, its palette and its triangles' colours.
  void writePart(const JtPartColorsC& colors, FETriMesh& mesh, const std::vector<PColorF>& faceColors);
  bool save();

  JtModelContext* context_;
  JtPartition* partition_;
  JtGeoGroupC* root_;
  QString location_;
  QString failure_;
};
