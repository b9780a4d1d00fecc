// The core library's path class: a file or folder name as text. Both "/" and "\" are read as
// separators; every text it gives uses "/". Only exists, unlink and PCopyFile touch the file
// system. A path is used by one thread at a time.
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

  // The text after the last "." of the name (not counting a dot that starts the name), without
  // the dot; empty when there is none.
  PString GetExtension() const;
  // Whether a file or folder of that name exists (a symbolic link counts by its target).
  bool exists() const;

  // The folder and the name joined by one "/" (separators at the end of the folder and at the
  // start of the name are taken as one); the name alone for an empty folder, the folder with one
  // "/" at its end for an empty name. native: the native form, which here is the same text.
  static PString MergeDirAndFile(const PString& folder, const PString& name, bool native = false);
  // The folder part of a path: withoutSeparator 1 gives it without its last "/" (as GetPath),
  // 0 with it ("/" alone for a name right below the root, empty for a name without a folder
  // either way).
  static PString GetDirectoryFromPath(const PString& path, int withoutSeparator = 1);
  // The name: the text after the last separator.
  static PString GetFilenameFromPath(const PString& path);
  // Copies the source file to the destination (destination first). The copy is written to a new
  // file in the destination's folder and renamed over the destination, so an existing file is
  // replaced whole and a symbolic link there is replaced itself, never written through; the new
  // file has the source's permission bits. failIfExists non-zero: an existing destination (file or
  // link) is kept and the copy fails. keepTime non-zero: the copy gets the source's modification
  // time. False when the source is no readable regular file, the destination is a folder, or
  // writing fails (the destination is then untouched).
  static bool PCopyFile(const PString& destination, const PString& source, int failIfExists = 0,
                        int keepTime = 0);

  // Removes the file, or the symbolic link itself when the path names one (the link's target
  // stays); false when nothing was removed (no such file, a folder, no permission).
  bool unlink() const;

 private:
  PString path_;
};
