#include <QMetaType>
#include <QVariant>

#include "geomcore/geomcoreAssemblyVariant.h"
#include "quilcore/mzIVariantService.h"
#include "treeApi.h"

Q_DECLARE_METATYPE(refHandle<AssMainC>)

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
  if (made && api.setVariant(node, held) != 0) {
    (void)api.releaseNode(node);
    node = nullptr;
  }
  (void)service->releaseVariant(&held);
  return made ? node : nullptr;
}
