#include "QuilCadWin/messageFilter.h"

namespace QuilCadWin {

IMessageFilterImpl::IMessageFilterImpl() {
  // Without COM on the thread nothing is installed and nothing is kept.
  (void)CoRegisterMessageFilter(this, &previous_);
}

IMessageFilterImpl::~IMessageFilterImpl() {
  IMessageFilter* replaced = nullptr;
  // The thread's registration takes its own reference to the previous filter; the one kept here
  // and the one handed back for this filter are given up.
  (void)CoRegisterMessageFilter(previous_, &replaced);
  if (replaced) replaced->Release();
  if (previous_) previous_->Release();
}

HRESULT IMessageFilterImpl::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMessageFilter)) {
    *object = static_cast<IMessageFilter*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG IMessageFilterImpl::AddRef() {
  return static_cast<ULONG>(__atomic_add_fetch(&count_, 1, __ATOMIC_ACQ_REL));
}

ULONG IMessageFilterImpl::Release() {
  return static_cast<ULONG>(__atomic_sub_fetch(&count_, 1, __ATOMIC_ACQ_REL));
}

DWORD IMessageFilterImpl::HandleInComingCall(DWORD, HTASK, DWORD, INTERFACEINFO*) {
  return SERVERCALL_ISHANDLED;
}

DWORD IMessageFilterImpl::RetryRejectedCall(HTASK, DWORD, DWORD rejectType) {
  return rejectType == SERVERCALL_REJECTED ? static_cast<DWORD>(-1) : 5000;
}

DWORD IMessageFilterImpl::MessagePending(HTASK, DWORD, DWORD) { return PENDINGMSG_WAITNOPROCESS; }

}  // namespace QuilCadWin
