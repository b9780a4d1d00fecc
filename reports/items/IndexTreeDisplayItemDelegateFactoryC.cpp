/*
 * Builds a display item from a stored record the first time an operation inherited from the
 * delegate base needs one. getTarget chooses by the type text, asks findNode for the catalog node
 * in two of the three cases, and keeps the item in built_ for later calls. setResultValues copies
 * the record's ids and distance onto the catalog item or, for a result line, onto its source.
 */
#include "items/IndexTreeDisplayItemDelegateFactoryC.h"

#include "geomcore/IndexTreeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/IndexTreeDisplayItemFileC.h"
#include "items/displayKeys.h"
#include "quilcore/PPathName.h"

namespace {

const QString catalogType = QStringLiteral("IndexTreeDisplayItemC");
const QString sourcesType = QStringLiteral("IndexTreeDisplayItemCustomSourcesC");
const QString fileType = QStringLiteral("IndexTreeDisplayItemFileC");
const QString catalogCategory = QStringLiteral("cat");

}  // namespace

// The base gets no target: both getters are overridden here, and built_ takes its place.
IndexTreeDisplayItemDelegateFactoryC::IndexTreeDisplayItemDelegateFactoryC(const PString& type,
                                                                           const PString& classification,
                                                                           const PString& classId, int lineId,
                                                                           int subLineId, double distance)
    : type_(type),
      classification_(classification),
      classId_(classId),
      lineId_(lineId),
      subLineId_(subLineId),
      distance_(distance) {}

PRefPtr<IndexTreeDisplayItemI> IndexTreeDisplayItemDelegateFactoryC::getTarget() const {
  if (built_) return built_;
  const QString type = type_.toQString();
  if (type == sourcesType) {
    auto* line = new IndexTreeDisplayItemCustomSourcesC();
    // Kept before the lookup, so a line whose node is not found stays as built and the lookup is
    // not repeated.
    built_ = PRefPtr<IndexTreeDisplayItemI>(line);
    setDisplayMark(line, true);
    const PRefPtr<IndexTreeNodeC> node = findNode();
    if (node) {
      // The source is a plain catalog item whatever the line id, which is only set on it as a
      // value.
      const PRefPtr<IndexTreeDisplayItemI> source(new IndexTreeDisplayItemC(node.data()));
      setResultValues(*source);
      line->addSource(source);
    }
  } else if (type == fileType) {
    const PString path = PPathName(PPathName::MergeDirAndFile(classification_, classId_, false)).native();
    built_ = PRefPtr<IndexTreeDisplayItemI>(new IndexTreeDisplayItemFileC(path.toQString()));
  } else if (type == catalogType) {
    const PRefPtr<IndexTreeNodeC> node = findNode();
    if (!node) return built_;
    const PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemC(node.data()));
    // Line id 7 wraps the catalog item in a line item, -1 keeps the item itself; the values then
    // go on the outer item.
    built_ = lineId_ == -1 ? item : PRefPtr<IndexTreeDisplayItemI>(new IndexTreeDisplayItemLineC(item));
    setResultValues(*built_);
  }
  return built_;
}

PRefPtr<IndexTreeDisplayItemI> IndexTreeDisplayItemDelegateFactoryC::getWritableTarget() {
  return getTarget();
}

PRefPtr<IndexTreeNodeC> IndexTreeDisplayItemDelegateFactoryC::findNode() const {
  const IndexTreeNodeListC nodes =
      IndexTreeC::instance()->findNodesByClassId(classification_.toQString(), classId_.toQString());
  // Given a hidden cat node, a node of another category and a visible cat node, the third is
  // taken; without the third, the fallback is the hidden first one.
  for (IndexTreeNodeC* node : nodes)
    if (node->getCategoryName() == catalogCategory && node->isVisible()) return PRefPtr<IndexTreeNodeC>(node);
  return PRefPtr<IndexTreeNodeC>(nodes.first());
}

void IndexTreeDisplayItemDelegateFactoryC::setResultValues(IndexTreeDisplayItemI& item) const {
  // Made once: every result sets the same three keys.
  static const PRefPtr<DisplayIndexC> lineIndex = displayIndex(displayKeys::lineId);
  static const PRefPtr<DisplayIndexC> subLineIndex = displayIndex(displayKeys::subLineId);
  static const PRefPtr<DisplayIndexC> distanceIndex =
      displayIndex(displayKeys::distance, displayKeys::distanceBest);
  item.setDisplayValue(lineIndex, QVariant(lineId_));
  item.setDisplayValue(subLineIndex, QVariant(subLineId_));
  item.setDisplayValue(distanceIndex, QVariant(distance_));
}
