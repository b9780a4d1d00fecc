// Feature patterns that Solid Edge cannot build as patterns become their instances before the
// part is built.
#include <cmath>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3dgeom/featPatternGeom.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "solidedge/sePartSteps.h"

namespace selink {

namespace {

// Whether the pattern's positions form a grid or a circle the pattern builder can make.
bool buildsAsPattern(const m3dFeatPatternC& pattern) {
  if (!pattern.isInSketchPlane()) return false;
  int64_t instances = 0;
  bool unfit = false;
  patternIndexListT recognised;
  featPatternGeomLinearC linear(pattern, 1);
  linear.reset();
  if (linear.evaluate()) {
    // Counts come from the model: their product is taken wide.
    instances = int64_t{linear.firstCount} * linear.secondCount;
    (void)linear.detectWithReference(recognised);
    unfit = linear.firstCount == 1 || linear.secondCount == 1 ||
            std::fabs(linear.firstDirection.dot(linear.secondDirection)) > 1e-6;
  } else {
    featPatternGeomCircleC circle(pattern, 1, 0.5);
    circle.reset();
    if (circle.evaluate()) {
      instances = circle.getInstanceCount();
      (void)circle.detect(recognised);
    } else {
      unfit = true;
    }
  }
  return instances != 0 && static_cast<double>(recognised.count()) / static_cast<double>(instances) >= 0.01 &&
         !unfit;
}

}  // namespace

void checkPatterns(const m3dPartC& part) {
  traced("checkPatterns(part)", [&] {
    const m3dPartItemsC items = part.getItems();
    for (metaTreePtrT item = metaops::firstChild(items.getThis()); item;) {
      // Taken first: resolving replaces the item.
      const metaTreePtrT next = metaops::nextSibling(item);
      const m3dFeatPatternC pattern(item, false);
      if (pattern.isValidClass() && !buildsAsPattern(pattern)) (void)pattern.resolve();
      item = next;
    }
  });
}

}  // namespace selink
