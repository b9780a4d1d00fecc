/*
 * Converts between component variants and QVariant by switching on the kind of the value, with
 * arrays handled by recursion. A QVariant without a kind of its own is stored whole under one user
 * type, whose handle qvariantType supplies to both directions. A conversion to or from a variant
 * that the service refuses ends in an empty or invalid value, not in an error code; only getExt
 * reports a status.
 */
#include "QuilCore/qt/mzComVariantQt.h"

#include <QVariantList>
#include <atomic>

#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/qt/mzComStringQt.h"

namespace {

// The core's "QVariant" user type, asked for on first use and kept.
mzNativeValueH qvariantType() {
  // A null answer is not kept, so a later call asks again. Threads that meet here on first use may
  // both ask.
  static std::atomic<mzNativeValueH> cached{nullptr};
  mzNativeValueH handle = cached.load(std::memory_order_acquire);
  if (handle) return handle;
  handle = mzComVariantC::userType("QVariant");
  if (handle) cached.store(handle, std::memory_order_release);
  return handle;
}

}  // namespace

mzComVariantC mzComVariantFromQString(const QString& text) {
  return mzComVariantC(mzComStringFromQString(text));
}

mzComVariantC mzComVariantFromQVariant(const QVariant& value) {
  // The exact type decides, not convertibility: an unsigned 7 takes the native path below and
  // comes back unsigned, not as an int.
  switch (value.userType()) {
    case QMetaType::UnknownType:
      return mzComVariantC();
    case QMetaType::Int:
      return mzComVariantC(int32_t{value.toInt()});
    case QMetaType::Double:
      return mzComVariantC(value.toDouble());
    case QMetaType::Bool:
      return mzComVariantC(value.toBool());
    case QMetaType::QString:
      return mzComVariantFromQString(value.toString());
    case QMetaType::QVariantList: {
      mzComVariantArrayC list;
      for (const QVariant& item : value.toList()) list.append(mzComVariantFromQVariant(item));
      mzComVariantC variant;
      variant = list;
      return variant;
    }
  }
  mzComVariantC variant;
  // The address passed is that of the QVariant itself, not of the value inside it.
  if (variant.setNative(qvariantType(), &value) != 0) return mzComVariantC();
  return variant;
}

unsigned getExt(const mzComVariantC& variant, QString& text) {
  // Read into a local first, so a failure leaves the caller's text alone.
  mzComStringC held;
  if (const unsigned status = variant.getExt(held); status != 0) return status;
  text = toQString(held);
  return 0;
}

QVariant variant(const mzComVariantC& value) {
  switch (value.type()) {
    case mzVariantInt: {
      int32_t number = 0;
      return value.getExt(number) == 0 ? QVariant(number) : QVariant();
    }
    case mzVariantDouble: {
      double number = 0;
      return value.getExt(number) == 0 ? QVariant(number) : QVariant();
    }
    case mzVariantBool: {
      bool truth = false;
      return value.getExt(truth) == 0 ? QVariant(truth) : QVariant();
    }
    case mzVariantString: {
      mzComStringC text;
      return value.getExtStrict(text) == 0 ? QVariant(toQString(text)) : QVariant();
    }
    case mzVariantArray: {
      mzComVariantArrayC list;
      if (value.getExt(list) != 0) return QVariant();
      QVariantList items;
      // An element that cannot be converted becomes an invalid QVariant and keeps its place, so
      // indexes still match.
      for (int32_t i = 0; i < list.count(); ++i) items.append(variant(list.at(i)));
      return QVariant(items);
    }
    case mzVariantNative: {
      QVariant held;
      return value.getNative(qvariantType(), &held) == 0 ? held : QVariant();
    }
  }
  return QVariant();
}
