/*
 * Reads a document's creation options and carries out the steps that depend on them: raising host
 * events, reading the event context and writing attributes to a model. Lookups start from the
 * document node and pass through views that may have no node, so missing options give empty
 * results instead of errors. Only a refused event throws; the attribute writes discard their
 * results.
 */
#include "proe/BuildDocumentSteps.h"

#include "QuilCadXchg/hostCallbacks.h"
#include "QuilMetaApi/metaObjValue.h"
#include "proe/tkParameters.h"

namespace proebuild {

namespace {

// A null document gives a view on no node, which callers detect with isValidObj before they search
// further.
mDocumentCreationOptionsC optionsOf(metaTreePtrT document) {
  return mDocumentCreationOptionsC(
      document ? metaObjectC(document, false).findAttr(mzComStringC(mDocumentCreationOptionsC::classKey))
               : nullptr,
      false);
}

// The attribute list of the map entry whose key is the text; a view without node when none.
mExtAttrListC attrListOf(const mDocumentCreationOptionAttrMapC& map, const mzComStringC& key) {
  for (int32_t i = 0; i < map.countItems(); ++i) {
    const mDocumentCreationOptionAttrPairC pair = map.getItem(i);
    // The first matching entry wins, and later ones with the same key are ignored. A missing key
    // counts as empty text.
    if (pair.getKey().getOrEmpty() == key) return pair.getValue();
  }
  return mExtAttrListC();
}

}  // namespace

mzComStringC optionText(metaTreePtrT document, const char* key) {
  return mDocumentCreationOptionsC::findSettingValue(document, mzComStringC(key));
}

mDocumentCreationOptionSettingsC optionSettings(metaTreePtrT document) {
  const mDocumentCreationOptionsC options = optionsOf(document);
  return mDocumentCreationOptionSettingsC(
      options.isValidObj() ? options.findAttr(mzComStringC(mDocumentCreationOptionSettingsC::classKey))
                           : nullptr,
      false);
}

// The context is passed on by non-const reference, so the caller can read it with contextValue
// after the event.
void raiseEvent(const char* builder, const char* event, metaTreePtrT document, const mzIDispatchC& sysobj,
                mzComVariantC& context) {
  if (!QuilCadXchg::raiseCreationOptionEvent(event, document, sysobj, context))
    throw build3dErrorC(mzComStringC(builder) + mzComStringC(": Stop in ") + mzComStringC(event));
}

int32_t contextValue(const mzComVariantC& context) {
  int32_t value = 0;
  // The type is tested before the conversion, so a truth value gives 0 and never 1. A failed
  // conversion gives 0 too.
  return context.type() == mzVariantInt && context.getExt(value) == 0 ? value : 0;
}

// The three writes are independent: a failure in one does not keep the next from running.
void writeAttributes(ProMdl model, metaTreePtrT document, const char* midentCallText,
                     mzSourceLocation where) {
  // Read as the document has it; nothing is created.
  const mzComStringC mident =
      metaObjStrC(document ? metaObjectC(document, false).findAttr(mzComStringC("MIDENT")) : nullptr, false)
          .getOrEmpty();
  (void)tkCheckedCall(
      midentCallText,
      [&] { return AddExternalParameter(model, mzComStringC("QUIL"), mzComStringC("GENERAL"), mident); },
      where);
  const mDocumentCreationOptionsC options = optionsOf(document);
  const mDocumentCreationOptionAttrMapC map(
      options.isValidObj() ? options.findAttr(mzComStringC(mDocumentCreationOptionAttrMapC::classKey))
                           : nullptr,
      false);
  (void)tkCheckedCall(
      "error = AddExternalParameterList(model, hiddenAttributes)",
      [&] { return AddExternalParameterList(model, attrListOf(map, mzComStringC("HiddenAttributes"))); },
      where);
  // This takes the first pair by position, whatever its key, unlike the search for
  // "HiddenAttributes" above.
  const mDocumentCreationOptionAttrPairC firstPair(
      map.isValidObj() ? map.findAttr(mDocumentCreationOptionAttrPairC::getClassKey()) : nullptr, false);
  int32_t changes = 0;
  (void)tkCheckedCall(
      "error = AddParameters(model, attributes, changes)",
      [&] {
        return AddParameters(model, firstPair.isValidObj() ? firstPair.getValue() : mExtAttrListC(), changes);
      },
      where);
}

}  // namespace proebuild
