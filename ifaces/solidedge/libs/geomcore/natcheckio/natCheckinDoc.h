// The DOCUMENT elements of a native check-in: what the check-in found of one Solid Edge document,
// and the writer that puts it into a DOCUMENT in the order the check-in writes each kind of
// document (a part, a member part, a part family, an assembly, an assembly family). The catalog
// compares check-in trees as written, so the order is part of the result.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/pshell/pShellCheckinValues.h"
#include "QuilMetaApi/pshell/pShellHeader.h"

// descAlreadyExists, the index of a description set's names (varDescIndexC) and appendVarValue
// are the check-ins' shared ones (QuilMetaApi/pshell/pShellCheckinValues.h).

// Where a variable description comes from; each source writes its children in its own order.
enum class checkinVarSourceE {
  documentVariable,        // VARNAME, VARTYPE "Z", VARUNIT, VARPREC 9
  partFamilyVariable,      // VARNAME, VARPREC 9, VARTYPE "Z", VARUNIT
  assemblyFamilyVariable,  // VARNAME, VARTYPE "Z", VARPREC 9, VARUNIT
  documentProperty,        // VARNAME, VARTYPE "T", VARHIDDEN 0
  documentNumber           // VARNAME, VARTYPE "T" (the IDNR description)
};

struct checkinVarDescS {
  checkinVarSourceE source = checkinVarSourceE::documentVariable;
  mzComStringC name;
  mzComStringC unit;  // numeric variables only
};

// A value of CURVARSET (VARVALUE before VARNAME) or of a family line (VARNAME before VARVALUE,
// except a document property's value, which keeps VARVALUE first).
struct checkinVarValueS {
  mzComStringC name;
  mzComStringC value;
  bool fromProperty = false;
};

// One member of an assembly family: VARNAME "IDNR", VARVALUE the member name, PREVIEW and BITMAPS
// when a bitmap was made, PREVIEW3D the STL path.
struct checkinVariantS {
  mzComStringC memberName;
  mzComStringC bitmap;  // empty: none made
  mzComStringC stl;
};

// Appends one description to the set, its children in the order of its source.
void appendVarDescription(const pShellVarDescSetBaseC& set, const checkinVarDescS& variable);
// Fills an empty VARIANT: VARNAME "IDNR", VARVALUE, PREVIEW and BITMAPS when there is a bitmap,
// PREVIEW3D.
void writeVariant(const pShellVariantC& entry, const checkinVariantS& variant);
// Appends the texts to the document's USEDFILES, in order.
void appendUsedFiles(const pShellDocBaseC& document, const std::vector<mzComStringC>& texts);

enum class checkinDocKindE { part, partFamily, assembly, assemblyFamily };

// What the check-in found of one document. Empty texts are left out where the DOCUMENT lists
// their element only "when present" (bitmap, STL, full path).
struct checkinDocContentS {
  checkinDocKindE kind = checkinDocKindE::part;
  // The document handed to the check-in (its DOCUMENT gets CADSYSTEM first and UNITBASE); a
  // member is not.
  bool topLevel = true;
  // The check-in's CAD-system text: CADSYSTEM of the top-level document (first) and of every
  // assembly; a part ends with "SOLIDEDGE" in its place.
  mzComStringC cadSystem;
  double unitBase = 1.0;
  mzComStringC extension;
  std::vector<checkinVarDescS> variables;
  std::vector<checkinVarValueS> values;              // CURVARSET; an assembly family: only IDNR
  mzComStringC defaultNb;                            // "$IDNR."
  std::vector<std::vector<checkinVarValueS>> lines;  // families: one VARSET per member
  std::vector<checkinVariantS> variants;             // assembly families
  std::vector<checkinDocContentS> members;           // assemblies: one per occurrence
  // USEDFILES written before the document's own files (an assembly family's members' bitmaps
  // and STL paths).
  std::vector<mzComStringC> usedFilesFirst;
  mzComStringC bitmap;
  // The STL copy's path, listed only when stlExists.
  mzComStringC stl;
  bool stlExists = false;
  mzComStringC fullPath;
  mzComStringC fileName;  // WANTFILES
  mzComStringC cadIdent;
};

// Writes content into document (a DOCUMENT, normally empty) child by child in the order of its
// kind, members into MEMBERS recursively. Children that exist already keep their place and get
// the new value.
void writeCheckinDocument(const pShellDocBaseC& document, const checkinDocContentS& content);

// A new CHECKINOUT tree owned by header (what header held is released) with one DOCUMENT
// written from content, then HEADER; answers the DOCUMENT.
pShellDocCheckinC writeCheckinTree(pShellHeaderC& header, const checkinDocContentS& content);

// The view files of content (bitmap, STL copy when it exists) into document as a DOCUMENT lists
// them: USEDFILES and WANTFILES fetched first, then BITMAPS, VIEWNAMES, PREVIEW, PREVIEW3D, SHOW3D.
void writeCheckinViewFiles(const pShellDocBaseC& document, const checkinDocContentS& content);
// The document's own file: WANTFILES gets the file name, USEDFILES the full path (when there is
// one), CADIDENT the identity.
void writeCheckinIdentity(const pShellDocBaseC& document, const checkinDocContentS& content);
