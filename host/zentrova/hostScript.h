// The host script: the objects the simulated host offers, their members and answers, and the
// call-back rules, read from a neutral-model text (HOSTSCRIPT.md describes the syntax).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"

// A value of the script: what a member answers or a call-back passes.
struct hostValueS {
  enum kindE { empty, integer, real, boolean, text, array, object };
  kindE kind = empty;
  int32_t integerValue = 0;
  double realValue = 0.0;
  // The text, or the name of the host object for kind object.
  std::string textValue;
  std::vector<hostValueS> items;
};

// One answer of a member: a value, or a failure that reaches the caller's last error.
struct hostAnswerS {
  bool failure = false;
  hostValueS value;
  uint32_t status = 0;
  std::string source;
  std::string description;
};

// Kinds of a member: bits of the call flags it accepts.
inline constexpr uint32_t hostMemberMethod = 1;
inline constexpr uint32_t hostMemberGet = 2;
inline constexpr uint32_t hostMemberPut = 4;

struct hostMemberS {
  std::string name;
  uint32_t kind = hostMemberMethod;
  // Arguments of a method or get call; a put takes one, the value.
  int32_t arguments = 0;
  // A second count the member also takes (-1: none), for a method called in two forms.
  int32_t otherArguments = -1;
  // The n-th call gets the n-th answer, every later call the last one.
  std::vector<hostAnswerS> answers;
  // A successful call writes writeText to the file its last argument names (WRITE).
  bool writesFile = false;
  std::string writeText = {};
};

struct hostObjectS {
  std::string name;
  // Registered as a running object under this name (empty: not).
  std::string running;
  // Creatable through the engine under this class name (empty: not).
  std::string className;
  std::vector<hostMemberS> members;
  // Host interfaces it answers besides mzIDispatch (hostInterfaceNames).
  std::vector<std::string> interfaces;
};

// The host interfaces an object of the script may answer.
inline constexpr const char* hostInterfaceNames[] = {"prxMetaBaseI"};

// Where a call-back goes: a host object, the value last put as a member of a host object, or an
// argument of the latest call of a member.
struct hostTargetS {
  enum kindE { object, put, argument };
  kindE kind = object;
  std::string objectName;
  std::string member;
  // 0-based argument position for kind argument.
  int32_t position = 0;
};

struct hostRuleS {
  // What a rule does: call its target, call every receiver connected to a signal of the
  // application object ("connectsignal"), or let the application's running loop return.
  enum actionE { callTarget, emitSignal, endLoop };
  // Fires at start, or after the count-th call of member on the host object; during: on the
  // calling thread while that call runs, before it answers (no delay).
  bool atStart = true;
  bool during = false;
  std::string objectName;
  std::string member;
  int32_t count = 1;
  uint32_t delayMs = 0;
  actionE action = callTarget;
  // The signal text of action signal, compared as written ("guiInitialized()").
  std::string signal;
  hostTargetS target;
  std::string call;
  uint32_t flags = hostMemberMethod;
  std::vector<hostValueS> arguments;
};

// The host's application framework is the object of this name, always the last of the script;
// its members are fixed (hostFrameworkMembers), the script's FRAMEWORK element gives answers.
inline constexpr const char* hostFrameworkName = "framework";

struct hostFrameworkMemberS {
  const char* name;
  int32_t arguments;
};
inline constexpr hostFrameworkMemberS hostFrameworkMembers[] = {
    {"registerApplicationInfo", 5}, {"registerApplicationObject", 2},
    {"reservedOperation5", 0},      {"reservedOperation6", 0},
    {"getApplication", 0},          {"initApplication", 1},
    {"setParentWindow", 2},         {"showMessageBox", 2},
    {"showWindowMessage", 1},       {"showException", 2}};

// A global option the configuration service's configurations answer: under the configuration
// name (empty: the one "Open" opens), section and key (all without regard to case).
struct hostOptionS {
  std::string config;
  std::string section;
  std::string key;
  hostValueS value;
};

// A script module the script manager's module collection knows: "Load" of the name answers the
// value (a module whose answer is not the integer 0 counts as loaded).
struct hostModuleS {
  std::string name;
  hostValueS load;
};

// A node key the meta-object factory's "Create" knows: it answers a new object of the script's
// OBJECT of that name (METAOBJECT).
struct hostMetaKeyS {
  std::string key;
  std::string object;
};

struct hostScriptS {
  // The objects, the framework last.
  std::vector<hostObjectS> objects;
  // The host object getApplication of the framework answers (empty: none, status 1).
  std::string application;
  std::vector<hostRuleS> rules;
  std::vector<hostOptionS> options;
  std::vector<hostModuleS> modules;
  std::vector<hostMetaKeyS> metaKeys;
  // Running names and class names of the host's default and own objects it does not offer
  // (ABSENT).
  std::vector<std::string> absent;

  const hostObjectS* findObject(const std::string& name) const;
};

// Reads the script from the top-level chain of the store starting at first. False with a
// message naming the offending element when the script is not valid.
bool readHostScript(IMetaTreeApi& store, metaTreePtrT first, hostScriptS& script, std::string& error);
// Members are found without regard to case: the text with A-Z made lower case.
std::string hostLower(std::string text);

// Reads one value node (a number, a string, #E, BOOL, ARRAY or OBJECT).
bool readHostValue(IMetaTreeApi& store, metaTreePtrT node, hostValueS& value, std::string& error);
// Reads a script text or file; the message then also carries the reader's line and column.
bool parseHostScript(IMetaTreeApi& store, std::string_view text, hostScriptS& script, std::string& error);
bool loadHostScript(IMetaTreeApi& store, const std::string& path, hostScriptS& script, std::string& error);
