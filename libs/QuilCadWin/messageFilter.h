// The COM message filter a CAD link installs for the duration of a conversion: calls into a CAD
// application that answers "retry later" are repeated every 5 seconds, without limit; calls it
// rejects are cancelled.
//
// The filter belongs to the thread that created it (CoRegisterMessageFilter works on the calling
// thread) and must be destroyed there. Its count only counts: the creator owns the object.
#pragma once

#include "win32/objbase.h"

namespace QuilCadWin {

class IMessageFilterImpl final : public IMessageFilter {
 public:
  // Installs itself for the calling thread, keeping the filter installed before (possibly none).
  IMessageFilterImpl();
  // Installs the kept filter again (also none).
  ~IMessageFilterImpl();
  IMessageFilterImpl(const IMessageFilterImpl&) = delete;
  IMessageFilterImpl& operator=(const IMessageFilterImpl&) = delete;

  // The object itself for IMessageFilter and IUnknown, else E_NOINTERFACE.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  // Change the count by one and answer the new value; reaching 0 deletes nothing.
  ULONG AddRef() override;
  ULONG Release() override;

  // Always SERVERCALL_ISHANDLED.
  DWORD HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount, INTERFACEINFO* info) override;
  // (DWORD)-1 (cancel) for SERVERCALL_REJECTED, otherwise 5000: retry after 5 seconds.
  DWORD RetryRejectedCall(HTASK callee, DWORD tickCount, DWORD rejectType) override;
  // Always PENDINGMSG_WAITNOPROCESS.
  DWORD MessagePending(HTASK callee, DWORD tickCount, DWORD pendingType) override;

 private:
  IMessageFilter* previous_ = nullptr;
  LONG count_ = 1;
};

}  // namespace QuilCadWin
