// A file is written whole or not at all: a write that fails, or a folder that does not exist,
// leaves no file and an existing file as it was; and every writing operation answers false once
// its stream can no longer write.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTextStream>

#include <functional>
#include <string>

#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/metaObject.h"
#include "allplan/noiFile.h"
#include "allplan/noiWriter.h"
#include "allplan/noiXml.h"

namespace {

// Drives writeNoiFile with small callbacks and compares the bytes on disk, then runs the writer's
// operations straight on a stream. Within the first test the order of calls matters, since each
// step relies on the file the previous one left behind. The last test runs one table of operations
// twice, on a device that refuses all data and on a byte array.
QString tempPath(const char* name) { return QString::fromStdString(testing::TempDir()) + "/" + name; }

// An unopenable file reads as empty, so comparing with non-empty bytes also fails when the file is
// missing.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(writeNoiFile, AFileIsReplacedOnlyWhenEverythingWasWritten) {
  const QString path = tempPath("noiFile_whole.xml");
  QFile::remove(path);
  const auto head = [](QTextStream& s) {
    s << "<a/>\n";
    return true;
  };
  // Text goes out before the failure, so a half-written result exists that must not reach the
  // path.
  const auto failing = [](QTextStream& s) {
    s << "<b>";
    s.setStatus(QTextStream::WriteFailed);
    return false;
  };
  QString error;
  EXPECT_FALSE(writeNoiFile(path, failing, &error));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(error.isEmpty());

  ASSERT_TRUE(writeNoiFile(path, head));
  EXPECT_EQ(readAll(path), QByteArray("<a/>\n"));
  EXPECT_FALSE(writeNoiFile(path, failing));
  EXPECT_EQ(readAll(path), QByteArray("<a/>\n"));
  // No temporary file stays beside it.
  EXPECT_EQ(
      QDir(QString::fromStdString(testing::TempDir())).entryList({"*noiFile_whole*"}, QDir::Files).size(), 1);

  // error still holds the first failure's text, so only a check of the wording shows that this
  // call set it.
  EXPECT_FALSE(writeNoiFile(tempPath("no such folder/x.xml"), head, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("cannot create"))) << error.toStdString();
  QFile::remove(path);
}

TEST(writeNoiFile, TheStreamWritesIsoLatin1WithLineFeedsAndTenSignificantDigits) {
  const QString path = tempPath("noiFile_stream.xml");
  ASSERT_TRUE(writeNoiFile(path, [](QTextStream& s) {
    s << 1.5 << ' ' << 0.0000001 << ' ' << 6.283185307179586 << ' ' << 12345678901.0 << ' ' << -0.25 << '\n'
      << QString::fromUtf8("\xc3\xbc") << '\n';
    return true;
  }));
  // Ten digits of 12345678901 are 1.234567890, shown without the trailing zero as 1.23456789e+10.
  // The two UTF-8 bytes c3 bc come out as the single byte fc.
  EXPECT_EQ(readAll(path), QByteArray("1.5 1e-07 6.283185307 1.23456789e+10 -0.25\n\xfc\n"));
  QFile::remove(path);
}

// A device that takes nothing.
class fullDeviceC : public QIODevice {
 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // QTextStream buffers its output, so this refusal shows only on a flush. An operation with short
  // output must therefore flush before it judges the stream's status.
  qint64 writeData(const char*, qint64) override { return -1; }
};

TEST(noiWriterOperations, EveryOperationAnswersFalseOnceTheStreamCannotWrite) {
  const metaObjectC mesh = metaObjectC::createFromString(
      mzComStringC(
          "MESHPART( NAME(\"p\") MESH3DPKS( POINT3D(0.0 0.0 0.0) ) MESHPATCHES( MESHPATCH( MPKNRS(0) ) ) )"),
      true, 0);
  const metaObjectC drawing =
      metaObjectC::createFromString(mzComStringC("DRAWING( NAME(\"d\") DRAWINGITEMS( FIGURE( FIGURITEMS( "
                                                 "LINE( POINT(0.0 0.0) POINT(1.0 0.0) ) ) ) ) )"),
                                    true, 1);
  ASSERT_TRUE(mesh.isValidObj() && drawing.isValidObj());
  const mMeshPartC part(mesh.getThis(), false);
  const m2dDocumentC doc(drawing.getThis(), false);
  const struct {
    const char* name;
    std::function<bool(QTextStream&)> op;
  } ops[] = {
      {"writeDocumentHead", [&](QTextStream& s) { return writeDocumentHead(part, s); }},
      {"writeMeshSlideHead", [&](QTextStream& s) { return writeMeshSlideHead(part, true, s); }},
      {"writeDrawingSlideHead", [&](QTextStream& s) { return writeDrawingSlideHead(doc, s); }},
      {"writePolyhedra", [&](QTextStream& s) { return writePolyhedra(part, s); }},
      {"writeDrawingShapes", [&](QTextStream& s) { return writeDrawingShapes(doc, s); }},
      {"writeSlideEnd", [&](QTextStream& s) { return writeSlideEnd(s); }},
      {"writeDocumentTail", [&](QTextStream& s) { return writeDocumentTail(part, s); }},
  };
  for (const auto& o : ops) {
    // Each operation gets its own device and stream because a failed status sticks to a stream.
    // The device is declared first so that it outlives the stream, whose destructor flushes into
    // it.
    fullDeviceC device;
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    QTextStream s(&device);
    prepareNoiStream(s);
    EXPECT_FALSE(o.op(s)) << o.name;
  }
  // The same operations on a device that takes everything.
  for (const auto& o : ops) {
    // Without this pass, operations that answer false every time would satisfy the loop above.
    QByteArray bytes;
    QTextStream s(&bytes);
    EXPECT_TRUE(o.op(s)) << o.name;
  }
}

}  // namespace
