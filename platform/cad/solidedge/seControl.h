// The control of the Solid Edge stand-in: a function table its module exports as
// quilSolidEdgeControl, for tests in process; the same set-up comes from the control file that
// the setting QUIL_SOLIDEDGE_CONTROL names (platform/cad/automation/AUTOMATION.md, with the
// stand-in's own element TEMPLATES("folder")). Every function may be called from any thread.
#pragma once

#include <cstdint>

extern "C" {

struct seControlS {
  // Back to the state the module loaded in: no rules, an empty journal, the installed template
  // folder; the running application, when there is one, keeps running.
  void (*reset)();
  // The folder "Add" takes templates from and the documents' text 8 answers (UTF-8).
  void (*setTemplateFolder)(const char* folder);
  // Adds a failure rule: the call-th call (0: every call) of member of class answers status
  // (a failing status), or S_FALSE when status is 1.
  void (*addRule)(const char* className, const char* member, int32_t call, int32_t status);
  // Writes the journal (the store's file form); 0 on success.
  int32_t (*writeJournal)(const char* path);
  // The running application's documents: how many, and the kind the next "Add" makes
  // (0: the kind of its program identifier; else 1, 2, 3, 4, 6, 8, 9 or 10).
  int32_t (*documentCount)();
  void (*setNextKind)(int32_t kind);
};

// The stand-in's control table; never null, valid while the module is loaded.
typedef const seControlS* quilSolidEdgeControlF();
}
