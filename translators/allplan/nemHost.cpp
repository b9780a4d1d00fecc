/*
 * Drives the running catalog host through dispatch calls and lets it export its active document to
 * a temporary file, which is then read back as a tree. One path takes the classification text from
 * a 3D export; the other takes a 2D view, adds a classification where the drawing has none, and
 * passes it to the drawing functions of the NOI writer as a complete slide. The output alignment
 * needs no host: it is read from the document's own classification and turned into a matrix.
 */
#include "nemHost.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>

#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObjValue.h"
#include "nemDocumentInfo.h"
#include "noiWriter.h"

namespace {

const char* const hostApplication = "zkttools.application";

// The host's temporary folder joined with the name, in the native form.
QString temporaryFile(const char* name) {
  // The default applies only when TEMP is not set.
  const QString folder = qEnvironmentVariable("TEMP", QDir::tempPath());
  return QDir::toNativeSeparators(QDir(folder).filePath(QString::fromLatin1(name)));
}

mzIDispatchC application() { return mzIDispatchC::getActiveObject(hostApplication, 0); }

// A property read; false when the call fails.
bool readProperty(const mzIDispatchC& object, const char* name, mzComVariantC& result) {
  // The dispatch calls answer 0 for success, here and in the functions below.
  return callDispatchI(object, mzComStringC(name), mzDispatchPropertyGet, mzComVariantArrayC(), &result,
                       nullptr) == 0;
}

mzIDispatchC objectOf(const mzComVariantC& value) {
  mzComPtrT<mzIDispatch> object;
  // A value that holds no object gives an empty dispatch object, not an error.
  if (value.getExt(object) != 0) return {};
  return mzIDispatchC(static_cast<const mzComPtrC&>(object));
}

// The export call of a document or a preview: format, the empty text, the file.
bool exportTo(const mzIDispatchC& object, const char* format, const QString& path) {
  mzComVariantC ignored;
  return callDispatchMethod(object, "Export", ignored, mzComStringC(format), mzComStringC(""),
                            mzComStringFromQString(path)) == 0;
}

}  // namespace

mzComStringC readHostClassificationInfo(QString& error) {
  // Cleared first, so that the caller can tell the two empty answers apart: "" with an empty error
  // means there was nothing to ask, "" with a text means the export or the reading failed.
  error.clear();
  const mzIDispatchC app = application();
  if (!app.isValid()) return mzComStringC();
  mzComVariantC documentValue;
  if (!readProperty(app, "Activedocument", documentValue)) return mzComStringC();
  const mzIDispatchC document = objectOf(documentValue);
  const QString path = temporaryFile("tmp.ps3");
  if (!exportTo(document, "META3DV2", path)) {
    error =
        QStringLiteral("the host cannot export the classification of its active document to %1").arg(path);
    return mzComStringC();
  }
  const metaObjectC tree = metaObjectC::createFromFile(mzComStringFromQString(path), true, 0);
  // Removed before the tree is checked, so that an unreadable export does not stay behind either.
  QFile::remove(path);
  if (!tree.isValidObj()) {
    error = QStringLiteral("the host's export %1 of its active document cannot be read").arg(path);
    return mzComStringC();
  }
  const m3dDocumentC exported(tree.getThis(), false);
  return exported.getDocumentAttr().getClassificationInfo(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

namespace {

// The first way: the document's 2D view generates the view and the document exports it.
bool exportThrough2dView(const mzIDispatchC& document, const mzComStringC& viewName, const QString& path) {
  // The order is fixed by the host's side: the 2D mode is activated, the view object fetched, the
  // name checked, and only then is the view generated and the document exported.
  mzComVariantC activated;
  if (callDispatchMethod(document, "Activate2D", activated) != 0) return false;
  mzComVariantC viewValue;
  if (!readProperty(document, "View2d", viewValue)) return false;
  const mzIDispatchC view = objectOf(viewValue);
  int32_t exists = 0;
  if (callDispatchMethod(view, "ViewExists", exists, viewName) != 0) return false;
  if (exists == 0) return false;
  mzComVariantC ignored;
  // Both results are kept instead of returning at once, because the 2D mode opened above has to be
  // closed again even when generating or exporting fails.
  const bool generated = callDispatchMethod(view, "GenerateView", ignored, viewName) == 0;
  const bool exported = exportTo(document, "META2DV2", path);
  (void)callDispatchMethod(document, "Close2d", ignored);
  return generated && exported;
}

// The second way: the view of that name in the document's preview list, selected and exported.
bool exportThroughPreview(const mzIDispatchC& document, const mzComStringC& viewName, const QString& path) {
  mzComVariantC previewValue;
  if (!readProperty(document, "preview", previewValue)) return false;
  const mzIDispatchC preview = objectOf(previewValue);
  mzComVariantC countValue;
  // A count that cannot be read becomes 0; the loop is then skipped and the answer is false.
  const int32_t count = readProperty(preview, "CountViews", countValue) ? countValue.toInt() : 0;
  for (int32_t i = 0; i < count; ++i) {
    mzComVariantC viewValue;
    (void)callDispatchMethod(preview, "View", viewValue, i);
    mzComVariantC name;
    // A view whose name cannot be read is passed over, and the search goes on with the next one.
    if (!readProperty(objectOf(viewValue), "name", name)) continue;
    // The first view of that name ends the search. Its index i, counted from 0, is also what
    // SelectView gets.
    if (name.toString() != viewName) continue;
    mzComVariantC ignored;
    (void)callDispatchMethod(preview, "SelectView", ignored, i);
    (void)exportTo(preview, "META2DV2", path);
    return true;
  }
  return false;
}

}  // namespace

bool exportHostDrawingView(const mzComStringC& viewName, const mzComStringC& info, QTextStream& stream,
                           QString& error) {
  const mzIDispatchC app = application();
  // True without any output: no host, no active document or no such view is no failure, and the
  // conversion goes on without this slide.
  if (!app.isValid()) return true;
  const QString path = temporaryFile("tmp.ps2");
  mzComVariantC documentValue;
  if (!readProperty(app, "ActiveDocument", documentValue)) return true;
  const mzIDispatchC document = objectOf(documentValue);
  // The preview list is tried only when the 2D view has not delivered. Both ways write to the same
  // path, so the reading below need not know which one succeeded.
  if (!exportThrough2dView(document, viewName, path) && !exportThroughPreview(document, viewName, path))
    return true;
  const metaObjectC tree = metaObjectC::createFromFile(mzComStringFromQString(path), true, 0);
  if (!tree.isValidObj()) {
    error = QStringLiteral("the host's 2D view %1 in %2 cannot be read").arg(toQString(viewName), path);
    return false;
  }
  const m2dDocumentC drawing(tree.getThis(), false);
  const mDocumentAttrC attributes = getDocumentAttributes(drawing);
  // The given classification text only fills a gap: a text the drawing already has is kept. This
  // must come before writeDrawingSlideHead, which reads the slide's scale range from that
  // classification.
  if (attributes.isValidObj() &&
      attributes.getClassificationInfo(metaObjectVirtualDataBaseC::ATTRVALUEREF).isEmpty() &&
      !info.isEmpty()) {
    metaObjStrC(attributes.getSafeAttr(mzComStringC("CLASSIFICATIONINFO")), false).set(info);
  }
  // Stops at the first piece that fails. In that case the answer is false while error is left as
  // it was.
  return writeDrawingSlideHead(drawing, stream) && writeDrawingShapes(drawing, stream) &&
         writeSlideEnd(stream);
}

matrixC4x4<double> getOutputAlignment(const mMeshDocC& document) {
  // The angles stay 0, which gives the identity, unless the classification, its alignment class
  // and the identifier "NEM3D" are all there.
  double angles[3] = {0.0, 0.0, 0.0};
  const nemClassificationC zkt(document, "zkt");
  if (zkt.isValid()) {
    const mDocClassifyIdInfoC alignment =
        zkt.info().getClassByClassId(mzComStringC("ZKT_CADIFACE_OUTPUTALIGNMENT"), 0);
    if (alignment.isValidObj() &&
        classVariableText(alignment, "ZKT_CADIFACE_OUTPUTALIGNMENT_CADIDENT", "") == mzComStringC("NEM3D")) {
      const char* const names[3] = {"ZKT_CADIFACE_OUTPUTALIGNMENT_ROTX", "ZKT_CADIFACE_OUTPUTALIGNMENT_ROTY",
                                    "ZKT_CADIFACE_OUTPUTALIGNMENT_ROTZ"};
      for (int k = 0; k < 3; ++k) {
        bool ok = false;
        const double value = toQString(classVariableText(alignment, names[k], "")).toDouble(&ok);
        // A missing or unreadable angle counts as 0 for its own axis only: the texts "90", "" and
        // "abc" give the angles 90, 0 and 0.
        angles[k] = ok ? value : 0.0;
      }
    }
  }
  return buildRotationMatrix(angles[0], angles[1], angles[2]);
}

matrixC4x4<double> buildRotationMatrix(double rx, double ry, double rz) {
  constexpr double pi = 3.141592653589793;
  const double a = rx * pi / 180.0;
  const double b = ry * pi / 180.0;
  const double c = rz * pi / 180.0;
  const double sa = std::sin(a), ca = std::cos(a);
  const double sb = std::sin(b), cb = std::cos(b);
  const double sc = std::sin(c), cc = std::cos(c);
  matrixC4x4<double> m;
  // The values stand in storage order, four to a group, and the last group 0, 0, 0, 1 moves
  // nothing. For rx = 90 and the other angles 0, sa is 1 and ca is 0, so the groups become (1, 0,
  // 0, 0), (0, 0, 1, 0), (0, -1, 0, 0) and (0, 0, 0, 1).
  const double rows[16] = {cb * cc,
                           sa * sb * cc + ca * sc,
                           sa * sc - ca * sb * cc,
                           0.0,
                           -cb * sc,
                           ca * cc - sa * sb * sc,
                           sa * cc + ca * sb * sc,
                           0.0,
                           sb,
                           -sa * cb,
                           ca * cb,
                           0.0,
                           0.0,
                           0.0,
                           0.0,
                           1.0};
  for (int k = 0; k < 16; ++k) m.m[k] = rows[k];
  return m;
}
