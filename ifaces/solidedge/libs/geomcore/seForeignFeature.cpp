// The part document made from an embedded foreign-format file.
#include <initializer_list>

#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/cad/mzTempFolder.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "solidedge/seDocumentFormat.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seNeutralAttributes.h"
#include "solidedge/sePartSteps.h"

namespace selink {

// Makes a Solid Edge part document from a foreign-format file embedded in a catalog part. The file
// is written to a temporary folder, a template is chosen, Solid Edge opens the file with that
// template, and the length unit of the part is set on the new document. Each step depends on the
// one before, and a missing folder, name, file, template or document ends the run with a
// translated error. The error text is translated while it still holds its placeholders; the values
// are filled in afterwards.
errorC translatedError(const char* text, std::initializer_list<mzComStringC> values) {
  mzComStringC message = QuilCadComm::translateModuleText(text);
  // One arg call for each value in list order: the first value belongs to %1, the second to %2.
  for (const mzComStringC& value : values) message = message.arg(value, 0, u' ');
  return errorC(message);
}

namespace {

// The interface asked of the opened object; an object that does not answer to it counts as a
// failed open.
constexpr IID IID_PartDocumentOpened{
    0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

}  // namespace

void openForeignFeature(IDispatch* documents, const m3dPartC& part, mzComPathC templFromCFG,
                        dispPtrT& newPartDocument) {
  traced("openForeignFeature( docs, part, templFromCFG, newPartDocument )", [&] {
    const m3dFeatForeignC feature(
        part.getItems().findChild(mzComStringC(m3dFeatForeignC::classKey)).getThis(), false);
    // A folder of this call alone: a folder left by an interrupted run, or another conversion at
    // the same time, cannot meet it.
    const mzComStringC temp = Resolve(mzComStringC("%temp%"));
    const mzTempFolderC folder(temp, mzComStringC("seTemp"));
    if (!folder.isValid()) throw translatedError("%1 wurde nicht gefunden", {temp});
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    const m3dFeatForeignInfoC info = feature.getInfo();
    const mzComStringC name = info.getCheckedFileName(state);
    // The name comes from the catalog: only its last component is joined to the folder.
    if (state != metaObjectVirtualDataBaseC::attrFound)
      throw translatedError("%1 wurde nicht gefunden", {info.getFileName()});
    const mzComPathC dataFile = mzComPathC(folder.path()).append(name);
    (void)feature.saveForeignData(dataFile.native());
    // The result of saveForeignData is dropped, so the file's presence on disk is what decides
    // whether the save worked.
    if (!FileExists(dataFile.native())) throw translatedError("%1 wurde nicht gefunden", {dataFile.native()});

    const mzComPathC templates(mzComStringC(documents::templateFolder(documents)));
    // The parameter is a copy, so putting the default template in here does not reach the caller.
    if (templFromCFG.native().isEmpty()) templFromCFG = templates.append(mzComStringC("iso part.par"));
    // A configured path that exists is taken as it stands; otherwise it is looked for below the
    // template folder, so a bare "my.par" becomes "my.par" in that folder.
    const mzComPathC templ = templFromCFG.exists() ? templFromCFG : templates.append(templFromCFG.native());
    if (!templ.isFile()) {
      mzLogMessage("Template for foreign feature not found: " + templ.native());
      throw translatedError("Template f\xfcr Foreign Feature wurde nicht gefunden: %1", {templ.native()});
    }
    const _variant_t opened =
        callById(documents, 7, DISPATCH_METHOD,
                 {_variant_t(dataFile.native().toBSTR()), _variant_t(templ.native().toBSTR()), missing()});
    // Dropped before the result is examined, so a failed open leaves the caller with null and not
    // with an earlier document.
    newPartDocument.reset();
    // Both types may be read through punkVal, because IDispatch derives from IUnknown and the
    // VARIANT members share storage.
    if ((opened.vt == VT_DISPATCH || opened.vt == VT_UNKNOWN) && opened.punkVal) {
      void* typed = nullptr;
      // QueryInterface hands out a reference of its own, which goes to newPartDocument; the one
      // held by opened is released separately.
      if (SUCCEEDED(opened.punkVal->QueryInterface(IID_PartDocumentOpened, &typed)))
        newPartDocument.reset(static_cast<IDispatch*>(typed));
    }
    if (!newPartDocument) {
      mzLogMessage("Error on opening " + dataFile.native() + " with template");
      // The literal is split after \xd6 because a hex escape takes in every hex digit that
      // follows, and the two letters f of the word would become part of it.
      throw translatedError(
          "Fehler beim \xd6"
          "ffnen der Datei %1. Stellen Sie sicher ob das Format *.%2 unterst\xfctzt wird",
          {dataFile.native(), dataFile.getExtension()});
    }
    bool found = false;
    // Needs the open document, so it comes last. found is only an output the call demands and is
    // not read.
    setDocumentLengthUnit(newPartDocument.get(), getDesignUnitBase(part.getPartPrefs(), found));
  });
}

}  // namespace selink
