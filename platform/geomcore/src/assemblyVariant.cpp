/*
 * Passes assembly handles through tree nodes by wrapping them in a QVariant, which the core
 * library's variant service carries as a native value. One function packs a main assembly handle
 * into a new node, the other unpacks a mesh assembly handle from a node. Failures give a null node
 * or a default-constructed handle.
 */
#include <QMetaType>
#include <QVariant>

#include "geomcore/geomcoreAssemblyVariant.h"
#include "quilcore/mzIVariantService.h"
#include "treeApi.h"

// These declarations must precede the functions below, which need the meta types for registering
// and for value<>().
Q_DECLARE_METATYPE(refHandle<AssMainC>)
Q_DECLARE_METATYPE(refHandle<FEMeshAssemblyC>)

// The core library's variant service.
extern "C" unsigned getVariantService(mzIVariantService** service);

metaTreePtrT geomcoreAssemblyVariantNode(const refHandle<AssMainC>& assembly) {
  static const int type = qRegisterMetaType<refHandle<AssMainC>>("refHandle<AssMainC>");
  mzIVariantService* service = nullptr;
  mzNativeValueH qvariant = nullptr;
  if (getVariantService(&service) != 0 || !service ||
      service->findUserType(nullptr, "QVariant", &qvariant) != 0)
    return nullptr;
  mzVariantH held = nullptr;
  if (service->createEmpty(&held) != 0) return nullptr;
  const QVariant value(type, &assembly);
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT node = nullptr;
  const bool made =
      service->carryNative(held, qvariant, nullptr, &value) == 0 && api.newEmptyNode(&node) == 0;
  // A node that did not take the variant is given back here, and node is nulled so the caller
  // never receives it.
  if (made && api.setVariant(node, held) != 0) {
    (void)api.releaseNode(node);
    node = nullptr;
  }
  (void)service->releaseVariant(&held);
  return made ? node : nullptr;
}

refHandle<FEMeshAssemblyC> geomcoreMeshAssemblyOfVariantNode(metaTreePtrT node) {
  static const int type = qRegisterMetaType<refHandle<FEMeshAssemblyC>>("refHandle<FEMeshAssemblyC>");
  mzIVariantService* service = nullptr;
  mzNativeValueH qvariant = nullptr;
  IMetaTreeApi& api = geomcoreTreeApi();
  int32_t isVariant = 0;
  if (!node || api.isVariant(node, &isVariant) != 0 || !isVariant || getVariantService(&service) != 0 ||
      !service || service->findUserType(nullptr, "QVariant", &qvariant) != 0)
    return refHandle<FEMeshAssemblyC>();
  metaVariantT held = nullptr;
  if (api.getVariant(node, &held) != 0 || !held) return refHandle<FEMeshAssemblyC>();
  QVariant value;
  const bool read = service->readNative(static_cast<mzVariantH>(held), qvariant, nullptr, &value) == 0;
  mzVariantH release = static_cast<mzVariantH>(held);
  (void)service->releaseVariant(&release);
  // Demands exactly the registered handle type, so a node carrying another type, such as a main
  // assembly handle, yields the default handle.
  if (!read || value.userType() != type) return refHandle<FEMeshAssemblyC>();
  return value.value<refHandle<FEMeshAssemblyC>>();
}
