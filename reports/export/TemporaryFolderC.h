// A private temporary folder for one export: made on first use and removed with everything in it
// when the object goes. Used on one thread.
#pragma once

#include "quilcore/PString.h"

class TemporaryFolderC {
 public:
  TemporaryFolderC() = default;
  // Removes the folder (removeFolderTree) when it was made.
  ~TemporaryFolderC();
  TemporaryFolderC(const TemporaryFolderC&) = delete;
  TemporaryFolderC& operator=(const TemporaryFolderC&) = delete;

  // The folder's path. The first call makes a new folder of a name nobody else has below the
  // system's temporary folder (QDir::tempPath), readable by the user alone; later calls answer
  // the same path. Empty when the folder cannot be made, the system's temporary folder missing
  // among the reasons (and on every later call).
  PString getPath();

  // Removes the folder with everything in it, hidden and system entries too. A symbolic link is
  // removed as a file and never followed, so nothing outside the folder is touched; a folder
  // that is itself a link loses only the link. A missing folder is left alone; a removal that
  // fails leaves the rest of the tree in place.
  static void removeFolderTree(const PString& folder);

 private:
  bool tried_ = false;
  PString path_;
};
