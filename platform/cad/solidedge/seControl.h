// The control of the Solid Edge stand-in: a function table its module exports as
// quilSolidEdgeControl, for tests in process; the same set-up comes from the control file that
// the setting QUIL_SOLIDEDGE_CONTROL names (platform/cad/automation/AUTOMATION.md, with the
// stand-in's own elements TEMPLATES("folder"), MATERIALS("a|b"), LINESTYLES("a|b"), RUNNING,
// HOLDSTARTUP and MOTION, see MEMBERS.md). Every function may be called from any thread.
#pragma once

#include <cstdint>

extern "C" {

struct seControlS {
  // Back to the state the module loaded in: no rules, an empty journal, the installed template
  // folder, new documents numbered from 1 again when none is open; the running application, when
  // there is one, keeps running.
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
  // The material table's names, separated by "|" (UTF-8); the default is "Steel|Aluminium".
  void (*setMaterials)(const char* names);
  // The line styles a document made without a template has, separated by "|" (UTF-8); the
  // default is "Normal|Dashed|Center". A template brings its own.
  void (*setLineStyles)(const char* names);
  // 1: an application runs (one is made and registered as running, as a user's Solid Edge
  // would be, when none runs); 0: none runs (the running one quits).
  void (*setRunning)(int32_t running);
  // While held, the making of a new application waits (on the creating thread) until released.
  void (*holdStartup)(int32_t held);
  // The texts written to the application's status text 46 so far, each ended by a line feed, into
  // buffer (size bytes, cut and ended by a zero); answers the bytes the whole text needs.
  int32_t (*statusTexts)(char* buffer, int32_t size);
  // The journal on (1) or off (0, for benchmarks); reset turns it on.
  void (*setJournalOn)(int32_t on);
  // Keeps only the calls of the listed classes and members in the journal: member null or empty
  // stands for every member of the class. Reset drops the filters.
  void (*addJournalFilter)(const char* className, const char* member);
  // Gives the coordinate system named system (any case) of the running application's document at
  // position document (from 1) the attribute of the set (each made when missing, names UTF-8)
  // with the text value; 0 on success, 1 when there is no such document or coordinate system.
  int32_t (*setAttribute)(int32_t document, const char* system, const char* set, const char* attribute,
                          const char* value);
  // Adds a rule: the call-th call (0: every call) of member of class runs and answers value
  // (such as a feature status that is not sound).
  void (*addResultRule)(const char* className, const char* member, int32_t call, int32_t value);
  // The feature of the running application whose journal name is name
  // ("doc1.models.1.extrudedProtrusions.2") answers {224FD15E-A413-11CE-818E-0800363A1E02} from now
  // on; 0 on success, 1 when no feature has that name.
  int32_t (*markFeature)(const char* name);
  // Motion of assemblies: none (static) unless a rule says that after the call-th relationship
  // (from 1, counted since the last reset) of the kind ("planar", "axial", "angular" or "ground")
  // the occurrence-th occurrence (from 1) of that relationship's assembly gets the placement
  // (16 doubles: rows X, Y, Z and origin). 0 on success, 1 for another kind or count. Reset drops
  // the rules.
  int32_t (*addMotion)(const char* kind, int32_t call, int32_t occurrence, const double* placement);
  // Paths below the folder (UTF-8; null or empty: none) are written relative to it in saved
  // documents, as the control file's ROOT does; reset drops it.
  void (*setRoot)(const char* folder);

  // The geometry of built features.
  // Adds a rule: the call-th call (0: every call) of member of class runs, and its by-reference
  // argument (from 0) then holds the count doubles (such as an edge answering two parameters).
  void (*addOutRule)(const char* className, const char* member, int32_t call, int32_t argument,
                     const double* values, int32_t count);
  // Attaches a face to the solid feature of the running application whose journal name is
  // feature, after its own faces: count 3, a face whose geometry answers only that point; 20, a
  // planar face (a frame of 16 numbers, rows X, Y, Z and origin, then the range: minimum u, v,
  // maximum u, v); 21, a cylindrical one (the frame, the radius, the range). Such faces add no
  // volume and are not saved. 0 on success, 1 when there is no such feature or count is another.
  int32_t (*attachFace)(const char* feature, const double* numbers, int32_t count);

  // Variables as the check-in reads them.
  // Adds a dimension of its own to the running application's document at position document (from
  // 1): name (UTF-8) its name and text, type (3 or 7 an angle, another a length) and value (metres
  // or radians); the variables' query finds it after the features' dimensions, and it is saved.
  // 0 on success, 1 when there is no such document.
  int32_t (*addDimension)(int32_t document, const char* name, int32_t type, double value);
  // The values written to the application's flag 18 so far, "1" or "0" each ended by a line feed,
  // as statusTexts gives its texts.
  int32_t (*flagHistory)(char* buffer, int32_t size);

  // Insight (MEMBERS.md, "Insight").
  // 1: the application's Insight object 86 answers (as after reset); 0: it answers the null object.
  void (*setInsightPresent)(int32_t present);
  // The folder (UTF-8) the application's global parameter 22 answers; reset empties it.
  void (*setInsightCache)(const char* folder);
  // The running application's Insight server read from the file of its form (INSIGHT: the
  // supported and developer-log flags, the files and folders with their marks and states), or
  // written to one; 0 on success, 1 when no application runs or the file is refused (named on
  // standard error; the server is empty then). Reset empties the server.
  int32_t (*readInsight)(const char* path);
  int32_t (*writeInsight)(const char* path);

  // Adds a rule: the call-th call (0: every call) of member of class runs and answers a null
  // result (the null object where it answers an object).
  void (*addNullResultRule)(const char* className, const char* member, int32_t call);
  // Teamcenter (MEMBERS.md, "Teamcenter").
  // 1: the application's Teamcenter object 102 answers (as after reset); 0: the null object.
  void (*setTeamcenterPresent)(int32_t present);
  // The running application's Teamcenter server read from the file of its form (TEAMCENTER: the
  // mode, the cache folder, the user log value, the statuses, the files and the item-id series),
  // or written to one; 0 on success, 1 when no application runs or the file is refused (named on
  // standard error; the server is empty then). Reset empties the server.
  int32_t (*readTeamcenter)(const char* path);
  int32_t (*writeTeamcenter)(const char* path);
  // Waits at most `milliseconds` until `count` start-ups by the system wait while the start-up is
  // held (holdStartup); 1 when they do, 0 when the time passed first.
  int32_t (*awaitStartupWaiters)(int32_t count, int32_t milliseconds);
};

// The stand-in's control table; never null, valid while the module is loaded.
typedef const seControlS* quilSolidEdgeControlF();
}
