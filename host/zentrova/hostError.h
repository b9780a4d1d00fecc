// Internal: errors of the host's calls. A call by name that fails hands its caller an error object
// (mzIException) in the exception record of invokeByName: where it went wrong (the source), what
// went wrong (the description) and the error it was caused by (the inner one), a chain.
#pragma once

#include <string>

#include "QuilCore/loader/mzIException.h"

// The exception record of a call gets a new error of its own (the record's reference), texts in
// the main form.
void hostRaise(mzComPtrT<mzIException>& exception, const char* source, const char* description);
// For each level of the chain from error inwards: separator, source, separator, description, in
// the main form; empty for null.
std::string hostErrorText(mzIException* error, const std::string& separator);
