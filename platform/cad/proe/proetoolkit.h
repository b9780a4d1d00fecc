// The toolkit's calls as the generator programs use them, answered by the stand-in session
// (TOOLKIT.md beside this file lists every function and what it does). A program links the
// static library proetoolkit; calls made after a connection run on the connected session's
// state. Every function answers a status (ProError): 0 done, outputs filled.
#pragma once

#include <cstdint>

extern "C" {

typedef int ProError;
enum ProErrors {
  PRO_TK_NO_ERROR = 0,
  PRO_TK_GENERAL_ERROR = -1,
  PRO_TK_BAD_INPUTS = -2,
  PRO_TK_USER_ABORT = -3,
  PRO_TK_E_NOT_FOUND = -4,
  PRO_TK_CONTINUE = -7,
  PRO_TK_NOT_EXIST = -23,
  PRO_TK_NOT_VALID = -26,
  PRO_TK_EMPTY = -45,
  // The stand-in's own: a model file that cannot be read or written (named on standard error).
  PRO_TK_BAD_FILE = -60,
  // The stand-in's own: a name or path that does not fit its buffer.
  PRO_TK_LINE_TOO_LONG = -61,
};

typedef int ProBoolean;
enum { PRO_B_FALSE = 0, PRO_B_TRUE = 1 };

typedef int ProMdlType;
enum {
  PRO_MDL_UNUSED = -1,
  PRO_MDL_ASSEMBLY = 1,
  PRO_MDL_PART = 2,
  PRO_MDL_DRAWING = 4,
  PRO_MDL_2DSECTION = 11,
};

// Wide text buffers, terminator included.
typedef char16_t ProName[32];
typedef char16_t ProLine[81];
typedef char16_t ProFileName[40];
typedef char16_t ProPath[260];
// The file extension of a model type ("prt").
typedef char16_t ProType[32];

// Matrices of row vectors: rows X, Y, Z and the origin, a point p maps to p * M.
typedef double ProVector[3];
typedef double ProPoint3d[3];
typedef double ProMatrix[4][4];

// Models in session; opaque. A handle stays valid until its model is erased.
typedef struct proMdlS* ProMdl;
typedef ProMdl ProSolid;
typedef ProMdl ProPart;
typedef ProMdl ProAssembly;

// Item records, copied by value: item type, item id, owner model.
typedef struct {
  int type;
  int id;
  ProMdl owner;
} ProModelitem;
typedef ProModelitem ProGeomitem;
typedef ProModelitem ProFeature;

// A model's data in session: the file it came from or goes to is
// <device>:<path><name>.<type>.<version> (the device and its colon only when there is one).
typedef struct {
  ProName name;
  ProType type;
  ProPath path;  // the folder, ended by "/"
  ProName device;
  int version;
} ProMdldata;

// Toolkit arrays: a block of objects of one size that the toolkit allocates, grows and frees.
typedef void* ProArray;
ProError ProArrayAlloc(int n_objs, int obj_size, int reallocation_size, ProArray* p_array);
ProError ProArraySizeGet(ProArray array, int* p_size);
ProError ProArrayObjectAdd(ProArray* p_array, int index, int n_objects, const void* p_object);
ProError ProArrayObjectRemove(ProArray* p_array, int index, int n_objects);
ProError ProArrayFree(ProArray* p_array);

// Rows x, y, z and origin into the matrix (each row's fourth value 0, the origin's 1).
ProError ProMatrixInit(const ProVector x, const ProVector y, const ProVector z, const ProPoint3d origin,
                       ProMatrix matrix);

// Releases a wide text the toolkit allocated for its caller.
ProError ProWstringFree(char16_t* text);

// The session's working directory (ended by "/") and its change; a folder that does not exist
// is refused.
ProError ProDirectoryCurrentGet(ProPath path);
ProError ProDirectoryChange(const char16_t* path);

// Splits "dir/name.ext.version" into the folder (ended by "/", empty without one), the name,
// the extension and the version (0 without one); the extension and the version may be null.
ProError ProFilenameParse(const char16_t* full_name, ProPath dir, ProName name, ProName extension,
                          int* version);

// Models in session.
ProError ProMdlInit(const char16_t* name, ProMdlType type, ProMdl* p_model);
ProError ProMdlRetrieve(const char16_t* name, ProMdlType type, ProMdl* p_model);
ProError ProMdlSave(ProMdl model);
ProError ProMdldataGet(ProMdl model, ProMdldata* p_data);
ProError ProMdlDataGet(ProMdl model, ProMdldata* p_data);
ProError ProMdlNameGet(ProMdl model, ProName name);
ProError ProMdlTypeGet(ProMdl model, ProMdlType* p_type);
ProError ProMdlCopy(ProMdl model, const char16_t* new_name, ProMdl* p_copy);
ProError ProMdlRename(ProMdl model, const char16_t* new_name);
// The model's file written into the folder of the data's path (relative: to the working
// directory) as the version one past any there; the model in session keeps its own file. The
// other fields of the data are not used.
ProError ProMdlBackup(ProMdl model, const ProMdldata* target);
// Every version of the model's file in its folder removed, and the model erased from session.
ProError ProMdlDelete(ProMdl model);
ProError ProMdlErase(ProMdl model);
ProError ProMdlEraseAll(ProMdl model);
ProError ProMdlEraseNotDisplayed();
ProError ProMdlIsSkeleton(ProMdl model, ProBoolean* p_is_skeleton);
ProError ProMdlToModelitem(ProMdl model, ProModelitem* p_item);
ProError ProModelitemMdlGet(const ProModelitem* item, ProMdl* p_model);
// The models in session of one type (PRO_MDL_UNUSED: all), in the order they came into the
// session; *p_models is a ProArray the caller frees.
ProError ProSessionMdlList(ProMdlType type, ProMdl** p_models, int* p_count);
ProError ProAsmSkeletonCreate(ProAssembly assembly, const char16_t* name, ProMdl model_template,
                              ProMdl* p_skeleton);
ProError ProAsmSkeletonGet(ProAssembly assembly, ProMdl* p_skeleton);
ProError ProSolidRegenerate(ProSolid solid, int flags);
// A part's or an assembly's accuracy: its type (relative or absolute) and its value, a smaller
// value being finer. A set writes both; the value must be above 0.
typedef int ProAccuracyType;
enum { PRO_ACCURACY_RELATIVE = 1, PRO_ACCURACY_ABSOLUTE = 2 };
ProError ProSolidAccuracyGet(ProSolid solid, ProAccuracyType* p_type, double* p_value);
ProError ProSolidAccuracySet(ProSolid solid, ProAccuracyType type, double value);

// Units: a unit is a scale of a reference unit; chains end at "in" (length) and "lbm" (mass).
typedef int ProUnitType;
enum { PRO_UNITTYPE_LENGTH = 0, PRO_UNITTYPE_MASS = 1 };
typedef struct {
  ProMdl owner;
  ProName name;
} ProUnitsystem;
typedef struct {
  ProMdl owner;
  ProName name;
  ProUnitType type;
} ProUnititem;
// One unit is scale reference units (plus offset).
typedef struct {
  double scale;
  double offset;
} ProUnitConversion;
ProError ProMdlPrincipalunitsystemGet(ProMdl model, ProUnitsystem* p_system);
ProError ProUnitsystemUnitGet(const ProUnitsystem* system, ProUnitType type, ProUnititem* p_unit);
ProError ProUnitConversionGet(const ProUnititem* unit, ProUnitConversion* p_conversion,
                              ProUnititem* p_reference);

// Item types of model items besides the model types (a model's own item has its model type).
typedef int ProType_item;
enum {
  PRO_TYPE_UNUSED = -1,
  PRO_FEATURE = 3,
  PRO_SURFACE = 5,
  PRO_EDGE = 6,
  PRO_QUILT = 57,
  PRO_POINT = 66,
  // The stand-in's own item types of groups and patterns.
  PRO_GROUP = 90,
  PRO_PATTERN = 91,
};

// Component paths: the top assembly and the chain of component ids below it.
enum { PRO_MAX_ASSEM_LEVEL = 25 };
typedef struct {
  ProSolid owner;
  int comp_id_table[PRO_MAX_ASSEM_LEVEL];
  int table_num;
} ProAsmcomppath;
typedef ProFeature ProAsmcomp;

// Element trees (TOOLKIT.md, "Element trees"): elements carry an id, a value or children; a
// path names an element by the ids from below the root downwards. All opaque.
typedef int ProElemId;
typedef struct proElementS* ProElement;
typedef struct proElempathS* ProElempath;
typedef struct proValueS* ProValue;
typedef struct proSelectionS* ProSelection;
// A reference is a selection kept by an element (ProSelectionToReference).
typedef struct proSelectionS* ProReference;
// Curve and surface collections; the element keeps the handle.
typedef struct proCollectionS* ProCollection;

typedef int ProValueDataType;
enum {
  PRO_VALUE_UNUSED = -1,
  PRO_VALUE_TYPE_INT = 1,
  PRO_VALUE_TYPE_DOUBLE = 2,
  PRO_VALUE_TYPE_POINTER = 3,
  PRO_VALUE_TYPE_WSTRING = 5,
  PRO_VALUE_TYPE_SELECTION = 6,
  // A placement matrix: the value points at 4 rows of 4 doubles, copied when the value is set.
  PRO_VALUE_TYPE_MATRIX = 7,
  // The stand-in's own: an element that holds a collection.
  PRO_VALUE_TYPE_COLLECTION = 10,
};
// A value: its type and what it holds; texts and selections handed out stay the value's.
typedef struct {
  ProValueDataType type;
  union {
    int i;
    double d;
    void* p;
    char16_t* w;
    ProSelection r;
    double (*m)[4];
  } v;
} ProValueData;

enum { PRO_ELEM_PATH_ITEM_TYPE_ID = 1 };
typedef struct {
  int type;  // PRO_ELEM_PATH_ITEM_TYPE_ID
  ProElemId elem_id;
} ProElempathItem;

// Element ids the stand-in reads.
enum {
  PRO_E_FEATURE_TREE = 386,
  PRO_E_FEATURE_TYPE = 387,
  PRO_E_COMPONENT_MODEL = 612,
  PRO_E_PATTERN_ROOT = 604,
  PRO_E_PAT_TABLE_INSTANCE = 892,
  PRO_E_PAT_DIR1_COUNT = 3134,
  PRO_E_PAT_DIR2_COUNT = 3136,
  PRO_E_STD_FEATURE_NAME = 1964,
};

ProError ProElementAlloc(ProElemId id, ProElement* p_element);
// Frees the element and everything below it (taken out of its parent first); nulls the handle.
ProError ProElementFree(ProElement* p_element);
ProError ProElementIdGet(ProElement element, ProElemId* p_id);
ProError ProElementIntegerSet(ProElement element, int value);
ProError ProElementDoubleSet(ProElement element, double value);
ProError ProElementCollectionSet(ProElement element, ProCollection collection);
ProError ProElementReferenceSet(ProElement element, ProReference reference);
// The element's own value: a change through ProValueDataSet changes the element.
ProError ProElementValueGet(ProElement element, ProValue* p_value);
ProError ProElementValueSet(ProElement element, ProValue value);
ProError ProValueAlloc(ProValue* p_value);
ProError ProValueDataGet(ProValue value, ProValueData* p_data);
ProError ProValueDataSet(ProValue value, const ProValueData* data);
ProError ProElempathAlloc(ProElempath* p_path);
ProError ProElempathDataSet(ProElempath path, const ProElempathItem* items, int count);
ProError ProElempathFree(ProElempath* p_path);
// path null: the element itself. Add takes the child (an element without a parent) as the last
// child of the element at path; Remove hands the element out (null: frees it).
ProError ProElemtreeElementAdd(ProElement tree, ProElempath path, ProElement child);
ProError ProElemtreeElementGet(ProElement tree, ProElempath path, ProElement* p_element);
ProError ProElemtreeElementRemove(ProElement tree, ProElempath path, ProElement* p_removed);

// Selections: an item (with a component path, or none), a picked point, surface parameters and
// a depth along a ray.
ProError ProSelectionAlloc(const ProAsmcomppath* path, const ProModelitem* item, ProSelection* p_selection);
ProError ProSelectionFree(ProSelection* p_selection);
ProError ProSelectionCopy(ProSelection selection, ProSelection* p_copy);
ProError ProSelectionSet(ProSelection selection, const ProAsmcomppath* path, const ProModelitem* item);
ProError ProSelectionModelitemGet(ProSelection selection, ProModelitem* p_item);
ProError ProSelectionAsmcomppathGet(ProSelection selection, ProAsmcomppath* p_path);
// 0 while the selection's item (and the models of its path) exist; else -26.
ProError ProSelectionVerify(ProSelection selection);
ProError ProSelectionDepthGet(ProSelection selection, double* p_depth);
ProError ProSelectionPoint3dSet(const ProPoint3d point, ProSelection selection);
ProError ProSelectionPoint3dGet(ProSelection selection, ProPoint3d point);
ProError ProSelectionUvParamSet(ProSelection selection, const double uv[2]);
ProError ProSelectionUvParamGet(ProSelection selection, double uv[2]);
ProError ProSelectionToReference(ProSelection selection, ProReference* p_reference);
ProError ProReferenceFree(ProReference reference);
// Frees a ProArray of selections and every selection in it.
ProError ProSelectionarrayFree(ProSelection* selections);

// Features (TOOLKIT.md, "Features").
typedef int ProFeattype;
typedef int ProFeatStatus;
enum { PRO_FEAT_ACTIVE = 0, PRO_FEAT_SUPPRESSED = 5, PRO_FEAT_FAILED = 6 };
enum { PRO_FEAT_STAT_FAILED_FLAG = 0x80 };
typedef int ProFeatureCreateOptions;
typedef int ProFeatureDeleteOptions;
enum { PRO_FEAT_DELETE_CLIP = 5 };
typedef int ProGroupStatus;
enum { PRO_GROUP_NONE = 0, PRO_GROUP_MEMBER = 1 };
typedef int ProPatternStatus;
enum { PRO_PATTERN_NONE = 0, PRO_PATTERN_LEADER = 1, PRO_PATTERN_MEMBER = 2 };
typedef int ProPatternClass;
enum { PRO_FEAT_PATTERN = 0, PRO_GROUP_PATTERN = 1 };
typedef ProModelitem ProGroup;
typedef ProModelitem ProPattern;
typedef void* ProAppData;

// A parameter is its owner item and its name (proetoolkitParameters.h); surface display properties are
// factors from 0 to 1 and the highlight colour as red, green and blue from 0 to 1. (Sections are section
// models, proetoolkitSections.h.)
typedef struct {
  ProModelitem owner;
  ProName id;
} ProParameter;
typedef struct {
  double ambient;
  double diffuse;
  double highlite;
  double shininess;
  double highlight_color[3];
  double reflection;
  double transparency;
  // The base colour, red, green and blue from 0 to 1.
  double color_rgb[3];
} ProSurfaceProperties;

// Why a tree was refused: the element and the status, at most 16 entries.
typedef struct {
  ProElemId elem_id;
  ProError error;
} ProFeatureError;
typedef struct {
  int error_number;
  ProFeatureError errors[16];
} ProErrorlist;

ProError ProFeatureCreate(ProSelection model, ProElement tree, const ProFeatureCreateOptions* options,
                          int n_options, ProFeature* p_feature, ProErrorlist* p_errors);
// sections: a ProArray of the selections of the sketches that bound the feature.
ProError ProFeatureSketchedCreate(ProSelection model, ProElement tree, const ProFeatureCreateOptions* options,
                                  int n_options, ProSelection* sections, ProFeature* p_feature,
                                  ProErrorlist* p_errors);
ProError ProFeatureRedefine(const ProAsmcomppath* path, ProFeature* feature, ProElement tree,
                            const ProFeatureCreateOptions* options, int n_options, ProErrorlist* p_errors);
// A deep copy of the feature's tree, the caller's to free.
ProError ProFeatureElemtreeCreate(const ProFeature* feature, ProElement* p_tree);
ProError ProFeatureElemValueGet(const ProFeature* feature, ProElempath path, ProValue* p_value);
ProError ProFeatureInit(ProSolid solid, int id, ProFeature* p_feature);
ProError ProFeatureTypeGet(const ProFeature* feature, ProFeattype* p_type);
ProError ProFeatureStatusGet(const ProFeature* feature, ProFeatStatus* p_status);
ProError ProFeatureStatusflagsGet(const ProFeature* feature, int* p_flags);
ProError ProFeatureIsIncomplete(const ProFeature* feature, ProBoolean* p_incomplete);
// A selection of the feature itself (no component path), the caller's to free.
ProError ProFeatureSelectionGet(const ProFeature* feature, ProSelection* p_selection);
ProError ProFeatureVisibilityGet(const ProFeature* feature, ProBoolean* p_visible);
ProError ProFeatureIsReadonly(const ProFeature* feature, ProBoolean* p_readonly);
ProError ProFeatureNumberGet(const ProFeature* feature, int* p_number);
// The ids of the features whose trees reference the feature or its geometry; a ProArray.
ProError ProFeatureChildrenGet(const ProFeature* feature, int** p_ids, int* p_count);
ProError ProFeatureDelete(ProSolid solid, const int* ids, int count, const ProFeatureDeleteOptions* options,
                          int n_options);
ProError ProFeatureSuppress(ProSolid solid, const int* ids, int count, const ProFeatureDeleteOptions* options,
                            int n_options);
// Moves the features (in their order) so that the first of them has the number.
ProError ProFeatureReorder(ProSolid solid, const int* ids, int count, int new_number);
ProError ProFeatureReadonlySet(const ProFeature* feature);
ProError ProFeatureGroupStatusGet(const ProFeature* feature, ProGroupStatus* p_status);

typedef ProError (*ProFeatureVisitAction)(ProFeature* feature, ProError status, ProAppData data);
typedef ProError (*ProFeatureFilterAction)(ProFeature* feature, ProAppData data);
typedef ProError (*ProGeomitemAction)(ProGeomitem* item, ProError status, ProAppData data);
typedef ProError (*ProGeomitemFilter)(ProGeomitem* item, ProAppData data);
// Visits in feature number order: a filter's -7 skips, another non-zero answer of the filter or
// the action ends the visit with that status.
ProError ProSolidFeatVisit(ProSolid solid, ProFeatureVisitAction action, ProFeatureFilterAction filter,
                           ProAppData data);
ProError ProFeatureGeomitemVisit(const ProFeature* feature, int item_type, ProGeomitemAction action,
                                 ProGeomitemFilter filter, ProAppData data);

// Groups and patterns.
ProError ProLocalGroupCreate(ProSolid solid, const int* ids, int count, const char16_t* name,
                             ProGroup* p_group);
// The group's features, a ProArray in the group's order.
ProError ProGroupFeaturesCollect(const ProGroup* group, ProFeature** p_features);
ProError ProGroupUngroup(const ProGroup* group);
ProError ProFeaturePatternStatusGet(const ProFeature* feature, ProPatternStatus* p_status);
ProError ProFeaturePatternGet(const ProFeature* feature, ProPatternClass pattern_class,
                              ProPattern* p_pattern);
ProError ProPatternLeaderGet(const ProPattern* pattern, ProFeature* p_leader);
ProError ProPatternElemtreeCreate(const ProFeature* feature, ProPatternClass pattern_class,
                                  ProElement* p_tree);
ProError ProPatternDelete(const ProPattern* pattern);
ProError ProPatternCreate(const ProFeature* leader, ProPatternClass pattern_class, ProElement tree);
// The legacy pattern query: the record of the pattern the feature belongs to, the leader's id
// first; null when it belongs to none. The record stays the stand-in's until the session resets.
typedef struct {
  int type;
  int count;
  int* ids;
} Pro_Pattern;
Pro_Pattern* proptn_get_pattern(ProSolid solid, int feature_id, int pattern_class);

// Model items.
ProError ProModelitemNameGet(const ProModelitem* item, ProName name);
// The name a feature or group gets when nothing names it ("FEATURE_<id>", "GROUP_<id>"); another
// item PRO_TK_E_NOT_FOUND.
ProError ProModelitemDefaultnameGet(const ProModelitem* item, ProName name);
ProError ProModelitemNameSet(const ProModelitem* item, const char16_t* name);
ProError ProModelitemByNameInit(ProMdl owner, int type, const char16_t* name, ProModelitem* p_item);

// The sample utilities.
// A row of an element table: a row of level n goes below the last row of level n - 1.
typedef struct {
  int level;
  ProElemId elem_id;
  ProValueData data;
} ProUtilElemtreeRow;
// base null: the first row (level 0) is the root; else the rows go below base (from level 1) and
// *p_tree is base.
ProError ProUtilElemtreeCreate(const ProUtilElemtreeRow* rows, int count, ProElement base,
                               ProElement* p_tree);
ProError ProUtilElemtreeElementGet(ProElement tree, const ProElempathItem* items, int count,
                                   ProElement* p_element);
// The feature's geometry items of the type, a ProArray; none -4.
ProError ProUtilCollectFeatureGeomitems(const ProFeature* feature, int item_type, ProGeomitem** p_items);
// The solid's features the filter keeps (null: all), a ProArray.
ProError ProUtilCollectSolidFeatures(ProSolid solid, ProFeatureFilterAction filter, ProFeature** p_features);
// 0 for a visible feature, else -7.
ProError ProUtilFeatvisFilterAction(ProFeature* feature, ProAppData data);
ProError ProUtilFindFeatureByName(ProSolid solid, const char16_t* name, ProFeature* p_feature);
// The assembly's component features (type 1000), a ProArray.
ProError ProUtilCollectAsmcomp(ProAssembly assembly, ProAsmcomp** p_components);

// Datum geometry (TOOLKIT.md, "Datum geometry"): coordinate systems, axes and datum points are
// geometry items of their features; their handles name an item of a model.
enum { PRO_AXIS = 21, PRO_CSYS = 25 };
typedef struct proGeomHandleS* ProCsys;
typedef struct proGeomHandleS* ProAxis;
typedef struct proGeomHandleS* ProPoint;
typedef struct proGeomHandleS* ProSurface;
typedef struct proGeomHandleS* ProEdge;
typedef struct proGeomHandleS* ProQuilt;
typedef struct proGeomHandleS* ProContour;

// Geometry data the stand-in hands out, the caller's until ProGeomitemdataFree.
typedef struct {
  ProVector x_vector, y_vector, z_vector;
  ProPoint3d origin;
} ProCsysdata;
// Curve types: 2 a line, 3 an arc (a circle: an arc of a whole turn).
enum { PRO_ENT_LINE = 2, PRO_ENT_ARC = 3 };
typedef struct {
  int type;
  ProPoint3d end1, end2;
} ProLinedata;
// An arc about origin in the plane of vector1 and vector2 from start_angle to end_angle (radians).
typedef struct {
  int type;
  ProVector vector1, vector2;
  ProPoint3d origin;
  double start_angle, end_angle, radius;
} ProArcdata;
typedef union {
  ProLinedata line;
  ProArcdata arc;
} ProCurvedata;
// Surface types: 34 a plane, 36 a cylinder, 37 a cone.
typedef int ProSrftype;
enum { PRO_SRF_PLANE = 34, PRO_SRF_CYL = 36, PRO_SRF_CONE = 37 };
// A surface's frame e1, e2, e3 and origin, a cylinder's radius, a cone's half angle (radians).
typedef struct {
  ProVector e1, e2, e3;
  ProPoint3d origin;
  double radius;
  double alpha;
} ProSurfaceshapedata;
typedef struct {
  ProSrftype type;
  double uv_min[2], uv_max[2];
  // +1: the normals e3 gives point out of the body; -1: into it.
  int orient;
  ProSurfaceshapedata srf_shape;
  int id;
} ProSurfacedata;
typedef struct {
  int obj_type;  // the item type the data describes
  union {
    ProCurvedata* p_curve_data;
    ProSurfacedata* p_surface_data;
    ProCsysdata* p_csys_data;
  } data;
} ProGeomitemdata;
ProError ProGeomitemdataFree(ProGeomitemdata** p_data);

ProError ProCsysInit(ProSolid solid, int id, ProCsys* p_csys);
ProError ProCsysDataGet(ProCsys csys, ProGeomitemdata** p_data);
ProError ProCsysdataGet(ProCsys csys, ProGeomitemdata** p_data);
ProError ProCsysToGeomitem(ProSolid solid, ProCsys csys, ProGeomitem* p_item);
ProError ProGeomitemToCsys(const ProGeomitem* item, ProCsys* p_csys);
typedef ProError (*ProCsysVisitAction)(ProCsys csys, ProError status, ProAppData data);
typedef ProError (*ProCsysFilterAction)(ProCsys csys, ProAppData data);
// The solid's coordinate systems in feature order; a non-zero answer of the action ends the visit.
ProError ProSolidCsysVisit(ProSolid solid, ProCsysVisitAction action, ProCsysFilterAction filter,
                           ProAppData data);
ProError ProAxisInit(ProSolid solid, int id, ProAxis* p_axis);
ProError ProAxisDataGet(ProAxis axis, ProGeomitemdata** p_data);
ProError ProAxisToGeomitem(ProSolid solid, ProAxis axis, ProGeomitem* p_item);
ProError ProGeomitemToAxis(const ProGeomitem* item, ProAxis* p_axis);
ProError ProPointInit(ProSolid solid, int id, ProPoint* p_point);
ProError ProPointCoordGet(ProPoint point, ProPoint3d xyz);
ProError ProPointToGeomitem(ProSolid solid, ProPoint point, ProGeomitem* p_item);
ProError ProGeomitemToPoint(const ProGeomitem* item, ProPoint* p_point);
// The feature that owns the geometry item.
ProError ProGeomitemFeatureGet(const ProGeomitem* item, ProFeature* p_feature);

// The solid geometry of parts (TOOLKIT.md, "Faces and edges"): faces (surfaces) and edges are
// geometry items of the features that own the body; a surface's contours are handles of their own.
typedef double ProUvParam[2];
ProError ProSurfaceInit(ProSolid solid, int id, ProSurface* p_surface);
ProError ProSurfaceTypeGet(ProSurface surface, ProSrftype* p_type);
ProError ProSurfaceIdGet(ProSurface surface, int* p_id);
ProError ProSurfaceToGeomitem(ProSolid solid, ProSurface surface, ProGeomitem* p_item);
ProError ProGeomitemToSurface(const ProGeomitem* item, ProSurface* p_surface);
// The surface's data as geometry data (ProGeomitemdataFree), and the parts of that data.
ProError ProSurfaceDataGet(ProSurface surface, ProGeomitemdata** p_data);
ProError ProSurfacedataGet(const ProSurfacedata* data, ProSrftype* p_type, ProUvParam uv_min,
                           ProUvParam uv_max, int* p_orient, ProSurfaceshapedata* p_shape, int* p_id);
ProError ProPlanedataGet(const ProSurfaceshapedata* shape, ProVector e1, ProVector e2, ProVector e3,
                         ProPoint3d origin);
ProError ProCylinderdataGet(const ProSurfaceshapedata* shape, ProVector e1, ProVector e2, ProVector e3,
                            ProPoint3d origin, double* p_radius);
ProError ProConedataGet(const ProSurfaceshapedata* shape, ProVector e1, ProVector e2, ProVector e3,
                        ProPoint3d origin, double* p_alpha);
// The point, first derivatives (by u, by v), second derivatives (uu, uv, vv) and the normal out
// of the body at the parameters; any output may be null.
ProError ProSurfaceXyzdataEval(ProSurface surface, const ProUvParam uv, ProPoint3d xyz, ProVector deriv1[2],
                               ProVector deriv2[3], ProVector normal);
// The parameters of the point's projection onto the surface.
ProError ProSurfaceParamEval(ProSolid solid, ProSurface surface, const ProPoint3d xyz, ProUvParam uv);
// The surface as the stand-in's spline form: its surface data, freed by ProSurfaceDataFree.
ProError ProSurfaceToNURBS(ProSurface surface, ProSurfacedata** p_nurbs);
ProError ProSurfaceDataFree(ProSurfacedata* data);
typedef ProError (*ProSurfaceContourVisitAction)(ProContour contour, ProError status, ProAppData data);
typedef ProError (*ProSurfaceContourFilterAction)(ProContour contour, ProAppData data);
typedef ProError (*ProContourEdgeVisitAction)(ProEdge edge, ProError status, ProAppData data);
typedef ProError (*ProContourEdgeFilterAction)(ProEdge edge, ProAppData data);
ProError ProSurfaceContourVisit(ProSurface surface, ProSurfaceContourVisitAction action,
                                ProSurfaceContourFilterAction filter, ProAppData data);
ProError ProContourEdgeVisit(ProSurface surface, ProContour contour, ProContourEdgeVisitAction action,
                             ProContourEdgeFilterAction filter, ProAppData data);
// The faces of the solid on the same surface as the given one (it first); *p_surfaces is a
// ProArray the caller allocated, resized to them.
ProError ProSurfaceSameSrfsFind(ProSolid solid, ProSurface surface, ProSurface** p_surfaces, int* p_count);
// The cylinder or cone face of the solid whose axis is the axis's line.
ProError ProAxisSurfaceGet(ProSolid solid, ProAxis axis, ProSurface* p_surface);

// Edges: parameters run from 0 at the start to 1 at the end.
ProError ProEdgeInit(ProSolid solid, int id, ProEdge* p_edge);
ProError ProEdgeIdGet(ProEdge edge, int* p_id);
ProError ProEdgeToGeomitem(ProSolid solid, ProEdge edge, ProGeomitem* p_item);
ProError ProGeomitemToEdge(const ProGeomitem* item, ProEdge* p_edge);
// The edges that follow it in the contours of its two faces (null where none does), and the faces.
ProError ProEdgeNeighborsGet(ProEdge edge, ProEdge* p_edge1, ProEdge* p_edge2, ProSurface* p_face1,
                             ProSurface* p_face2);
ProError ProEdgeTypeGet(ProEdge edge, int* p_type);
ProError ProEdgeDataGet(ProEdge edge, ProGeomitemdata** p_data);
ProError ProEdgeLengthEval(ProEdge edge, double* p_length);
// The parameter (and point) at the length along the edge from the parameter t0.
ProError ProEdgeParamByLengthEval(ProEdge edge, double t0, double length, double* p_param, ProPoint3d xyz);
// The surface parameters of the edge's point at t on its first and second face; derivatives, when
// asked for, are 0.
ProError ProEdgeUvdataEval(ProEdge edge, double t, ProUvParam uv[2], ProUvParam deriv1[2],
                           ProUvParam deriv2[2]);
// Points along the edge and their parameters: the two ends of a line, an arc by 32 segments a
// whole turn (at least one); ProArrays the caller frees.
ProError ProEdgeTessellationGet(ProEdge edge, ProPoint3d** p_points, double** p_params, int* p_count);
ProError ProGeomitemToQuilt(const ProGeomitem* item, ProQuilt* p_quilt);
ProError ProQuiltToGeomitem(ProSolid solid, ProQuilt quilt, ProGeomitem* p_item);
// The distance between two selected items: parallel planes, a point and a plane, two points; other
// pairs -2 (planes that meet are 0 apart).
ProError ProGeomitemDistanceEval(ProSelection first, ProSelection second, double* p_distance);

// Assemblies (TOOLKIT.md, "Assemblies"): components are features of type 1000 with a placement
// (a ProMatrix from the member's coordinates into the assembly's) and constraints.
typedef int ProAsmcompConstrType;
enum {
  PRO_ASM_MATE = 0,
  PRO_ASM_MATE_OFF = 1,
  PRO_ASM_ALIGN = 2,
  PRO_ASM_ALIGN_OFF = 3,
  PRO_ASM_CSYS = 6,
  PRO_ASM_DEF_PLACEMENT = 10,
};
// The side of a reference: 1 yellow, -1 red, 0 none.
typedef int ProDatumside;
typedef struct proAsmcompconstraintS* ProAsmcompconstraint;
// A component at the placement, without constraints.
ProError ProAsmcompAssemble(ProAssembly assembly, ProSolid member, const ProMatrix placement,
                            ProAsmcomp* p_component);
ProError ProAsmcompMdlGet(const ProAsmcomp* component, ProMdl* p_model);
ProError ProAsmcompMdlNameGet(const ProAsmcomp* component, ProMdlType* p_type, ProName name);
ProError ProAsmcompPositionGet(const ProAsmcomp* component, ProMatrix placement);
ProError ProAsmcompPositionSet(const ProAsmcomppath* path, const ProAsmcomp* component,
                               const ProMatrix placement);
// Places the component by its constraints: 0 when they all hold afterwards; -1 (placement kept)
// when a reference no longer resolves or they cannot all be met.
ProError ProAsmcompRegenerate(const ProAsmcomp* component, ProBoolean update_soft);
// Whether a reference of its constraints no longer resolves.
ProError ProAsmcompIsFrozen(const ProAsmcomp* component, ProBoolean* p_frozen);
// The component's constraints, new handles in a ProArray (ProAsmcompconstraintArrayFree); none -4.
ProError ProAsmcompConstraintsGet(const ProAsmcomp* component, ProAsmcompconstraint** p_constraints);
// Replaces the component's constraints by copies of the array's.
ProError ProAsmcompConstraintsSet(const ProAsmcomppath* path, const ProAsmcomp* component,
                                  ProAsmcompconstraint* constraints);
// Removes the constraint at the index (-1: all).
ProError ProAsmcompConstrRemove(const ProAsmcomp* component, int index);
ProError ProAsmcompconstraintAlloc(ProAsmcompconstraint* p_constraint);
ProError ProAsmcompconstraintFree(ProAsmcompconstraint constraint);
ProError ProAsmcompconstraintArrayFree(ProAsmcompconstraint* constraints);
ProError ProAsmcompconstraintTypeGet(ProAsmcompconstraint constraint, ProAsmcompConstrType* p_type);
ProError ProAsmcompconstraintTypeSet(ProAsmcompconstraint constraint, ProAsmcompConstrType type);
ProError ProAsmcompconstraintOffsetGet(ProAsmcompconstraint constraint, double* p_offset);
ProError ProAsmcompconstraintOffsetSet(ProAsmcompconstraint constraint, double offset);
// A reference is a new selection the caller frees; none -4.
ProError ProAsmcompconstraintAsmreferenceGet(ProAsmcompconstraint constraint, ProSelection* p_reference,
                                             ProDatumside* p_side);
ProError ProAsmcompconstraintAsmreferenceSet(ProAsmcompconstraint constraint, ProSelection reference,
                                             ProDatumside side);
ProError ProAsmcompconstraintCompreferenceGet(ProAsmcompconstraint constraint, ProSelection* p_reference,
                                              ProDatumside* p_side);
ProError ProAsmcompconstraintCompreferenceSet(ProAsmcompconstraint constraint, ProSelection reference,
                                              ProDatumside side);
// Component paths: the top assembly and up to 25 component ids, each a component of the model the
// ids before it lead to.
ProError ProAsmcomppathInit(ProSolid top, const int* ids, int count, ProAsmcomppath* p_path);
ProError ProAsmcomppathMdlGet(const ProAsmcomppath* path, ProMdl* p_model);
// bottom_up 1: from the path's model into the top assembly; 0: the other way.
ProError ProAsmcomppathTrfGet(const ProAsmcomppath* path, ProBoolean bottom_up, ProMatrix matrix);

// Queries of bodies (TOOLKIT.md, "Body queries"): a part's own faces and edges, an assembly's
// through its components' placements, in the solid's coordinates.
typedef struct {
  ProPoint3d start_point;
  ProVector dir_vector;
} ProRay;
typedef struct {
  double volume;
} ProMassProperty;
// The edges within 1e-6 of the point, else the faces; selections (point, and a face's parameters,
// set) in a ProArray the caller frees (ProSelectionarrayFree), possibly empty.
ProError ProGeometryAtPointFind(ProPart solid, const ProPoint3d point, ProSelection** p_selections,
                                int* p_count);
// The nearest face within the tolerance and the point's projection onto it; none -4.
ProError ProSolidProjectPoint(ProSolid solid, const ProPoint3d point, double tolerance, ProSurface* p_surface,
                              ProPoint3d projected);
// The faces the line of the ray meets, by their signed depth along it (the direction's length 1);
// each a selection with its component path, point, parameters and depth; none -4.
ProError ProSolidRayIntersectionCompute(ProSolid solid, double aperture_radius, const ProRay* ray,
                                        ProSelection** p_selections, int* p_count);
// The box of the body's faces in the coordinates the matrix places them in (p * matrix); the
// exclusions are not read.
ProError ProSolidOutlineCompute(ProSolid solid, const ProMatrix matrix, const int* excludes, int n_excludes,
                                ProPoint3d outline[2]);
ProError ProSolidOutlineGet(ProSolid solid, ProPoint3d outline[2]);
// The volume: the body (an assembly's members') less the bores of its active hole features.
ProError ProSolidMassPropertyGet(ProSolid solid, const char16_t* csys_name, ProMassProperty* p_property);

// The asynchronous connection to a session program (TOOLKIT.md, "Sessions"). The handle names
// the connection; opaque.
typedef struct proProcessS* ProProcessHandle;
// Starts the session program the command names (a Windows command line) and connects to it.
ProError ProEngineerConnectionStart(const char* command, const char* display, ProProcessHandle* p_handle);
// Connects to the running session within timeout_sec seconds of the stand-in's clock.
ProError ProEngineerConnect(const char* display, const char* user, const char* context, const char* unused,
                            ProBoolean random_choice, int timeout_sec, ProBoolean* p_random_choice,
                            ProProcessHandle* p_handle);
// 0 while connected to a session program that runs.
ProError ProEngineerStatusGet();
// Hands the session back to its program.
ProError ProEngineerDisconnect(ProProcessHandle* p_handle, int timeout_sec);
// Ends the connected session's program.
ProError ProEngineerEnd();
}

// User-defined features.
#include "cad/proe/proetoolkitUdf.h"

// Sections.
#include "cad/proe/proetoolkitSections.h"

// Dimensions, notes and surfaces.
#include "cad/proe/proetoolkitNotes.h"
// Dimension symbols and values, and the dimensions of a placed UDF group.
#include "cad/proe/proetoolkitDimensions.h"
// Materials and surface appearance.
#include "cad/proe/proetoolkitMaterial.h"
// Curve and surface collections.
#include "cad/proe/proetoolkitCollections.h"
// The interactive placement of a component.
#include "cad/proe/proetoolkitPlacement.h"
// Parameters of model items.
#include "cad/proe/proetoolkitParameters.h"
