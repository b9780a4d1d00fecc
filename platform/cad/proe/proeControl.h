// The control of the Pro/TOOLKIT stand-in for tests in process: a function table the library
// proetoolkit hands out through quilProeControl. The same set-up comes from the control file
// that the setting QUIL_PROE_CONTROL names, read at the first toolkit call
// (platform/cad/automation/AUTOMATION.md for JOURNAL and ROOT; RULE, TIMESCALE and the journal's
// lines in TOOLKIT.md beside this file). Every function may be called from any thread.
#pragma once

#include <cstdint>

#include "cad/proe/proetoolkit.h"

extern "C" {

struct proeControlS {
  // Back to the state of a fresh session: no rules, an empty journal that is on, no journal
  // file, no root, time scale 1, no model in session, the process's folder as working directory.
  void (*reset)();
  // Adds a failure rule: the call-th call (from 1, counted since the last reset; 0 every call) of
  // the function answers status without running.
  void (*addRule)(const char* function, int32_t call, int32_t status);
  // Writes the journal (the store's file form); 0 on success.
  int32_t (*writeJournal)(const char* path);
  // Reads a control file as QUIL_PROE_CONTROL would name it; 0 on success, else 1 with the
  // refusal named on standard error.
  int32_t (*readControlFile)(const char* path);
  // Paths below the folder (UTF-8; null or empty: none) are written relative to it in the
  // journal.
  void (*setRoot)(const char* folder);
  // Waits of the stand-in run on its clock: a second of the clock lasts scale seconds.
  void (*setTimeScale)(double scale);
  // Features of the type (0: any) created or redefined from then on answer the status, the status
  // flags, incomplete and hidden (not 0: yes); the first outcome added for a type applies.
  void (*setFeatureOutcome)(int32_t type, int32_t status, int32_t flags, int32_t incomplete, int32_t hidden);
  // Makes a feature of the type at the end of a part or an assembly in session, as ProFeatureCreate
  // makes one from a tree holding only the type, and fills the record; not journaled. A model that
  // is not a live part or assembly, or no record: -2; where ProFeatureCreate would refuse such a
  // tree for the type's geometry (datums, components): -1.
  ProError (*addFeature)(ProMdl model, ProFeattype type, ProFeature* p_feature);
  // The active PDM server's alias and workspace (UTF-8); null or empty server: none.
  void (*setServer)(const char* server, const char* workspace);
  // A PDM server alias the session knows (UTF-8; null reads as empty), with its url, workspace,
  // context and location (the default folder of check-ins); not made active. An alias declared
  // again is replaced; setServer keeps its other fields and sets the workspace.
  void (*setServerAlias)(const char* alias, const char* url, const char* workspace, const char* context,
                         const char* location);
  // An object of the alias's workspace by its file name ("bracket.prt"), checked out and modified
  // (not 0: yes); one of the same name is replaced.
  void (*setServerObject)(const char* alias, const char* workspace, const char* name, int32_t checkedOut,
                          int32_t modified);
  // Check-ins and check-outs of the object (its file name, any case) answer conflicts with the
  // description; an empty description takes them away.
  void (*setServerConflicts)(const char* name, const char* description);
  // The application's text folder ProToolkitApplTextPathGet answers (UTF-8); null or empty: none.
  void (*setApplTextPath)(const char* folder);
  // Queues what the user chooses in the next menu of ProMenuStringsSelect: the text (UTF-8), or
  // null for a menu left without a choice.
  void (*addMenuAnswer)(const char* choice);
  // Queues a mouse pick for ProMousePickGet: the button and the position.
  void (*addMousePick)(int32_t button, double x, double y, double z);
  // Whether the user places a component in the placement dialog (ProAsmcompConstrRedefUI) from
  // then on (not 0: yes, the dialog answers 0; else it answers PRO_TK_USER_ABORT); a fresh session's
  // user places it.
  void (*setPlacementDialog)(int32_t placed);
  // The next component placed from a tree at its position matrix (element 611; ProFeatureCreate)
  // lies shifted by delta in one value of its placement: row 0 to 3 (X, Y, Z axis, origin), column
  // 0 to 2; other rows or columns are ignored. Components placed by solved constraints leave it
  // pending. A reset drops it.
  void (*offsetNextPlacement)(int32_t row, int32_t column, double delta);
  // Sketched features of the type (0: any) made from then on (ProFeatureSketchedCreate) are valid
  // only at a model accuracy value at most limit: above it the creation fails (status 0: -1, no
  // feature made) or makes the feature with the feature status given (not 0). The first rule added
  // for a type applies; a reset drops them.
  void (*setAccuracyValidity)(int32_t type, double limit, int32_t status);
  // The creation options of the last ProFeatureCreate or ProFeatureRedefine (of any outcome), at
  // most max of them copied into options; answers their count (0 before the first).
  int32_t (*lastCreationOptions)(int32_t* options, int32_t max);
  // The selections (ProSelectionAlloc, ProSelectionCopy, ProSelectionToReference and those the
  // toolkit hands out) and the element trees (elements without a parent) not freed yet; a reset
  // frees them all.
  int32_t (*liveSelections)();
  int32_t (*liveElementTrees)();
  // Queues what the user selects in the next ProSelect: the items (their owners in session when
  // it answers), count of them; null items for a selection the user cancels.
  void (*addSelectAnswer)(const ProModelitem* items, int32_t count);
  // Gives the configuration option (UTF-8) one more value after those it has (ProConfigoptArrayGet
  // answers them in order, ProConfigoptGet the first).
  void (*addOptionValue)(const char* name, const char* value);
  // The mode ProModeCurrentGet answers from then on; a negative one: the current window's.
  void (*setMode)(int32_t mode);
};

// The stand-in's control table; never null.
const proeControlS* quilProeControl();
}
