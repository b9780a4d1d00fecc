/*
 * Keeps the list of plug-in objects registered with the host and offers registration through an
 * interface that passes each call to the registry. The registry changes its list under mutex_,
 * then journals the call with its status once the lock is free, failures included. Plug-in
 * references are dropped outside the lock too, because a last release runs the plug-in's own code,
 * which may call the registry again.
 */
#include "hostFormatManager.h"

#include <algorithm>

#include "hostSimulation.h"
#include "hostString.h"
#include "hostVariant.h"

// Returns a copy whose entries hold their own references, so callers can walk it while the
// registry changes.
std::vector<hostPluginS> hostFormatRegistryC::plugins() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return plugins_;
}

hostPluginS hostFormatRegistryC::find(const std::string& className) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const hostPluginS& plugin : plugins_) {
    // When two objects share a class name, the one earlier in the list is found.
    if (plugin.className == className) return plugin;
  }
  return {};
}

void hostFormatRegistryC::journalTo(hostSimulationC* simulation) {
  std::lock_guard<std::mutex> lock(mutex_);
  simulation_ = simulation;
}

void hostFormatRegistryC::clear() {
  std::vector<hostPluginS> plugins;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swapped-out entries are released when the local vector ends, after the inner block has
    // freed the lock.
    plugins.swap(plugins_);
  }
}

unsigned hostFormatRegistryC::add(mzIUnknown* plugin, const std::string& className, const std::string& name) {
  const unsigned status = plugin ? 0 : 1;
  // Declared outside the locked block so that an entry replaced below is released only after the
  // lock is free.
  std::vector<hostPluginS> replaced;
  if (plugin) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Identity is the object pointer, not the class name: registering an object again replaces its
    // entry and moves it to the end.
    const auto same = std::find_if(plugins_.begin(), plugins_.end(),
                                   [&](const hostPluginS& entry) { return entry.object.iface() == plugin; });
    if (same != plugins_.end()) {
      replaced.push_back(std::move(*same));
      plugins_.erase(same);
    }
    plugins_.push_back({className, mzComPtrT<mzIUnknown>(plugin)});
  }
  // name appears only in this journal entry; the list does not store it.
  journal(hostFormatManagerName, "registerPlugin",
          hostListOf({hostVariantC(plugin), hostVariantC(className.c_str()), hostVariantC(name.c_str())}),
          status,
          plugin ? "registerPlugin " + className : "registerPlugin " + className + ": no plug-in object");
  return status;
}

unsigned hostFormatRegistryC::remove(mzIUnknown* plugin) {
  hostPluginS removed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find_if(plugins_.begin(), plugins_.end(), [&](const hostPluginS& entry) {
      return plugin && entry.object.iface() == plugin;
    });
    if (found != plugins_.end()) {
      removed = std::move(*found);
      plugins_.erase(found);
    }
  }
  // A null plug-in matches no entry, so it is answered like an unregistered one, with 1.
  const unsigned status = removed.object ? 0 : 1;
  journal(hostFormatManagerName, "unregisterPlugin", hostListOf({hostVariantC(plugin)}), status,
          status == 0 ? "unregisterPlugin " + removed.className : "unregisterPlugin: not registered");
  // removed lets the object go here, outside the lock.
  return status;
}

// Must be called without mutex_ held, since it locks that mutex itself to read simulation_. The
// journal call then runs on the copied pointer, outside the lock.
void hostFormatRegistryC::journal(const char* object, const char* member, const hostVariantListC& arguments,
                                  unsigned status, const std::string& line) {
  control_.note((std::string(object) + ": " + line).c_str());
  hostSimulationC* simulation;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    simulation = simulation_;
  }
  if (simulation) simulation->journalCall(object, member, 1, arguments, status, hostVariantC());
}

unsigned hostFormatManagerC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (answerInterface<mzITranslatorRegistry>(iid, this, out)) return 0;
  return hostUnknownC::queryInterface(iid, out);
}

unsigned hostFormatManagerC::registerPlugin(mzComPtrC& plugin, mzComStringC& className, const char* name) {
  // A null name is passed on as an empty text.
  return registry_.add(plugin.iface(), hostStringC::of(className).toStdString(), name ? name : "");
}

unsigned hostFormatManagerC::unregisterPlugin(mzComPtrC& plugin) { return registry_.remove(plugin.iface()); }
