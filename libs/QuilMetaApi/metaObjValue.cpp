/*
 * Reads and writes a single typed value in the tree store, with one body for all kinds of value.
 * The kind is a template parameter: kOps names the store calls that differ by kind, and
 * compile-time branches cover the rest. Element access goes to the first child and then follows
 * the same kind check as node access. A value is read or overwritten only after the node has
 * proved to be of the wanted kind, so readValue and writeValue rely on their callers for that
 * check.
 */
#include "QuilMetaApi/metaObjValue.h"

#include <cmath>
#include <string>

#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeApi.h"

int32_t metaNumberToInt(double value) {
  // NaN fails both comparisons below, and casting NaN or an out-of-range double to int32_t is
  // undefined, so these cases are settled before the cast. 3e9 gives INT32_MAX, -7.9 gives -7.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

namespace metavalue {

namespace {

// The store's operations on the nodes of one kind of value.
struct kindOpsS {
  // Asks whether a node is of the kind; set for each of the five kinds, since isOfKind calls it
  // without a null test.
  unsigned (IMetaTreeApi::*is)(metaTreePtrT, int32_t*);
  // String and key nodes: their text.
  unsigned (IMetaTreeApi::*getText)(metaTreePtrT, std::string*);
  // Null for the kinds without text, whose branches in readValue, writeValue and newValueNode do
  // not use the text calls.
  unsigned (IMetaTreeApi::*setText)(metaTreePtrT, std::string_view);
  unsigned (IMetaTreeApi::*newText)(std::string_view, metaTreePtrT*);
};

// The general form holds only null pointers, so a new kind needs its own specialization before
// isOfKind can be used with it.
template <kindE K>
constexpr kindOpsS kOps{};
template <>
constexpr kindOpsS kOps<kindE::number>{&IMetaTreeApi::isNumber, nullptr, nullptr, nullptr};
// Integers share the number test, so an integer view also accepts a node holding 2.5 and reads it
// as 2.
template <>
constexpr kindOpsS kOps<kindE::integer>{&IMetaTreeApi::isNumber, nullptr, nullptr, nullptr};
template <>
constexpr kindOpsS kOps<kindE::string>{&IMetaTreeApi::isString, &IMetaTreeApi::getStringText,
                                       &IMetaTreeApi::setStringText, &IMetaTreeApi::newStringNode};
template <>
constexpr kindOpsS kOps<kindE::key>{&IMetaTreeApi::isKey, &IMetaTreeApi::getKeyText,
                                    &IMetaTreeApi::setKeyText, &IMetaTreeApi::newKeyNode};
template <>
constexpr kindOpsS kOps<kindE::variant>{&IMetaTreeApi::isVariant, nullptr, nullptr, nullptr};

template <kindE K>
bool isOfKind(IMetaTreeApi& api, metaTreePtrT node) {
  int32_t answer = 0;
  const unsigned status = (api.*kOps<K>.is)(node, &answer);
  // A failed call counts as "not of this kind", whatever it left in answer.
  return status == 0 && answer != 0;
}

template <kindE K>
typename valueOfT<K>::type readValue(IMetaTreeApi& api, metaTreePtrT node) {
  if constexpr (K == kindE::number || K == kindE::integer) {
    double value = 0;
    (void)api.getNumber(node, &value);
    if constexpr (K == kindE::integer) {
      return metaNumberToInt(value);
    } else {
      return value;
    }
  } else if constexpr (K == kindE::variant) {
    return metaTreeApiC(node).getVariant();
  } else {
    std::string text;
    (void)(api.*kOps<K>.getText)(node, &text);
    return metaops::fromUtf8(text);
  }
}

template <kindE K>
void writeValue(IMetaTreeApi& api, metaTreePtrT node, const typename valueOfT<K>::type& value) {
  if constexpr (K == kindE::number) {
    (void)api.setDouble(node, value);
  } else if constexpr (K == kindE::integer) {
    (void)api.setInt(node, value);
  } else if constexpr (K == kindE::variant) {
    (void)api.setVariant(node, value.handle());
  } else {
    (void)(api.*kOps<K>.setText)(node, metaops::utf8(value));
  }
}

template <kindE K>
metaTreePtrT newValueNode(IMetaTreeApi& api, const typename valueOfT<K>::type& value) {
  metaTreePtrT node = nullptr;
  if constexpr (K == kindE::number) {
    (void)api.newDoubleNode(value, &node);
  } else if constexpr (K == kindE::integer) {
    (void)api.newIntNode(value, &node);
  } else if constexpr (K == kindE::variant) {
    node = metaTreeApiC::createVariant(value);
  } else {
    (void)(api.*kOps<K>.newText)(metaops::utf8(value), &node);
  }
  return node;
}

}  // namespace

template <kindE K>
typename viewOpsT<K>::valueT viewOpsT<K>::readNode(metaTreePtrT node,
                                                   metaObjectVirtualDataBaseC::attrStateE& state) {
  // Set first so that each early return reports the default. The caller's state may hold the
  // result of an earlier read, so it must be written in every call.
  state = metaObjectVirtualDataBaseC::attrNotFound;
  IMetaTreeApi* api = metaops::api();
  if (!node || !api || !isOfKind<K>(*api, node)) return valueT();
  state = metaObjectVirtualDataBaseC::attrFound;
  return readValue<K>(*api, node);
}

template <kindE K>
void viewOpsT<K>::writeNode(metaTreePtrT node, const valueT& value) {
  IMetaTreeApi* api = metaops::api();
  if (node && api && isOfKind<K>(*api, node)) writeValue<K>(*api, node, value);
}

template <kindE K>
typename viewOpsT<K>::valueT viewOpsT<K>::readContent(metaTreePtrT element,
                                                      metaObjectVirtualDataBaseC::attrStateE& state) {
  // Only the first child counts as content; later children are not looked at.
  return readNode(metaops::firstChild(element), state);
}

template <kindE K>
void viewOpsT<K>::writeContent(metaTreePtrT element, const valueT& value) {
  IMetaTreeApi* api = metaops::api();
  if (!element || !api) return;
  if (metaTreePtrT content = metaops::firstChild(element)) {
    // Content of another kind keeps its kind and value.
    if (isOfKind<K>(*api, content)) writeValue<K>(*api, content, value);
    // Returning here, even when nothing was written, keeps an element from getting a second value
    // beside its content.
    return;
  }
  metaTreePtrT made = newValueNode<K>(*api, value);
  // On success the element takes over the new node; when setContent refuses it, nobody else holds
  // it, so it is released.
  if (made && api->setContent(made, element) != 0) (void)api->releaseNode(made);
}

// The header declares these instantiations extern, so the views in other sources link against the
// ones made here.
template struct viewOpsT<kindE::number>;
template struct viewOpsT<kindE::integer>;
template struct viewOpsT<kindE::string>;
template struct viewOpsT<kindE::key>;
template struct viewOpsT<kindE::variant>;

}  // namespace metavalue
