// The catalog fixture (CATALOG.md), read through the tree store's interface into an index.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "catalogKeys.h"
#include "geomIndexData.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/PLinkDbC.h"
#include "geomcore/geomcoreCatalog.h"
#include "prjClassRead.h"
#include "treeApi.h"

namespace {

// Counts bytes by size, so text with a zero character inside is converted whole.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

struct kindS {
  // The element key as the catalog text spells it; the keys here and in the field table share one
  // namespace, and readNode looks among the fields first.
  std::string_view key;
  IndexTreeNodeC::KindE kind;
};
// Class nodes have no key here: they are made by readClassSettings alone, so no element of the
// tree proper can become one.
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
  // The position of an entry is its index in the fields table and in readNode's array of given
  // elements, so a new field goes to the same place in both lists.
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
  // Sizes both the table and readNode's array, so it stays last.
  fieldCount
};
struct fieldS {
  // The two flags limit a field to one kind of node; with both false it may stand in a node of any
  // kind, except GEOMINDEX, which readNode limits to the root by its position.
  std::string_view key;
  bool catalogOnly;
  bool projectOnly;
};
// Must follow the order of fieldE: readNode turns the position of the matching entry into the
// field's number.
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
                                                    {"PRJCLASS", false, false},
                                                    {"ERPSTATE", false, false},
                                                    {"GEOMINDEX", false, false},
                                                    {"GEOM", false, true}}};

}  // namespace

// Builds an index from a read tree; a friend of the index and its nodes.
class catalogReaderC : treeWalkerC {
 public:
  // Keeps a reference to the index, which must outlive the reader. An empty folder leaves relative
  // paths as they are given.
  catalogReaderC(IMetaTreeApi& api, IndexTreeC& index, const QString& folder)
      : treeWalkerC(api), index_(index), folder_(folder) {}

  // Fills the index from one CATROOT. A refusal on the way leaves by exception, with the index
  // partly filled; catalogControlC::fill catches it and clears the index.
  void read(metaTreePtrT top) {
    const std::vector<metaTreePtrT> tops = chain(top);
    if (tops.size() != 1)
      refuse("the text holds " + std::to_string(tops.size()) + " top-level nodes, not one CATROOT");
    if (keyOf(tops[0]) != "CATROOT") refuse("the top-level node is " + describe(tops[0]) + ", not CATROOT");
    readNode(tops[0], IndexTreeNodeC::kindRoot, nullptr);
    // ERPLINK names nodes by tree path, and byPath_ is complete only after the whole tree has been
    // read.
    if (erpLink_) readErpLink(erpLink_);
  }

 private:
  // Joins a relative path to the folder and cleans the result: with the folder "/data/cat",
  // "../img/a.bmp" becomes "/data/img/a.bmp". An absolute path, or any path when no folder is
  // known, is returned unchanged and uncleaned.
  QString resolved(const std::string& path) {
    const QString given = fromUtf8(path);
    return QFileInfo(given).isAbsolute() || folder_.isEmpty() ? given
                                                              : QDir::cleanPath(folder_ + "/" + given);
  }

  // Reads one element in two passes: the first sorts its children into fields, root settings and
  // subnodes without reading them, the second fills the node. The fields may therefore stand in
  // any order in the text, even after the subnodes that depend on them. The parent is null for the
  // root only.
  void readNode(metaTreePtrT element, IndexTreeNodeC::KindE kind, IndexTreeNodeC* parent) {
    // Names the node in messages until its own name is known. The number is the count of nodes
    // read so far: the root is in the list by the time its first child is read, so that child is
    // node 1.
    const std::string where = parent ? "node " + std::to_string(index_.order_.size()) + " (" +
                                           keyOf(element) + " below \"" + utf8(parent->basePath_) + "\")"
                                     : "CATROOT";
    // One slot for each field, null while the field is not given; a filled slot is also how a
    // second occurrence is noticed.
    std::array<metaTreePtrT, fieldCount> given{};
    std::vector<std::pair<metaTreePtrT, IndexTreeNodeC::KindE>> subnodes;
    metaTreePtrT tableOptions = nullptr;
    std::vector<metaTreePtrT> classSettings;
    for (metaTreePtrT child : children(element)) {
      const std::string key = keyOf(child);
      if (key == "TABLEOPTIONS" || key == "CLASSSETTINGS" || key == "ERPLINK") {
        if (kind != IndexTreeNodeC::kindRoot) refuse(where + ": " + key + " belongs to no " + keyOf(element));
        if (key == "CLASSSETTINGS") {
          // The one root setting that may be repeated: each CLASSSETTINGS describes another class
          // system.
          classSettings.push_back(child);
          continue;
        }
        // ERPLINK goes to a member since it is read after the recursion has ended; TABLEOPTIONS is
        // read within this call and stays local.
        metaTreePtrT& slot = key == "ERPLINK" ? erpLink_ : tableOptions;
        if (slot) refuse(where + ": " + key + " is given twice");
        slot = child;
        continue;
      }
      const auto field =
          std::find_if(fields.begin(), fields.end(), [&](const fieldS& f) { return f.key == key; });
      if (!key.empty() && field != fields.end()) {
        // GEOMINDEX has no flag of its own in the table, so its restriction to the root is tested
        // by position.
        if ((field->catalogOnly && kind != IndexTreeNodeC::kindCatalog) ||
            (field->projectOnly && kind != IndexTreeNodeC::kindProject) ||
            (field - fields.begin() == fGeomIndex && kind != IndexTreeNodeC::kindRoot))
          refuse(where + ": " + key + " belongs to no " + keyOf(element));
        metaTreePtrT& slot = given[static_cast<size_t>(field - fields.begin())];
        if (slot) refuse(where + ": " + key + " is given twice");
        slot = child;
        continue;
      }
      // What is no field must be a subnode; a child with neither a field's key nor a kind's key,
      // such as a bare value, is refused.
      const auto sub = std::find_if(kinds.begin(), kinds.end(), [&](const kindS& k) { return k.key == key; });
      if (key.empty() || sub == kinds.end())
        refuse(where + ": " + describe(child) + " is no field and no kind of node");
      if (!allowedBelow(sub->kind, kind))
        refuse(where + ": a " + key + " cannot stand in a " + keyOf(element));
      // Only noted here, because a subnode takes its path and its inherited values from this node,
      // which does not exist yet.
      subnodes.emplace_back(child, sub->kind);
    }
    if (!given[fName]) refuse(where + ": NAME is missing");

    IndexTreeNodeC* node = new IndexTreeNodeC();
    node->addRef();  // the index's reference
    // Appended before anything else can refuse, so that the index already holds the node when an
    // exception leaves this method. As subnodes are read last, the list runs depth first with each
    // parent ahead of its children.
    index_.order_.push_back(node);
    node->kind_ = kind;
    node->parent_ = parent;
    node->name_ = fromUtf8(text(given[fName], where));
    // The '/' separates the levels of a tree path. A name that held one could make two different
    // nodes yield the same path.
    if (node->name_.isEmpty() || node->name_.contains('/'))
      refuse(where + ": the NAME \"" + utf8(node->name_) + "\" is empty or holds a '/'");
    // From here on messages give the full tree path. It is put together from the parent's path
    // because the node's own is set only on the next line.
    const std::string named = parent ? "node \"" + utf8(parent->basePath_ + "/" + node->name_) + "\"" : where;
    // The root's path is its bare name and each level below adds one part: a group "G" under a
    // root "R" has "R/G".
    node->basePath_ = parent ? parent->basePath_ + "/" + node->name_ : node->name_;
    // Two siblings of the same name end here, since they would share a path; the same name under
    // different parents is accepted.
    if (!index_.byPath_.emplace(catalogKey(node->basePath_), node).second)
      refuse(named + ": the tree path is given twice");
    if (parent) parent->children_->append(node);

    if (kind == IndexTreeNodeC::kindCatalog) {
      // The only field besides NAME that a node must have, and only a catalog.
      if (!given[fClassification]) refuse(named + ": CLASSIFICATION is missing");
      node->classification_ = fromUtf8(text(given[fClassification], named));
      node->categoryName_ = given[fCatName] ? fromUtf8(text(given[fCatName], named)) : QStringLiteral("cat");
      // Without CLASSTREE the catalog's own name serves. Either way the result must be unique
      // among all catalogs, so two catalogs of the same name in different groups need a CLASSTREE
      // in at least one of them.
      node->classTreeName_ = given[fClassTree] ? fromUtf8(text(given[fClassTree], named)) : node->name_;
      if (!index_.byClassTree_.emplace(catalogKey(node->classTreeName_), node).second)
        refuse(named + ": the class tree name is given twice");
    } else if (parent && parent->kind_ != IndexTreeNodeC::kindRoot &&
               parent->kind_ != IndexTreeNodeC::kindGroup) {
      // A node inside a catalog takes these three from its parent, which took them from its own,
      // up to the catalog. Root and groups have none to hand down, so the condition leaves them
      // out.
      node->classification_ = parent->classification_;
      node->categoryName_ = parent->categoryName_;
      node->classTreeName_ = parent->classTreeName_;
      // The path within the catalog, without the catalog's name. The catalog's own stays empty, so
      // a category "A" directly below it gets "A" and a project "P" in that category gets "A/P".
      node->relPath_ = parent->relPath_.isEmpty() ? node->name_ : parent->relPath_ + "/" + node->name_;
    }
    // Must come after relPath_ is set, which stands in for a missing CLASSID.
    node->classId_ = given[fClassId] ? fromUtf8(text(given[fClassId], named)) : node->relPath_;
    // Root and groups have no classification and stay out of this lookup. The node is added only
    // now that its classification and class id are both final.
    if (!node->classification_.isEmpty()) index_.byClassId_.add(node);
    if (given[fDesc]) readDescriptions(given[fDesc], *node, named);
    if (given[fData]) {
      // Both forms are kept: the path as the text gives it and the one resolved against the
      // folder.
      node->relDataPath_ = fromUtf8(text(given[fData], named));
      node->dataPath_ = resolved(text(given[fData], named));
    }
    if (given[fPreview]) node->previewPath_ = resolved(text(given[fPreview], named));
    // Unlike a repeated tree path, a data path that several projects share is not refused.
    if (kind == IndexTreeNodeC::kindProject && !node->dataPath_.isEmpty())
      index_.byDataPath_.emplace(catalogKey(node->dataPath_), node);
    if (given[fQuilTab]) node->quilTab_ = resolved(text(given[fQuilTab], named));
    if (given[fPrjClass]) {
      // The class list is read completely before the node gets it, so a refusal leaves the node
      // without one.
      PRefPtr<PrjClass> data(new PrjClass());
      prjClassRead(api_, given[fPrjClass], data->ClassList(), named + ": PRJCLASS");
      node->prjClass_ = data;
    }
    if (given[fHidden]) {
      // The key alone hides the project; a value such as HIDDEN(0) is refused, so nobody can take
      // it for "not hidden".
      if (!children(given[fHidden]).empty()) refuse(named + ": HIDDEN holds values, it is a bare key");
      node->visible_ = false;
    }
    if (given[fErpState]) node->erpState_ = integer(given[fErpState], named);
    // The two calls below do work for the root only, as the first pass refuses these elements in
    // any other node.
    if (tableOptions) readTableOptions(tableOptions);
    for (metaTreePtrT settings : classSettings) readClassSettings(settings);
    if (given[fGeomIndex]) {
      // Has to be read before the subnodes: the GEOM of each project below is read against this
      // index.
      index_.geomIndex_ = std::make_shared<geomIndexDataC>();
      geomReadIndex(api_, *index_.geomIndex_, given[fGeomIndex], named);
    }
    if (given[fGeom]) {
      // The root's fields are finished before any project is reached, so a null pointer here means
      // that CATROOT has no GEOMINDEX.
      if (!index_.geomIndex_) refuse(named + ": GEOM needs the GEOMINDEX of CATROOT");
      geomReadProject(api_, *index_.geomIndex_, node, given[fGeom], named);
    }
    if (!parent) index_.root_ = node;
    // Comes last, since the children use this node's path, relative path and classification, and
    // the root's geometric index.
    for (const auto& [child, childKind] : subnodes) readNode(child, childKind, node);
  }

  // ERPLINK( ENABLED(0 or 1) LOGINVALID(0 or 1) FIELD( NAME VAR DESC ) ...
  //          VALUE( PART(tree path) LINE(id sub-id) FIELD(name) TEXT(value) ) ... ), read once
  // every node is known.
  void readErpLink(metaTreePtrT element) {
    const std::string where = "CATROOT: ERPLINK";
    // Built apart from the index and moved into it at the end, so the index never holds a
    // half-read link.
    auto main = std::make_unique<PLinkDbC>();
    // A link without ENABLED counts as enabled, and one without LOGINVALID as having a valid
    // login.
    bool enabled = true;
    main->loginValid_ = true;
    bool enabledGiven = false, loginGiven = false;
    // VALUE elements wait until all children are seen, because a VALUE may stand ahead of the
    // FIELD it names.
    std::vector<metaTreePtrT> values;
    for (metaTreePtrT child : children(element)) {
      const std::string key = keyOf(child);
      if (key == "ENABLED" || key == "LOGINVALID") {
        // Separate flags are needed to notice a repeat, as the values themselves have defaults and
        // cannot show whether they were given.
        bool& given = key == "ENABLED" ? enabledGiven : loginGiven;
        if (given) refuse(where + ": " + key + " is given twice");
        given = true;
        (key == "ENABLED" ? enabled : main->loginValid_) = integer(child, where, 0, 1) == 1;
      } else if (key == "FIELD") {
        auto& fields = main->fields_.fields_;
        // Fields are counted from 1 in messages, and so are values, class systems, classes and
        // states below.
        const std::string named = where + ", FIELD " + std::to_string(fields.size() + 1);
        // The slots come back in the order of the key list, null for a key that is not given, so
        // the indexes below depend on that list.
        const std::vector<metaTreePtrT> parts =
            keyedChildren(child, {"NAME", "VAR", "DESC"}, named, "is no NAME, VAR or DESC");
        if (!parts[0]) refuse(named + ": NAME is missing");
        const QString name = fromUtf8(text(parts[0], named));
        // VALUE refers to a field by its name, so the name has to be present and unique.
        if (name.isEmpty() || main->fields_.getItemByName(PString(name)))
          refuse(named + ": the NAME \"" + utf8(name) + "\" is empty or given twice");
        fields.emplace_back(name, parts[1] ? fromUtf8(text(parts[1], named)) : name,
                            parts[2] ? fromUtf8(text(parts[2], named)) : QString());
      } else if (key == "VALUE") {
        values.push_back(child);
      } else {
        refuse(where + ": " + describe(child) + " is no ENABLED, LOGINVALID, FIELD or VALUE");
      }
    }
    for (size_t n = 0; n < values.size(); ++n) {
      const std::string named = where + ", VALUE " + std::to_string(n + 1);
      const std::vector<metaTreePtrT> parts = keyedChildren(values[n], {"PART", "LINE", "FIELD", "TEXT"},
                                                            named, "is no PART, LINE, FIELD or TEXT");
      // All four parts are required; the position in the key list above decides which name the
      // message gives.
      for (size_t k = 0; k < parts.size(); ++k)
        if (!parts[k])
          refuse(named + ": " +
                 std::string(k == 0   ? "PART"
                             : k == 1 ? "LINE"
                             : k == 2 ? "FIELD"
                                      : "TEXT") +
                 " is missing");
      const QString part = fromUtf8(text(parts[0], named));
      // Any node will do, not just a project; the path must be written in full from the root's
      // name on, as in "R/G/C".
      if (index_.byPath_.find(catalogKey(part)) == index_.byPath_.end())
        refuse(named + ": PART \"" + utf8(part) + "\" is no node of the index");
      const QString field = fromUtf8(text(parts[2], named));
      if (!main->fields_.getItemByName(PString(field)))
        refuse(named + ": FIELD \"" + utf8(field) + "\" is no field of the link");
      // The count is tested first in the condition below, so the two elements are touched only
      // when both exist.
      const std::vector<metaTreePtrT> ids = children(parts[1]);
      double id = 0, low = 0;
      // The numbers arrive as double, which holds each 32-bit integer exactly. The limits make
      // sure that the conversions to int below cannot overflow: 2147483647 passes and 2147483648
      // is refused.
      if (ids.size() != 2 || nodeClass(ids[0]) != metaNodeInteger || nodeClass(ids[1]) != metaNodeInteger ||
          api_.getNumber(ids[0], &id) != 0 || api_.getNumber(ids[1], &low) != 0 || id < -1 ||
          id > 2147483647.0 || low < 0 || low > 2147483647.0)
        refuse(named + ": LINE holds no line id from -1 (the project itself) and sub-id from 0");
      main->values_.insert(PLinkDbC::key(part, int(id), int(low), field), fromUtf8(text(parts[3], named)));
    }
    index_.erpMain_ = std::move(main);
    // The link is stored even with ENABLED(0); whether it is enabled is kept beside it.
    index_.erpEnabled_ = enabled;
  }

  // DESC( LANG(language text) ... ) of a node.
  void readDescriptions(metaTreePtrT element, IndexTreeNodeC& node, const std::string& named) {
    // The pairs keep the order of the text. An empty DESC adds nothing, and a language given twice
    // is entered twice.
    for (metaTreePtrT lang : children(element)) {
      const std::vector<metaTreePtrT> pair = children(lang);
      std::string language, description;
      // The order of the tests matters: the pair's size is checked before its elements are used.
      if (keyOf(lang) != "LANG" || pair.size() != 2 || nodeClass(pair[0]) != metaNodeString ||
          nodeClass(pair[1]) != metaNodeString || api_.getStringText(pair[0], &language) != 0 ||
          api_.getStringText(pair[1], &description) != 0)
        refuse(named + ": DESC holds " + describe(lang) + ", not LANG(language text)");
      node.descriptions_.emplace_back(fromUtf8(language), fromUtf8(description));
    }
  }

  // CLASSSETTINGS( NAME(text) CLASS( NAME(text) DESC(...) PREVIEW(path) ) ... ): a class system's
  // classes as nodes of their own, the children of the system's node "cls/<name>".
  void readClassSettings(metaTreePtrT element) {
    const std::string where = "CATROOT: CLASSSETTINGS " + std::to_string(index_.classSettings_.size() + 1);
    // Owns the nodes made below until it is moved into the index. Each node is put into it before
    // its fields are read, so a refusal midway leaves none without an owner.
    auto settings = std::make_unique<IndexTreeClassSystemSettingsC>();
    QString name;
    for (metaTreePtrT child : children(element)) {
      const std::string key = keyOf(child);
      if (key == "NAME") {
        if (!name.isNull()) refuse(where + ": NAME is given twice");
        name = fromUtf8(text(child, where));
        continue;
      }
      if (key != "CLASS") refuse(where + ": " + describe(child) + " is no NAME and no CLASS");
      const std::string named = where + ", CLASS " + std::to_string(settings->nodes_.size() + 1);
      IndexTreeNodeC* node = new IndexTreeNodeC();
      node->addRef();  // the settings' reference
      settings->nodes_.push_back(node);
      node->kind_ = IndexTreeNodeC::kindClass;
      const std::vector<metaTreePtrT> parts =
          keyedChildren(child, {"NAME", "DESC", "PREVIEW"}, named, "is no NAME, DESC or PREVIEW");
      // A missing NAME leaves the name empty, so the test at the end of the loop body catches both
      // a missing and an empty one.
      if (parts[0]) node->name_ = fromUtf8(text(parts[0], named));
      if (parts[1]) readDescriptions(parts[1], *node, named);
      if (parts[2]) node->previewPath_ = resolved(text(parts[2], named));
      if (node->name_.isEmpty()) refuse(named + ": NAME is missing or empty");
    }
    // Tested only after the loop, since NAME may follow the classes.
    if (name.isEmpty()) refuse(where + ": NAME is missing or empty");
    IndexTreeNodeC* system = new IndexTreeNodeC();
    system->addRef();  // the settings' reference
    settings->system_ = system;
    system->kind_ = IndexTreeNodeC::kindClass;
    system->name_ = name;
    system->basePath_ = "cls/" + name;
    // A second pass, because the paths need the system's name. A class "Bolt" in the system "Std"
    // gets the path "cls/Std/Bolt" and the class id "Bolt". These nodes are entered in neither
    // order_ nor byPath_, so lookups in the catalog tree do not meet them.
    for (IndexTreeNodeC* node : settings->nodes_) {
      node->basePath_ = system->basePath_ + "/" + node->name_;
      node->classId_ = node->name_;
      node->parent_ = system;
      system->children_->append(node);
    }
    // A plain search through the systems read so far; the name is the key under which the settings
    // are stored.
    for (const auto& other : index_.classSettings_)
      if (other.first == name) refuse(where + ": the class system \"" + utf8(name) + "\" is given twice");
    index_.classSettings_.emplace_back(name, std::move(settings));
  }

  // TABLEOPTIONS( FIRSTVISIBLELINE(0 or 1) STATE( CONDITION(text) BITMAP(path) TEXT(text) ) ... )
  void readTableOptions(metaTreePtrT element) {
    const std::string where = "CATROOT: TABLEOPTIONS";
    auto options = std::make_unique<MTableOptions>();
    // Needed because 0 is a permitted value, so the option itself cannot tell whether it was
    // given.
    bool firstGiven = false;
    for (metaTreePtrT child : children(element)) {
      const std::string key = keyOf(child);
      if (key == "FIRSTVISIBLELINE") {
        if (firstGiven) refuse(where + ": " + key + " is given twice");
        firstGiven = true;
        // Without this element the option keeps the value its constructor gave it.
        options->firstVisibleLine_ = integer(child, where, 0, 1);
        continue;
      }
      if (key != "STATE") refuse(where + ": " + describe(child) + " is no FIRSTVISIBLELINE and no STATE");
      const std::string state = where + ", STATE " + std::to_string(options->conditions_.size() + 1);
      const std::vector<metaTreePtrT> parts =
          keyedChildren(child, {"CONDITION", "BITMAP", "TEXT"}, state, "is no CONDITION, BITMAP or TEXT");
      if (!parts[0]) refuse(state + ": CONDITION is missing");
      if (!parts[1]) refuse(state + ": BITMAP is missing");
      // The states keep the order of the text. Only the bitmap is a path and is resolved against
      // the folder; a missing TEXT becomes an empty string.
      options->conditions_.append(
          BitmapCondition(PString(fromUtf8(text(parts[0], state))), PString(resolved(text(parts[1], state))),
                          PString(parts[2] ? fromUtf8(text(parts[2], state)) : QString())));
    }
    index_.tableOptions_ = std::move(options);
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
      // Covers categories, folders and projects, which share the same parents.
      default:
        return parent == IndexTreeNodeC::kindCatalog || parent == IndexTreeNodeC::kindCategory ||
               parent == IndexTreeNodeC::kindFolder;
    }
  }

  IndexTreeC& index_;
  QString folder_;
  metaTreePtrT erpLink_ = nullptr;  // the root's ERPLINK, read last
};

// Replaces the process's index; a friend of the index.
class catalogControlC {
 public:
  // Reads the tree into an index that is expected to be empty. A refusal does not reach the
  // caller: it leaves a cleared index with the reason in message_, after the prefix.
  static void fill(IndexTreeC& index, metaTreePtrT root, const QString& folder, const std::string& prefix) {
    // Declared outside the try block, so the tree outlives the reader, which keeps pointers into
    // it.
    const treeChainC tree(root);
    try {
      catalogReaderC(geomcoreTreeApi(), index, folder).read(tree.get());
    } catch (const treeRefusalS& error) {
      index.clear();
      // Set after clear, so that clearing cannot take the message away.
      index.message_ = prefix + error.message;
    }
  }
  static void fail(IndexTreeC& index, const std::string& message) {
    index.clear();
    index.message_ = message;
  }
  // Exchanges the contents and leaves both objects at their addresses, so a pointer from
  // instance() stays good across a reload. A new data member of the index has to be added here, or
  // the process's index would mix old and new state after a reload.
  static void swap(IndexTreeC& a, IndexTreeC& b) {
    std::swap(a.root_, b.root_);
    std::swap(a.message_, b.message_);
    std::swap(a.order_, b.order_);
    std::swap(a.byClassId_, b.byClassId_);
    std::swap(a.byPath_, b.byPath_);
    std::swap(a.byClassTree_, b.byClassTree_);
    std::swap(a.byDataPath_, b.byDataPath_);
    std::swap(a.tableOptions_, b.tableOptions_);
    std::swap(a.classSettings_, b.classSettings_);
    std::swap(a.geomIndex_, b.geomIndex_);
    std::swap(a.erpMain_, b.erpMain_);
    std::swap(a.erpEnabled_, b.erpEnabled_);
    std::swap(a.erpLink_, b.erpLink_);
  }
};

namespace {

// Gives a general text when the store has no message, so a failed read never ends with an empty
// one.
std::string readError(IMetaTreeApi& api) {
  std::string message;
  if (api.getReadError(&message) != 0 || message.empty()) return "the tree store refused the text";
  return message;
}

// The fixture geomcoreSetCatalogFixture names; empty: the user folder's.
std::mutex fixtureLock;
std::string fixtureGiven;

std::string fixturePath() {
  {
    // Held just for the copy; the environment is read without the lock.
    const std::lock_guard<std::mutex> hold(fixtureLock);
    if (!fixtureGiven.empty()) return fixtureGiven;
  }
  const char* user = std::getenv("TAVORIN_USER");
  // An unset variable counts as empty text, as a std::string cannot be built from a null pointer.
  // With the value "/home/u" the result is "/home/u/fixture.catalog".
  return std::string(user ? user : "") + "/fixture.catalog";
}

}  // namespace

// The result is never null: if the text cannot be parsed or is refused, the index is empty and
// message_ says why. Relative paths in the text are resolved against the folder.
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

// Like the reader of a text, but relative paths are resolved against the directory of the file
// itself, and each message starts with the path.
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

// The first call reads the fixture; the language lets concurrent first callers wait until that is
// done. A failed read still gives an index, an empty one with a message.
IndexTreeC* IndexTreeC::instance() {
  static IndexTreeC* const index = [] {
    auto* made = new IndexTreeC();  // lives as long as the process: callers keep its nodes
    std::unique_ptr<IndexTreeC> read = geomcoreReadCatalogFile(fixturePath());
    catalogControlC::swap(*made, *read);
    return made;
  }();
  return index;
}

// Only stores the path. An index that is already loaded changes with the next
// geomcoreReloadCatalog; an empty path brings back the default in the user folder.
void geomcoreSetCatalogFixture(const std::string& path) {
  const std::lock_guard<std::mutex> hold(fixtureLock);
  fixtureGiven = path;
}

// Gives the path as it was set, so it is empty while the default file is in use.
std::string geomcoreCatalogFixture() {
  const std::lock_guard<std::mutex> hold(fixtureLock);
  return fixtureGiven;
}

// The object from instance() stays and takes over the new contents, while the old ones go away
// with the local index. If the read fails, the old catalog is not kept: the index becomes empty
// and carries the message.
void geomcoreReloadCatalog() {
  IndexTreeC* index = IndexTreeC::instance();
  std::unique_ptr<IndexTreeC> read = geomcoreReadCatalogFile(fixturePath());
  catalogControlC::swap(*index, *read);
}
