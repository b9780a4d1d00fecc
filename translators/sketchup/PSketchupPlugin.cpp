/*
 * Describes and runs the conversion of a mesh part or mesh assembly into a SketchUp file. getCaps
 * builds the tree that offers MESH as input and SKETCHUP as output, and convertMetaTree does the
 * work. It reads the location and the options from the context, checks in turn the library folder,
 * the document's class, the format name and the input's contents, and only then calls
 * writeSkpFile. The first check that fails writes a line to skpoutLog and ends the conversion with
 * 1, so the log is where the reason is found.
 */
#include "sketchup/PSketchupPlugin.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <system_error>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "finitecheck/finiteModel.h"
#include "sketchup/skpModelWriter.h"
#include "translator/translatorQuery.h"

namespace {

StaticLogger skpoutLog("tavorin.translators.skpout");

mzComStringC text(const char* value) { return mzComStringC(value); }

void logFailure(const char* function, const char* what) {
  skpoutLog.entry(mzLogLevelFailure, function, [&] { return mzComStringC(what); });
}

}  // namespace

// Cuts the text at one comma after another, each piece filling the next angle. "90,,45" gives x =
// 90 and y = 0, and z stays 0 because no comma follows the 45; "90,,45," sets z to 45.
skpRotationS parseSkpRotation(const mzComStringC& value) {
  skpRotationS rotation;
  double* const targets[] = {&rotation.x, &rotation.y, &rotation.z};
  mzComStringC rest = value;
  for (double* target : targets) {
    const int32_t comma = rest.indexOf(text(","));
    if (comma < 0) break;
    const mzComStringC number = rest.left(comma);
    if (!number.isEmpty()) *target = number.toDouble();
    rest = rest.mid(comma + 1);
  }
  return rotation;
}

unsigned PSketchupPlugin::getCaps(metaTreePtrT& outptr) {
  try {
    const mDllInterfaceC description = mDllInterfaceC::create(0);
    (void)description.setInfo(text("Google SketchUp Translator"), text("V1.0"),
                              text("SketchUp Translator DLL"), text(__DATE__ ":" __TIME__));
    const mIoPairC pair(description.getIoPairs().addItemOfClass(mIoPairC::getClassKey()), false);
    pair.getInParam().setName(text("MESH"));
    const mOutFormatItemC output(pair.getOutParams().addItemOfClass(mOutFormatItemC::getClassKey()), false);
    output.setGroup(text("3DNATIVE"));
    output.setName(text("SKETCHUP"));
    output.setDesc(text("Google SketchUp"));
    output.setOutputMode(0);
    output.setFileExtension(text("skp"));
    output.setToolbarBmp(text("skp.bmp"));
    (void)output.getVersionsDesc().addStrItem(text("Google SketchUp 6"));
    (void)output.getVersions().addStrItem(text("6"));
    // Assigned last, so a throw while the tree is being built leaves the caller's pointer as it
    // was.
    outptr = description.getThis();
    return 0;
  } catch (...) {
    return 1;
  }
}

// Agrees to every input; the checks that can refuse one are in convertMetaTree.
unsigned PSketchupPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned PSketchupPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  try {
    const mDllIfaceExecuteIOC context(opts, false);
    const mzComStringC location = context.getOutputLocation();
    const mIniEntriesC entries = context.getCustomData().getSectionEntries();
    const mzComStringC libraryFolder = entries.getEntryText(text("AddLibPath"));
    const mzComStringC rotationText = entries.getEntryText(text("GLOBALROT"));
    const mzComStringC adjustText = entries.getEntryText(text("ADJUSTPOS"));
    const skpRotationS rotation = parseSkpRotation(rotationText);
    // Any integer but 0 switches the move on, a negative one too; a missing or empty entry leaves
    // it off.
    const bool adjust = !adjustText.isEmpty() && adjustText.toInt() != 0;

    // The writer loads its library from this folder by full path.
    std::error_code error;
    // With the error code, is_directory answers false instead of throwing when the path cannot be
    // examined, so such a folder is refused here with its own message.
    if (libraryFolder.isEmpty() ||
        !std::filesystem::is_directory(std::filesystem::path(libraryFolder.toStdWString()), error)) {
      logFailure(__PRETTY_FUNCTION__, "SketchUp export: AddLibPath names no folder");
      return 1;
    }
    // The wrapper is made before the class is known; the test below must pass before the document
    // goes to the writer.
    const mMeshDocC document(context.getInputData(), false);
    if (!mMeshPartC::isValidClass(document) && !mMeshAsmC::isValidClass(document)) {
      logFailure(__PRETTY_FUNCTION__, "SketchUp export: the input is neither MESHPART nor MESHASM");
      return 1;
    }
    if (context.getName() != text("SKETCHUP")) {
      logFailure(__PRETTY_FUNCTION__, "SketchUp export: the output format is not SKETCHUP");
      return 1;
    }
    // An empty text means the input is accepted; otherwise it is the reason, which goes into the
    // log.
    if (const QString refused = refuseUnwritableInput(context, numberRangeE::finite); !refused.isEmpty()) {
      logFailure(__PRETTY_FUNCTION__, (QStringLiteral("SketchUp export: ") + refused).toUtf8().constData());
      return 1;
    }
    mzComStringC failure;
    // The writer answers 1 for success, the opposite of this method's own 0.
    if (writeSkpFile(libraryFolder, location, document, rotation.x, rotation.y, rotation.z, adjust,
                     &failure) != 1) {
      if (failure.isEmpty()) {
        logFailure(__PRETTY_FUNCTION__, "SketchUp export: the model could not be written");
      } else {
        skpoutLog.entry(mzLogLevelFailure, __PRETTY_FUNCTION__,
                        [&] { return mzComStringC("SketchUp export: %1").arg(failure); });
      }
      return 1;
    }
    return 0;
  } catch (...) {
    // No exception leaves the method: one from the option reading or the checks also ends here,
    // under the same message.
    logFailure(__PRETTY_FUNCTION__, "SketchUp export: the writer threw");
    return 1;
  }
}
