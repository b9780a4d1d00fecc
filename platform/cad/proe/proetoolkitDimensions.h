// The symbols and values of dimensions, and the dimensions of a placed UDF group (TOOLKIT.md,
// "Dimension symbols and values"). Included by proetoolkit.h.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitNotes.h"

extern "C" {

// The dimension's symbol (its item's name).
ProError ProDimensionSymbolGet(ProDimension* dimension, ProName symbol);
ProError ProDimensionValueGet(ProDimension* dimension, double* value);
ProError ProDimensionValueSet(ProDimension* dimension, double value);

// The dimensions of the group's features, a ProArray the caller frees (ProArrayFree).
ProError ProUdfDimensionsCollect(ProGroup* group, ProDimension** p_dimensions);
// The name the UDF file gives the dimension of the group.
ProError ProUdfDimensionNameGet(ProGroup* group, ProDimension* dimension, ProName name);
}
