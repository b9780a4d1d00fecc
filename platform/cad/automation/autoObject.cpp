/*
 * Turns declarative class descriptions into objects that answer automation calls, each with a
 * property bag, named children and ordered items. create() ties an object's state to a dispatch
 * object that then owns it, while the control supplies what objects share: the lock, the member
 * tables, the rules and the journal. Late-bound calls come in through invoke() and early-bound
 * ones through invokeSlot(); both look up a member in the class's table and end in run(). There
 * the arguments are matched and converted, the handler and scripted rules applied, out values
 * stored, the call journaled and the result handed over, in that order.
 */
#include "cad/automation/autoObject.h"

#include <algorithm>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoValue.h"

namespace cadauto {

namespace {

using callS = win32::automationObjectC::callS;

// A failure with error information as IDispatch::Invoke reports it: DISP_E_EXCEPTION, the status
// and the texts in the caller's record.
HRESULT reportFailure(EXCEPINFO& record, HRESULT status, const std::u16string& description,
                      const std::u16string& source) {
  // Overwrites the record without freeing what it held. The new texts belong to whoever receives
  // the record, as is usual for IDispatch::Invoke.
  record = EXCEPINFO{};
  record.scode = status;
  record.bstrDescription = description.empty() ? nullptr : SysAllocString(description.c_str());
  record.bstrSource = source.empty() ? nullptr : SysAllocString(source.c_str());
  return DISP_E_EXCEPTION;
}

// Folds only A to Z, so accented letters that differ in case stay different.
char16_t lowerUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool sameText(std::u16string_view a, std::u16string_view b) {
  // The sizes are compared first because std::equal reads as many units of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return lowerUnit(x) == lowerUnit(y);
         });
}

const char* kindKey(autoKindE kind) {
  switch (kind) {
    case autoKindE::get:
      return "GET";
    case autoKindE::put:
      return "PUT";
    default:
      return "METHOD";
  }
}

bool byReference(VARTYPE type) { return (type & VT_BYREF) != 0; }

// One element KEY holding content (which it takes over; may be null).
metaTreePtrT element(IMetaTreeApi& store, const char* key, metaTreePtrT content = nullptr) {
  metaTreePtrT node = nullptr;
  (void)store.newElementNode(key, &node);
  if (content) (void)store.appendChild(content, node);
  return node;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, as the registry writes an id.
std::string iidText(const IID& iid) {
  // COM allocates this text, so it must go back through CoTaskMemFree.
  LPOLESTR text = nullptr;
  if (FAILED(StringFromCLSID(iid, &text))) return {};
  const std::string out = _bstr_t(text).toUtf8();
  CoTaskMemFree(text);
  return out;
}

metaTreePtrT textNode(IMetaTreeApi& store, const std::string& text) {
  metaTreePtrT node = nullptr;
  (void)store.newStringNode(text, &node);
  return node;
}

// The members an object answers besides its class's: "Type", and "Count" and "Item" of a collection.
std::vector<autoMemberS> generatedMembers(const autoClassS& cls) {
  std::vector<autoMemberS> out;
  // A member the class declares itself, in whatever ASCII case, takes the place of the generated
  // one.
  const auto declares = [&](std::u16string_view name) {
    return std::any_of(cls.members.begin(), cls.members.end(),
                       [&](const autoMemberS& member) { return sameText(member.name, name); });
  };
  if (cls.type && !declares(u"Type")) {
    // Reads the bag's "Type" value, which create() stores from the same class description.
    out.push_back(bagProperty(cls.type->id, u"Type", "Type", VT_I4, true).front());
  }
  if (cls.collection && !declares(u"Count")) {
    out.push_back({cls.collection->countId, u"Count", autoKindE::get, {}, 0, [](autoCallC& call) {
                     call.setResult(_variant_t(static_cast<long>(call.object().count())));
                     return S_OK;
                   }});
  }
  if (cls.collection && !declares(u"Item")) {
    out.push_back(
        {cls.collection->itemId, u"Item", autoKindE::method, {VT_VARIANT}, 1, [](autoCallC& call) {
           autoObjectC& self = call.object();
           const VARIANT& index = call.argument(0);
           autoObjectC* found = nullptr;
           // On a collection without byName a text goes to the number conversion instead, so "2"
           // finds the second item.
           if (index.vt == VT_BSTR && self.cls().collection->byName) {
             // The length comes from the BSTR, not from a terminator, and a null BSTR counts as an
             // empty text.
             const std::u16string text(index.bstrVal ? index.bstrVal : u"", SysStringLen(index.bstrVal));
             found = self.itemNamed(text);
             if (!found && self.cls().collection->otherName)
               if (const std::u16string other = self.cls().collection->otherName(text); !other.empty())
                 found = self.itemNamed(other);
           } else {
             // Needs no clearing afterwards, as a converted VT_I4 owns nothing.
             VARIANT position;
             VariantInit(&position);
             if (FAILED(VariantChangeType(&position, &index, 0, VT_I4))) {
               if (call.argumentError()) *call.argumentError() = 0;
               return DISP_E_TYPEMISMATCH;
             }
             // Tested before the cast, which would turn a negative position into a huge one.
             // Positions of 0 or less end as DISP_E_BADINDEX.
             if (position.lVal >= 1) found = self.item(static_cast<size_t>(position.lVal));
           }
           if (!found) return DISP_E_BADINDEX;
           call.setResult(found);
           return S_OK;
         }});
  }
  return out;
}

}  // namespace

// The members of a class as its objects answer them, made once per class and shared: the class's
// members, then the generated ones; the dispatch table (one entry per id, taking every kind of the
// members of that id); the members by (id, kind), each with its counter for the rules.
struct autoClassKeyS {
  DISPID id;
  WORD kind;
  const autoMemberS* member;  // the first of the id and kind
  size_t counter;
};
// The keys point into the class's own member list and into generated, so the class must outlive
// the table and generated must not change once the keys are made.
struct autoClassTableS {
  using keyS = autoClassKeyS;
  std::vector<autoMemberS> generated;
  std::vector<keyS> byKey;   // ordered by (id, kind)
  std::vector<keyS> bySlot;  // the members with an early-bound key, in declared order
  win32::automationObjectC::sharedMembersT dispatch;

  const keyS* find(DISPID id, autoKindE kind) const {
    const auto wanted = std::make_pair(id, static_cast<WORD>(kind));
    // Finds the first key not below (id, kind); it is a match only if both parts are equal, which
    // the return checks.
    const auto found =
        std::lower_bound(byKey.begin(), byKey.end(), wanted,
                         [](const keyS& key, const auto& w) { return std::make_pair(key.id, key.kind) < w; });
    return found != byKey.end() && found->id == id && found->kind == wanted.second ? &*found : nullptr;
  }
  const keyS* findSlot(const IID& iid, int32_t slot) const {
    // Every key in bySlot has a slot, so it is read without a null test.
    for (const keyS& key : bySlot)
      if (key.member->slot->slot == slot && IsEqualIID(key.member->slot->interfaceId, iid)) return &key;
    return nullptr;
  }
};

// Caches by the class's address through a weak pointer: the objects of a class keep its table
// alive, and after the last one has gone the next request builds a new table.
std::shared_ptr<const autoClassTableS> autoControlC::tableOf(const autoClassS& cls) {
  std::weak_ptr<const autoClassTableS>& held = tables_[&cls];
  if (std::shared_ptr<const autoClassTableS> live = held.lock()) return live;
  auto table = std::make_shared<autoClassTableS>();
  table->generated = generatedMembers(cls);
  std::vector<const autoMemberS*> members;
  for (const autoMemberS& member : cls.members) members.push_back(&member);
  for (const autoMemberS& member : table->generated) members.push_back(&member);
  for (const autoMemberS* member : members) {
    table->byKey.push_back(
        {member->id, static_cast<WORD>(member->kind), member, counterOf(cls.name, member->name)});
    if (member->slot) table->bySlot.push_back(table->byKey.back());
    // Dispatch wants one entry per id, so a property's get and put with the same id merge their
    // kinds into one entry, which keeps the name of the first.
    const auto done = std::find_if(table->dispatch.members.begin(), table->dispatch.members.end(),
                                   [&](const auto& entry) { return entry.id == member->id; });
    if (done != table->dispatch.members.end()) {
      done->kinds |= static_cast<WORD>(member->kind);
    } else {
      table->dispatch.members.push_back({member->name, member->id, static_cast<WORD>(member->kind)});
    }
  }
  table->dispatch.index();
  // Stable: of the members of one id and kind, the first declared is found.
  std::stable_sort(table->byKey.begin(), table->byKey.end(), [](const auto& a, const auto& b) {
    return std::make_pair(a.id, a.kind) < std::make_pair(b.id, b.kind);
  });
  held = table;
  return table;
}

// Counts a reference of its own, unlike the adopting form used in create(), which takes over one
// that already exists.
autoRefC::autoRefC(autoObjectC* object) : object_(object) {
  if (object_) object_->addRef();
}

autoRefC::~autoRefC() {
  if (object_) object_->release();
}

// k must be a declared position. run() fills one entry for each before the handler starts, so
// there is no bounds check here.
bool autoCallC::missing(size_t k) const { return isMissing(*arguments_[k]); }

// Keeps one value per position and the last one wins, which lets a scripted outValue rule replace
// what the handler set. Nothing reaches the caller until run() stores the values.
void autoCallC::setOut(size_t k, _variant_t value) {
  for (auto& [position, held] : outs_)
    if (position == k) {
      held = std::move(value);
      return;
    }
  outs_.emplace_back(k, std::move(value));
}

void autoCallC::setResult(autoObjectC* object) {
  // A null object gives a null VT_DISPATCH rather than an empty variant, so the caller still sees
  // an object type.
  result_ = _variant_t(object ? object->dispatch() : static_cast<IDispatch*>(nullptr));
}

autoObjectC::autoObjectC(std::shared_ptr<autoControlC> control, const autoClassS& cls, std::string name)
    : control_(std::move(control)), cls_(cls), name_(std::move(name)) {}

// Children and items may live on through references held elsewhere; clearing their parent keeps
// them from pointing at a destroyed object.
autoObjectC::~autoObjectC() {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  for (auto& [name, child] : children_) child->parent_ = nullptr;
  for (autoRefC& item : items_) item->parent_ = nullptr;
  control_->forget(dispatch_);
}

void autoObjectC::addInterface(const IID& iid) { dispatch_->addInterface(iid); }

void autoObjectC::addView(const IID& iid, std::shared_ptr<IUnknown> view) {
  dispatch_->addInterface(iid, std::move(view));
}

// Gives an empty reference if the control can't start, so callers must test the result.
autoRefC autoObjectC::create(const std::shared_ptr<autoControlC>& control, const autoClassS& cls,
                             std::string name) {
  if (!control->start()) return {};
  std::lock_guard<std::recursive_mutex> guard(control->lock());
  std::shared_ptr<autoObjectC> state(new autoObjectC(control, cls, std::move(name)));
  // The call handler below captures this raw pointer. It stays valid because the dispatch object
  // holds the state from holdState() on.
  autoObjectC* self = state.get();
  state->table_ = control->tableOf(cls);
  // The shared pointer passed here points at the table's dispatch part but shares ownership of the
  // whole table.
  win32::automationObjectC* dispatch =
      win32::automationObjectC::create(std::shared_ptr<const win32::automationObjectC::sharedMembersT>(
                                           state->table_, &state->table_->dispatch),
                                       [self](DISPID id, callS& call) { return self->invoke(id, call); });
  // The core journals the calls itself.
  dispatch->setRecording(false);
  if (!cls.interfaces.empty()) dispatch->setTypeGuid(cls.interfaces.front());
  for (const IID& iid : cls.interfaces) dispatch->addInterface(iid);
  state->dispatch_ = dispatch;
  // Must come before onCreate, so that an object used there can already be found by its dispatch
  // pointer.
  control->remember(static_cast<IDispatch*>(dispatch), self);
  dispatch->holdState(std::move(state));
  autoRefC ref(self, autoRefC::adoptS{});
  if (cls.type) self->setProperty("Type", _variant_t(cls.type->value));
  // addChild() and addItem() set the parent only after create() returns, so parent() is still null
  // inside onCreate.
  if (cls.onCreate) cls.onCreate(*self);
  return ref;
}

// The pointer is borrowed: no reference is added for the caller. It is null for an object the
// control does not know.
autoObjectC* autoObjectC::fromDispatch(const std::shared_ptr<autoControlC>& control, IUnknown* object) {
  std::lock_guard<std::recursive_mutex> guard(control->lock());
  return control->objectOf(object);
}

autoObjectC* autoObjectC::parent() const {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  return parent_;
}

// Keys are compared as numbers given out by the control. An answer equal to the bag's size means
// the key is absent, so callers must test it before indexing.
size_t autoObjectC::bagEntry(std::string_view key, bool make) const {
  const uint32_t number = control_->bagKeyOf(key, make);
  size_t at = 0;
  while (at < bagKeys_.size() && bagKeys_[at] != number) ++at;
  return at;
}

// An absent key reads as an empty variant, just like a stored empty value; hasProperty() tells the
// two apart.
_variant_t autoObjectC::property(std::string_view key) const {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  const size_t at = bagEntry(key, false);
  return at < bagKeys_.size() ? bagValues_[at] : _variant_t();
}

bool autoObjectC::hasProperty(std::string_view key) const {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  return bagEntry(key, false) < bagKeys_.size();
}

void autoObjectC::setProperty(std::string_view key, const _variant_t& value) {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  const size_t at = bagEntry(key, true);
  if (at < bagKeys_.size()) {
    bagValues_[at] = value;
    return;
  }
  // bagKeys_ and bagValues_ run in parallel, so both must grow together.
  bagKeys_.push_back(control_->bagKeyOf(key, true));
  bagValues_.push_back(value);
}

// A child of the same name is replaced. The old one loses its parent and this object's reference,
// and survives only if someone else holds it.
autoObjectC* autoObjectC::addChild(std::string_view name, const autoClassS& cls) {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  autoRefC made = create(control_, cls, name_ + "." + std::string(name));
  if (!made) return nullptr;
  made->parent_ = this;
  for (auto& [key, child] : children_)
    if (key == name) {
      child->parent_ = nullptr;
      child = std::move(made);
      return child.get();
    }
  children_.emplace_back(std::string(name), std::move(made));
  return children_.back().second.get();
}

autoObjectC* autoObjectC::child(std::string_view name) const {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  for (const auto& [key, child] : children_)
    if (key == name) return child.get();
  return nullptr;
}

size_t autoObjectC::count() const {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  return items_.size();
}

// Positions count from 1; 0 or one past the end gives null.
autoObjectC* autoObjectC::item(size_t position) const {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  return position >= 1 && position <= items_.size() ? items_[position - 1].get() : nullptr;
}

autoObjectC* autoObjectC::nextSibling() const {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  if (!parent_) return nullptr;
  const std::vector<autoRefC>& items = parent_->items_;
  // place_ is only a hint, which removals make stale. With A, B, C at 0, 1, 2 and A removed, B
  // still says 1 but finds C there, so the search sets it to 0 and the next sibling is C. A named
  // child is in no item list and gets null.
  if (place_ >= items.size() || items[place_].get() != this) {
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const autoRefC& held) { return held.get() == this; });
    if (found == items.end()) return nullptr;
    place_ = static_cast<size_t>(found - items.begin());
  }
  return place_ + 1 < items.size() ? items[place_ + 1].get() : nullptr;
}

// Compares the "Name" in each item's bag, not its journal name. The first match wins, and items
// whose name isn't a text are passed over.
autoObjectC* autoObjectC::itemNamed(const std::u16string& name) const {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  for (const autoRefC& item : items_) {
    const _variant_t itemName = item->property("Name");
    if (itemName.vt == VT_BSTR && sameText(std::u16string_view(itemName.bstrVal ? itemName.bstrVal : u"",
                                                               SysStringLen(itemName.bstrVal)),
                                           name))
      return item.get();
  }
  return nullptr;
}

autoObjectC* autoObjectC::addItem(const autoClassS& cls, std::string name) {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  // An unnamed item is called after its position: the third one of "app.parts" becomes
  // "app.parts.3". A given name is used as it stands, without the prefix.
  if (name.empty()) name = name_ + "." + std::to_string(items_.size() + 1);
  autoRefC made = create(control_, cls, std::move(name));
  if (!made) return nullptr;
  made->parent_ = this;
  // Taken before the push, when the size is the new item's index.
  made->place_ = items_.size();
  items_.push_back(std::move(made));
  return items_.back().get();
}

// After true the item may already be destroyed, unless the caller holds a reference of its own.
bool autoObjectC::removeItem(autoObjectC* item) {
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  const auto found =
      std::find_if(items_.begin(), items_.end(), [&](const autoRefC& held) { return held.get() == item; });
  if (found == items_.end()) return false;
  item->parent_ = nullptr;
  // The reference goes after the list no longer holds it: its release may run a destructor.
  autoRefC dropped = std::move(*found);
  items_.erase(found);
  return true;
}

HRESULT autoObjectC::invoke(DISPID id, callS& call) {
  // A handler may drop the last other reference (a document that closes itself).
  const autoRefC alive(this);
  // Declared after alive, so the lock is released before that reference goes and perhaps takes the
  // object with it.
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  const autoClassTableS::keyS* key = nullptr;
  // Callers may set the method and get flags together; a method of that id is then preferred to a
  // property.
  for (const autoKindE kind : {autoKindE::method, autoKindE::get, autoKindE::put}) {
    if (!(call.flags & static_cast<WORD>(kind))) continue;
    key = table_->find(id, kind);
    if (key) break;
  }
  if (!key) return DISP_E_MEMBERNOTFOUND;
  return run(*key, call, false);
}

HRESULT autoObjectC::invokeSlot(const IID& iid, int32_t slot, const std::vector<VARIANT>& arguments,
                                VARIANT* result) {
  const autoRefC alive(this);
  std::lock_guard<std::recursive_mutex> guard(control_->lock());
  const autoClassTableS::keyS* key = table_->findSlot(iid, slot);
  if (!key) return E_NOTIMPL;
  // The two trailing nulls mean that an early-bound call reports its failure by status alone,
  // without argument position or error texts.
  callS call{static_cast<WORD>(key->member->kind), {}, nullptr, result, nullptr, nullptr};
  for (const VARIANT& value : arguments) call.arguments.push_back(&value);
  // An early-bound put passes the new value as its last argument, while run() expects it apart
  // from the others.
  if (key->member->kind == autoKindE::put && !call.arguments.empty()) {
    call.putValue = call.arguments.back();
    call.arguments.pop_back();
  }
  return run(*key, call, true);
}

HRESULT autoObjectC::run(const autoClassKeyS& key, callS& call, bool early) {
  const autoMemberS* member = key.member;

  // The caller's arguments in declared order; a put's value stands for the last declared one.
  std::vector<const VARIANT*> given = call.arguments;
  const size_t declared = member->arguments.size();
  const bool put = member->kind == autoKindE::put;
  const UINT callerCount = static_cast<UINT>(given.size() + (call.putValue ? 1 : 0));
  // A null store means that this call isn't journaled, and every journal step below is skipped.
  IMetaTreeApi* store = control_->journals(cls_.name, member->name) ? control_->store() : nullptr;
  const objectNameT nameOf = [this](IUnknown* object) {
    const autoObjectC* known = control_->objectOf(object);
    return known ? known->name_ : std::string();
  };
  metaTreePtrT args = nullptr;
  if (store) {
    // Written before the handler runs, so the journal shows what the caller sent even if a
    // by-reference argument changes later.
    args = element(*store, "ARGS");
    for (const VARIANT* value : given) {
      const bool hidden = member->secret && (value->vt & ~VT_BYREF) == VT_BSTR;
      (void)store->appendChild(hidden ? textNode(*store, "***") : valueNode(*store, *value, nameOf), args);
    }
    if (call.putValue) (void)store->appendChild(valueNode(*store, *call.putValue, nameOf), args);
  }

  autoCallC checked(*this, *member);
  checked.argumentError_ = call.argumentError;
  checked.exception_ = call.exception;
  // A null slot stands for an argument the caller left out.
  std::vector<const VARIANT*> slots(declared, nullptr);
  std::vector<UINT> positions(declared, 0);
  HRESULT status = S_OK;
  // A put needs its value and takes at most one argument less besides: with an index and a value
  // declared, one plain argument and putValue.
  if (put ? (declared == 0 || given.size() > declared - 1 || !call.putValue) : given.size() > declared) {
    status = DISP_E_BADPARAMCOUNT;
  } else {
    for (size_t k = 0; k < given.size(); ++k) {
      slots[k] = given[k];
      // IDispatch numbers arguments from the last to the first: of three arguments, the first (k =
      // 0) is at position 2.
      positions[k] = static_cast<UINT>(callerCount - 1 - k);
    }
    if (put) slots[declared - 1] = call.putValue;  // rgvarg[0]
    for (size_t k = 0; k < std::min(member->required, declared); ++k)
      if (!slots[k]) status = DISP_E_BADPARAMCOUNT;
  }
  // Sized in full beforehand, because arguments_ keeps pointers to its elements.
  std::vector<_variant_t> coerced(declared);
  const _variant_t missing = missingValue();
  for (size_t k = 0; k < declared && SUCCEEDED(status); ++k) {
    const VARTYPE type = member->arguments[k];
    const VARIANT* value = slots[k];
    // Keeps the argument as the caller passed it, before any conversion, for handlers that need
    // its original type.
    checked.sent_.push_back(value ? value : &missing);
    if (!value || (isMissing(*value) && k >= member->required)) {
      checked.arguments_.push_back(&missing);
      continue;
    }
    // No conversion here: an out value is written back through this very reference, so its type
    // must match exactly.
    if (byReference(type)) {
      if (value->vt != type) status = DISP_E_TYPEMISMATCH;
      checked.arguments_.push_back(value);
    } else if (isMissing(*value)) {
      // The caller explicitly marked a required argument as missing, which is a different fault
      // from passing too few.
      status = DISP_E_PARAMNOTOPTIONAL;
    } else {
      status = copyDereferenced(&coerced[k], *value);
      // Checked before the conversion, which would hide the difference: an exact member refuses a
      // VT_I2 for a VT_I4, any other has it converted.
      if (SUCCEEDED(status) && member->exact && type != VT_VARIANT && coerced[k].vt != type)
        status = DISP_E_TYPEMISMATCH;
      if (SUCCEEDED(status) && type != VT_VARIANT)
        status = VariantChangeType(&coerced[k], &coerced[k], 0, type);
      // A value that is no by-reference one but fails to be read is the caller's type fault.
      if (status == DISP_E_BADVARTYPE || status == E_INVALIDARG) status = DISP_E_TYPEMISMATCH;
      checked.arguments_.push_back(&coerced[k]);
    }
    // The loop stops at the first failure, so this names the first bad argument: the second of
    // three gives 1.
    if (FAILED(status) && call.argumentError) *call.argumentError = positions[k];
  }

  checked.positions_ = positions;
  if (SUCCEEDED(status)) {
    const std::vector<const autoRuleS*> rules = control_->rulesFor(key.counter, cls_.name, member->name);
    // Failing rules are applied first, so the handler doesn't run and the object keeps its state.
    for (const autoRuleS* rule : rules)
      if (rule->action == autoRuleS::fail) {
        status = rule->status;
        checked.errorDescription_ = rule->description;
        checked.errorSource_ = rule->source;
      }
    if (SUCCEEDED(status)) {
      try {
        // A member without a handler succeeds with an empty result.
        status = member->handler ? member->handler(checked) : S_OK;
      } catch (...) {
        // args isn't part of a journal entry yet, so it has to be released here; a call that
        // throws leaves no entry.
        if (args) (void)store->releaseNode(args);
        throw;
      }
    }
    // The other rules come after the handler, so that they override what it answered.
    for (const autoRuleS* rule : rules) {
      if (FAILED(status)) break;
      switch (rule->action) {
        case autoRuleS::falseOk:
          // S_FALSE still counts as success, so later rules apply and the result and out values
          // are delivered.
          status = S_FALSE;
          break;
        case autoRuleS::nullResult:
          // An object result becomes a null object and keeps an object type; any other result
          // becomes empty.
          if (checked.result_.vt == VT_DISPATCH || checked.result_.vt == VT_UNKNOWN) {
            checked.result_ = _variant_t(static_cast<IDispatch*>(nullptr));
          } else {
            checked.result_.Clear();
          }
          break;
        case autoRuleS::outValue:
          checked.setOut(rule->argument, rule->value);
          break;
        case autoRuleS::result:
          checked.result_ = rule->value;
          break;
        case autoRuleS::fail:
          break;
      }
    }
    if (SUCCEEDED(status)) {
      for (const auto& [k, value] : checked.outs_) {
        // Out values for undeclared, omitted or by-value arguments are dropped silently.
        if (k >= declared || !slots[k] || !byReference(member->arguments[k])) continue;
        const HRESULT stored = storeThroughReference(*slots[k], value);
        // A value that can't be stored fails the whole call, though the remaining ones are still
        // tried.
        if (FAILED(stored)) status = stored;
      }
    }
  }

  if (store) {
    metaTreePtrT entry = element(*store, "CALL");
    (void)store->appendChild(element(*store, "OBJECT", textNode(*store, name_)), entry);
    (void)store->appendChild(element(*store, "CLASS", textNode(*store, cls_.name)), entry);
    (void)store->appendChild(
        element(*store, "MEMBER", textNode(*store, _bstr_t(member->name.c_str()).toUtf8())), entry);
    metaTreePtrT kind = nullptr;
    (void)store->newKeyNode(kindKey(member->kind), &kind);
    (void)store->appendChild(element(*store, "KIND", kind), entry);
    if (early) {
      (void)store->appendChild(
          element(*store, "INTERFACE", textNode(*store, iidText(member->slot->interfaceId))), entry);
      metaTreePtrT slot = nullptr;
      (void)store->newIntNode(member->slot->slot, &slot);
      (void)store->appendChild(element(*store, "SLOT", slot), entry);
    }
    (void)store->appendChild(args, entry);
    // Runs after the out values were stored, so this part shows what the caller finds in its
    // variables.
    if (std::any_of(member->arguments.begin(), member->arguments.end(), byReference)) {
      metaTreePtrT outs = element(*store, "OUT");
      for (size_t k = 0; k < declared; ++k)
        if (byReference(member->arguments[k]) && slots[k] && byReference(slots[k]->vt))
          (void)store->appendChild(valueNode(*store, *slots[k], nameOf), outs);
      (void)store->appendChild(outs, entry);
    }
    metaTreePtrT code = nullptr;
    (void)store->newIntNode(status, &code);
    (void)store->appendChild(element(*store, "STATUS", code), entry);
    if (SUCCEEDED(status))
      (void)store->appendChild(element(*store, "RESULT", valueNode(*store, checked.result_, nameOf)), entry);
    control_->record(entry);
  }
  // Must follow the journaling, since Detach() empties result_. The caller's variant has to be
  // initialized, as it is cleared first.
  if (SUCCEEDED(status) && call.result) {
    VariantClear(call.result);
    *call.result = checked.result_.Detach();
  }
  // Only a failure with a text becomes DISP_E_EXCEPTION, with the real status in the record; the
  // journal above keeps the real status.
  if (FAILED(status) && call.exception &&
      (!checked.errorDescription_.empty() || !checked.errorSource_.empty()))
    return reportFailure(*call.exception, status, checked.errorDescription_, checked.errorSource_);
  return status;
}

// Meant to be returned straight from a handler. The texts reach the caller only if the status is a
// failure and the caller passed an exception record.
HRESULT autoCallC::fail(HRESULT status, std::u16string description, std::u16string source) {
  errorDescription_ = std::move(description);
  errorSource_ = std::move(source);
  return status;
}

}  // namespace cadauto
