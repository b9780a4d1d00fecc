/*
 * Renders preview pictures of a mesh file, one PNG for each registered view. The generator hands
 * the mesh path and a view's size to its converter, saves the picture it gets back in that view's
 * target directory, and reports the paths written. The factory creates the converter from a class
 * name, so callers need not know the concrete type behind the interface.
 */
#include "geomcore/PreviewGeneratorC.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <string>
#include <string_view>

#include "geomcore/geomcoreCatalog.h"

namespace {

// The stand-in's converter: reads the file as an STL mesh and draws its triangles into the
// picture (geomcoreDrawStl); a file that is no mesh gives none, with a warning naming it.
class stl2PreviewConverterC : public QObject, public Mesh2PreviewConverterI {
 public:
  explicit stl2PreviewConverterC(QObject* parent) : QObject(parent) {}
  bool convert(const QString& meshPath, const QSize& size, QImage& image) override {
    QFile file(meshPath);
    if (size.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    QImage drawn(size, QImage::Format_ARGB32);
    std::string message;
    if (!geomcoreDrawStl(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), drawn,
                         message)) {
      qWarning("preview of %s: %s", qUtf8Printable(meshPath), message.c_str());
      return false;
    }
    image = drawn;
    return true;
  }
};

}  // namespace

Mesh2PreviewConverterI::~Mesh2PreviewConverterI() = default;

QObjectFactory* QObjectFactory::instance() {
  static QObjectFactory factory;
  return &factory;
}

// The name must match exactly, case included; a null or unknown name gives nullptr. The new object
// belongs to the given parent under Qt's ownership rules.
QObject* QObjectFactory::createInstance(const char* className, QObject* parent) const {
  if (className && std::strcmp(className, "Stl2PreviewConverterC") == 0)
    return new stl2PreviewConverterC(parent);
  return nullptr;
}

// Null views are dropped here because generate() dereferences every stored view unchecked.
void PreviewGeneratorC::addView(const PRefPtr<PreviewGeneratorOptionsC>& view) {
  if (!view.isNull()) views_.push_back(view);
}

int PreviewGeneratorC::generate(const PString& path, PStringList& produced, const PString& name) {
  const QFileInfo input(path.toQString());
  if (!converter_ || !input.isFile()) return 0;
  const QString base = name.toQString().isEmpty() ? input.completeBaseName() : name.toQString();
  int written = 0;
  // The number in the file name is the view's index, not a count of successes. With three views
  // and a failing second one, part.stl gives part_0.png and part_2.png, and the result is 2.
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
