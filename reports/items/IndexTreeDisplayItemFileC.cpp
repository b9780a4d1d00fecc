#include "items/IndexTreeDisplayItemFileC.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include "QuilCore/loader/PPrivateData.h"
#include "items/PreviewGeneratorManagerC.h"
#include "items/displayKeys.h"
#include "quilcore/PPathName.h"

namespace {

// The keys a file item answers itself.
constexpr int baseNameKey = 4;
constexpr int folderKey = 64;
constexpr int fileNameKey = 65;
constexpr int nameKey = 2;
constexpr int previewKey = 18;
constexpr int previewPath = 1;

}  // namespace

// The lock, the file's path and the preview drawn from it ("" until one was).
class IndexTreeDisplayItemFileCPrivate : public PPrivateData<IndexTreeDisplayItemFileC> {
 public:
  IndexTreeDisplayItemFileCPrivate(IndexTreeDisplayItemFileC* owner, const QString& path)
      : PPrivateData<IndexTreeDisplayItemFileC>(owner), path(path) {}
  ~IndexTreeDisplayItemFileCPrivate() override {
    if (!preview.toQString().isEmpty() && PPathName(preview).exists()) QFile::remove(preview.toQString());
  }

  // The preview, drawn when none is kept yet; a drawing that gives no single picture keeps none,
  // so the next request draws again. The caller holds the mutex.
  const PString& getPreviewPath() {
    if (!preview.toQString().isEmpty()) return preview;
    const PRefPtr<PreviewGeneratorManagerC> manager = PreviewGeneratorManagerC::instance();
    PStringList produced;
    // A name of its own: two items of files with one name never share (or delete) a preview.
    manager->getGenerator()->generate(path, produced,
                                      manager->uniqueName(QFileInfo(path.toQString()).completeBaseName()));
    if (produced.size() == 1) preview = produced.front();
    return preview;
  }

  PMutex mutex;
  const PString path;
  PString preview;
};

IndexTreeDisplayItemFileC::IndexTreeDisplayItemFileC(const QString& path)
    : d_(new IndexTreeDisplayItemFileCPrivate(this, path)) {
  setDisplayValue(displayIndex(displayKeys::mark), QVariant(2));
}

IndexTreeDisplayItemFileC::~IndexTreeDisplayItemFileC() = default;

QVariant IndexTreeDisplayItemFileC::getValue(const PRefPtr<DisplayIndexC>& index) const {
  QMutexLocker guard(&d_->mutex);
  if (index.isNull()) return IndexTreeDisplayItemCustomC::getValue(index);
  const PString name = PPathName::GetFilenameFromPath(d_->path);
  switch (index->getKey(0).toInt()) {
    case baseNameKey: {
      const QString text = name.toQString();
      const int dot = text.lastIndexOf(QLatin1Char('.'));
      return QVariant(dot < 0 ? text : text.left(dot));
    }
    case folderKey:
      return QVariant(PPathName(d_->path).GetPath().native().toQString());
    case fileNameKey:
    case nameKey:
      return QVariant(name.toQString());
    default:
      break;
  }
  if (index->is(previewKey, previewPath)) return QVariant(d_->getPreviewPath().toQString());
  return IndexTreeDisplayItemCustomC::getValue(index);
}
