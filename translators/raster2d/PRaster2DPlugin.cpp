/*
 * Turns a 2D drawing into a picture file through ImageMagick. Construction prepares the library
 * for the process, and getCaps describes the output formats from the same table that rasterJobOf
 * later searches. A conversion first reads its job from the context, then draws the document onto
 * a canvas through the registered handlers, encodes the picture in memory and hands the bytes to
 * writeFileWhole. Helpers report trouble by throwing; the plug-in's entry points catch it, log the
 * reason and answer 1.
 */
#include "raster2d/PRaster2DPlugin.h"

#include <Magick++.h>
#include <dlfcn.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "QuilCadSystem/mzModule.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/metaObjValue.h"
#include "outfile/outputFile.h"
#include "raster2d/mRaster2DOptionsAttr.h"
#include "raster2d/rasterHandlers.h"
#include "translator/translatorQuery.h"

namespace {

StaticLogger rasterLog("tavorin.translators.rasterout");

mzComStringC text(const char* value) { return mzComStringC(value); }

void logFailure(const QString& what) {
  rasterLog.entry(mzLogLevelFailure, __PRETTY_FUNCTION__,
                  [&] { return mzComStringFromQString(QStringLiteral("raster export: ") + what); });
}

// The text of the exception being handled.
QString currentReason() {
  try {
    throw;
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("an exception that is no std::exception");
  }
}

// The image library and its C++ interface stay loaded once used, whatever unloads this module:
// after its clean-up the library still holds some state of its own, and its OpenMP runtime
// (libgomp, threads and static thread-local storage) cannot be unloaded safely. A later load of
// the module initialises the resident library again.
void keepImageLibraryLoaded() {
  // One address from the C core and one from the C++ interface, since the two may live in separate
  // shared libraries.
  for (const void* address : {reinterpret_cast<const void*>(&MagickCore::MagickCoreGenesis),
                              reinterpret_cast<const void*>(&Magick::InitializeMagick)}) {
    Dl_info info{};
    // RTLD_NOLOAD finds the library already in memory instead of loading another, and
    // RTLD_NODELETE marks it as never to be unloaded. The handle is not needed for that, so it is
    // dropped.
    if (dladdr(address, &info) != 0 && info.dli_fname)
      (void)dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

// The policy file beside the module that holds this code.
QString policyPath() {
  // The function's own address identifies the module it was linked into, which need not be the
  // host program.
  const QFileInfo module(
      QString::fromStdWString(mzComModuleFileName(reinterpret_cast<const void*>(&policyPath), true)));
  return module.dir().filePath(QString::fromLatin1(PRaster2DPlugin::policyFileName));
}

// The rules of the policy file added after the system's: the system policy refuses PDF, which the
// file allows writing. Without the file PDF stays refused.
void addOwnPolicy() {
  const QString path = policyPath();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    logFailure(QStringLiteral("no policy %1 (%2): the image library's own policy stays")
                   .arg(path, file.errorString()));
    return;
  }
  const QByteArray policy = file.readAll();
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  // Success needs both the answer and a severity below ErrorException, so a mere warning does not
  // count as a refusal.
  const bool added =
      MagickCore::SetMagickSecurityPolicy(policy.constData(), exception) == MagickCore::MagickTrue &&
      exception->severity < MagickCore::ErrorException;
  // Released only after the severity has been read, and whether or not the policy was taken.
  MagickCore::DestroyExceptionInfo(exception);
  if (!added) logFailure(QStringLiteral("the image library refused the policy %1").arg(path));
}

int32_t optionValue(const mDllIfaceOptionPageC& page, const char* name) {
  return metaNumberToInt(page.getOption(text(name)).getValue());
}

// Within the 32-bit range.
int32_t clamped(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The picture encoded as the image library takes the type from the location's name, then the
// file written whole.
void writePicture(Magick::Image& image, const QString& location) {
  image.fileName(location.toLocal8Bit().toStdString());
  Magick::Blob blob;
  // Encoding goes to memory, so a picture that cannot be encoded fails before the target is
  // touched.
  image.write(&blob);
  // The length is passed to QByteArray as an int below; a larger one would not survive the cast.
  if (blob.length() > static_cast<size_t>(INT_MAX)) throw std::length_error("the picture is too large");
  // A view of the blob's bytes, which outlive the writing.
  const QByteArray bytes =
      QByteArray::fromRawData(static_cast<const char*>(blob.data()), static_cast<int>(blob.length()));
  QString error;
  // The reason travels as an exception to convertRasterContext, which logs it. Both directions use
  // the local 8-bit encoding, as currentReason does.
  if (!writeFileWhole(location, bytes, &error)) throw std::runtime_error(error.toLocal8Bit().toStdString());
}

}  // namespace

PRaster2DPlugin::PRaster2DPlugin() {
  try {
    // The order matters: the libraries are pinned before they build up state, and the policy is
    // added to a library already initialised.
    keepImageLibraryLoaded();
    Magick::InitializeMagick(nullptr);
    addOwnPolicy();
  } catch (...) {
    // The exception stops here, so the plug-in object exists even when the set-up failed.
    logFailure(QStringLiteral("the image library cannot be set up: ") + currentReason());
  }
}

unsigned PRaster2DPlugin::getCaps(metaTreePtrT& outptr) {
  try {
    const mDllInterfaceC description = mDllInterfaceC::create(0);
    (void)description.setInfo(text("Raster 2d Translator"), text("1.0"), text("Raster 2d Translator"),
                              text(__DATE__ ":" __TIME__));
    const mIoPairC pair = description.addMetaInput(text("META2DV2"), text(""), text(""), text(""), text(""));
    for (const rasterFormatS& format : rasterFormats) {
      const mOutFormatItemC output =
          pair.addFileOutput(text(format.name), text("IMAGE"), text(format.extension), text(format.bitmap),
                             text(format.description));
      const mDllIfaceOptionPageC page =
          output.getOptions().getTransferOptions().addItem(mDllIfaceOptionPageC::getClassKey());
      // The temporaries are made for their constructors' effect: they fill the page just added.
      if (format.withQuality) {
        (void)mRaster2DOptionsAttr2C(page);
      } else {
        (void)mRaster2DOptionsAttr1C(page);
      }
      output.setHideInGui(1);
    }
    // Set last, so a failure halfway leaves the caller's pointer as it was.
    outptr = description.getThis();
    return 0;
  } catch (...) {
    logFailure(QStringLiteral("no description: ") + currentReason());
    return 1;
  }
}

unsigned PRaster2DPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned PRaster2DPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  return convertRasterContext(opts);
}

std::optional<rasterJobS> rasterJobOf(const mDllIfaceExecuteIOC& context) {
  const mzComStringC name = context.getName();
  rasterJobS job;
  // The index stops at the first matching name, "jpg2d" at 1 for instance; reaching the table's
  // size means no format matched.
  while (job.format < rasterFormats.size() &&
         name.compare(text(rasterFormats[job.format].name), mzComStringC::caseInsensitive) != 0)
    ++job.format;
  if (job.format == rasterFormats.size()) return std::nullopt;
  job.location = toQString(context.getOutputLocation());
  const mDllIfaceOptionPageC page =
      context.getCustomData().getOptions().getTransferOptions().findPage(text(raster2dpage::pageId));
  job.width = optionValue(page, raster2dpage::width);
  job.height = optionValue(page, raster2dpage::height);
  job.dpi = optionValue(page, raster2dpage::dpi);
  const int32_t factor = optionValue(page, raster2dpage::quality);
  // Tied to PNG2D being the first entry of rasterFormats. A factor of 75 gives 25 for PNG, 100
  // gives 0 and so 1, and a missing option gives 100; for JPG2D 75 stays 75.
  if (job.format == 0) {  // PNG
    job.quality = clamped(int64_t{100} - factor);
    if (job.quality == 0) job.quality = 1;
  } else {
    job.quality = factor;
  }
  return job;
}

unsigned convertRasterContext(const metaTreePtrT& opts,
                              const std::function<void(const RasterCanvas&)>& drawn) {
  // Declared outside the try blocks because the last handler still needs the location for its
  // message.
  std::optional<rasterJobS> job;
  try {
    job = rasterJobOf(mDllIfaceExecuteIOC(opts, false));
  } catch (...) {
    logFailure(QStringLiteral("the job cannot be read: ") + currentReason());
    return 1;
  }
  if (!job) {
    logFailure(QStringLiteral("no such output format"));
    return 1;
  }
  try {
    const mDllIfaceExecuteIOC context(opts, false);
    const m2dDocumentC document(context.getInputData(), false);
    RasterCanvas canvas(document, job->width, job->height, job->dpi, job->quality);
    // One step per figure: a large drawing takes a while to draw.
    const int32_t figures = m2dDrawingC::isValidClass(document.getThis())
                                ? m2dDrawingC(document.getThis(), false).getDrawItems().countItems()
                                : 1;
    // Four figures make steps of 25.0. An empty drawing takes the full 100.0 instead of dividing
    // by zero, and a document that is no drawing counts as one figure.
    PProgress progress(0, 100, figures > 0 ? 100.0 / figures : 100.0, false);
    // The canvas gets the address of a local, which has to stay alive while the reader draws.
    canvas.setProgress(&progress);
    {
      raster2d::rasterReaderC reader(canvas);
      // The handlers must be registered before execute, which walks the document with them. The
      // block ends the reader before the picture is used.
      raster2d::addRasterHandlers(reader);
      reader.execute(document.getThis(), nullptr);
    }
    // An exception from drawn also ends in the handler below, with no file written.
    if (drawn) drawn(canvas);
    writePicture(canvas.image(), job->location);
    return 0;
  } catch (...) {
    logFailure(QStringLiteral("%1 not written: %2").arg(job->location, currentReason()));
    return 1;
  }
}
