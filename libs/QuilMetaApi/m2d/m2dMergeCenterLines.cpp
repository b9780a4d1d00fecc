// m2dDrawingC::mergeCenterLines: per figure, every later centre line that lies on the infinite
// line of an earlier one and overlaps its growing extent is absorbed by it. Quadratic in the
// number of centre lines of a figure; the end points are read once into a working list, so the
// comparisons touch no tree.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

constexpr double kOnLine = 1e-8;

struct centreLineS {
  metaTreePtrT node;
  vectorC2d<double> a;
  vectorC2d<double> b;
};

// The centre lines of one figure's items, in item order.
std::vector<centreLineS> collectCentreLines(const m2dFigurItemsC& items) {
  std::vector<centreLineS> lines;
  bool collecting = false;
  for (metaTreePtrT child = metaops::firstChild(items.getThis()); child;
       child = metaops::nextSibling(child)) {
    if (const m2dShapeAttrC attributes = metaDynCast<m2dShapeAttrC>(child); attributes.isValidObj()) {
      collecting = attributes.getType() == m2dShapeAttrC::kCenter ? !collecting : false;
    } else if (collecting && m2dLineC::isValidClass(child)) {
      centreLineS line{child, {}, {}};
      (void)mBaseShape2dC(child, false).getEndPoints(line.a, line.b);
      lines.push_back(line);
    }
  }
  return lines;
}

void mergeLines(std::vector<centreLineS>& lines) {
  for (size_t h = 0; h < lines.size(); ++h) {
    centreLineS& grown = lines[h];
    const double length = (grown.b - grown.a).length();
    // Without a direction there is no line to lie on.
    if (!(length > 0)) continue;
    const vectorC2d<double> d = (grown.b - grown.a) / length;
    const vectorC2d<double> m = d.perpendicular();
    bool changed = false;
    for (size_t j = h + 1; j < lines.size();) {
      const vectorC2d<double> c = lines[j].a;
      const vectorC2d<double> e = lines[j].b;
      if (!(std::fabs((c - grown.a).dot(m)) < kOnLine && std::fabs((e - grown.a).dot(m)) < kOnLine)) {
        ++j;
        continue;
      }
      double p = (c - grown.a).dot(d);
      double q = (e - grown.a).dot(d);
      if (p > q) std::swap(p, q);
      const double s = (grown.b - grown.a).dot(d);
      const bool overlap = (p >= 0 && s >= p) || (q >= 0 && s >= q) || (p <= 0 && s <= q);
      if (!overlap) {
        ++j;
        continue;
      }
      const vectorC2d<double> a = grown.a + d * std::min(p, 0.0);
      const vectorC2d<double> b = grown.a + d * std::max(q, s);
      grown.a = a;
      grown.b = b;
      changed = true;
      metaops::release(metaops::unlink(lines[j].node));
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
    }
    if (changed) (void)mBaseShape2dC(grown.node, false).setEndPoints(grown.a, grown.b);
  }
}

}  // namespace

void m2dDrawingC::mergeCenterLines() const {
  const m2dDrawingItemsC figures = getDrawItems();
  for (int32_t i = 0; i < figures.countItems(); ++i) {
    const m2dFigureC figure = figures.getItem(i);
    if (!m2dFigureC::isValidClass(figure)) continue;
    std::vector<centreLineS> lines = collectCentreLines(figure.getFigurItems());
    mergeLines(lines);
  }
}
