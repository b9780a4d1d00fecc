// Any text: the answers reader answers the answers or a message, never both, and the answers it
// reads are complete: every dialog named, every widget named, message answers among the buttons.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "metaTreeStore.h"
#include "zentrova/hostReport.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IMetaTreeApi& store = metastore::metaTreeStore();
  reportAnswersS answers;
  std::string error;
  const bool ok =
      parseReportAnswers(store, std::string_view(reinterpret_cast<const char*>(data), size), answers, error);
  check(ok == error.empty());
  if (!ok) return 0;
  for (const reportDialogS& dialog : answers.dialogs) {
    check(!dialog.name.empty() && !dialog.button.empty());
    for (const reportSetS& set : dialog.sets)
      check(set.value.kind == hostValueS::integer || set.value.kind == hostValueS::real ||
            set.value.kind == hostValueS::text || set.value.kind == hostValueS::boolean);
  }
  for (const int answer : answers.messages) check(answer >= 1 && answer <= 7);
  return 0;
}
