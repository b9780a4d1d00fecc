// The stand-in session's state and the helpers its calls share: the one lock, the journal and
// its failure rules, the control file, the tree store, wide texts and the models in session.
// Internal to the library proetoolkit.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/automation/autoGeometry.h"
#include "cad/proe/proeModelData.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitUser.h"
#include "calljournal/callJournal.h"

namespace proe {

// A selection's content: the item, its component path, and what a pick or ray adds. The owner
// is kept by name as well, so that a selection read from a file finds its model once it is in
// session.
struct selectionS {
  ProModelitem item{PRO_TYPE_UNUSED, -1, nullptr};
  std::u16string ownerName;
  ProMdlType ownerType = PRO_MDL_UNUSED;
  bool hasPath = false;
  ProAsmcomppath path{};
  std::u16string pathOwnerName;
  bool hasPoint = false;
  double point[3]{};
  bool hasUv = false;
  double uv[2]{};
  double depth = 0;
};

// An element's value.
struct valueS {
  ProValueDataType type = PRO_VALUE_UNUSED;
  int i = 0;
  double d = 0;
  void* p = nullptr;
  // A pointer to a model read from a file: the model's name and type, found once it is in session.
  std::u16string model;
  ProMdlType modelType = PRO_MDL_UNUSED;
  std::u16string w;
  selectionS r;
  double m[4][4] = {};
};

// An element tree kept flat: rows in tree order, each one level below its parent row.
struct rowS {
  int level = 0;
  ProElemId id = 0;
  valueS value;
};

// What a geometry item is, in its model's coordinates (proeDatums.cpp, proeGeometry.cpp): a
// coordinate system, an axis from ends[0] to ends[1], a datum point at ends[0], a face (its
// orientation flag in face.outward; its contours as lists of edge ids) or an edge between two
// faces; none for an item a file gives without geometry.
struct shapeS {
  enum kindE { none, csys, axis, point, surfaceItem, edgeItem };
  kindE kind = none;
  cadauto::frameS frame;
  cadauto::vec3T ends[2]{};
  cadauto::faceS face;
  std::vector<std::vector<int>> contours;
  cadauto::edgeS edge;
  int faces[2]{0, 0};
};

struct geomitemS {
  int type = PRO_SURFACE;
  int id = 0;
  std::u16string name;
  // A dimension's value (proeDimensions.cpp), when its model file gives one.
  bool hasValue = false;
  double value = 0;
  shapeS shape;
};

// An assembly constraint of a component (proeAssembly.cpp): its type, offset, and the references
// in the assembly and on the component with their sides.
struct constraintS {
  int type = 0;
  double offset = 0;
  bool hasAsmReference = false, hasCompReference = false;
  selectionS asmReference, compReference;
  int asmSide = 0, compSide = 0;
};

// What a component feature (type 1000) adds: its placement in the assembly and its constraints.
struct componentS {
  cadauto::frameS placement;
  std::vector<constraintS> constraints;
};

// What a feature placed from a UDF file keeps (proeUdf.cpp): the file, the references by prompt
// and the values of the variable dimensions.
struct udfRecordS {
  std::u16string file;
  // The instance name the placement gave; empty: none.
  std::u16string instance;
  std::vector<std::pair<std::u16string, selectionS>> references;
  std::vector<std::pair<std::u16string, double>> values;
};

// A feature of a part or an assembly, in the model's feature order.
struct featureS {
  int id = 0;
  ProFeattype type = 0;
  std::u16string name;
  ProFeatStatus status = PRO_FEAT_ACTIVE;
  int flags = 0;
  bool incomplete = false;
  bool hidden = false;
  bool readonly = false;
  std::vector<rowS> tree;
  // The sketches a sketched feature was made from.
  std::vector<selectionS> sections;
  std::vector<geomitemS> geometry;
  // A component's placement and constraints (proeAssembly.cpp).
  componentS component;
  // Placed from a UDF file when udf.file is not empty (proeUdf.cpp).
  udfRecordS udf;
};

struct groupS {
  int id = 0;
  std::u16string name;
  std::vector<int> members;
};

struct patternS {
  int id = 0;
  ProPatternClass patternClass = PRO_FEAT_PATTERN;
  int leader = 0;
  // The features patterned (the leader's group for a group pattern) and the copies made.
  std::vector<int> originals;
  std::vector<int> members;
  std::vector<rowS> tree;
};

// A section's entity (proeSections.cpp): its type (2 line, 3 centre line, 4 arc, 5 circle, 6
// coordinate-system point, or a projection), its numbers as its record gives them, and whether it
// is construction geometry.
struct sectionEntityS {
  int id = 0;
  int type = 0;
  bool projected = false;
  selectionS reference;
  bool construction = false;
  double values[5]{};
};

// A section (a model of type 11): its accuracy and its entities in the order they were added.
struct sectionS {
  double epsilon = 1e-6;
  std::vector<sectionEntityS> entities;
  int nextId = 1;
};

// A drawing's detail items (proeDrawings.cpp): entities of a curve (2 line: 6 numbers, the ends;
// 3 arc: 12 numbers, vector 1, vector 2, origin, start, end, radius) with font and colour, symbol
// definitions (path, height type, free attachments at points) holding entities, and instances
// of a definition at a point; its sheets and the transformation every sheet has.
struct dtlEntityS {
  int id = 0;
  int curve = 0;
  std::vector<double> values;
  std::u16string font;
  int colorMethod = 0, color = 0;
};
struct symdefS {
  int id = 0;
  std::u16string path;
  int heightType = 1;
  std::vector<std::vector<double>> attachments;
  std::vector<dtlEntityS> entities;
};
struct syminstS {
  int id = 0;
  int definition = 0;
  int attachType = 0;
  double at[3]{};
  bool shown = false;
};
// A drawing table retrieved into a drawing (proeDrawingTables.cpp): the name, folder and version
// it was asked for and its position.
struct dwgtableS {
  int id = 0;
  std::u16string name;
  std::u16string folder;
  int version = 0;
  double at[3]{};
};
struct drawingS {
  int sheets = 1;
  double sheetMatrix[16]{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<symdefS> definitions;
  std::vector<syminstS> instances;
  std::vector<dwgtableS> tables;
  int nextId = 1;
};

// A note of a solid (proeNotes.cpp): its text lines and, once placed, the selections it is
// attached to (each with its attachment type), the free position of its text and whether it shows.
struct noteS {
  int id = 0;
  std::vector<std::u16string> lines;
  bool placed = false;
  std::vector<std::pair<selectionS, int>> attachments;
  double free[3]{};
  bool displayed = false;
};
// A property of a material: a number or a text.
struct materialPropertyS {
  std::u16string name;
  bool isText = false;
  double number = 0;
  std::u16string text;
};
// A part's material (proeMaterial.cpp): its name and properties as its file gave them.
struct materialS {
  std::u16string name;
  std::vector<materialPropertyS> properties;
};
// The surface appearance of the model (type 69, id -1) or of one face (type 2, its surface id).
struct surfacePropsS {
  int type = 0;
  int id = 0;
  ProSurfaceProperties properties{};
};
// A part's materials (material items, ids their place from 1), its current material (0: none) and
// the surface appearance its model and faces were given.
struct appearanceS {
  std::vector<materialS> materials;
  int current = 0;
  std::vector<surfacePropsS> surfaces;
};

// Where a solid's geometry items are, by item id: the feature's and the item's place, in feature
// order (a file may give one id twice). Built by geomitemIn when first asked after the features or
// their geometry changed; whatever adds, removes, moves or renumbers them calls geometryChanged.
struct geomIndexS {
  bool built = false;
  std::unordered_map<int, std::vector<std::pair<size_t, size_t>>> byId;
};

// Where a solid's features and patterns are, by id, and the patterns each feature belongs to, in
// pattern order (proeFeatures.cpp). A feature place is checked against the feature it names, and
// the feature places are built again when one is wrong or an id is missing while features were
// added or removed since. The pattern places are built when first asked after the patterns
// changed: whatever adds or removes patterns or changes their lists calls patternsChanged (the
// count of patterns is checked as well).
struct featureIndexS {
  struct membershipS {
    size_t pattern = 0;  // the pattern's place
    size_t at = 0;       // the feature's place in its originals or members
    bool original = false;
  };
  bool featuresBuilt = false;
  int featuresNextId = 0;
  size_t featureCount = 0;
  std::unordered_map<int, size_t> features;
  bool patternsBuilt = false;
  size_t patternCount = 0;
  std::unordered_map<int, size_t> patterns;
  std::unordered_map<int, std::vector<membershipS>> memberships;
};

// The features, groups and patterns of a solid; items take their ids from one counter.
// A solid's accuracy (ProSolidAccuracyGet/Set): its type (1 relative, 2 absolute) and value; kept
// in the model file once set.
struct accuracyS {
  bool set = false;
  int type = 1;
  double value = 0.01;
};

struct solidS {
  accuracyS accuracy;
  std::vector<featureS> features;
  std::vector<groupS> groups;
  std::vector<patternS> patterns;
  int nextId = 1;
  geomIndexS geometryIndex;
  // Its notes (proeNotes.cpp).
  std::vector<noteS> notes;
  featureIndexS featureIndex;
};

// A parameter of a model item (proeParameters.cpp): its owner (item type and id; the model's own
// item by its type, id -1), name, value, the value before its last set, and designation.
struct parameterValueS {
  int type = PRO_PARAM_DOUBLE;
  double d = 0;
  int i = 0;
  std::u16string s;
  bool operator==(const parameterValueS&) const = default;
};
struct parameterS {
  int ownerType = 0;
  int ownerId = -1;
  std::u16string name;
  parameterValueS value;
  bool hasPrevious = false;
  parameterValueS previous;
  bool designated = false;
};

}  // namespace proe

namespace proe {
// A family table (proeFamtable.cpp): columns (a type, 1 a dimension, 2 a parameter, and a name)
// and instances (a name and one value per column, in column order).
struct famColumnS {
  int type = 0;
  std::u16string name;
};
struct famInstanceS {
  std::u16string name;
  std::vector<parameterValueS> values;
};
struct famtableS {
  std::vector<famColumnS> columns;
  std::vector<famInstanceS> instances;
};
}  // namespace proe

// A model in session.
struct proMdlS {
  std::u16string name;
  ProMdlType type = PRO_MDL_PART;
  // The folder it was retrieved from or last saved into, ended by "/"; empty: none yet.
  std::string folder;
  // The version of its file in that folder; 0: never in a file.
  int version = 0;
  bool skeleton = false;
  // The principal unit system (proeUnits.cpp).
  std::u16string units = u"mmKs";
  // The session's item id of the model, from 1 in the order models came into the session.
  int id = 0;
  // An assembly's skeleton model; null: none.
  proMdlS* skeletonModel = nullptr;
  // The flags of the last regeneration and how many there were.
  int regenerations = 0;
  int regenerateFlags = 0;
  bool erased = false;
  // Its layers and external data (proeModelData.cpp).
  proe::modelDataS data;
  // A part's or an assembly's features.
  proe::solidS solid;
  // A section's entities (proeSections.cpp).
  proe::sectionS section;
  // A part's materials and the surface appearance of the model and its faces (proeMaterial.cpp).
  proe::appearanceS appearance;
  // A drawing's sheets and detail items (proeDrawings.cpp).
  proe::drawingS drawing;
  // The parameters of its items in creation order (proeParameters.cpp).
  std::vector<proe::parameterS> parameters;
  // Its family table, and for an instance model the generic it was made from (proeFamtable.cpp).
  proe::famtableS famtable;
  proMdlS* generic = nullptr;
  // Its content (modelText) when it was last retrieved from or saved to a file; empty: never
  // (ProMdlModificationVerify, proeInteractive.cpp).
  std::string savedText;
};

// The handle of a geometry item (ProCsys, ProSurface, ...): the model, the item's type and id, and
// for a contour its place among its face's contours (proeDatums.cpp).
struct proGeomHandleS {
  proMdlS* model = nullptr;
  int type = 0;
  int id = 0;
  int index = 0;
};

namespace proe {

// UTF-8 and wide texts.
std::string utf8(std::u16string_view text);
std::u16string wide(std::string_view text);
// A toolkit argument: null reads as empty.
std::u16string wideArgument(const char16_t* text);
// Copies text with its terminator into a buffer of capacity units; PRO_TK_LINE_TOO_LONG when it
// does not fit (the buffer then holds the empty text).
ProError copyOut(std::u16string_view text, char16_t* buffer, size_t capacity);
// Without regard to case (ASCII letters).
bool sameText(std::u16string_view a, std::u16string_view b);

// The file extension of a model type ("prt"), empty for another type.
std::u16string extensionOf(ProMdlType type);
// The type of an extension (any case); PRO_MDL_UNUSED for another.
ProMdlType typeOfExtension(std::u16string_view extension);

// What features created or redefined from then on answer (proeControl.h): the first outcome of
// the feature's type (0: any type) applies.
struct featureOutcomeS {
  int type = 0;
  ProFeatStatus status = PRO_FEAT_ACTIVE;
  int flags = 0;
  bool incomplete = false;
  bool hidden = false;
};

// Sketched features of the type (0: any) made from then on are valid only at a model accuracy
// value at most limit (proeControl.h): above it ProFeatureSketchedCreate refuses them (status 0)
// or makes them with the feature status given.
struct accuracyRuleS {
  int type = 0;
  double limit = 0;
  ProFeatStatus status = PRO_FEAT_ACTIVE;
};

class standinC {
 public:
  // The one stand-in of the process; its control file is read at the first call.
  static standinC& get();

  std::recursive_mutex& lock() { return lock_; }
  IMetaTreeApi* store();

  // Runs one toolkit call: journaled as "function(arguments) = status outputs"; an injected
  // failure answers its status without running body. A refused control file fails every call.
  ProError call(const std::string& function, const std::string& arguments,
                const std::function<ProError(std::string& outputs)>& body);

  // Journal texts of arguments: a string quoted; a model by its name and type; a path below
  // the root relative to it.
  std::string text(std::u16string_view value) const;
  std::string model(ProMdl model) const;
  std::string path(const std::string& value) const;

  // The control (proeControl.h).
  void reset();
  void addRule(const std::string& function, int call, ProError status);
  bool writeJournal(const std::string& path, std::string& error);
  bool readControlFile(const std::string& path, std::string& error);
  void setRoot(std::string folder);
  void setTimeScale(double scale);
  double timeScale() const;
  void addFeatureOutcome(const featureOutcomeS& outcome);
  const featureOutcomeS* featureOutcome(int type) const;
  void addAccuracyRule(const accuracyRuleS& rule);
  // The first rule of the type (or of any type); null when none.
  const accuracyRuleS* accuracyRule(int type) const;

  // Journal texts of items, element paths and selections.
  std::string item(const ProModelitem* item) const;

  // The session.
  std::string workingDirectory() const { return workingDirectory_; }
  void setWorkingDirectory(std::string folder) { workingDirectory_ = std::move(folder); }
  // Its configuration options and default layers (proeModelData.cpp).
  sessionSettingsS& settings() { return settings_; }
  // The live model of the handle; null for a null, erased or foreign handle.
  proMdlS* live(ProMdl model) const;
  proMdlS* find(std::u16string_view name, ProMdlType type) const;
  proMdlS* add(std::unique_ptr<proMdlS> model);
  void erase(proMdlS* model);
  std::vector<proMdlS*> models() const;
  // Erases every model (a session handed back or ended).
  void eraseAll();

  ~standinC();

 private:
  standinC();
  bool start();

  mutable std::recursive_mutex lock_;
  calljournal::callJournalT<int32_t> journal_;
  bool journalOn_ = true;
  std::string journalFile_;
  std::string root_;
  double timeScale_ = 1.0;
  std::vector<featureOutcomeS> featureOutcomes_;
  std::vector<accuracyRuleS> accuracyRules_;
  bool started_ = false;
  bool startedWell_ = true;
  IMetaTreeApi* store_ = nullptr;
  std::string workingDirectory_;
  sessionSettingsS settings_;
  // Every model the session had, erased ones kept so that their handles are never reused.
  std::vector<std::unique_ptr<proMdlS>> models_;
  int nextId_ = 1;
};

// The tree store's navigation as the stand-in's readers use it: a node's key ("" for none),
// first child and next sibling (null for none).
std::string keyOf(IMetaTreeApi& store, metaTreePtrT node);
metaTreePtrT firstOf(IMetaTreeApi& store, metaTreePtrT node);
metaTreePtrT nextOf(IMetaTreeApi& store, metaTreePtrT node);

// Model files <folder>/<name>.<ext>.<version> (proeModelFile.cpp).
// The versions of the model's files in the folder, highest last.
std::vector<int> fileVersions(const std::string& folder, std::u16string_view name, ProMdlType type);
std::string modelFilePath(const std::string& folder, std::u16string_view name, ProMdlType type, int version);
// Reads the file into model (its name, type, folder and version are the caller's); false with a
// message naming the element.
bool readModelFile(IMetaTreeApi& store, const std::string& path, proMdlS& model, std::string& error);
// Writes the model whole (beside the target, renamed over it); false with a message.
bool writeModelFile(IMetaTreeApi& store, const std::string& path, const proMdlS& model, std::string& error);
// The model's content as its file keeps it, in one line; empty when it cannot be built.
std::string modelText(IMetaTreeApi& store, const proMdlS& model);

// A toolkit array of n_objs objects, not journaled, for the stand-in's own answers (proeBasics.cpp).
ProError arrayAlloc(int n_objs, int obj_size, int reallocation_size, ProArray* p_array);
// A toolkit array of copies of the objects; the same rules.
template <class T>
ProError arrayOf(const std::vector<T>& objects, T** p_array) {
  ProArray array = nullptr;
  const ProError status = arrayAlloc(static_cast<int>(objects.size()), sizeof(T), 1, &array);
  if (status != PRO_TK_NO_ERROR) return status;
  std::copy(objects.begin(), objects.end(), static_cast<T*>(array));
  *p_array = static_cast<T*>(array);
  return PRO_TK_NO_ERROR;
}
int arraySize(ProArray array);
ProError arrayFree(ProArray array);

// Waits until done answers true, for at most clockSeconds of the stand-in's clock; false when
// the time ran out (proeConnection.cpp).
bool waitFor(double clockSeconds, const std::function<bool()>& done);
// The connection's end at reset: unlocked, not connected.
void dropConnection();

// Element trees, values, paths and selections (proeElements.cpp); the handles live until they
// are freed or the session resets.
// Frees every handle at reset.
void resetHandles();
// A tree of rows as a new element tree (a handle the caller frees); null for no rows.
ProElement treeOf(const std::vector<rowS>& rows);
// The rows of a live tree; false for a handle that is none.
bool rowsOf(ProElement tree, std::vector<rowS>& rows);
// Journal texts of an element ("ELEMENT(id)") and a selection ("SELECTION(type id "owner")").
std::string elementText(ProElement element);
std::string selectionText(ProSelection selection);
// A live selection's content; null for a handle that is none.
const selectionS* selectionOf(ProSelection selection);
ProSelection newSelection(const selectionS& content);
// The live model a selection's item belongs to (found by name once it is in session), or null.
proMdlS* ownerOf(const selectionS& selection);
// The top assembly of a selection's path, found by name as the owner is.
proMdlS* pathOwnerOf(const selectionS& selection);
// The model a pointer value names, or the pointer as it was set.
void* pointerOf(const valueS& value);
// A selection of the item (its owner's name kept).
selectionS selectionFor(const ProModelitem& item, const ProAsmcomppath* path);
// A value handle the session keeps for the caller.
ProValue newValue(const valueS& content);
// The value at the path (null: the root) of a tree kept as rows; -2 for a path that is none, -4
// when the tree has no such element or the element no value.
ProError valueAtPath(const std::vector<rowS>& rows, ProElempath path, valueS& out);
// Drops the legacy pattern records at reset (proeFeatures.cpp).
void resetFeatureRecords();
// The control's feature of a type, as ProFeatureCreate makes one from a tree holding only the
// type (proeFeatures.cpp).
ProError addFeatureOfType(ProMdl model, ProFeattype type, ProFeature* p_feature);
// A feature made by the caller at the end of the model, as ProFeatureCreate adds one
// (proeFeatures.cpp), for a caller that already holds the session's lock: false when the geometry
// refuses its tree.
bool addMadeFeature(proMdlS& owner, featureS feature, ProFeature* p_feature);
// The live model of the current window, or null (proeWindows.cpp).
proMdlS* currentModel(const standinC& standin);
// The windows and the PDM server (proeWindows.cpp): none at reset; an empty server sets none.
void resetDisplay();
void setServer(std::u16string server, std::u16string workspace);
bool serverActive();
// The PDM server (proeServer.cpp): the control's aliases and objects, none at reset.
void resetServer();
void setServerAlias(const std::u16string& alias, std::u16string url, std::u16string workspace,
                    std::u16string context, std::u16string location);
void setServerObject(const std::u16string& alias, const std::u16string& workspace, const std::u16string& name,
                     int checkedOut, int modified);
void setServerConflicts(const std::u16string& name, std::u16string description);
// Whether the item still exists: a model, a feature, group or pattern, or a feature's geometry.
bool itemExists(const ProModelitem& item);

// Model file fields of parts and assemblies (proeModelFile.cpp), also used by the session state.
bool readSolidFields(IMetaTreeApi& store, metaTreePtrT first, proMdlS& model, std::string& error);
bool writeSolidFields(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model);

// Datum geometry (proeDatums.cpp).
// The geometry items of datum features made from their trees (979, 926, 931): false, with the
// refused element in the list, when the references have geometry that places nothing (parallel
// planes, one point twice). References without geometry leave the feature without geometry items.
bool makeDatumGeometry(proMdlS& model, featureS& feature, ProErrorlist* errors);
// The geometry item a live handle names, its feature and its model; null for a handle that is
// none, an item that is gone or one of another type (PRO_TYPE_UNUSED: any).
geomitemS* itemOfHandle(proGeomHandleS* handle, int type, proMdlS** model = nullptr,
                        featureS** feature = nullptr);
// The handle of a model's geometry item (one per item), or of a face's contour (the type
// contourHandleType, the face's id and the contour's place).
constexpr int contourHandleType = 92;
proGeomHandleS* geomHandleOf(proMdlS& model, int type, int id, int index = 0);
// A journaled call on the geometry item a handle names (the face of a contour); -2 for none.
ProError onGeomHandle(const char* function, proGeomHandleS* handle, int type,
                      const std::function<ProError(proMdlS&, featureS&, geomitemS&, std::string&)>& body);
// The handle of the solid's item of the type and id (-4 for none); the item of a handle in the
// solid, and the handle of an item.
ProError initGeomHandle(const char* function, ProSolid solid, int type, int id, proGeomHandleS** p_handle);
ProError geomHandleToItem(const char* function, ProSolid solid, proGeomHandleS* handle, int type,
                          ProGeomitem* p_item);
ProError itemToGeomHandle(const char* function, const ProGeomitem* item, int type, proGeomHandleS** p_handle);
// The geometry item of the model with the type and id (any type for PRO_TYPE_UNUSED), the first in
// feature order, and its feature; null for none.
geomitemS* geomitemIn(proMdlS& model, int type, int id, featureS** feature = nullptr);
// Drops the solid's index of geometry items: its features or their geometry changed.
void geometryChanged(solidS& solid);
// The shape of a selection's item in the coordinates of its path's top assembly (the owner's
// without a path); false when the item is gone or has no geometry.
bool shapeOfSelection(const selectionS& selection, shapeS& out);
// Component features (proeAssembly.cpp): a component made from its tree (element 612 the model,
// 605 the constraints) is placed by them; false with the refused element when they cannot be met.
bool placeComponent(proMdlS& model, featureS& feature, ProErrorlist* errors);
// The model a component's tree names (element 612), when it is in session; else null.
proMdlS* memberOf(const featureS& component);
// The members of an assembly read from its file, retrieved when they are not in session.
void retrieveMembers(proMdlS& assembly);
// A component's fields in model files, after its tree: COMPONENT( PLACEMENT(...) CONSTRAINT(...) ).
bool readComponent(IMetaTreeApi& store, metaTreePtrT node, featureS& feature,
                   const std::function<bool(metaTreePtrT, selectionS&)>& selection, std::string& error);
bool writeComponent(IMetaTreeApi& store, metaTreePtrT element, const featureS& feature,
                    const std::function<void(metaTreePtrT, const selectionS&)>& selection);
// The point of a planar face at signed distances from two references in it: from a line edge
// positive on the side of the face's normal x (end - start), from a plane along its normal; false
// when they do not fix one point.
bool pointAtDistances(const shapeS& plane, const shapeS* references[2], const double distances[2],
                      cadauto::vec3T& out);
// The placement of a selection's path: from the item's model into the path's top assembly (the
// identity without a path or components); false when a component of the path is gone
// (proeAssembly.cpp).
bool placementOfPath(const selectionS& selection, cadauto::frameS& out);
// The shape placed by a frame: points mapped, directions turned.
shapeS transformed(const shapeS& shape, const cadauto::frameS& by);
// A new block of geometry data of the item type, handed to the caller; the parts asked for point
// into it.
ProGeomitemdata* newGeomitemdata(int type, ProCurvedata** curve, ProSurfacedata** surface,
                                 ProCsysdata** csys);
// The numbers below a node (integers or not, all finite): true when there are count of them.
bool numbersOf(IMetaTreeApi& store, metaTreePtrT node, size_t count, std::vector<double>& out);
// The model file's geometry of an item: read from the elements after its name (first onwards),
// written after it.
bool readShape(IMetaTreeApi& store, metaTreePtrT first, shapeS& out, std::string& error);
bool writeShape(IMetaTreeApi& store, metaTreePtrT element, const shapeS& shape);

// The shortest text that reads back as the number (proeSections.cpp), for journal texts.
std::string numberText(double value);

// User-defined features (proeUdf.cpp): a feature's UDF record in model files, after its tree and
// component: UDF( FILE("name") REFERENCE("prompt" SELECTION(...)) VARDIM("name" value) ).
bool readUdfRecord(IMetaTreeApi& store, metaTreePtrT node, featureS& feature,
                   const std::function<bool(metaTreePtrT, selectionS&)>& selection, std::string& error);
bool writeUdfRecord(IMetaTreeApi& store, metaTreePtrT element, const featureS& feature,
                    const std::function<void(metaTreePtrT, const selectionS&)>& selection);
// Whether the file is a UDF file the stand-in places; false with the message naming what it refuses.
bool checkUdfFile(IMetaTreeApi& store, const std::string& path, std::string& error);

// Whether the feature's faces and edges are part of the body: an active feature that is no
// component, hole, datum plane, axis, point or coordinate system (proeBodies.cpp).
bool bodyFeature(const featureS& feature);
// A drawing's fields in model files (proeDrawings.cpp), each optional, after the common ones:
//   SHEETS(n) SHEETTRF(16 numbers) SYMDEF( ID(i) PATH("p") HEIGHT(t) ATTACH(x y z) ...
//   ENTITY( ID(i) CURVE(t numbers) FONT("f") COLOR(m v) ) ... ) ... SYMINST( ID(i) DEF(i) TYPE(t)
//   AT(x y z) [SHOWN] ) ... DWGTABLE( ID(i) NAME("n") FOLDER("f") VERSION(v) AT(x y z) ) ...
bool readDrawingFields(IMetaTreeApi& store, metaTreePtrT first, proMdlS& model, std::string& error);
bool writeDrawingFields(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model);
// The faces of the body (components' included) placed by the frame (proeBodies.cpp).
std::vector<cadauto::faceS> bodyFaces(proMdlS& model, const cadauto::frameS& by);

// Notes (proeNotes.cpp) in model files, after the patterns: NOTE( ID(n) TEXT("line" ...)
// [ATTACH( SELECTION(...) TYPE(t) [POINT(x y z)] [UV(u v)] ) ... FREE(x y z)] [DISPLAYED] ).
bool readNote(IMetaTreeApi& store, metaTreePtrT node, noteS& note,
              const std::function<bool(metaTreePtrT, selectionS&)>& selection, std::string& error);
bool writeNote(IMetaTreeApi& store, metaTreePtrT element, const noteS& note,
               const std::function<void(metaTreePtrT, const selectionS&)>& selection);

// Materials and surface appearance (proeMaterial.cpp): the name of a part's material item (null
// for none) and the id of its material of a name (any case; 0 for none); the fields in model files
// and the session state after EXTDATA, each optional, read from field onwards (left at the first
// field that is none of them) and appended:
//   MATERIAL( NAME("steel") PROPERTY("MASS_DENSITY" 7.85e-09) ... ) ...  CURRENTMATERIAL("steel")
//   SURFACEPROPS(type id ambient diffuse highlite shininess hr hg hb reflection transparency r g b) ...
std::u16string* materialNameOf(proMdlS& model, int id);
int materialIdOf(const proMdlS& model, std::u16string_view name);
bool readAppearance(IMetaTreeApi& store, metaTreePtrT& field, proMdlS& model, std::string& error);
bool writeAppearance(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model);
// Whether the file is a material file the stand-in reads; false with the message naming what it refuses.
bool checkMaterialFile(IMetaTreeApi& store, const std::string& path, std::string& error);

// Units (proeUnits.cpp): whether a unit system of that name exists.
bool knownUnitSystem(std::u16string_view name);

}  // namespace proe

namespace proe {
// Flat surfaces (proeFlatSurface.cpp): a new feature of type 942 whose first section is a sketch
// feature with at least three datum points in one plane gets one planar face bounded by the loop
// through them, in their order, and one quilt.
void makeFlatSurfaceGeometry(proMdlS& owner, featureS& feature);
}  // namespace proe

namespace proe {
// Whether the session has the window (proeWindows.cpp).
bool windowExists(int window);
// The user side of the session (proeUser.cpp): the text folder, the menu answers and mouse picks
// the control queues, the loaded macros; none at reset.
void resetUser();
void setApplTextPath(const char* folder);
void addMenuAnswer(const char* choice);
void addMousePick(ProMouseButton button, double x, double y, double z);
// The placement dialog (proePlacementDialog.cpp): whether the user places the component; the user
// of a fresh session does.
void resetPlacementDialog();
void setPlacementDialog(int32_t placed);
// The next component placed from its tree lies shifted by delta in one value of its placement
// (row 0 to 3, column 0 to 2); a reset drops a pending shift (proeAssembly.cpp).
void resetPlacementOffset();
void offsetNextPlacement(int32_t row, int32_t column, double delta);
// The selections (references too) and the element trees (elements without a parent) the session
// has handed out and not yet freed (proeElements.cpp).
int32_t liveSelections();
int32_t liveElementTrees();
// The user's selections the control queues (proeInteractive.cpp), none at reset, and further
// values of a configuration option.
void resetSelect();
// The session's mode the control set (proeDrawingTables.cpp; negative: the current window's).
void setMode(int32_t mode);
void resetMode();
void addSelectAnswer(const ProModelitem* items, int32_t count);
void addOptionValue(const char* name, const char* value);
}  // namespace proe

namespace proe {
// Datum planes and sketch features (proeSketchPlanes.cpp). A datum plane's tree places its face:
// normal to an axis of a coordinate system at an offset from its origin, or parallel to a planar
// face at an offset along its normal, flipped by element 3123; a tree without a reference that has
// geometry places nothing, a reference of another kind or an axis number outside 1 to 3 is
// refused (the element in refusedAt).
enum class datumPlaneE { placed, unplaced, refused };
datumPlaneE datumPlaneOf(const std::vector<rowS>& rows, shapeS& out, ProElemId& refusedAt);
// A new sketch feature (type 949) whose tree has the setup element 447 without a section gets a
// new section in session as the pointer value of element 458, the setup's first child.
void makeSketchSection(featureS& feature);
// The creation options of the last feature created or redefined (proeFeatures.cpp).
void keepCreationOptions(const ProFeatureCreateOptions* options, int count);
int32_t lastCreationOptions(int32_t* options, int32_t max);
}  // namespace proe

namespace proe {
// Parameters (proeParameters.cpp) in model files and the session state, after the appearance, each
// optional, read from field onwards (left at the first field that is none) and appended:
//   PARAMETER( OWNER(type id) NAME("D") VALUE(50 2.5) PREVIOUS(51 "text") DESIGNATED ) ...
bool readParameters(IMetaTreeApi& store, metaTreePtrT& field, proMdlS& model, std::string& error);
bool writeParameters(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model);
// The family table after the parameters, optional (a value's type 50 to 54, 54 a note id):
//   FAMTABLE( COLUMN(1 "d0") COLUMN(2 "MATERIAL") INSTANCE("B-10" VALUE(50 10.0) VALUE(51 "x")) )
bool readFamtable(IMetaTreeApi& store, metaTreePtrT& field, proMdlS& model, std::string& error);
bool writeFamtable(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model);
}  // namespace proe
