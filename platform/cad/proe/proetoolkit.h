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
// the extension and the version (0 without one).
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

// The toolkit's sample utilities. The feature of the solid with the name (any case): 0 and the
// record filled; the stand-in's feature layer answers them (declared for the toolkit layer's
// lookups; not defined until models carry features).
ProError ProUtilFindFeatureByName(ProSolid solid, const char16_t* name, ProFeature* p_feature);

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
