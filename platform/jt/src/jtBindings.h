// How many elements a channel bound with a vertex-shape binding takes for a primitive.
#pragma once

namespace jtBindings {

// binding: 0 NoBind, 1 PerVertex, 2 PerFacet, 3 PerPrim (others: none).
inline int elementCount(int binding, int vertexCount) {
  switch (binding) {
    case 1:
      return vertexCount;
    case 2:
      return vertexCount > 2 ? vertexCount - 2 : 0;
    case 3:
      return 1;
    default:
      return 0;
  }
}

}  // namespace jtBindings
