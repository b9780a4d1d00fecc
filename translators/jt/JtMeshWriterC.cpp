/*
 * Turns a mesh assembly into a JT scene and saves it as a file. The constructor sets up the
 * context, the root partition and the root group; writeAssembly then takes the parts one by one,
 * fetches mesh and colours, lets writePart fill a group under the root, and ends with save. The
 * scene lives as long as the writer, so a second writeAssembly would add its parts to those
 * already there.
 */
#include "translators/jt/JtMeshWriterC.h"

#include <array>

#include "geomcore/Math3D.h"
#include "outfile/outputFile.h"
#include "quilcore/PPathName.h"
#include "quilcore/PProgress.h"
#include "translators/jt/JtGeoObjectC.h"
#include "translators/jt/jtUnits.h"
#include "translators/jt/partNodeName.h"

namespace {

// The size hint of the part meshes.
constexpr int kMeshSizeHint = 16384;

// toStdString yields UTF-8, so names beyond ASCII reach the toolkit in that encoding.
JtStringPropAtom* stringAtom(const QString& text) { return new JtStringPropAtom(text.toStdString().c_str()); }

// Adds in list order, which fixes each element's index in the object. The member pointer lets one
// loop serve both points and normals.
void addVertices(FETriMeshVertexListC& list, JtGeoObjectC& object,
                 void (JtGeoObjectC::*add)(double, double, double)) {
  list.StartIteration();
  while (const FETriMeshVertexC* vertex = list.NextIteration())
    (object.*add)(vertex->GetX(), vertex->GetY(), vertex->GetZ());
}

}  // namespace

JtMeshWriterC::JtMeshWriterC(const QString& outputLocation)
    : context_(new JtModelContext), partition_(new JtPartition), location_(outputLocation) {
  context_->retain();
  partition_->retain();
  context_->setRootPartition(partition_);
  context_->openAllPartitions(partition_, 1);
  root_ = new JtGeoGroupC(partition_);
  // A count of the writer's own, so that the group is freed also when the partition did not take it.
  root_->retain();
  // writePart passes coordinates on unscaled, so this property is what tells a reader their unit.
  root_->addProp(new JtStringPropAtom("JT_PROP_MEASUREMENT_UNITS3"),
                 new JtStringPropAtom(jtUnitName(jtWriterUnitCode)));
}

JtMeshWriterC::~JtMeshWriterC() {
  // The partition is closed while the writer still holds its counts on the partition, the root
  // group and the context.
  partition_->close();
  root_->release();
  context_->release();
  partition_->release();
}

bool JtMeshWriterC::writeAssembly(const FEMeshAssemblyC& assembly) {
  const QList<refHandle<FEMeshPartC>> parts = assembly.GetParts();
  // Four parts give steps of 25; the test on n avoids a division by zero.
  const int n = parts.size();
  // Each part is one step of the scope; an assembly without parts takes none.
  PProgress progress(0, 100, n > 0 ? 100.0 / n : 100.0, false);
  for (const refHandle<FEMeshPartC>& part : parts) {
    JtPartColorsC colors(part);
    FETriMesh mesh(kMeshSizeHint);
    part->GetTriMesh(mesh);
    // writePart uses the numbers of vertices and normals as indices into arrays filled in list
    // order, so the numbers must match the list positions by then.
    mesh.ReNumber();
    const std::vector<PColorF> faceColors = collectPartColors(colors, mesh);
    writePart(colors, mesh, faceColors);
    progress.nextStep();
  }
  return save();
}

void JtMeshWriterC::writePart(const JtPartColorsC& colors, FETriMesh& mesh,
                              const std::vector<PColorF>& faceColors) {
  const FEMeshPartC& part = *colors.part();
  // The bindings are in the order normal, texture, colour: a normal for each vertex, no texture,
  // and one colour for each primitive, which here is one triangle.
  auto* object =
      new JtGeoObjectC(root_, JtVertexShape::PerVertex, JtVertexShape::NoBind, JtVertexShape::PerPrim);
  object->addProp(JtPropNameKey(), stringAtom(makePartNodeName(part)));
  root_->addPart(object);

  Math3DMatrix placement;
  Math3DCopyMatrix(placement, part.GetMatrix());

  // The arrays are filled before the triangle loop because addTriangle refuses an index that has
  // no element yet.
  addVertices(mesh.GetPointList(), *object, &JtGeoObjectC::addVertex);
  addVertices(mesh.GetNormalList(), *object, &JtGeoObjectC::addNormal);
  float red = 0, green = 0, blue = 0, alpha = 0;
  for (const PColorF& color : colors.colors()) {
    color.GetRGBA(red, green, blue, alpha);
    object->addColor(red, green, blue);
  }
  // The part's own colour goes in behind the collected ones: after three of those it has index 3.
  // Alpha is read but not passed on, as the colour array holds three floats per element.
  part.GetColor().GetRGBA(red, green, blue, alpha);
  object->addColor(red, green, blue);

  const JtColorIndexC colorIndex(colors.colors());
  FETriMeshTriangleIteratorC triangles = mesh.GetTriangleIterator();
  size_t position = 0;
  while (const FETriMeshTriangleS* triangle = triangles.Next()) {
    const std::array<int, 3> vertices = {triangle->vertices[0]->GetNumber(),
                                         triangle->vertices[1]->GetNumber(),
                                         triangle->vertices[2]->GetNumber()};
    const std::array<int, 3> normals = {triangle->normals[0]->GetNumber(), triangle->normals[1]->GetNumber(),
                                        triangle->normals[2]->GetNumber()};
    // faceColors is read in step with the triangle iterator, so it must hold an entry for each
    // triangle, in the same order.
    const int u = colorIndex.indexOf(faceColors[position++]);
    const std::array<int, 3> colorIndices = {u, u, u};
    object->addTriangle(vertices, normals, colorIndices, {});
  }

  // The JT matrix is the transpose of the placement: element (i, j) is the placement's (j, i).
  float matrix[16];
  // For example, placement[0][3] lands in matrix[12], with i = 3 and j = 0.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) matrix[4 * i + j] = static_cast<float>(placement[j][i]);
  object->setTransform(matrix);
}

bool JtMeshWriterC::save() {
  // The toolkit saves a new file beside the location, which replaces the location once whole.
  return makeFileWhole(
      location_,
      [&](const QString& beside, QString& why) {
        const PPathName location{PString(beside)};
        // A location without a folder is saved in the working folder.
        const QString path = location.GetPath().standard().toQString();
        // The toolkit takes folder and name separately. An empty folder must stay empty, since a
        // lone "/" would mean the root folder.
        const QString folder = path.isEmpty() ? path : path + QStringLiteral("/");
        const QString name = location.GetName().standard().toQString();
        if (partition_->save(JtString(folder.toStdString()), JtString(name.toStdString()))) return true;
        why = QStringLiteral("the JT toolkit could not save the file");
        return false;
      },
      &failure_);
}
