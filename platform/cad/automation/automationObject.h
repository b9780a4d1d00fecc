// Automation objects described by a member table: an IDispatch whose members are found by name
// (without regard to case) and called by dispatch id, with the argument order, named property-put
// argument and status values of COM. For tests, and for the stand-ins of automation servers.
//
// A member answers the call kinds it was given (DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT);
// another kind or an unknown id answers DISP_E_MEMBERNOTFOUND, a property put without exactly the
// named argument DISPID_PROPERTYPUT answers DISP_E_PARAMNOTOPTIONAL. Exceptions a handler throws
// leave Invoke, as they would leave a faulty server. Every call is recorded, unless recording is
// switched off (setRecording).
//
// QueryInterface answers IUnknown, IDispatch and the interfaces added by addInterface (dual
// interfaces: each is the object itself, or the view given for it); E_NOINTERFACE for any other.
//
// A busy server is simulated by rejecting calls (rejectCalls): as COM does, the calling thread's
// message filter is asked what to do (objbase.h). A wait it answers of 100 ms or more is waited
// out before the retry; the setting QUIL_COM_RETRY_WAIT (milliseconds, read at each retry) caps
// that wait, so tests need not wait the seconds a filter asks for.
//
// The object is reference counted (created with one reference, deleted at the last Release); its
// table is set up before it is handed out. Calls may come from any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/comutil.h"

namespace win32 {

class automationObjectC final : public IDispatch {
 public:
  // One call as a handler sees it.
  struct callS {
    WORD flags;
    // The positional arguments in call order (argument 0 first); the put value is not among them.
    std::vector<const VARIANT*> arguments;
    // The value of a property put, or null.
    const VARIANT* putValue;
    // Where the result goes; may be null.
    VARIANT* result;
    EXCEPINFO* exception;
    // The caller's puArgErr (may be null): where a failing handler names the argument at fault,
    // as an index into the caller's rgvarg.
    UINT* argumentError;
  };
  using handlerT = std::function<HRESULT(callS& call)>;

  // What the journal keeps of a call that reached Invoke.
  struct recordS {
    DISPID member;
    WORD flags;
    LCID locale;
    UINT argumentCount;
    std::vector<DISPID> namedArguments;
    // The positional arguments converted to text (VariantChangeType to VT_BSTR, "?" when that fails).
    std::vector<std::u16string> argumentTexts;
    // What the caller's message filter answered for each rejection of the call (the wait before
    // the retry, or (DWORD)-1 for a cancelled call).
    std::vector<DWORD> filterAnswers;
  };

  // A member table that objects of one kind share: each member's name, id and call kinds, made
  // once for all of them.
  struct sharedMemberS {
    std::u16string name;
    DISPID id;
    WORD kinds;
  };
  struct sharedMembersT {
    std::vector<sharedMemberS> members;  // in the order they were declared
    std::vector<size_t> byId;            // their positions, ordered by id
    // Orders byId; called once the members are complete.
    void index();
    // The member of the id, or null.
    const sharedMemberS* find(DISPID id) const;
  };
  // Calls of a shared member: its id and the call.
  using dispatcherT = std::function<HRESULT(DISPID id, callS& call)>;

  // A new object holding one reference for the caller.
  static automationObjectC* create();
  // The same with the shared members, which come before any added by addMember and whose calls go
  // to dispatcher.
  static automationObjectC* create(std::shared_ptr<const sharedMembersT> shared, dispatcherT dispatcher);

  void addMember(const std::u16string& name, DISPID id, WORD kinds, handlerT handler);
  // A property with a stored value: get answers a copy, put replaces it.
  void addProperty(const std::u16string& name, DISPID id, const _variant_t& initial);
  // A read-only property whose value is computed at each get.
  void addGetter(const std::u16string& name, DISPID id, std::function<_variant_t()> value);
  // The stored value of a property added by addProperty (empty for any other id).
  _variant_t propertyValue(DISPID id) const;

  // The next count attempts of calls are rejected as by a busy server, with the reject type
  // SERVERCALL_RETRYLATER or SERVERCALL_REJECTED: the calling thread's message filter decides
  // whether each is retried (after the time it answers) or cancelled (RPC_E_CALL_REJECTED).
  void rejectCalls(int count, DWORD rejectType = SERVERCALL_RETRYLATER);
  // Gives the object type information (GetTypeInfoCount 1) whose attributes carry the GUID.
  void setTypeGuid(const GUID& guid);
  // One more interface that QueryInterface answers with the object itself.
  void addInterface(const IID& iid);
  // One more interface that QueryInterface answers with view, an interface of operations beyond
  // IDispatch's whose AddRef and Release are the object's; the object keeps it until it is deleted.
  // A view answers its interface before the object itself would (for its type GUID).
  void addInterface(const IID& iid, std::shared_ptr<IUnknown> view);
  // Whether calls and name look-ups are kept for journal() and lookups() (on at creation).
  void setRecording(bool on);
  // Something the object keeps alive until it is deleted (after its last Release), such as the
  // state its handlers work on.
  void holdState(std::shared_ptr<void> state);
  // Type information objects and type attributes handed out and not yet released.
  LONG liveTypeInformation() const { return __atomic_load_n(&typeInfoLive_, __ATOMIC_ACQUIRE); }

  std::vector<recordS> journal() const;
  // Name look-ups that reached GetIDsOfNames, as (name, locale).
  std::vector<std::pair<std::u16string, LCID>> lookups() const;
  LONG references() const { return __atomic_load_n(&count_, __ATOMIC_ACQUIRE); }

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* arguments,
                 VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

 private:
  struct memberS {
    std::u16string name;
    DISPID id;
    WORD kinds;
    handlerT handler;
  };
  automationObjectC() = default;
  ~automationObjectC() = default;
  // The handler and call kinds of the member of the id: a shared one first; false when none has it.
  bool memberOf(DISPID id, handlerT* handler, const sharedMemberS** shared, WORD* kinds) const;
  // Waits out the rejections still due, recording the filter's answers; false when the caller's
  // filter cancels the call.
  bool passRejections(std::vector<DWORD>& answers);
  class typeInfoC;

  LONG count_ = 1;
  mutable std::mutex lock_;
  std::shared_ptr<const sharedMembersT> shared_;
  dispatcherT dispatcher_;
  std::vector<memberS> members_;
  std::vector<std::pair<DISPID, _variant_t>> values_;
  std::vector<recordS> journal_;
  std::vector<std::pair<std::u16string, LCID>> lookups_;
  int rejections_ = 0;
  DWORD rejectType_ = SERVERCALL_RETRYLATER;
  bool hasTypeGuid_ = false;
  GUID typeGuid_{};
  LONG typeInfoLive_ = 0;
  std::vector<IID> interfaces_;
  std::vector<std::pair<IID, std::shared_ptr<IUnknown>>> views_;
  bool recording_ = true;
  std::shared_ptr<void> state_;
};

// A class object for CoRegisterClassObject that makes its objects through a function (which answers
// a new object with one reference). Reference counted like the objects; counts its live references.
class automationFactoryC final : public IClassFactory {
 public:
  using makeT = std::function<automationObjectC*()>;
  // A new class object holding one reference for the caller.
  static automationFactoryC* create(makeT make);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // CLASS_E_NOAGGREGATION for an outer object.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;
  LONG references() const { return __atomic_load_n(&count_, __ATOMIC_ACQUIRE); }

 private:
  explicit automationFactoryC(makeT make) : make_(std::move(make)) {}
  ~automationFactoryC() = default;

  LONG count_ = 1;
  makeT make_;
};

}  // namespace win32
