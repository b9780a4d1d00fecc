// The assembly builder.
#include "solidedge/build3dassembly.h"
#include "solidedge/seNeutralAttributes.h"
#include "solidedge/seOpenDocuments.h"
#include "solidedge/sePropertyAttributes.h"

#include <new>
#include <vector>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/scriptingProxy.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidedge/seApplication.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"
#include "solidedge/seOccurrences.h"
#include "solidedge/sePartAttributes.h"
#include "solidedge/sePartSteps.h"
#include "solidedge/sePropertySets.h"

using namespace selink;

namespace {

mzComStringC setting(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getVal();
}

// The member's document is kept out of the bill of materials by its attribute block.
bool excludedFromBom(const m3dMemberC& member) {
  // The found flag is demanded by getExclFromBom but not consulted; the returned value alone
  // decides. A member's part is asked before its assembly, and a member with neither counts as
  // included.
  bool found = false;
  if (member.hasPart()) return getExclFromBom(member.getPart().getPartAttr(), found) != 0;
  return member.hasAssembly() && getExclFromBom(member.getAssembly().getAsmAttr(), found) != 0;
}

// The nesting depth one higher while a member's document is built.
class deeperC {
 public:
  explicit deeperC(seGen3dUserDataS& userData) : userData_(userData), saved_(userData.depth) {
    ++userData.depth;
  }
  // Puts back the stored value, also when the member's build throws, so the caller's depth is
  // exact again. With depth 0 outside, the members of the outermost assembly are built at 1 and
  // theirs at 2.
  ~deeperC() { userData_.depth = saved_; }
  deeperC(const deeperC&) = delete;
  deeperC& operator=(const deeperC&) = delete;

 private:
  seGen3dUserDataS& userData_;
  int32_t saved_;
};

// Every member's document built, found open or found on disk by its handler; the file each
// recorded, in member order (empty for a negative member).
std::vector<mzComStringC> buildMembers(metaReaderC& reader, const m3dMembersC& members,
                                       seGen3dUserDataS& userData) {
  seGenContextC& context = *userData.context;
  const int32_t count = members.countMembers();
  mzLogMessage("Create members");
  std::vector<mzComStringC> names;
  for (int32_t i = 0; i < count; ++i) {
    mzLogMessage("Member index: " + mzComStringC::number(i));
    const m3dMemberC member = members.getItem(i);
    if (member.isNegative()) {
      // An empty placeholder keeps names[i] in step with members.getItem(i): for members A, a
      // negative one and B the result is A, empty, B. addOccurrences relies on this.
      names.emplace_back();
      continue;
    }
    // Taken before the member is built, as a growing count is the sign that a handler recorded a
    // file.
    const uint32_t recorded = context.builtFiles.count();
    const metaTreePtrT document = member.getDocument().getThis();
    if (document) {
      const deeperC deeper(userData);
      // No data is passed: a nested assembly takes its state from the reader's user data and
      // re-enters meta3dComAssC::execute from here.
      reader.exeNode(document, nullptr, 0);
    }
    // A member without a document, or one no handler builds, records nothing: the last name
    // would be another member's file.
    if (context.builtFiles.count() == recorded) throw errorC(mzComStringC("build error"));
    // The last entry is the member's own, because a nested assembly records itself after its
    // members. If the count was 2 and a sub-assembly adds two parts and then itself, the count is
    // 5 and index 4 names the sub-assembly.
    const mzComStringC name = context.builtFiles[context.builtFiles.count() - 1];
    mzLogMessage("Member name: " + name);
    names.push_back(name);
  }
  return names;
}

// An assembly must not hold itself: the file every member is built into (a part's or a
// sub-assembly's, at any depth) is compared with the files of the assemblies above it, before
// anything is built, so that a failing job has written nothing.
void refuseSelfContaining(const m3dAsmC& assembly, std::vector<mzComStringC>& above) {
  // above is a stack with the chain from the outermost assembly down to this one. For A holding B
  // and C it reads A, then A B, then A C, so a file used in two sibling branches is accepted and
  // only a repeat along one chain is refused.
  above.push_back(documentTarget(assembly.getCreationOptions()).fullName);
  const m3dMembersC members = assembly.getMembers();
  const int32_t count = members.countMembers();
  for (int32_t i = 0; i < count; ++i) {
    const m3dMemberC member = members.getItem(i);
    // Negative members are never built, so they cannot clash. A member with neither part nor
    // assembly has no target file to compare.
    if (member.isNegative() || (!member.hasPart() && !member.hasAssembly())) continue;
    const mzComStringC file = documentTarget(member.hasPart() ? member.getPart().getCreationOptions()
                                                              : member.getAssembly().getCreationOptions())
                                  .fullName;
    for (const mzComStringC& holder : above) {
      if (file == holder)
        throw errorC(mzComStringC("the member \"") + file +
                     mzComStringC("\" is the file of the assembly \"") + holder +
                     mzComStringC("\" that holds it"));
    }
    // The member's own file has passed the comparison by now; its members are next checked against
    // a chain that is one longer.
    if (!member.hasPart()) refuseSelfContaining(member.getAssembly(), above);
  }
  above.pop_back();
}

// One occurrence of every member that is not negative, at its orthonormalised placement.
void addOccurrences(IDispatch* document, const m3dMembersC& members, const std::vector<mzComStringC>& names) {
  mzLogMessage("Add members to assembly");
  // names must come from buildMembers for these same members, since the index is shared between
  // the two.
  for (int32_t i = 0; i < static_cast<int32_t>(names.size()); ++i) {
    const m3dMemberC member = members.getItem(i);
    if (member.isNegative()) continue;
    matrixC4x4<double> placement = member.getMatrix();
    // Leaves perpendicular unit axes, so scale or skew in the neutral matrix does not reach the
    // occurrence.
    placement.orthonormalize();
    mzLogMessage("Add Member: " + names[i]);
    const dispPtrT all = assemblyDocument::occurrences(document);
    const dispPtrT added = occurrences::addWithMatrix(all.get(), names[i].toBSTR(), placement);
    // The flag is written in both cases, so the result does not depend on the value a new
    // occurrence starts with.
    occurrence::putIncludeInBom(added.get(), true);
    if (excludedFromBom(member)) occurrence::putIncludeInBom(added.get(), false);
  }
}

void hideReferencePlanes(IDispatch* document) {
  mzLogMessage("Make refplanes invisible");
  const dispPtrT planes = assemblyDocument::refPlanes(document);
  const int32_t count = assemblyPlanes::count(planes.get());
  // Items of this collection are numbered from 1 through count, unlike the neutral model's
  // members, which start at 0.
  for (int32_t i = 1; i <= count; ++i)
    assemblyPlane::putVisible(assemblyPlanes::item(planes.get(), i).get(), false);
}

void writeAttributes(IDispatch* document, const m3dAsmC& assembly, const mDocumentCreationOptionsC& options) {
  mzLogMessage("Add assembly attributes");
  // The attribute map and the identification property go into the same property sets, and the
  // single save after them stores both. The result of the map's writer is dropped, so it does not
  // end the build.
  const dispPtrT sets = document::propertySets(document);
  (void)writeAttrMapToPropertySets(options.getAttrMap(), sets.get());
  writeIdentificationProperty(sets.get(), assembly);
  propertySets::save(sets.get());
}

void activateMembers(IDispatch* document) {
  mzLogMessage("Activate members");
  assemblyDocument::operation24613(document);
  const dispPtrT all = assemblyDocument::occurrences(document);
  const int32_t count = collection::count(all.get());
  for (int32_t i = 1; i <= count; ++i) occurrence::putSetting54(collection::item(all.get(), i).get(), false);
}

// Builds the members, then creates, fills, saves and closes the assembly's document; held gets
// the document, which the caller closes when the build fails.
void build(metaReaderC& reader, const m3dAsmC& assembly, const mDocumentCreationOptionsC& options,
           const mzComStringC& fullName, const mzComPathC& folder, seGen3dUserDataS& userData,
           dispPtrT& held) {
  seGenContextC& context = *userData.context;
  mzLogMessage("Assembly not found");
  const m3dMembersC members = assembly.getMembers();
  // Members come first, while held is still empty: a sub-assembly is saved and closed before its
  // parent's document exists, and a failing member leaves the caller no document of this assembly
  // to close.
  const std::vector<mzComStringC> names = buildMembers(reader, members, userData);

  // One context value for both creation events.
  mzComVariantC eventContext;
  // No document exists yet, so the proxy is made from an empty pointer; the later event gets the
  // real document. A false result aborts before anything is created for this assembly.
  if (!QuilCadXchg::raiseCreationOptionEvent("DocBeforeCreate", assembly.getThis(),
                                             QuilCadWin::createScriptingProxy(held.get()), eventContext))
    throw errorC(mzComStringC("beforAsmCreate:Abort"));
  const dispPtrT documents = application::documents(context.application.get());
  const mzComStringC templateName = setting(options, "TemplateName");
  bool found = false;
  createDocFromTemplate(mzComStringC("SolidEdge.AssemblyDocument"), templateName,
                        getDesignUnitBase(assembly.getAsmPrefs(), found), documents.get(), held);
  if (!held) {
    // %1 stands for the file name and %2 for the template. The escape \xe4 ends at the h because h
    // is no hexadecimal digit; if the text changes so that a digit or a letter from a to f
    // follows, the literal must be split.
    const errorC failed =
        translatedError("Erstellen vom Dokument %1 mit ausgew\xe4hlter Vorlage %2 fehlgeschlagen.",
                        {setting(options, "FileName"), templateName});
    mzLogMessage(failed.text());
    throw failed;
  }
  IDispatch* document = held.get();
  gen3dAsmC built(assembly, held);
  {
    // The block limits the guard to the occurrences, mates and reference planes; it ends before
    // the attributes are written and the document is saved.
    const seAppFlagGuardC guard(context.application);
    addOccurrences(document, members, names);
    mzLogMessage("Create Assembly constraints");
    // Runs after the occurrences are added, so the mates' handler finds them in the document. The
    // pointer travels as void*, so that handler must cast it back to gen3dAsmC.
    reader.exeNode(assembly.getMates().getThis(), &built, 0);
    hideReferencePlanes(document);
  }
  writeAttributes(document, assembly, options);
  activateMembers(document);
  // Raised before the save, so what the host does to the document here still reaches the file.
  if (!QuilCadXchg::raiseCreationOptionEvent("DocAfterCreate", assembly.getThis(),
                                             QuilCadWin::createScriptingProxy(document), eventContext))
    throw errorC(mzComStringC("Assembly after create abort"));
  assemblyDocument::operation24614(document);
  document::operation1(document);
  (void)saveAsm(document, assembly, fullName, folder, options, context);
  assemblyDocument::closeOfKind(document);
  // Emptied only after the close has returned; if the close throws, the caller still has the
  // document.
  held = dispPtrT();
}

}  // namespace

meta3dComAssC::meta3dComAssC() : myMetaComC(mzComStringC(m3dAsmC::classKey)) {}

// The reader enters here for the outermost assembly and, through buildMembers, again for each
// nested one it builds. A call settles the target file, builds unless that file is already
// available, and then records its name, so names appear children first.
void meta3dComAssC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  traced("execute(reader,node,data)", [&] {
    auto* userData = static_cast<seGen3dUserDataS*>(reader.getUserData());
    if (!userData || !userData->context) _com_issue_error(E_POINTER);
    seGenContextC& context = *userData->context;
    const m3dAsmC assembly(content ? metaTreeApiC::seek_par(content) : nullptr, false);
    const mDocumentCreationOptionsC options = assembly.getCreationOptions();
    const seDocumentTargetS target = documentTarget(options);
    const mzComPathC& folder = target.folder;
    const mzComStringC& fullName = target.fullName;
    mzLogMessage("Assemblyname from callback: " + fullName);
    // One check from the top covers the nested levels by recursion, so calls at depth 1 or more
    // skip it.
    if (userData->depth == 0) {
      std::vector<mzComStringC> above;
      refuseSelfContaining(assembly, above);
    }

    dispPtrT open;
    if (!docIsLoaded(context.application.get(), fullName, open) && !FileExists(fullName)) {
      // Declared outside the try block so that the handler can still reach a document that build
      // created before it failed.
      dispPtrT held;
      try {
        build(reader, assembly, options, fullName, folder, *userData, held);
      } catch (...) {
        // A failing build leaves no document of its own open, as a successful one does.
        rethrowBuildFailure(held.get(), assemblyDocument::closeOfKind, target);
      }
    }
    // Must stay the last step, and applies to a found document as well as a built one: the
    // parent's buildMembers reads the newest entry as this member's file. A false result is
    // treated as lack of memory.
    if (!context.builtFiles.add(fullName)) throw std::bad_alloc();
  });
}

namespace selink {

bool saveAsm(IDispatch* asmDocument, const m3dAsmC& ass, const mzComStringC& assFullName,
             const mzComPathC& assPath, const mDocumentCreationOptionsC& opts, seGenContextC&) {
  // The texts are matched to the fields of seSaveTextsS by position, so their order must follow
  // that struct.
  static constexpr seSaveTextsS texts{
      "Assemblyname:",   nullptr,           "Assembly before save abort", "Assembly on save abort",
      "error in SaveAs", "error on SaveAs", "Assembly after save abort"};
  return traced("saveAsm(asmDocument,ass,assFullName,assPath,opts,creation3dS)", [&] {
    return saveWithDocumentEvents(asmDocument, ass.getThis(), assFullName, assPath, opts, texts,
                                  mzSourceLocation::current());
  });
}

}  // namespace selink
