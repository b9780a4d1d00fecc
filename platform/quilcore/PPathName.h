// The core library's path class: a file or folder name as text. Both "/" and "\" are read as
// separators; every text it gives uses "/". Only unlink touches the file system. A path is used by
// one thread at a time.
#pragma once

#include "quilcore/PString.h"
#include "quilcore/quilcoreExport.h"

class QUILCORE_CLASS PPathName {
 public:
  PPathName() = default;
  PPathName(const PString& path);

  // The folder part: the text before the last separator ("/" for a name right below the root,
  // empty for a name without a folder).
  PPathName GetPath() const;
  // The text after the last separator (empty for a path that ends in one).
  PPathName GetName() const;
  // The path with "/" between its parts.
  PString standard() const { return path_; }
  // The form this system's file calls take: "/" between the parts as well.
  PString native() const { return path_; }

  // Replaces the extension of the name (the text after its last ".", when that is not the name's
  // first character) by extension, or appends "." and extension when the name has none. An
  // empty extension removes the extension and its dot.
  void ReplaceExtension(const PString& extension);

  // Removes the file, or the symbolic link itself when the path names one (the link's target
  // stays); false when nothing was removed (no such file, a folder, no permission).
  bool unlink() const;

 private:
  PString path_;
};
