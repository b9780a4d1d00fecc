/*
 * Scales a picture onto a canvas of the background colour and writes it as a PNG, returning 1 on
 * success and 0 on failure.
 */
#include "geomcore/PStaticHtml.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

PStaticHtml::PStaticHtml(AssemblyDistributor* distributor)
    : PStaticHtmlBase(true), distributor_(distributor) {}

PStaticHtml::~PStaticHtml() = default;

int PStaticHtml::WriteBitmap(const PString& source, const PString& target, int width, int height,
                             int keepAspect, PStaticHtmlRGB& background) {
  if (width < 1 || height < 1) return 0;
  QImageReader reader(source.toQString());
  // Pictures of outside files: refuse what would take more memory than a page's picture needs.
  const QSize size = reader.size();
  // The limit is 67108864 pixels, so 8192 x 8192 still passes; qint64 keeps the product from
  // overflowing.
  if (size.isValid() && qint64(size.width()) * size.height() > 64LL * 1024 * 1024) return 0;
  const QImage picture = reader.read();
  if (picture.isNull()) return 0;
  QImage canvas(width, height, QImage::Format_RGB32);
  canvas.fill(QColor(qBound(0, background.red, 255), qBound(0, background.green, 255),
                     qBound(0, background.blue, 255)));
  // With the aspect kept, 200 x 100 fitted into 100 x 100 becomes 100 x 50 and is drawn at y = 25.
  const QImage scaled = picture.scaled(
      width, height, keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  {
    // The block ends the painter before the canvas is saved.
    QPainter painter(&canvas);
    painter.drawImage((width - scaled.width()) / 2, (height - scaled.height()) / 2, scaled);
  }
  const QString path = target.toQString();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return 0;
  // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier picture
  // intact.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return 0;
  if (!canvas.save(&file, "PNG")) {
    file.cancelWriting();
    return 0;
  }
  return file.commit() ? 1 : 0;
}
