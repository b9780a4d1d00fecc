// The assembly builder: takes the Pro/ENGINEER assembly of a neutral "ASSEMBLY" node from the
// session, the host or the pool folder, or builds it: the members first (through the reader), then
// the assembly from its template with its identity and attributes, every member placed as a
// component by position or by mates, the negative members kept in its external data, regenerated
// and saved, with the host's document events on the way.
#include "proe/BuildAssembly.h"

#include "proe/BuildDocumentSteps.h"

#include <new>

#include "QuilCadComm/environment.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "proe/ProE3dBuilders.h"
#include "proe/proemodelproxy.h"
#include "proe/tkComponents.h"
#include "proe/tkMates.h"
#include "proe/tkParameters.h"

// Turns a neutral assembly node into an assembly document, building only when no existing document
// can be taken. execute reads the names and paths and asks each source in turn; buildNewAssembly
// then runs the members through the reader and places the resulting models in the opened template.
// The reader's global data is the shared state: currentModel brings each member's model back from
// its nested run and hands the finished assembly to the caller, while modelFiles collects files.
// Steps the build cannot do without throw; the statuses of the others do not stop it.
ProE3dAssemblyBuilderC::ProE3dAssemblyBuilderC() : ProE3dBuilderC(mzComStringC("ASSEMBLY")) {}

namespace {

mzComStringC optionText(const m3dAsmC& assembly, const char* key) {
  return proebuild::optionText(assembly.getThis(), key);
}

// The context is passed by reference because it carries the host's answer back: contextValue is
// tested after DocOnOpen and again after DocOnSave.
void raiseEvent(const char* event, const m3dAsmC& assembly, const mzIDispatchC& sysobj,
                mzComVariantC& context) {
  proebuild::raiseEvent("AssemblyBuilder", event, assembly.getThis(), sysobj, context);
}

// A refused add becomes an exception, so a list can't silently lose an entry. The lists of models
// and components depend on this, as their index is the member index.
template <class T>
void append(blockListT<T>& list, const T& value) {
  if (!list.add(value)) throw std::bad_alloc();
}

// A position mark between the steps: an empty message at the builder's line.
void mark(mzSourceLocation where = mzSourceLocation::current()) { mzLogMessage("", where); }

// The model is the build's latest; its file goes to the list of built files.
void takeModel(ProEGlobalDataC& global, ProMdl model) {
  global.currentModel = model;
  append(global.modelFiles, GetModelFilePath(model, true));
}

// The member's document is run by whichever handler the reader has for it, and the model comes
// back through currentModel, not as a return value. A handler must therefore set currentModel on
// success.
ProMdl buildMember(metaReaderC& reader, ProEGlobalDataC& global, const m3dMemberC& member) {
  // Cleared first, so that a document without a handler can't pass off the previous member's model
  // as its own.
  global.currentModel = nullptr;
  if (const metaTreePtrT document = member.getDocument().getThis()) reader.exeNode(document, nullptr, 0);
  const ProMdl model = global.currentModel;
  global.currentModel = nullptr;
  // A document that no handler builds leaves no model to place.
  if (!model) throw build3dErrorC(mzComStringC("AssemblyBuilder: build error"));
  return model;
}

// The placement mode after the joint scan: the first "SWIVEL" or "TILT" whose value (FREEVAL when
// it has one, else VALUE; no number counts as not 0) is not 0 makes a positive mode 2, any other
// mode 0.
int32_t jointMode(const m3dAsmC& assembly, int32_t mode) {
  const m3dMatesC mates(assembly.findAttr(mzComStringC(m3dMatesC::classKey)), false);
  // An assembly without mates has no joints to scan, so the mode of the option stands.
  if (!mates.isValidObj()) return mode;
  for (metaTreePtrT node = metaops::firstChild(mates.getThis()); node; node = metaops::nextSibling(node)) {
    const m3dMateC mate(node, false);
    std::string name;
    if (!metaops::keyTextInto(node, name) || (name != "SWIVEL" && name != "TILT")) continue;
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    const double value = mate.hasFreeValue() ? mate.getFreeValue(state) : mate.getValue(state);
    // A joint with the value 0 is inactive and the scan goes on. A missing value leaves the state
    // at something other than found, so that joint counts as active.
    if (state == metaObjectVirtualDataBaseC::attrFound && value == 0) continue;
    // With mode 1, a TILT of 0 followed by a SWIVEL of 30 skips the first and gives 2 at the
    // second; with mode 0 the same mates give 0.
    return mode > 0 ? 2 : 0;
  }
  // The option's value passes through unchecked here: a 3 without an active joint reaches the
  // default case of placeMember and throws at the first member to be placed.
  return mode;
}

// Copies row by row without transposing: m[13] lands in out[3][1], since 3 * 4 + 1 is 13.
void toProMatrix(const matrixC4x4<double>& matrix, ProMatrix out) {
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) out[row][column] = matrix.m[row * 4 + column];
}

// Modes 1 and 2 also come here for the first member and for members without mates they can use, so
// the message may name mode 0 while the assembly runs in another mode.
ProAsmcomp placeFixed(ProMdl model, ProMdl part, const matrixC4x4<double>& initialPosition) {
  ProMatrix position;
  toProMatrix(initialPosition, position);
  ProAsmcomp component{};
  if (tkCheckedCall("error = insertComponentInAsm(model, part, initialPosition, 1, &component)",
                    [&] { return insertComponentInAsm(model, part, position, 1, &component); }) != 0)
    throw build3dErrorC(
        mzComStringC("AssemblyBuilder: Failed to place component using mates in mate mode 0"));
  return component;
}

ProAsmcomp placeByTargetMates(ProMdl model, ProMdl part, const matrixC4x4<double>& initialPosition,
                              const mateList& targetMates) {
  ProAsmcomp component{};
  if (tkCheckedCall(
          "error = PlaceComponentWithMode2Mates(model, part, initialPosition, targetMates, &component)", [&] {
            return PlaceComponentWithMode2Mates(model, part, initialPosition, targetMates, &component);
          }) != 0)
    throw build3dErrorC(
        mzComStringC("AssemblyBuilder: Failed to place component using mates in mate mode 2"));
  return component;
}

// Member index (from 0) placed in mode: by position, or by the mates whose references name it
// (index + 1), the first member always by position.
ProAsmcomp placeMember(ProMdl model, ProMdl part, const m3dMatesC& mates, int32_t index, int32_t mode,
                       const matrixC4x4<double>& initialPosition) {
  const mzComStringC reference = mzComStringC::number(index + 1);
  // The lists differ by the side on which the mate names the member. A mate from "2" to "3" is a
  // source mate for index 1 and a target mate for index 2.
  const mateList targetMates = mates.isValidObj() ? mates.findMatesBySecondMember(reference) : mateList();
  const mateList sourceMates = mates.isValidObj() ? mates.findMatesByFirstMember(reference) : mateList();
  mateList allMates;
  for (uint32_t k = 0; k < targetMates.count(); ++k) append(allMates, targetMates[k]);
  for (uint32_t k = 0; k < sourceMates.count(); ++k) append(allMates, sourceMates[k]);
  switch (mode) {
    case 0:
      return placeFixed(model, part, initialPosition);
    case 1: {
      // The first member has no earlier component to be mated to, so its matrix fixes it and the
      // others can refer to it.
      if (index == 0 || allMates.count() == 0) return placeFixed(model, part, initialPosition);
#if QUIL_WILDFIRE_VERSION >= 4
      ProAsmcomp component{};
      if (tkCheckedCall(
              "error = PlaceComponentWithMode1Mates(model, part, initialPosition, allMates, &component)",
              [&] {
                return PlaceComponentWithMode1Mates(model, part, initialPosition, allMates, &component);
              }) != 0)
        throw build3dErrorC(
            mzComStringC("AssemblyBuilder: Failed to place component using mates in mate mode 1"));
      return component;
#else
      // Without the joint placement the mates that target the member place it.
      return placeByTargetMates(model, part, initialPosition, targetMates);
#endif
    }
    case 2:
      // Only target mates count in this mode. With a single mate from "2" to "3", index 1 is
      // placed by its matrix and index 2 by the mate.
      if (index == 0 || targetMates.count() == 0) return placeFixed(model, part, initialPosition);
      return placeByTargetMates(model, part, initialPosition, targetMates);
    default:
      throw build3dErrorC(mzComStringC("AssemblyBuilder: Failed to place component. Mate mode is unknown."));
  }
}

void buildNewAssembly(metaReaderC& reader, const m3dAsmC& assembly, ProEGlobalDataC& global,
                      mzComVariantC& context, const mzComStringC& filePath, const mzComStringC& templatePath,
                      const mzComStringC& skeletonPath) {
  // Step 9: the members; negative ones are kept aside.
  const m3dMembersC members = assembly.getMembers();
  const int32_t count = members.countMembers();
  blockListT<ProMdl> models;
  for (int32_t i = 0; i < count; ++i) {
    const m3dMemberC member = members.getItem(i);
    // A negative member gets a null entry instead of none, so that models[i] still belongs to
    // member i in the placement loop. Building all members before the template is opened means
    // that a member's failure throws before this assembly has a document.
    append(models, member.isNegative() ? ProMdl{nullptr} : buildMember(reader, global, member));
  }
  blockListT<m3dPartC> negativeParts;
  blockListT<matrixC4x4<double>> negativeTransforms;
  // Fills two parallel lists in which part n belongs to transform n; the slots written later rely
  // on this pairing. Any status other than 0 is treated as lack of memory.
  if (assembly.getNegativeParts(negativeParts, negativeTransforms) != 0) throw std::bad_alloc();
  mark();

  ProMdl model = nullptr;
  ProMdl skeleton = nullptr;
  mzComStringC errorMessage;
  if (tkCheckedCall("error = OpenTemplateDocumentFromFile81(templateModel, filePath, templateSkeleton, "
                    "PRO_MDL_ASSEMBLY, &model, &skeleton, errorMessage)",
                    [&] {
                      return OpenTemplateDocumentFromFile81(templatePath, filePath, skeletonPath,
                                                            PRO_MDL_ASSEMBLY, &model, &skeleton,
                                                            &errorMessage);
                    }) != 0)
    throw build3dErrorC(mzComStringC("AssemblyBuilder: Couldn't Load Assembly Template: ") + errorMessage);
  (void)tkCheckedCall("error = DisplayModel(model, false)",
                      [&] { return DisplayModel(model, false, false); });

  // The system object of every later event; held here for the rest of the build.
  mzComPtrC documentHolder;
  documentHolder.attach((new ProEDocumentProxy(model))->getControllingObject());
  const mzIDispatchC document(documentHolder);
  // Raised after the template is open because the event hands the host the document's system
  // object. DocOnOpen, which comes before there is a document, passes an empty one.
  raiseEvent("DocBeforeCreate", assembly, document, context);

  // Sets the configuration options back when the build leaves, normally or by an error.
  const ProOptionSetterC optionSetter(proebuild::optionSettings(assembly.getThis()));
  proebuild::writeAttributes(
      model, assembly.getThis(),
      "error = AddExternalParameter(model, \"QUIL\", \"GENERAL\", assembly.getMIdent())");
  mark();

  const int32_t readOnly = optionText(assembly, "ReadOnlyFeature").toInt();
  // The mode is worked out once for the whole assembly, so one active joint changes how every
  // member is placed.
  const int32_t mode = jointMode(assembly, optionText(assembly, "UseAsmMates").toInt());
  const m3dMatesC mates(assembly.findAttr(mzComStringC(m3dMatesC::classKey)), false);
  blockListT<ProAsmcomp> components;
  for (int32_t i = 0; i < count; ++i) {
    // The slot is added before the test for negative members, so components keeps the same index
    // as models and members.
    append(components, ProAsmcomp{});
    // A negative member has no component: nothing is placed and nothing made read-only.
    if (!models[static_cast<uint32_t>(i)]) continue;
    const matrixC4x4<double> initialPosition = members.getItem(i).getMatrix();
    // The reference is taken after the slot was added and dropped at the end of the turn, so
    // nothing depends on whether a later append moves the entries.
    ProAsmcomp& component = components[static_cast<uint32_t>(i)];
    component = placeMember(model, models[static_cast<uint32_t>(i)], mates, i, mode, initialPosition);
    // The call is made only when the option is not 0. A component that can't be made read-only
    // then ends the build.
    if (readOnly != 0 && tkCheckedCall("error = ProFeatureReadonlySet(&component)",
                                       [&] { return ProFeatureReadonlySet(&component); }) != 0)
      throw build3dErrorC(mzComStringC("AssemblyBuilder: Failed to set readonly status to component"));
  }
  mark();

  const negativePartPrefixesS prefixes = negativePartPrefixes();
  (void)tkLoggedCall(
      "error = AttachNegativePartsAsAttributes(model, namePrefix, transformPrefix, negativeParts, "
      "negativeTransforms)",
      [&] {
        // Passing the global data gets each failed slot into the error log. The status itself is
        // not used: the build goes on with the slots that could be written.
        return AttachNegativePartsAsAttributes(model, prefixes.name, prefixes.transform, negativeParts,
                                               negativeTransforms, &global);
      });
  // This event comes before regeneration and saving, so changes the host makes to the document in
  // it are still regenerated and can reach the file.
  raiseEvent("DocAfterCreate", assembly, document, context);
  (void)tkCheckedCall("error = RegenerateModel(model, false)", [&] { return RegenerateModel(model, false); });
  raiseEvent("DocBeforeSave", assembly, document, context);
  raiseEvent("DocOnSave", assembly, document, context);
  // A context value other than 0 after DocOnSave skips the save here, leaving the file to the
  // host. DocAfterSave is raised and the model taken over in both cases.
  if (proebuild::contextValue(context) == 0)
    (void)tkCheckedCall("error = SaveModel(model, filePath)", [&] { return SaveModel(model, filePath); });
  raiseEvent("DocAfterSave", assembly, document, context);
  // Done last, so an exception in an earlier step leaves this assembly out of the list of built
  // files.
  takeModel(global, model);
}

}  // namespace

// Reads the two prefixes from the section "INTERFACE" of the global options, with "NegPart" and
// "NegTrans" as defaults. Code that reads the slots back needs the same prefixes as the code that
// wrote them.
negativePartPrefixesS negativePartPrefixes() {
  const auto options = QuilCadComm::getGlobalOptions(mzComStringC());
  const mzComStringC section("INTERFACE");
  return {QuilCadComm::getGlobalOption(options, section, mzComStringC("NegativePartAttributeName"),
                                       mzComVariantC("NegPart"))
              .toString(),
          QuilCadComm::getGlobalOption(options, section, mzComStringC("NegativePartTransformName"),
                                       mzComVariantC("NegTrans"))
              .toString()};
}

// Writes two parameters that share a number: with the default prefixes and nameId 0 these are
// "NegPart_0" and "NegTrans_0". The transform is written even when the part failed, and a failure
// of either gives -1. The global data may be null, in which case nothing is logged.
int32_t AttachNegativePartAsAttribute(ProMdl assembly, const mzComStringC& namePrefix,
                                      const mzComStringC& transformPrefix, int32_t nameId,
                                      const m3dPartC& part, const matrixC4x4<double>& transform,
                                      ProEGlobalDataC* global) {
  return tkTraceResult(
      "AttachNegativePartAsAttribute(assembly, namePrefix, transformPrefix, nameId, part, transform)", [&] {
        const mzComStringC number = mzComStringC::number(nameId);
        const mzComStringC clazz("QUIL");
        int32_t result = 0;
        // A slot left unwritten would let the reader find a stale one of the template.
        const auto written = [&](ProError status) {
          if (status == 0) return;
          result = -1;
          if (global)
            (void)global->LogError(mzComStringC("AssemblyBuilder: Couldn't Store Negative Part ") + number);
        };
        written(tkCheckedCall("error = AddExternalParameter(assembly, \"QUIL\", partSlot, part)", [&] {
          return AddExternalParameter(assembly, clazz, namePrefix + mzComStringC("_") + number, part);
        }));
        written(
            tkCheckedCall("error = AddExternalParameter(assembly, \"QUIL\", transformSlot, transform)", [&] {
              return AddExternalParameter(assembly, clazz, transformPrefix + mzComStringC("_") + number,
                                          transform);
            }));
        return result;
      });
}

int32_t AttachNegativePartsAsAttributes(ProMdl assembly, const mzComStringC& namePrefix,
                                        const mzComStringC& transformPrefix,
                                        const blockListT<m3dPartC>& parts,
                                        const blockListT<matrixC4x4<double>>& transforms,
                                        ProEGlobalDataC* global) {
  return tkTraceResult(
      "AttachNegativePartsAsAttributes(assembly, namePrefix, transformPrefix, parts, transforms)", [&] {
        int32_t result = 0;
        // Numbers start at 0 and the shorter list sets the end: three parts with two transforms
        // write the slots 0 and 1. A failure is remembered in the result, but the remaining parts
        // are still written.
        for (uint32_t n = 0; n < parts.count() && n < transforms.count(); ++n) {
          if (AttachNegativePartAsAttribute(assembly, namePrefix, transformPrefix, static_cast<int32_t>(n),
                                            parts[n], transforms[n], global) != 0)
            result = -1;
        }
        return result;
      });
}

// content: the assembly node's first child, as the reader hands it to the handler.
void ProE3dAssemblyBuilderC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  tkTraceScope("execute(reader, node, data)", [&] {
    mzComVariantC context;
    // The reader hands over the first child, so the assembly is its parent. Null content gives an
    // assembly without a node.
    const m3dAsmC assembly(content ? metaTreeApiC::seek_par(content) : nullptr, false);
    ProEGlobalDataC& global = globalDataOf(reader);

    const mzComStringC poolText = Resolve(optionText(assembly, "PoolPath"));
    const mzComPathC poolPath(poolText);
    const mzComStringC fileName = optionText(assembly, "FileName");
    // The name comes from the catalog: joined to the pool folder it must stay in it.
    if (!isPlainFileName(fileName))
      throw build3dErrorC(mzComStringC("AssemblyBuilder: Invalid File Name: ") + fileName);
    const mzComStringC filePath = poolPath.append(fileName).native();
    const mzComStringC skeletonPath = Resolve(optionText(assembly, "TEMPLATESKELETONNAME"));
    const mzComStringC templatePath = Resolve(optionText(assembly, "TEMPLATENAME"));

    const metaObjectC prefs(assembly.findAttr(mzComStringC(m3dAsmDocPrefsC::classKey)), false);
    // Without preferences or without DESIGNUNITBASE the unit is 0, and changeUnitBase is still
    // called with it.
    const double designUnit =
        prefs.isValidObj() ? metaObjDoubleC(prefs.findAttr(mzComStringC("DESIGNUNITBASE")), false).getOrZero()
                           : 0;
    // Must stay ahead of buildNewAssembly, which reads members, matrices and mates: they are then
    // read from the tree after the unit change.
    assembly.changeUnitBase(designUnit, true);
    mark();

    // The folder is made before the sources are tried, so that a later save has a place to write
    // to. An empty PoolPath makes none.
    if (!poolText.isEmpty() && !poolPath.exists()) (void)poolPath.makeDirectory();

    ProMdl model = nullptr;
    if (tkLoggedCall("error = documentInSession(fileName, PRO_MDL_ASSEMBLY, &model)",
                     [&] { return documentInSession(fileName, PRO_MDL_ASSEMBLY, &model); }) == 0) {
      // Only currentModel is set, without takeModel: an assembly built earlier in the run, still
      // in the session and met again is not listed a second time.
      global.currentModel = model;
      return;
    }
    raiseEvent("DocOnOpen", assembly, mzIDispatchC(), context);
    // An answer other than 0 says that the host has provided the document. It must then be in the
    // session under the file name, and there is no falling back to the pool or to a build.
    if (proebuild::contextValue(context) != 0) {
      if (tkLoggedCall("error = documentInSession(fileName, PRO_MDL_ASSEMBLY, &model)",
                       [&] { return documentInSession(fileName, PRO_MDL_ASSEMBLY, &model); }) != 0)
        throw build3dErrorC(mzComStringC("AssemblyBuilder: Document was not in session"));
      takeModel(global, model);
      return;
    }
    // An assembly file already in the pool is taken as it is: its members are neither built nor
    // compared with the node. A status other than 0 is no error here but leads on to the build.
    if (tkLoggedCall("error = OpenDocumentFromFile(filePath, PRO_MDL_ASSEMBLY, &model)",
                     [&] { return OpenDocumentFromFile(filePath, PRO_MDL_ASSEMBLY, &model); }) == 0) {
      takeModel(global, model);
      return;
    }
    mark();
    buildNewAssembly(reader, assembly, global, context, filePath, templatePath, skeletonPath);
  });
}
