/*
 * Lets the variant service keep a QVariant in raw storage through a table of plain functions:
 * create constructs in place, copy assigns, and destroy runs the destructor but frees no memory.
 */
#include "qvariantType.h"

#include <QVariant>
#include <new>

namespace {

void createQVariant(void* storage, const void* source) {
  if (source)
    new (storage) QVariant(*static_cast<const QVariant*>(source));
  else
    new (storage) QVariant();
}

// Assignment needs a live QVariant in target, so fresh storage goes through createQVariant first.
void copyQVariant(void* target, const void* source) {
  *static_cast<QVariant*>(target) = *static_cast<const QVariant*>(source);
}

void destroyQVariant(void* storage) { static_cast<QVariant*>(storage)->~QVariant(); }

unsigned writeQVariant(const void*, mzIDataStreamService*, mzDataStreamH) { return 1; }
unsigned readQVariant(void*, mzIDataStreamService*, mzDataStreamH) { return 1; }

constexpr mzVariantUserTypeS qvariantType{"QVariant",      sizeof(QVariant), createQVariant, copyQVariant,
                                          destroyQVariant, writeQVariant,    readQVariant};

// Placement new in createQVariant needs storage aligned for a QVariant, and default operator new
// promises no more than this bound.
static_assert(alignof(QVariant) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the service's storage holds one");

}  // namespace

const mzVariantUserTypeS& quilcoreQVariantType() { return qvariantType; }

bool quilcoreSameQVariant(const void* a, const void* b) {
  return *static_cast<const QVariant*>(a) == *static_cast<const QVariant*>(b);
}
