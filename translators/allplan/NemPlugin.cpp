/*
 * Plugs an exporter for Allplan XML files into the host. A static initializer starts the plugin
 * when the library is loaded; getCaps describes two inputs, meshes and drawings, with their output
 * formats, and convertMetaTree does one export. It takes the lock, reads the options into
 * library-wide settings, refuses input that cannot be written and hands the document to
 * writeMeshFile or writeDrawingFile. Both pass writeNoiFile a function that writes the parts of
 * the file in order. A failure comes back as return code 1, with a reason in the response text
 * where a writer gave one.
 */
#include "NemPlugin.h"

#include "nemHost.h"

#include <QString>

#include <mutex>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "allplan/nemDocumentInfo.h"
#include "allplan/noiFile.h"
#include "allplan/noiWriter.h"
#include "finitecheck/finiteModel.h"
#include "translator/translatorPluginStart.h"
#include "translator/translatorQuery.h"

namespace {

StaticLogger nemLog("tavorin.translators.nemout");

mzComStringC text(const char* value) { return mzComStringC(value); }

// The library-wide settings carry over from one conversion to the next: one at a time.
std::mutex conversionMutex;

// The style option keys by line type.
constexpr const char* styleKeys[4] = {"output2d_style_solidlinecolor", "output2d_style_dashedlinecolor",
                                      "output2d_style_centerlinecolor", "output2d_style_cosmeticlinecolor"};

// lineTypeStyles is changed for the keys that are present; other line types keep the value they
// had. The material attribute is set on each call, to an empty text when the entry is missing.
void readOptions(const mDllIfaceExecuteIOC& context) {
  const mIniEntriesC entries = context.getCustomData().getSectionEntries();
  for (int32_t k = 0; k < entries.countItems(); ++k) {
    const mIniEntryC entry = entries.getItem(k);
    const QString key = toQString(entry.getKey());
    if (!key.contains(QStringLiteral("output2d_style"), Qt::CaseInsensitive)) continue;
    for (int32_t type = 0; type < 4; ++type) {
      // The position in styleKeys is the line type: the centre line key stands at index 2, so its
      // text goes to lineTypeStyles[2].
      if (key == QLatin1String(styleKeys[type])) lineTypeStyles[type] = toQString(entry.getText());
    }
  }
  materialAttrName = toQString(entries.getEntryTextDef(text("material_attrname"), text("")));
}

void setClassificationInfo(const mDocumentAttrC& attributes, const mzComStringC& info) {
  metaObjStrC(attributes.getSafeAttr(text("CLASSIFICATIONINFO")), false).set(info);
}

// The host's classification given to the document; an assembly without a company takes the
// attributes of its first member's document first.
void takeClassification(const mMeshDocC& document, const mzComStringC& info) {
  const metaTreePtrT node = document.getThis();
  if (mMeshPartC::isValidClass(node)) {
    setClassificationInfo(mMeshPartC(node, false).getPartAttr(), info);
    return;
  }
  const mMeshAsmC assembly(node, false);
  const mMeshAsmDocAttrC attributes = assembly.getAsmAttr();
  if (attributes.getCompany().isEmpty()) {
    const mMeshMembersC members = assembly.getMembers();
    if (members.countItems() > 0) {
      const mMeshDocC first = members.getItem(0).getDocument();
      if (first.isValidObj()) {
        const mDocumentAttrC partAttributes = getDocumentAttributes(first);
        if (partAttributes.isValidObj()) attributes.replaceAttrs(partAttributes.getThis(), 1);
      }
    }
  }
  // Set after the attributes may have been replaced, so that those of the member cannot overwrite
  // the host's classification.
  setClassificationInfo(attributes, info);
}

bool writeMeshFile(const mDllIfaceExecuteIOC& context, QString& error) {
  const mMeshDocC document(context.getInputData(), false);
  const mzComStringC info = readHostClassificationInfo(error);
  // The error text doubles as the failure sign, so the caller has to pass it in empty.
  if (!error.isEmpty()) return false;
  takeClassification(document, info);
  // A host step's own reason wins over the writer's general one.
  QString hostError;
  const bool written = writeNoiFile(
      toQString(context.getOutputLocation()),
      [&](QTextStream& stream) {
        if (!writeDocumentHead(document, stream)) return false;
        // Stays false when there is no architecture classification or it has no views.
        // writeMeshSlideHead gets the opposite: two views give false, none gives true.
        bool anyView = false;
        const nemClassificationC architecture(info, "architecture");
        if (architecture.isValid()) {
          const mDocClassifyIdInfoListT views = architecture.info().getClassesByClassId(text("00"));
          for (uint32_t k = 0; k < views.count(); ++k) {
            anyView = true;
            if (!exportHostDrawingView(classVariableText(views[k], "0000001001", ""), info, stream,
                                       hostError))
              return false;
          }
        }
        if (!writeMeshSlideHead(document, !anyView, stream)) return false;
        // The alignment comes after both heads and the host's views and before the polyhedra,
        // which are thus written in the aligned position.
        document.transf(getOutputAlignment(document));
        return writePolyhedra(document, stream) && writeSlideEnd(stream) &&
               writeDocumentTail(document, stream);
      },
      &error);
  if (!hostError.isEmpty()) error = hostError;
  return written;
}

bool writeDrawingFile(const mDllIfaceExecuteIOC& context, QString* error) {
  const m2dDocumentC document(context.getInputData(), false);
  return writeNoiFile(
      toQString(context.getOutputLocation()),
      [&](QTextStream& stream) {
        // Each step runs if the one before succeeded, so a failure ends the chain and gives false.
        return writeDocumentHead(document, stream) && writeDrawingSlideHead(document, stream) &&
               writeDrawingShapes(document, stream) && writeSlideEnd(stream) &&
               writeDocumentTail(document, stream);
      },
      error);
}

// One output format: the setters in the order the host reads them.
void addOutput(const mIoPairC& pair, const char* name, const char* group, const char* description,
               const char* bitmap) {
  const mOutFormatItemC output(pair.getOutParams().addAttr(text("OUTFMT")), false);
  output.setName(text(name));
  output.setFileExtension(text("xml"));
  if (group) output.setGroup(text(group));
  output.setDesc(text(description));
  output.setOutputMode(0);
  output.setToolbarBmp(text(bitmap));
}

}  // namespace

// The library's start.
extern const int nemoutStarted;
// The initializer runs while the library is being loaded. The extern declaration above gives the
// constant external linkage; a const at namespace scope would otherwise be local to this unit.
const int nemoutStarted = translatorPluginStart<PNemPlugin>(PNemPlugin::className);

unsigned PNemPlugin::getCaps(metaTreePtrT& outptr) {
  try {
    const mDllInterfaceC description = mDllInterfaceC::create(0);
    (void)description.setInfo(text("Allplan Translator"), text("2.0"), text("Allplan Translator"),
                              text(__DATE__ ":" __TIME__));
    // The format names given to addOutput have to match the ones convertMetaTree compares with, or
    // the conversion ends with code 1.
    const mIoPairC mesh = description.addMetaInput(text("MESH"), text(""), text(""), text(""), text(""));
    addOutput(mesh, "ALLPLANXML3D", "3DNATIVE", "Allplan 3D", "exportallplan3d.bmp");
    addOutput(mesh, "NEM3D", nullptr, "Allplan 3D", "exportallplan3d.bmp");
    const mIoPairC drawing =
        description.addMetaInput(text("META2DV2"), text(""), text(""), text(""), text(""));
    addOutput(drawing, "ALLPLANXML2D", "2DNATIVE", "Allplan 2D", "exportallplan2d.bmp");
    outptr = description.getThis();
    return 0;
  } catch (...) {
    return 1;
  }
}

// Accepts any input; the real tests are made in convertMetaTree.
unsigned PNemPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned PNemPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  try {
    // Taken before readOptions, which writes the shared settings, and held until the return,
    // exceptions included.
    const std::lock_guard<std::mutex> lock(conversionMutex);
    const mDllIfaceExecuteIOC context(opts, false);
    readOptions(context);
    const mzComStringC name = context.getName();
    const auto is = [&](const char* format) {
      // Upper and lower case count as equal, so "nem3d" selects the mesh export as "NEM3D" does.
      return name.compare(text(format), mzComStringC::caseInsensitive) == 0;
    };
    const bool mesh = is("ALLPLANXML3D") || is("NEM3D");
    if (!mesh && !is("ALLPLANXML2D")) return 1;
    // A non-empty text is the reason for refusing; the test stands before the writers, so they do
    // not start on refused input.
    if (const QString refused = refuseUnwritableInput(context, numberRangeE::finite); !refused.isEmpty()) {
      nemLog.entry(mzLogLevelFailure, __PRETTY_FUNCTION__,
                   [&] { return mzComStringFromQString(QStringLiteral("Allplan export: ") + refused); });
      return 1;
    }
    QString error;
    const bool written = mesh ? writeMeshFile(context, error) : writeDrawingFile(context, &error);
    if (written) return 0;
    nemLog.entry(mzLogLevelFailure, __PRETTY_FUNCTION__, [&] {
      return mzComStringFromQString(QStringLiteral("Allplan export failed") +
                                    (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    });
    // The host gets the bare reason, the log the same with a prefix; without a reason no response
    // text is set here.
    if (!error.isEmpty()) context.setResponseText(mzComStringFromQString(error));
    return 1;
  } catch (...) {
    // No exception leaves through the host's interface; an unexpected one becomes code 1, and
    // unwinding releases the lock.
    return 1;
  }
}
