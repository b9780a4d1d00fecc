/*
 * Turns a check-in record back into SolidWorks documents in the pool folder. start reads the
 * record, keeps the top entry's creation options and the pool path in the object, and hands the
 * entry to openDocument, which recurses into the members before it opens or creates the entry's
 * own target. The entry's variables then go through applyVariables into a configuration and
 * through applyAndSave into the dimensions, and a save follows when something changed. Events,
 * attributes and member paths depend on options_ and poolPath_, so start has to set these before
 * the other steps run. The 2007 switch is one flag shared by the whole process, not a property of
 * one check-out.
 */
#include "solidworks/natCheckout.h"

#include <cmath>
#include <vector>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swDimensionWalk.h"
#include "solidworks/swDocuments.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swToolAliases.h"

namespace {

using swcom::call;
using swcom::swPtrC;
using swlink::errorC;

// Whether openDocument runs in its 2007 form.
bool checkout2007Form = false;

// The document types OpenDocument takes.
constexpr LONG partType = 1;
constexpr LONG assemblyType = 2;

// The folder joined with the name, normalised (the name alone for an empty folder).
mzComStringC joined(const mzComStringC& folder, const mzComStringC& name) {
  if (folder.isEmpty()) return mzComPathC(name).normalized().toString();
  return mzComPathC(folder).append(name).normalized().toString();
}

// The returned pointer takes over the reference that OpenDocument hands out. The error and warning
// codes stay in here, so a caller has only the pointer to go by.
swPtrC<ISwModelDoc> openAs(ISwApplication* application, const mzComStringC& path, LONG type) {
  LONG errors = 0, warnings = 0;
  ISwModelDoc* document = nullptr;
  (void)call(application, &ISwApplication::OpenDocument, path.toBSTR().GetBSTR(), type, 1L,
             _bstr_t(u"").GetBSTR(), &errors, &warnings, &document);
  return swPtrC<ISwModelDoc>(document);
}

swPtrC<ISwModelDoc> activated(ISwApplication* application, const mzComStringC& path) {
  return swcom::answerOf<ISwModelDoc>(application, &ISwApplication::ActivateDocument,
                                      path.toBSTR().GetBSTR());
}

void closeDocument(ISwApplication* application, const mzComStringC& path) {
  (void)call(application, &ISwApplication::CloseDocument, path.toBSTR().GetBSTR());
}

LONG configurationCount(ISwModelDoc* document) {
  LONG count = 0;
  (void)call(document, &ISwModelDoc::GetConfigurationCount, &count);
  return count;
}

void showConfiguration(ISwModelDoc* document, const mzComStringC& name) {
  VARIANT_BOOL shown = VARIANT_FALSE;
  (void)call(document, &ISwModelDoc::ShowConfiguration, name.toBSTR().GetBSTR(), &shown);
}

// The document's save to its own path; a save SolidWorks reports as not done is an error.
void saveDocument(ISwModelDoc* document) {
  LONG errors = 0, warnings = 0;
  VARIANT_BOOL saved = VARIANT_FALSE;
  (void)call(document, &ISwModelDoc::Save3, 1L, &errors, &warnings, &saved);
  if (!swcom::isTrue(saved)) _com_issue_errorex(E_FAIL, document, ISwModelDoc::iid);
}

// Packs the texts into a zero-based one-dimensional SAFEARRAY of BSTR, as the configuration and
// design-table calls take it. No texts give an array of length 0, not an empty variant.
_variant_t textArray(const std::vector<mzComStringC>& texts) {
  _variant_t array;
  array.parray = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
  if (!array.parray) _com_issue_error(E_OUTOFMEMORY);
  // The type is set only once the array exists. From here on the variant owns it, so the throw in
  // the loop below frees it during unwinding.
  array.vt = VT_ARRAY | VT_BSTR;
  for (LONG k = 0; k < static_cast<LONG>(texts.size()); ++k) {
    // SafeArrayPutElement stores a copy of the string, so the temporary BSTR may die at the end of
    // this statement.
    const HRESULT put =
        SafeArrayPutElement(array.parray, &k, texts[static_cast<size_t>(k)].toBSTR().GetBSTR());
    if (FAILED(put)) _com_issue_error(put);
  }
  return array;
}

// The VARNAME and VARVALUE texts of every VAR of the set, in order.
void namesAndValues(const pShellVarValueSetBaseC& values, std::vector<mzComStringC>& names,
                    std::vector<mzComStringC>& texts) {
  // Both vectors grow in step: names[k] and texts[k] belong to the same variable.
  // SetConfigurationParams gets them as two separate arrays, so this pairing by index must hold.
  const int32_t n = values.countItems();
  for (int32_t k = 0; k < n; ++k) {
    const pShellVarValueC item = values.getItem(k);
    names.push_back(item.getVarName());
    texts.push_back(item.getVarValue());
  }
}

}  // namespace

swCheckoutC::swCheckoutC(ISwApplication* application) {
  mzComTraceOperation("swCheckoutC::swCheckoutC", [&] {
    // swPtrC takes over a reference without adding one. The AddRef gives this object a reference
    // of its own, and the caller keeps the one it had.
    if (application) application->AddRef();
    application_ = swPtrC<ISwApplication>(application);
  });
}

mzComStringC swCheckoutC::start(const mzComStringC& recordFile) {
  return mzComTraceOperation("swCheckoutC::start", [&]() -> mzComStringC {
    const metaObjectC tree = metaObjectC::createFromFile(recordFile, true, 1);
    if (!tree.isValidObj() || !(tree.getNodeClassKey() == mzComStringC(pShellHeaderC::classKey)))
      return mzComStringC();
    const pShellDocBaseC entry = pShellHeaderC(tree.getThis(), false).getDocument();
    // Done before the options are fetched below, so that options_ shows them as the host has set
    // them up.
    if (!QuilCadXchg::setupMetaCreationOptions(entry.getThis())) {
      mzLogMessage("Error: setupMetaCreationOptions failed");
      throw errorC(mzComStringC("setupMetaCreationOptions failed"));
    }
    // The options are a view into the tree, which goes when start returns.
    struct dropOptionsS {
      mDocumentCreationOptionsC& options;
      // Runs on a normal return and on a throw alike. drop is declared after tree and so is
      // destroyed first, which means options_ lets go of the record while the record still exists.
      ~dropOptionsS() { options = mDocumentCreationOptionsC(); }
    } const drop{options_};
    options_ = entry.getCreationOptions();
    mzComVariantC result;
    raiseEvent("AppBeforeCreate", "Stop in AppBeforeCreate", entry, result);
    // The settings are read only after AppBeforeCreate. As options_ is a view into the record,
    // what that call-back changes in them still counts.
    poolPath_ = Resolve(options_.getSetting(mzComStringC("poolpath"), 0).getVal());
    // Source and target both lie in the pool but take their names from different places. With the
    // identifier "std/bolt.sldprt" and the FileName setting "bolt_m8.sldprt", the first is the
    // template to copy and the second the file to produce.
    const mzComStringC source = joined(poolPath_, entry.getCadIdent());
    const mzComStringC target =
        joined(poolPath_, Resolve(options_.getSetting(mzComStringC("FileName"), 0).getVal()));
    const mzComStringC name = openDocument(entry, target, source);
    // A call-back that answers false here raises an error after the documents were written, so the
    // caller gets no path although the files are there.
    raiseEvent("AppAfterCreate", "Stop in AppAfterCreate", entry, result);
    return name;
  });
}

// Runs in three stages: the members, a guarded search for an existing target, then either an
// update of that target or its creation from the source. The answer is the target path, except for
// a document that was already open, where it is openPath as the search left it.
mzComStringC swCheckoutC::openDocument(const pShellDocBaseC& entry, const mzComStringC& target,
                                       const mzComStringC& source) {
  // Members first; the count is read again after each, as a member may change the entry. An
  // entry without MEMBERS is not given one.
  const pShellMemberSetC members(entry.findAttr(mzComStringC(pShellMemberSetC::classKey)), false);
  for (int32_t i = 0;
       members.isValidObj() && i < members.countItemsOfClass(mzComStringC(pShellDocBaseC::classKey)); ++i) {
    const pShellDocBaseC member = members.getItem(i);
    // A member is its own source: target and source are the same path, so a file already in the
    // pool is updated in place. options_ stays that of the top entry, so members use its
    // call-backs and attributes.
    const mzComStringC path = joined(poolPath_, member.getCadIdent());
    (void)openDocument(member, path, path);
  }
  const pShellCurVarSetC values = entry.getCurVarSet();
  // The extension is compared without regard to case, so "Frame.SLDASM" is an assembly, and a
  // missing or different extension means a part. The source is opened with this type too, so both
  // files must be of the same kind.
  const LONG type =
      mzComPathC(target).getExtension().compare(mzComStringC("sldasm"), mzComStringC::caseInsensitive) == 0
          ? assemblyType
          : partType;
  const mzComStringC name = mzComPathC(target).getName();
  ISwApplication* application = application_.get();
  const bool form2007 = checkout2007Form;
  // The value step: the 2007 form gives an assembly its values through setAsmData.
  const auto applyValues = [&](ISwModelDoc* document) {
    // Both ways end in applyAndSave. setAsmData fetches the variable set from the entry again,
    // whereas setPartData gets the one read above.
    if (form2007 && type == assemblyType)
      setAsmData(document, entry);
    else
      setPartData(document, values, entry);
  };

  // Only finding, opening and activating the target are guarded: once the document is open, an
  // error (a refusing save event, a failing save) ends the check-out and the target file is left
  // as it is, never copied over from the source.
  swPtrC<ISwModelDoc> document;
  // A non-empty answer means that a target was found. The check at the end of the try block relies
  // on this to tell "nothing there" from "found, but no document obtained".
  mzComStringC answer;
  bool wasOpen = false;
  try {
    // The 2012 form takes a document open under the target's file name from any folder; the 2007
    // form only one open under the target's full path.
    mzComStringC openPath = form2007 ? target : name;
    if (form2007 ? isDocumentOpen(application, target) != 0
                 : findOpenDocumentPath(application, openPath) != 0) {
      mzLogMessage(mzComStringC("file") + name + mzComStringC("has already been loaded"));
      const swcom::swPtrC<IDispatch> open = swcom::answerOf<IDispatch>(
          application, &ISwApplication::GetOpenDocumentByName, openPath.toBSTR().GetBSTR());
      if (open) document = swcom::queryAs<ISwModelDoc>(open.get());
      answer = openPath;
      wasOpen = true;
    } else if (FileExists(target)) {
      (void)openAs(application, target, type);
      // The work goes on with the pointer that the activation returns; the one from openAs is
      // dropped.
      document = activated(application, target);
      mzLogMessage(mzComStringC("file exist, open") + target);
      answer = target;
    }
    // A target that was found but gave no document pointer is handled like a failed open: the
    // throw lands in the catch below, and the target is created from the source.
    if (!answer.isEmpty() && !document) _com_issue_errorex(E_POINTER, application, ISwApplication::iid);
  } catch (...) {
    // Both are reset together, so that a search that failed halfway cannot lead into the update
    // branch.
    document = swPtrC<ISwModelDoc>();
    answer = mzComStringC();
  }
  if (document) {
    // A document with a single configuration skips this step and gets its values through the
    // dimensions alone. The 0 keeps the other configurations of an existing target; a newly
    // created one passes 1 and loses them.
    if (configurationCount(document.get()) > 1) applyVariables(document.get(), entry, 0);
    // Comes after applyVariables, so that the entry's configuration is already shown when the
    // dimensions are read and written.
    applyValues(document.get());
    // A document that was open before the check-out stays open; only one opened here is closed
    // again.
    if (!wasOpen) closeDocument(application, target);
    return answer;
  }

  (void)openAs(application, source, type);
  const swPtrC<ISwModelDoc> sourceDocument = activated(application, source);
  // SaveAsCopy in here writes the target file, so this must come before the target is opened
  // below. A DocBeforeCreate that answers false stops before any copy is written.
  fireCreateEvents(sourceDocument.get(), target, entry);
  const swPtrC<ISwModelDoc> newDocument = openAs(application, target, type);
  if (configurationCount(newDocument.get()) > 1) applyVariables(newDocument.get(), entry, 1);
  applyValues(newDocument.get());
  closeDocument(application, target);
  closeDocument(application, source);
  return target;
}

void swCheckoutC::fireCreateEvents(ISwModelDoc* document, const mzComStringC& target,
                                   const pShellDocBaseC& entry) {
  mzComVariantC result;
  raiseEvent("DocBeforeCreate", "Stop in DocBeforeCreate", entry, result);
  VARIANT_BOOL saved = VARIANT_FALSE;
  (void)call(document, &ISwModelDoc::SaveAsCopy, target.toBSTR().GetBSTR(), 0L, 3L, &saved);
  raiseEvent("DocAfterCreate", "Stop in DocAfterCreate", entry, result);
}

void swCheckoutC::saveDocumentWithEvents(ISwModelDoc* document, const pShellDocBaseC& entry) {
  mzComVariantC result;
  // The setting names are looked up literally, so their spelling, "Safe" here and "Save" below,
  // has to match the record. Both events before the save can prevent it; a false from the last one
  // raises an error when the file is already written.
  raiseEvent("DocBeforeSafe", "Stop in DocBeforeSafe", entry, result);
  raiseEvent("DocOnSave", "Stop in DocOnSave", entry, result);
  saveDocument(document);
  raiseEvent("DocAfterSave", "Stop in DocAfterSafe", entry, result);
}

void swCheckoutC::setPartData(ISwModelDoc* document, const pShellCurVarSetC& values,
                              const pShellDocBaseC& entry) {
  // The cast selects the overload for any value set. Without it the call would resolve to this
  // same method and never end.
  setPartData(document, static_cast<const pShellVarValueSetBaseC&>(values), entry);
}

void swCheckoutC::setPartData(ISwModelDoc* document, const pShellVarValueSetBaseC& values,
                              const pShellDocBaseC& entry) {
  mzComTraceOperation("swCheckoutC::setPartData", [&] { applyAndSave(document, values, entry); });
}

void swCheckoutC::setAsmData(ISwModelDoc* document, const pShellDocBaseC& entry) {
  mzComTraceOperation("swCheckoutC::setAsmData",
                      [&] { applyAndSave(document, entry.getCurVarSet(), entry); });
}

void swCheckoutC::applyAndSave(ISwModelDoc* document, const pShellVarValueSetBaseC& values,
                               const pShellDocBaseC& entry) {
  const int32_t changed = setParameter(document, values);
  // Outside start the options are empty, and no attributes are written.
  const int32_t attributes = options_.isValidObj() ? writeMetaAttributes(document, options_) : 0;
  (void)call(document, &ISwModelDoc::DocumentCall944);
  VARIANT_BOOL unsaved = VARIANT_FALSE;
  (void)call(document, &ISwModelDoc::GetSaveFlag, &unsaved);
  // The save flag is asked after the values and attributes have gone in. It also catches earlier
  // changes, such as a configuration added by applyVariables, when no dimension had to change.
  if (swcom::isTrue(unsaved) || changed == 1 || attributes != 0) {
    (void)call(document, &ISwModelDoc::DocumentCall945, -1L);
    saveDocumentWithEvents(document, entry);
  }
}

// Looks for the entry's configuration by name and takes one of three ways: set the parameters of
// an existing one, add a row to the design table, or add a configuration and then set its
// parameters.
void swCheckoutC::applyVariables(ISwModelDoc* document, const pShellDocBaseC& entry, int32_t deleteOthers) {
  const mzComStringC name = entry.getNormIdent(mzComStringC(""));
  const pShellCurVarSetC values = entry.getCurVarSet();
  std::vector<mzComStringC> names, texts;
  namesAndValues(values, names, texts);
  const swPtrC<ISwConfiguration> configuration = swcom::answerOf<ISwConfiguration>(
      document, &ISwModelDoc::GetConfigurationByName, name.toBSTR().GetBSTR());
  VARIANT_BOOL done = VARIANT_FALSE;
  if (!configuration) {
    const swPtrC<ISwModelDocExtension> extension =
        swcom::answerOf<ISwModelDocExtension>(document, &ISwModelDoc::Extension);
    VARIANT_BOOL hasTable = VARIANT_FALSE;
    (void)call(extension, &ISwModelDocExtension::HasDesignTable, &hasTable);
    // AddRow gets the values without their names, so the order of the variable set decides which
    // column each value lands in. The other branch passes names and values as pairs, after the
    // configuration has been added.
    if (swcom::isTrue(hasTable)) {
      const swPtrC<ISwDesignTable> table =
          swcom::answerOf<ISwDesignTable>(document, &ISwModelDoc::GetDesignTable);
      (void)swcom::answerOf<IDispatch>(table, &ISwDesignTable::DesignTableCall, -1L);
      (void)call(table, &ISwDesignTable::AddRow, textArray(texts), &done);
      (void)call(table, &ISwDesignTable::UpdateTable, 2L, VARIANT_TRUE, &done);
    } else {
      (void)swcom::answerOf<ISwConfiguration>(document, &ISwModelDoc::AddConfiguration3,
                                              name.toBSTR().GetBSTR(), _bstr_t(u"").GetBSTR(),
                                              _bstr_t(u"").GetBSTR(), 0L);
      (void)call(document, &ISwModelDoc::SetConfigurationParams, name.toBSTR().GetBSTR(), textArray(names),
                 textArray(texts), &done);
    }
    // Nothing is saved on this way. A new configuration reaches the file only through a later
    // save, which openDocument brings about by calling applyValues next.
    showConfiguration(document, name);
  } else {
    (void)call(document, &ISwModelDoc::SetConfigurationParams, name.toBSTR().GetBSTR(), textArray(names),
               textArray(texts), &done);
    showConfiguration(document, name);
    // This save goes straight to saveDocument, so the host's save events are not raised for it.
    saveDocument(document);
  }
  if (deleteOthers == 0) return;
  _variant_t answer;
  (void)call(document, &ISwModelDoc::GetConfigurationNames, &answer);
  // The wanted configuration was shown above, since SolidWorks does not delete the active one.
  // With "Default" and "M8" in the document and "M8" as the name, only "Default" is deleted.
  for (const mzComStringC& other : swcom::textsOf(answer))
    if (!(other == name))
      (void)call(document, &ISwModelDoc::DeleteConfiguration2, other.toBSTR().GetBSTR(), &done);
}

int32_t swCheckoutC::setParameter(ISwModelDoc* document, const pShellVarValueSetBaseC& values) {
  return mzComTraceOperation("swCheckoutC::setParameter", [&] {
    int32_t result = 0;
    // A single change is enough for the answer 1, but the walk goes on, so that the remaining
    // features get their values too.
    swcom::forEachDimensionedFeature(document, [&](ISwFeature* feature) {
      if (setDimensionValues(document, feature, values) == 1) result = 1;
    });
    return result;
  });
}

int32_t swCheckoutC::setDimensionValues(ISwModelDoc* document, ISwFeature* feature,
                                        const pShellVarValueSetBaseC& values) {
  int32_t result = 0;
  swcom::forEachDimension(feature, [&](ISwDimension* dimension) {
    if (setDimensionValue(document, dimension, values) == 1) result = 1;
  });
  return result;
}

int32_t swCheckoutC::setDimensionValue(ISwModelDoc* document, ISwDimension* dimension,
                                       const pShellVarValueSetBaseC& values) {
  // The variable set decides what is touched: a dimension without a variable of its name is left
  // alone and counts as unchanged.
  const pShellVarValueC variable = values.findVar(swcom::dimensionVariableName(dimension));
  if (!variable.isValidObj()) return 0;
  mzComStringC text = variable.getVarValue();
  // The decimal comma is accepted, so "12,5" and "12.5" both give 12.5.
  double value = text.replace(mzComStringC(","), mzComStringC(".")).toDouble();
  LONG type = 0;
  (void)call(dimension, &ISwDimension::GetDimensionType, &type);
  // For the other types the number is compared and written just as it was read from the record.
  if (type == 1 || type == 3 || type == 5) {
    LONG display = 0;
    (void)call(document, &ISwModelDoc::GetDocumentPreferenceInteger, 51L, &display);
    if (display == 2) value *= 3600;
    if (display == 1) value *= 60;
    if (display == 3) value = value * 3.141592653589793 / 180;
  }
  double current = 0;
  (void)call(dimension, &ISwDimension::GetSystemValue, &current);
  // The tolerance is absolute. With 12.5 in the document, 12.50005 is left alone and 12.6 is
  // written. This keeps a repeated check-out with the same values from forcing a save.
  if (std::fabs(current - value) < 0.0001) return 0;
  // Only the write is guarded. A failing read of the type or of the current value still ends the
  // check-out, while a refused write lets the walk go on.
  try {
    LONG status = 0;
    (void)call(dimension, &ISwDimension::SetSystemValue, value, 2L, &status);
  } catch (const _com_error&) {
    // Ignored: the dimension still counts as changed.
  }
  return 1;
}

void swCheckoutC::raiseEvent(const char* setting, const char* stopText, const pShellDocBaseC& entry,
                             mzComVariantC& result) {
  const mzComStringC callback =
      options_.isValidObj() ? options_.getSetting(mzComStringC(setting), 0).getVal() : mzComStringC();
  // No event is raised inside the guarded part of openDocument, so this error passes through it
  // and ends the whole check-out.
  if (!QuilCadXchg::executeCallback(callback, entry.getThis(), mzIDispatchC(), result))
    throw errorC(mzComStringC(stopText));
}

// openDocument reads the flag once per entry, after that entry's members, so a change applies to
// entries that have not reached that point yet.
void swCheckoutC::set2007Form(bool is2007) { checkout2007Form = is2007; }

bool swCheckoutC::is2007Form() { return checkout2007Form; }
