// The catalog's information given to a built Solid Edge part document.
#include "solidedge/sePartAttributes.h"

#include "QuilCadComm/userMessages.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "solidedge/seApplication.h"
#include "solidedge/seDocAttr.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFaces.h"
#include "solidedge/seModels.h"
#include "solidedge/sePropertyAttributes.h"
#include "solidedge/sePropertySets.h"

namespace selink {

namespace {

using attrStateE = metaObjectVirtualDataBaseC::attrStateE;

// Copies catalog data from a neutral part and its creation options into a finished Solid Edge part
// document. writePartDocumentAttributes drives the run: it fetches the property sets once, has the
// attribute map and the identification written into that same object, sets the material and the
// physical properties by way of the document, and saves the sets last. A material that cannot be
// applied is reported and passed over, while another COM failure leaves the run before that save.
mzComStringC settingText(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getVal();
}

// The value of a classification variable as a double ("0" when it is missing).
double variable(const mDocClassifyIdInfoC& info, const char* name) {
  // The fallback text becomes 0.0, which writePhysicalProperties reads as not given, so a missing
  // variable and one stored as 0 are treated alike.
  return info.getVarValue(mzComStringC(name), mzComStringC("0")).toDouble();
}

void applyMaterial(IDispatch* document, IDispatch* application, const mzComStringC& material) {
  try {
    // Fetching the table is inside the try as well, so a table that cannot be reached ends in the
    // same message as an unknown material name.
    const dispPtrT table = application::materialTable(application);
    materialTable::apply(table.get(), document, material.toBSTR());
  } catch (const _com_error&) {
    mzComStringC message = QuilCadComm::translateModuleText("MaterialName: ");
    message += material;
    message += QuilCadComm::translateModuleText(" ist nicht in der MaterialTabelle vorhanden");
    mzLogMessage(message);
    // Runs outside the try: a _com_error raised here leaves the function and ends the attribute
    // run.
    application::putStatusText(application, message.toBSTR());
  }
}

void writePhysicalProperties(IDispatch* document, const m3dPartC& part) {
  attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  seExactPhysicalPropertiesS exact;
  if (!readExactPhysicalProperties(part.getPartAttr().getClassificationInfo(state), exact)) return;
  // A volume alone is not enough: volume 5 with mass 0 and density 0 writes nothing. The model is
  // fetched only after this check, so a part without exact values needs none.
  if (exact.mass == 0.0 && exact.density == 0.0) return;
  const dispPtrT model = collection::item(document::models(document).get(), 1);
  double volume = exact.volume;
  if (volume == 0.0) volume = body::volume(model::body(model.get()).get());
  // A given mass wins over the density. With mass 0, density 8 and volume 2 the mass becomes 16,
  // so the volume must be settled first.
  const double mass = exact.mass == 0.0 ? exact.density * volume : exact.mass;
  physicalPropertiesC computed;
  model::computePhysicalProperties(model.get(), computed);
  // Volume and mass follow the catalog's values; the area and the arrays come from the model's own
  // computation, whose volume is left aside.
  document::setPhysicalProperties(document, volume, computed.area, mass, computed);
}

}  // namespace

bool readExactPhysicalProperties(const mzComStringC& classificationInfo, seExactPhysicalPropertiesS& values) {
  if (classificationInfo.isEmpty()) return false;
  const metaObjectC tree = metaObjectC::createFromString(classificationInfo, true, 0);
  if (!tree.isValidObj()) return false;
  // Only the first tree of the text counts.
  metaops::releaseChain(metaops::nextSibling(tree.getThis()));
  const mDocClassifyIdInfoC info = mDocClassifyListC(tree.getThis(), false).getExactPhysicalProperties();
  if (!info.isValidObj()) return false;
  values.volume = variable(info, "ZKTVOLUMEEXACT");
  values.mass = variable(info, "ZKTMASSEXACT");
  values.density = variable(info, "ZKTDENSITY");
  return true;
}

void writeIdentificationProperty(IDispatch* propertySets, const mDocumentC& document) {
  attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const mzComStringC ident = document.getMIdent(state);
  // A block without identification would tie the file to no catalog part.
  if (ident.isEmpty()) return;
  const seDocAttrC block = seDocAttrC::create();
  block.setIdent(ident);
  const mzComStringC text = block.toText();
  if (text.isEmpty()) return;
  (void)SetPropAttr(propertySets, mzComStringC("Custom"), mzComStringC("TAVORINIDSTR"), text, 1);
}

void writePartDocumentAttributes(IDispatch* partDocument, const m3dPartC& part,
                                 const mDocumentCreationOptionsC& creationOptions, IDispatch* application) {
  mzLogMessage("Add document attributes");
  const dispPtrT sets = document::propertySets(partDocument);
  // The map is the creation options' own child.
  (void)writeAttrMapToPropertySets(creationOptions.getAttrMap(), sets.get());

  mzLogMessage("Set Section View flag");
  // Either source is enough. The result is written in both cases, so a part with neither gets the
  // flag put to false explicitly.
  const bool uncut = part.getPartAttr().getIgnoreSectionViewCut(0) != 0 ||
                     creationOptions.getSetting(mzComStringC("nosection"), 0).getValueInt() != 0;
  document::putSectionView(partDocument, uncut);

  writeIdentificationProperty(sets.get(), part);

  const mzComStringC material = settingText(creationOptions, "Material");
  if (!material.isEmpty()) applyMaterial(partDocument, application, material);

  writePhysicalProperties(partDocument, part);

  propertySets::save(sets.get());
}

}  // namespace selink
