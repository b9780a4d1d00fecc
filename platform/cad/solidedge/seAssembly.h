// The assembly and draft objects of the Solid Edge stand-in: occurrences of saved parts and
// assemblies, references, relationships and their motion (seAssembly.cpp), and the draft sheet
// with its elements and groups (seDraft.cpp). The members are listed in MEMBERS.md.
#pragma once

#include <string>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/automation/autoClass.h"
#include "cad/automation/autoObject.h"

namespace sestandin {

// ---- from the documents (seStandin.cpp) ----

// The running application, or null.
cadauto::autoObjectC* standinApplication();
// The document class of a kind ("Type").
const cadauto::autoClassS& documentClassOf(long type);
// The "Type" a saved document file holds, or 0.
long savedDocumentType(const std::string& path);
// Fills a new document from its saved form: the file's content takes the place of its fixed
// children, and an assembly reads its member files. False with a message.
bool readSavedDocument(cadauto::autoObjectC& document, const std::string& path, std::string& error);

// ---- assemblies (seAssembly.cpp) ----

bool isAssemblyKind(long type);
bool isPartKind(long type);
// Gives a document class of the kind its assembly or draft members, children and fields.
void extendDocumentClass(cadauto::autoClassS& document, long type);
// After a saved assembly was read from path: its occurrences take their member documents (each
// file read once) and its references and relationships their objects. False with a message.
bool readMembers(cadauto::autoObjectC& document, const std::string& path, std::string& error);
// Back to static motion: no scripted rules, the relationships' counts at 0.
void resetMotion();
// Member documents are numbered from 1 again when the running application holds none.
void resetMemberNumbers();
// A scripted rule: after the call-th relationship (from 1) of the kind ("planar", "axial",
// "angular", "ground") the occurrence-th occurrence (from 1) of the relationship's assembly gets
// the placement (16 doubles). False for another kind or count.
bool addMotion(const std::string& kind, long call, long occurrence, const double* placement);
// The control file's MOTION( KIND("angular") CALL(1) OCCURRENCE(2) MATRIX( ARRAY(16 numbers) ) );
// false with a message.
bool readMotion(IMetaTreeApi& store, metaTreePtrT element, std::string& error);

// ---- drafts (seDraft.cpp) ----

void extendDraftClass(cadauto::autoClassS& document);

}  // namespace sestandin
