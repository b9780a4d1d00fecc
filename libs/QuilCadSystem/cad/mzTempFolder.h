// A private temporary folder for work files that must not meet those of another run: made under
// a given folder with a name of its own, readable, writable and searchable by its owner only, and
// removed with everything in it when the object ends. Links inside it are removed themselves,
// never followed, so nothing outside the folder is touched.
#pragma once

#include "QuilCore/loader/mzComString.h"

class mzTempFolderC {
 public:
  // Makes a new folder under parent named prefix followed by a unique part. Without one (the
  // parent is missing or not writable) the object holds no folder and path() is empty.
  explicit mzTempFolderC(const mzComStringC& parent, const mzComStringC& prefix = mzComStringC("quil"));
  ~mzTempFolderC() { (void)remove(); }
  mzTempFolderC(const mzTempFolderC&) = delete;
  mzTempFolderC& operator=(const mzTempFolderC&) = delete;

  bool isValid() const { return !path_.isEmpty(); }
  // The folder's full path; empty when none is held.
  const mzComStringC& path() const { return path_; }
  // Removes the folder with its content now (the object then holds none); true when the folder
  // is gone or none was held.
  bool remove();

 private:
  mzComStringC path_;
};
