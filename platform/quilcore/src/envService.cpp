// The stand-in's environment service and its export getEnvService. Applying a block changes the
// process environment with setenv, which other threads reading the environment at that moment do
// not tolerate; callers apply blocks before they start programs, as the Windows service is used.

#include <cstdlib>
#include <memory>

#include "quilcore/quilcoreExport.h"
#include "staticService.h"
#include "stringText.h"
#include "valueHandles.h"

namespace quilcore {

// Built on first use, so it is ready even for a call made while other static objects are still
// being constructed.
handleTableT<mzEnvS>& envTable() {
  static handleTableT<mzEnvS> table(8);
  return table;
}

}  // namespace quilcore

namespace {

using quilcore::envTable;

std::string utf8Of(const mzComStringC* text) { return quilcore::utf8Of(quilcore::clientStringHandle(text)); }

// setenv refuses an empty name and one with "=" in it, such as "A=B"; set turns them away early so
// that apply does not fail on them.
bool validName(const std::string& name) { return !name.empty() && name.find('=') == std::string::npos; }

class envServiceC final : public quilcore::staticServiceT<mzIEnvService> {
 public:
  unsigned create(const mzComStringC* name, mzEnvH* out) override {
    if (!name || !out) return 1;
    auto block = std::make_unique<mzEnvS>();
    block->name = utf8Of(name);
    *out = envTable().issueAs<mzEnvH>(std::move(block));
    return 0;
  }
  unsigned releaseEnv(mzEnvH h) override {
    // The block leaves the table first, so a second release of the same handle answers 1 and
    // restores nothing.
    std::unique_ptr<mzEnvS> block = envTable().takeAs(h);
    if (!block) return 1;
    // Newest first, so that the oldest value wins. If A was "x" and two applies recorded "x" and
    // then "y", this sets "y" and finally "x". An entry without a value was unset before and is
    // unset again.
    for (auto it = block->replaced.rbegin(); it != block->replaced.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
    return 0;
  }
  unsigned set(mzEnvH h, const mzComStringC* name, const mzComStringC* value) override {
    mzEnvS* block = envTable().findAs(h);
    if (!block || !name || !value) return 1;
    const std::string key = utf8Of(name);
    if (!validName(key)) return 1;
    // A repeated name changes its value in place. The process environment is not touched until
    // apply.
    for (auto& variable : block->variables)
      if (variable.first == key) {
        variable.second = utf8Of(value);
        return 0;
      }
    block->variables.emplace_back(key, utf8Of(value));
    return 0;
  }
  unsigned apply(mzEnvH h, int32_t overwrite, int32_t restore, uint8_t* done) override {
    mzEnvS* block = envTable().findAs(h);
    if (!block || !done) return 1;
    bool all = true;
    for (const auto& [key, value] : block->variables) {
      const char* before = std::getenv(key.c_str());
      if (before && !overwrite) continue;
      // The old value is copied before setenv runs, which may invalidate the pointer from getenv.
      // Variables skipped above are not recorded, so releasing the block leaves them alone.
      if (restore)
        block->replaced.emplace_back(key, before ? std::optional<std::string>(before) : std::nullopt);
      // setenv stands first in the condition so that it still runs after an earlier variable has
      // failed.
      all = ::setenv(key.c_str(), value.c_str(), 1) == 0 && all;
    }
    *done = all ? 1 : 0;
    return 0;
  }
};

envServiceC theEnvService;

}  // namespace

QUILCORE_EXPORT unsigned getEnvService(mzIEnvService** service) {
  if (!service) return 1;
  *service = &theEnvService;
  return 0;
}
