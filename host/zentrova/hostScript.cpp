/*
 * Turns a tree of keyed nodes into a hostScriptS and reports the first problem as a message.
 * parseHostScript and loadHostScript obtain the chain of top-level nodes and hand it to
 * readHostScript, which walks it and passes the elements to readerC. The walk checks the form of
 * the elements and collects the object names; only after it are the names used by values, rules,
 * options, modules and meta keys looked up. The result holds copies of its texts and no node
 * pointers. After a failure it may be partly filled, so a caller must go by the returned flag.
 */
#include "hostScript.h"

#include "hostTreeReader.h"

#include <cmath>
#include <set>
#include <unordered_set>

namespace {

// Walks the children of one element and reads them into the script; the first error wins.
class readerC : public hostTreeReaderC {
 public:
  using hostTreeReaderC::hostTreeReaderC;

  // Reads one value and calls itself for the items of an ARRAY. The outermost value has depth 0
  // and an item inside n nested arrays has depth n, so an item inside 32 arrays is accepted and
  // one inside 33 is refused. An OBJECT value keeps the name only; whether that object exists is
  // not checked here.
  bool value(metaTreePtrT node, const std::string& where, hostValueS& out, int depth) {
    if (depth > 32) return fail(where, "values nested deeper than 32 levels");
    double number = 0;
    switch (nodeClass(node)) {
      case metaNodeInteger:
        (void)store_.getNumber(node, &number);
        // A double holds any 32-bit integer exactly, so going through number and casting back
        // loses nothing for such values.
        out.kind = hostValueS::integer;
        out.integerValue = static_cast<int32_t>(number);
        return true;
      case metaNodeDouble:
        (void)store_.getNumber(node, &number);
        out.kind = hostValueS::real;
        out.realValue = number;
        return true;
      case metaNodeString:
        out.kind = hostValueS::text;
        return store_.getStringText(node, &out.textValue) == 0 || fail(where, "unreadable string");
      case metaNodeEmpty:
        out.kind = hostValueS::empty;
        return true;
      case metaNodeKey:
        break;
      default:
        return fail(where, "a value must be a number, a string, #E, BOOL, ARRAY or OBJECT");
    }
    const std::string key = keyOf(node);
    if (key == "BOOL") {
      int64_t flag = 0;
      // BOOL takes 0 or 1 and shares integerValue with the integer kind, so kind must be looked at
      // before the number is used.
      if (!integer(node, where, 0, 1, flag)) return false;
      out.kind = hostValueS::boolean;
      out.integerValue = static_cast<int32_t>(flag);
      return true;
    }
    if (key == "ARRAY") {
      out.kind = hostValueS::array;
      for (metaTreePtrT item : children(node)) {
        out.items.emplace_back();
        // The new item is filled in place. The reference to it stays valid because the nested call
        // only adds to that item's own list.
        if (!value(item, where + " ARRAY", out.items.back(), depth + 1)) return false;
      }
      return true;
    }
    if (key == "OBJECT") {
      out.kind = hostValueS::object;
      return text(node, where, out.textValue);
    }
    return fail(where,
                "unknown value " + key + " (a value is a number, a string, #E, BOOL, ARRAY or OBJECT)");
  }

  // Reads an ANSWER or a FAIL element; member calls it for both keys. A FAIL must have a STATUS of
  // at least 1, while SOURCE and DESCRIPTION may be left out and then stay empty. An ANSWER must
  // hold exactly one value, so several are written as ANSWER(ARRAY(1 2)) and an empty one as
  // ANSWER(#E).
  bool answer(metaTreePtrT element, const std::string& where, hostAnswerS& out) {
    if (keyOf(element) == "FAIL") {
      out.failure = true;
      bool hasStatus = false;
      for (metaTreePtrT part : children(element)) {
        const std::string key = keyOf(part);
        int64_t status = 0;
        if (key == "STATUS") {
          if (!integer(part, where + " FAIL", 1, INT32_MAX, status)) return false;
          out.status = static_cast<uint32_t>(status);
          hasStatus = true;
        } else if (key == "SOURCE") {
          if (!text(part, where + " FAIL", out.source)) return false;
        } else if (key == "DESCRIPTION") {
          if (!text(part, where + " FAIL", out.description)) return false;
        } else {
          return fail(where + " FAIL", "unknown element '" + key + "'");
        }
      }
      return hasStatus || fail(where + " FAIL", "STATUS is missing");
    }
    const std::vector<metaTreePtrT> items = children(element);
    if (items.size() != 1) return fail(where, "ANSWER needs one value");
    return value(items[0], where + " ANSWER", out.value, 0);
  }

  // Reads a MEMBER of an object or of the framework. The parts are taken in the order written, and
  // messages carry the member's name only once NAME has been read, so an error in a KIND that
  // stands before NAME is reported for MEMBER().
  bool member(metaTreePtrT element, const std::string& where, hostMemberS& out) {
    bool hasName = false;
    for (metaTreePtrT part : children(element)) {
      const std::string key = keyOf(part);
      const std::string at = where + " MEMBER(" + out.name + ")";
      int64_t number = 0;
      if (key == "NAME") {
        if (!text(part, where + " MEMBER", out.name)) return false;
        if (out.name.empty()) return fail(where + " MEMBER", "the NAME is empty");
        hasName = true;
      } else if (key == "KIND") {
        // A mask of the bits method 1, get 2 and put 4: 3 accepts method and get calls, 7 accepts
        // all three, and 0, which would accept none, is refused.
        if (!integer(part, at, 1, 7, number)) return false;
        out.kind = static_cast<uint32_t>(number);
      } else if (key == "ARGS") {
        // One count, or two for a method that is called in two forms.
        const std::vector<metaTreePtrT> counts = children(part);
        if (counts.empty() || counts.size() > 2) return fail(at, "ARGS needs one or two integers");
        if (!integerItem(part, counts[0], at, 0, 64, number)) return false;
        out.arguments = static_cast<int32_t>(number);
        // ARGS(1 3) gives arguments 1 and otherArguments 3; with one count otherArguments keeps
        // its default of -1.
        if (counts.size() == 2) {
          if (!integerItem(part, counts[1], at, 0, 64, number)) return false;
          out.otherArguments = static_cast<int32_t>(number);
        }
      } else if (key == "WRITE") {
        if (!text(part, at, out.writeText)) return false;
        // Kept apart from the text, because an empty writeText alone would not tell whether WRITE
        // was given.
        out.writesFile = true;
      } else if (key == "ANSWER" || key == "FAIL") {
        // ANSWER and FAIL go into one list in the order written, and that order decides which call
        // gets which. With ANSWER(1) FAIL(STATUS(5)) ANSWER(2) the first call gets 1, the second
        // fails with status 5 and later ones get 2.
        out.answers.emplace_back();
        if (!answer(part, at, out.answers.back())) return false;
      } else {
        return fail(at, "unknown element '" + key + "'");
      }
    }
    return hasName || fail(where + " MEMBER", "NAME is missing");
  }

  // Reads an OBJECT element, of which only NAME is required. Member names are compared within the
  // object here; that the object's own name is unique is checked by readHostScript, which sees all
  // objects.
  bool object(metaTreePtrT element, hostObjectS& out) {
    std::set<std::string> names;
    for (metaTreePtrT part : children(element)) {
      const std::string key = keyOf(part);
      const std::string at = "OBJECT(" + out.name + ")";
      if (key == "NAME") {
        if (!text(part, "OBJECT", out.name)) return false;
        if (out.name.empty()) return fail("OBJECT", "the NAME is empty");
      } else if (key == "RUNNING") {
        if (!text(part, at, out.running)) return false;
      } else if (key == "CLASS") {
        if (!text(part, at, out.className)) return false;
      } else if (key == "INTERFACE") {
        std::string name;
        if (!text(part, at, name)) return false;
        bool known = false;
        for (const char* offered : hostInterfaceNames) known = known || name == offered;
        if (!known) return fail(at, "the host offers no interface '" + name + "'");
        out.interfaces.push_back(name);
      } else if (key == "MEMBER") {
        out.members.emplace_back();
        if (!member(part, at, out.members.back())) return false;
        // Members are found without regard to case, as callers spell them.
        if (!names.insert(hostLower(out.members.back().name)).second) {
          return fail(at, "member '" + out.members.back().name + "' is given twice");
        }
      } else {
        return fail(at, "unknown element '" + key + "'");
      }
    }
    return !out.name.empty() || fail("OBJECT", "NAME is missing");
  }

  // The framework object with its fixed member table; element (may be null) gives the answers
  // and the application object.
  bool framework(metaTreePtrT element, hostScriptS& script) {
    // The table's members go in before the script's element is read, so without a FRAMEWORK
    // element the object still has all its operations, just with no answers.
    hostObjectS out;
    out.name = hostFrameworkName;
    for (const hostFrameworkMemberS& fixed : hostFrameworkMembers) {
      hostMemberS member;
      member.name = fixed.name;
      member.arguments = fixed.arguments;
      out.members.push_back(member);
    }
    for (metaTreePtrT part : element ? children(element) : std::vector<metaTreePtrT>()) {
      const std::string key = keyOf(part);
      if (key == "APPLICATION") {
        if (!text(part, "FRAMEWORK", script.application)) return false;
        continue;
      }
      if (key != "MEMBER") return fail("FRAMEWORK", "unknown element '" + key + "'");
      hostMemberS given;
      if (!member(part, "FRAMEWORK", given)) return false;
      hostMemberS* fixed = nullptr;
      // out.members no longer grows at this point, so the pointer to the match stays valid. Names
      // are compared as written: getapplication does not match getApplication.
      for (hostMemberS& candidate : out.members) {
        if (candidate.name == given.name) fixed = &candidate;
      }
      if (!fixed) return fail("FRAMEWORK", "the framework has no operation '" + given.name + "'");
      // Only the answers are taken over; kind and argument count stay those set up from the table.
      // A second MEMBER of the same name replaces the answers of the first.
      fixed->answers = given.answers;
    }
    script.objects.push_back(out);
    return true;
  }

  // The one value an element holds ("VALUE needs one value").
  bool singleValue(metaTreePtrT element, const std::string& where, hostValueS& out) {
    const std::vector<metaTreePtrT> items = children(element);
    if (items.size() != 1) return fail(where, keyOf(element) + " needs one value");
    return value(items[0], where + " " + keyOf(element), out, 0);
  }

  // OPTION( CONFIG("name") SECTION("s") KEY("k") VALUE(v) ), CONFIG optional.
  bool option(metaTreePtrT element, hostOptionS& out) {
    // VALUE(#E) reads as the same empty value a new hostOptionS holds, so only this flag tells it
    // from a missing VALUE. module uses hasLoad in the same way.
    bool hasValue = false;
    for (metaTreePtrT part : children(element)) {
      const std::string key = keyOf(part);
      if (key == "CONFIG") {
        if (!text(part, "OPTION", out.config)) return false;
      } else if (key == "SECTION") {
        if (!text(part, "OPTION", out.section)) return false;
      } else if (key == "KEY") {
        if (!text(part, "OPTION", out.key)) return false;
      } else if (key == "VALUE") {
        if (!singleValue(part, "OPTION", out.value)) return false;
        hasValue = true;
      } else {
        return fail("OPTION", "unknown element '" + key + "'");
      }
    }
    // An empty text counts as missing here. CONFIG is not tested, because an empty configuration
    // name has a meaning of its own.
    if (out.section.empty() || out.key.empty()) return fail("OPTION", "SECTION and KEY are needed");
    return hasValue || fail("OPTION", "VALUE is missing");
  }

  // MODULE( NAME("n") LOAD(v) ).
  bool module(metaTreePtrT element, hostModuleS& out) {
    bool hasLoad = false;
    for (metaTreePtrT part : children(element)) {
      const std::string key = keyOf(part);
      if (key == "NAME") {
        if (!text(part, "MODULE", out.name)) return false;
      } else if (key == "LOAD") {
        if (!singleValue(part, "MODULE", out.load)) return false;
        hasLoad = true;
      } else {
        return fail("MODULE", "unknown element '" + key + "'");
      }
    }
    // Tested before LOAD so that the next message can carry the module's name.
    if (out.name.empty()) return fail("MODULE", "NAME is missing");
    return hasLoad || fail("MODULE(" + out.name + ")", "LOAD is missing");
  }

  // METAOBJECT( KEY("PART") OBJECT("part") ).
  bool metaKey(metaTreePtrT element, hostMetaKeyS& out) {
    for (metaTreePtrT part : children(element)) {
      const std::string key = keyOf(part);
      if (key == "KEY") {
        if (!text(part, "METAOBJECT", out.key)) return false;
      } else if (key == "OBJECT") {
        if (!text(part, "METAOBJECT", out.object)) return false;
      } else {
        return fail("METAOBJECT", "unknown element '" + key + "'");
      }
    }
    if (out.key.empty()) return fail("METAOBJECT", "KEY is missing");
    return !out.object.empty() || fail("METAOBJECT(" + out.key + ")", "OBJECT is missing");
  }

  // Reads where a call-back goes. OBJECT("app") is the object itself, PUT("app" "Sink") the value
  // last put as that member, and ARGUMENT("app" "Open" 1) the second argument of the latest call.
  // Only the form is checked; readHostScript looks up the object's name later.
  bool target(metaTreePtrT element, hostTargetS& out) {
    const std::vector<metaTreePtrT> items = children(element);
    if (items.size() != 1) return fail("RULE TARGET", "TARGET needs one of OBJECT, PUT or ARGUMENT");
    const std::string key = keyOf(items[0]);
    if (key == "OBJECT") {
      out.kind = hostTargetS::object;
      return text(items[0], "RULE TARGET", out.objectName);
    }
    if (key != "PUT" && key != "ARGUMENT") {
      return fail("RULE TARGET", "TARGET needs one of OBJECT, PUT or ARGUMENT");
    }
    out.kind = key == "PUT" ? hostTargetS::put : hostTargetS::argument;
    const std::vector<metaTreePtrT> parts = children(items[0]);
    const size_t wanted = key == "PUT" ? 2 : 3;
    // Count and node classes are settled here, the count first so that no index runs past the end.
    // The reads below rely on this and drop their status.
    if (parts.size() != wanted || nodeClass(parts[0]) != metaNodeString ||
        nodeClass(parts[1]) != metaNodeString || (wanted == 3 && nodeClass(parts[2]) != metaNodeInteger)) {
      return fail("RULE TARGET", key == "PUT" ? "PUT needs the object's name and the member's name"
                                              : "ARGUMENT needs the object's name, the member's name and "
                                                "the argument's position");
    }
    (void)store_.getStringText(parts[0], &out.objectName);
    (void)store_.getStringText(parts[1], &out.member);
    if (wanted == 3) {
      double position = 0;
      (void)store_.getNumber(parts[2], &position);
      // Positions count from 0 and ARGS allows at most 64 arguments, so 63 is the last position a
      // call can have.
      if (position < 0 || position > 63)
        return fail("RULE TARGET", "ARGUMENT position out of the range 0 to 63");
      out.position = static_cast<int32_t>(position);
    }
    return true;
  }

  // Reads a RULE element in two steps. The loop stores the parts in whatever order they stand, and
  // the checks after it decide whether they fit together; they cannot move into the loop, since
  // DELAY may stand before DURING and TARGET after SIGNAL.
  bool rule(metaTreePtrT element, hostRuleS& out) {
    // atStart is true by default, so without this flag a rule that lacks START, AFTER and DURING
    // would pass for a start rule.
    bool hasWhen = false;
    bool hasTarget = false;
    for (metaTreePtrT part : children(element)) {
      const std::string key = keyOf(part);
      int64_t number = 0;
      if (key == "START") {
        out.atStart = true;
        hasWhen = true;
      } else if (key == "AFTER" || key == "DURING") {
        out.atStart = false;
        out.during = key == "DURING";
        hasWhen = true;
        const std::vector<metaTreePtrT> parts = children(part);
        if (parts.size() != 3 || nodeClass(parts[0]) != metaNodeString ||
            nodeClass(parts[1]) != metaNodeString || nodeClass(parts[2]) != metaNodeInteger) {
          return fail("RULE " + key, key + " needs the object's name, the member's name and the call count");
        }
        double count = 0;
        (void)store_.getStringText(parts[0], &out.objectName);
        (void)store_.getStringText(parts[1], &out.member);
        (void)store_.getNumber(parts[2], &count);
        // Calls are counted from 1: AFTER("app" "Open" 2) belongs to the second call of Open, and
        // a count of 0 would match none.
        if (count < 1) return fail("RULE " + key, "the call count must be at least 1");
        out.count = static_cast<int32_t>(count);
      } else if (key == "DELAY") {
        // The longest delay is 600000 ms, which is ten minutes.
        if (!integer(part, "RULE", 0, 600000, number)) return false;
        out.delayMs = static_cast<uint32_t>(number);
      } else if (key == "TARGET") {
        if (!target(part, out.target)) return false;
        hasTarget = true;
      } else if (key == "CALL") {
        if (!text(part, "RULE", out.call)) return false;
      } else if (key == "SIGNAL") {
        if (!text(part, "RULE", out.signal)) return false;
        out.action = hostRuleS::emitSignal;
      } else if (key == "ENDLOOP") {
        if (!children(part).empty()) return fail("RULE", "ENDLOOP takes nothing");
        out.action = hostRuleS::endLoop;
      } else if (key == "FLAGS") {
        if (!integer(part, "RULE", 1, 4, number)) return false;
        // Unlike KIND, which may combine bits, a call is made as one kind. In the range 1 to 4
        // only 3 has two bits set, so it is the one value left to refuse.
        if (number == 3) return fail("RULE", "FLAGS must be 1, 2 or 4");
        out.flags = static_cast<uint32_t>(number);
      } else if (key == "ARGS") {
        for (metaTreePtrT item : children(part)) {
          out.arguments.emplace_back();
          if (!value(item, "RULE ARGS", out.arguments.back(), 0)) return false;
        }
      } else {
        return fail("RULE", "unknown element '" + key + "'");
      }
    }
    if (!hasWhen) return fail("RULE", "START or AFTER is missing");
    // A DURING rule runs before the call answers, which leaves no later moment for a delay.
    // DELAY(0) passes, as it equals the default.
    if (out.during && (out.delayMs > 0 || out.action == hostRuleS::endLoop))
      return fail("RULE", "DURING takes no DELAY and no ENDLOOP");
    // SIGNAL and ENDLOOP rules call no target, so they are complete here and skip the TARGET and
    // CALL checks below. callTarget is the default action, so a rule with neither element must
    // pass those checks.
    if (out.action != hostRuleS::callTarget) {
      if (hasTarget || !out.call.empty()) return fail("RULE", "SIGNAL and ENDLOOP take no TARGET or CALL");
      if (out.action == hostRuleS::emitSignal && out.signal.empty())
        return fail("RULE", "SIGNAL needs a text");
      return true;
    }
    if (!hasTarget) return fail("RULE", "TARGET is missing");
    return !out.call.empty() || fail("RULE", "CALL is missing");
  }
};

// The names of the script's objects, the framework's included: looked up once per name a value,
// an AFTER or a TARGET gives, so a script of many objects is checked in linear time.
using objectNamesT = std::unordered_set<std::string>;

// Every object named by a value exists.
bool checkNames(const objectNamesT& objects, const hostValueS& value, std::string& error) {
  if (value.kind == hostValueS::object && !objects.count(value.textValue)) {
    error = "OBJECT(\"" + value.textValue + "\") names no host object of the script";
    return false;
  }
  // Arrays may hold OBJECT values at any level. The nesting limit in readerC::value also bounds
  // this recursion.
  for (const hostValueS& item : value.items) {
    if (!checkNames(objects, item, error)) return false;
  }
  return true;
}

}  // namespace

// Works byte by byte and changes only A to Z, whatever the locale, so the bytes of multi-byte
// UTF-8 characters stay as they are. Q lies 16 past A and becomes q, 16 past a.
std::string hostLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Searches in order and compares the name as written, case included; null when there is none. The
// pointer leads into objects, so adding to or replacing that vector may invalidate it.
const hostObjectS* hostScriptS::findObject(const std::string& name) const {
  for (const hostObjectS& object : objects) {
    if (object.name == name) return &object;
  }
  return nullptr;
}

// For a value without a script around it: an OBJECT name is accepted without being looked up.
// value is reset first, so nothing of its old content remains, and error is written only on
// failure.
bool readHostValue(IMetaTreeApi& store, metaTreePtrT node, hostValueS& value, std::string& error) {
  readerC reader(store);
  value = hostValueS();
  if (reader.value(node, "value", value, 0)) return true;
  error = reader.error;
  return false;
}

// A failed read only ends the loop; whether the script is valid is then decided by reader.error. A
// new element kind must therefore report its refusal through fail before it breaks out, or the
// script would pass as valid.
bool readHostScript(IMetaTreeApi& store, metaTreePtrT first, hostScriptS& script, std::string& error) {
  readerC reader(store);
  script = hostScriptS();
  // Starting with the framework's name makes a script OBJECT called framework fail as a duplicate,
  // and lets values and rules name the framework.
  objectNamesT names{hostFrameworkName};
  metaTreePtrT framework = nullptr;
  for (metaTreePtrT node = first; node;) {
    const std::string key = reader.keyOf(node);
    if (key == "OBJECT") {
      script.objects.emplace_back();
      if (!reader.object(node, script.objects.back())) break;
      if (!names.insert(script.objects.back().name).second) {
        reader.fail("OBJECT(" + script.objects.back().name + ")",
                    "the name is given twice, or is the host framework's");
        break;
      }
    } else if (key == "FRAMEWORK") {
      if (framework) {
        reader.fail("FRAMEWORK", "given twice");
        break;
      }
      // Only remembered here, because the framework must come after the last OBJECT wherever its
      // own element stands.
      framework = node;
    } else if (key == "RULE") {
      script.rules.emplace_back();
      if (!reader.rule(node, script.rules.back())) break;
    } else if (key == "OPTION") {
      script.options.emplace_back();
      if (!reader.option(node, script.options.back())) break;
    } else if (key == "MODULE") {
      script.modules.emplace_back();
      if (!reader.module(node, script.modules.back())) break;
    } else if (key == "METAOBJECT") {
      script.metaKeys.emplace_back();
      if (!reader.metaKey(node, script.metaKeys.back())) break;
    } else if (key == "ABSENT") {
      script.absent.emplace_back();
      if (!reader.text(node, "ABSENT", script.absent.back())) break;
    } else {
      reader.fail(
          "script",
          "unknown element '" + key +
              "' (the script holds OBJECT, RULE, FRAMEWORK, OPTION, MODULE, METAOBJECT and ABSENT elements)");
      break;
    }
    metaTreePtrT next = nullptr;
    if (store.getNextSibling(node, &next) != 0) break;
    node = next;
  }
  // Called with a null element too, so that a script without FRAMEWORK still gets the framework
  // object. Its result is not needed, as a failure shows in reader.error just below.
  if (reader.error.empty()) reader.framework(framework, script);
  if (!reader.error.empty()) {
    error = reader.error;
    return false;
  }
  // Names are looked up only after the whole chain is read, so an answer may name an object
  // written further down. The framework is in script.objects by now, so its answers are checked as
  // well.
  for (const hostObjectS& object : script.objects) {
    for (const hostMemberS& member : object.members) {
      for (const hostAnswerS& answer : member.answers) {
        if (!checkNames(names, answer.value, error)) return false;
      }
    }
  }
  if (!script.application.empty() && !names.count(script.application)) {
    error = "FRAMEWORK: APPLICATION names no host object '" + script.application + "'";
    return false;
  }
  for (const hostOptionS& option : script.options) {
    if (!checkNames(names, option.value, error)) return false;
  }
  for (const hostModuleS& module : script.modules) {
    if (!checkNames(names, module.load, error)) return false;
  }
  for (const hostMetaKeyS& meta : script.metaKeys) {
    if (!names.count(meta.object)) {
      error = "METAOBJECT(" + meta.key + "): OBJECT names no host object '" + meta.object + "'";
      return false;
    }
  }
  // A start rule waits for no object, and a SIGNAL or ENDLOOP rule has no target; their names are
  // empty and must not be looked up. Only objects are looked up here, not the members a rule
  // names.
  for (const hostRuleS& rule : script.rules) {
    if (!rule.atStart && !names.count(rule.objectName)) {
      error = std::string("RULE: ") + (rule.during ? "DURING" : "AFTER") + " names no host object '" +
              rule.objectName + "'";
      return false;
    }
    if (rule.action == hostRuleS::callTarget && !names.count(rule.target.objectName)) {
      error = "RULE: TARGET names no host object '" + rule.target.objectName + "'";
      return false;
    }
    for (const hostValueS& argument : rule.arguments) {
      if (!checkNames(names, argument, error)) return false;
    }
  }
  return true;
}

// The nodes are read inside the callback, and the script copies what it needs from them, so it
// does not depend on them afterwards.
bool parseHostScript(IMetaTreeApi& store, std::string_view text, hostScriptS& script, std::string& error) {
  return hostParseChain(store, text, error, [&](metaTreePtrT first, std::string& why) {
    return readHostScript(store, first, script, why);
  });
}

// Ends in readHostScript like parseHostScript, so a script from a file has to meet the same rules.
bool loadHostScript(IMetaTreeApi& store, const std::string& path, hostScriptS& script, std::string& error) {
  return hostLoadChain(store, path, error, [&](metaTreePtrT first, std::string& why) {
    return readHostScript(store, first, script, why);
  });
}
