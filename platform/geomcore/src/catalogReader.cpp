// The catalog fixture (CATALOG.md), read through the tree store's interface into an index.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "catalogKeys.h"
#include "geomIndexData.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "treeApi.h"

namespace {

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

struct kindS {
  std::string_view key;
  IndexTreeNodeC::KindE kind;
};
constexpr std::array<kindS, 6> kinds = {{{"CATROOT", IndexTreeNodeC::kindRoot},
                                         {"GROUP", IndexTreeNodeC::kindGroup},
                                         {"CATALOG", IndexTreeNodeC::kindCatalog},
                                         {"CATEGORY", IndexTreeNodeC::kindCategory},
                                         {"FOLDER", IndexTreeNodeC::kindFolder},
                                         {"PROJECT", IndexTreeNodeC::kindProject}}};

// The fields of a node and the kinds that may hold each; HIDDEN is a bare key, ERPSTATE an
// integer, DESC a list of LANG elements, GEOMINDEX (the root's only) and GEOM the geometric index
// (geomIndexReader.cpp), the others one text.
enum fieldE {
  fName,
  fClassification,
  fCatName,
  fClassTree,
  fClassId,
  fDesc,
  fData,
  fPreview,
  fHidden,
  fQuilTab,
  fPrjClass,
  fErpState,
  fGeomIndex,
  fGeom,
  fieldCount
};
struct fieldS {
  std::string_view key;
  bool catalogOnly;
  bool projectOnly;
};
constexpr std::array<fieldS, fieldCount> fields = {{{"NAME", false, false},
                                                    {"CLASSIFICATION", true, false},
                                                    {"CATNAME", true, false},
                                                    {"CLASSTREE", true, false},
                                                    {"CLASSID", false, false},
                                                    {"DESC", false, false},
                                                    {"DATA", false, false},
                                                    {"PREVIEW", false, false},
                                                    {"HIDDEN", false, true},
                                                    {"QUILTAB", false, true},
                                                    {"PRJCLASS", false, true},
                                                    {"ERPSTATE", false, true},
                                                    {"GEOMINDEX", false, false},
                                                    {"GEOM", false, true}}};

}  // namespace

// Builds an index from a read tree; a friend of the index and its nodes.
class catalogReaderC : treeWalkerC {
 public:
  catalogReaderC(IMetaTreeApi& api, IndexTreeC& index, const QString& folder)
      : treeWalkerC(api), index_(index), folder_(folder) {}

  void read(metaTreePtrT top) {
    const std::vector<metaTreePtrT> tops = chain(top);
    if (tops.size() != 1)
      refuse("the text holds " + std::to_string(tops.size()) + " top-level nodes, not one CATROOT");
    if (keyOf(tops[0]) != "CATROOT") refuse("the top-level node is " + describe(tops[0]) + ", not CATROOT");
    readNode(tops[0], IndexTreeNodeC::kindRoot, nullptr);
  }

 private:
  // The single text an element holds.
  std::string text(metaTreePtrT element, const std::string& where) {
    const std::vector<metaTreePtrT> values = children(element);
    std::string result;
    if (values.size() != 1 || nodeClass(values[0]) != metaNodeString ||
        api_.getStringText(values[0], &result) != 0)
      refuse(where + ": " + keyOf(element) + " holds no single text");
    return result;
  }
  QString resolved(const std::string& path) {
    const QString given = fromUtf8(path);
    return QFileInfo(given).isAbsolute() || folder_.isEmpty() ? given
                                                              : QDir::cleanPath(folder_ + "/" + given);
  }

  void readNode(metaTreePtrT element, IndexTreeNodeC::KindE kind, IndexTreeNodeC* parent) {
    const std::string where = parent ? "node " + std::to_string(index_.order_.size()) + " (" +
                                           keyOf(element) + " below \"" + utf8(parent->basePath_) + "\")"
                                     : "CATROOT";
    std::array<metaTreePtrT, fieldCount> given{};
    std::vector<std::pair<metaTreePtrT, IndexTreeNodeC::KindE>> subnodes;
    for (metaTreePtrT child : children(element)) {
      const std::string key = keyOf(child);
      const auto field =
          std::find_if(fields.begin(), fields.end(), [&](const fieldS& f) { return f.key == key; });
      if (!key.empty() && field != fields.end()) {
        if ((field->catalogOnly && kind != IndexTreeNodeC::kindCatalog) ||
            (field->projectOnly && kind != IndexTreeNodeC::kindProject) ||
            (field - fields.begin() == fGeomIndex && kind != IndexTreeNodeC::kindRoot))
          refuse(where + ": " + key + " belongs to no " + keyOf(element));
        metaTreePtrT& slot = given[static_cast<size_t>(field - fields.begin())];
        if (slot) refuse(where + ": " + key + " is given twice");
        slot = child;
        continue;
      }
      const auto sub = std::find_if(kinds.begin(), kinds.end(), [&](const kindS& k) { return k.key == key; });
      if (key.empty() || sub == kinds.end())
        refuse(where + ": " + describe(child) + " is no field and no kind of node");
      if (!allowedBelow(sub->kind, kind))
        refuse(where + ": a " + key + " cannot stand in a " + keyOf(element));
      subnodes.emplace_back(child, sub->kind);
    }
    if (!given[fName]) refuse(where + ": NAME is missing");

    IndexTreeNodeC* node = new IndexTreeNodeC();
    node->addRef();  // the index's reference
    index_.order_.push_back(node);
    node->kind_ = kind;
    node->parent_ = parent;
    node->name_ = fromUtf8(text(given[fName], where));
    if (node->name_.isEmpty() || node->name_.contains('/'))
      refuse(where + ": the NAME \"" + utf8(node->name_) + "\" is empty or holds a '/'");
    const std::string named = parent ? "node \"" + utf8(parent->basePath_ + "/" + node->name_) + "\"" : where;
    node->basePath_ = parent ? parent->basePath_ + "/" + node->name_ : node->name_;
    if (!index_.byPath_.emplace(catalogKey(node->basePath_), node).second)
      refuse(named + ": the tree path is given twice");
    if (parent) parent->children_->append(node);

    if (kind == IndexTreeNodeC::kindCatalog) {
      if (!given[fClassification]) refuse(named + ": CLASSIFICATION is missing");
      node->classification_ = fromUtf8(text(given[fClassification], named));
      node->categoryName_ = given[fCatName] ? fromUtf8(text(given[fCatName], named)) : QStringLiteral("cat");
      node->classTreeName_ = given[fClassTree] ? fromUtf8(text(given[fClassTree], named)) : node->name_;
      if (!index_.byClassTree_.emplace(catalogKey(node->classTreeName_), node).second)
        refuse(named + ": the class tree name is given twice");
    } else if (parent && parent->kind_ != IndexTreeNodeC::kindRoot &&
               parent->kind_ != IndexTreeNodeC::kindGroup) {
      node->classification_ = parent->classification_;
      node->categoryName_ = parent->categoryName_;
      node->classTreeName_ = parent->classTreeName_;
      node->relPath_ = parent->relPath_.isEmpty() ? node->name_ : parent->relPath_ + "/" + node->name_;
    }
    node->classId_ = given[fClassId] ? fromUtf8(text(given[fClassId], named)) : node->relPath_;
    if (!node->classification_.isEmpty())
      index_.byClassId_[catalogClassKey(node->classification_, node->classId_)].push_back(node);
    if (given[fDesc]) {
      for (metaTreePtrT lang : children(given[fDesc])) {
        const std::vector<metaTreePtrT> pair = children(lang);
        std::string language, description;
        if (keyOf(lang) != "LANG" || pair.size() != 2 || nodeClass(pair[0]) != metaNodeString ||
            nodeClass(pair[1]) != metaNodeString || api_.getStringText(pair[0], &language) != 0 ||
            api_.getStringText(pair[1], &description) != 0)
          refuse(named + ": DESC holds " + describe(lang) + ", not LANG(language text)");
        node->descriptions_.emplace_back(fromUtf8(language), fromUtf8(description));
      }
    }
    if (given[fData]) node->dataPath_ = resolved(text(given[fData], named));
    if (given[fPreview]) node->previewPath_ = resolved(text(given[fPreview], named));
    if (given[fQuilTab]) node->quilTab_ = resolved(text(given[fQuilTab], named));
    if (given[fPrjClass]) node->prjClass_ = fromUtf8(text(given[fPrjClass], named));
    if (given[fHidden]) {
      if (!children(given[fHidden]).empty()) refuse(named + ": HIDDEN holds values, it is a bare key");
      node->visible_ = false;
    }
    if (given[fErpState]) {
      const std::vector<metaTreePtrT> values = children(given[fErpState]);
      double number = 0;
      if (values.size() != 1 || nodeClass(values[0]) != metaNodeInteger ||
          api_.getNumber(values[0], &number) != 0 || number < -2147483648.0 || number > 2147483647.0)
        refuse(named + ": ERPSTATE holds no single integer");
      node->erpState_ = static_cast<int>(number);
    }
    if (given[fGeomIndex]) {
      index_.geomIndex_ = std::make_shared<geomIndexDataC>();
      geomReadIndex(api_, *index_.geomIndex_, given[fGeomIndex], named);
    }
    if (given[fGeom]) {
      if (!index_.geomIndex_) refuse(named + ": GEOM needs the GEOMINDEX of CATROOT");
      geomReadProject(api_, *index_.geomIndex_, node, given[fGeom], named);
    }
    if (!parent) index_.root_ = node;
    for (const auto& [child, childKind] : subnodes) readNode(child, childKind, node);
  }

  // Groups and catalogs stand at the top (a catalog also in a group), the rest inside a catalog;
  // projects hold no nodes.
  static bool allowedBelow(IndexTreeNodeC::KindE child, IndexTreeNodeC::KindE parent) {
    switch (child) {
      case IndexTreeNodeC::kindRoot:
        return false;
      case IndexTreeNodeC::kindGroup:
        return parent == IndexTreeNodeC::kindRoot;
      case IndexTreeNodeC::kindCatalog:
        return parent == IndexTreeNodeC::kindRoot || parent == IndexTreeNodeC::kindGroup;
      default:
        return parent == IndexTreeNodeC::kindCatalog || parent == IndexTreeNodeC::kindCategory ||
               parent == IndexTreeNodeC::kindFolder;
    }
  }

  IndexTreeC& index_;
  QString folder_;
};

// Replaces the process's index; a friend of the index.
class catalogControlC {
 public:
  static void fill(IndexTreeC& index, metaTreePtrT root, const QString& folder, const std::string& prefix) {
    const treeChainC tree(root);
    try {
      catalogReaderC(geomcoreTreeApi(), index, folder).read(tree.get());
    } catch (const treeRefusalS& error) {
      index.clear();
      index.message_ = prefix + error.message;
    }
  }
  static void fail(IndexTreeC& index, const std::string& message) {
    index.clear();
    index.message_ = message;
  }
  static void swap(IndexTreeC& a, IndexTreeC& b) {
    std::swap(a.root_, b.root_);
    std::swap(a.message_, b.message_);
    std::swap(a.order_, b.order_);
    std::swap(a.byClassId_, b.byClassId_);
    std::swap(a.byPath_, b.byPath_);
    std::swap(a.byClassTree_, b.byClassTree_);
    std::swap(a.geomIndex_, b.geomIndex_);
  }
};

namespace {

std::string readError(IMetaTreeApi& api) {
  std::string message;
  if (api.getReadError(&message) != 0 || message.empty()) return "the tree store refused the text";
  return message;
}

// The fixture the environment names.
std::string fixturePath() {
  if (const char* named = std::getenv("QUIL_CATALOG_FIXTURE"); named && *named) return named;
  const char* user = std::getenv("TAVORIN_USER");
  return std::string(user ? user : "") + "/fixture.catalog";
}

}  // namespace

std::unique_ptr<IndexTreeC> geomcoreReadCatalogText(std::string_view text, const std::string& folder) {
  auto index = std::make_unique<IndexTreeC>();
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT root = nullptr;
  if (api.parseString(text, &root) != 0) {
    catalogControlC::fail(*index, readError(api));
    return index;
  }
  catalogControlC::fill(*index, root, fromUtf8(folder), std::string());
  return index;
}

std::unique_ptr<IndexTreeC> geomcoreReadCatalogFile(const std::string& path) {
  auto index = std::make_unique<IndexTreeC>();
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT root = nullptr;
  if (api.readFile(path.c_str(), &root) != 0) {
    catalogControlC::fail(*index, path + ": " + readError(api));
    return index;
  }
  catalogControlC::fill(*index, root, QFileInfo(fromUtf8(path)).absolutePath(), path + ": ");
  return index;
}

IndexTreeC* IndexTreeC::instance() {
  static IndexTreeC* const index = [] {
    auto* made = new IndexTreeC();  // lives as long as the process: callers keep its nodes
    std::unique_ptr<IndexTreeC> read = geomcoreReadCatalogFile(fixturePath());
    catalogControlC::swap(*made, *read);
    return made;
  }();
  return index;
}

void geomcoreReloadCatalog() {
  IndexTreeC* index = IndexTreeC::instance();
  std::unique_ptr<IndexTreeC> read = geomcoreReadCatalogFile(fixturePath());
  catalogControlC::swap(*index, *read);
}
