#include "tsn/tsnWriter.h"

#include <QTextCodec>
#include <QTextStream>
#include <cstdio>
#include <exception>

#include "QuilCore/qt/mzComStringQt.h"
#include "outfile/outputFile.h"
#include "quilcore/PPathName.h"
#include "quilcore/PString.h"
#include "quilcore/PZipWriter.h"
#include "tsn/tsnHandlers.h"

namespace {

// The deflate level of the archive entry (the smallest form).
constexpr int kArchiveLevel = 9;

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// The archive replaces the target only once it is written completely (PZipWriter::CloseArchive).
bool writeArchiveWhole(const QString& target, const QByteArray& bytes, QString* error) {
  PZipWriter archive;
  const char* step = nullptr;
  if (!archive.OpenArchive(PString(target), 0)) {
    step = "open the archive";
  } else if (!archive.OpenFileInArchive(PString(tsnArchiveEntry), PString(""), kArchiveLevel)) {
    step = "open its entry";
  } else if (!archive.WriteInArchive(bytes.constData(), bytes.size())) {
    step = "write its entry";
  } else if (!archive.CloseFileInArchive()) {
    step = "close its entry";
  }
  // Without a step that failed the archive is written now; otherwise it is discarded unwritten.
  if (step) {
    (void)archive.DiscardArchive();
    return fail(error, QStringLiteral("cannot %1 %2").arg(QLatin1String(step), target));
  }
  if (!archive.CloseArchive()) return fail(error, QStringLiteral("cannot write the archive %1").arg(target));
  return true;
}

}  // namespace

QString buildTsnText(metaTreePtrT root) {
  tsnTextC text;
  text.beginDrawing();
  tsnReaderC reader(text);
  reader.addCom(new m2dFigureHandlerC());
  reader.addCom(new m2dDrawingHandlerC());
  reader.execute(root, nullptr);
  text.endDrawing();
  return text.str();
}

QByteArray encodeTsnText(const QString& text) {
  QByteArray bytes;
  QTextStream stream(&bytes, QIODevice::ReadWrite);
  stream.setCodec(QTextCodec::codecForName("ISO8859-1"));
  // Asked for, as for every codec; ISO 8859-1 has no byte order mark, so none is written.
  stream.setGenerateByteOrderMark(true);
  stream << text;
  stream.flush();
  return bytes;
}

bool writeTsnText(const mzComStringC& outputPath, metaTreePtrT root, bool zipped, QString* error) {
  const QString target = toQString(outputPath);
  if (target.isEmpty()) return fail(error, QStringLiteral("no output location"));
  if (!outputTargetUsable(target, error)) return false;
  QString text;
  try {
    text = buildTsnText(root);
  } catch (const std::exception& e) {
    return fail(error, QStringLiteral("the drawing cannot be read: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    return fail(error, QStringLiteral("the drawing cannot be read"));
  }
  const QByteArray bytes = encodeTsnText(text);
  return zipped ? writeArchiveWhole(target, bytes, error) : writeFileWhole(target, bytes, error);
}
