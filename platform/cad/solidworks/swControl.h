// The control of the SolidWorks stand-in: a function table its module exports as
// quilSolidWorksControl, for tests in process; the same set-up comes from the control file that
// the setting QUIL_SOLIDWORKS_CONTROL names (platform/cad/automation/AUTOMATION.md, with the
// stand-in's own element TEMPLATES("folder"), see MEMBERS.md). Every function may be called from
// any thread.
#pragma once

#include <cstdint>

extern "C" {

struct swControlS {
  // Back to the state the module loaded in: no rules, an empty journal, the installed template
  // folder; open documents stay open.
  void (*reset)();
  // The folder newDocument takes templates from (UTF-8).
  void (*setTemplateFolder)(const char* folder);
  // Adds a failure rule: the call-th call (0: every call) of member of class answers status.
  void (*addRule)(const char* className, const char* member, int32_t call, int32_t status);
  // Adds a rule: the call-th call (0: every call) of member of class runs and answers a null
  // result (the null object where it answers an object).
  void (*addNullResultRule)(const char* className, const char* member, int32_t call);
  // Writes the journal (the store's file form); 0 on success.
  int32_t (*writeJournal)(const char* path);
  // A new document in the running application from the template file name (in the template
  // folder), titled "Part1", "Part2", ... or "Assem1", ...; answers its position among the open
  // documents (from 1), or 0 when no application runs or the template is refused (named on
  // standard error).
  int32_t (*newDocument)(const char* name);
  // The running application's open documents.
  int32_t (*documentCount)();
  // Writes the open document at position (from 1) as a document file (.sldprt, .sldasm) to path;
  // 0 on success, 1 (named on standard error) otherwise.
  int32_t (*writeDocument)(int32_t position, const char* path);
  // The reference ledger: one line per live object, its journal name, a blank and its references,
  // ordered by name, into buffer (size bytes, cut and ended by a zero); answers the bytes the
  // whole text needs.
  int32_t (*ledger)(char* buffer, int32_t size);
  // Closes every open document of the running application (each goes with its last reference)
  // and numbers new documents from 1 again.
  void (*closeDocuments)();
  // Builds a fixture solid (MEMBERS.md, "Fixture solids"): shape "block", "cylinder", "washer",
  // "plate" or "cone", with options ("offset", "from=K"), of count values, and attaches it as a
  // body to the open document at position (owner "" or null), or to the component or feature at
  // the place owner below it ("components.1", "features.5"); 0 on success, 1 (named on standard
  // error) otherwise.
  int32_t (*attachSolid)(int32_t position, const char* owner, const char* shape, const double* values,
                         int32_t count);
  // Adds a rule: the call-th call (0: every call) of member of class runs and answers an array of
  // the count values.
  void (*addArrayResultRule)(const char* className, const char* member, int32_t call, const double* values,
                             int32_t count);
  // Adds a rule: the call-th call (0: every call) of member of class runs and answers the integer.
  void (*addResultRule)(const char* className, const char* member, int32_t call, int32_t value);
  // Adds a rule of the sketches' solve status (ISwSketch 47, 1 when no rule is met): a sketch of
  // at least atLeast relations of the kind (0: any kind) that hold the entity (its journal name
  // below its document's, "features.5.segments.2"; null or "": any) reports status. The first
  // rule met, in the order added, decides; reset drops them.
  void (*addSketchStatusRule)(int32_t kind, int32_t atLeast, const char* entity, int32_t status);
  // Adds a pick to the selection of the open document at position (MEMBERS.md, "Picks and
  // mates"): the object and its component (null or "": none) by their journal names
  // ("member1.bodies.1.edges.3", "doc1.components.2"), the pick point (three doubles; null: the
  // origin) and the selection type; 0 on success, 1 (named on standard error) otherwise.
  int32_t (*addPick)(int32_t position, const char* object, const char* component, const double* point,
                     int32_t type);
  // Adds a mate rule: the call-th AddMate (0: every call) moves the component at the place below
  // the assembly ("components.2"; null or "": none) to the transform of count (16) values, and
  // reports the error status (1 is success). The first rule of a call decides; reset drops them.
  void (*addMateRule)(int32_t call, const char* component, const double* transform, int32_t count,
                      int32_t error);
  // Adds a placement rule: the call-th AddMate3 (ISwAssemblyDoc 108; 0: every call) moves the
  // component at the place below the assembly ("components.2") to the transform of count (16)
  // values (any other count: it stays) and makes it report the solving state code (ISwComponent
  // 61) until the next AddMate3; the components no rule of a call names report 2. Every rule of a
  // call applies, in the order added; reset drops them.
  void (*addPlacementRule)(int32_t call, const char* component, const double* transform, int32_t count,
                           int32_t state);
};

// The stand-in's control table; never null, valid while the module is loaded.
typedef const swControlS* quilSolidWorksControlF();
}
