#include "Pu3dPlugin.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "QuilCadSystem/cad/mzTempFolder.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "QuilCore/qt/mzComVariantQt.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "geomcore/AssMainC.h"
#include "geomcore/FEMeshAssemblyC.h"
#include "mU3DMeta.h"
#include "quilcore/PPathName.h"
#include "quilcore/PProgress.h"
#include "translator/translatorPluginStart.h"
#include "translator/translatorQuery.h"
#include "translators/jt/meshJob.h"
#include "translators/u3d/U3DExporter.h"
#include "translators/u3d/U3DImporter.h"
#include "translators/u3d/u3dSdkSteps.h"
#include "u3d/IFXCOM.h"
#include "win32/fileapi.h"

Q_DECLARE_METATYPE(refHandle<FEMeshAssemblyC>)

namespace {

mzComStringC text(const char* value) { return mzComStringC(value); }

// A user text in the module's translation context.
mzComStringC tr(const char* source) { return mzComStringC::translate(text(source), text("u3dout")); }

// A progress text of the operation (its __PRETTY_FUNCTION__) on the library's channel.
void progress(const char* function, const char* what, mzSourceLocation where = mzSourceLocation::current()) {
  u3dsteps::u3dLog.entry(
      u3dsteps::progressLevel, function, [&] { return text(what); }, where);
}

// The type id under which the import hands its assembly back; registered on first use.
int meshAssemblyMetaType() {
  static const int id = qRegisterMetaType<refHandle<FEMeshAssemblyC>>("refHandle<FEMeshAssemblyC>");
  return id;
}

// One conversion at a time: every "U3DMETA" export replaces the folder of the one before.
std::mutex& conversionLock() {
  static std::mutex lock;
  return lock;
}

// The import of the U3D file named in INPUTDATA: the assembly is stored as OUTPUTDATA in every
// case, 0 when the file was read, 1 with a response text when it could not be opened or loaded.
unsigned importFile(const mDllIfaceExecuteIOC& context) {
  const mDllIfaceFileNameC input(context.getInputData(), false);
  const PString path(toQString(input.getName()));
  U3DImporterC importer;
  const refHandle<FEMeshAssemblyC> assembly = importer.Import(path);
  const QVariant value(meshAssemblyMetaType(), &assembly);
  context.setOutputData(metaTreeApiC::createVariant(mzComVariantFromQVariant(value)), 0);
  if (IFXSUCCESS(importer.result())) return 0;
  context.setResponseText(tr("Die U3D-Datei kann nicht gelesen werden: %1").arg(input.getName()));
  return 1;
}

// The SDK's core library, when the start routines still hold it at the unload (a release that
// left components alive, or an export that ended with the SDK started).
void releaseSdkCore() { (void)IFXCOMUnloadCore(); }

// The response of a failed conversion, also logged.
unsigned failedWith(const mDllIfaceExecuteIOC& context, const QString& why) {
  context.setResponseText(mzComStringFromQString(why));
  u3dsteps::u3dLog.entry(mzLogLevelFailure, __PRETTY_FUNCTION__, [&] { return mzComStringFromQString(why); });
  return 1;
}

// The folder of the last metadata export: made fresh and private below "$TEMP" for each one (no
// one else can have put a file or a link there), kept for the host to read the file until the
// next metadata export replaces it or the library is unloaded.
class metaFolderC {
 public:
  metaFolderC() = default;
  metaFolderC(const metaFolderC&) = delete;
  metaFolderC& operator=(const metaFolderC&) = delete;
  // At unload the module's own listing of folders may be gone already: the file and the folder
  // are removed by name, and the folder object finds nothing left.
  ~metaFolderC() {
    if (!folder_ || !folder_->isValid()) return;
    const std::wstring path = folder_->path().toStdWString();
    (void)DeleteFileW((path + L"/temp.u3d").c_str());
    (void)RemoveDirectoryW(path.c_str());
  }
  std::optional<mzTempFolderC>& held() { return folder_; }

 private:
  std::optional<mzTempFolderC> folder_;
};

std::optional<mzTempFolderC>& metaFolder() {
  static metaFolderC folder;
  return folder.held();
}

// "temp.u3d" in a new private folder below "$TEMP"; empty, with the reason, without one.
PString metaDestination(QString& why) {
  metaFolder().reset();
  const PString temp = PString::ResolveEnvirons(PString("$TEMP"));
  if (temp.toQString().isEmpty() || temp == PString("$TEMP")) {
    why = QStringLiteral("TEMP is not set: there is no folder for the U3D file");
    return {};
  }
  metaFolder().emplace(mzComStringFromQString(temp.toQString()), mzComStringC("u3dmeta"));
  if (!metaFolder()->isValid()) {
    metaFolder().reset();
    why = QStringLiteral("no folder for the U3D file can be made in TEMP (%1)").arg(temp.toQString());
    return {};
  }
  return PPathName(PString(toQString(metaFolder()->path()) + QStringLiteral("/temp.u3d"))).standard();
}

}  // namespace

// The library's start.
extern const int u3doutStarted;
const int u3doutStarted = translatorPluginStart<Pu3dPlugin>(Pu3dPlugin::className, &releaseSdkCore);

unsigned Pu3dPlugin::getCaps(metaTreePtrT& outptr) {
  try {
    const mDllInterfaceC description = mDllInterfaceC::create(0);
    const mDllIfaceInfoC info = description.getInfo();
    info.setName(text("U3D Translator"));
    info.setVersion(text("V1.0"));
    info.setDesc(text("U3D Translator DLL"));
    info.setDate(text(__DATE__ ":" __TIME__));
    const mIoPairC exports =
        description.addNativeInput(text("ASM3D"), text(""), text(""), text(""), text(""));
    meshjob::addCutPage(
        exports.addFileOutput(text("U3D"), text("MESH"), text("u3d"), text("exportu3d.bmp"), text("U3D")));
    (void)exports.addMetaOutput(text("U3DMETA"), text("MESH"), text("u3d"), text(""), text("U3D"));
    const mIoPairC imports =
        description.addFileInput(text("U3DFILE"), text(""), text("U3D"), text(""), text("U3D"));
    (void)imports.addNativeOutput(text("MESH"), text(""), text("u3d"), text(""), text("U3D"));
    outptr = description.getThis();
    return 0;
  } catch (...) {
    return 1;
  }
}

unsigned Pu3dPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned Pu3dPlugin::updateOptionPages(const mzComStringC&, int, const mzComStringC&, int, metaTreePtrT pages,
                                       const mzComPtrC&) {
  return meshjob::updateThreadPage(pages);
}

unsigned Pu3dPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  if (!opts) return 1;
  const char* const function = __PRETTY_FUNCTION__;
  const mDllIfaceExecuteIOC context(opts, false);
  try {
    const std::lock_guard<std::mutex> oneAtATime(conversionLock());
    progress(function, "convtert to U3D");
    const PString location(toQString(context.getOutputLocation()));
    if (context.getInName() == text("U3DFILE")) return importFile(context);

    // Post actions only for a positive thread mode: a thread action, then the cuts.
    const mDllIfaceLocalOptionPagesC pages = context.getCustomData().getOptions().getTransferOptions();
    std::vector<std::unique_ptr<PartPostAction>> actions;
    if (const int mode = meshjob::threadMode(pages); mode > 0) {
      actions.push_back(std::make_unique<PartPostActionThread>(mode));
      meshjob::appendCutActions(pages, actions);
    }
    const PartPostHistoryStepsC steps = meshjob::stepsOf(actions);

    const refHandle<AssMainC> assembly = meshjob::assemblyOf(context.getInputData());
    if (assembly.isNull()) {
      context.setResponseText(tr("Die Eingabe enthaelt keine Baugruppe"));
      return 1;
    }
    const PProgress scope(0, 100, 50, false);
    const refHandle<FEMeshAssemblyC> meshes = assembly->GetTriangleMesh(steps);
    if (const QString refused = meshes.isNull() ? QString() : meshjob::unwritableCoordinateIn(*meshes);
        !refused.isEmpty())
      return failedWith(context, refused);
    U3DExporterC exporter(PString::ResolveEnvirons(PString("$TAVORIN/libs/x86/32/translators/u3dout.cfg")));
    const mzComStringC name = context.getName();
    const bool meta = name == text("U3DMETA");
    PString destination = name == text("U3D") ? location : PString();
    if (meta) {
      QString why;
      destination = metaDestination(why);
      if (destination.toQString().isEmpty()) return failedWith(context, why);
    }
    progress(function, "begin exportToFile");
    const IFXRESULT exported = exporter.exportToFile(meshes, destination);
    progress(function, "end exportToFile");
    if (exported == 0 && meta) {
      const mU3DMetaC metadata = mU3DMetaC::create();
      metadata.setFileName(mzComStringFromQString(destination.toQString()));
      const Point3D low = meshes->GetMin();
      const Point3D high = meshes->GetMax();
      metadata.getBoxMin().set(vectorC3d<double>(low.x, low.y, low.z));
      metadata.getBoxMax().set(vectorC3d<double>(high.x, high.y, high.z));
      context.setOutputData(metadata.getRoot(), 0);
    }
    progress(function, "end convert");
    if (exported == 0) return 0;
    if (meta) metaFolder().reset();
    // The writer's own reason when it gave one (a full disk, a refused target).
    if (!exporter.failure().isEmpty()) return failedWith(context, exporter.failure());
    return failedWith(context,
                      QStringLiteral("the U3D file %1 could not be written: the export ended with %2")
                          .arg(destination.toQString())
                          .arg(exported));
  } catch (...) {
    context.setResponseText(text("unknown exception"));
    return 1;
  }
}
