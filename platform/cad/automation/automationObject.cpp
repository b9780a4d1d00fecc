/*
 * Implements a COM automation object whose members are set up at run time, and a class factory
 * that hands such objects out. A client turns a name into an id with GetIDsOfNames and calls it
 * through Invoke, which journals the call, plays out any rejections asked for, finds the member
 * and passes the arguments in call order to its handler or to the shared table's dispatcher. One
 * mutex guards the object's tables, values and journal; it is not recursive, so it is released
 * before the message filter or a handler runs. Type information objects keep their owner alive by
 * a reference.
 */
#include "cad/automation/automationObject.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "win32/comObjectHelp.h"

namespace win32 {

namespace {

// Folds A to Z only; other letters must match exactly.
char16_t lowerUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The test of b[k] stops at the end of a shorter b before anything beyond it is read, and the last
// line refuses a longer one: "Add" does not match "Address".
bool sameName(const std::u16string& a, const OLECHAR* b) {
  size_t k = 0;
  for (; k < a.size(); ++k)
    if (!b[k] || lowerUnit(a[k]) != lowerUnit(b[k])) return false;
  return b[k] == 0;
}

// Works on a converted copy, so the argument itself stays unchanged; a value with no text form is
// journalled as "?". The length comes from the BSTR, which keeps embedded zeros and gives 0 for a
// null one.
std::u16string textOf(const VARIANT& value) {
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return u"?";
  std::u16string out(text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal));
  VariantClear(&text);
  return out;
}

// The wait before a retry: what the filter answered, capped by QUIL_COM_RETRY_WAIT when set.
DWORD retryWait(DWORD answered) {
  // The setting can only shorten a wait: with 500 answered, "10" gives 10 and "2000" gives 500. An
  // unset or empty setting, or one with trailing text such as "10ms", leaves the answer as it is.
  const char* setting = std::getenv("QUIL_COM_RETRY_WAIT");
  if (!setting || !*setting) return answered;
  char* end = nullptr;
  const unsigned long cap = std::strtoul(setting, &end, 10);
  if (*end != 0) return answered;
  return cap < answered ? static_cast<DWORD>(cap) : answered;
}

}  // namespace

// Type information of an automation object: its attributes carry the object's type GUID. Holds a
// reference to the object, which counts what is handed out.
class automationObjectC::typeInfoC final : public ITypeInfo {
 public:
  // typeInfoLive_ counts type information objects and the attribute blocks they handed out
  // together, so it returns to its old value only when both kinds have been given back.
  explicit typeInfoC(automationObjectC* owner) : owner_(owner) {
    owner_->AddRef();
    __atomic_add_fetch(&owner_->typeInfoLive_, 1, __ATOMIC_ACQ_REL);
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return queryOneInterface<ITypeInfo>(this, iid, IID_ITypeInfo, object);
  }
  ULONG AddRef() override { return static_cast<ULONG>(addReference(count_)); }
  ULONG Release() override {
    const LONG left = dropReference(count_);
    if (left == 0) {
      // The counter lives in the owner, so it is lowered before the owner's reference is dropped,
      // which may delete the owner.
      __atomic_sub_fetch(&owner_->typeInfoLive_, 1, __ATOMIC_ACQ_REL);
      owner_->Release();
      delete this;
    }
    return static_cast<ULONG>(left);
  }
  // The caller owns the block until it hands it to ReleaseTypeAttr, which deletes it and lowers
  // the live count again. The member count is the object's own members plus those of the shared
  // table.
  HRESULT GetTypeAttr(TYPEATTR** attributes) override {
    if (!attributes) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(owner_->lock_);
    const size_t members = owner_->members_.size() + (owner_->shared_ ? owner_->shared_->members.size() : 0);
    *attributes = new TYPEATTR{owner_->typeGuid_, 0, static_cast<WORD>(members)};
    __atomic_add_fetch(&owner_->typeInfoLive_, 1, __ATOMIC_ACQ_REL);
    return S_OK;
  }
  void ReleaseTypeAttr(TYPEATTR* attributes) override {
    if (!attributes) return;
    delete attributes;
    __atomic_sub_fetch(&owner_->typeInfoLive_, 1, __ATOMIC_ACQ_REL);
  }

 private:
  // Private, so that the object can end only through Release.
  ~typeInfoC() = default;
  automationObjectC* owner_;
  // Starts at 1, the reference that GetTypeInfo hands to its caller.
  LONG count_ = 1;
};

// Sorts positions instead of the members, whose order stays as given: ids 30, 10, 20 give byId 1,
// 2, 0. It must run after the last change to members and before find, which relies on this order.
// The stable sort keeps members of equal id in table order, so find answers the first of them.
void automationObjectC::sharedMembersT::index() {
  byId.resize(members.size());
  for (size_t k = 0; k < members.size(); ++k) byId[k] = k;
  std::stable_sort(byId.begin(), byId.end(),
                   [&](size_t a, size_t b) { return members[a].id < members[b].id; });
}

const automationObjectC::sharedMemberS* automationObjectC::sharedMembersT::find(DISPID id) const {
  // Binary search for the first id not below the wanted one; that may be a larger id or the end,
  // hence the check that follows. The pointer answered points into members and lasts as long as
  // that table does.
  const auto found = std::lower_bound(byId.begin(), byId.end(), id,
                                      [&](size_t at, DISPID wanted) { return members[at].id < wanted; });
  return found != byId.end() && members[*found].id == id ? &members[*found] : nullptr;
}

automationObjectC* automationObjectC::create() { return new automationObjectC(); }

// Objects made this way can share one constant member table, and a single dispatcher receives the
// member's id instead of each member having its own handler.
automationObjectC* automationObjectC::create(std::shared_ptr<const sharedMembersT> shared,
                                             dispatcherT dispatcher) {
  automationObjectC* made = new automationObjectC();
  made->shared_ = std::move(shared);
  made->dispatcher_ = std::move(dispatcher);
  return made;
}

// Duplicates are not refused. For equal names GetIDsOfNames answers the member added last; for
// equal ids memberOf takes the one added first.
void automationObjectC::addMember(const std::u16string& name, DISPID id, WORD kinds, handlerT handler) {
  std::lock_guard<std::mutex> guard(lock_);
  members_.push_back({name, id, kinds, std::move(handler)});
}

// The value is stored in a block of its own because addMember takes the same lock again.
void automationObjectC::addProperty(const std::u16string& name, DISPID id, const _variant_t& initial) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    values_.emplace_back(id, initial);
  }
  // The handler takes the lock itself, which works because Invoke calls it with the lock released.
  // A put replaces the stored value by a copy, a get copies it out, and a get by a caller who
  // wants no result still succeeds.
  addMember(name, id, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, [this, id](callS& call) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& [key, value] : values_) {
      if (key != id) continue;
      if (call.flags & DISPATCH_PROPERTYPUT) return VariantCopy(&value, call.putValue);
      return call.result ? VariantCopy(call.result, &value) : S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  });
}

// The function is asked again on every get and runs without the lock, so it may use methods of the
// object that take it. What the result held is cleared first, then the new value moves in by
// Detach without another copy.
void automationObjectC::addGetter(const std::u16string& name, DISPID id, std::function<_variant_t()> value) {
  addMember(name, id, DISPATCH_PROPERTYGET, [value = std::move(value)](callS& call) {
    _variant_t current = value();
    if (call.result) {
      VariantClear(call.result);
      *call.result = current.Detach();
    }
    return S_OK;
  });
}

// Answers a copy, or an empty value for an id that addProperty never stored.
_variant_t automationObjectC::propertyValue(DISPID id) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& [key, value] : values_)
    if (key == id) return value;
  return _variant_t();
}

// The count is of attempts, not of calls: each retry of one call uses up one rejection too.
void automationObjectC::rejectCalls(int count, DWORD rejectType) {
  std::lock_guard<std::mutex> guard(lock_);
  rejections_ = count;
  rejectType_ = rejectType;
}

void automationObjectC::setTypeGuid(const GUID& guid) {
  std::lock_guard<std::mutex> guard(lock_);
  typeGuid_ = guid;
  hasTypeGuid_ = true;
}

// A copy, so the caller can walk it while further calls are being recorded.
std::vector<automationObjectC::recordS> automationObjectC::journal() const {
  std::lock_guard<std::mutex> guard(lock_);
  return journal_;
}

std::vector<std::pair<std::u16string, LCID>> automationObjectC::lookups() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lookups_;
}

// The object answers this interface with its own IDispatch pointer, so it suits interfaces that
// are called through IDispatch alone.
void automationObjectC::addInterface(const IID& iid) {
  std::lock_guard<std::mutex> guard(lock_);
  interfaces_.push_back(iid);
}

// The object shares ownership of the view and so keeps it alive while references to it are out.
void automationObjectC::addInterface(const IID& iid, std::shared_ptr<IUnknown> view) {
  std::lock_guard<std::mutex> guard(lock_);
  views_.emplace_back(iid, std::move(view));
}

void automationObjectC::setRecording(bool on) {
  std::lock_guard<std::mutex> guard(lock_);
  recording_ = on;
}

// Keeps the state alive until the object ends or another state replaces it.
void automationObjectC::holdState(std::shared_ptr<void> state) {
  std::lock_guard<std::mutex> guard(lock_);
  state_ = std::move(state);
}

HRESULT automationObjectC::QueryInterface(REFIID iid, void** object) {
  if (object) {
    std::lock_guard<std::mutex> guard(lock_);
    // A view answers its interface, also one the object answers itself (its type GUID).
    for (const auto& [own, view] : views_)
      if (IsEqualIID(iid, own)) {
        *object = view.get();
        // The reference is counted on the object, not on the view, so the counts balance only if
        // the view passes its Release on to the object.
        AddRef();
        return S_OK;
      }
    for (const IID& own : interfaces_)
      if (IsEqualIID(iid, own)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
      }
  }
  return queryOneInterface<IDispatch>(this, iid, IID_IDispatch, object);
}

ULONG automationObjectC::AddRef() { return static_cast<ULONG>(addReference(count_)); }

ULONG automationObjectC::Release() {
  // The count is kept in a local because the object may be gone by the time it is returned.
  const LONG left = dropReference(count_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT automationObjectC::GetTypeInfoCount(UINT* count) {
  if (!count) return E_INVALIDARG;
  std::lock_guard<std::mutex> guard(lock_);
  *count = hasTypeGuid_ ? 1 : 0;
  return S_OK;
}

// An object without a type GUID answers E_NOTIMPL for any index, in line with the count of 0 from
// GetTypeInfoCount; otherwise index 0 is the only one there is.
HRESULT automationObjectC::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (!info) return E_INVALIDARG;
  *info = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!hasTypeGuid_) return E_NOTIMPL;
  }
  if (index != 0) return DISP_E_BADINDEX;
  *info = new typeInfoC(this);
  return S_OK;
}

// Fills in every id, also on failure: a known member name followed by an argument name gives the
// member's id in ids[0], DISPID_UNKNOWN in ids[1], and DISP_E_UNKNOWNNAME as the answer.
HRESULT automationObjectC::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  std::lock_guard<std::mutex> guard(lock_);
  if (recording_) lookups_.emplace_back(names[0] ? std::u16string(names[0]) : std::u16string(), locale);
  HRESULT answer = S_OK;
  for (UINT k = 0; k < count; ++k) {
    ids[k] = DISPID_UNKNOWN;
    // Only the member name is looked up; further names (of arguments) are not known.
    if (k == 0 && names[0]) {
      if (shared_)
        for (const sharedMemberS& member : shared_->members)
          if (sameName(member.name, names[0])) ids[0] = member.id;
      // Searched after the shared table, so a member of the object's own wins over a shared one of
      // the same name.
      for (const memberS& member : members_)
        if (sameName(member.name, names[0])) ids[0] = member.id;
    }
    if (ids[k] == DISPID_UNKNOWN) answer = DISP_E_UNKNOWNNAME;
  }
  return answer;
}

// The caller must hold the lock. By id the shared table comes first. The handler is copied out,
// because the member list may grow and move once the lock is released.
bool automationObjectC::memberOf(DISPID id, handlerT* handler, const sharedMemberS** shared,
                                 WORD* kinds) const {
  if (const sharedMemberS* found = shared_ ? shared_->find(id) : nullptr) {
    *shared = found;
    *kinds = found->kinds;
    return true;
  }
  for (const memberS& member : members_)
    if (member.id == id) {
      *handler = member.handler;
      *kinds = member.kinds;
      return true;
    }
  return false;
}

// Plays the part of a busy server: each attempt uses up one rejection and asks the message filter
// what to do. With three rejections and answers 50, 200 and -1, it retries at once, sleeps, then
// gives up with all three answers noted.
bool automationObjectC::passRejections(std::vector<DWORD>& answers) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    DWORD rejectType = SERVERCALL_RETRYLATER;
    {
      // Held only for the counter, so other threads can use the object while the filter decides or
      // this thread sleeps.
      std::lock_guard<std::mutex> guard(lock_);
      if (rejections_ <= 0) return true;
      --rejections_;
      rejectType = rejectType_;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const DWORD wait = QuilComRetryRejectedCall(static_cast<DWORD>(elapsed.count()), rejectType);
    answers.push_back(wait);
    // The filter's answer for cancelling the call; it is already in the list, so the journal shows
    // it.
    if (wait == static_cast<DWORD>(-1)) return false;
    // As COM does: an answer below 100 ms retries at once.
    if (wait >= 100) std::this_thread::sleep_for(std::chrono::milliseconds(retryWait(wait)));
  }
}

HRESULT automationObjectC::Invoke(DISPID member, REFIID, LCID locale, WORD flags, DISPPARAMS* arguments,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  if (!arguments) return E_INVALIDARG;
  // Checked before anything is recorded, as the loops below index both arrays by these counts.
  if (arguments->cNamedArgs > arguments->cArgs || (arguments->cArgs && !arguments->rgvarg) ||
      (arguments->cNamedArgs && !arguments->rgdispidNamedArgs))
    return E_INVALIDARG;
  {
    bool recording = true;
    {
      // Read once, so that a change of setRecording during the wait cannot leave a half-filled
      // entry.
      std::lock_guard<std::mutex> guard(lock_);
      recording = recording_;
    }
    recordS record{member, flags, locale, arguments->cArgs, {}, {}, {}};
    if (recording) {
      for (UINT k = 0; k < arguments->cNamedArgs; ++k)
        record.namedArguments.push_back(arguments->rgdispidNamedArgs[k]);
      // Runs from the back to get call order and stops at the named arguments, so a put value
      // leaves its id in the record but no text. The texts are taken now, before a handler can
      // change what an argument refers to.
      for (UINT k = arguments->cArgs; k-- > arguments->cNamedArgs;)
        record.argumentTexts.push_back(textOf(arguments->rgvarg[k]));
    }
    const bool taken = passRejections(record.filterAnswers);
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Written after the rejections, so that it carries the filter's answers, and before the
      // handler, so that calls made from within the handler follow it. A call that was given up is
      // journalled too.
      if (recording) journal_.push_back(std::move(record));
    }
    if (!taken) return RPC_E_CALL_REJECTED;
  }
  handlerT handler;
  const sharedMemberS* shared = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    WORD kinds = 0;
    // One common flag is enough: a call flagged as both method and property get reaches a member
    // of either kind.
    if (!memberOf(member, &handler, &shared, &kinds) || !(kinds & flags)) return DISP_E_MEMBERNOTFOUND;
  }
  callS call{flags, {}, nullptr, result, exception, argumentError};
  const UINT positional = arguments->cArgs;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    // A put must name exactly one argument, the new value; further unnamed arguments, such as an
    // index, may follow it in the array.
    if (arguments->cNamedArgs != 1 || arguments->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
      if (argumentError) *argumentError = 0;
      return DISP_E_PARAMNOTOPTIONAL;
    }
    call.putValue = &arguments->rgvarg[0];
    // Puts by reference are folded into plain puts, so a handler has one flag to test.
    call.flags = DISPATCH_PROPERTYPUT;
  } else if (arguments->cNamedArgs) {
    return DISP_E_PARAMNOTFOUND;
  }
  // rgvarg holds the last argument first; the named put value is rgvarg[0].
  const UINT first = arguments->cNamedArgs;
  // For a put with two indices rgvarg is {value, second, first}; k runs 2, 1 and gives first,
  // second. The pointers lead into the caller's array and hold only during the call.
  for (UINT k = positional; k-- > first;) call.arguments.push_back(&arguments->rgvarg[k]);
  // Runs without the lock, so a handler may call back into this object.
  return shared ? dispatcher_(shared->id, call) : handler(call);
}

automationFactoryC* automationFactoryC::create(makeT make) { return new automationFactoryC(std::move(make)); }

HRESULT automationFactoryC::QueryInterface(REFIID iid, void** object) {
  return queryOneInterface<IClassFactory>(this, iid, IID_IClassFactory, object);
}

ULONG automationFactoryC::AddRef() { return static_cast<ULONG>(addReference(count_)); }

ULONG automationFactoryC::Release() {
  const LONG left = dropReference(count_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT automationFactoryC::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Every request makes a new object. Dropping the maker's reference after QueryInterface leaves
  // the caller's as the only one this method adds, and lets go of the object when the interface
  // was refused.
  automationObjectC* made = make_();
  if (!made) return E_OUTOFMEMORY;
  const HRESULT answer = made->QueryInterface(iid, object);
  made->Release();
  return answer;
}

// Locks are accepted but not counted; the factory lives by its references alone.
HRESULT automationFactoryC::LockServer(BOOL) { return S_OK; }

}  // namespace win32
