// The scripted toolkit seam, for builder tests only: the later toolkit operations answer what a
// test queued for them, and every call is recorded with its arguments, so that a builder's own
// logic (call orders, messages, registrations, deletions) is tested before the operations exist.
// The library tkseam_scripted takes the place of tkseam in a test program; the generator programs
// never link it (their build refuses to).
//
// Queues are per operation name, the overloads of one operation sharing one: "CreateExtrudeFeature",
// "SketchSectionC::addCoord", "ProENativeCheckin::WriteModelShellDocFile". A call takes the first
// answer of its queue; with the queue empty it answers PRO_TK_GENERAL_ERROR. An answer of status 0
// with a feature fills the operation's feature output (when it has one and the caller gave a
// place); an answer of status 0 with a handle fills the operation's handle output (the surface
// of GetPlaneFromFeature); no other output is written.
//
// The record is the element SEAMCALLS with one child element per call, named after the operation
// and holding an element per recorded argument, named as the operation's parameter:
//   SEAMCALLS( CreateExtrudeFeature( context(NULL) model("bracket" 2) positive(1) length(10.0) ... ) )
// A model is its name and type, an item record its item type, id and owner's name, a handle
// NULL or SET, a neutral-model argument a copy of its tree. Outputs are not recorded. The section
// object's constructor is recorded as "SketchSectionC" and takes no answer. A model's name and
// type are asked of the stand-in (ProMdlNameGet, ProMdlTypeGet), so they stand in its journal too.
#pragma once

#include "QuilMetaApi/metaTreeApi.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

namespace tkseamScript {

// Empty queues and an empty record.
void reset();
// Appends an answer to the operation's queue.
void answer(const char* operation, ProError status);
void answer(const char* operation, ProError status, const ProFeature& feature);
void answerHandle(const char* operation, ProError status, void* handle);
// The operation's calls are recorded as before and then answered by the toolkit layer's own
// operation instead of the queue, until the next reset: for the operations built behind the seam
// (the extrusions and revolutions and their tolerance forms); another operation stays scripted.
void passThrough(const char* operation);
// The answers still queued for the operation.
int32_t pending(const char* operation);
// The record (the SEAMCALLS element; the library keeps it until the next reset).
metaTreePtrT calls();
// The record written to a file, one element per line; 0 on success.
int32_t writeCalls(const mzComStringC& path);

}  // namespace tkseamScript
