// The NX option page "NXPAGE" of the native check-in outputs and of the model output to NX: the
// NX application folder, the folder of ugraf.exe ("dependPath", a "dir" option). The conversion to
// NX takes the NX installation from it.
#pragma once

#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/metaView.h"

class mNXOptionsAttrC : public metaViewT<mNXOptionsAttrC, mDllIfaceOptionPageC> {
 public:
  static constexpr const char* pageId = "NXPAGE";
  static constexpr const char* dependPathOption = "dependPath";
  // The option's description, a German source text translated in the module's context; 8-bit text
  // is Latin-1.
  static constexpr const char* dependPathText =
      "Bitte w\xe4hlen Sie das Applikationsverzeichnis aus, in dem die Datei ugraf.exe liegt";

  // Views the page node (an "OPTPAGE"); a page without "ID" is filled with the page's "ID",
  // "DESC", "PRIORITY" and its option, a page with one is left as it is. A view without node
  // does nothing.
  mNXOptionsAttrC(metaTreePtrT node, bool owns);
};
