// Every file of a file-system folder, optionally with its sub-folders: no folders, no symbolic
// links and no hidden files (nor the files of hidden sub-folders, which are not entered).
#pragma once

#include "quilcore/PString.h"
#include "search/ItemIteratorStrategyI.h"

class FileSystemIteratorStrategy : public ItemIteratorStrategyI {
 public:
  // Walks the folder now; a folder that does not exist gives no items.
  FileSystemIteratorStrategy(const PString& folder, bool recursive);

  int count() override;
  // A new file item (IndexTreeDisplayItemFileC) of the next file, in the order the walk found
  // them, its full path written into path.
  PRefPtr<IndexTreeDisplayItemI> next(QString& path) override;

 private:
  PString folder_;
  PStringList filePaths_;
  int position_ = 0;
};
