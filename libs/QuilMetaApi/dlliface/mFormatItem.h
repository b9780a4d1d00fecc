// Input and output format records of a plug-in description ("INFMT", "OUTFMT") and the container
// of output formats of one io pair ("OUTFMTS"). Setters write the field's value through the typed
// value views: the element is appended when missing, a value of the same kind replaced, a value
// of another kind left as it is; on a view without node they do nothing.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mBaseDll.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

// Fields both format kinds share.
class mFormatItemC : public metaViewT<mFormatItemC, mBaseDllC> {
 public:
  using metaViewT::metaViewT;

  void setName(const mzComStringC& name) const;
  void setDesc(const mzComStringC& desc) const;
  void setGroup(const mzComStringC& group) const;
  void setFileExtension(const mzComStringC& extension) const;
  void setToolbarBmp(const mzComStringC& bitmap) const;
  // "INMODE": 0 file, 2 neutral-model tree, 3 host-native data (input formats).
  void setInputMode(int32_t mode) const;
  // "HIDEINGUI": 1 asks the host not to show the format in its user interface.
  void setHideInGui(int32_t hide) const;
};

// "GROUP", "FILEEXT", "TOOLBARBMP", "DESC" in this order: what the io pair functions write between
// a record's "NAME" and its mode (input) or before its mode (output).
void dllSetFormatFields(const mFormatItemC& format, const mzComStringC& group,
                        const mzComStringC& fileExtension, const mzComStringC& toolbarBmp,
                        const mzComStringC& desc);

class mInFormatItemC : public metaViewT<mInFormatItemC, mFormatItemC> {
 public:
  static constexpr const char* classKey = "INFMT";
  using metaViewT::metaViewT;
};

// The versions an output format can be written in, one string per version, in order.
class mOutFormatItemVersionsListC : public metaViewT<mOutFormatItemVersionsListC, metaObjListStrContainerC> {
 public:
  static constexpr const char* classKey = "VERSIONS";
  using metaViewT::metaViewT;
};

// One display text per entry of "VERSIONS", in the same order.
class mOutFormatVersionsDescListC : public metaViewT<mOutFormatVersionsDescListC, metaObjListStrContainerC> {
 public:
  static constexpr const char* classKey = "VERSIONSDESC";
  using metaViewT::metaViewT;
};

class mOutFormatItemC : public metaViewT<mOutFormatItemC, mFormatItemC> {
 public:
  static constexpr const char* classKey = "OUTFMT";
  using metaViewT::metaViewT;

  // "OUTMODE": 0 file, 1 produced by a CAD system, 2 neutral-model tree, 3 host-native data.
  void setOutputMode(int32_t mode) const;
  // "OPTIONS", the option pages of this output, appended when missing; the view borrows.
  mDllIfaceOptionsC getOptions() const;
  // "VERSIONS" and "VERSIONSDESC", each appended when missing; the views borrow.
  mOutFormatItemVersionsListC getVersions() const;
  mOutFormatVersionsDescListC getVersionsDesc() const;
};

class mOutFormatItemsC
    : public metaViewT<mOutFormatItemsC, mBaseDllC, metaObjKeyContainerTemplateC<mOutFormatItemC>> {
 public:
  static constexpr const char* classKey = "OUTFMTS";
  using metaViewT::metaViewT;
  mOutFormatItemsC() = default;
  mOutFormatItemsC(metaTreePtrT node, int32_t owns) : metaViewT(node, owns != 0) {}
  mOutFormatItemsC(const mOutFormatItemsC& other) : mOutFormatItemsC(other, -1) {}
  mOutFormatItemsC& operator=(const mOutFormatItemsC& other) {
    assign(other);
    return *this;
  }
};
