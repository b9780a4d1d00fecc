// The class descriptor of a proxy class and the pieces of one call by name that its member
// invokers see: the argument list, the result entry, the signature records and the exceptions
// a member or an invoker throws. Descriptors are static, read-only data of the library.
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzIException.h"

class proxyObjectC;
class proxyArgListC;
struct proxyArgEntryS;
class proxyTypeC;

// Types that only have a script name (no proxy class declares such a parameter).
class proxyAutoTypeCastC;
class proxyAutoParaListC;
class QStringHelper;

// Kinds of member entries (and the low bits of invokeByName's flags).
inline constexpr uint32_t proxyKindMethod = 1;
inline constexpr uint32_t proxyKindGet = 2;
inline constexpr uint32_t proxyKindPut = 4;
// invokeByName: fail without an exception when no member matched and none raised an error.
inline constexpr uint32_t proxyCallQuiet = 0x100;

// An invoker: converts the arguments for pass (0 strict, 1 lenient), calls the member of self
// (the object seen as the class whose table holds the entry) and stores its value in result.
// It always stores its signature through signature first; a null self only asks for that.
using proxyInvokerF = void (*)(void* self, proxyArgListC& arguments, proxyArgEntryS& result,
                               const proxyTypeC** signature, int32_t pass);

struct proxyMemberDescS {
  const char* name;
  uint32_t kind;
  // -1: any number of arguments.
  int32_t argumentCount;
  proxyInvokerF invoker;
};

struct proxyMemberDescListS {
  const char* name;
  // The object seen as this class.
  void* (*cast)(proxyObjectC* object);
  // Null-terminated, in search order; null without scriptable bases.
  const proxyMemberDescListS* const* bases;
  // Terminated by an entry whose fields are all zero.
  const proxyMemberDescS* members;
  // Creation by name (alias, bit 0 of flags: one shared instance, create); empty in this system.
  const char* alias;
  uint32_t flags;
  mzIUnknown* (*create)();
};

// One element of a member's signature: the type identity of a pointer to the parameter type
// (element 0 the result; a null identity ends the array).
class proxyTypeC {
 public:
  const std::type_info* type;
  // The script type name ("int", "double", "string", "object", "any", "list of any", else the
  // readable pointer type name).
  mzComStringC getName() const;
};

// Carries an out-parameter's value back into the caller's argument when the list is destroyed.
class proxyAutoTypeCastRefHelperC {
 public:
  virtual ~proxyAutoTypeCastRefHelperC() = default;
  [[nodiscard]] virtual bool bind(const mzComVariantC& argument) = 0;
  [[nodiscard]] virtual bool writeBack() = 0;
};

// One argument or result: a copy of the value and the write-back object an invoker set (owned).
// A result entry holds the handle of the call's result, or none; a member without a result leaves
// it empty.
struct proxyArgEntryS {
  mzComVariantC value{mzVariantH{nullptr}};
  proxyAutoTypeCastRefHelperC* writeBack = nullptr;
};

// The arguments of one call. Destroying it runs and deletes the write-backs in argument order.
class proxyArgListC {
 public:
  explicit proxyArgListC(const mzComVariantArrayC& arguments);
  proxyArgListC() = default;
  ~proxyArgListC();
  proxyArgListC(const proxyArgListC&) = delete;
  proxyArgListC& operator=(const proxyArgListC&) = delete;

  int32_t count() const { return count_; }
  // Sets the current index; the entry, or proxyAutoTypeCastExceptionC outside the list.
  proxyArgEntryS& at(int32_t index);
  const proxyArgEntryS& entry(int32_t index) const { return entries_[index]; }
  // The index last asked for through at; -1 before.
  int32_t currentIndex() const { return current_; }
  void resetCurrentIndex() { current_ = -1; }
  // Runs and deletes the write-backs (once); false when one failed.
  bool finish();
  // Deletes the write-backs without running them (a candidate that did not take the arguments).
  void dropWriteBacks();

 private:
  // Up to this many arguments live inside the list: the usual call allocates nothing for them.
  static constexpr int32_t inlineCount = 4;
  proxyArgEntryS inline_[inlineCount];
  std::unique_ptr<proxyArgEntryS[]> more_;
  proxyArgEntryS* entries_ = inline_;
  int32_t count_ = 0;
  int32_t current_ = -1;
  bool finished_ = false;
};

// A missing or unconvertible argument.
class proxyAutoTypeCastExceptionC {};

class proxyExceptionBaseC {
 public:
  virtual ~proxyExceptionBaseC() = default;
};

// An error of a member body.
class proxyExecuteExceptionC : public proxyExceptionBaseC {
 public:
  proxyExecuteExceptionC(const mzComStringC& source, const mzComStringC& description, int32_t code)
      : code(code), source(source), description(description) {}
  int32_t code;
  mzComStringC source;
  mzComStringC description;
};

// A member's error that already is a component exception.
class proxyExecuteComExceptionC : public proxyExceptionBaseC {
 public:
  proxyExecuteComExceptionC(int32_t code, mzComPtrT<mzIException> exception)
      : code(code), exception(std::move(exception)) {}
  int32_t code;
  mzComPtrT<mzIException> exception;
};

[[noreturn]] void proxyThrowExecuteException(const mzComStringC& source, const mzComStringC& description,
                                             int32_t code);
[[noreturn]] void proxyThrowTypeCast();
