// Scripted motion of the stand-ins' assemblies (autoMotion.h).

#include "cad/automation/autoMotion.h"

#include "cad/automation/autoValue.h"

namespace cadauto {

// The size is tested before fits_, which therefore sees exactly 16 numbers.
bool autoMotionRulesC::add(autoMotionS rule) {
  if (!kinds_.count(rule.kind) || rule.call < 1 || rule.occurrence < 1 || rule.placement.size() != 16 ||
      (fits_ && !fits_(rule.placement)))
    return false;
  rules_.push_back(std::move(rule));
  return true;
}

bool autoMotionRulesC::read(IMetaTreeApi& store, metaTreePtrT element, std::string& error) {
  const autoTreeReaderS reader{store, error};
  autoMotionS rule;
  const char* const keys[] = {"KIND", "CALL", "OCCURRENCE", "MATRIX"};
  metaTreePtrT part = reader.first(element);
  // The four keys must come in this order, each with exactly one value.
  for (size_t k = 0; k < 4; ++k, part = reader.next(part)) {
    if (!part || reader.key(part) != keys[k])
      return reader.fail("MOTION", std::string(keys[k]) + " is expected");
    metaTreePtrT content = reader.first(part);
    _variant_t value;
    if (!content || reader.next(content) || !nodeValue(store, content, value, error))
      return reader.fail(std::string("MOTION ") + keys[k], "one value is expected");
    // A value of the wrong type is not reported here: a count or occurrence then stays 0, which
    // add() refuses below.
    if (k == 0 && value.vt == VT_BSTR) {
      rule.kind = valueText(value);
    } else if ((k == 1 || k == 2) && value.vt == VT_I4) {
      (k == 1 ? rule.call : rule.occurrence) = value.lVal;
    } else if (k == 3) {
      rule.placement = doublesOf(value);
    }
  }
  if (part) return reader.fail("MOTION", "unexpected " + nodeText(store, part));
  if (!add(rule))
    return reader.fail(
        "MOTION",
        "a kind of constraint, a count and an occurrence from 1 and 16 numbers of a placement are expected");
  return true;
}

void autoMotionRulesC::reset() {
  rules_.clear();
  counts_.clear();
}

// Counts first, then compares. With a rule for call 2, the first constraint sets the count to 1
// and answers nothing; the second makes it 2 and the rule is due. Counts only grow, so a rule is
// due once until reset(). The answer holds copies, which outlast a later change of the rules.
std::vector<autoMotionS> autoMotionRulesC::made(const std::string& kind) {
  long made = 1;
  bool counted = false;
  for (auto& [counting, count] : counts_)
    if (counting == kind) {
      made = ++count;
      counted = true;
    }
  if (!counted) counts_.emplace_back(kind, 1);
  std::vector<autoMotionS> due;
  for (const autoMotionS& rule : rules_)
    if (rule.kind == kind && rule.call == made) due.push_back(rule);
  return due;
}

}  // namespace cadauto
