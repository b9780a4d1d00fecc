// The part builder: finds, opens or creates the Pro/ENGINEER part of a neutral "PART" node, raises
// the host's document events around its build, runs the part's features, annotation sets and
// connection points through the reader with the part's build data, applies material, colour, mass
// and read-only, and saves the model.
#include <new>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "proe/ProE3dBuilders.h"
#include "proe/ProEPartData.h"
#include "proe/proemodelproxy.h"
#include "proe/tkAnalysis.h"
#include "proe/tkMaterial.h"
#include "proe/tkParameters.h"

ProE3dPartBuilderC::ProE3dPartBuilderC() : ProE3dBuilderC(mzComStringC("PART")) {}

namespace {

// The node classes whose items the builders of the part build themselves; every other item is
// resolved into these before the build.
constexpr const char* kBuiltClasses[] = {"SKETCH",      "PLANE", "BASE",     "CUT",
                                         "FEATPATTERN", "SWEEP", "DRILLING", "HISTORY"};

mzComStringC optionText(const m3dPartC& part, const char* key) {
  return mDocumentCreationOptionsC::findSettingValue(part.getThis(), mzComStringC(key));
}

// The host's event named by the part's creation option of that name; a false answer stops the
// build.
void raiseEvent(const char* event, const m3dPartC& part, const mzIDispatchC& sysobj, mzComVariantC& context) {
  if (!QuilCadXchg::raiseCreationOptionEvent(event, part.getThis(), sysobj, context))
    throw build3dErrorC(mzComStringC("PartBuilder: Stop in ") + mzComStringC(event));
}

// The event context as an integer: 0 when it holds no number. A call-back's truth value (true lets
// the build go on) is no number: read as one, every call-back answering true would claim that the
// host provided or saved the document.
int32_t contextValue(const mzComVariantC& context) {
  int32_t value = 0;
  return context.type() == mzVariantInt && context.getExt(value) == 0 ? value : 0;
}

// The attribute list of the map entry whose key is the text; a view without node when none.
mExtAttrListC attrListOf(const mDocumentCreationOptionAttrMapC& map, const mzComStringC& key) {
  for (int32_t i = 0; i < map.countItems(); ++i) {
    const mDocumentCreationOptionAttrPairC pair = map.getItem(i);
    if (pair.getKey().getOrEmpty() == key) return pair.getValue();
  }
  return mExtAttrListC();
}

// The section models of the session: the count and the toolkit's array (null when none).
struct sessionSectionsS {
  ProMdl* models = nullptr;
  int count = 0;

  void take() {
    (void)tkLoggedCall("error = ProSessionMdlList(PRO_MDL_2DSECTION, &sketches, &count)",
                       [&] { return ProSessionMdlList(PRO_MDL_2DSECTION, &models, &count); });
  }
  void free() {
    if (models) (void)ProArrayFree(reinterpret_cast<ProArray*>(&models));
    models = nullptr;
  }
};

// The preparations of the session for a new part, undone in reverse order on every way out: the
// default layers first, then the configuration options.
struct sessionPreparationS {
  explicit sessionPreparationS(const mDocumentCreationOptionSettingsC& settings) : options(settings) {}
  ~sessionPreparationS() { layers.restore(); }
  ProOptionSetterC options;
  DefaultLayerSaverC layers;
};

void buildNewPart(metaReaderC& reader, const m3dPartC& part, ProEPartDataC& partData, ProEGlobalDataC& global,
                  mzComVariantC& context, const mzComStringC& filePath, const mzComStringC& templatePath) {
  mzComStringC errorMessage;
  if (tkCheckedCall("error = OpenTemplateDocumentFromFile81(templateModel, filePath, \"\", PRO_MDL_PART, "
                    "&partData.handle, 0, errorMessage)",
                    [&] {
                      return OpenTemplateDocumentFromFile81(templatePath, filePath, mzComStringC(),
                                                            PRO_MDL_PART, &partData.handle, nullptr,
                                                            &errorMessage);
                    }) != 0)
    throw build3dErrorC(mzComStringC("PartBuilder: Couldn't Load Part Template: ") + errorMessage);
  const ProMdl model = partData.handle;

  // The system object of every later event; held here for the rest of the build.
  mzComPtrC documentHolder;
  documentHolder.attach((new ProEDocumentProxy(model))->getControllingObject());
  const mzIDispatchC document(documentHolder);
  raiseEvent("DocBeforeCreate", part, document, context);

  const mDocumentCreationOptionsC options(part.findAttr(mzComStringC(mDocumentCreationOptionsC::classKey)),
                                          false);
  const mDocumentCreationOptionSettingsC settings(
      options.isValidObj() ? options.findAttr(mzComStringC(mDocumentCreationOptionSettingsC::classKey))
                           : nullptr,
      false);
  sessionPreparationS preparation(settings);
  if (optionText(part, "OverwriteDefaultLayer").toInt() != 0) preparation.layers.init();

  // Read as the part has it; nothing is created.
  const mzComStringC mident = metaObjStrC(part.findAttr(mzComStringC("MIDENT")), false).getOrEmpty();
  (void)tkCheckedCall("error = AddExternalParameter(model, \"QUIL\", \"GENERAL\", part.getMIdent())", [&] {
    return AddExternalParameter(model, mzComStringC("QUIL"), mzComStringC("GENERAL"), mident);
  });
  const mDocumentCreationOptionAttrMapC map(
      options.isValidObj() ? options.findAttr(mzComStringC(mDocumentCreationOptionAttrMapC::classKey))
                           : nullptr,
      false);
  (void)tkCheckedCall("error = AddExternalParameterList(model, hiddenAttributes)", [&] {
    return AddExternalParameterList(model, attrListOf(map, mzComStringC("HiddenAttributes")));
  });
  const mDocumentCreationOptionAttrPairC firstPair(
      map.isValidObj() ? map.findAttr(mDocumentCreationOptionAttrPairC::getClassKey()) : nullptr, false);
  int32_t changes = 0;
  (void)tkCheckedCall("error = AddParameters(model, attributes, changes)", [&] {
    return AddParameters(model, firstPair.isValidObj() ? firstPair.getValue() : mExtAttrListC(), changes);
  });
  (void)tkCheckedCall("error = DisplayModel(model, false, false)",
                      [&] { return DisplayModel(model, false, false); });

  const m3dPartItemsC items = part.getItems();
  m3dNameListT classes;
  for (const char* name : kBuiltClasses)
    if (!classes.add(mzComStringC(name))) throw std::bad_alloc();
  (void)items.resolveByClass(1, classes);
  (void)items.resolveBodies(2);

  sessionSectionsS before, after;
  before.take();
  try {
    reader.exeNode(items.getThis(), &partData, 0);
  } catch (...) {
    before.free();
    throw;
  }
  after.take();
  (void)ProE3dPartBuilderC::RemoveTemporarySketches(before.count, after.count, before.models, after.models);
  before.free();
  after.free();

  const m3dAnnotationSetsC annotationSets = part.getAnnotationSets();
  for (const char* set : {"ANNOTATIONSETFACE", "ANNOTATIONSETTHREAD"})
    reader.exeNode(annotationSets.getAnnotationSet(mzComStringC(set)).getThis(), &partData, 0);
  if (const metaTreePtrT connections = part.findAttr(mzComStringC(m3dConnectionsC::classKey)))
    reader.exeNode(connections, &partData, 0);

  m3dPartC partView(part.getThis(), false);
  (void)tkLoggedCall("error = ConvertMaterialProperties(reader, part, partData)", [&] {
    return ProE3dPartBuilderC::ConvertMaterialProperties(reader, partView, partData);
  });
  (void)tkLoggedCall("error = ConvertColorProperties(reader, part, partData)",
                     [&] { return ProE3dPartBuilderC::ConvertColorProperties(reader, partView, partData); });
  if (partData.createMassFeature() != 0) {
    if (partData.hasExactMass()) {
      (void)tkLoggedCall("CreateMassFeature(partData.handle, partData.massUdfPDM())",
                         [&] { return CreateMassFeature(partData.handle, partData.massUdfPDM()); });
    } else {
      (void)tkLoggedCall("CreateMassFeature(partData.handle, partData.massUdfFile())",
                         [&] { return CreateMassFeature(partData.handle, partData.massUdfFile()); });
    }
  }
  if (optionText(part, "ReadOnlyFeature").toInt() != 0) {
    blockListT<ProFeature> features;
    (void)tkLoggedCall("error = GetModelFeatures(model, features)",
                       [&] { return GetModelFeatures(model, features); });
    for (uint32_t i = 0; i < features.count(); ++i) {
      ProFeature feature = features[i];
      (void)tkLoggedCall("error = ProFeatureReadonlySet(&feature)",
                         [&] { return ProFeatureReadonlySet(&feature); });
    }
  }
  raiseEvent("DocAfterCreate", part, document, context);
  (void)tkLoggedCall("error = RegenerateModel(partData.handle, false)",
                     [&] { return RegenerateModel(partData.handle, false); });
  raiseEvent("DocBeforeSave", part, document, context);
  raiseEvent("DocOnSave", part, document, context);
  if (contextValue(context) == 0)
    (void)tkLoggedCall("error = SaveModel(model, filePath)", [&] { return SaveModel(model, filePath); });
  raiseEvent("DocAfterSave", part, document, context);
  global.currentModel = model;
}

}  // namespace

int32_t ProE3dPartBuilderC::RemoveTemporarySketches(int countBefore, int countAfter, ProMdl* sketchesBefore,
                                                    ProMdl* sketchesAfter) {
  return tkTraceResult(
      "RemoveTemporarySketches(countBefore, countAfter, sketchesBefore, sketchesAfter)", [&] {
        if (countBefore == countAfter) return int32_t{0};
        blockListT<ProMdl> temporary;
        for (int i = 0; i < countAfter; ++i) {
          ProName name{};
          (void)tkLoggedCall("error = ProMdlNameGet(sketchesAfter[i], name)",
                             [&] { return ProMdlNameGet(sketchesAfter[i], name); });
          bool known = false;
          for (int j = 0; j < countBefore && !known; ++j) {
            ProName other{};
            (void)tkLoggedCall("error = ProMdlNameGet(sketchesBefore[j], other)",
                               [&] { return ProMdlNameGet(sketchesBefore[j], other); });
            known = std::char_traits<char16_t>::compare(name, other, sizeof(ProName) / sizeof(char16_t)) == 0;
          }
          if (!known && !temporary.add(sketchesAfter[i])) throw std::bad_alloc();
        }
        for (uint32_t i = 0; i < temporary.count(); ++i)
          (void)tkLoggedCall("error = ProMdlErase(sketch)", [&] { return ProMdlErase(temporary[i]); });
        return int32_t{0};
      });
}

// content: the part node's first child, as the reader hands it to the handler.
void ProE3dPartBuilderC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  tkTraceScope("execute(reader, node, data)", [&] {
    mzComVariantC context;
    const m3dPartC part(content ? metaTreeApiC::seek_par(content) : nullptr, false);
    ProEPartDataC partData(part);
    ProEGlobalDataC& global = globalDataOf(reader);

    const mzComStringC poolText = Resolve(optionText(part, "PoolPath"));
    const mzComPathC poolPath(poolText);
    const mzComStringC fileName = optionText(part, "FileName");
    // The name comes from the catalog: joined to the pool folder it must stay in it.
    if (!isPlainFileName(fileName))
      throw build3dErrorC(mzComStringC("PartBuilder: Invalid File Name: ") + fileName);
    const mzComStringC filePath = poolPath.append(fileName).native();
    const mzComStringC templatePath = Resolve(optionText(part, "TEMPLATENAME"));

    const metaTreePtrT prefs = part.getPartPrefs().getThis();
    const double designUnit =
        metaObjDoubleC(metaObjectC(prefs, false).findAttr(mzComStringC("DESIGNUNITBASE")), false).getOrZero();
    part.changeUnitBase(designUnit, true);

    if (!poolText.isEmpty() && !poolPath.exists()) (void)poolPath.makeDirectory();

    ProMdl model = nullptr;
    if (tkLoggedCall("error = documentInSession(fileName, PRO_MDL_PART, &model)",
                     [&] { return documentInSession(fileName, PRO_MDL_PART, &model); }) == 0) {
      global.currentModel = model;
      return;
    }
    raiseEvent("DocOnOpen", part, mzIDispatchC(), context);
    if (contextValue(context) != 0) {
      if (tkLoggedCall("error = documentInSession(fileName, PRO_MDL_PART, &model)",
                       [&] { return documentInSession(fileName, PRO_MDL_PART, &model); }) != 0)
        throw build3dErrorC(mzComStringC("PartBuilder: Document was not in session"));
      global.currentModel = model;
      return;
    }
    if (tkLoggedCall("error = OpenDocumentFromFile(filePath, PRO_MDL_PART, &model)",
                     [&] { return OpenDocumentFromFile(filePath, PRO_MDL_PART, &model); }) == 0) {
      global.currentModel = model;
      return;
    }
    buildNewPart(reader, part, partData, global, context, filePath, templatePath);
  });
}
