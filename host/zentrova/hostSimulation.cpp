/*
 * Plays the host application from a script: it registers the script's objects, the defaults and
 * the host's own objects with the engine, answers the calls that come in and keeps a journal of
 * them. A call enters at hostObjectC::invokeByName and is checked, answered and journaled in call.
 * The rules it sets off run within the call or go through the queue due_ to the host thread, which
 * makes the call-backs. Both threads share the queue, the kept values, the object maps and the
 * journal under mutex_, which is let go before a call-back is made. The destructor stops the
 * thread before it revokes the registrations.
 */
#include "hostSimulation.h"

#include <cstdio>

#include "QuilCore/loader/mzIDispatch.h"
#include "hostApplication.h"
#include "hostCharset.h"
#include "hostConfigFile.h"
#include "hostConfiguration.h"
#include "hostContext.h"
#include "hostDictionary.h"
#include "hostDispatchWrapper.h"
#include "hostError.h"
#include "hostFramework.h"
#include "hostMemberTables.h"
#include "hostMetaFactory.h"
#include "hostMetaObject.h"
#include "hostOptions.h"
#include "hostScriptManager.h"
#include "hostShell.h"

namespace {

// The services and classes every host offers. A script object registered under one of these
// names takes its place; the others are objects named after what they are registered as, whose
// members are those of hostDefaultMembers (any other member is unknown, as the script may add
// none to them).
struct defaultObjectS {
  // An empty string leaves out that way of registering: start gives "iface.menuservice" only a
  // running object, but the application both a running object and a class.
  const char* running;
  const char* className;
};
// A row stands or falls as a whole. A script that registers only the class "Zentrova.application"
// also claims the default's running object of that name.
constexpr defaultObjectS defaultObjects[] = {
    {"iface.xchgservice", ""},      {"iface.metaoptionservice", ""},
    {"iface.menuservice", ""},      {"iface.menuservice.callback", ""},
    {"iface.commservice", ""},      {"Zentrova.application", "Zentrova.application"},
    {"", "zkttools.remotecadconn"}, {hostPlacementAssistantName, ""},
    {"", hostComProxyClass},
};
// The host's own objects: classes made anew at each creation, running objects made once.
const hostOwnEntryS ownObjects[] = {
    {"", hostDictionaryC::className,
     [](hostSimulationC& host) -> mzIUnknown* { return (new hostDictionaryC(host))->getIUnknown(); }},
    {"", hostCharsetFactoryName,
     [](hostSimulationC& host) -> mzIUnknown* {
       // The cast settles through which base the pointer becomes an mzIUnknown*; the other makers
       // get theirs from getIUnknown.
       return static_cast<mzICharsetFactory*>(new hostCharsetFactoryC(host));
     }},
    {"", hostConfigFileC::className,
     [](hostSimulationC& host) -> mzIUnknown* { return (new hostConfigFileC(host))->getIUnknown(); }},
    {"", hostScriptManagerC::className,
     [](hostSimulationC& host) -> mzIUnknown* { return (new hostScriptManagerC(host))->getIUnknown(); }},
    {hostContextServiceName, "",
     [](hostSimulationC& host) -> mzIUnknown* {
       // Two makers are nested: the outer one builds the service that start registers, the inner
       // one is handed to that service for making hostContextC objects.
       return (new hostMakerServiceC(
                   host, hostContextServiceName, hostContextServiceMembers,
                   [](hostSimulationC& h) -> mzIUnknown* { return (new hostContextC(h))->getIUnknown(); }))
           ->getIUnknown();
     }},
    {hostConfigServiceName, "",
     [](hostSimulationC& host) -> mzIUnknown* {
       return (new hostMakerServiceC(host, hostConfigServiceName, hostConfigServiceMembers,
                                     [](hostSimulationC& h) -> mzIUnknown* {
                                       return (new hostConfigurationC(h))->getIUnknown();
                                     }))
           ->getIUnknown();
     }},
    {"", hostDispatchWrapperC::className,
     [](hostSimulationC& host) -> mzIUnknown* { return (new hostDispatchWrapperC(host))->getIUnknown(); }},
    {"", hostMetaFactoryC::className,
     [](hostSimulationC& host) -> mzIUnknown* { return (new hostMetaFactoryC(host))->getIUnknown(); }},
    {"", hostShellC::className,
     [](hostSimulationC& host) -> mzIUnknown* { return (new hostShellC(host))->getIUnknown(); }},
};

}  // namespace

// Tells whether the script has a say over either name. A name listed as absent counts as claimed
// too, so neither a default nor an own object fills the gap. Empty names are left out of the
// comparison, since objects without a class or without a running name would otherwise match one
// another. Letter case counts here.
bool hostClaimed(const hostScriptS& script, const std::string& running, const std::string& className) {
  for (const std::string& name : script.absent) {
    if ((!running.empty() && name == running) || (!className.empty() && name == className)) return true;
  }
  for (const hostObjectS& object : script.objects) {
    if ((!running.empty() && object.running == running) ||
        (!className.empty() && object.className == className)) {
      return true;
    }
  }
  return false;
}

namespace {

// The script with the host's default objects added in front of its framework (the last object).
hostScriptS withDefaults(hostScriptS script) {
  // Collected aside, so that each row is checked against the script's own objects and not against
  // defaults added before it.
  std::vector<hostObjectS> added;
  for (const defaultObjectS& entry : defaultObjects) {
    if (hostClaimed(script, entry.running, entry.className)) continue;
    hostObjectS object;
    object.running = entry.running;
    object.className = entry.className;
    // The running name goes first; a row with only a class is named after the class.
    // hostDefaultMembers is asked by this same name.
    object.name = *entry.running ? entry.running : entry.className;
    for (const hostMemberRowS& row : hostDefaultMembers(object.name)) {
      hostMemberS member;
      member.name = row.name;
      member.kind = row.kind;
      member.arguments = row.arguments;
      member.otherArguments = row.otherArguments;
      object.members.push_back(member);
    }
    // A script object may already carry the name; the default then stays unregistered.
    if (script.findObject(object.name)) continue;
    added.push_back(object);
  }
  // The framework must stay last, as start finds it at size() - 1. With the objects A and
  // framework and two defaults the order becomes A, default, default, framework. The list must
  // hold at least the framework, or end() - 1 would not exist.
  script.objects.insert(script.objects.end() - 1, added.begin(), added.end());
  return script;
}

// For a name given twice emplace keeps the first position. The positions also serve as keys of
// states_, shared_ and live_, so the order of script_.objects must not change once the simulation
// is built.
std::unordered_map<std::string, size_t> indexByName(const hostScriptS& script) {
  std::unordered_map<std::string, size_t> index;
  index.reserve(script.objects.size());
  for (size_t k = 0; k < script.objects.size(); ++k) index.emplace(script.objects[k].name, k);
  return index;
}

// Whatever is neither a plain get nor a plain put is journaled as METHOD, even a mix of flags that
// call has refused.
const char* kindKey(uint32_t flags) {
  return flags == hostMemberGet ? "GET" : flags == hostMemberPut ? "PUT" : "METHOD";
}

}  // namespace

// The object brings along only its index; counts, puts and latest arguments are kept by that index
// in the simulation. Two instances created from one class therefore share them: a value put into
// one is read from the other.
unsigned hostObjectC::invokeByName(const mzComStringC& name, unsigned flags,
                                   const mzComVariantArrayC& arguments, mzComVariantC& result,
                                   mzComPtrT<mzIException>& exception) {
  return host_.call(index_, hostStringC::of(name).toStdString(), flags, hostVariantListC::of(arguments),
                    hostVariantC::of(result), exception);
}

// forget takes mutex_, and a std::mutex cannot be taken twice by one thread. Whoever drops what
// may be the last reference to a host object must therefore not hold mutex_.
void hostObjectC::onBeforeDelete() { host_.forget(this); }

// The index and the states are built from script_ with the defaults already in it. Members are
// initialized in the order of their declaration, so script_ has to be declared before indexByName_
// and states_.
hostSimulationC::hostSimulationC(IMetaTreeApi& store, const quilcoreEngineControlS& control,
                                 hostScriptS script)
    : store_(store),
      control_(control),
      script_(withDefaults(std::move(script))),
      indexByName_(indexByName(script_)),
      states_(script_.objects.size()) {}

// The order matters: first the thread ends, so that no rule fires into objects that are going
// away, then the engine loses its registrations, and last the references held here are dropped.
hostSimulationC::~hostSimulationC() {
  application_.end();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so that the host thread cannot check the flag, find it unset and then
    // miss the wake-up. Rules still due are dropped, not run.
    ending_ = true;
    due_.clear();
  }
  wake_.notify_all();
  // There is no thread to join when start was not called or failed before it made one. A rule that
  // is being fired runs to its end first.
  if (thread_.joinable()) thread_.join();
  revoke();
  std::map<size_t, mzComPtrT<mzIUnknown>> shared;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shared.swap(shared_);
  }
  mzComPtrT<mzIUnknown> modules;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    modules = std::move(modules_);
  }
  // The values kept from calls (puts, latest arguments) may hold host objects too.
  std::vector<objectStateS> states(script_.objects.size());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The vector swapped in has one empty state per object, so states_[index] stays in range
    // afterwards.
    states.swap(states_);
  }
  // Released outside the lock: their deletion reports back through forget.
  shared.clear();
  modules.detach();
  states.clear();
}

// Forgets the put values and the latest arguments but keeps the call counts and the answer
// positions. Rules go on counting where they were, and a get falls back to the scripted answers.
void hostSimulationC::dropKeptValues() {
  std::vector<objectStateS> kept;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    kept.resize(states_.size());
    for (size_t k = 0; k < states_.size(); ++k) {
      kept[k].puts.swap(states_[k].puts);
      kept[k].lastArguments.swap(states_[k].lastArguments);
    }
  }
  // Released outside the lock: their deletion reports back through forget.
  kept.clear();
}

// Called by the engine for each creation of a script class. It makes a new instance every time,
// while a running object is the one shared instance from toVariant.
unsigned hostSimulationC::createForEngine(void* context, mzComPtrC& out) {
  const classContextS& target = *static_cast<const classContextS*>(context);
  const mzComPtrT<mzIUnknown> object = target.host->newObject(target.index);
  out.attach(object.iface());
  return object ? 0 : 1;
}

// Registers everything first and starts the host thread last. After a refusal it returns false
// with the cookies gathered so far still in their lists, so that revoke can take those
// registrations back.
bool hostSimulationC::start(std::string& error) {
  for (size_t k = 0; k < script_.objects.size(); ++k) {
    const hostObjectS& object = script_.objects[k];
    if (!object.running.empty()) {
      // Going through toVariant registers the shared instance, the same one that a script value
      // naming this object yields.
      hostVariantC shared = toVariant(hostValueS{hostValueS::object, 0, 0.0, object.name, {}});
      mzComPtrT<mzIUnknown> instance;
      (void)shared.getExt(instance);  // a host object of the script is always held
      uint32_t cookie = 0;
      if (control_.registerRunningObject(object.running.c_str(), instance.iface(), &cookie) != 0) {
        error = "the engine refuses the running object " + object.running;
        return false;
      }
      // Kept before cookie is used again for the other names, as the next registration overwrites
      // it.
      runningCookies_.push_back(cookie);
      // The application is also running under the name the catalog tools know it by and under
      // its name in small letters, as its callers spell it (names of automation objects compare
      // without regard to case): the same object, unless the script registers another one there.
      for (const std::string& other : hostApplicationC::otherNames(object.running)) {
        if (hostClaimed(script_, other, "")) continue;
        if (control_.registerRunningObject(other.c_str(), instance.iface(), &cookie) != 0) {
          error = "the engine refuses the running object " + other;
          return false;
        }
        runningCookies_.push_back(cookie);
      }
    }
    if (!object.className.empty()) {
      // The engine gets the address of the context. Each one is allocated on its own, so the
      // address holds when the vector grows.
      classContexts_.push_back(std::make_unique<classContextS>(classContextS{this, k}));
      std::vector<std::string> names{object.className};
      // The small-letter name is added only if it differs, so that no name is registered twice:
      // "Zentrova.application" also gets "zentrova.application", while a class already in small
      // letters gets one entry.
      if (hostApplicationC::isApplication(object) && hostLower(object.className) != object.className &&
          !hostClaimed(script_, "", hostLower(object.className)))
        names.push_back(hostLower(object.className));
      for (const std::string& name : names) {
        uint32_t cookie = 0;
        if (control_.registerClass(name.c_str(), &createForEngine, classContexts_.back().get(), &cookie) !=
            0) {
          error = "the engine refuses the class " + name;
          return false;
        }
        classCookies_.push_back(cookie);
      }
    }
  }
  // The framework (the script's last object) is handed out by the engine while the host runs.
  {
    const mzComPtrT<mzIUnknown> framework(
        (new hostFrameworkC(*this, script_.objects.size() - 1))->getIUnknown());
    control_.setFramework(framework.iface());
    // Lets revoke clear the engine's framework only if this simulation has set one.
    frameworkSet_ = true;
  }
  // The host's own objects, unless the script stands in for them.
  for (const hostOwnEntryS& own : ownObjects) {
    // The defaults are already part of script_ at this point, so a default of the same name goes
    // before an own object too.
    if (hostClaimed(script_, own.running, own.className)) continue;
    uint32_t cookie = 0;
    if (*own.running) {
      // The engine keeps the one instance.
      const mzComPtrT<mzIUnknown> instance(own.make(*this));
      if (control_.registerRunningObject(own.running, instance.iface(), &cookie) != 0) {
        error = std::string("the engine refuses the running object ") + own.running;
        return false;
      }
      runningCookies_.push_back(cookie);
      continue;
    }
    // The context points at the table entry itself, which may be kept because ownObjects lives as
    // long as the program.
    ownContexts_.push_back(std::make_unique<ownContextS>(ownContextS{this, &own}));
    if (control_.registerClass(own.className, &createOwn, ownContexts_.back().get(), &cookie) != 0) {
      error = std::string("the engine refuses the class ") + own.className;
      return false;
    }
    classCookies_.push_back(cookie);
  }
  // By now every registration has succeeded, so a rule fired by the thread finds all objects in
  // place, and a failed start leaves no thread behind.
  thread_ = std::thread([this] { hostThread(); });
  for (size_t k = 0; k < script_.rules.size(); ++k) {
    // Start rules are queued in the order of the script and run one after the other.
    if (script_.rules[k].atStart) schedule(k);
  }
  return true;
}

// May be called again: the lists are swapped empty and frameworkSet_ is cleared, so a second call
// does nothing. The engine is called without mutex_, since revoking can release the last reference
// to a host object, which then comes back through forget.
void hostSimulationC::revoke() {
  std::vector<uint32_t> running;
  std::vector<uint32_t> classes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running.swap(runningCookies_);
    classes.swap(classCookies_);
  }
  if (frameworkSet_) {
    control_.setFramework(nullptr);
    frameworkSet_ = false;
  }
  // A cookie the engine forgot already (a reset) is refused; nothing is left to revoke then.
  for (uint32_t cookie : running) (void)control_.revokeRunningObject(cookie);
  for (uint32_t cookie : classes) (void)control_.revokeClass(cookie);
}

// Gives the shared instance of the object the script names as its application, or a null pointer
// when it names none.
mzComPtrT<mzIUnknown> hostSimulationC::applicationObject() {
  if (script_.application.empty()) return {};
  mzComPtrT<mzIUnknown> out;
  (void)toVariant(hostValueS{hostValueS::object, 0, 0.0, script_.application, {}})
      .getExt(out);  // always held
  return out;
}

// Looks for the object by its running name in any letter case, not by script_.application. The
// result is an empty variant if no object runs under that name.
hostVariantC hostSimulationC::runningApplication() {
  for (const hostObjectS& object : script_.objects) {
    if (hostLower(object.running) == hostLower(hostApplicationName))
      return toVariant(hostValueS{hostValueS::object, 0, 0.0, object.name, {}});
  }
  return hostVariantC();
}

// The counterpart of createForEngine for the host's own classes: the table's maker builds a new
// object at each creation.
unsigned hostSimulationC::createOwn(void* context, mzComPtrC& out) {
  const ownContextS& target = *static_cast<const ownContextS*>(context);
  out.attach(mzComPtrT<mzIUnknown>(target.own->make(*target.host)).iface());
  return 0;
}

// All three parts are compared without regard to case, and the first match counts. The pointer
// leads into script_, so it is good only as long as the simulation lives.
const hostOptionS* hostSimulationC::findOption(const std::string& config, const std::string& section,
                                               const std::string& key) const {
  for (const hostOptionS& option : script_.options) {
    if (hostLower(option.config) == hostLower(config) && hostLower(option.section) == hostLower(section) &&
        hostLower(option.key) == hostLower(key))
      return &option;
  }
  return nullptr;
}

// Unlike the options, modules are matched with their exact letter case.
const hostModuleS* hostSimulationC::findModule(const std::string& name) const {
  for (const hostModuleS& module : script_.modules) {
    if (module.name == name) return &module;
  }
  return nullptr;
}

// The first entry with the key decides, even if a later one has it too. If its object is unknown,
// the answer is false and index holds the number of objects, so index may be used only after true.
bool hostSimulationC::findMetaObject(const std::string& key, size_t& index) const {
  for (const hostMetaKeyS& meta : script_.metaKeys) {
    if (meta.key != key) continue;
    index = indexOf(meta.object);
    return index < script_.objects.size();
  }
  return false;
}

// Returns a copy, as another call may replace the kept list at any moment. An empty list can mean
// an unknown object, a member not called yet or a call without arguments.
hostVariantListC hostSimulationC::lastArguments(const std::string& object, const std::string& member) const {
  const size_t index = indexOf(object);
  if (index >= script_.objects.size()) return hostVariantListC();
  std::lock_guard<std::mutex> lock(mutex_);
  const auto& calls = states_[index].lastArguments;
  auto it = calls.find(hostLower(member));
  return it == calls.end() ? hostVariantListC() : it->second;
}

// Made on first use, with the lock held throughout so that two threads cannot make two
// collections. The constructor of hostModulesC must therefore not call a method that takes mutex_.
mzComPtrT<mzIUnknown> hostSimulationC::moduleCollection() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!modules_) modules_ = mzComPtrT<mzIUnknown>((new hostModulesC(*this))->getIUnknown());
  return modules_;
}

// Notes the new object's address with its script index, by which fromVariant finds its name again.
// The entry holds no reference; forget removes it when the object is deleted, before the address
// can be used by another one.
mzComPtrT<mzIUnknown> hostSimulationC::newObject(size_t index) {
  mzComPtrT<mzIUnknown> out = hostNewScriptObject(*this, index);
  std::lock_guard<std::mutex> lock(mutex_);
  live_[out.iface()] = index;
  return out;
}

void hostSimulationC::forget(hostObjectC* object) {
  std::lock_guard<std::mutex> lock(mutex_);
  live_.erase(object->getIUnknown());
}

// An unknown name gives the number of objects, one past the last valid index. Callers must compare
// before they use it as an index.
size_t hostSimulationC::indexOf(const std::string& name) const {
  const auto found = indexByName_.find(name);
  return found == indexByName_.end() ? script_.objects.size() : found->second;
}

// Makes the engine's form of a script value, arrays item by item. An object is given by name and
// yields its one shared instance; an unknown name yields an empty variant. It takes mutex_ for
// objects, so it must not be called with the lock held.
hostVariantC hostSimulationC::toVariant(const hostValueS& value) {
  switch (value.kind) {
    case hostValueS::empty:
      return hostVariantC();
    case hostValueS::integer:
      return hostVariantC(value.integerValue);
    case hostValueS::real:
      return hostVariantC(value.realValue);
    case hostValueS::boolean:
      // A boolean travels in integerValue: 0 is false, anything else is true.
      return hostVariantC(value.integerValue != 0);
    case hostValueS::text:
      // The script's texts are UTF-8, as the tree store keeps them: the local form.
      return hostVariantC(hostStringC::fromLocal8Bit(value.textValue.c_str()));
    case hostValueS::array: {
      hostVariantListC list;
      for (const hostValueS& item : value.items) list.append(toVariant(item));
      hostVariantC out;
      out = list;
      return out;
    }
    case hostValueS::object:
      break;
  }
  const size_t index = indexOf(value.textValue);
  if (index >= script_.objects.size()) return hostVariantC();
  mzComPtrT<mzIUnknown> object;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = shared_.find(index);
    if (it != shared_.end()) object = it->second;
  }
  if (!object) {
    // newObject takes mutex_ itself, so the lock is let go between the search and the making.
    object = newObject(index);
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, made] = shared_.emplace(index, object);
    if (!made) object = it->second;
  }
  return hostVariantC(object);
}

// The way back from toVariant, used for the journal. It keeps names instead of references, so a
// journal entry keeps no object alive. It takes mutex_ for objects and must be called without it.
hostValueS hostSimulationC::fromVariant(const hostVariantC& value) const {
  hostValueS out;
  switch (value.type()) {
    case mzVariantInt:
      out.kind = hostValueS::integer;
      (void)value.getExt(out.integerValue);  // the kind was checked
      break;
    case mzVariantDouble:
      out.kind = hostValueS::real;
      (void)value.getExt(out.realValue);  // the kind was checked
      break;
    case mzVariantBool: {
      bool flag = false;
      (void)value.getExt(flag);  // the kind was checked
      out.kind = hostValueS::boolean;
      out.integerValue = flag ? 1 : 0;
      break;
    }
    case mzVariantString:
      out.kind = hostValueS::text;
      out.textValue = value.toString().toLocal8Bit();  // UTF-8 for the journal's tree
      break;
    case mzVariantArray: {
      out.kind = hostValueS::array;
      hostVariantListC list;
      (void)value.getExt(list);  // the kind was checked
      for (int32_t k = 0; k < list.count(); ++k) out.items.push_back(fromVariant(list.at(k)));
      break;
    }
    case mzVariantObject: {
      out.kind = hostValueS::object;
      mzComPtrT<mzIUnknown> object;
      if (value.getExt(object) == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = live_.find(object.iface());
        // An object that is not one of the live script objects keeps the kind object with an empty
        // name.
        if (it != live_.end()) out.textValue = script_.objects[it->second].name;
      }
      break;
    }
    default:
      // Native values have no script form.
      out.kind = hostValueS::empty;
      break;
  }
  return out;
}

// Names what the caller took the member for, not what it is: a put to a read-only 'Title' gives
// "member 'Title' is no writable property". Flags that are not exactly one of the three kinds are
// shown as a number.
std::string hostWrongCallKindText(const std::string& member, unsigned flags) {
  const char* kind = flags == hostMemberMethod ? "method"
                     : flags == hostMemberGet  ? "readable property"
                     : flags == hostMemberPut  ? "writable property"
                                               : nullptr;
  if (!kind) return "member '" + member + "' called with the flags " + std::to_string(flags);
  return "member '" + member + "' is no " + kind;
}

// A negative also means that there is no second count. For wanted 1, also -1 and count 3 the text
// says "takes 1 argument, not 3"; with also 2 and count 0 it says "takes 1 or 2 arguments, not 0".
std::string hostBadArgumentCountText(const std::string& member, int32_t wanted, int32_t also, int32_t count) {
  return "member '" + member + "' takes " + std::to_string(wanted) +
         (also < 0 ? "" : " or " + std::to_string(also)) + " argument" +
         (wanted == 1 && also < 0 ? "" : "s") + ", not " + std::to_string(count);
}

// Answers one call in fixed steps: find the member, check it, update the counts and kept values
// under the lock, then answer, run rules and journal without it. The index must be that of a
// script object. A refused call is journaled too, but it changes no count, kept value or answer
// position.
unsigned hostSimulationC::call(size_t index, const std::string& member, unsigned flags,
                               const hostVariantListC& arguments, hostVariantC& result,
                               mzComPtrT<mzIException>& exception) {
  const hostObjectS& object = script_.objects[index];
  result.clear();

  const hostMemberS* found = nullptr;
  for (const hostMemberS& candidate : object.members) {
    // The search does not stop at a match, so of several members with the same name the last one
    // counts.
    if (hostLower(candidate.name) == hostLower(member)) found = &candidate;
  }
  // The application's own members, where the script gives none of that name.
  const bool application = hostApplicationC::isApplication(object) && hostApplicationC::member(member);
  // The script's member goes first, but application stays true for it. The application still gets
  // to see the call below and is told whether the script has answered.
  if (!found && application) found = hostApplicationC::member(member);
  // The same for the placement assistant.
  const bool assistant = hostPlacementC::isAssistant(object) && hostPlacementC::member(member);
  if (!found && assistant) found = hostPlacementC::member(member);
  unsigned status = 0;
  std::string description;
  const hostAnswerS* answer = nullptr;
  // A put takes exactly one argument, whatever the member's table says. A method with arguments 2
  // and otherArguments 3 accepts two or three.
  const int32_t wanted = flags == hostMemberPut ? 1 : found ? found->arguments : 0;
  const int32_t alsoWanted = flags == hostMemberPut || !found ? -1 : found->otherArguments;
  if (!found) {
    status = hostUnknownMember;
    description = "unknown member '" + member + "'";
  } else if (flags != hostMemberMethod && flags != hostMemberGet && flags != hostMemberPut) {
    // The flags must be a single kind, though a member may allow several: one that can be read and
    // written accepts a get or a put, not both in one call.
    status = hostWrongCallKind;
    description = hostWrongCallKindText(found->name, flags);
  } else if ((found->kind & flags) == 0) {
    status = hostWrongCallKind;
    description = hostWrongCallKindText(found->name, flags);
  } else if (arguments.count() != wanted && (alsoWanted < 0 || arguments.count() != alsoWanted)) {
    status = hostBadArgumentCount;
    description = hostBadArgumentCountText(found->name, wanted, alsoWanted, arguments.count());
  }

  // Rules in fired go to the host thread after the call is journaled, those in during run in the
  // calling thread before the call returns. Both are only collected under the lock, because firing
  // them takes it again.
  std::vector<size_t> fired;
  std::vector<size_t> during;
  // The values a call replaces are released after the lock: the last reference to a host object
  // deletes it, and its deletion reports back to the simulation under the lock.
  decltype(objectStateS::lastArguments)::node_type replacedArguments;
  decltype(objectStateS::puts)::node_type replacedPut;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    objectStateS& state = states_[index];
    if (status == 0) {
      const std::string key = hostLower(found->name);
      // extract moves the old list out of the map without destroying it; assigning over it would
      // release its objects with the lock held.
      replacedArguments = state.lastArguments.extract(key);
      state.lastArguments.emplace(key, arguments);
      // Gets, puts and method calls of one member share one count: after two gets and a put it
      // stands at 3, and a rule with the count 3 fires.
      const int32_t calls = ++state.calls[key];
      if (flags == hostMemberPut) {
        replacedPut = state.puts.extract(key);
        state.puts.emplace(key, arguments.at(0));
      } else if (flags == hostMemberGet && state.puts.count(key)) {
        // A value put earlier goes before the scripted answers, and their position does not move
        // on.
        result = state.puts[key];
      } else if (!found->answers.empty()) {
        size_t& position = state.answered[key];
        // The last answer repeats once the list is used up. With the answers A and B the positions
        // 0, 1, 2, 3 pick the entries 0, 1, 1, 1, so four calls get A, B, B, B.
        answer = &found->answers[std::min(position, found->answers.size() - 1)];
        ++position;
      }
      for (size_t k = 0; k < script_.rules.size(); ++k) {
        const hostRuleS& rule = script_.rules[k];
        // The count must match exactly, so the rule fires at that one call and not at later ones.
        if (!rule.atStart && rule.objectName == object.name && hostLower(rule.member) == key &&
            rule.count == calls) {
          (rule.during ? during : fired).push_back(k);
        }
      }
    }
  }
  if (answer && answer->failure) {
    status = answer->status;
    hostRaise(exception, answer->source.c_str(), answer->description.c_str());
  } else if (answer) {
    // Converted only now, after the lock, since toVariant may take mutex_ to find or make an
    // object.
    result = toVariant(answer->value);
  } else if (status != 0) {
    hostRaise(exception, object.name.c_str(), description.c_str());
  }
  if (status == 0 && found->writesFile && arguments.count() > 0) {
    // The last argument names the file; any other value is refused, not made into a file name.
    const hostVariantC target = arguments.at(arguments.count() - 1);
    if (target.type() != mzVariantString) {
      status = hostTypeMismatch;
      description = "WRITE: the last argument of '" + member + "' names no file (a text is needed)";
    } else if (!hostWriteFile(target.toString().toLocal8Bit(), found->writeText,
                              description)) {  // a file name: UTF-8
      status = hostWriteFailed;
    }
    // A failed write turns an answered call into a failed one and takes its result back. The call
    // stays counted, and the rules it set off still run.
    if (status != 0) {
      result.clear();
      hostRaise(exception, object.name.c_str(), description.c_str());
    }
  }
  if (status == 0 && !answer && hostApplicationC::readsApplication(object, member, flags))
    result = runningApplication();
  if (status == 0 && hostRemoteConnectionC::isConnection(object))
    connections_.answer(index, member, answer != nullptr, result);
  // Rules that run during the call: its caller waits for them, so their call-backs reach a proxy
  // of the calling thread directly.
  for (size_t rule : during) fire(script_.rules[rule]);
  if (application && status == 0 && hostApplicationC::isLoop(member)) {
    // The rules this call sets off run while the loop runs; the loop is journaled when it ends.
    for (size_t rule : fired) schedule(rule);
    application_.runLoop();
    journalCall(object.name, member, flags, arguments, status, result);
    return status;
  }
  if (application && status == 0) application_.answer(member, arguments, answer != nullptr, result);
  if (assistant && status == 0) placement_.answer(*this, member, arguments, answer != nullptr, result);
  if (status == 0 && hostPlacementC::startsAssistant(object, member))
    placement_.startAssistant(*this, arguments);
  // Journaled before the rules are queued, so their call-backs come after this call in the
  // journal. Those of the rules run during the call come before it.
  journalCall(object.name, member, flags, arguments, status, result);
  for (size_t rule : fired) schedule(rule);
  return status;
}

// A failed call is entered without a result. The values are converted here, before record takes
// the lock that fromVariant needs too.
void hostSimulationC::journalCall(const std::string& object, const std::string& member, unsigned flags,
                                  const hostVariantListC& arguments, unsigned status,
                                  const hostVariantC& result) {
  hostJournalEntryS entry;
  entry.object = object;
  entry.member = member;
  entry.kind = flags;
  for (int32_t k = 0; k < arguments.count(); ++k) entry.arguments.push_back(fromVariant(arguments.at(k)));
  entry.status = status;
  if (status == 0) entry.result = fromVariant(result);
  record(std::move(entry));
}

void hostSimulationC::record(hostJournalEntryS entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  journal_.push_back(std::move(entry));
}

// Returns a copy, so the reader needs no lock while further calls are added.
std::vector<hostJournalEntryS> hostSimulationC::journal() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return journal_;
}

// Queues a rule without waiting for it; once the host is ending, the rule is dropped.
void hostSimulationC::schedule(size_t rule) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ending_) return;
    due_.push_back({rule});
  }
  // The host thread and the callers of waitForCallbacks sleep on the same condition, so all are
  // woken. Waking just one could reach a waiter that has no use for it and leave the rule lying.
  wake_.notify_all();
}

// Waits until no rule is due or running and answers false if the limit passes first; only then is
// step filled in. The end of the host also counts as true. It must not be called from a call-back
// on the host thread: busy_ stays set there, so the wait could only time out.
bool hostSimulationC::waitForCallbacks(std::chrono::milliseconds limit, std::string& step) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_for(lock, limit, [this] { return ending_ || (due_.empty() && !busy_); })) return true;
  // The rule the host thread is at (its delay or its call), else the next one due.
  const size_t rule = busy_ ? running_ : due_.front().rule;
  const hostRuleS& at = script_.rules[rule];
  const std::string what = at.action == hostRuleS::emitSignal ? "signal '" + at.signal + "'"
                           : at.action == hostRuleS::endLoop  ? std::string("end of the running loop")
                                                              : "call '" + at.call + "'";
  // Rules are counted from 1 in the text: with running_ at 2 it says "call-back rule 3 of the host
  // script" and "still running".
  step = "call-back rule " + std::to_string(rule + 1) + " of the host script (" + what + ")" +
         (busy_ ? " still running" : " not yet made") + ", " + std::to_string(due_.size()) + " more due";
  return false;
}

// The same wait with the program's wait limit, for callers that need no description of the step.
bool hostSimulationC::waitForCallbacks() {
  std::string step;
  return waitForCallbacks(std::chrono::seconds(hostWaitLimitSeconds()), step);
}

// Runs the due rules one at a time in the order they were queued. Pauses add up: if rules with 100
// ms and 50 ms are queued together, the second fires after 150 ms at the earliest.
void hostSimulationC::hostThread() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !due_.empty(); });
    if (ending_) break;
    const firingS firing = due_.front();
    due_.pop_front();
    // Set in the same hold of the lock as the pop. Otherwise a waiter could see an empty queue and
    // take the rule for done before it has run.
    busy_ = true;
    running_ = firing.rule;
    const hostRuleS& rule = script_.rules[firing.rule];
    if (rule.delayMs > 0) {
      // The rule's own pause; the end of the host cuts it short.
      wake_.wait_for(lock, std::chrono::milliseconds(rule.delayMs), [this] { return ending_; });
      if (ending_) break;
    }
    // The call-back may lead to calls on host objects, which take mutex_ and may queue further
    // rules, so it must run unlocked. The reference rule stays good because script_ does not
    // change.
    lock.unlock();
    fire(rule);
    lock.lock();
    busy_ = false;
    wake_.notify_all();
  }
  // Needed when the loop is left during a rule's pause, where busy_ is still set.
  busy_ = false;
  wake_.notify_all();
}

// Finds what a rule calls: a named object, the value last put into a member or an argument of the
// member's latest call. If nothing was handed over yet, the result is an empty variant, which
// callBackShown journals as a failed call-back.
hostVariantC hostSimulationC::resolveTarget(const hostTargetS& target) {
  const size_t index = indexOf(target.objectName);
  if (target.kind == hostTargetS::object)
    return toVariant(hostValueS{hostValueS::object, 0, 0.0, target.objectName, {}});
  std::lock_guard<std::mutex> lock(mutex_);
  // For these two kinds the object must be one of the script's, as the index is used directly.
  objectStateS& state = states_[index];
  const std::string key = hostLower(target.member);
  if (target.kind == hostTargetS::put) {
    auto it = state.puts.find(key);
    return it == state.puts.end() ? hostVariantC() : it->second;
  }
  auto it = state.lastArguments.find(key);
  // Positions count from 0: position 1 finds nothing if the latest call had one argument.
  if (it == state.lastArguments.end() || target.position >= it->second.count()) return hostVariantC();
  return it->second.at(target.position);
}

// Runs on the host thread for queued rules and on the caller's thread for rules that run during a
// call. It must be entered without mutex_.
void hostSimulationC::fire(const hostRuleS& rule) {
  switch (rule.action) {
    case hostRuleS::endLoop:
      application_.endLoop();
      return;
    case hostRuleS::emitSignal: {
      // The receivers are listed once before the first is called, so a call-back that changes the
      // connections does not disturb this round.
      const std::vector<hostConnectionS> receivers = application_.connections(rule.signal);
      if (receivers.empty())
        std::fprintf(stderr, "zentrova: signal %s: no receiver is connected\n", rule.signal.c_str());
      for (const hostConnectionS& connection : receivers)
        callBack(hostVariantC(connection.receiver), connection.method, rule.flags, rule.arguments);
      return;
    }
    case hostRuleS::callTarget:
      // The target is looked up when the rule fires, not when it is queued, so an object handed
      // over during the rule's pause is still found.
      callBack(resolveTarget(rule.target), rule.call, rule.flags, rule.arguments);
      return;
  }
}

// Makes a call-back with arguments from the script. The journal gets those script values as they
// are, without a conversion back.
void hostSimulationC::callBack(const hostVariantC& target, const std::string& member, uint32_t flags,
                               const std::vector<hostValueS>& arguments) {
  hostVariantListC list;
  for (const hostValueS& argument : arguments) list.append(toVariant(argument));
  hostVariantC result;
  (void)callBackShown(target, member, flags, list, arguments, result);  // journaled
}

// Makes a call-back with arguments that exist only as variants; their journal form is taken before
// the call.
unsigned hostSimulationC::callBackWith(const hostVariantC& target, const std::string& member, uint32_t flags,
                                       const hostVariantListC& arguments, hostVariantC& result) {
  std::vector<hostValueS> shown;
  for (int32_t k = 0; k < arguments.count(); ++k) shown.push_back(fromVariant(arguments.at(k)));
  return callBackShown(target, member, flags, arguments, std::move(shown), result);
}

// Makes the call and journals it once it has returned, so calls the callee makes on host objects
// meanwhile stand before it in the journal. mutex_ must not be held, as those calls take it.
unsigned hostSimulationC::callBackShown(const hostVariantC& target, const std::string& member, uint32_t flags,
                                        const hostVariantListC& arguments, std::vector<hostValueS> shown,
                                        hostVariantC& result) {
  hostJournalEntryS entry;
  entry.callback = true;
  entry.member = member;
  entry.kind = flags;
  const hostValueS targetValue = fromVariant(target);
  entry.object = targetValue.kind == hostValueS::object ? targetValue.textValue : std::string();
  entry.arguments = std::move(shown);
  result.clear();
  mzComPtrT<mzIDispatch> dispatch;
  if (target.getExt(dispatch) != 0 || !dispatch) {
    // Nothing was handed over (yet), or it cannot be called by name.
    entry.status = hostUnknownMember;
    std::fprintf(stderr, "zentrova: call-back %s: the target holds no object to call\n", member.c_str());
  } else {
    // The callee's error stays with this call.
    mzComPtrT<mzIException> error;
    entry.status = dispatch->invokeByName(hostStringC(member.c_str()).record(), flags, arguments.record(),
                                          result.record(), error);
    if (entry.status == 0) entry.result = fromVariant(result);
  }
  // Read out first, because entry is moved into the journal next.
  const unsigned status = entry.status;
  record(std::move(entry));
  return status;
}

// Numbers and texts become plain nodes, while booleans, arrays and objects get an element around
// them so that they can be told apart. The array of 1 and true becomes ARRAY with the integer 1
// and a BOOL that holds 1. The node has no parent yet; the caller has to append it.
metaTreePtrT hostSimulationC::valueNode(const hostValueS& value) const {
  metaTreePtrT node = nullptr;
  switch (value.kind) {
    case hostValueS::empty:
      (void)store_.newEmptyNode(&node);
      break;
    case hostValueS::integer:
      (void)store_.newIntNode(value.integerValue, &node);
      break;
    case hostValueS::real:
      (void)store_.newDoubleNode(value.realValue, &node);
      break;
    case hostValueS::text:
      (void)store_.newStringNode(value.textValue, &node);
      break;
    case hostValueS::boolean: {
      (void)store_.newElementNode("BOOL", &node);
      metaTreePtrT flag = nullptr;
      (void)store_.newIntNode(value.integerValue, &flag);
      (void)store_.appendChild(flag, node);
      break;
    }
    case hostValueS::array:
      (void)store_.newElementNode("ARRAY", &node);
      for (const hostValueS& item : value.items) (void)store_.appendChild(valueNode(item), node);
      break;
    case hostValueS::object: {
      (void)store_.newElementNode("OBJECT", &node);
      metaTreePtrT name = nullptr;
      (void)store_.newStringNode(value.textValue, &name);
      (void)store_.appendChild(name, node);
      break;
    }
  }
  return node;
}

// Builds the tree from a copy of the journal, so calls can go on meanwhile. The caller has to
// release the root.
metaTreePtrT hostSimulationC::journalTree() const {
  const std::vector<hostJournalEntryS> entries = journal();
  metaTreePtrT root = nullptr;
  (void)store_.newElementNode("JOURNAL", &root);
  // Building a tree of new nodes only fails when the store is out of memory; the statuses of
  // the single steps are not looked at.
  auto element = [&](metaTreePtrT parent, const char* key, metaTreePtrT content) {
    metaTreePtrT node = nullptr;
    (void)store_.newElementNode(key, &node);
    if (content) (void)store_.appendChild(content, node);
    (void)store_.appendChild(node, parent);
    return node;
  };
  for (const hostJournalEntryS& entry : entries) {
    metaTreePtrT call = nullptr;
    (void)store_.newElementNode(entry.callback ? "CALLBACK" : "CALL", &call);
    metaTreePtrT text = nullptr;
    (void)store_.newStringNode(entry.object, &text);
    (void)element(call, "OBJECT", text);
    (void)store_.newStringNode(entry.member, &text);
    (void)element(call, "MEMBER", text);
    metaTreePtrT kind = nullptr;
    (void)store_.newKeyNode(kindKey(entry.kind), &kind);
    (void)element(call, "KIND", kind);
    metaTreePtrT args = element(call, "ARGS", nullptr);
    for (const hostValueS& argument : entry.arguments) (void)store_.appendChild(valueNode(argument), args);
    // Statuses with the top bit set show up as negative numbers: 0x80070057 is written as
    // -2147024809.
    metaTreePtrT status = nullptr;
    (void)store_.newIntNode(static_cast<int32_t>(entry.status), &status);
    (void)element(call, "STATUS", status);
    // A failed call has no RESULT at all, while a successful one without a value has a RESULT with
    // an empty node.
    if (entry.status == 0) (void)element(call, "RESULT", valueNode(entry.result));
    (void)store_.appendChild(call, root);
  }
  return root;
}

// Turns the tree into text first and touches the file only if that worked. error is set only when
// the answer is false.
bool hostSimulationC::writeJournal(const std::string& path, std::string& error) const {
  metaTreePtrT tree = journalTree();
  std::string text;
  const unsigned status = store_.writeString(tree, &text, 1, 1);
  (void)store_.releaseNode(tree);  // written or not, the copy is no longer needed
  // This cause stands if the text could not be made; a failed file write is passed the string to
  // give its own.
  std::string cause = "the tree store cannot write it";
  if (status != 0 || !hostWriteFileAtomically(path, text, &cause, 0666)) {
    error = "cannot write the journal " + path + ": " + cause;
    return false;
  }
  return true;
}
