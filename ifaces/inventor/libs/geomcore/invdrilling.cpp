// The drilling builders (invdrilling.h).
#include "inventor/invdrilling.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "inventor/build3d.h"
#include "inventor/invpart3d.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;

meta3dComFeatDrillingC::meta3dComFeatDrillingC() : metaComC(mzComStringC("DRILLING")) {}

// Tries to build a real hole feature first and falls back to running the drilling's recorded
// history through the reader. Only a real hole is named and entered in the part's feature table
// here.
void meta3dComFeatDrillingC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("sw3dFeatDrillingC::execute", [&] {
    // The reader hands the drilling's first child; a drilling without children holds nothing.
    if (!content || !data) return;
    // The cast is unchecked: the caller must pass the part's build state as data.
    auto& part = *static_cast<invPartC*>(data);
    const m3dFeatDrillingC drilling(metaops::parentOf(content), false);
    const mDocumentCreationOptionsC options = part.getCreationOptions();
    metaObjectC::attrStateE state = metaObjectC::attrNotFound;
    const double unitBase = part.getPartPrefs().getUnitBase(state);
    // The application is known only to the 3D reader; under another reader the hole builder is
    // called with a null application.
    const auto* own = dynamic_cast<const invReader3dC*>(&reader);
    IDispatch* application = own ? own->application() : nullptr;
    ids::dispPtrT hole;
    mzComStringC message;
    (void)invCreateHoleFeature(hole, application, part.partDocument.get(), drilling, options, unitBase,
                               message);
    // The builder's return value and message are ignored; an empty hole alone decides on the
    // fallback.
    if (!hole) {
      // The history's sketches and cuts stand for the hole; a drilling without one builds nothing.
      if (drilling.hasHistory()) reader.exeNode(drilling.getHistory().getThis(), data, 0);
      return;
    }
    const mzComStringC name = drilling.getName(state);
    ids::putProperty(hole.get(), ids::holing::feature::name, _variant_t(name.toBSTR()));
    // The feature is recorded under the drilling's own name, and a refused entry ends the build
    // with an error although the hole already exists in the document.
    if (!part.addFeature(name, hole.get())) throw invlink::errorC(mzComStringC("out of memory"));
  });
}

meta3dComFeatDrillingHistoryC::meta3dComFeatDrillingHistoryC() : metaComC(mzComStringC("HISTORY")) {}

void meta3dComFeatDrillingHistoryC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("sw3dDrillingHistoryC::execute", [&] {
    // Children run in sibling order with the same data, so they build into the same part and later
    // steps can rely on earlier ones. An empty history does nothing.
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child))
      reader.exeNode(child, data, 0);
  });
}

metaComC* makeDrillingCommand() { return new meta3dComFeatDrillingC(); }
metaComC* makeDrillingHistoryCommand() { return new meta3dComFeatDrillingHistoryC(); }
