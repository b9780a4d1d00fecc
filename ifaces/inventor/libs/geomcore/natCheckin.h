// The native check-in of Inventor documents: the active part, design element or assembly described
// as a check-in record (CHECKINOUT with HEADER and one DOCUMENT) with its files, its preview bitmap
// and 3D preview file, its variables (the identification number, the document's properties, the
// model parameters) or, for an iPart or iAssembly factory, its family table and variants, and for
// an assembly one member record per occurrence, depth first.
//
// A failing Inventor call raises _com_error and is not caught here (a missing object:
// E_POINTER); the records written so far stay in the tree.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/pshell/pShellCheckinValues.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "inventor/invcomtools.h"

// One check-in: created and destroyed by the caller, on the thread that talks to Inventor.
class checkinNativeC {
 public:
  // The 3D preview file's format: 0 none, 1 STL (and any other value), 2 SAT, 3 STEP.
  enum : int32_t { previewNone = 0, previewStl = 1, previewSat = 2, previewStep = 3 };

  // The application is borrowed for the object's life (a reference is held). releaseYear is the
  // Inventor the link talks to (the build's by default): 2009 and 2010 read a parameter's value
  // as a double and take an iAssembly factory's created members.
  checkinNativeC(IDispatch* application, int32_t preview3dFormat, int32_t releaseYear = 0);

  // The active document's record, a CHECKINOUT the answer owns; a non-empty folder is HEADER's
  // DESTPRJDIR. A document that is no part, design element or assembly gets an empty DOCUMENT.
  pShellHeaderC start(const mzComStringC& folder);
  // A part or design-element document, or an assembly with its members, into the record.
  void getPartData(IDispatch* document, const pShellDocBaseC& record);
  void getAssemblyData(IDispatch* document, const pShellDocBaseC& record);
  // The parameters of a component definition as descriptions and current values.
  void getParameters(IDispatch* parameters, IDispatch* units, const pShellVarDescSetBaseC& variables,
                     const pShellVarValueSetBaseC& values);
  // Millimetres per unit of the stored length unit (that of the document read last): millimetres
  // 1, centimetres 10, metres 1000, inches 25.4, feet 304.8; another unit is logged and gives 1.
  double getUnitBase() const;
  // VARNAME then VARVALUE appended to the value set.
  static void addVarValue(const pShellVarValueSetBaseC& set, const mzComStringC& name,
                          const mzComStringC& value);

  // ---- previews and reverse variables ----

  // The bitmap of the first view (turned to the standard orientation) and, when the document has
  // bodies and the format is not 0, the 3D file; parts and assemblies only. An empty name becomes
  // a new temporary file "preview*<extension>", created for the caller.
  void createDocumentPreviews(IDispatch* document, mzComStringC& bitmap, mzComStringC& preview3d);
  // One preview file: ".bmp" the first view's 300 × 300 bitmap (no view: nothing is written and
  // a file reserved here is removed again), another extension the document saved as a copy.
  void createPreviewFile(IDispatch* document, const mzComStringC& extension, mzComStringC& fileName);
  // Every property of every set: described once by name ("IDNR" never), valued each time
  // (VARVALUE first). Answers 1. The two forms behave alike.
  int32_t checkInReverseVars(IDispatch* propSets, const pShellVarDescSetBaseC& varSet,
                             const pShellVarValueSetBaseC& curVarSet);
  int32_t checkInReverseVars(const invcomtools::dispPtrT& propSets, const pShellVarDescSetBaseC& varSet,
                             const pShellVarValueSetBaseC& curVarSet);
  // Whether the set holds a description of that name (traced).
  bool descAlreadyExists(const mzComStringC& name, const pShellVarDescSetBaseC& varSet);

  // ---- family tables ----

  void getPartFamilyData(IDispatch* factory, const pShellDocBaseC& record, IDispatch* propSets);
  void getAssemblyFamilyData(IDispatch* factory, const pShellDocBaseC& record, IDispatch* propSets);
  // The member of row (from 1) made, reopened and previewed; its VARIANT appended to variants and
  // its preview files to usedFiles.
  void createPartFamilyMember(IDispatch* factory, int32_t row, const mzComStringC& memberName,
                              const pShellDocUsedFilesC& usedFiles, const pShellVariantsC& variants);

  // The searches of a description by name and of a member by CADIDENT walk the records each time
  // when set (the plain form, for comparison); by default name indexes answer the same first
  // match.
  void setLinearSearches(bool linear) { linearSearches_ = linear; }

 private:
  // The records under one assembly record by CADIDENT, the first in document order of each.
  using memberIndexT = std::unordered_map<std::string, pShellDocBaseC>;
  void readAssembly(IDispatch* document, const pShellDocBaseC& record, memberIndexT& index);
  void readPart(IDispatch* document, const pShellDocBaseC& record);
  // USEDFILES, WANTFILES, BITMAPS, VIEWNAMES and the previews.
  void writeFilesAndPreviews(IDispatch* document, const pShellDocBaseC& record);
  // The IDNR description and value, the properties and the parameters.
  void writeOwnVariables(IDispatch* document, IDispatch* definition, IDispatch* units,
                         const pShellDocBaseC& record, const mzComStringC& baseName);
  // UNITBASE, DEFAULTNB, CADIDENT, CADSYSTEM.
  void writeDocumentKeys(const pShellDocBaseC& record, const mzComStringC& fileName);
  // Descriptions and lines of a factory's table; partMembers: make each row's member.
  void writeFamilyTable(IDispatch* factory, const pShellDocBaseC& record, IDispatch* propSets,
                        bool partMembers);
  // The VARIANT of a member document (reopened by its full name) with its previews.
  void memberVariant(IDispatch* memberDocument, const mzComStringC& memberName,
                     const pShellDocUsedFilesC& usedFiles, const pShellVariantsC& variants);
  bool isOpen(const mzComStringC& fullName) const;
  void indexMembers(memberIndexT& index, const pShellDocBaseC& record) const;

  invcomtools::dispPtrT application_;
  int32_t preview3dFormat_ = previewStl;
  int32_t releaseYear_ = 2012;
  int32_t lengthUnit_ = 0;
  mzComStringC key_;
  bool linearSearches_ = false;
  // The description names of the VARIABLES being filled (its node and its count of descriptions).
  const void* indexedSet_ = nullptr;
  int32_t indexedCount_ = 0;
  varDescIndexC variableNames_;
};
