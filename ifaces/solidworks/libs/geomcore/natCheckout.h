// The native check-out of SolidWorks documents: a check-in record (CHECKINOUT with one DOCUMENT)
// turned back into document files in the pool. For the record's document entry and, before it,
// each of its members, the target document is found open, found on disk, or created from the
// source document between the host's creation events; the values of the entry's current variable
// set go into its configuration and dimensions, the catalog attributes are written, and the
// document is saved between the host's save events when something changed.
//
// The host's events name their call-backs in the creation options of the record's top entry;
// each event carries the entry it is raised for. A call-back that answers false raises
// swlink::errorC with its "Stop in ..." text. A failing SolidWorks call raises _com_error; the
// only errors caught are those of finding, opening and activating an open or existing target
// (the target is then created from the source) and of setting a dimension value.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/pshell/pShellDoc.h"
#include "QuilMetaApi/pshell/pShellVarSets.h"
#include "solidworks/swtools.h"

// One check-out, on the thread that talks to SolidWorks.
class swCheckoutC {
 public:
  // Keeps the application (a reference of its own); no pool path, no creation options yet.
  explicit swCheckoutC(ISwApplication* application);
  swCheckoutC(const swCheckoutC&) = delete;
  swCheckoutC& operator=(const swCheckoutC&) = delete;

  // Checks the record file out: the full path of the top document; "" (and no event) when the
  // file's root is not a CHECKINOUT element. "Error: setupMetaCreationOptions failed" (logged and
  // raised) when the host does not set the creation options up.
  mzComStringC start(const mzComStringC& recordFile);
  // One entry (its members first): the path of the document it worked on.
  mzComStringC openDocument(const pShellDocBaseC& entry, const mzComStringC& target,
                            const mzComStringC& source);
  // The target file made from the open source document between "DocBeforeCreate" and
  // "DocAfterCreate".
  void fireCreateEvents(ISwModelDoc* document, const mzComStringC& target, const pShellDocBaseC& entry);
  // The document saved between "DocBeforeSafe", "DocOnSave" and "DocAfterSave".
  void saveDocumentWithEvents(ISwModelDoc* document, const pShellDocBaseC& entry);
  // The values into the dimensions, the attributes into the document, and the save with its
  // events when a dimension changed, an attribute was written or the document has unsaved
  // changes. The second form takes any value set; setAsmData takes the entry's own CURVARSET.
  void setPartData(ISwModelDoc* document, const pShellCurVarSetC& values, const pShellDocBaseC& entry);
  void setPartData(ISwModelDoc* document, const pShellVarValueSetBaseC& values, const pShellDocBaseC& entry);
  void setAsmData(ISwModelDoc* document, const pShellDocBaseC& entry);

  // The configuration the entry's NORMIDENT names brought into the document (a design-table row
  // or a new configuration when it lacks it, its parameters set and the document saved when it
  // has it) and shown; with deleteOthers every other configuration deleted.
  void applyVariables(ISwModelDoc* document, const pShellDocBaseC& entry, int32_t deleteOthers);
  // The values into the dimensions of the document's features: 1 when one changed, else 0.
  int32_t setParameter(ISwModelDoc* document, const pShellVarValueSetBaseC& values);
  // The values into the dimensions of the feature's display dimensions: 1 when one changed.
  int32_t setDimensionValues(ISwModelDoc* document, ISwFeature* feature,
                             const pShellVarValueSetBaseC& values);
  // The value of the variable of the dimension's name (a "," read as "."; an angle converted by
  // the document's preference 51) written unless it is within 0.0001 of the current value: 1
  // when written (also when the set failed, which is ignored), 0 otherwise.
  int32_t setDimensionValue(ISwModelDoc* document, ISwDimension* dimension,
                            const pShellVarValueSetBaseC& values);

  const mzComStringC& poolPath() const { return poolPath_; }

  // The 2007 form of openDocument: a target counts as already loaded only when a document is open
  // under its full path, and an assembly target takes its values through setAsmData. The
  // deliverable sets it from its 2007 flag (also through swlink::set2007Build), tests directly.
  static void set2007Form(bool is2007);
  static bool is2007Form();

 private:
  // The event of the setting with the entry as meta object; false raises errorC of the text.
  void raiseEvent(const char* setting, const char* stopText, const pShellDocBaseC& entry,
                  mzComVariantC& result);
  // setPartData's steps without its trace.
  void applyAndSave(ISwModelDoc* document, const pShellVarValueSetBaseC& values, const pShellDocBaseC& entry);
  // applyVariables when the document has more than one configuration.
  void applyConfiguration(ISwModelDoc* document, const pShellDocBaseC& entry, int32_t deleteOthers);

  swcom::swPtrC<ISwApplication> application_;
  mzComStringC poolPath_;
  // The top entry's creation options: a view into the record while start runs, empty otherwise.
  mDocumentCreationOptionsC options_;
};
