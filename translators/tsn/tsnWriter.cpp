#include "tsn/tsnWriter.h"

#include <unistd.h>

#include <QTextCodec>
#include <QTextStream>
#include <atomic>
#include <cstdio>
#include <exception>

#include "QuilCore/qt/mzComStringQt.h"
#include "quilcore/PFile.h"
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

// A name in the target's folder that no other run of this process uses: ".<name>.<pid>.<n>".
QString temporaryBeside(const QString& target) {
  static std::atomic<unsigned> counter{0};
  const PPathName path{PString(target)};
  const QString folder = path.GetPath().native().toQString();
  // One pass of arg, so that a "%1" in the file name stays as it is.
  const QString name = QStringLiteral(".%1.%2.%3")
                           .arg(path.GetName().native().toQString(), QString::number(::getpid()),
                                QString::number(counter.fetch_add(1)));
  if (folder.isEmpty()) return name;
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The bytes into a new file beside the target, then renamed over it: a run that fails leaves the
// target as it was. Not synced to the disk, as the archive form is not either.
bool writeFileWhole(const QString& target, const QByteArray& bytes, QString* error) {
  const QString temporary = temporaryBeside(target);
  PFile file{PString(temporary)};
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return fail(error, QStringLiteral("cannot create %1: %2").arg(temporary, file.errorString()));
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  const QString reason = file.errorString();
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    (void)PPathName(PString(temporary)).unlink();
    return fail(error, QStringLiteral("cannot write %1: %2").arg(temporary, reason));
  }
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
    (void)PPathName(PString(temporary)).unlink();
    return fail(error, QStringLiteral("cannot rename %1 to %2").arg(temporary, target));
  }
  return true;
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
  if (step) return fail(error, QStringLiteral("cannot %1 %2").arg(QLatin1String(step), target));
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
