// What one generation run shares around Solid Edge: the application reference and the attachment
// to a running Solid Edge, the generation context of the local 3D generation, the two scopes that
// switch a boolean application property for the time of a run (and back, also when the run ends
// by an exception), and the reading of the creation option "adjustable".
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/pageMem.h"
#include "solidedge/seLink.h"

// The Solid Edge application a conversion works with. Copies share the application (one more
// reference each).
class seAppRefC {
 public:
  // The application's automation interface; empty when Solid Edge does not run.
  secomtools::dispPtrT application;
  // The CAD interface identifier ("seiface" where the plug-in fills it); empty at first.
  mzComStringC cadInterface;
};

// The record the local 3D generation is given: the application, the full names of the documents
// built (each handler appends its own; a parent takes the last as the file of the member it has
// just built) and the text of a failed run. Copies copy the list.
class seGenContextC : public seAppRefC {
 public:
  pageMemC<mzComStringC, 8> builtFiles;
  mzComStringC errorText;
};

// The application's boolean property 18 set to a value while the scope lives and set back to what
// it read at the start when it ends; nested scopes restore in reverse order, so the outer one's
// value wins. With an empty application nothing is read or written.
class seAppSavedFlagC {
 public:
  // A failing read or write raises _com_error.
  seAppSavedFlagC(bool value, const secomtools::dispPtrT& application);
  // Writes the saved value back; a failing write is not reported.
  ~seAppSavedFlagC();
  seAppSavedFlagC(const seAppSavedFlagC&) = delete;
  seAppSavedFlagC& operator=(const seAppSavedFlagC&) = delete;

 private:
  secomtools::dispPtrT application_;
  VARIANT_BOOL saved_ = VARIANT_FALSE;
};

// The application's boolean property 29 false while the scope lives, true afterwards whatever it
// was before.
class seAppSuspendFlagC {
 public:
  // The application of context (a generation context or a plain reference); an empty one raises
  // _com_error(E_POINTER), a failing write _com_error.
  explicit seAppSuspendFlagC(const seAppRefC& context);
  // Writes true; a failing write is not reported.
  ~seAppSuspendFlagC();
  seAppSuspendFlagC(const seAppSuspendFlagC&) = delete;
  seAppSuspendFlagC& operator=(const seAppSuspendFlagC&) = delete;

 private:
  secomtools::dispPtrT application_;
};

// Whether the occurrences of a run are made adjustable: parts (byte 0) and assemblies (byte 1);
// the message is carried along unread.
struct adjustableFlags {
  bool part = false;
  bool assembly = false;
  mzComStringC message;
};

// appRef's application := the running Solid Edge (by its program identifier, from the table of
// running objects, queried for the application interface), or empty when none runs or it lacks
// the interface; another failing query raises _com_error. The text is left as it is. The calling
// thread has COM initialised. Answers appRef.
seAppRefC& getRunningSolidEdge(seAppRefC& appRef);

// Fills flags from the setting "adjustable" (an integer; missing counts as 0): a root that is no
// "ASSEMBLY" sets the part flag from creationOptions; an assembly sets the assembly flag from
// them and the part flag from the own creation options of the part of its first member that
// holds one (false when it has no members; unchanged when no member holds a part). Answers true.
bool readAdjustableOptions(adjustableFlags& flags, const mDocumentCreationOptionsC& creationOptions,
                           metaTreePtrT root);
