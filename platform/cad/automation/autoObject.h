// Automation objects of the CAD stand-ins, made from class descriptions (autoClass.h): an
// IDispatch (win32::automationObjectC) whose calls the core checks, journals and submits to the
// failure rules before a member's handler runs, with a property bag, named children and, for a
// collection, ordered items.
//
// Before a handler runs the core checks the argument count (DISP_E_BADPARAMCOUNT) and each
// argument: a by-value one is coerced to its declared type as VariantChangeType does, a
// by-reference one must have exactly its declared type (DISP_E_TYPEMISMATCH); a required argument
// passed as missing answers DISP_E_PARAMNOTOPTIONAL. The caller's puArgErr then names the argument
// as an index into its rgvarg (the last argument 0). Left-out optionals arrive missing.
//
// Lifetime: an object lives as long as its IDispatch has references; its children and items hold
// one each, so a child is one pointer for life. A child's parent pointer is cleared when the
// parent goes. Every call and every change of the model runs under the stand-in's one lock
// (autoControlC::lock), as a server process serialises the calls it serves.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/automationObject.h"

namespace cadauto {

class autoControlC;
class autoObjectC;
struct autoClassTableS;
struct autoClassKeyS;

// A counted reference to an object (one reference of its IDispatch).
class autoRefC {
 public:
  autoRefC() = default;
  // Adds a reference to object (may be null).
  explicit autoRefC(autoObjectC* object);
  autoRefC(const autoRefC& other) : autoRefC(other.object_) {}
  autoRefC(autoRefC&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  autoRefC& operator=(autoRefC other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~autoRefC();
  autoObjectC* get() const { return object_; }
  autoObjectC* operator->() const { return object_; }
  autoObjectC& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  struct adoptS {};
  autoRefC(autoObjectC* object, adoptS) : object_(object) {}
  friend class autoObjectC;
  autoObjectC* object_ = nullptr;
};

// One call as a member's handler sees it, after the core's checks.
class autoCallC {
 public:
  autoObjectC& object() const { return object_; }
  const autoMemberS& member() const { return member_; }
  // The declared argument k (k < arguments().size()): a by-value argument coerced to its type
  // or missing (isMissing), a by-reference one the caller's VARIANT itself.
  const VARIANT& argument(size_t k) const { return *arguments_[k]; }
  bool missing(size_t k) const;
  // The declared argument k as the caller passed it, before any coercion (a by-reference one
  // still by reference); missing when it was left out.
  const VARIANT& sent(size_t k) const { return *sent_[k]; }
  // Where the declared argument k stands in the caller's rgvarg (the last argument 0), for a
  // handler that refuses it through argumentError(); valid for an argument the caller passed.
  UINT position(size_t k) const { return k < positions_.size() ? positions_[k] : 0; }
  // The value the by-reference argument k holds after the call; written into the caller's
  // place when the call succeeds.
  void setOut(size_t k, _variant_t value);
  // The call's result (empty unless set).
  void setResult(_variant_t value) { result_ = std::move(value); }
  // The result as a reference to another object of the stand-in (null: the null object).
  void setResult(autoObjectC* object);
  // The caller's puArgErr (may be null) and exception record (may be null).
  UINT* argumentError() const { return argumentError_; }
  EXCEPINFO* exception() const { return exception_; }
  // A failure with error information, for a handler to answer: the call fails with status, and a
  // caller through IDispatch that passed an exception record gets DISP_E_EXCEPTION with the
  // record filled (scode status, the description and the source). Answers status.
  HRESULT fail(HRESULT status, std::u16string description, std::u16string source = {});

 private:
  friend class autoObjectC;
  autoCallC(autoObjectC& object, const autoMemberS& member) : object_(object), member_(member) {}
  autoObjectC& object_;
  const autoMemberS& member_;
  std::vector<const VARIANT*> arguments_;
  std::vector<const VARIANT*> sent_;
  std::vector<UINT> positions_;
  std::vector<std::pair<size_t, _variant_t>> outs_;
  _variant_t result_;
  UINT* argumentError_ = nullptr;
  EXCEPINFO* exception_ = nullptr;
  // The error information of a failure (fail, or a rule that reports it).
  std::u16string errorDescription_;
  std::u16string errorSource_;
};

class autoObjectC {
 public:
  // A new object of the class named name in the journal (its onCreate has run); null when the
  // stand-in could not start (its control file is refused). The first object of a stand-in
  // reads its control file.
  static autoRefC create(const std::shared_ptr<autoControlC>& control, const autoClassS& cls,
                         std::string name);
  // The object behind an IDispatch of the stand-in, or null for any other.
  static autoObjectC* fromDispatch(const std::shared_ptr<autoControlC>& control, IUnknown* object);

  const autoClassS& cls() const { return cls_; }
  // Its name in the journal ("doc1.refPlanes.4").
  const std::string& name() const { return name_; }
  autoControlC& control() const { return *control_; }
  // Borrowed: valid while the object lives.
  IDispatch* dispatch() const { return dispatch_; }
  // The references its IDispatch holds.
  long references() const { return dispatch_->references(); }
  // One more interface that its QueryInterface answers, beyond its class's.
  void addInterface(const IID& iid);
  // One more interface that its QueryInterface answers with view: an early-bound interface whose
  // AddRef and Release are the object's (it calls invokeSlot); kept while the object lives.
  void addView(const IID& iid, std::shared_ptr<IUnknown> view);
  autoObjectC* parent() const;

  // An early-bound call of the member keyed (interface, slot): the arguments in declared order as
  // the core's values (a by-reference one a VT_BYREF place, a put's value last), the result into
  // *result (may be null). The same checks, rules, handler and journal as a call through
  // IDispatch; its journal entry also names the interface and the slot. E_NOTIMPL for a slot the
  // class has no member for.
  HRESULT invokeSlot(const IID& iid, int32_t slot, const std::vector<VARIANT>& arguments, VARIANT* result);

  // The property bag.
  _variant_t property(std::string_view key) const;
  bool hasProperty(std::string_view key) const;
  void setProperty(std::string_view key, const _variant_t& value);

  // A new child of the class under name (journal name: this name, ".", name); it replaces a child
  // of that name. Borrowed result: valid while this object holds it.
  autoObjectC* addChild(std::string_view name, const autoClassS& cls);
  // The child of that name, or null.
  autoObjectC* child(std::string_view name) const;

  // Items, 1-based, when this object is a collection.
  size_t count() const;
  // Null for 0 or past the end.
  autoObjectC* item(size_t position) const;
  // The item after this object in its parent's items, or null (the last item, or no item of a
  // collection). Constant time while no earlier item was removed.
  autoObjectC* nextSibling() const;
  // The first item whose "Name" property equals name without regard to case, or null.
  autoObjectC* itemNamed(const std::u16string& name) const;
  // A new item at the end; its journal name is this name, ".", its position, unless name is given.
  autoObjectC* addItem(const autoClassS& cls, std::string name = {});
  // Drops the item (its position's later items move up); false when it is none of this object's.
  bool removeItem(autoObjectC* item);

  ~autoObjectC();

 private:
  friend class autoRefC;
  autoObjectC(std::shared_ptr<autoControlC> control, const autoClassS& cls, std::string name);
  HRESULT invoke(DISPID id, win32::automationObjectC::callS& call);
  // A call of the member the key names, after it was found; early: reached through its slot.
  HRESULT run(const autoClassKeyS& key, win32::automationObjectC::callS& call, bool early);
  void addRef() const { dispatch_->AddRef(); }
  void release() const { dispatch_->Release(); }

  std::shared_ptr<autoControlC> control_;
  const autoClassS& cls_;
  // The members of the class, shared by its objects.
  std::shared_ptr<const autoClassTableS> table_;
  std::string name_;
  win32::automationObjectC* dispatch_ = nullptr;
  autoObjectC* parent_ = nullptr;
  // Where it was added among its parent's items (from 0): where nextSibling looks first.
  mutable size_t place_ = 0;
  // The property bag: the control's numbers of the keys (autoControlC::bagKeyOf) and their values,
  // side by side in the order they were first set, so that a look-up reads one short array.
  std::vector<uint32_t> bagKeys_;
  std::vector<_variant_t> bagValues_;
  // The position of the key's value; bagKeys_.size() when the bag has none.
  size_t bagEntry(std::string_view key, bool make) const;
  std::vector<std::pair<std::string, autoRefC>> children_;
  std::vector<autoRefC> items_;
};

}  // namespace cadauto
