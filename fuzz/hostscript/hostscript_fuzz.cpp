// Any text: the host script reader answers a script or a message, never both, and a script it
// reads names only objects it holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "metaTreeStore.h"
#include "zentrova/hostScript.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void checkValue(const hostScriptS& script, const hostValueS& value) {
  if (value.kind == hostValueS::object) check(script.findObject(value.textValue) != nullptr);
  for (const hostValueS& item : value.items) checkValue(script, item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IMetaTreeApi& store = metastore::metaTreeStore();
  hostScriptS script;
  std::string error;
  const bool ok =
      parseHostScript(store, std::string_view(reinterpret_cast<const char*>(data), size), script, error);
  check(ok == error.empty());
  if (!ok) return 0;
  for (const hostObjectS& object : script.objects) {
    check(!object.name.empty());
    for (const hostMemberS& member : object.members) {
      check(!member.name.empty() && member.kind >= 1 && member.kind <= 7);
      for (const hostAnswerS& answer : member.answers) checkValue(script, answer.value);
    }
  }
  for (const hostRuleS& rule : script.rules) {
    // A signal or a loop's end has no target; a call has one of the script.
    check(rule.action != hostRuleS::callTarget || script.findObject(rule.target.objectName) != nullptr);
    check(rule.action != hostRuleS::emitSignal || !rule.signal.empty());
    check(rule.atStart || script.findObject(rule.objectName) != nullptr);
    for (const hostValueS& argument : rule.arguments) checkValue(script, argument);
  }
  for (const hostOptionS& option : script.options) {
    check(!option.section.empty() && !option.key.empty());
    checkValue(script, option.value);
  }
  for (const hostModuleS& module : script.modules) {
    check(!module.name.empty());
    checkValue(script, module.load);
  }
  return 0;
}
