/*
 * Answers calls to the placement assistant from state held under one mutex, and makes the
 * placement and parameter objects that scripts ask for. startAssistant stores the manager that
 * dialogSession later reports to, while the member calls handled in answer fill the strategy and
 * placement lists the session works through. The session and end take this state out under the
 * lock and do their outside work once it is free. Each made object has a mutex and a member table
 * of its own, so its calls do not need the assistant's lock.
 */
#include "hostPlacement.h"

#include <cstdio>

#include "hostCore.h"
#include "hostMemberTables.h"
#include "hostOwnObject.h"
#include "hostSimulation.h"

namespace {

// The status of a read past the end of a list.
constexpr unsigned hostBadIndex = 0x8002000Bu;

// The index argument of a list read; false with error when it names no element.
bool validIndex(const hostVariantC& argument, size_t size, size_t& index, std::string& error) {
  // The sign is tested before the cast, since a negative value would turn into a huge size_t. With
  // 3 elements the indices 0 to 2 pass and 3 fails; an empty list refuses every index.
  int32_t value = -1;
  if (argument.getExtConverted(value) != 0 || value < 0 || static_cast<size_t>(value) >= size) {
    error = "no element " + argument.toString().toStdString() + " of " + std::to_string(size);
    return false;
  }
  index = static_cast<size_t>(value);
  return true;
}

// The names must stay in lower case and match the literals in answer. The argument count is
// checked against this table before answer runs, which is what lets "setvalue" read
// arguments.at(0) directly.
constexpr hostShapeS parameterMembers[] = {{"getname", hostMemberMethod, 0},
                                           {"gettype", hostMemberMethod, 0},
                                           {"getvalue", hostMemberMethod, 0},
                                           {"setvalue", hostMemberMethod, 1}};

// A parameter of a placement: its name, type text and value ("SetValue" replaces the value).
class hostParameterC final : public hostOwnObjectC {
 public:
  // Arguments are taken by position: name, type, value. The first two become text here, while the
  // value stays a variant so that "getvalue" returns it in the kind it came in.
  hostParameterC(hostSimulationC& host, const hostVariantListC& arguments)
      : hostOwnObjectC(host, "parameter", parameterMembers),
        name_(arguments.at(0).toString().toStdString()),
        type_(arguments.at(1).toString().toStdString()),
        value_(arguments.at(2)) {}

  // Needs no lock because name_ never changes after construction. The placement's
  // "getparameterbyname" calls it while holding its own mutex, so no second lock is taken there.
  std::string name() const { return name_; }

 private:
  // At most one test matches, so the plain ifs need no else. "setvalue" leaves result as the
  // caller passed it.
  unsigned answer(const std::string& member, unsigned, const hostVariantListC& arguments,
                  hostVariantC& result, std::string&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (member == "getname") result = name_.c_str();
    if (member == "gettype") result = type_.c_str();
    if (member == "getvalue") result = value_;
    if (member == "setvalue") value_ = arguments.at(0);
    return 0;
  }

  // Only value_ changes after construction; it is the one field the mutex has to guard.
  const std::string name_;
  const std::string type_;
  std::mutex mutex_;
  hostVariantC value_;
};

// A member added here also needs a branch in answer: without one the call would pass the check, do
// nothing and still return 0.
constexpr hostShapeS placementMembers[] = {
    {"getname", hostMemberMethod, 0},
    {"gettype", hostMemberMethod, 0},
    {"getpreviewpath", hostMemberMethod, 0},
    {"getcountparameters", hostMemberMethod, 0},
    {"getparameter", hostMemberMethod, 1},
    {"getparameterbyname", hostMemberMethod, 1},
    {"addparameter", hostMemberMethod, 1},
    {"getcountcomponentpathentries", hostMemberMethod, 0},
    {"getcomponentpathentry", hostMemberMethod, 1},
    {"addcomponentpathentry", hostMemberMethod, 1},
};

// A placement: the texts it was made with, the parameters and the component path added to it.
class hostPlacementObjectC final : public hostOwnObjectC {
 public:
  // The texts of "CreatePlacement…" in the order of the member: name, display name, type, then
  // the preview path (the forms "…WithPreview…") and the part identification.
  hostPlacementObjectC(hostSimulationC& host, const hostVariantListC& arguments, bool withPreview)
      : hostOwnObjectC(host, "placement", placementMembers),
        name_(arguments.at(0).toString().toStdString()),
        type_(arguments.at(2).toString().toStdString()),
        preview_(withPreview ? arguments.at(3).toString().toStdString() : std::string()) {}

 private:
  // The lock covers the whole call, so an index that passed validIndex still fits the list when
  // the element is read. Members that only add something leave result untouched.
  unsigned answer(const std::string& member, unsigned, const hostVariantListC& arguments,
                  hostVariantC& result, std::string& error) override {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t index = 0;
    if (member == "getname") {
      result = name_.c_str();
    } else if (member == "gettype") {
      result = type_.c_str();
    } else if (member == "getpreviewpath") {
      result = preview_.c_str();
    } else if (member == "getcountparameters") {
      result = static_cast<int32_t>(parameters_.size());
    } else if (member == "getparameter") {
      // With two parameters, index 2 returns hostBadIndex and the error "no element 2 of 2".
      if (!validIndex(arguments.at(0), parameters_.size(), index, error)) return hostBadIndex;
      result = parameters_[index];
    } else if (member == "getparameterbyname") {
      const std::string wanted = arguments.at(0).toString().toStdString();
      // Names are compared with their letter case, and the first match in the order of adding wins
      // when several parameters share a name. Without a match result stays as it was and the call
      // still returns 0.
      for (const hostVariantC& parameter : parameters_) {
        mzComPtrT<mzIUnknown> object;
        if (parameter.getExt(object) != 0) continue;
        // The cast picks out parameters made by this host; any other object in the list is passed
        // over, as its name cannot be read this way.
        const auto* own = dynamic_cast<const hostParameterC*>(object.iface());
        if (own && own->name() == wanted) {
          result = parameter;
          break;
        }
      }
    } else if (member == "addparameter") {
      // Stored without a check of its kind, which is why the search by name has to skip elements
      // that hold no object.
      parameters_.push_back(arguments.at(0));
    } else if (member == "getcountcomponentpathentries") {
      result = static_cast<int32_t>(path_.size());
    } else if (member == "getcomponentpathentry") {
      if (!validIndex(arguments.at(0), path_.size(), index, error)) return hostBadIndex;
      result = path_[index];
    } else if (member == "addcomponentpathentry") {
      int32_t value = 0;
      // Converted before anything is stored, so a refused entry leaves the path unchanged.
      if (arguments.at(0).getExtConverted(value) != 0) {
        error = "a component path entry is an integer";
        return hostTypeMismatch;
      }
      path_.push_back(value);
    }
    return 0;
  }

  const std::string name_;
  const std::string type_;
  const std::string preview_;
  std::mutex mutex_;
  std::vector<hostVariantC> parameters_;
  std::vector<int32_t> path_;
};

// The host's members of the assistant, from its default member table.
const std::vector<hostMemberS>& assistantMembers() {
  // Filled once, on the first call, and not changed afterwards; member hands out pointers into
  // this vector, so its elements must not move.
  static const std::vector<hostMemberS> members = [] {
    std::vector<hostMemberS> out;
    for (const hostMemberRowS& row : hostDefaultMembers(hostPlacementAssistantName))
      out.push_back(hostMemberS{row.name, row.kind, row.arguments, row.otherArguments, {}});
    return out;
  }();
  return members;
}

// Whether two values hold the same object.
bool sameObject(const hostVariantC& a, const hostVariantC& b) {
  // Compares interface pointers, not contents. Values that hold no object are never the same, so
  // unregistering a plain number removes nothing.
  mzComPtrT<mzIUnknown> first;
  mzComPtrT<mzIUnknown> second;
  return a.getExt(first) == 0 && b.getExt(second) == 0 && first.iface() == second.iface();
}

// Unlike validIndex, a bad index is no failure here: asking a list of two for element 2 yields an
// empty variant. The element is returned as a copy, so it does not depend on the list once the
// lock is gone.
hostVariantC element(const std::vector<hostVariantC>& list, const hostVariantC& argument) {
  int32_t value = -1;
  if (argument.getExtConverted(value) != 0 || value < 0 || static_cast<size_t>(value) >= list.size())
    return hostVariantC();
  return list[static_cast<size_t>(value)];
}

}  // namespace

// Both sides are lowered, so the running name matches in any letter case.
bool hostPlacementC::isAssistant(const hostObjectS& object) {
  return hostLower(object.running) == hostLower(hostPlacementAssistantName);
}

// The pointer leads into the static member list; the caller must not free it.
const hostMemberS* hostPlacementC::member(const std::string& name) {
  for (const hostMemberS& candidate : assistantMembers()) {
    if (hostLower(candidate.name) == hostLower(name)) return &candidate;
  }
  return nullptr;
}

// The literal is already in lower case, so only the given member name is lowered.
bool hostPlacementC::startsAssistant(const hostObjectS& object, const std::string& member) {
  return hostLower(object.running) == hostLower(hostMenuCallbackName) &&
         hostLower(member) == "callbackstartassistant";
}

void hostPlacementC::startAssistant(hostSimulationC& host, const hostVariantListC& arguments) {
  // The name must match exactly here, letter case included, unlike in isAssistant. Any other
  // argument count is ignored without a message.
  if (arguments.count() != 1 || arguments.at(0).toString().toStdString() != hostPlacementAssistantName)
    return;
  // Both are looked up before anything is stored, so a failed start leaves an earlier manager in
  // place.
  const mzComPtrT<mzIDispatch> assistant = hostActiveDispatch(hostPlacementAssistantName);
  const mzComPtrT<mzIDispatch> manager = hostActiveDispatch(hostPlacementManagerName);
  if (!assistant || !manager) {
    // One name is printed: the manager's when the assistant was found, otherwise the assistant's,
    // even if both are absent.
    std::fprintf(stderr, "zentrova: placement assistant: no running %s\n",
                 assistant ? hostPlacementManagerName : hostPlacementAssistantName);
    return;
  }
  {
    // Stored before "SetHandle" goes out, and with the lock freed again, so that a call coming
    // back to the assistant during "SetHandle" finds the manager and can take the mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    manager_ = manager;
  }
  hostVariantListC handle;
  handle.append(hostVariantC(assistant));
  hostVariantC result;
  (void)host.callBackWith(hostVariantC(manager), "SetHandle", hostMemberMethod, handle,
                          result);  // journaled
}

// The action runs even when the script supplies the answer; scripted only keeps the host's own
// value out of result. The dialog session and the creations stay outside the lock: dialogSession
// takes the mutex itself and would block on it if it were already held.
void hostPlacementC::answer(hostSimulationC& host, const std::string& name, const hostVariantListC& arguments,
                            bool scripted, hostVariantC& result) {
  const std::string key = hostLower(name);
  hostVariantC answer;
  if (key == "dialogsession") {
    dialogSession(host);
  } else if (key == "createplacementparameter") {
    // Must be tested before the prefix below, because "createplacementparameter" also begins with
    // "createplacement".
    answer = hostVariantC(mzComPtrT<mzIUnknown>((new hostParameterC(host, arguments))->getIUnknown()));
  } else if (key.rfind("createplacement", 0) == 0) {
    // Every other creation member lands here; "withpreview" anywhere in the key makes the fourth
    // argument the preview path, otherwise that path is empty.
    answer = hostVariantC(mzComPtrT<mzIUnknown>(
        (new hostPlacementObjectC(host, arguments, key.find("withpreview") != std::string::npos))
            ->getIUnknown()));
  } else {
    std::lock_guard<std::mutex> lock(mutex_);
    if (key == "registerstrategy") {
      strategies_.push_back(arguments.at(0));
    } else if (key == "unregisterstrategy") {
      // Removes every entry holding the object, so one call undoes repeated registrations of the
      // same strategy.
      std::erase_if(strategies_, [&](const hostVariantC& held) { return sameObject(held, arguments.at(0)); });
    } else if (key == "getcountstrategies") {
      answer = static_cast<int32_t>(strategies_.size());
    } else if (key == "getstrategy") {
      answer = element(strategies_, arguments.at(0));
    } else if (key == "getcountplacements") {
      answer = static_cast<int32_t>(placements_.size());
    } else if (key == "getplacement") {
      answer = element(placements_, arguments.at(0));
    } else if (key == "isplacementsupported") {
      // A fixed yes, whatever the argument; the strategies themselves are asked only in
      // dialogSession.
      answer = hostVariantC(true);
    } else if (key == "addplacement") {
      placements_.push_back(arguments.at(0));
    } else if (key == "clearplacements") {
      placements_.clear();
    } else if (key == "setserver") {
      server_ = arguments.at(0);
    } else if (key == "setallowautorepeat") {
      (void)arguments.at(0).getExtFlag(autoRepeat_);  // no flag: the value stays
    } else if (key == "getallowautorepeat") {
      answer = autoRepeat_;
    }
  }
  // Members that return nothing leave answer empty, so result is then overwritten with an empty
  // variant.
  if (!scripted) result = answer;
}

void hostPlacementC::dialogSession(hostSimulationC& host) {
  std::vector<hostVariantC> strategies;
  std::vector<hostVariantC> placements;
  mzComPtrT<mzIDispatch> manager;
  {
    // The session works on copies because the strategies may call assistant members while it runs.
    // Such calls can take the lock, and what they change does not disturb the loops below.
    std::lock_guard<std::mutex> lock(mutex_);
    strategies = strategies_;
    placements = placements_;
    manager = manager_;
  }
  constexpr const char* texts[] = {"GetName",
                                   "GetIconName",
                                   "GetIconPreviewName",
                                   "GetDescription",
                                   "GetUserInteraction",
                                   "GetDoExecuteImmediate",
                                   "GetCanExecuteRepeated"};
  // These point into the local copies, which are not modified below, so they stay valid to the end
  // of the session.
  const hostVariantC* chosenStrategy = nullptr;
  const hostVariantC* chosenPlacement = nullptr;
  for (const hostVariantC& strategy : strategies) {
    hostVariantC result;
    // The answers are overwritten one after another; only the making of the calls matters.
    for (const char* text : texts) (void)host.callBackWith(strategy, text, hostMemberMethod, {}, result);
    for (const hostVariantC& placement : placements) {
      hostVariantListC argument;
      argument.append(placement);
      int32_t supported = 0;
      // The test of chosenStrategy stands last so that asking goes on after a match: 2 strategies
      // and 3 placements give 6 "Supports" calls even if the first says yes. A failed call or an
      // answer that is no flag counts as no support.
      if (host.callBackWith(strategy, "Supports", hostMemberMethod, argument, result) == 0 &&
          result.getExtFlag(supported) == 0 && supported != 0 && !chosenStrategy) {
        chosenStrategy = &strategy;
        chosenPlacement = &placement;
      }
    }
  }
  // One pair at most is executed. The statuses are ignored, so "EndExecute" follows even when
  // "PrepareExecute" or "Execute" failed.
  if (chosenStrategy) {
    hostVariantC result;
    hostVariantListC argument;
    argument.append(*chosenPlacement);
    (void)host.callBackWith(*chosenStrategy, "PrepareExecute", hostMemberMethod, {}, result);
    (void)host.callBackWith(*chosenStrategy, "Execute", hostMemberMethod, argument, result);
    (void)host.callBackWith(*chosenStrategy, "EndExecute", hostMemberMethod, {}, result);
  }
  // Sent whether or not a strategy was executed.
  hostVariantC result;
  (void)host.callBackWith(hostVariantC(manager), "OnDialogClosed", hostMemberMethod, {}, result);
}

// Swapping with empty locals clears the lists without releasing an element under the lock; the
// locals let go when the function returns. The auto-repeat flag keeps its value.
void hostPlacementC::end() {
  std::vector<hostVariantC> strategies;
  std::vector<hostVariantC> placements;
  mzComPtrT<mzIDispatch> manager;
  hostVariantC server;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    strategies.swap(strategies_);
    placements.swap(placements_);
    manager = manager_;
    manager_.detach();
    server = server_;
    server_.clear();
  }
  // Released outside the lock: a release may call back into the host.
}
