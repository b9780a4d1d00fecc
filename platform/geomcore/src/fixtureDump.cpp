// The canonical dump of a mesh assembly (FIXTURE.md, "Dump"), built from what the assembly's
// members give a caller and written by the tree store.
#include <string>
#include <string_view>

#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/geomcoreFixture.h"
#include "treeApi.h"

// What the dump shows of a face's attribute; a friend of the attribute.
class geomcoreFixtureDumpC {
 public:
  // Writes the channels as four numbers, red first and alpha last, the order in which the fixture
  // reader takes them.
  static void color(treeWriterC& out, metaTreePtrT node, const PColorF& value) {
    metaTreePtrT color = out.element(node, "COLOR");
    float rgba[4];
    value.GetRGBA(rgba[0], rgba[1], rgba[2], rgba[3]);
    for (float channel : rgba) out.number(color, channel);
  }
  // A face with a colour of its own gets a COLOR element, any other its colour text as a plain
  // string; the fixture reader accepts both forms as a triangle's seventh value.
  static void attribute(treeWriterC& out, metaTreePtrT triangle, const FEMeshFaceInfoColorC& info) {
    if (!info.color_) {
      out.text(triangle, info.GetText());
      return;
    }
    color(out, triangle, *info.color_);
  }
};

// An empty result means that the store could not make the root or write the text. An assembly
// without parts still gives a dump.
std::string geomcoreDumpAssembly(const FEMeshAssemblyC& assembly) {
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT root = nullptr;
  if (api.newElementNode("GCDUMP", &root) != 0) return std::string();
  const treeChainC tree(root);
  treeWriterC out(api);
  const Point3D low = assembly.GetMin();
  const Point3D high = assembly.GetMax();
  out.point(root, "MIN", low.x, low.y, low.z);
  out.point(root, "MAX", high.x, high.y, high.z);
  metaTreePtrT parts = out.element(root, "GCASSEMBLY");
  for (const refHandle<FEMeshPartC>& part : assembly.GetParts()) {
    metaTreePtrT node = out.element(parts, "GCPART");
    out.text(out.element(node, "NAME"), part->GetName());
    geomcoreFixtureDumpC::color(out, node, part->GetColor());
    metaTreePtrT matrix = out.element(node, "MATRIX");
    Math3DMatrix placement;
    Math3DCopyMatrix(placement, part->GetMatrix());
    // Row by row, so the number at position 7 is row 1, column 3, as the reader places it.
    for (const auto& row : placement)
      for (double value : row) out.number(matrix, value);

    FETriMesh mesh(16384);
    part->GetTriMesh(mesh);
    // Has to come before the triangles are written, because they refer to their corners by the
    // numbers given here.
    mesh.ReNumber();
    out.vertices(out.element(node, "POINTS"), "P", mesh.GetPointList());
    out.vertices(out.element(node, "NORMALS"), "N", mesh.GetNormalList());
    metaTreePtrT triangles = out.element(node, "TRIANGLES");
    FETriMeshTriangleIteratorC it = mesh.GetTriangleIterator();
    while (const FETriMeshTriangleS* triangle = it.Next()) {
      metaTreePtrT t = out.element(triangles, "T");
      // Three point numbers, then three normal numbers, matching the six that open a T in the
      // fixture.
      for (const FETriMeshVertexC* corner : triangle->vertices) out.integer(t, corner->GetNumber());
      for (const FETriMeshVertexC* corner : triangle->normals) out.integer(t, corner->GetNumber());
      // A face without an attribute ends after its six numbers.
      if (triangle->attribute) geomcoreFixtureDumpC::attribute(out, t, *triangle->attribute);
    }
  }
  std::string text;
  if (api.writeString(root, &text, 1, 1) != 0) return std::string();
  return text;
}
