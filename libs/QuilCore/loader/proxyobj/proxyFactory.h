// The library's registry of proxy classes and its class factory for the engine. One
// proxyAutoRegisterT object per proxy class hands the class's descriptor to the factory when the
// engine starts; classes with an alias can then be created through the engine by that alias (in
// any letter case). The factory lives from the first server init that asks for it to the next
// server done; callers ask proxyFactoryC::instance at every use and never keep the pointer.
#pragma once

#include <cstdint>
#include <string>

#include "QuilCore/loader/mzComServerState.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"

// Descriptor flag: the class has one shared instance, handed out on every creation.
inline constexpr uint32_t proxyClassShared = 1;

// A class name or alias, given as 8-bit text or as a string.
class proxyClassNameC {
 public:
  // Implicit, so that callers pass either form.
  proxyClassNameC(const char* name) : text_(name ? name : "") {}
  proxyClassNameC(const mzComStringC& name) : text_(name.toStdString()) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Receives the descriptors of forEachClass.
class proxyClassVisitorC {
 public:
  virtual ~proxyClassVisitorC() = default;
  virtual void visit(const proxyMemberDescListS* descriptor) = 0;
};

class proxyFactoryCPrivate;

class proxyFactoryC {
 public:
  // The library's factory, created on the first call (and again after a server done); safe to
  // call from several threads at once.
  static proxyFactoryC* instance();

  // Registers the descriptor under its name (and alias), and its bases by name.
  void registerClass(const proxyMemberDescListS* descriptor);
  // By alias (any letter case) first, then by exact class name; null when unknown.
  const proxyMemberDescListS* findClass(const proxyClassNameC& name) const;
  bool hasClass(const proxyClassNameC& name) const;
  bool canCreate(const proxyClassNameC& name) const;
  // A new object of the class (as its create function answers it), or null.
  mzIUnknown* createObject(const proxyClassNameC& name) const;
  // The class or one of its bases has exactly the name baseName.
  bool inherits(const proxyClassNameC& name, const char* baseName) const;
  // The class name registered under the alias into out; false (out untouched) when none is.
  bool classNameOfAlias(const mzComStringC& alias, mzComStringC& out) const;
  // Every registered class in the order of the class names, on a copy (the visitor may
  // register classes). Answers -1.
  int32_t forEachClass(proxyClassVisitorC& visitor) const;

  proxyFactoryC(const proxyFactoryC&) = delete;
  proxyFactoryC& operator=(const proxyFactoryC&) = delete;

 private:
  friend class proxyFactoryCPrivate;
  proxyFactoryC();
  ~proxyFactoryC();
  proxyFactoryCPrivate* d_;
};

// One global object per proxy class: registers the class with the factory at every server init.
template <class T>
class proxyAutoRegisterT : public mzComServerStateEventC {
 public:
  proxyAutoRegisterT() : mzComServerStateEventC(80) { init(); }
  int serverInit() override {
    proxyFactoryC::instance()->registerClass(&T::descriptor);
    return 0;
  }
};

// The descriptor of a class the engine can create by alias; flags as proxyClassShared.
template <class Class, class... Bases, size_t N>
constexpr proxyMemberDescListS proxyDescribeCreatable(const char* name,
                                                      const std::array<proxyMemberDescS, N>& members,
                                                      const char* alias, uint32_t flags) {
  proxyMemberDescListS d = proxyDescribe<Class, Bases...>(name, members);
  d.alias = alias;
  d.flags = flags;
  d.create = []() -> mzIUnknown* { return (new Class)->getControllingObject(); };
  return d;
}
