/*
 * Builds the group nodes of the JT scene and turns indexed triangles into primitives. Both
 * constructors hang the new group under its parent at once. Vertices, normals and colours collect
 * as floats in flat arrays; addTriangle checks its indices against what has been added so far,
 * copies the chosen elements into gathered_ and passes ranges over them to the tri-strip set.
 * Elements must therefore be added before the triangles that use them.
 */
#include "translators/jt/JtGeoObjectC.h"

#include "translators/jt/JtGeoGroupC.h"

JtGeoGroupC::JtGeoGroupC(JtPartition* partition) { partition->appendChild(this); }

JtGeoGroupC::~JtGeoGroupC() = default;

JtGeoObjectC::JtGeoObjectC(JtGroup* parent, int normalBinding, int textureBinding, int colorBinding)
    : xform_(new JtXform),
      normalBinding_(normalBinding),
      textureBinding_(textureBinding),
      colorBinding_(colorBinding) {
  parent->appendChild(this);
  appendAttribute(xform_);
}

JtGeoObjectC::~JtGeoObjectC() = default;

void JtGeoObjectC::addVertex(double x, double y, double z) {
  vertices_.insert(vertices_.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

void JtGeoObjectC::addNormal(double x, double y, double z) {
  normals_.insert(normals_.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

void JtGeoObjectC::addColor(double red, double green, double blue) {
  colors_.insert(colors_.end(),
                 {static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue)});
}

bool JtGeoObjectC::addTriangle(std::span<const int> vertices, std::span<const int> normals,
                               std::span<const int> colors, std::span<const int> texCoords) {
  // The position in this table is the channel's index in gathered_ and in the range calls below.
  // Texture coordinates come before colours here, unlike in the parameter list.
  const struct {
    std::span<const int> indices;
    const std::vector<float>& source;
    size_t stride;
  } channels[4] = {
      {vertices, vertices_, 3}, {normals, normals_, 3}, {texCoords, texCoords_, 2}, {colors, colors_, 3}};
  for (size_t k = 0; k < 4; ++k) {
    std::vector<float>& into = gathered_[k];
    into.clear();
    // Counts elements, not floats: six floats with stride 3 make two elements, so indices 0 and 1
    // pass and 2 is refused.
    const size_t count = channels[k].source.size() / channels[k].stride;
    for (const int index : channels[k].indices) {
      if (index < 0 || static_cast<size_t>(index) >= count) return false;
      const float* element = channels[k].source.data() + channels[k].stride * static_cast<size_t>(index);
      into.insert(into.end(), element, element + channels[k].stride);
    }
  }
  // Made only after the indices have passed, so a part whose triangles are all refused gets no
  // empty set.
  if (!triStripSet_) {
    auto* strips = new JtTriStripSet(normalBinding_, textureBinding_, colorBinding_);
    if (!appendChild(strips)) {
      strips->retain();  // frees the set nobody holds
      strips->release();
      return false;
    }
    triStripSet_ = strips;
  }
  // Channels without gathered elements are handed as empty ranges.
  const auto range = [this](size_t k, int stride) {
    const std::vector<float>& g = gathered_[k];
    return g.empty() ? std::pair<JtStrideIter, JtStrideIter>{}
                     : std::pair{JtStrideIter(g.data(), stride), JtStrideIter(g.data() + g.size(), stride)};
  };
  // The second argument must equal the channel's stride in the table. Three vertices fill nine
  // floats, so that range ends nine floats past its start. The iterators point into gathered_,
  // which the next call clears and refills.
  const auto [vBegin, vEnd] = range(0, 3);
  const auto [nBegin, nEnd] = range(1, 3);
  const auto [tBegin, tEnd] = range(2, 2);
  const auto [cBegin, cEnd] = range(3, 3);
  return triStripSet_->addPrimitive(vBegin, vEnd, nBegin, nEnd, tBegin, tEnd, cBegin, cEnd);
}

void JtGeoObjectC::setTransform(const float matrix[16]) { xform_->setMatrix(matrix); }
