// The calls of an interactive session the stand-in answers from its control (TOOLKIT.md,
// "Selections, groups of features and modifications"): the user's selection, the group a feature
// belongs to and the UDF a placed group came from, and whether a model changed since it was last
// saved. Not included by proetoolkit.h.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// The filter functions, environment and action data of a selection; the stand-in reads none.
typedef struct proSelFunctionsS ProSelFunctions;
typedef struct proSelectionEnvS* ProSelectionEnv;
typedef void* ProSelAppAction;

// The user's next selection (the control's queue): a ProArray of selections the session keeps
// until the next ProSelect or reset (the caller frees neither). A selection the user cancelled,
// or none queued, -3.
ProError ProSelect(const char* option, int max_count, ProSelection* p_in_sel, ProSelFunctions* sel_func,
                   ProSelectionEnv sel_env, ProSelAppAction appl_act_data, ProSelection** p_sel_array,
                   int* p_n_sels);
// The group the feature belongs to; a feature in none -4.
ProError ProFeatureGroupGet(const ProFeature* feature, ProGroup* p_group);
// The UDF name (the definition file's name up to its first ".") and the instance name (empty when
// the placement gave none) of a group placed from a UDF file; a group of other features -4.
ProError ProUdfNameGet(const ProGroup* group, ProName udf_name, ProName instance_name);
// Whether the model's content differs from what it was when last retrieved or saved (a model never
// in a file: modified).
ProError ProMdlModificationVerify(ProMdl model, ProBoolean* p_modified);

}  // extern "C"
