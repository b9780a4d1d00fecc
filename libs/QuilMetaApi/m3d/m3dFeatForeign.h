// Foreign features: features the CAD system wrote in its own form, kept as the bytes of a file with
// the file's format and name.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzFileName.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/metaObjBinData.h"
#include "QuilMetaApi/metaView.h"

// A feature the CAD system wrote in its own form, kept as the bytes of its file ("FEATDATA") with
// the file's format and name ("FEATINFO").
class m3dFeatForeignC : public metaViewT<m3dFeatForeignC, m3dFeatGenC> {
 public:
  static constexpr const char* classKey = "FOEFEAT";
  using metaViewT::metaViewT;

  // The view holds a "FOEFEAT" node.
  bool isForeign() const { return isValidClass() != 0; }
  // "FILENAME" of the feature itself: the name of its geometry file (created empty when missing;
  // empty and state 0 then).
  mzComStringC getFileName(attrStateE& state = ATTRVALUEREF) const;

  // Writes the "SIZE" bytes of "FEATDATA" to a new file of that name (binary). False, with no
  // file made, when "SIZE" is 0 or negative, "DATA" is too short to hold "SIZE" bytes or decodes
  // to fewer; false too when the file cannot be opened or not every byte was written.
  [[nodiscard]] bool saveForeignData(const mzComStringC& fileName) const;
  // Reads the whole file at path into a new "FEATDATA" and writes "FMTNAME", "FMTVERSION" and
  // "FILENAME" (the path after its last "/", else after its last "\\", else the whole path) into
  // "FEATINFO". False, with both elements as they were, when the file cannot be opened, its length
  // cannot be taken or exceeds kMaxForeignBytes, or it cannot be read whole.
  [[nodiscard]] bool loadForeignData(const mzComStringC& formatName, const mzComStringC& formatVersion,
                                     const mzComStringC& path) const;
  static constexpr int64_t kMaxForeignBytes = INT32_MAX;
};

// The format and file name of a foreign feature's data; the strings are created when missing.
class m3dFeatForeignInfoC : public metaViewT<m3dFeatForeignInfoC, m3dBaseObjC> {
 public:
  static constexpr const char* classKey = "FEATINFO";
  using metaViewT::metaViewT;

  // "FMTNAME", "FMTVERSION" and "FILENAME" (the file name without folder).
  mzComStringC getFormatName(attrStateE& state = ATTRVALUEREF) const;
  void setFormatName(const mzComStringC& name) const;
  mzComStringC getFormatVersion(attrStateE& state = ATTRVALUEREF) const;
  void setFormatVersion(const mzComStringC& version) const;
  mzComStringC getFileName(attrStateE& state = ATTRVALUEREF) const;
  void setFileName(const mzComStringC& name) const;
  // "FILENAME" for callers that join it to a folder: the name comes from the catalog, so only its
  // last component (after the last "/", "\\" or drive ":") is answered; an empty last component,
  // "." or "..", and a name holding a NUL character answer "" with state 0.
  mzComStringC getCheckedFileName(attrStateE& state = ATTRVALUEREF) const;
};

// Whether a name from the catalog stays in the folder it is joined to: not empty, not "." or "..",
// and without "/", "\\", ":" or a NUL character (mzIsPlainFileName).
inline bool isPlainFileName(const mzComStringC& name) { return mzIsPlainFileName(name); }

class m3dFeatForeignDataC : public metaViewT<m3dFeatForeignDataC, metaObjBinDataC, m3dBaseObjC> {
 public:
  static constexpr const char* classKey = "FEATDATA";
  using metaViewT::metaViewT;
};
