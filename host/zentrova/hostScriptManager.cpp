/*
 * Answers the script manager's "modules" property with the host's module collection, and that
 * collection's "load" and "item" calls from the script's modules. A successful load records one
 * object per name in loaded_; item only reads that map, so a module has to be loaded before it can
 * be found.
 */
#include "hostScriptManager.h"

#include "hostSimulation.h"

namespace {

constexpr hostShapeS managerMembers[] = {{"modules", hostMemberGet, 0}};
constexpr hostShapeS modulesMembers[] = {{"load", hostMemberMethod, 2},
                                         {"item", hostMemberMethod | hostMemberGet, 1}};

// A loaded module: an object without members of its own.
class hostModuleC final : public hostOwnObjectC {
 public:
  explicit hostModuleC(hostSimulationC& host) : hostOwnObjectC(host, "module", {}) {}

 private:
  unsigned answer(const std::string&, unsigned, const hostVariantListC&, hostVariantC&,
                  std::string&) override {
    return 0;
  }
};

}  // namespace

hostScriptManagerC::hostScriptManagerC(hostSimulationC& host)
    : hostOwnObjectC(host, className, managerMembers) {}

unsigned hostScriptManagerC::answer(const std::string&, unsigned, const hostVariantListC&,
                                    hostVariantC& result, std::string&) {
  result = host_.moduleCollection();
  return 0;
}

hostModulesC::hostModulesC(hostSimulationC& host) : hostOwnObjectC(host, "modules", modulesMembers) {}

unsigned hostModulesC::answer(const std::string& member, unsigned, const hostVariantListC& arguments,
                              hostVariantC& result, std::string&) {
  // load carries the name as its second argument, item as its only one.
  const std::string name = arguments.at(member == "load" ? 1 : 0).toString().toStdString();
  std::lock_guard<std::mutex> lock(mutex_);
  if (member == "item") {
    auto it = loaded_.find(name);
    if (it != loaded_.end()) result = it->second;
    return 0;
  }
  const hostModuleS* module = host_.findModule(name);
  result = module ? host_.toVariant(module->load) : hostVariantC(int32_t{0});
  int32_t number = 1;
  // Only the integer 0 means failure; an empty answer, for example, still marks the module as
  // loaded.
  const bool failed = result.type() == mzVariantInt && result.getExt(number) == 0 && number == 0;
  // A repeated load keeps the object already recorded, so item goes on answering the same one.
  if (!failed && !loaded_.count(name))
    loaded_[name] = mzComPtrT<mzIUnknown>((new hostModuleC(host_))->getIUnknown());
  return 0;
}
