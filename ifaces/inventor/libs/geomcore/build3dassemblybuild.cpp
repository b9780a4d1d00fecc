// The assembly command's build: the decision to reuse, the build of a new assembly around the
// member steps, its completion and save, and the derived part made from an assembly
// (build3dassembly.h).
#include <utility>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzFileName.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "inventor/build3d.h"
#include "inventor/build3dassembly.h"
#include "inventor/build3dpart.h"
#include "inventor/invtools.h"

using invlink::errorC;
namespace ids = invcomtools;
using ids::dispPtrT;
namespace ab = invcomtools::assemblybuild;
namespace pb = invcomtools::partbuild;
namespace im = invcomtools::imates;

namespace {

mzComStringC setting(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getVal();
}
int32_t integerSetting(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getValueInt();
}

// A failed add is raised as an error, because a name missing from this list would leave a finished
// document unreported. Each road through execute that ends without an exception adds exactly one
// name.
void appendBuilt(invReaderDataC& data, const mzComStringC& name) {
  if (!data.context->createdFileNames.add(name)) throw errorC(mzComStringC("out of memory"));
}

mzComStringC fullFileNameOf(IDispatch* document) {
  return QuilCadWin::text(ids::getText(document, ids::document::fullFileName));
}

// The name of an open document: logged as such, and true.
bool loadedInSession(IDispatch* documents, mzComStringC& name) {
  // IsDocLoaded gets the caller's string by non-const reference, so the callers go on with
  // whatever the name holds after this call.
  if (IsDocLoaded(documents, name) <= 0) return false;
  mzLogMessage(name + mzComStringC(" is already loaded in session"));
  return true;
}

// Only the existence of the file counts. A file left by an earlier run is taken as it is, even if
// the creation options have changed since.
bool presentInPool(const mzComStringC& path) {
  if (!FileExists(path)) return false;
  mzLogMessage(mzComStringC("fileExists: ") + path);
  return true;
}

// The part- or assembly-document interface of the document by its type.
dispPtrT typedDocument(IDispatch* document) {
  // Everything that is not a part is asked for the assembly interface, so this suits only
  // documents of these two types.
  const bool part = ids::getLong(document, ids::document::type) == ids::document::partType;
  return ids::asInterface(document, part ? im::IID_PartDocument : im::IID_AssemblyDocument);
}

// Saves the document under another name with Inventor's silent operation on; the flag is back to
// the value it had before on every road.
void saveAsSilently(IDispatch* application, IDispatch* document, const mzComStringC& name) {
  // Read before the try block: if this fails, nothing has been changed and there is nothing to put
  // back.
  const _variant_t before = ids::getProperty(application, ids::application::silentOperation);
  ids::putProperty(application, ids::application::silentOperation, ids::vbool(true));
  try {
    mzLogTrace(mzLogTraceEnter, "doc->MethodSaveAs(completeFileName.toBSTR(),VARIANT_FALSE)");
    _variant_t ignored;
    // This call hands back the status instead of raising it, so the leave trace is written for a
    // failed save too. The check after the trace then raises the error inside the try block, and
    // the flag is restored. The false argument makes it a real Save As: the open document itself
    // takes the new name, rather than a copy being written.
    const HRESULT status =
        QuilCadWin::callByIdStatus(document, ids::document::saveAs, DISPATCH_METHOD,
                                   {_variant_t(name.toBSTR()), ids::vbool(false)}, ignored);
    mzLogTrace(mzLogTraceLeave, mzComStringC::number(static_cast<int32_t>(status)));
    if (FAILED(status)) _com_issue_error(status);
  } catch (...) {
    ids::putProperty(application, ids::application::silentOperation, before);
    throw;
  }
  ids::putProperty(application, ids::application::silentOperation, before);
}

// The mass properties of the document's component definition asked once; any failure is ignored.
void touchMassProperties(IDispatch* document) {
  try {
    const dispPtrT definition =
        ids::getObject(typedDocument(document).get(), ids::document::componentDefinition);
    const dispPtrT properties = ids::getObject(definition.get(), pb::definition::massProperties);
    if (!properties) return;
    // Accuracy and caching are set before the mass is read, so that the value is worked out under
    // these settings. The mass itself is thrown away; only the reading matters.
    ids::putProperty(properties.get(), pb::massProperties::accuracy,
                     ids::integer(pb::massProperties::accuracyValue));
    ids::putProperty(properties.get(), pb::massProperties::cacheResults, ids::vbool(true));
    (void)ids::getProperty(properties.get(), pb::massProperties::mass);
  } catch (...) {
  }
}

// The render style of that name among the styles (the first of equal name), else a new one; empty
// when the collection adds none.
dispPtrT styleNamed(IDispatch* styles, const mzComStringC& name) {
  // Inventor's collections count from 1, hence the loop bounds. Searching before adding lets
  // occurrences of one colour share a single style, as the callers name the style after the
  // colour.
  const int32_t count = ids::collection::countOf(styles);
  for (int32_t k = 1; k <= count; ++k) {
    dispPtrT style = ids::collection::itemOf(styles, k);
    if (QuilCadWin::text(ids::getText(style.get(), ab::renderStyleName)) == name) return style;
  }
  return ids::dispatchOf(
      ids::callById(styles, pb::renderStyles::add, DISPATCH_METHOD, {_variant_t(name.toBSTR())}));
}

}  // namespace

// The command is created with new and not kept here, so ownership passes to the caller.
metaComC* makeAssemblyCommand() { return new meta3dComAssC(); }

// With CreateDerivated set, the checks go from the least work to the most: a derived part open in
// the session, one in the pool folder, then an assembly, open or in the pool, from which only the
// part has to be made. Without it, only the assembly itself is looked for. Each hit returns from
// the lambda, so the full build below runs only when nothing could be reused.
void meta3dComAssC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  mzComTraceOperation("meta3dComAssC::execute", [&] {
    // A reader of another class gives null here and ends in E_POINTER, as the build data can only
    // come from an invReader3dC.
    const auto* own = dynamic_cast<const invReader3dC*>(&reader);
    invReaderDataC* data = own ? own->buildData() : nullptr;
    if (!data || !data->context || !content) _com_issue_error(E_POINTER);
    const metaTreePtrT node = metaTreeApiC::seek_par(content);
    const m3dAsmC assembly(node, false);
    const mDocumentCreationOptionsC options = assembly.getCreationOptions();
    // Must come before the members and mates are read below, so that they are all taken on the
    // same unit base.
    assembly.changeUnitBase(10.0, true);

    mzComStringC fileName = setting(options, "FileName");
    // The name comes from catalog data: one that is no plain file name would reach outside the
    // pool folder (as in the part builder).
    if (!fileName.isEmpty() && !mzIsPlainFileName(fileName))
      throw errorC(mzComStringC("file name leaves the pool folder: ") + fileName);
    // A member rather than a local: createDerivedAssembly and buildInvDoc also place their files
    // in this folder, so it has to be set before either is called.
    poolFolder = absoluteFolder(Resolve(setting(options, "poolPath")));
    if (!poolFolder.isDirectory()) (void)poolFolder.makeDirectory();
    IDispatch* application = data->context->application.get();
    const dispPtrT documents = ids::getObject(application, ids::application::documents);
    mzComStringC fullPath = poolFolder.append(fileName).toString();
    invFileListT files;
    invMatrixListT matrices;
    invColorListT colours;

    // The derived part made from an assembly that exists: without member colours.
    const auto deriveFrom = [&](const mzComStringC& baseName) {
      // The empty colour list makes createDerivedAssembly skip the colouring of every occurrence.
      // The name read back afterwards is the one that method has just assigned, which is how
      // buildInvDoc gets the target of the save.
      dispPtrT derived = createDerivedAssembly(baseName, invColorListT(), *data);
      mzComStringC name = fullFileNameOf(derived.get());
      buildInvDoc(derived, name, assembly, *data, options);
      appendBuilt(*data, name);
    };
    const bool derivedRoute = integerSetting(options, "CreateDerivated") != 0;
    if (derivedRoute) {
      mzLogMessage("CreateDerivatedAssemblies is aktiv");
      // Must follow the same rule as the target name in createDerivedAssembly, or a part built
      // earlier would not be found again. With the base name pump, both give pump.ipt.
      mzComStringC derivedName = mzComPathC(fileName).getBaseName() + mzComStringC(".ipt");
      if (loadedInSession(documents.get(), derivedName)) return appendBuilt(*data, derivedName);
      raiseDocumentEvent("DocOnOpen", "part on open abort", node, nullptr, eventContext);
      // The session is asked a second time because a handler of the event may have opened the
      // document in the meantime.
      if (loadedInSession(documents.get(), derivedName)) return appendBuilt(*data, derivedName);
      const mzComStringC derivedPath = poolFolder.append(derivedName).toString();
      if (presentInPool(derivedPath)) return appendBuilt(*data, derivedPath);
      // No derived part exists, but its assembly is open: the part is derived from the session
      // name, and the assembly is not built again.
      if (loadedInSession(documents.get(), fileName)) return deriveFrom(fileName);
      raiseDocumentEvent("DocOnOpen", "part on open abort", node, nullptr, eventContext);
      if (loadedInSession(documents.get(), fileName)) return deriveFrom(fileName);
      if (presentInPool(fullPath)) return deriveFrom(fullPath);
    } else {
      if (loadedInSession(documents.get(), fileName)) return appendBuilt(*data, fileName);
      raiseDocumentEvent("DocOnOpen", "part on open abort", node, nullptr, eventContext);
      if (loadedInSession(documents.get(), fileName)) return appendBuilt(*data, fileName);
      if (presentInPool(fullPath)) return appendBuilt(*data, fullPath);
    }

    // The build: the members first, then the new invisible assembly from the template.
    mzLogMessage("create a new assembly document");
    catalogParts = integerSetting(options, "catalogParts");
    const m3dMembersC members = assembly.getMembers();
    // Fills the three lists. Files and matrices are used for the placement below, while the
    // colours are needed only if a derived part is made at the end.
    createAssemblyMembers(members, files, matrices, colours, reader, *data);
    const mzComStringC templateFile = Resolve(setting(options, "TemplateFile"));
    if (templateFile.isEmpty()) mzLogMessage("ERROR ->No template");
    dispPtrT document = ids::dispatchOf(
        ids::callById(documents.get(), ids::documents::add, DISPATCH_METHOD,
                      {ids::integer(ids::document::assemblyType),
                       _variant_t(mzComPathC(templateFile).native().toBSTR()), ids::vbool(false)}));
    raiseDocumentEvent("DocBeforeCreate", "Stop in DocBeforeCreate", node, nullptr, eventContext);

    const dispPtrT typed = ids::asInterface(document.get(), im::IID_AssemblyDocument);
    const dispPtrT definition = ids::getObject(typed.get(), ids::document::componentDefinition);
    {
      // The block ends the build state and the list of occurrences before buildInvDoc closes the
      // document they belong to.
      invAsmC built(node, document);
      invMatrixListT placedMatrices;
      invOccurrenceListT placedOccurrences;
      placeAssemblyMembers(*data->context, members, files, matrices, definition.get(), placedMatrices,
                           placedOccurrences, reader);
      // The document was added with its visible argument false, so its first view is dealt with
      // here, after the members are in place.
      showFirstView(ids::getObject(document.get(), ids::document::views).get(), true);
      leavePartSketchEnvironment(application);
      if (integerSetting(options, "UseAsmMates") != 0) {
        // An assembly without mates has nothing for the constraints; the restore finds nothing moved.
        if (const metaTreePtrT mates = assembly.getMates().getThis()) reader.exeNode(mates, &built, 0);
        // Solving the mates can shift members. The occurrences and matrices recorded by
        // placeAssemblyMembers are used to bring them back to their placed positions.
        restoreAssemblyMembers(*data->context, placedOccurrences, placedMatrices);
      }
    }
    // Saves and closes the assembly and empties the pointer; from here on only fullPath may be
    // used to refer to it.
    buildInvDoc(document, fullPath, assembly, *data, options);

    if (integerSetting(options, "CreateDerivated") != 0) {
      // fullPath is about to change to the derived part's name, so the assembly's path is kept for
      // the deletion.
      const mzComStringC tempName = fullPath;
      dispPtrT derived = createDerivedAssembly(fullPath, colours, *data);
      fullPath = fullFileNameOf(derived.get());
      buildInvDoc(derived, fullPath, assembly, *data, options);
      // What is deleted is the assembly file that served as the base, not the derived part. The
      // result is only traced, so a file that cannot be deleted does not fail the command.
      if (integerSetting(options, "DeleteDerivated") != 0) {
        mzLogTrace(mzLogTraceEnter, "QuilCadSystem::deleteFile(tempName)");
        const bool deleted = deleteFile(tempName);
        mzLogTrace(mzLogTraceLeave, deleted ? "true" : "false");
      }
    }
    // After a derivation this is the part's path; the assembly built on the way is not reported.
    appendBuilt(*data, mzComPathC(fullPath).toString());
  });
}

// Finishes either kind of document, the assembly or the part derived from it, which is why the
// interface is chosen by document type. On normal return the document is closed, the pointer is
// empty, and a name that came in empty has been filled from the saved document, unless the host
// took over the save.
void meta3dComAssC::buildInvDoc(dispPtrT& document, mzComStringC& name, const m3dAsmC& assembly,
                                invReaderDataC& data, const mDocumentCreationOptionsC& options) {
  mzComTraceOperation("meta3dComAssC::buildInvDoc", [&] {
    IDispatch* doc = document.get();
    if (!doc || !data.context) _com_issue_error(E_POINTER);
    IDispatch* application = data.context->application.get();
    const metaTreePtrT node = assembly.getThis();
    if (integerSetting(options, "createiMates") != 0) {
      invImateCreatorC creator(*data.context);
      (void)creator.createImates(doc, node, mzComStringC());
    }
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    const mzComStringC ident = assembly.getMIdent(state);
    const dispPtrT typed = typedDocument(doc);
    const dispPtrT propertySets = ids::getObject(typed.get(), ids::document::propertySets);
    const dispPtrT views = ids::getObject(typed.get(), ids::document::views);
    ids::putProperty(doc, ids::document::displayName, _variant_t(setting(options, "DisplayName").toBSTR()));
    if (!propertySets) _com_issue_error(E_POINTER);
    // The extra reference is the one addInvProperties uses up; the smart pointer keeps its own,
    // which the commit call after it still needs.
    propertySets->AddRef();  // handed over to addInvProperties
    addInvProperties(options, ident, propertySets.get());
    (void)ids::callById(propertySets.get(), pb::propertySets::commit, DISPATCH_METHOD);
    // Zero, meaning no structure was asked for, leaves the document's own value alone. Any other
    // number is passed to Inventor unchanged.
    if (const int32_t bom = integerSetting(options, "BomStructureType"); bom != 0) {
      const dispPtrT definition =
          ids::getObject(typedDocument(doc).get(), ids::document::componentDefinition);
      ids::putProperty(definition.get(), pb::definition::bomStructure, ids::integer(bom));
    }
    setFirstViewOrientation(views.get(), pb::firstViewOrientation);
    leavePartSketchEnvironment(application);
    raiseDocumentEvent("DocAfterCreate", "Stop in DocAfterCreate", node, doc, eventContext);
    // Placed before the save so that the mass settings go into the saved file.
    touchMassProperties(doc);
    raiseDocumentEvent("DocBeforeSafe", "Stop in DocBeforeSafe", node, doc, eventContext);
    // The save events are raised whether or not the host takes the save, and so is the one after
    // it.
    raiseDocumentEvent("DocOnSave", "Stop in DocOnSave", node, doc, eventContext);
    // A failed rebuild is logged and the save goes ahead with the document as it stands.
    try {
      (void)ids::callById(doc, ids::document::rebuild, DISPATCH_METHOD);
    } catch (...) {
      mzLogMessage(mzComStringC("error by rebuild the document ") + name);
    }
    // When the host saves, neither the file nor the DWF output is written here, but the document
    // is still closed below.
    if (!hostTakesSave(eventContext)) {
      // Without a target, Inventor settles the name during the save, and it is read back for the
      // caller.
      if (name.isEmpty()) {
        (void)ids::callById(doc, ids::document::save, DISPATCH_METHOD);
        name = fullFileNameOf(doc);
      } else {
        try {
          // A derived part already carries its target name and takes the plain save. A new
          // assembly does not yet have the pool path as its name and goes through Save As.
          if (fullFileNameOf(doc) == name)
            (void)ids::callById(doc, ids::document::save, DISPATCH_METHOD);
          else
            saveAsSilently(application, doc, name);
        } catch (...) {
          // Every failure of either save reaches the caller as this one text, also when the
          // document is the assembly itself.
          throw errorC(mzComStringC("Stop in Save As derived assembly"));
        }
      }
      if (integerSetting(options, "CreateDWFOutput") != 0) {
        // The DWF goes to the pool folder under the document's base name, whatever folder the name
        // itself points to.
        const mzComStringC dwf =
            poolFolder.append(mzComPathC(name).getBaseName() + mzComStringC(".dwf")).toString();
        saveAsDWF(dwf, doc, application);
      }
    }
    raiseDocumentEvent("DocAfterSave", "Stop in DocAfterSafe", node, doc, eventContext);
    (void)ids::callById(doc, ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
    // The pointer belongs to the caller; emptying it keeps a closed document from being used
    // again.
    document.reset();
  });
}

// The base may be the name of an open assembly or a full path. The colours are matched by
// position: occurrence 1 takes entry 0, occurrence 2 entry 1, so the list must be in the order of
// the occurrences. The part comes back open, named but not yet saved; buildInvDoc does the rest.
dispPtrT meta3dComAssC::createDerivedAssembly(const mzComStringC& baseName, invColorListT memberRenderStyles,
                                              invReaderDataC& data) {
  return mzComTraceOperation("createDerivedAssembly(baseName,memberRenderStyles,ctrl)", [&] {
    if (!data.context) _com_issue_error(E_POINTER);
    IDispatch* application = data.context->application.get();
    // This temporary part node exists for its creation options: the assembly's own options name an
    // assembly template, and a part template is needed here. The DocBeforeCreate event below
    // receives this node as well.
    const metaObjectC partNode = metaObjectC::create(mzComStringC(m3dPartC::classKey), true);
    const m3dPartC part(partNode.getThis(), false);
    (void)QuilCadXchg::setupMetaCreationOptions(partNode.getThis(), mzComStringC("inviface"));
    const mzComStringC templateFile = Resolve(setting(part.getCreationOptions(), "TemplateFile"));
    const dispPtrT documents = ids::getObject(application, ids::application::documents);
    dispPtrT document = ids::dispatchOf(
        ids::callById(documents.get(), ids::documents::add, DISPATCH_METHOD,
                      {ids::integer(ids::document::partType),
                       _variant_t(mzComPathC(templateFile).native().toBSTR()), ids::vbool(true)}));
    raiseDocumentEvent("DocBeforeCreate", "Stop in DocBeforeCreate", partNode.getThis(), document.get(),
                       eventContext);
    const dispPtrT typed = ids::asInterface(document.get(), im::IID_PartDocument);
    const dispPtrT definition = ids::getObject(typed.get(), ids::document::componentDefinition);
    const dispPtrT components = ids::getObject(definition.get(), ab::derivedAssemblyComponents);
    const dispPtrT derivation = ids::dispatchOf(ids::callById(
        components.get(), ab::createDefinition, DISPATCH_METHOD, {_variant_t(baseName.toBSTR())}));
    leavePartSketchEnvironment(application);
    // Both settings belong to the definition and must be made before the component is added,
    // because the component is created from the definition as it then stands.
    ids::putProperty(derivation.get(), ab::booleanSetting, ids::vbool(true));
    ids::putProperty(derivation.get(), ab::integerSetting, ids::integer(ab::derivedIntegerValue));
    const dispPtrT component = ids::dispatchOf(
        ids::callById(components.get(), ab::addComponent, DISPATCH_METHOD, {_variant_t(derivation.get())}));
    (void)ids::callById(component.get(), ab::componentOperation, DISPATCH_METHOD);
    const dispPtrT styles = ids::getObject(document.get(), pb::document::renderStyles);
    const dispPtrT occurrences = ids::getObject(component.get(), ab::componentOccurrences);
    for (int32_t i = 1; i <= ids::collection::countOf(occurrences.get()); ++i) {
      // Occurrences beyond the end of the list keep their look. With an empty list that is all of
      // them.
      if (static_cast<uint32_t>(i) > memberRenderStyles.count()) continue;
      const invColorS colour = memberRenderStyles[static_cast<uint32_t>(i - 1)];
      // A red value of -1 or less marks a member without a colour of its own; green and blue are
      // not looked at.
      if (colour.red <= -1) continue;
      const dispPtrT style = styleNamed(styles.get(), makeRgbText(colour.red, colour.green, colour.blue));
      if (!style) continue;
      (void)ids::callById(style.get(), pb::renderStyle::setDiffuseColor, DISPATCH_METHOD,
                          {ids::integer(colourByte(colour.red)), ids::integer(colourByte(colour.green)),
                           ids::integer(colourByte(colour.blue))});
      const dispPtrT occurrence = ids::collection::itemOf(occurrences.get(), i);
      (void)ids::callById(occurrence.get(), ab::setRenderStyle, DISPATCH_METHOD,
                          {ids::integer(ab::renderStyleSource), _variant_t(style.get())});
    }
    const mzComStringC target =
        poolFolder.append(mzComPathC(baseName).getBaseName() + mzComStringC(".ipt")).toString();
    // Only names the document, nothing is written yet. buildInvDoc later finds this name equal to
    // its target and so uses the plain save.
    ids::putProperty(document.get(), ids::document::fullFileName, _variant_t(target.toBSTR()));
    return document;
  });
}
