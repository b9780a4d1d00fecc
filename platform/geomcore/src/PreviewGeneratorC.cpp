#include "geomcore/PreviewGeneratorC.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cstring>

namespace {

// The stand-in's converter: any readable file gives a shaded square whose colour follows the
// file's size, framed, so previews of different files differ.
class stl2PreviewConverterC : public QObject, public Mesh2PreviewConverterI {
 public:
  explicit stl2PreviewConverterC(QObject* parent) : QObject(parent) {}
  bool convert(const QString& meshPath, const QSize& size, QImage& image) override {
    QFile file(meshPath);
    if (!file.open(QIODevice::ReadOnly) || size.isEmpty()) return false;
    image = QImage(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setBrush(QColor::fromHsv(static_cast<int>(file.size() % 360), 160, 200));
    painter.drawRect(size.width() / 8, size.height() / 8, size.width() * 3 / 4, size.height() * 3 / 4);
    return true;
  }
};

}  // namespace

Mesh2PreviewConverterI::~Mesh2PreviewConverterI() = default;

QObjectFactory* QObjectFactory::instance() {
  static QObjectFactory factory;
  return &factory;
}

QObject* QObjectFactory::createInstance(const char* className, QObject* parent) const {
  if (className && std::strcmp(className, "Stl2PreviewConverterC") == 0)
    return new stl2PreviewConverterC(parent);
  return nullptr;
}

void PreviewGeneratorC::addView(const PRefPtr<PreviewGeneratorOptionsC>& view) {
  if (!view.isNull()) views_.push_back(view);
}

int PreviewGeneratorC::generate(const PString& path, PStringList& produced, const PString& name) {
  const QFileInfo input(path.toQString());
  if (!converter_ || !input.isFile()) return 0;
  const QString base = name.toQString().isEmpty() ? input.completeBaseName() : name.toQString();
  int written = 0;
  for (size_t n = 0; n < views_.size(); ++n) {
    QImage image;
    if (!converter_->convert(input.filePath(), views_[n]->getSize(), image)) continue;
    const QString target =
        QDir(views_[n]->getTargetDir().toQString()).filePath(base + "_" + QString::number(n) + ".png");
    if (!image.save(target, "PNG")) continue;
    produced.append(PString(target));
    ++written;
  }
  return written;
}
