// The process-wide part of COM: initialisation counts and message filters per thread, class
// objects and program identifiers, the running object table and item monikers. Lives in
// quilwin32sys.so, which every module of the process shares.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "comremote.h"
#include "win32/comObjectHelp.h"
#include "win32/objbase.h"
#include "win32/proxystub.h"

namespace {

// The calling thread's COM state. Plain data: a thread-local with a destructor would keep the
// library loaded for ever.
struct threadStateS {
  // Successful CoInitializeEx calls of this thread not yet balanced by CoUninitialize; zero means
  // COM is not initialised here.
  LONG count;
  // Means something only while count is above zero; once the count is back at zero the thread may
  // choose another model.
  DWORD model;
  // Holds one reference, or is null when the thread has no filter.
  IMessageFilter* filter;
};
thread_local threadStateS threadState{0, 0, nullptr};

bool initialized() { return threadState.count > 0; }

// Folds only A to Z; other letters keep their case. Program identifiers are stored and looked up
// in this form, so both sides must go through it.
std::u16string lowerAscii(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

// The factory pointer owns the reference taken in CoRegisterClassObject; CoRevokeClassObject gives
// it back after erasing the entry.
struct classEntryS {
  DWORD cookie;
  CLSID clsid;
  IUnknown* factory;
};

// When strong is set, the entry owns a reference to the object. Otherwise the pointer is bare, so
// whoever registered it must revoke the entry before the object dies: look-ups call AddRef through
// it.
struct runningEntryS {
  DWORD cookie;
  std::u16string name;
  IUnknown* object;
  bool strong;
};

// Never destroyed: modules may still revoke their registrations from their static destructors
// while the process ends.
struct processStateS {
  // Guards all fields below. It is not recursive, so Release, QueryInterface, finders and the
  // watch are called after it is dropped; they may come back into this code.
  std::mutex lock;
  std::vector<classEntryS> classes;
  std::vector<std::pair<std::u16string, CLSID>> progIds;
  // In order of registration. Several entries may carry the same name, and look-ups take the
  // first.
  std::vector<runningEntryS> running;
  // In-process servers loaded from the registry, by class: their DllGetClassObject.
  std::vector<std::pair<CLSID, LPFNGETCLASSOBJECT>> servers;
  // Proxy-stub classes registered in process, by interface, and the modules' finders.
  std::vector<std::pair<IID, CLSID>> proxyStubClasses;
  std::vector<LPFNFINDPROXYSTUB> proxyStubFinders;
  // Told of each look-up that found an entry of this process.
  void (*runningWatch)(DWORD cookie) = nullptr;
  // Shared by class and running object entries, so a cookie names one entry across both lists;
  // unpublishEntry gets nothing but the cookie and depends on this. Starting at 1 keeps 0 free
  // until the counter wraps.
  DWORD nextCookie = 1;
};
// Built on the first call, so registrations made from static constructors of other modules find it
// ready whatever the load order.
processStateS& state() {
  static processStateS* const s = new processStateS;
  return *s;
}

// The extra element holds the terminator. The caller owns the result and frees it with
// CoTaskMemFree; null means the allocation failed.
LPOLESTR taskCopy(const std::u16string& text) {
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size() * sizeof(OLECHAR));
  out[text.size()] = 0;
  return out;
}

// Gives the 38-character form in upper case with leading zeros kept. Names made from it are
// compared exactly, so the same class must yield the same text each time.
std::u16string braced(REFCLSID clsid) {
  static const char digits[] = "0123456789ABCDEF";
  std::u16string out = u"{";
  auto hex = [&](uint64_t value, int width) {
    // Takes the highest digit first: for a width of 4 the shifts are 12, 8, 4 and 0, so 0xC0 comes
    // out as 00C0.
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
      out += static_cast<char16_t>(digits[(value >> shift) & 0xF]);
  };
  hex(clsid.Data1, 8);
  out += u'-';
  hex(clsid.Data2, 4);
  out += u'-';
  hex(clsid.Data3, 4);
  out += u'-';
  hex(clsid.Data4[0], 2);
  hex(clsid.Data4[1], 2);
  out += u'-';
  for (int i = 2; i < 8; ++i) hex(clsid.Data4[i], 2);
  return out + u"}";
}

// Writes to out only after the whole text has been accepted, so a failed parse leaves the caller's
// value as it was. Hex digits of either case are taken.
bool parseBraced(std::u16string_view text, CLSID& out) {
  // 32 digits, 4 dashes and 2 braces make 38. With the length fixed here, the reads below need no
  // bounds checks: the last digit sits at index 36.
  if (text.size() != 38 || text[0] != u'{' || text[37] != u'}') return false;
  uint8_t bytes[16];
  size_t at = 1;
  for (int i = 0; i < 16; ++i) {
    // Dashes stand after bytes 4, 6, 8 and 10. Starting at index 1, four bytes take eight digits
    // and lead to 9; skipping the dash and reading two more bytes leads to 14, and so on.
    if (at == 9 || at == 14 || at == 19 || at == 24) {
      if (text[at] != u'-') return false;
      ++at;
    }
    int value = 0;
    for (int k = 0; k < 2; ++k) {
      const char16_t c = text[at++];
      int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                  : c >= u'a' && c <= u'f' ? c - u'a' + 10
                  : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                           : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    bytes[i] = static_cast<uint8_t>(value);
  }
  // The text lists the bytes of the three numbers highest first, so they are put together by
  // shifts, whatever the byte order of the machine: 12 34 56 78 becomes 0x12345678. Data4 is a
  // plain byte array and is copied as it is.
  out.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  out.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  out.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(out.Data4, bytes + 8, 8);
  return true;
}

// Null counts as empty text; building a string from a null pointer would be undefined.
std::u16string textOf(LPCOLESTR text) { return text ? std::u16string(text) : std::u16string(); }

// An item moniker: its display text is all it is.
class itemMonikerC final : public IMoniker {
 public:
  explicit itemMonikerC(std::u16string name) : name_(std::move(name)) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return win32::queryOneInterface<IMoniker>(this, iid, IID_IMoniker, object);
  }
  ULONG AddRef() override { return static_cast<ULONG>(win32::addReference(count_)); }
  ULONG Release() override {
    // The count is kept in a local because count_ is gone after the delete.
    const LONG left = win32::dropReference(count_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
    if (!name) return E_POINTER;
    *name = taskCopy(name_);
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT IsEqual(IMoniker* other) override {
    if (!other) return E_INVALIDARG;
    LPOLESTR text = nullptr;
    // A moniker that cannot give its name counts as different, not as an error.
    if (FAILED(other->GetDisplayName(nullptr, nullptr, &text))) return S_FALSE;
    // Exact comparison, case included. Any IMoniker implementation with the same display text is
    // equal.
    const bool same = textOf(text) == name_;
    CoTaskMemFree(text);
    return same ? S_OK : S_FALSE;
  }

 private:
  LONG count_ = 1;
  std::u16string name_;
};

// Fails for a null moniker too, which lets Register and GetObject check their argument and fetch
// its name in one step.
bool displayNameOf(IMoniker* moniker, std::u16string& out) {
  LPOLESTR text = nullptr;
  if (!moniker || FAILED(moniker->GetDisplayName(nullptr, nullptr, &text))) return false;
  out = textOf(text);
  CoTaskMemFree(text);
  return true;
}

// The table lives as long as the process; its counts are not kept.
class runningObjectTableC final : public IRunningObjectTable {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return win32::queryOneInterface<IRunningObjectTable>(this, iid, IID_IRunningObjectTable, object);
  }
  // The table is a static object, so no Release may ever delete it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) override {
    std::u16string text;
    if (!object || !cookie || !displayNameOf(name, text)) return E_INVALIDARG;
    const bool strong = flags & ROTFLAGS_REGISTRATIONKEEPSALIVE;
    // Taken before the entry is visible to other threads; a Revoke that gets in right afterwards
    // then has a reference to give back.
    if (strong) object->AddRef();
    bool duplicate = false;
    {
      processStateS& s = state();
      std::lock_guard<std::mutex> guard(s.lock);
      // A name already in use does not stop the registration. The new entry is added behind the
      // old one and is found only once the earlier one has been revoked.
      for (const runningEntryS& entry : s.running) duplicate = duplicate || entry.name == text;
      *cookie = s.nextCookie++;
      s.running.push_back({*cookie, text, object, strong});
    }
    // Other processes of the run see it while this one serves them (a local server).
    win32::remote::publishRunning(*cookie, text);
    // Both answers are successes, so the cookie has to be revoked in either case.
    return duplicate ? MK_S_MONIKERALREADYREGISTERED : S_OK;
  }
  HRESULT Revoke(DWORD cookie) override {
    IUnknown* released = nullptr;
    {
      processStateS& s = state();
      std::lock_guard<std::mutex> guard(s.lock);
      auto it = s.running.begin();
      while (it != s.running.end() && it->cookie != cookie) ++it;
      if (it == s.running.end()) return E_INVALIDARG;
      // Only noted here and released after the lock is dropped: the last Release may run a
      // destructor that calls the table again, which would deadlock.
      if (it->strong) released = it->object;
      s.running.erase(it);
    }
    // Taken down before the reference is released, so other processes stop finding the name while
    // the object still exists.
    win32::remote::unpublishEntry(cookie);
    if (released) released->Release();
    return S_OK;
  }
  HRESULT IsRunning(IMoniker* name) override {
    IUnknown* object = nullptr;
    // A full look-up, with the same effects as GetObject: the watch is told of a local entry, and
    // other processes are asked when there is none. The reference gained is dropped at once, and
    // any failure reads as not running.
    const HRESULT found = GetObject(name, &object);
    if (object) object->Release();
    return found == S_OK ? S_OK : S_FALSE;
  }
  // This process's entry first, then what other processes of the run publish.
  HRESULT GetObject(IMoniker* name, IUnknown** object) override {
    std::u16string text;
    if (!object || !displayNameOf(name, text)) return E_INVALIDARG;
    const HRESULT found = quilLocalRunningObject(text, object);
    // Only the answer that nothing is registered here leads on to the other processes.
    if (found != MK_E_UNAVAILABLE) return found;
    return win32::remote::findRunningElsewhere(text, object);
  }
};

runningObjectTableC theTable;

// RegisterActiveObject and GetActiveObject both name the class through this, which is how they
// meet in the table. The result carries one reference for the caller to release.
IMoniker* classMoniker(REFCLSID clsid) { return new itemMonikerC(u"!" + braced(clsid)); }

}  // namespace

// malloc may return null for zero bytes, which callers would take for lack of memory.
void* CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }
void CoTaskMemFree(void* memory) { std::free(memory); }

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(void*, DWORD model) {
  // The count is not raised here, so a caller given this answer must not call CoUninitialize for
  // it.
  if (threadState.count > 0 && threadState.model != model) return RPC_E_CHANGED_MODE;
  threadState.model = model;
  // S_FALSE is a success and counts as well: two calls answer S_OK then S_FALSE, and need two
  // CoUninitialize calls.
  return threadState.count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // A surplus call is ignored, so the count cannot go negative and spoil the next initialisation.
  if (threadState.count <= 0) return;
  if (--threadState.count > 0) return;
  // The last uninitialisation of a thread takes its message filter down with it.
  if (IMessageFilter* filter = threadState.filter) {
    // Cleared first, so code run by the filter's Release does not meet a pointer that is going
    // away.
    threadState.filter = nullptr;
    filter->Release();
  }
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  *text = taskCopy(braced(clsid));
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (!text || !clsid) return E_INVALIDARG;
  return parseBraced(text, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT QuilComFindProgID(LPCOLESTR progId, CLSID* clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  // A class identifier in braces is accepted in place of a program identifier and needs no
  // registration.
  if (parseBraced(progId, *clsid)) return S_OK;
  const std::u16string key = lowerAscii(progId);
  processStateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  for (const auto& [name, id] : s.progIds)
    if (name == key) {
      *clsid = id;
      return S_OK;
    }
  return CO_E_CLASSSTRING;
}

HRESULT QuilComRegisterProgID(LPCOLESTR progId, REFCLSID clsid) {
  if (!progId || !*progId) return E_INVALIDARG;
  const std::u16string key = lowerAscii(progId);
  processStateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  for (auto& entry : s.progIds)
    if (entry.first == key) {
      // Registering a known identifier again redirects it to the new class.
      entry.second = clsid;
      return S_OK;
    }
  s.progIds.emplace_back(key, clsid);
  return S_OK;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie) {
  if (!initialized()) return CO_E_NOTINITIALIZED;
  if (!factory || !cookie) return E_INVALIDARG;
  if (context & CLSCTX_LOCAL_SERVER) {
    // Done before a reference or cookie is taken, so a failure leaves nothing to undo.
    const HRESULT opened = win32::remote::openEndpoint();
    if (FAILED(opened)) return opened;
  }
  factory->AddRef();
  {
    processStateS& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    *cookie = s.nextCookie++;
    s.classes.push_back({*cookie, clsid, factory});
  }
  // A class that serves many clients is found by the activations of other processes, which then
  // use this program instead of starting another.
  if ((context & CLSCTX_LOCAL_SERVER) && (flags & REGCLS_MULTIPLEUSE))
    win32::remote::publishClass(*cookie, clsid);
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  IUnknown* factory = nullptr;
  {
    processStateS& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it)
      if (it->cookie == cookie) {
        factory = it->factory;
        s.classes.erase(it);
        break;
      }
  }
  // Null serves as the not-found mark, since registration refuses null factories.
  if (!factory) return CO_E_OBJNOTREG;
  win32::remote::unpublishEntry(cookie);
  factory->Release();
  return S_OK;
}

HRESULT QuilComFindClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!initialized()) return CO_E_NOTINITIALIZED;
  IUnknown* factory = nullptr;
  {
    processStateS& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    for (const classEntryS& entry : s.classes)
      if (IsEqualCLSID(entry.clsid, clsid)) {
        factory = entry.factory;
        // Taken under the lock: a revocation on another thread could otherwise destroy the factory
        // before QueryInterface is called on it.
        factory->AddRef();
        break;
      }
  }
  if (!factory) return REGDB_E_CLASSNOTREG;
  const HRESULT answer = factory->QueryInterface(iid, object);
  factory->Release();
  return answer;
}

LPFNGETCLASSOBJECT QuilComInprocServer(REFCLSID clsid, LPFNGETCLASSOBJECT loaded) {
  processStateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  // The first entry stored for a class stays. If two threads load the same server, both get the
  // pointer stored first; a null argument makes this a pure look-up.
  for (const auto& [id, entry] : s.servers)
    if (IsEqualCLSID(id, clsid)) return entry;
  if (loaded) s.servers.emplace_back(clsid, loaded);
  return loaded;
}

// The two parts are simply joined, null counting as empty: "!" and "doc" give "!doc". The caller
// owns the one reference.
HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** moniker) {
  if (!moniker) return E_INVALIDARG;
  *moniker = new itemMonikerC(textOf(delimiter) + textOf(item));
  return S_OK;
}

HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** table) {
  if (!table) return E_INVALIDARG;
  *table = nullptr;
  if (!initialized()) return CO_E_NOTINITIALIZED;
  *table = &theTable;
  return S_OK;
}

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie) {
  if (!initialized()) return CO_E_NOTINITIALIZED;
  IMoniker* name = classMoniker(clsid);
  // Any flag value other than ACTIVEOBJECT_WEAK makes the table keep the object alive.
  const HRESULT answer = theTable.Register(flags == ACTIVEOBJECT_WEAK ? 0 : ROTFLAGS_REGISTRATIONKEEPSALIVE,
                                           object, name, cookie);
  // The table stored only the text, so the moniker is no longer needed.
  name->Release();
  return answer;
}

// Asks for no initialised thread, so an entry can still be revoked after CoUninitialize.
HRESULT RevokeActiveObject(DWORD cookie, void*) { return theTable.Revoke(cookie); }

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (!initialized()) return CO_E_NOTINITIALIZED;
  IMoniker* name = classMoniker(clsid);
  const HRESULT answer = theTable.GetObject(name, object);
  name->Release();
  return answer;
}

namespace {
std::atomic<HRESULT> oleRunResult{S_OK};
}  // namespace

HRESULT OleRun(IUnknown* object) {
  if (!object) return E_INVALIDARG;
  // The object is not called; the answer is whatever was last set, S_OK until then.
  return oleRunResult.load(std::memory_order_relaxed);
}

void quilwin32SetOleRunResult(HRESULT result) { oleRunResult.store(result, std::memory_order_relaxed); }

HRESULT CoRegisterMessageFilter(IMessageFilter* filter, IMessageFilter** previous) {
  if (!initialized()) return CO_E_NOTINITIALIZED;
  if (filter) filter->AddRef();
  // The thread's reference to the old filter passes to the caller through previous, or is released
  // when the caller does not ask for it. A null filter just removes the current one.
  IMessageFilter* before = threadState.filter;
  threadState.filter = filter;
  if (previous)
    *previous = before;
  else if (before)
    before->Release();
  return S_OK;
}

HRESULT quilLocalRunningObject(const std::u16string& name, IUnknown** object) {
  *object = nullptr;
  DWORD cookie = 0;
  void (*watch)(DWORD) = nullptr;
  {
    processStateS& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    for (const runningEntryS& entry : s.running)
      if (entry.name == name) {
        *object = entry.object;
        // The caller's reference, taken under the lock, keeps the object alive even if the watch
        // revokes the entry below.
        entry.object->AddRef();
        cookie = entry.cookie;
        watch = s.runningWatch;
        break;
      }
  }
  if (!*object) return MK_E_UNAVAILABLE;
  // Outside the lock: the watch may revoke the entry.
  if (watch) watch(cookie);
  return S_OK;
}

void QuilComWatchRunningObjects(void (*watch)(DWORD cookie)) {
  processStateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.runningWatch = watch;
}

HRESULT CoRegisterPSClsid(REFIID iid, REFCLSID clsid) {
  processStateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  for (auto& [id, entry] : s.proxyStubClasses)
    if (IsEqualIID(id, iid)) {
      // The latest registration for an interface wins.
      entry = clsid;
      return S_OK;
    }
  s.proxyStubClasses.emplace_back(iid, clsid);
  return S_OK;
}

HRESULT QuilComFindPSClsid(REFIID iid, CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  processStateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  for (const auto& [id, entry] : s.proxyStubClasses)
    if (IsEqualIID(id, iid)) {
      *clsid = entry;
      return S_OK;
    }
  return REGDB_E_IIDNOTREG;
}

// Tries the class registered for the interface first, as a class object and then as a server
// already loaded, and after that the modules' finders. The class object look-up also fails on a
// thread without COM initialised; the later steps are still tried then.
HRESULT QuilComFindProxyStub(REFIID iid, IQuilProxyStubFactory** factory) {
  if (!factory) return E_POINTER;
  *factory = nullptr;
  CLSID clsid{};
  if (SUCCEEDED(QuilComFindPSClsid(iid, &clsid))) {
    if (SUCCEEDED(
            QuilComFindClassObject(clsid, IID_IQuilProxyStubFactory, reinterpret_cast<void**>(factory))))
      return S_OK;
    if (LPFNGETCLASSOBJECT server = QuilComInprocServer(clsid, nullptr);
        server && SUCCEEDED(server(clsid, IID_IQuilProxyStubFactory, reinterpret_cast<void**>(factory))))
      return S_OK;
  }
  std::vector<LPFNFINDPROXYSTUB> finders;
  {
    processStateS& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Copied so the finders run without the lock and may call back into this code.
    finders = s.proxyStubFinders;
  }
  for (LPFNFINDPROXYSTUB finder : finders)
    if (SUCCEEDED(finder(iid, factory)) && *factory) return S_OK;
  *factory = nullptr;
  return E_NOINTERFACE;
}

void QuilComAddProxyStubFinder(LPFNFINDPROXYSTUB finder) {
  processStateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  // Null and repeated finders are ignored.
  if (finder &&
      std::find(s.proxyStubFinders.begin(), s.proxyStubFinders.end(), finder) == s.proxyStubFinders.end())
    s.proxyStubFinders.push_back(finder);
}

void QuilComRemoveProxyStubFinder(LPFNFINDPROXYSTUB finder) {
  processStateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  std::erase(s.proxyStubFinders, finder);
}

void quilPublishAllRunning() {
  // A copy of the entries, so the lock is not held during the calls to publishRunning.
  std::vector<std::pair<DWORD, std::u16string>> entries;
  {
    processStateS& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    for (const runningEntryS& entry : s.running) entries.emplace_back(entry.cookie, entry.name);
  }
  for (const auto& [cookie, name] : entries) win32::remote::publishRunning(cookie, name);
}

LONG QuilComInitCount() { return threadState.count; }

DWORD QuilComRetryRejectedCall(DWORD elapsedMilliseconds, DWORD rejectType) {
  IMessageFilter* filter = threadState.filter;
  // Without a filter the answer is the one by which a filter asks for the call to be cancelled.
  if (!filter) return static_cast<DWORD>(-1);
  return filter->RetryRejectedCall(nullptr, elapsedMilliseconds, rejectType);
}

LONG QuilComClassRegistrations() {
  processStateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<LONG>(s.classes.size());
}

LONG QuilComRunningObjects() {
  processStateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<LONG>(s.running.size());
}
