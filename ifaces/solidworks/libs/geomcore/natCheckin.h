// The native check-in of SolidWorks documents: a part or assembly open in SolidWorks described as a
// check-in record (CHECKINOUT with HEADER and one DOCUMENT), with its files, a preview bitmap and a
// 3D preview file, its variables (the identification number, the dimensions of its features or
// the parameters of its configurations, its custom properties and summary fields), a variant per
// configuration and, for an assembly, one member entry per distinct component document.
//
// A failing SolidWorks call raises _com_error and is not caught here, except in the configuration
// path, which logs it and attaches no table.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/pshell/pShellCheckinValues.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "solidworks/swtools.h"

// One check-in: created and destroyed by the caller, on the thread that talks to SolidWorks. For
// its lifetime the application runs with boolean preferences 69 false and 72 true and integer
// preferences 5 = 8, 192 = 0, 75 = 203 and 142 = 0; preference 211 is switched for each 3D preview.
class swCheckinC {
 public:
  // The 3D preview file's format: 1 STL, 2 SAT, 3 STEP; in the 2007 build 0 makes no 3D preview.
  // Any other code makes an STL file.
  enum : int32_t { previewNone = 0, previewStl = 1, previewSat = 2, previewStep = 3 };

  // Saves and switches the preferences (a failure puts back what was switched and passes on). A
  // null application raises E_POINTER. The object takes the 2007 build's form when the link's 2007
  // flag (swcom::linkIs2007) is set at its creation: the previews by createPreview3D and
  // createPreview2D with full paths in the entries, the extension text of getPartData and
  // getAsmData, and the configuration path of getParameters without variants.
  swCheckinC(ISwApplication* application, const mzComStringC& key, int32_t preview3dFormat = previewStl);
  // Puts back boolean preferences 69 and 72, integer preferences 5, 192, 75, 142 and 211, in this
  // order; each on its own (a failure is logged, the others go on).
  ~swCheckinC();
  swCheckinC(const swCheckinC&) = delete;
  swCheckinC& operator=(const swCheckinC&) = delete;

  // The record of the document (borrowed): a CHECKINOUT the answer owns. A non-empty folder is
  // written as HEADER's DESTPRJDIR. A document that is neither a part nor an assembly gets an
  // empty DOCUMENT. A null document raises E_POINTER.
  pShellHeaderC start(ISwModelDoc* document, const mzComStringC& folder);
  // The same for the application's active document.
  pShellHeaderC start(const mzComStringC& folder);

  // A part, or an assembly with its members (recursively), into the document entry.
  void getPartData(ISwModelDoc* document, const pShellDocBaseC& entry);
  void getAsmData(ISwModelDoc* document, const pShellDocBaseC& entry);
  // The unit base (millimetres per document unit) and the length and angle unit texts.
  void getUnitBases(ISwModelDoc* document);
  // The entry's identity, file lists and previews.
  void getDocumentData(ISwModelDoc* document, const pShellDocBaseC& entry);
  // Writes the bitmap and the 3D preview file; an empty path becomes a new temporary file name
  // ("preview", reserved for the caller) that the caller learns through it.
  void createDocumentPreviews(ISwModelDoc* document, mzComStringC& bitmap, mzComStringC& preview3d);

  // The 2007 form's previews, each into a temporary file whose name begins with "tmp": the 3D
  // preview file (an empty path becomes a new name; the extension is appended) and the bitmap
  // (always a new name with the extension). The path gets the file's name.
  void createPreview3D(mzComStringC& path, const mzComStringC& extension, ISwModelDoc* document);
  void createPreview2D(mzComStringC& path, const mzComStringC& extension, ISwModelDoc* document);

  // VARIABLES and CURVARSET of a single-configuration document, or the configurations' table and
  // variants (getConfParameters) of one with two or more. In the 2007 form the configurations
  // give a table without variants, and an error on that path (not logged) falls back to the
  // single-configuration path.
  void getParameters(ISwModelDoc* document, const pShellDocBaseC& entry);
  // The display dimensions of one feature as variables.
  void collectParameters(ISwModelDoc* document, ISwFeature* feature,
                         const pShellVarDescSetBaseC& descriptions, const pShellVarValueSetBaseC& values);
  // One dimension as a variable, unless VARIABLES holds a description of its name already.
  void addDimensionVariable(ISwModelDoc* document, ISwDimension* dimension,
                            const pShellVarDescSetBaseC& descriptions, const pShellVarValueSetBaseC& values);
  // The configurations' table and variants: true when written; false (logged) when an error
  // stopped it, nothing of the table and the variants attached.
  bool getConfParameters(ISwModelDoc* document, const pShellDocBaseC& entry);
  // The column descriptions of the variable table: IDNR, then each name not beginning with "$".
  void creatColumnNames(const pShellVarDescSetBaseC& descriptions, const std::vector<mzComStringC>& names);
  // The custom properties and the ten summary fields as values; with describe also as
  // descriptions.
  void checkInReverseVars(ISwModelDoc* document, const pShellVarDescSetBaseC& descriptions,
                          const pShellVarValueSetBaseC& values, int32_t describe);

  double unitBase() const { return unitBase_; }
  const mzComStringC& lengthUnit() const { return lengthUnit_; }
  const mzComStringC& angleUnit() const { return angleUnit_; }

  // The searches of a variable name in VARIABLES and of a member by CADIDENT walk the entries
  // each time when set (the plain form, for comparison); by default they use name indexes that
  // answer the same first match.
  void setLinearSearches(bool linear) { linearSearches_ = linear; }

 private:
  // The member entries of an assembly walk by CADIDENT, the first in document order of each name.
  using memberIndexT = std::unordered_map<std::string, pShellDocBaseC>;
  void describeAssembly(ISwModelDoc* document, const pShellDocBaseC& entry, memberIndexT& index);
  // The member entries of the assembly's components (each new document opened, described and
  // closed).
  void describeMembers(ISwModelDoc* document, const pShellDocBaseC& entry, memberIndexT& index);
  // The 2007 form: the entry's path, extension and file lists; its two previews written (the
  // 3D preview unless the format is 0), and entered when they exist.
  void startEntry2007(ISwModelDoc* document, const pShellDocBaseC& entry, const mzComStringC& extension);
  void writePreviews2007(ISwModelDoc* document, mzComStringC& bitmap, mzComStringC& preview3d);
  void enterPreviews2007(const pShellDocBaseC& entry, const mzComStringC& bitmap,
                         const mzComStringC& preview3d);
  void finishEntry2007(const pShellDocBaseC& entry, ISwModelDoc* document);
  void getSingleParameters(ISwModelDoc* document, const pShellDocBaseC& entry);
  void getConfigurationTable2007(ISwModelDoc* document, const pShellDocBaseC& entry);
  bool hasDescription(const pShellVarDescSetBaseC& descriptions, const mzComStringC& name) const;

  swcom::swPtrC<ISwApplication> application_;
  mzComStringC key_;
  int32_t preview3dFormat_ = previewStl;
  VARIANT_BOOL saved69_ = VARIANT_FALSE;
  VARIANT_BOOL saved72_ = VARIANT_FALSE;
  LONG saved5_ = 0, saved192_ = 0, saved75_ = 0, saved142_ = 0, saved211_ = 0;
  double unitBase_ = 1.0;
  mzComStringC lengthUnit_;
  mzComStringC angleUnit_;
  bool linearSearches_ = false;
  bool is2007_ = false;
  // The variable names of the VARIABLES being filled.
  varDescIndexC variableNames_;
};
