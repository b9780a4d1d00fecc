/*
 * Computes a CRC-32 over the text of a subtree and keeps it in number elements under the CRC
 * element. savePrepare records it and checkCrc recomputes it; both choose the node through subject
 * and hash it through metaTreeCrcC::compute, so the two values are comparable. The custom storage
 * registry has two uses here: the static prototype enters itself there, and appendText asks it
 * which elements to leave out.
 */
#include "QuilMetaApi/metaObjectCRC.h"

#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaCrc.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeWalk.h"

namespace {

const mzComStringC& crcValueKey() {
  static const mzComStringC key("CRCVALUE");
  return key;
}
const mzComStringC& crcTypeKey() {
  static const mzComStringC key("CRCTYPE");
  return key;
}

metaObjectCRCC gCrcPrototype{metaObjectCRCC::registerPrototype{}};

}  // namespace

metaObjectCRCC metaObjectVirtualDataBaseC::getCrc() const {
  return metaObjectCRCC(getSafeAttr(metaObjectCRCC::getClassKey()), false);
}

void metaTreeCrcC::appendText(metaTreePtrT subject) {
  IMetaTreeApi* api = metaops::api();
  if (!api) return;
  const metaObjClassRegistryC* custom = metaRegistryCustomStorage;
  std::string key;
  (void)metaWalkPreOrder(subject, subjectOnly_, [&](metaTreePtrT x) {
    int32_t nodeClass = -1;
    (void)api->getNodeClass(x, &nodeClass);
    // Changing 5 to 7 gives "VAL" both times.
    if (nodeClass == metaNodeInteger || nodeClass == metaNodeDouble) {
      text_ += "VAL";
      return false;
    }
    // MOCRC is registered here as well, which keeps a recorded CRCVALUE out of the text; otherwise
    // writing the checksum would change the next one.
    if (nodeClass == metaNodeKey && custom && custom->count() && metaops::keyTextInto(x, key) &&
        custom->find(key)) {
      return false;
    }
    (void)api->appendNodeText(x, &text_);
    return true;
  });
}

uint32_t metaTreeCrcC::compute(metaTreePtrT subject) {
  text_.clear();
  appendText(subject);
  crc_ = metaCrc32(text_.data(), static_cast<uint32_t>(text_.size()));
  return crc_;
}

metaObjectCRCC::metaObjectCRCC(registerPrototype) : prototype_(true) {
  registerPrototypeUtf8(metaRegistryCustomStorage, classKey, this, 3);
}

metaObjectCRCC::~metaObjectCRCC() {
  // Copies and the views from getCrc have prototype_ false, so their end leaves the registry
  // alone.
  if (prototype_) destroyRegistry(metaRegistryCustomStorage);
}

bool metaObjectCRCC::hasRef() const { return hasAttr(metaObjectRefC::getElementKey()); }

metaObjectRefC metaObjectCRCC::getRef() const {
  return metaObjectRefC(getSafeAttr(metaObjectRefC::getElementKey()), false);
}

int32_t metaObjectCRCC::getCrcValue(attrStateE& state) const {
  return metaObjIntC(getSafeAttr(crcValueKey()), false).get(state);
}

void metaObjectCRCC::setCrcValue(int32_t value) const {
  metaObjIntC(getSafeAttr(crcValueKey()), false).set(value);
}

void metaObjectCRCC::setCrcType(int32_t type) const {
  metaObjIntC(getSafeAttr(crcTypeKey()), false).set(type);
}

metaTreePtrT metaObjectCRCC::subject() const {
  if (!isValidObj()) return nullptr;
  // Asked first because getRef would create a missing MOREF.
  if (hasRef()) {
    if (metaTreePtrT target = getRef().resolveTarget(true)) return target;
  }
  return getParent();
}

int32_t metaObjectCRCC::savePrepare(metaTreePtrT) {
  const metaTreePtrT of = subject();
  if (!of) return 0;
  metaTreeCrcC crc(true);
  const uint32_t value = crc.compute(of);
  setCrcType(0);
  // The cast keeps the bits: 0xFFFFFFFF is stored as -1, and checkCrc casts back to unsigned
  // before comparing.
  setCrcValue(static_cast<int32_t>(value));
  return 1;
}

bool metaObjectCRCC::checkCrc() const {
  const metaTreePtrT of = subject();
  if (!of) return false;
  metaTreeCrcC crc(true);
  return static_cast<uint32_t>(getCrcValue()) == crc.compute(of);
}
