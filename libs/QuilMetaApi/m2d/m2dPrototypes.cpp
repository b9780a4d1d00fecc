// The prototypes of the overridable 2D classes, created while the library loads in this order:
// the drawing and the figure in the 2D document registry, then the text in the 2D shape registry.
// At unload they go in the reverse order; the first holder of a registry to go frees it, so a
// later lookup finds nothing and the other holders find the registry gone.
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/metaClassRegistry.h"

namespace {

template <class C>
using holderT = metaPrototypeHolderT<C>;

// Members are constructed in declaration order and destroyed in the reverse order.
struct m2dPrototypesS {
  holderT<m2dDrawingC> drawing{metaRegistry2dDocuments, m2dDrawingC::getClassLevel()};
  holderT<m2dFigureC> figure{metaRegistry2dDocuments, m2dFigureC::getClassLevel()};
  holderT<m2dTextC> text{metaRegistry2dShapes, m2dTextC::getClassLevel()};
};

m2dPrototypesS m2dPrototypes;

}  // namespace
