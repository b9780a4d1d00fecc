// User-defined features placed from UDF files of the session's working directory (TOOLKIT.md,
// "User-defined features"). Included by proetoolkit.h.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// The data of one placement, the toolkit's; opaque, freed by ProUdfdataFree.
typedef struct proUdfdataS* ProUdfdata;
// A reference (prompt and selection) and a variable dimension (name and value), each the
// toolkit's until added to a UDF's data, which then owns it.
typedef struct proUdfreferenceS* ProUdfreference;
typedef struct proUdfvardimS* ProUdfvardim;
typedef int ProUdfVardimType;
enum { PROUDFVARTYPE_DIM = 0 };
typedef int ProUdfCreateOption;

ProError ProUdfdataAlloc(ProUdfdata* p_data);
// The UDF file's name (without extension and no such file: "<name>.gph", its highest version first) and the
// instance name the placed features keep (null: none).
ProError ProUdfdataNameSet(ProUdfdata data, const char16_t* name, const char16_t* instance);
ProError ProUdfreferenceAlloc(const char16_t* prompt, ProSelection reference, ProBoolean external,
                              ProUdfreference* p_reference);
ProError ProUdfdataReferenceAdd(ProUdfdata data, ProUdfreference reference);
ProError ProUdfvardimAlloc(const char16_t* name, double value, ProUdfVardimType type, ProUdfvardim* p_vardim);
ProError ProUdfdataUdfvardimAdd(ProUdfdata data, ProUdfvardim vardim);
// Frees a variable dimension the caller allocated and no data took over (another -2).
ProError ProUdfvardimFree(ProUdfvardim vardim);
// Frees the data, what was added to it and the variable dimensions ProUdfdataVardimsGet handed out.
ProError ProUdfdataFree(ProUdfdata data);
// The variable dimensions the UDF file of the data declares, in its order: a ProArray the caller
// frees (ProArrayFree) of handles the data owns. No file or none declared -4.
ProError ProUdfdataVardimsGet(ProUdfdata data, ProUdfvardim** p_vardims);
// A variable dimension's name, prompt (the file's; -4 for one the caller allocated) and default
// value (the file's, or the value it was allocated with) with its type.
ProError ProUdfvardimNameGet(ProUdfvardim vardim, ProName name);
ProError ProUdfvardimPromptGet(ProUdfvardim vardim, ProLine prompt);
ProError ProUdfvardimDefaultvalueGet(ProUdfvardim vardim, ProUdfVardimType* type, double* value);
// Places the UDF file's features in the solid as one group (the assembly reference must be
// null); the options are kept in the journal only.
ProError ProUdfCreate(ProSolid solid, ProUdfdata data, const ProAsmcomppath* asm_reference,
                      const ProUdfCreateOption* options, int n_options, ProGroup* p_group);
}
