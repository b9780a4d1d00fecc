// The catalog's information given to a built Solid Edge part document: the custom properties of
// the creation options, the section-view behaviour, the identification property that ties the
// file to its catalog part, the material and the exact physical properties of the classification.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "win32/oleauto.h"

namespace selink {

// The exact values of a classification text: the "zkt" entry's first "ZKTPHYPROP" value, a
// "DOCCLASSIFYIDINFO", with its variables "ZKTVOLUMEEXACT", "ZKTMASSEXACT" and "ZKTDENSITY"
// (each "0" when missing) as doubles.
struct seExactPhysicalPropertiesS {
  double volume = 0.0;
  double mass = 0.0;
  double density = 0.0;
};
// False, with values untouched, when the text does not read, has no "zkt" entry or its value is
// no "DOCCLASSIFYIDINFO".
bool readExactPhysicalProperties(const mzComStringC& classificationInfo, seExactPhysicalPropertiesS& values);

// Gives the part document the attributes of the neutral part and its creation options, in this
// order: the attribute map (the creation options' own "CREAOPTATTRMAP") into the property sets;
// the section-view flag 24724 (the part's "IGNSECVIEWCUT" or the option "nosection" nonzero);
// "TAVORINIDSTR" in "Custom", the text of a new "DOCATTR" holding the part's "MIDENT" (not for an
// empty "MIDENT"); the option "Material" applied from the application's material table (when that
// fails, the translated "MaterialName: <name> ist nicht in der MaterialTabelle vorhanden" is
// logged and shown in the application's status text, and the step goes on); the exact physical
// properties of "CLASSIFICATIONINFO" when its mass or density is not 0 (a volume of 0 taken from
// the first model's body, a mass of 0 as density times volume); then the property sets stored.
// Any other failing call raises _com_error.
void writePartDocumentAttributes(IDispatch* partDocument, const m3dPartC& part,
                                 const mDocumentCreationOptionsC& creationOptions, IDispatch* application);

// "TAVORINIDSTR" in the property set "Custom": the text of a new "DOCATTR" holding the document's
// "MIDENT"; nothing is written for an empty "MIDENT".
void writeIdentificationProperty(IDispatch* propertySets, const mDocumentC& document);

}  // namespace selink
