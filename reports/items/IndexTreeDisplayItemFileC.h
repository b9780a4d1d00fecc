// A report result that is a file of the file system, not a catalog part. It answers its names
// itself and, on the first request of (18, 1), the path of a preview drawn from the file, which
// it keeps and deletes when it goes:
//   4 the name without its last extension, 64 the folder (native form), 65 and 2 the name,
//   (18, 1) the preview path ("" while none could be drawn); other keys as a custom item.
// Its display value 40 is 2.
#pragma once

#include <QString>
#include <memory>

#include "QuilCore/loader/mzComBase.h"
#include "geomcore/IndexTreeDisplayItemI.h"

class IndexTreeDisplayItemFileCPrivate;

class IndexTreeDisplayItemFileC : public IndexTreeDisplayItemCustomC, public PMemManager {
 public:
  explicit IndexTreeDisplayItemFileC(const QString& path);
  ~IndexTreeDisplayItemFileC() override;

  // Any thread: the item's lock is held for the whole call, preview drawing included.
  QVariant getValue(const PRefPtr<DisplayIndexC>& index) const override;

 private:
  std::unique_ptr<IndexTreeDisplayItemFileCPrivate> d_;
};
