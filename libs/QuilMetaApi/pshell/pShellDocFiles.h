// The file lists of a project shell document: lists of strings, one file name (or view name) per
// string node.
#pragma once

#include "QuilMetaApi/metaObjContainer.h"

// The strings of a file list, in order.
using pShellStringListT = pageMemC<mzComStringC, 8>;

// Files the document uses.
class pShellDocUsedFilesC : public metaObjListStrContainerC {
 public:
  using metaObjListStrContainerC::metaObjListStrContainerC;
  pShellDocUsedFilesC() = default;
  static mzComStringC getClassKey() { return mzComStringC("USEDFILES"); }
};

// Files check-out is to provide.
class pShellDocWantFilesC : public metaObjListStrContainerC {
 public:
  using metaObjListStrContainerC::metaObjListStrContainerC;
  pShellDocWantFilesC() = default;
  static mzComStringC getClassKey() { return mzComStringC("WANTFILES"); }
};

class pShellDocBitmapsFilesC : public metaObjListStrContainerC {
 public:
  using metaObjListStrContainerC::metaObjListStrContainerC;
  pShellDocBitmapsFilesC() = default;
  static mzComStringC getClassKey() { return mzComStringC("BITMAPS"); }
};

class pShellDocViewNamesC : public metaObjListStrContainerC {
 public:
  using metaObjListStrContainerC::metaObjListStrContainerC;
  pShellDocViewNamesC() = default;
  static mzComStringC getClassKey() { return mzComStringC("VIEWNAMES"); }
};
