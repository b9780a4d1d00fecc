// Shapes of the JT toolkit: a vertex shape holds primitives made of vertices with normals,
// texture coordinates and colours bound per vertex, per facet or per primitive; a tri-strip set
// is a vertex shape whose primitives are triangle strips.
#pragma once

#include <cstddef>
#include <vector>

#include "jt/JtNode.h"

// An iterator over the elements of a float array of `stride` floats each; *it is the element's
// first float. A default one is an empty range's end and begin.
class JtStrideIter {
 public:
  JtStrideIter() = default;
  JtStrideIter(const float* data, int stride) : data_(data), stride_(stride) {}

  const float* operator*() const { return data_; }
  JtStrideIter& operator++() {
    data_ += stride_;
    return *this;
  }
  int stride() const { return stride_; }
  // The number of elements from first to last (iterators of one array); 0 when either is a
  // default one or last is before first.
  friend std::ptrdiff_t distance(const JtStrideIter& first, const JtStrideIter& last) {
    if (!first.data_ || !last.data_ || first.stride_ <= 0 || last.data_ < first.data_) return 0;
    return (last.data_ - first.data_) / first.stride_;
  }
  friend bool operator==(const JtStrideIter& a, const JtStrideIter& b) { return a.data_ == b.data_; }

 private:
  const float* data_ = nullptr;
  int stride_ = 0;
};

class JtVertexShape : public JtNode {
 public:
  enum bindingE { NoBind = 0, PerVertex = 1, PerFacet = 2, PerPrim = 3 };

  // One primitive: its number of vertices and of bound normals, texture coordinates and colours;
  // their floats follow those of the primitives before it in the shape's arrays.
  struct primitiveS {
    int vertexCount;
    int normalCount;
    int texCoordCount;
    int colorCount;
  };

  int normalBinding() const { return normalBinding_; }
  int textureBinding() const { return textureBinding_; }
  int colorBinding() const { return colorBinding_; }

  // Appends one primitive of the vertices [vBegin, vEnd) (3 floats each) with the normals (3),
  // texture coordinates (2) and colours (3) of the other ranges. A channel bound PerVertex takes
  // one element per vertex, PerFacet one per facet (vertices - 2), PerPrim one for the
  // primitive: the first elements of its range, the rest unused; a NoBind channel takes none and
  // its range is not read. False, with a JtStdError, for no vertex, a stride that is not the
  // channel's, or a bound channel with too few elements; nothing is added then.
  bool addPrimitive(JtStrideIter vBegin, JtStrideIter vEnd, JtStrideIter nBegin = {}, JtStrideIter nEnd = {},
                    JtStrideIter tBegin = {}, JtStrideIter tEnd = {}, JtStrideIter cBegin = {},
                    JtStrideIter cEnd = {});
  const std::vector<primitiveS>& primitives() const { return primitives_; }
  // The floats of every primitive in order: 3 per vertex, 3 per normal, 2 per texture
  // coordinate, 3 per colour.
  const std::vector<float>& vertices() const { return vertices_; }
  const std::vector<float>& normals() const { return normals_; }
  const std::vector<float>& texCoords() const { return texCoords_; }
  const std::vector<float>& colors() const { return colors_; }

 protected:
  // Bindings outside 0 to 3 are reported and stored as NoBind.
  JtVertexShape(int normalBinding, int textureBinding, int colorBinding);

 private:
  int normalBinding_;
  int textureBinding_;
  int colorBinding_;
  std::vector<primitiveS> primitives_;
  std::vector<float> vertices_;
  std::vector<float> normals_;
  std::vector<float> texCoords_;
  std::vector<float> colors_;
};

class JtTriStripSet : public JtVertexShape {
 public:
  // Bindings in the order normal, texture coordinate, colour.
  JtTriStripSet(int normalBinding, int textureBinding, int colorBinding);
  const char* className() const override { return "JtTriStripSet"; }
  const char* kind() const override { return "tristripset"; }
};
