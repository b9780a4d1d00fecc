// CRC elements (MOCRC): a checksum of a subtree, recorded each time the tree is saved and
// checkable later. CRCVALUE holds the CRC-32 as a signed 32-bit integer, CRCTYPE the kind (0, the
// only one); an optional MOREF child names the node whose subtree is checked, else the MOCRC's
// parent is. Numbers count only as being there, so rewriting a number leaves the CRC as it was.
#pragma once

#include <cstdint>
#include <string>

#include "QuilMetaApi/metaObjectCustom.h"
#include "QuilMetaApi/metaObjectRef.h"

// Builds the CRC of a subtree from the store's text of its nodes: a node whose element name has
// a custom-storage prototype (references, CRC elements) is left out with its subtree, a number
// gives "VAL", every other node its own text; then its children, then its following siblings
// unless it is the subject and the walk is limited to it.
class metaTreeCrcC {
 public:
  explicit metaTreeCrcC(bool subjectOnly = true) : subjectOnly_(subjectOnly) {}

  uint32_t compute(metaTreePtrT subject);
  uint32_t getCrc() const { return crc_; }
  // The text the CRC was computed over, in the store's form (UTF-8).
  const std::string& getText() const { return text_; }

 private:
  void appendText(metaTreePtrT subject);

  std::string text_;
  uint32_t crc_ = 0;
  bool subjectOnly_;
};

class metaObjectCRCC : public metaObjectCustomStorageC {
 public:
  using metaObjectCustomStorageC::metaObjectCustomStorageC;
  metaObjectCRCC() = default;
  metaObjectCRCC(const metaObjectCRCC& other)
      : metaObjectVirtualDataBaseC(other, -1), metaObjectCustomStorageC(other, -1) {}
  metaObjectCRCC& operator=(const metaObjectCRCC& other) {
    assign(other);
    return *this;
  }
  // Tag of the registering constructor of the prototype ("MOCRC", level 3, custom storage).
  struct registerPrototype {};
  explicit metaObjectCRCC(registerPrototype);
  ~metaObjectCRCC() override;

  static constexpr const char* classKey = "MOCRC";
  static mzComStringC getClassKey() { return mzComStringC(classKey); }
  bool hasRef() const;
  // The MOREF child, created when missing.
  metaObjectRefC getRef() const;
  int32_t getCrcValue(attrStateE& state = ATTRVALUEREF) const;
  void setCrcValue(int32_t value) const;
  void setCrcType(int32_t type) const;

  // Records CRCTYPE 0 and CRCVALUE for the subject; 0 (nothing written) without node or subject.
  int32_t savePrepare(metaTreePtrT root) override;
  // CRCVALUE equals a fresh CRC of the subject; false without node or subject.
  bool checkCrc() const;

 private:
  // The MOREF's target when it resolves in this tree, else the parent.
  metaTreePtrT subject() const;

  bool prototype_ = false;
};
