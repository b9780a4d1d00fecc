// The views of the Solid Edge stand-in's documents: their windows (one at first, "NewWindow" adds
// one), each window's view with its preview image, and the STL copy of a document's body. The
// members are listed in MEMBERS.md.
#pragma once

#include <string>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoGeometry.h"
#include "cad/automation/autoObject.h"

namespace sestandin {

// The windows of a document (its child "windows") and a window.
const cadauto::autoClassS& windowsClass();
const cadauto::autoClassS& windowClass();
// The members every document has for its windows ("NewWindow").
void addViewMembers(std::vector<cadauto::autoMemberS>& members);

// The faces of the document's body in build order (no point faces); an assembly's besides hold
// those of its occurrences' documents, each placed by its occurrence, in occurrence order.
std::vector<cadauto::faceS> placedFaces(cadauto::autoObjectC& document);
// Writes the STL copy of the document's placed faces to path, the solid named by the path's base
// name; E_FAIL when the file cannot be written.
HRESULT saveStlCopy(cadauto::autoObjectC& document, const std::string& path);

// The members every document has for its family tables (24687 the part family, 24597 the
// assembly family flag, 24596 its members, 74 and 34 around a walk of them), the children they
// answer and the document's own dimensions (made in each new document), and the optional fields
// that save them.
void addFamilyMembers(std::vector<cadauto::autoMemberS>& members);
void addFamilyChildren(cadauto::autoObjectC& document);
void addFamilyFields(std::vector<cadauto::autoFieldS>& fields);
// Adds a dimension of the name (its text), type and value to the document's own; the control's.
void addDocumentDimension(cadauto::autoObjectC& document, const std::string& name, long type, double value);

}  // namespace sestandin
