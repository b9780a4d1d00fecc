// The check every export plug-in makes before it writes: a number that is not finite (or, for a
// writer of single-precision numbers, beyond that range) would reach the file as a token no
// reader takes, or as an infinity. The export then writes nothing and says which part holds it.
#pragma once

#include <QString>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"

// Which numbers a writer can carry.
enum class numberRangeE { finite, singlePrecision };

// Whether the writer can carry the value.
bool writableNumber(double value, numberRangeE range);

// The text of the refusal: the owner (a part's or figure's name, quoted) and the value.
QString unwritableNumberText(const QString& owner, double value, numberRangeE range);

// Empty when every number in the tree below root (root included) can be written; otherwise the
// refusal for the first one that cannot, naming the nearest element around it that has a NAME
// (or "the model" when none has).
QString unwritableNumberIn(metaTreePtrT root, numberRangeE range);

// The check of a conversion's input data: when it holds a number the writer cannot carry, the
// refusal becomes the context's response text and is returned; empty when the input can be
// written.
QString refuseUnwritableInput(const mDllIfaceExecuteIOC& context, numberRangeE range);
