// The assembly builder: the 3D handler of "ASSEMBLY" elements, which has the documents of the
// members built first, then turns the neutral assembly into one saved Solid Edge assembly document
// and records the document's full name in the generation context, so that a parent assembly can
// insert it.
#pragma once

#include <utility>

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "solidedge/seGen3dHandler.h"
#include "solidedge/seLink.h"

// The neutral assembly with the Solid Edge document being built for it: the data the assembly
// hands to the handler of its "MATES". It views the assembly's node without owning it.
class gen3dAsmC : public m3dAsmC {
 public:
  gen3dAsmC(const m3dAsmC& neutral, secomtools::dispPtrT document)
      : m3dAsmC(neutral.getThis(), false), document(std::move(document)) {}
  gen3dAsmC(const gen3dAsmC&) = delete;
  gen3dAsmC& operator=(const gen3dAsmC&) = delete;
  ~gen3dAsmC() override = default;

  secomtools::dispPtrT document;
};

// Builds the assembly unless Solid Edge has its document open or its file exists (then nothing is
// built, not even a member, and only the name is recorded; an open document is neither saved nor
// closed): every member's document (its "PART", else its "ASSEMBLY") through the reader with the
// nesting depth one higher, except a negative member's; the document from the template between
// the host's "DocBeforeCreate" and the check that one was made; with the application's setting 44
// off, one occurrence per member that is not negative at its orthonormalised placement (counted
// in the bill of materials unless the member document's attributes exclude it), the mates handed
// to the reader with the gen3dAsmC as data and the reference planes hidden; the attribute map and
// the identification property, the members activated, "DocAfterCreate", the save and the close.
// A member whose build records no file ends the build with errorC "build error". A failing build
// leaves its document open and records no name.
class meta3dComAssC : public myMetaComC {
 public:
  meta3dComAssC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

namespace selink {

// Writes the assembly document to assFullName as savePart writes a part, with the assembly's own
// texts: "Assemblyname:" and the full name logged; errorC "Assembly before save abort", "Assembly
// on save abort", "error in SaveAs" (the write completed with a status other than S_OK), "error on
// SaveAs" (the write failed) or "Assembly after save abort". creation3dS is not used by the save.
bool saveAsm(IDispatch* asmDocument, const m3dAsmC& ass, const mzComStringC& assFullName,
             const mzComPathC& assPath, const mDocumentCreationOptionsC& opts, seGenContextC& creation3dS);

}  // namespace selink
