/*
 * Shows an index tree in a Qt tree view, adding rows only as branches are opened or needed, and
 * translates between rows and index nodes. Each row carries its node's address and a flag saying
 * whether its children are listed. setIndexTree() builds the top rows with the options in force at
 * that moment, so the options should be set before it. Selecting by path lists the branches on the
 * way down to the node. A group passes one selection on to its views and collects the chosen paths
 * until they are taken.
 */
#include "geomcore/FileTreeSelectFolderWidget.h"

#include <QColor>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>

#include "geomcore/FileTreeGroup.h"
#include "geomcore/IndexTreeC.h"

namespace {

// Holds the node's address as an integer, without ownership, so the index nodes must outlive the
// rows.
constexpr int nodeRole = Qt::UserRole + 1;
// True once listChildren() has put the real children in place of the blank row.
constexpr int listedRole = Qt::UserRole + 2;

// The names of the node kinds, by their numbers (IndexTreeNodeC::KindE).
const char* const kindNames[] = {"ROOT", "GROUP", "CATALOG", "CATEGORY", "FOLDER", "PROJECT", "CLASS"};
// The kinds' icon colours.
const QColor kindColours[] = {QColor(120, 120, 120), QColor(200, 140, 40), QColor(40, 110, 190),
                              QColor(150, 70, 160),  QColor(220, 190, 60), QColor(60, 150, 80),
                              QColor(180, 60, 60)};

IndexTreeNodeC* nodeOf(const QStandardItem* item) {
  // A blank row has no data under nodeRole, so it yields null just as a null item does.
  return item ? reinterpret_cast<IndexTreeNodeC*>(item->data(nodeRole).value<quintptr>()) : nullptr;
}

QIcon kindIcon(IndexTreeNodeC::KindE kind, bool colour) {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour ? kindColours[kind] : QColor(150, 150, 150));
  painter.drawRoundedRect(QRectF(1, 3, 14, 11), 2, 2);
  return QIcon(picture);
}

}  // namespace

// The view is also the QObject parent, so this object is deleted with it.
FileTreeSelectFolderWidget::FileTreeSelectFolderWidget(QTreeView* view)
    : QObject(view), view_(view), model_(new QStandardItemModel(this)) {
  view_->setModel(model_);
  view_->setHeaderHidden(true);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(view_, &QTreeView::expanded, this,
          [this](const QModelIndex& index) { listChildren(model_->itemFromIndex(index)); });
}

FileTreeSelectFolderWidget::~FileTreeSelectFolderWidget() = default;

void FileTreeSelectFolderWidget::setMultiSelection(bool on) {
  view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void FileTreeSelectFolderWidget::colorizeIcons(bool on) { colorize_ = on; }

void FileTreeSelectFolderWidget::setFilterRegExp(int key, const QString& pattern,
                                                 Qt::CaseSensitivity sensitivity,
                                                 QRegExp::PatternSyntax syntax, bool /*flag*/) {
  // Only stored: rows already appended are not filtered again. A negative key switches the filter
  // off.
  filterKey_ = key;
  filter_ = QRegExp(pattern, sensitivity, syntax);
}

void FileTreeSelectFolderWidget::fastChildDetection(bool on) { fast_ = on; }

void FileTreeSelectFolderWidget::showRoot(bool on) { showRoot_ = on; }

// The filter decides whether a directory opens, not whether its own row appears. A node that is no
// directory is refused before the filter is asked.
bool FileTreeSelectFolderWidget::listsChildren(const IndexTreeNodeC* node) const {
  if (!node->isDir()) return false;
  if (filterKey_ < 0) return true;
  const PRefPtr<IndexTreeDisplayItemI> item =
      IndexTreeDisplayItemC::createFromNode(const_cast<IndexTreeNodeC*>(node));
  const QVariant value = item->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(filterKey_)));
  // Key 47 is matched against the kind's name, so the pattern sees "GROUP" rather than the display
  // value.
  const QString text = filterKey_ == 47 ? QString::fromLatin1(kindNames[node->getKind()]) : value.toString();
  // A match anywhere in the text is enough: "FOLD" accepts "FOLDER".
  return filter_.exactMatch(text) || filter_.indexIn(text) >= 0;
}

void FileTreeSelectFolderWidget::append(QStandardItem* parent, IndexTreeNodeC* node) {
  auto* entry = new QStandardItem(kindIcon(node->getKind(), colorize_), node->getName());
  entry->setData(QVariant::fromValue(reinterpret_cast<quintptr>(node)), nodeRole);
  entry->setData(false, listedRole);
  bool expander = false;
  if (listsChildren(node)) {
    if (fast_) {
      // Fast mode does not look at the children, so an expander may open to nothing when none of
      // them is visible.
      expander = true;
    } else {
      for (IndexTreeNodeC* child : node->getChilds()) expander = expander || child->isVisible();
    }
  }
  // A blank row stands for the children until they are listed.
  if (expander) entry->appendRow(new QStandardItem());
  parent->appendRow(entry);
}

void FileTreeSelectFolderWidget::listChildren(QStandardItem* item) {
  IndexTreeNodeC* node = nodeOf(item);
  // Blank rows, rows already listed and filtered directories end here, which makes repeated
  // expansion harmless.
  if (!node || item->data(listedRole).toBool() || !listsChildren(node)) return;
  item->setData(true, listedRole);
  // Takes out the blank row before the children are appended; otherwise it would stay above them.
  item->removeRows(0, item->rowCount());
  for (IndexTreeNodeC* child : node->getChilds()) {
    if (child->isVisible()) append(item, child);
  }
}

void FileTreeSelectFolderWidget::setIndexTree(IndexTreeC* tree) {
  // The old rows go first, so a null tree or one without a root leaves an empty view.
  model_->clear();
  tree_ = tree;
  if (!tree_ || !tree_->getRoot()) return;
  if (showRoot_) {
    append(model_->invisibleRootItem(), tree_->getRoot());
    return;
  }
  for (IndexTreeNodeC* child : tree_->getRoot()->getChilds()) {
    if (child->isVisible()) append(model_->invisibleRootItem(), child);
  }
}

// Finds a node's row by recursing to the top entry and searching one level per return. Null means
// the node has no row: it is null, it is the root while that is not shown, or a node on its path
// is hidden or below a filtered directory.
QStandardItem* FileTreeSelectFolderWidget::entryOf(IndexTreeNodeC* node) const {
  if (!node || (!node->getParent() && !showRoot_)) return nullptr;
  // The top entries: the root's children, or the root itself.
  const bool top = showRoot_ ? !node->getParent() : !node->getParent()->getParent();
  QStandardItem* parent = top ? model_->invisibleRootItem() : entryOf(node->getParent());
  if (!parent) return nullptr;
  // A branch never opened has no child rows yet, so they are listed here without expanding it.
  if (!top) const_cast<FileTreeSelectFolderWidget*>(this)->listChildren(parent);
  for (int row = 0; row < parent->rowCount(); ++row) {
    if (nodeOf(parent->child(row)) == node) return parent->child(row);
  }
  return nullptr;
}

QList<PRefPtr<IndexTreeDisplayItemI>> FileTreeSelectFolderWidget::getSelection() const {
  QModelIndexList chosen = view_->selectionModel()->selectedIndexes();
  // In the order of the tree: by the entries' places in the index's document order.
  const auto& order = tree_ ? tree_->getAllNodes() : std::vector<IndexTreeNodeC*>();
  std::vector<IndexTreeNodeC*> nodes;
  for (const QModelIndex& index : chosen) nodes.push_back(nodeOf(model_->itemFromIndex(index)));
  QList<PRefPtr<IndexTreeDisplayItemI>> out;
  // Walking the index instead of the selection fixes the order: choosing the third node and then
  // the first returns first, third.
  for (IndexTreeNodeC* node : order) {
    if (std::find(nodes.begin(), nodes.end(), node) != nodes.end())
      out.append(IndexTreeDisplayItemC::createFromNode(node));
  }
  return out;
}

void FileTreeSelectFolderWidget::setSelection(const QStringList& paths) {
  QItemSelectionModel* selection = view_->selectionModel();
  selection->clearSelection();
  if (!tree_) return;
  for (const QString& path : paths) {
    IndexTreeNodeC* node = tree_->findNode(path);
    // When findNode() finds nothing, the relative tree path is compared instead; the root is left
    // out as it has no parent.
    for (auto it = tree_->getAllNodes().begin(); !node && it != tree_->getAllNodes().end(); ++it) {
      if ((*it)->getRelTreePath() == path && (*it)->getParent()) node = *it;
    }
    QStandardItem* entry = entryOf(node);
    if (!entry) continue;
    for (QStandardItem* up = entry->parent(); up; up = up->parent()) view_->expand(up->index());
    // In single selection each path replaces the one before, so the last path with a row wins;
    // otherwise the rows add up.
    const auto flags = view_->selectionMode() == QAbstractItemView::SingleSelection
                           ? QItemSelectionModel::ClearAndSelect
                           : QItemSelectionModel::Select;
    selection->select(entry->index(), flags);
    // Moves the keyboard position only; NoUpdate leaves the selection just made alone.
    selection->setCurrentIndex(entry->index(), QItemSelectionModel::NoUpdate);
  }
}

namespace {

// Guards selections, one list shared by all groups.
QMutex selectionsMutex;
QStringList selections;

}  // namespace

void FileTreeGroup::addTreeView(FileTreeSelectFolderWidget* view) {
  if (view && !views_.contains(view)) views_.append(view);
}

void FileTreeGroup::removeTreeView(FileTreeSelectFolderWidget* view) { views_.removeAll(view); }

void FileTreeGroup::SelectNodeOnAllTreeViews(const PRefPtr<IndexTreeDisplayItemI>& item) {
  const QString path =
      item.isNull() ? QString() : item->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(33, 1))).toString();
  {
    // The lock covers only the append, so slots run by the views' selection changes can call
    // takeSelections() without a deadlock. The empty path of a null item is recorded too, but
    // changes no view.
    QMutexLocker lock(&selectionsMutex);
    selections.append(path);
  }
  if (path.isEmpty()) return;
  for (FileTreeSelectFolderWidget* view : views_) view->setSelection({path});
}

QStringList FileTreeGroup::takeSelections() {
  QMutexLocker lock(&selectionsMutex);
  QStringList taken;
  // Swapping under the lock reads and empties the list in one step, so no path is handed out twice
  // or lost in between.
  taken.swap(selections);
  return taken;
}
