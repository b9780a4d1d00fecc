// The prototypes of the base shape classes in the 2D shape registry, one static object per class.
// They are defined here, in one file, so that they register in this order when the library loads:
// circle, line, arc, interpolated curve, ellipse, elliptic arc, point.
#include "QuilMetaApi/mbase/mBaseArc2d.h"
#include "QuilMetaApi/mbase/mBaseCircle2d.h"
#include "QuilMetaApi/mbase/mBaseEllipse2d.h"
#include "QuilMetaApi/mbase/mBaseIntCrv2d.h"
#include "QuilMetaApi/mbase/mBaseLine2d.h"
#include "QuilMetaApi/mbase/mBasePoint2d.h"
#include "QuilMetaApi/metaClassRegistry.h"

namespace {

template <class C>
struct shapePrototypeT : metaPrototypeHolderT<C> {
  explicit shapePrototypeT(int32_t level) : metaPrototypeHolderT<C>(metaRegistry2dShapes, level) {}
};

shapePrototypeT<mBaseCircle2dC> circlePrototype(3);
shapePrototypeT<mBaseLine2dC> linePrototype(3);
shapePrototypeT<mBaseArc2dC> arcPrototype(3);
shapePrototypeT<mBaseIntCrv2dC> curvePrototype(3);
shapePrototypeT<mBaseEllipse2dC> ellipsePrototype(4);
shapePrototypeT<mBaseEllipseArc2dC> ellipseArcPrototype(4);
shapePrototypeT<mBasePoint2dC> pointPrototype(3);

}  // namespace
