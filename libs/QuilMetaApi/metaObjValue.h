// Typed value views. The element views (metaObjDoubleC, metaObjIntC, metaObjStrC, metaObjKeyC,
// metaObjVariantC) view an element whose content, its first child, is the value node; the node
// views (metaObjDoubleNodeC, metaObjIntNodeC, metaObjStrNodeC) view the value node itself.
//
// get reports through state whether a value of the view's kind was read (1) or the default is
// answered (0: no node, no content, content of another kind). set writes a value of the view's
// kind in place; an element view without content creates the value node; content of another kind
// and views without node stay as they are. Integers and doubles are both number nodes.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/metaObject.h"

// A number read as a 32-bit integer: truncated toward zero, clamped to the integer range; NaN
// gives 0. (The numbers come from files, so any double can arrive here.)
int32_t metaNumberToInt(double value);

namespace metavalue {

// The kinds of value and their value types.
enum class kindE { number, integer, string, key, variant };

template <kindE K>
struct valueOfT;
template <>
struct valueOfT<kindE::number> {
  using type = double;
};
template <>
struct valueOfT<kindE::integer> {
  using type = int32_t;
};
template <>
struct valueOfT<kindE::string> {
  using type = mzComStringC;
};
template <>
struct valueOfT<kindE::key> {
  using type = mzComStringC;
};
template <>
struct valueOfT<kindE::variant> {
  using type = mzComVariantC;
};

// The get and set of both view families, for one kind of value (metaObjValue.cpp).
template <kindE K>
struct viewOpsT {
  using valueT = typename valueOfT<K>::type;
  static valueT readContent(metaTreePtrT element, metaObjectVirtualDataBaseC::attrStateE& state);
  static void writeContent(metaTreePtrT element, const valueT& value);
  static valueT readNode(metaTreePtrT node, metaObjectVirtualDataBaseC::attrStateE& state);
  static void writeNode(metaTreePtrT node, const valueT& value);
};
extern template struct viewOpsT<kindE::number>;
extern template struct viewOpsT<kindE::integer>;
extern template struct viewOpsT<kindE::string>;
extern template struct viewOpsT<kindE::key>;
extern template struct viewOpsT<kindE::variant>;

// The shared body of the element views over one kind.
template <kindE Kind>
class elementViewT : public metaObjectC {
 public:
  using valueT = typename valueOfT<Kind>::type;
  using metaObjectC::metaObjectC;
  elementViewT() = default;

  valueT get(attrStateE& state) const { return viewOpsT<Kind>::readContent(getThis(), state); }
  void set(const valueT& value) const { viewOpsT<Kind>::writeContent(getThis(), value); }
  // The second entry point of set.
  void setValue(const valueT& value) const { set(value); }
};

// The shared body of the node views over one kind.
template <kindE Kind>
class nodeViewT : public metaObjectC {
 public:
  using valueT = typename valueOfT<Kind>::type;
  using metaObjectC::metaObjectC;
  nodeViewT() = default;

  valueT get(attrStateE& state) const { return viewOpsT<Kind>::readNode(getThis(), state); }
  void set(const valueT& value) const { viewOpsT<Kind>::writeNode(getThis(), value); }
  void setValue(const valueT& value) const { set(value); }
};

}  // namespace metavalue

class metaObjDoubleC : public metavalue::elementViewT<metavalue::kindE::number> {
 public:
  using elementViewT::elementViewT;
  metaObjDoubleC() = default;
  double getOrZero() const { return get(ATTRVALUEREF); }
};

class metaObjIntC : public metavalue::elementViewT<metavalue::kindE::integer> {
 public:
  using elementViewT::elementViewT;
  metaObjIntC() = default;
  int32_t getOrZero() const { return get(ATTRVALUEREF); }
};

class metaObjStrC : public metavalue::elementViewT<metavalue::kindE::string> {
 public:
  using elementViewT::elementViewT;
  metaObjStrC() = default;
  mzComStringC getOrEmpty() const { return get(ATTRVALUEREF); }
};

// The key text of the element's content.
class metaObjKeyC : public metavalue::elementViewT<metavalue::kindE::key> {
 public:
  using elementViewT::elementViewT;
  metaObjKeyC() = default;
  mzComStringC getOrEmpty() const { return get(ATTRVALUEREF); }
};

class metaObjVariantC : public metavalue::elementViewT<metavalue::kindE::variant> {
 public:
  using elementViewT::elementViewT;
  metaObjVariantC() = default;
  mzComVariantC getOrEmpty() const { return get(ATTRVALUEREF); }
};

class metaObjDoubleNodeC : public metavalue::nodeViewT<metavalue::kindE::number> {
 public:
  using nodeViewT::nodeViewT;
  metaObjDoubleNodeC() = default;
  double getOrZero() const { return get(ATTRVALUEREF); }
};

class metaObjIntNodeC : public metavalue::nodeViewT<metavalue::kindE::integer> {
 public:
  using nodeViewT::nodeViewT;
  metaObjIntNodeC() = default;
  int32_t getOrZero() const { return get(ATTRVALUEREF); }
};

class metaObjStrNodeC : public metavalue::nodeViewT<metavalue::kindE::string> {
 public:
  using nodeViewT::nodeViewT;
  metaObjStrNodeC() = default;
  mzComStringC getOrEmpty() const { return get(ATTRVALUEREF); }
};
