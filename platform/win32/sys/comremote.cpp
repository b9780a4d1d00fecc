// Objects across processes: a local server's endpoint (a Unix-domain socket in the folder of the
// run's running objects), the connections of this process to others, proxies of the objects they
// serve and the table of this process's objects that others hold. Calls on a connection go one
// at a time; while a call waits for its answer, calls the peer makes back into this process are
// served on the waiting thread, as a single-threaded apartment does.

#include "comremote.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "win32/comObjectHelp.h"
#include "win32/comwire.h"
#include "win32/oleauto.h"
#include "win32/proxystub.h"

namespace {

using namespace win32::wire;

// Answers the proxy itself, without a reference: how a connection knows its own proxies.
constexpr IID IID_quilRemoteProxy{
    0x5C0A7E11, 0x9D2B, 0x4F61, {0xA4, 0x3E, 0x21, 0x7B, 0x0C, 0x55, 0x9E, 0x01}};

// A peer that has begun a frame must finish it within this time, so that no peer can hold a
// server's one thread.
constexpr int frameLimitMs = 10000;

void complain(const std::string& text) { std::fprintf(stderr, "quilwin32: %s\n", text.c_str()); }

// The folder of the run's running objects and local-server endpoints, made when missing.
std::string runningFolder() {
  std::string folder;
  if (const char* set = std::getenv("QUIL_RUNNING_OBJECTS"); set && *set) {
    folder = set;
  } else {
    const char* temp = std::getenv("TMPDIR");
    folder = std::string(temp && *temp ? temp : "/tmp") + "/quil-running-objects-" + std::to_string(getuid());
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) complain("cannot make the folder " + folder);
  return folder;
}

std::string endpointPath(const std::string& folder, pid_t pid) {
  return folder + "/server-" + std::to_string(pid);
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads size bytes; the first may be waited for without limit (wait), the rest within the
// frame limit. error stays empty when the peer closed the link between frames.
bool receiveAll(int fd, char* out, size_t size, bool wait, std::string& error) {
  size_t got = 0;
  while (got < size) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, wait && got == 0 ? -1 : frameLimitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      error = "a message that stopped half-way";
      return false;
    }
    const ssize_t n = recv(fd, out + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Closed between messages: no error, the peer has gone.
      error = wait && got == 0 ? "" : "a message that stopped half-way";
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

bool readFrame(int fd, std::string& body, std::string& error) {
  char header[4];
  if (!receiveAll(fd, header, 4, true, error)) return false;
  uint32_t size = 0;
  std::memcpy(&size, header, 4);
  if (size == 0 || size > maxFrame) {
    error = "a message of " + std::to_string(size) + " bytes";
    return false;
  }
  body.resize(size);
  return receiveAll(fd, body.data(), size, false, error);
}

// This process's objects that other processes hold, by id, with the references they hold.
struct exportS {
  IUnknown* identity;
  IDispatch* dispatch;
  uint64_t count;
};
struct exportsS {
  std::mutex lock;
  std::map<uint64_t, exportS> byId;
  std::map<IUnknown*, uint64_t> byIdentity;
  uint64_t next = 1;
};
exportsS& exported() {
  static exportsS* const e = new exportsS;
  return *e;
}

// Drops references the peer held on an exported object; the last one releases it.
void dropExported(uint64_t id, uint64_t count) {
  IUnknown* identity = nullptr;
  IDispatch* dispatch = nullptr;
  {
    exportsS& e = exported();
    std::lock_guard<std::mutex> guard(e.lock);
    auto it = e.byId.find(id);
    if (it == e.byId.end()) return;
    it->second.count -= std::min(count, it->second.count);
    if (it->second.count != 0) return;
    identity = it->second.identity;
    dispatch = it->second.dispatch;
    e.byIdentity.erase(identity);
    e.byId.erase(it);
  }
  if (dispatch) dispatch->Release();
  identity->Release();
}

// The exported object (with a reference) by id; null for an id this process never handed out.
IUnknown* exportedObject(uint64_t id, IDispatch** dispatch) {
  exportsS& e = exported();
  std::lock_guard<std::mutex> guard(e.lock);
  auto it = e.byId.find(id);
  if (it == e.byId.end()) return nullptr;
  it->second.identity->AddRef();
  if (dispatch) {
    *dispatch = it->second.dispatch;
    if (*dispatch) (*dispatch)->AddRef();
  }
  return it->second.identity;
}

class proxyC;

class connectionC final : public objectsI, public std::enable_shared_from_this<connectionC> {
 public:
  explicit connectionC(int fd) : fd_(fd) {}
  ~connectionC() {
    if (fd_ >= 0) ::close(fd_);
  }
  std::recursive_mutex lock;

  bool dead() const { return dead_; }
  // Whether the peer holds a reference to an object of this process.
  bool holds() const { return !held_.empty(); }
  int fd() const { return fd_; }

  // Sends a request body and waits for its answer (body without kind and op), serving the peer's
  // calls back meanwhile. RPC_S_SERVER_UNAVAILABLE once the link is gone.
  HRESULT call(opE op, const std::string& arguments, std::string& answer) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (dead_) return RPC_S_SERVER_UNAVAILABLE;
    sendReleases();
    std::string body;
    body += static_cast<char>(request);
    body += static_cast<char>(op);
    body += arguments;
    if (!sendAll(fd_, framed(std::move(body)))) return lost("");
    for (;;) {
      std::string frame, error;
      if (!readFrame(fd_, frame, error)) return lost(error);
      if (static_cast<uint8_t>(frame[0]) == reply) {
        if (frame.size() < 2 + 4 || static_cast<uint8_t>(frame[1]) != op)
          return lost("an answer to another call");
        answer = frame.substr(2);
        return S_OK;
      }
      if (!serveFrame(frame)) return lost("");
    }
  }

  // Serves one frame the peer sent (a request); false when the link is to be closed.
  bool serveFrame(const std::string& frame);

  // Gives back the references this process received for the peer's object id. Once the reply to
  // a request of the peer is written, it may name the object (an out value passed back home, as
  // the peer's own object, without a reference): a release then would let the peer drop the
  // object before it reads the reply, so it waits until the peer waits on this link again, at
  // the next request either way.
  void release(uint64_t id, uint64_t count) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (dead_) return;
    pendingReleases_.emplace_back(id, count);
    if (!replying_) sendReleases();
  }

  // Marks the link gone and gives back what the peer held here.
  HRESULT lost(const std::string& error) {
    if (!error.empty()) complain("the link to another process was closed: " + error);
    if (!dead_) {
      dead_ = true;
      std::map<uint64_t, uint64_t> held;
      held.swap(held_);
      for (const auto& [id, count] : held) dropExported(id, count);
      shutdown(fd_, SHUT_RDWR);
    }
    return RPC_S_SERVER_UNAVAILABLE;
  }

  void put(writerC& out, IUnknown* object) override;
  bool take(readerC& in, IUnknown*& object) override;
  void forget(uint64_t id, proxyC* proxy) {
    auto it = proxies_.find(id);
    if (it != proxies_.end() && it->second == proxy) proxies_.erase(it);
  }

 private:
  std::string serve(uint8_t op, readerC& in);
  // The reply of a call after its op: status, result, argument error, exception and the
  // by-reference arguments as the callee left them; frees what the call's values hold now.
  void answerCall(writerC& out, HRESULT hr, VARIANT& result, EXCEPINFO& exception, UINT argumentError,
                  argumentsS& arguments, const std::vector<VARIANT>& passed);
  // Sends the releases that waited; the peer waits on this link (it has sent a request, or this
  // process is about to).
  void sendReleases() {
    if (sendingReleases_) return;
    sendingReleases_ = true;
    while (!pendingReleases_.empty() && !dead_) {
      const auto [id, count] = pendingReleases_.back();
      pendingReleases_.pop_back();
      writerC out;
      out.u64(id);
      out.u32(static_cast<uint32_t>(count));
      std::string answer;
      call(opRelease, out.bytes(), answer);
    }
    pendingReleases_.clear();
    sendingReleases_ = false;
  }
  int fd_;
  bool dead_ = false;
  bool replying_ = false;
  bool sendingReleases_ = false;
  std::vector<std::pair<uint64_t, uint64_t>> pendingReleases_;
  std::map<uint64_t, proxyC*> proxies_;
  std::map<uint64_t, uint64_t> held_;
};

// Sends a call: its request so far in out, then the arguments (null: none); answers the callee's
// status with its reply read and the by-reference arguments written back.
HRESULT callWithArguments(connectionC& link, opE op, writerC& out, DISPPARAMS* arguments, invokeReplyS& reply,
                          UINT* argumentError);

class proxyC;

// The channel of one early-bound interface of a proxy: calls go as opSlot.
class slotChannelC final : public IQuilCallChannel {
 public:
  slotChannelC(proxyC& proxy, const IID& iid) : proxy_(proxy), iid_(iid) {}
  HRESULT CallSlot(ULONG slot, DISPPARAMS* arguments) override;

 private:
  proxyC& proxy_;
  IID iid_;
};

// A proxy of an object another process serves: calls cross through IDispatch, and through the
// proxies of early-bound interfaces (made once per interface, kept with this one). Holds the
// references this process received for the object and gives them back when it goes.
class proxyC final : public IDispatch {
 public:
  proxyC(std::shared_ptr<connectionC> link, uint64_t id) : link_(std::move(link)), id_(id) {}
  ~proxyC() {
    for (typedS& typed : typed_) typed.inner->Release();
  }

  void received() {
    addReference(count_);
    ++remote_;
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_quilRemoteProxy)) {
      *object = this;
      return S_OK;
    }
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return typedProxy(iid, object);
    AddRef();
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(addReference(count_)); }
  ULONG Release() override {
    std::shared_ptr<connectionC> link = link_;
    std::lock_guard<std::recursive_mutex> guard(link->lock);
    const LONG left = dropReference(count_);
    if (left != 0) return static_cast<ULONG>(left);
    link->forget(id_, this);
    link->release(id_, remote_);
    delete this;
    return 0;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids) return E_POINTER;
    writerC out;
    out.u64(id_);
    out.u32(count);
    for (UINT i = 0; i < count; ++i)
      out.text(names[i], names[i] ? std::char_traits<OLECHAR>::length(names[i]) : 0);
    std::string answer;
    HRESULT status = link_->call(opNames, out.bytes(), answer);
    if (FAILED(status)) return status;
    readerC in(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
    status = static_cast<HRESULT>(in.u32());
    const uint32_t got = in.u32();
    if (!in.ok() || got != count) return RPC_E_INVALID_DATA;
    for (UINT i = 0; i < count; ++i) ids[i] = static_cast<DISPID>(in.u32());
    return in.ok() ? status : RPC_E_INVALID_DATA;
  }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* arguments, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;

  uint64_t id() const { return id_; }
  connectionC* link() const { return link_.get(); }

 private:
  // The proxy of an early-bound interface: made from the interface's proxy-stub class once the
  // server has said the object answers it.
  HRESULT typedProxy(REFIID iid, void** object);
  struct typedS {
    IID iid;
    std::unique_ptr<slotChannelC> channel;
    IUnknown* inner;
    void* pointer;
  };
  std::vector<typedS> typed_;
  std::shared_ptr<connectionC> link_;
  uint64_t id_;
  LONG count_ = 1;
  uint64_t remote_ = 1;
  static LONG addReference(LONG& count) { return win32::addReference(count); }
  static LONG dropReference(LONG& count) { return win32::dropReference(count); }
};

HRESULT proxyC::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* arguments, VARIANT* result,
                       EXCEPINFO* exception, UINT* argumentError) {
  const UINT count = arguments ? arguments->cArgs : 0;
  const UINT named = arguments ? arguments->cNamedArgs : 0;
  if ((count && !arguments->rgvarg) || (named && !arguments->rgdispidNamedArgs) || named > count)
    return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> guard(link_->lock);
  writerC out;
  out.u64(id_);
  out.u32(static_cast<uint32_t>(member));
  out.u16(flags);
  out.u32(named);
  for (UINT i = 0; i < named; ++i) out.u32(static_cast<uint32_t>(arguments->rgdispidNamedArgs[i]));
  invokeReplyS reply;
  const HRESULT status = callWithArguments(*link_, opInvoke, out, arguments, reply, argumentError);
  if (status == RPC_S_SERVER_UNAVAILABLE || status == RPC_E_INVALID_DATA) return status;
  if (status == DISP_E_EXCEPTION && exception) {
    *exception = EXCEPINFO{};
    exception->scode = reply.scode;
    exception->bstrSource = reply.source;
    exception->bstrDescription = reply.description;
    reply.source = reply.description = nullptr;
  }
  if (result) {
    VariantClear(result);
    *result = reply.result;
    VariantInit(&reply.result);
  }
  return status;
}

HRESULT callWithArguments(connectionC& link, opE op, writerC& out, DISPPARAMS* arguments, invokeReplyS& reply,
                          UINT* argumentError) {
  const UINT count = arguments ? arguments->cArgs : 0;
  out.u32(count);
  for (UINT i = 0; i < count; ++i) {
    const HRESULT written = writeVariant(out, arguments->rgvarg[i], link);
    if (FAILED(written)) {
      if (argumentError) *argumentError = i;
      return written;
    }
  }
  std::string answer;
  HRESULT status = link.call(op, out.bytes(), answer);
  if (FAILED(status)) return status;
  readerC in(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
  status = static_cast<HRESULT>(in.u32());
  if (!readInvokeReply(in, reply, link)) {
    complain("an answer from another process was refused: " + in.error());
    return RPC_E_INVALID_DATA;
  }
  for (auto& [index, value] : reply.back)
    if (index < count && (arguments->rgvarg[index].vt & VT_BYREF))
      storeByReference(arguments->rgvarg[index], value);
  if (argumentError) *argumentError = reply.argumentError;
  return status;
}

HRESULT slotChannelC::CallSlot(ULONG slot, DISPPARAMS* arguments) {
  if (arguments && (arguments->cNamedArgs || (arguments->cArgs && !arguments->rgvarg))) return E_INVALIDARG;
  connectionC& link = *proxy_.link();
  std::lock_guard<std::recursive_mutex> guard(link.lock);
  writerC out;
  out.u64(proxy_.id());
  out.guid(iid_);
  out.u32(slot);
  invokeReplyS reply;
  return callWithArguments(link, opSlot, out, arguments, reply, nullptr);
}

HRESULT proxyC::typedProxy(REFIID iid, void** object) {
  std::lock_guard<std::recursive_mutex> guard(link_->lock);
  for (const typedS& typed : typed_)
    if (IsEqualIID(typed.iid, iid)) {
      AddRef();
      *object = typed.pointer;
      return S_OK;
    }
  IQuilProxyStubFactory* factory = nullptr;
  if (FAILED(QuilComFindProxyStub(iid, &factory))) return E_NOINTERFACE;
  writerC out;
  out.u64(id_);
  out.guid(iid);
  std::string answer;
  HRESULT status = link_->call(opQuery, out.bytes(), answer);
  if (SUCCEEDED(status)) {
    readerC in(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
    status = static_cast<HRESULT>(in.u32());
    if (!in.ok()) status = RPC_E_INVALID_DATA;
  }
  typedS typed{iid, std::make_unique<slotChannelC>(*this, iid), nullptr, nullptr};
  if (SUCCEEDED(status))
    status = factory->CreateProxy(this, iid, typed.channel.get(), &typed.inner, &typed.pointer);
  factory->Release();
  if (FAILED(status)) return status;
  AddRef();
  *object = typed.pointer;
  typed_.push_back(std::move(typed));
  return S_OK;
}

void connectionC::put(writerC& out, IUnknown* object) {
  if (!object) {
    out.u8(0);
    out.u64(0);
    return;
  }
  void* proxy = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_quilRemoteProxy, &proxy)) &&
      static_cast<proxyC*>(proxy)->link() == this) {
    // The peer's own object goes back as itself.
    out.u8(2);
    out.u64(static_cast<proxyC*>(proxy)->id());
    return;
  }
  IUnknown* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || !identity) {
    out.u8(0);
    out.u64(0);
    return;
  }
  uint64_t id = 0;
  {
    exportsS& e = exported();
    std::lock_guard<std::mutex> guard(e.lock);
    auto it = e.byIdentity.find(identity);
    if (it != e.byIdentity.end()) {
      id = it->second;
      ++e.byId[id].count;
      identity->Release();
    } else {
      id = e.next++;
      IDispatch* dispatch = nullptr;
      if (FAILED(identity->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        dispatch = nullptr;
      e.byId[id] = exportS{identity, dispatch, 1};
      e.byIdentity[identity] = id;
    }
  }
  ++held_[id];
  out.u8(1);
  out.u64(id);
}

bool connectionC::take(readerC& in, IUnknown*& object) {
  object = nullptr;
  const uint8_t tag = in.u8();
  const uint64_t id = in.u64();
  if (!in.ok()) return false;
  if (tag == 0) return true;
  if (tag == 1) {
    auto it = proxies_.find(id);
    if (it != proxies_.end()) {
      it->second->received();
      object = it->second;
    } else {
      auto* proxy = new proxyC(shared_from_this(), id);
      proxies_[id] = proxy;
      object = proxy;
    }
    return true;
  }
  if (tag == 2) {
    object = exportedObject(id, nullptr);
    return object || in.fail("a reference to an object this process does not serve");
  }
  return in.fail("an object reference of an unknown kind");
}

// The arguments of a call as the callee takes them: by-reference ones point into the values read.
std::vector<VARIANT> passedArguments(argumentsS& arguments) {
  std::vector<VARIANT>& values = arguments.values;
  std::vector<VARIANT> passed(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const VARTYPE reference = arguments.byReference[i];
    if (!reference) {
      passed[i] = values[i];
    } else {
      VariantInit(&passed[i]);
      passed[i].vt = reference;
      passed[i].byref = reference == (VT_BYREF | VT_VARIANT) ? static_cast<void*>(&values[i])
                                                             : static_cast<void*>(&values[i].llVal);
    }
  }
  return passed;
}

void connectionC::answerCall(writerC& out, HRESULT hr, VARIANT& result, EXCEPINFO& exception,
                             UINT argumentError, argumentsS& arguments, const std::vector<VARIANT>& passed) {
  replying_ = true;
  std::vector<VARIANT>& values = arguments.values;
  // The callee may have replaced a by-value argument's content; what it holds now is freed.
  for (size_t i = 0; i < values.size(); ++i)
    if (!arguments.byReference[i]) values[i] = passed[i];
  out.u32(static_cast<uint32_t>(hr));
  if (FAILED(writeVariant(out, result, *this))) {
    VARIANT empty;
    VariantInit(&empty);
    writeVariant(out, empty, *this);
  }
  VariantClear(&result);
  out.u32(argumentError);
  if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
  out.u32(static_cast<uint32_t>(exception.scode   ? exception.scode
                                : exception.wCode ? 0x80040200 + exception.wCode
                                                  : 0));
  out.text(exception.bstrSource, SysStringLen(exception.bstrSource));
  out.text(exception.bstrDescription, SysStringLen(exception.bstrDescription));
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  uint32_t back = 0;
  for (VARTYPE reference : arguments.byReference) back += reference ? 1 : 0;
  out.u32(back);
  for (size_t i = 0; i < values.size(); ++i)
    if (arguments.byReference[i]) {
      out.u32(static_cast<uint32_t>(i));
      if (FAILED(writeVariant(out, values[i], *this))) {
        VARIANT empty;
        VariantInit(&empty);
        writeVariant(out, empty, *this);
      }
    }
}

std::string connectionC::serve(uint8_t op, readerC& in) {
  writerC out;
  auto status = [&](HRESULT hr) { out.u32(static_cast<uint32_t>(hr)); };
  switch (op) {
    case opClass:
    case opCreate: {
      const CLSID clsid = in.guid();
      if (!in.ok()) break;
      IClassFactory* factory = nullptr;
      HRESULT hr = QuilComFindClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
      IUnknown* made = nullptr;
      if (SUCCEEDED(hr) && op == opCreate)
        hr = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&made));
      if (factory) factory->Release();
      status(hr);
      if (op == opCreate) put(out, SUCCEEDED(hr) ? made : nullptr);
      if (made) made->Release();
      return out.bytes();
    }
    case opRelease: {
      const uint64_t id = in.u64();
      const uint32_t count = in.u32();
      if (!in.ok()) break;
      auto it = held_.find(id);
      const uint64_t dropped = it == held_.end() ? 0 : std::min<uint64_t>(count, it->second);
      if (it != held_.end() && (it->second -= dropped) == 0) held_.erase(it);
      dropExported(id, dropped);
      status(dropped == count ? S_OK : E_INVALIDARG);
      return out.bytes();
    }
    case opNames: {
      const uint64_t id = in.u64();
      const uint32_t count = in.u32();
      if (!in.ok()) break;
      if (count > in.left() / 4) {
        in.fail("more names than the message holds");
        break;
      }
      std::vector<BSTR> names;
      for (uint32_t i = 0; i < count && in.ok(); ++i) {
        BSTR name = nullptr;
        if (in.text(name)) names.push_back(name);
      }
      std::vector<DISPID> ids(count, DISPID_UNKNOWN);
      IDispatch* dispatch = nullptr;
      IUnknown* object = in.ok() ? exportedObject(id, &dispatch) : nullptr;
      HRESULT hr = !object     ? RPC_E_INVALID_DATA
                   : !dispatch ? E_NOINTERFACE
                               : dispatch->GetIDsOfNames(IID_NULL, names.data(), count, LOCALE_USER_DEFAULT,
                                                         ids.data());
      if (dispatch) dispatch->Release();
      if (object) object->Release();
      for (BSTR name : names) SysFreeString(name);
      if (!in.ok()) break;
      status(hr);
      out.u32(count);
      for (DISPID dispid : ids) out.u32(static_cast<uint32_t>(dispid));
      return out.bytes();
    }
    case opInvoke: {
      invokeRequestS call;
      if (!readInvokeRequest(in, call, *this)) break;
      IDispatch* dispatch = nullptr;
      IUnknown* object = exportedObject(call.id, &dispatch);
      std::vector<VARIANT> passed = passedArguments(call.arguments);
      DISPPARAMS parameters{passed.data(), call.named.data(), static_cast<UINT>(passed.size()),
                            static_cast<UINT>(call.named.size())};
      VARIANT result;
      VariantInit(&result);
      EXCEPINFO exception{};
      UINT argumentError = 0;
      const HRESULT hr = !object ? RPC_E_INVALID_DATA
                         : !dispatch
                             ? E_NOINTERFACE
                             : dispatch->Invoke(call.member, IID_NULL, LOCALE_USER_DEFAULT, call.flags,
                                                &parameters, &result, &exception, &argumentError);
      if (dispatch) dispatch->Release();
      if (object) object->Release();
      answerCall(out, hr, result, exception, argumentError, call.arguments, passed);
      return out.bytes();
    }
    case opQuery: {
      const uint64_t id = in.u64();
      const IID iid = in.guid();
      if (!in.ok()) break;
      IUnknown* object = exportedObject(id, nullptr);
      void* answered = nullptr;
      HRESULT hr = !object ? RPC_E_INVALID_DATA : object->QueryInterface(iid, &answered);
      if (answered) static_cast<IUnknown*>(answered)->Release();
      if (object) object->Release();
      // An interface crosses only where this process has its stub as well.
      IQuilProxyStubFactory* factory = nullptr;
      if (SUCCEEDED(hr)) hr = QuilComFindProxyStub(iid, &factory);
      if (factory) factory->Release();
      status(hr);
      return out.bytes();
    }
    case opSlot: {
      slotRequestS call;
      if (!readSlotRequest(in, call, *this)) break;
      IUnknown* object = exportedObject(call.id, nullptr);
      void* server = nullptr;
      IQuilProxyStubFactory* factory = nullptr;
      HRESULT hr = !object ? RPC_E_INVALID_DATA : object->QueryInterface(call.iid, &server);
      if (SUCCEEDED(hr)) hr = QuilComFindProxyStub(call.iid, &factory);
      std::vector<VARIANT> passed = passedArguments(call.arguments);
      DISPPARAMS parameters{passed.data(), nullptr, static_cast<UINT>(passed.size()), 0};
      if (SUCCEEDED(hr)) hr = factory->CallStub(call.iid, server, call.slot, &parameters);
      if (factory) factory->Release();
      if (server) static_cast<IUnknown*>(server)->Release();
      if (object) object->Release();
      VARIANT result;
      VariantInit(&result);
      EXCEPINFO exception{};
      answerCall(out, hr, result, exception, 0, call.arguments, passed);
      return out.bytes();
    }
    case opRunning: {
      BSTR name = nullptr;
      if (!in.text(name)) break;
      IUnknown* object = nullptr;
      const HRESULT hr =
          quilLocalRunningObject(name ? std::u16string(name, SysStringLen(name)) : std::u16string(), &object);
      SysFreeString(name);
      status(hr);
      put(out, object);
      if (object) object->Release();
      return out.bytes();
    }
    default:
      in.fail("an unknown request");
  }
  complain("a request from another process was refused: " + in.error());
  writerC refused;
  refused.u32(static_cast<uint32_t>(RPC_E_INVALID_DATA));
  return refused.bytes();
}

bool connectionC::serveFrame(const std::string& frame) {
  readerC in(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  const uint8_t kind = in.u8();
  const uint8_t op = in.u8();
  if (!in.ok() || kind != request) {
    complain("a message from another process was refused: not a request");
    return false;
  }
  // The peer waits for the reply, so releases that waited can go first.
  sendReleases();
  std::string body;
  body += static_cast<char>(reply);
  body += static_cast<char>(op);
  const bool replying = replying_;
  body += serve(op, in);
  replying_ = replying;
  return sendAll(fd_, framed(std::move(body)));
}

// Connections of this process to the endpoints of others, by path.
struct linksS {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<connectionC>> byPath;
};
linksS& links() {
  static linksS* const l = new linksS;
  return *l;
}

// The connection to the endpoint at path, made when there is none alive; null when nothing
// listens there.
std::shared_ptr<connectionC> connectTo(const std::string& path) {
  linksS& l = links();
  std::lock_guard<std::mutex> guard(l.lock);
  auto it = l.byPath.find(path);
  if (it != l.byPath.end() && !it->second->dead()) return it->second;
  sockaddr_un address;
  if (!socketAddress(path, address)) return nullptr;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return nullptr;
  }
  auto link = std::make_shared<connectionC>(fd);
  l.byPath[path] = link;
  return link;
}

// The class object a process serves for others: creating crosses to it.
class remoteFactoryC final : public IClassFactory {
 public:
  remoteFactoryC(std::shared_ptr<connectionC> link, const CLSID& clsid)
      : link_(std::move(link)), clsid_(clsid) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return win32::queryOneInterface<IClassFactory>(this, iid, IID_IClassFactory, object);
  }
  ULONG AddRef() override { return static_cast<ULONG>(win32::addReference(count_)); }
  ULONG Release() override {
    const LONG left = win32::dropReference(count_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    std::lock_guard<std::recursive_mutex> guard(link_->lock);
    writerC out;
    out.guid(clsid_);
    std::string answer;
    HRESULT status = link_->call(opCreate, out.bytes(), answer);
    if (FAILED(status)) return status;
    readerC in(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
    status = static_cast<HRESULT>(in.u32());
    IUnknown* made = nullptr;
    if (!link_->take(in, made)) return RPC_E_INVALID_DATA;
    if (!made) return FAILED(status) ? status : E_UNEXPECTED;
    status = made->QueryInterface(iid, object);
    made->Release();
    return status;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  LONG count_ = 1;
  std::shared_ptr<connectionC> link_;
  CLSID clsid_;
};

// This process's endpoint, once a class is registered for other processes.
struct endpointS {
  std::mutex lock;
  int listening = -1;
  std::string folder;
  std::string path;
  std::map<DWORD, std::string> published;  // running objects and classes by cookie: their files
  // Wakes the serving loop: QuilComStopLocalServer, and the last CoReleaseServerProcess.
  int wake[2] = {-1, -1};
  std::atomic<bool> stopping{false};
  std::atomic<LONG> holds{0};
};
endpointS& endpoint() {
  static endpointS* const e = new endpointS;
  return *e;
}

std::string entryPath(const std::string& folder, const char* kind, pid_t pid, DWORD cookie) {
  return folder + "/" + kind + "-" + std::to_string(pid) + "-" + std::to_string(cookie);
}

void wakeServer() {
  endpointS& e = endpoint();
  if (e.wake[1] >= 0) {
    const char byte = 1;
    (void)!write(e.wake[1], &byte, 1);
  }
}

bool readSmallFile(const std::string& path, std::string& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= 65536;
  if (read) {
    out.resize(static_cast<size_t>(info.st_size));
    read = ::read(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
  }
  ::close(fd);
  return read;
}

// At exit, the endpoint and the published entries go with the process (a program that never ran
// its serving loop, or ended from main without it).
void removeEndpointFiles() {
  endpointS& e = endpoint();
  if (!e.lock.try_lock()) return;
  if (e.listening >= 0) unlink(e.path.c_str());
  for (const auto& [cookie, file] : e.published) unlink(file.c_str());
  e.published.clear();
  e.lock.unlock();
}

}  // namespace

namespace win32::remote {

bool endpointOpen() {
  endpointS& e = endpoint();
  std::lock_guard<std::mutex> guard(e.lock);
  return e.listening >= 0;
}

HRESULT openEndpoint() {
  {
    endpointS& e = endpoint();
    std::lock_guard<std::mutex> guard(e.lock);
    if (e.listening >= 0) return S_OK;
    e.folder = runningFolder();
    e.path = endpointPath(e.folder, getpid());
    sockaddr_un address;
    if (!socketAddress(e.path, address)) {
      complain("the folder of running objects has too long a path: " + e.folder);
      return E_FAIL;
    }
    unlink(e.path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0) {
      complain("cannot serve other processes at " + e.path + ": " + std::strerror(errno));
      if (fd >= 0) ::close(fd);
      return E_FAIL;
    }
    e.listening = fd;
    if (e.wake[0] < 0 && pipe2(e.wake, O_CLOEXEC | O_NONBLOCK) != 0) e.wake[0] = e.wake[1] = -1;
    std::atexit(removeEndpointFiles);
  }
  quilPublishAllRunning();
  return S_OK;
}

namespace {

// Publishes bytes as the entry file of kind for cookie (whole, or not at all).
void publishEntry(DWORD cookie, const char* kind, const void* data, size_t bytes) {
  endpointS& e = endpoint();
  std::lock_guard<std::mutex> guard(e.lock);
  if (e.listening < 0 || e.published.count(cookie)) return;
  const std::string path = entryPath(e.folder, kind, getpid(), cookie);
  const std::string part = path + ".part";
  const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const bool written = write(fd, data, bytes) == static_cast<ssize_t>(bytes);
  ::close(fd);
  if (!written || rename(part.c_str(), path.c_str()) != 0) {
    unlink(part.c_str());
    return;
  }
  e.published[cookie] = path;
}

// The connections to the other processes whose entries of kind hold wanted, in the order the
// folder lists them; entries of programs that have ended are removed on the way. visit answers
// true once it has what it looked for.
template <class V>
bool visitEntries(const char* kind, const std::string& wanted, V visit) {
  const std::string folder = runningFolder();
  const std::string prefix = std::string(kind) + "-";
  std::vector<std::string> entries;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string file = entry->d_name;
      if (file.rfind(prefix, 0) == 0 && file.find('.') == std::string::npos) entries.push_back(file);
    }
    closedir(dir);
  }
  for (const std::string& file : entries) {
    const long pid = std::strtol(file.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || pid == getpid()) continue;
    std::string text;
    const std::string path = folder + "/" + file;
    if (!readSmallFile(path, text) || text != wanted) continue;
    std::shared_ptr<connectionC> link = connectTo(endpointPath(folder, static_cast<pid_t>(pid)));
    if (!link) {
      // Its program has ended.
      unlink(path.c_str());
      unlink(endpointPath(folder, static_cast<pid_t>(pid)).c_str());
      continue;
    }
    if (visit(link, path)) return true;
  }
  return false;
}

}  // namespace

void publishRunning(DWORD cookie, const std::u16string& name) {
  publishEntry(cookie, "rot", name.data(), name.size() * sizeof(char16_t));
}

void publishClass(DWORD cookie, REFCLSID clsid) { publishEntry(cookie, "class", &clsid, sizeof clsid); }

void unpublishEntry(DWORD cookie) {
  endpointS& e = endpoint();
  std::lock_guard<std::mutex> guard(e.lock);
  auto it = e.published.find(cookie);
  if (it == e.published.end()) return;
  unlink(it->second.c_str());
  e.published.erase(it);
}

HRESULT findRunningElsewhere(const std::u16string& name, IUnknown** object) {
  *object = nullptr;
  const std::string wanted(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(char16_t));
  const bool found =
      visitEntries("rot", wanted, [&](const std::shared_ptr<connectionC>& link, const std::string& path) {
        std::lock_guard<std::recursive_mutex> guard(link->lock);
        writerC out;
        out.text(name.data(), static_cast<uint32_t>(name.size()));
        std::string answer;
        if (FAILED(link->call(opRunning, out.bytes(), answer))) {
          unlink(path.c_str());
          return false;
        }
        readerC in(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
        const HRESULT status = static_cast<HRESULT>(in.u32());
        IUnknown* got = nullptr;
        if (!link->take(in, got)) return false;
        if (SUCCEEDED(status) && got) {
          *object = got;
          return true;
        }
        if (got) got->Release();
        return false;
      });
  return found ? S_OK : MK_E_UNAVAILABLE;
}

}  // namespace win32::remote

namespace {

// The class object the process at the link's end serves for clsid, when it serves one: true,
// *object the answer of its QueryInterface for iid.
bool classObjectOf(const std::shared_ptr<connectionC>& link, REFCLSID clsid, REFIID iid, void** object) {
  std::lock_guard<std::recursive_mutex> guard(link->lock);
  writerC out;
  out.guid(clsid);
  std::string answer;
  if (FAILED(link->call(opClass, out.bytes(), answer))) return false;
  readerC in(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
  if (FAILED(static_cast<HRESULT>(in.u32())) || !in.ok()) return false;
  auto* factory = new remoteFactoryC(link, clsid);
  (void)factory->QueryInterface(iid, object);
  factory->Release();
  return true;
}

}  // namespace

HRESULT QuilComRunningClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const std::string wanted(reinterpret_cast<const char*>(&clsid), sizeof clsid);
  const bool found = win32::remote::visitEntries(
      "class", wanted, [&](const std::shared_ptr<connectionC>& link, const std::string&) {
        return classObjectOf(link, clsid, iid, object);
      });
  if (!found) return REGDB_E_CLASSNOTREG;
  return *object ? S_OK : E_NOINTERFACE;
}

HRESULT QuilComLocalServerClassObject(DWORD pid, REFCLSID clsid, REFIID iid, void** object, DWORD limitMs,
                                      BOOL* ended) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (ended) *ended = FALSE;
  const std::string path = endpointPath(runningFolder(), static_cast<pid_t>(pid));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    int status = 0;
    if (waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == static_cast<pid_t>(pid)) {
      if (ended) *ended = TRUE;
      return CO_E_SERVER_EXEC_FAILURE;
    }
    if (std::shared_ptr<connectionC> link = connectTo(path))
      if (classObjectOf(link, clsid, iid, object)) return *object ? S_OK : E_NOINTERFACE;
    if (std::chrono::steady_clock::now() >= deadline) return CO_E_SERVER_EXEC_FAILURE;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

HRESULT QuilComServeLocalServer() {
  endpointS& e = endpoint();
  int listening;
  {
    std::lock_guard<std::mutex> guard(e.lock);
    listening = e.listening;
  }
  if (listening < 0) return E_UNEXPECTED;
  std::vector<std::shared_ptr<connectionC>> clients;
  // The server goes once a client has held one of its objects and no client holds any (unless
  // the program holds itself), or when it is stopped.
  bool held = false;
  for (;;) {
    bool holding = false;
    for (const auto& client : clients) holding = holding || client->holds();
    held = held || holding;
    if (e.stopping.exchange(false)) break;
    if (held && !holding && e.holds.load() == 0) break;
    std::vector<pollfd> waits{{listening, POLLIN, 0}, {e.wake[0], POLLIN, 0}};
    for (const auto& client : clients) waits.push_back({client->fd(), POLLIN, 0});
    if (poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (waits[1].revents & POLLIN) {
      char drained[64];
      while (read(e.wake[0], drained, sizeof drained) > 0) {
      }
    }
    for (size_t i = 2; i < waits.size(); ++i) {
      if (!waits[i].revents) continue;
      connectionC& client = *clients[i - 2];
      std::lock_guard<std::recursive_mutex> guard(client.lock);
      std::string frame, error;
      if (!readFrame(client.fd(), frame, error) || !client.serveFrame(frame)) client.lost(error);
    }
    std::erase_if(clients, [](const std::shared_ptr<connectionC>& client) { return client->dead(); });
    if (waits[0].revents & POLLIN) {
      const int fd = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients.push_back(std::make_shared<connectionC>(fd));
    }
  }
  // What the clients still hold is given back with their links.
  for (const auto& client : clients) client->lost("");
  clients.clear();
  std::lock_guard<std::mutex> guard(e.lock);
  ::close(e.listening);
  e.listening = -1;
  unlink(e.path.c_str());
  for (const auto& [cookie, file] : e.published) unlink(file.c_str());
  e.published.clear();
  return S_OK;
}

void QuilComStopLocalServer() {
  endpoint().stopping = true;
  wakeServer();
}

ULONG CoAddRefServerProcess() { return static_cast<ULONG>(++endpoint().holds); }

ULONG CoReleaseServerProcess() {
  endpointS& e = endpoint();
  LONG left = e.holds.load();
  while (left > 0 && !e.holds.compare_exchange_weak(left, left - 1)) {
  }
  if (left <= 1) wakeServer();
  return static_cast<ULONG>(left > 0 ? left - 1 : 0);
}
