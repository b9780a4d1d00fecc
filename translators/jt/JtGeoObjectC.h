// The group of one mesh part in the JT scene: a toolkit group with a transform attribute and,
// from its first triangle on, one tri-strip set; it gathers the part's vertex, normal, colour
// and texture-coordinate arrays and hands each triangle to the tri-strip set as one primitive.
#pragma once

#include <span>
#include <vector>

#include "jt/JtNode.h"
#include "jt/JtVertexShape.h"

class JtGeoObjectC : public JtGroup {
 public:
  // Appends the new group to parent as its child (the parent holds it from then on), appends a
  // new transform attribute to it, and keeps the bindings its tri-strip set gets (JtVertexShape).
  JtGeoObjectC(JtGroup* parent, int normalBinding, int textureBinding, int colorBinding);

  // Append one element to the vertex, normal or colour array (as floats); an element's index is
  // its position in the order of adding.
  void addVertex(double x, double y, double z);
  void addNormal(double x, double y, double z);
  void addColor(double red, double green, double blue);

  // Hands the triangle to the tri-strip set (made on the first call) as one primitive: the
  // vertices, normals, colours and texture coordinates of the indices, in their order; an empty
  // list hands no element of that array. False, with nothing handed, when an index is outside
  // its array; otherwise the tri-strip set's answer.
  bool addTriangle(std::span<const int> vertices, std::span<const int> normals, std::span<const int> colors,
                   std::span<const int> texCoords);

  // Sets the matrix of the group's transform attribute.
  void setTransform(const float matrix[16]);

  // The arrays as added: 3 floats per vertex, normal and colour, 2 per texture coordinate.
  const std::vector<float>& vertices() const { return vertices_; }
  const std::vector<float>& normals() const { return normals_; }
  const std::vector<float>& colors() const { return colors_; }
  const std::vector<float>& texCoords() const { return texCoords_; }

  // The part's tri-strip set, null before the first triangle (borrowed).
  JtTriStripSet* triStripSet() const { return triStripSet_; }

 protected:
  ~JtGeoObjectC() override;

 private:
  JtTriStripSet* triStripSet_ = nullptr;
  JtXform* xform_;
  std::vector<float> vertices_;
  std::vector<float> normals_;
  std::vector<float> colors_;
  std::vector<float> texCoords_;
  int normalBinding_;
  int textureBinding_;
  int colorBinding_;
  // The gathered elements of one triangle, kept between calls for their storage.
  std::vector<float> gathered_[4];
};
