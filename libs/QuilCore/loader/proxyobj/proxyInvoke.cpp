// The call by name of proxy objects: member search over the class chain in a strict and a
// lenient pass, the fallbacks through default members, and the report of a failed call.
#include <string>

#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/proxyobj/proxyObject.h"

namespace {

// How deep fallbacks may hand a call on to the objects that default members answer; an object
// whose default member answers itself would otherwise recurse without end.
constexpr int32_t delegationLimit = 16;
// Counted per thread, so nested calls on one thread do not use up the limit of another.
constinit thread_local int32_t delegationDepth = 0;

class delegationC {
 public:
  // With the counter at 15 a further level is admitted and makes it 16; the next one is refused. A
  // refused guard leaves the counter alone, and its destructor must do the same to keep the count
  // balanced.
  delegationC() : admitted_(delegationDepth < delegationLimit) {
    if (admitted_) ++delegationDepth;
  }
  ~delegationC() {
    if (admitted_) --delegationDepth;
  }
  delegationC(const delegationC&) = delete;
  delegationC& operator=(const delegationC&) = delete;
  bool admitted() const { return admitted_; }

 private:
  bool admitted_;
};

// Gives a variant's handle back to its owner when it goes out of scope.
class lentHandleC {
 public:
  // The holder must be declared before this guard: locals die in reverse order, so the handle is
  // moved back while the holder still exists.
  lentHandleC(mzComVariantC& owner, mzComVariantC& holder) : owner_(owner), holder_(holder) {}
  ~lentHandleC() { owner_ = std::move(holder_); }
  lentHandleC(const lentHandleC&) = delete;
  lentHandleC& operator=(const lentHandleC&) = delete;

 private:
  mzComVariantC& owner_;
  mzComVariantC& holder_;
};

// Member call on descriptor d with the object seen through d's cast.
bool memberCall(proxyObjectC* object, const proxyMemberDescListS* d, const char* name, uint32_t flags,
                proxyArgListC& arguments, mzComVariantC& result, int32_t pass) {
  // Tries each entry of the name in turn, resuming the search just after the last one, so that
  // overloads get their chance in the order of the member table.
  for (const proxyMemberDescS* e = proxyFindMember(d, name, flags, false); e;
       e = proxyFindMember(d, name, flags, false, e + 1)) {
    // An argument count of -1 accepts any number of arguments; otherwise the number must match
    // exactly.
    if (e->argumentCount != -1 && e->argumentCount != arguments.count()) continue;
    // The entry works in the result's handle (a member's value is set into it, not made anew); the
    // handle goes back to the result on every path.
    proxyArgEntryS entry;
    entry.value = std::move(result);
    const lentHandleC back(result, entry.value);
    const proxyTypeC* signature = nullptr;
    try {
      // The cast turns the object into the class that this descriptor describes, which a base's
      // invoker needs when the base lies at another address. Only a failed argument conversion
      // moves on to the next overload; any other exception ends the search and reaches
      // invokeByName.
      e->invoker(d->cast(object), arguments, entry, &signature, pass);
    } catch (const proxyAutoTypeCastExceptionC&) {
      // Write-backs noted before the conversion failed belong to the rejected overload and must
      // not reach the caller's arguments.
      arguments.dropWriteBacks();
      continue;
    }
    return true;
  }
  // Bases are searched after the class's own members, depth first, so a member of the derived
  // class is tried before one of the same name in a base.
  if (d->bases)
    for (const proxyMemberDescListS* const* b = d->bases; *b; ++b)
      if (memberCall(object, *b, name, flags, arguments, result, pass)) return true;
  return false;
}

bool bothPasses(proxyObjectC* object, const char* name, uint32_t flags, proxyArgListC& arguments,
                mzComVariantC& result) {
  // The whole chain is searched with pass 0 before pass 1 begins. A base member that takes the
  // arguments strictly therefore wins over a derived member that would need the lenient pass.
  const proxyMemberDescListS* d = object->getProxyTypeInfo();
  return memberCall(object, d, name, flags, arguments, result, 0) ||
         memberCall(object, d, name, flags, arguments, result, 1);
}

// The object a result holds answers the call (its exception discarded).
bool delegate(const mzComVariantC& holder, const mzComStringC& name, uint32_t flags,
              const mzComVariantArrayC& arguments, mzComVariantC& result) {
  mzComPtrT<mzIDispatch> target;
  // A result that holds no object ends the fallback here, which is why classCall can ignore
  // whether its intermediate step succeeded.
  if (holder.getExt(target) != 0) return false;
  delegationC depth;
  if (!depth.admitted()) return false;
  mzComPtrT<mzIException> discarded;
  return target->invokeByName(name, flags, arguments, result, discarded) == 0;
}

// Splits a list in two: for (3, 8, 9), true gives (3) and false gives (8, 9).
mzComVariantArrayC without(const mzComVariantArrayC& arguments, bool keepFirstOnly) {
  mzComVariantArrayC list;
  for (int32_t i = 0; i < arguments.count(); ++i)
    if ((i == 0) == keepFirstOnly) list.append(arguments.at(i));
  return list;
}

bool classCall(proxyObjectC* object, const mzComStringC& name, const std::string& name8, uint32_t flags,
               proxyArgListC& arguments, const mzComVariantArrayC& original, mzComVariantC& result) {
  // Fallbacks start only when no member of the class chain took the call.
  if (bothPasses(object, name8.c_str(), flags, arguments, result)) return true;
  proxyArgListC none{mzComVariantArrayC()};
  mzComVariantC step;
  // A method call that found no member first reads a property of that name and calls the default
  // member of the object it holds with the original arguments. If that fails, the object's own
  // default method is called without arguments, and its answer is asked for the name.
  if (flags == proxyKindMethod) {
    (void)bothPasses(object, name8.c_str(), proxyKindGet, none, step);
    if (delegate(step, mzComStringC(), proxyKindMethod, original, result)) return true;
    // Without this, the object from the first attempt could be asked again when the default method
    // yields nothing.
    step.clear();
    (void)bothPasses(object, "", proxyKindMethod, none, step);
    return delegate(step, name, proxyKindMethod, original, result);
  }
  // An indexed assignment: a put of "item" with (3, 9) calls item(3) as a method and then puts (9)
  // into the default member of the object it answers. The guard is needed because invokeByName can
  // come back here through its own fallbacks.
  if (flags == proxyKindPut && original.count() > 1) {
    delegationC depth;
    if (!depth.admitted()) return false;
    mzComPtrT<mzIException> discarded;
    if (object->invokeByName(name, proxyKindMethod, without(original, true), step, discarded) != 0)
      return false;
    return delegate(step, mzComStringC(), proxyKindPut, without(original, false), result);
  }
  (void)bothPasses(object, "", proxyKindMethod, none, step);
  return delegate(step, name, flags, original, result);
}

// The arguments as "(kind=value,...)"; withTexts false leaves out the values of texts (the log
// must not show passwords).
mzComStringC argumentText(const proxyArgListC& arguments, bool withTexts) {
  mzComStringC text;
  for (int32_t i = 0; i < arguments.count(); ++i) {
    const mzComVariantC& v = arguments.entry(i).value;
    if (i > 0) text += ",";
    mzComStringC kind = v.kindName();
    text += kind.isEmpty() ? mzComStringC("unknown") : kind;
    // A text shows its kind alone, with neither "=" nor value. An empty list yields an empty text
    // without parentheses.
    if (!withTexts && v.type() == mzVariantString) continue;
    mzComStringC value = v.valueText();
    text += "=";
    text += value.isEmpty() ? mzComStringC("empty") : value;
  }
  if (!text.isEmpty()) text = mzComStringC("(") + text + ")";
  return text;
}

// "\ncandidates are:\n" and a line per entry of the called name along the first-base chain.
mzComStringC candidateList(const proxyMemberDescListS* d, const std::string& name8,
                           const mzComStringC& shown) {
  mzComStringC lines;
  const mzComStringC called(name8.c_str());
  // Follows just the first base at each level, so candidates from further bases are not listed
  // although memberCall searches them.
  for (; d; d = d->bases ? d->bases[0] : nullptr) {
    for (const proxyMemberDescS* e = d->members; e->name; ++e) {
      if (mzComStringC(e->name).compare(called, mzComStringC::caseInsensitive) != 0) continue;
      const proxyTypeC* signature = nullptr;
      proxyArgListC empty{mzComVariantArrayC()};
      proxyArgEntryS entry;
      // Called with a null object and no arguments just to obtain the signature, which comes back
      // through the pointer.
      e->invoker(nullptr, empty, entry, &signature, 0);
      mzComStringC line(e->kind == proxyKindMethod ? "call "
                        : e->kind == proxyKindGet  ? "get "
                        : e->kind == proxyKindPut  ? "set "
                                                   : "");
      // Element 0 is the result type; the parameters follow up to an element with a null type. For
      // a method shown as f with the types R, A, B the line reads "call R f(A,B)".
      line += signature[0].getName();
      line += " ";
      line += shown;
      line += "(";
      for (const proxyTypeC* p = signature + 1; p->type; ++p) {
        if (p != signature + 1) line += ",";
        line += p->getName();
      }
      line += ")";
      if (!lines.isEmpty()) lines += "\n";
      lines += line;
    }
  }
  if (lines.isEmpty()) return lines;
  return mzComStringC("\ncandidates are:\n") + lines;
}

}  // namespace

// Runs the call on the owner's thread, searches the members and fallbacks, and turns every
// exception into a status and an exception object. Answers 0 for success, 1 when the call threw, 4
// when no member took it; a marshalled call passes on the status it got.
unsigned proxyObjectC::invokeByName(const mzComStringC& name, unsigned flags,
                                    const mzComVariantArrayC& arguments, mzComVariantC& result,
                                    mzComPtrT<mzIException>& exception) {
  mzComProxyObjLog.entry(10000, __PRETTY_FUNCTION__, [&] {
    return mzComStringC("called invokebyname with name=%1,flags=%2")
        .arg(name)
        .arg(static_cast<int32_t>(flags));
  });
  if (unsigned marshalled = 0; marshalToOwner(name, flags, arguments, result, exception, marshalled))
    return marshalled;
  mzComProxyObjLog.entry(5000, __PRETTY_FUNCTION__, [&] {
    return mzComStringC("called invokebyname in correct thread=%1,flags=%2")
        .arg(name)
        .arg(static_cast<int32_t>(flags));
  });
  proxyArgListC list(arguments);
  const std::string name8 = name.toStdString();
  // The low four bits select the kind of member; the other flags, such as proxyCallQuiet, must not
  // take part in the search.
  const uint32_t searched = flags & 0xF;
  // The call works in the caller's result handle, which goes back to the caller at the end.
  mzComVariantC local(std::move(result));
  mzComPtrT<mzIException> caught;
  // 0 means that nothing was thrown, 1 an execute exception, 2 one that brings its own exception
  // object, 3 anything else.
  int32_t kind = 0;
  int32_t code = 1;
  bool done = false;
  try {
    done = classCall(this, name, name8, searched, list, arguments, local);
  } catch (const proxyExecuteExceptionC& e) {
    mzComProxyObjLog.entry(10000, __PRETTY_FUNCTION__, [&] {
      return mzComStringC("execute exception s=%1,d=%2").arg(e.source).arg(e.description);
    });
    caught = mzComMakeException(e.source, e.description);
    kind = 1;
    code = e.code;
  } catch (const proxyExecuteComExceptionC& e) {
    caught = e.exception;
    kind = 2;
    code = e.code;
  } catch (...) {
    mzComProxyObjLog.entry(10000, __PRETTY_FUNCTION__, [&] { return mzComStringC("unhandled exception"); });
    caught = mzComMakeException(mzComStringC(), mzComStringC("unhandled exception"));
    kind = 3;
    code = 1;
  }
  result = std::move(local);
  if (done) {
    mzComProxyObjLog.entry(10000, __PRETTY_FUNCTION__, [&] { return mzComStringC("invokebyname ok"); });
    (void)list.finish();
    return 0;
  }
  // A failed call may already have written into the handle, so the caller gets it back empty.
  result.clear();
  // A thrown code of 0 hands the exception on as it is, with no report attached and no failure
  // entry in the log.
  if (code == 0 && kind != 0) {
    exception = caught;
    return 1;
  }
  const unsigned status = kind != 0 ? 1 : 4;
  // Quiet callers skip the report only when no member took the call; a thrown exception is still
  // delivered to them.
  if (kind == 0 && (flags & proxyCallQuiet) != 0) return status;

  const mzComStringC shown = name.isEmpty() ? mzComStringC("defcall") : name;
  const mzComStringC c(getProxyTypeInfo()->name);
  // A current index other than -1 marks the argument whose conversion failed. It counts from 0, so
  // index 0 is reported as parameter 1.
  const bool typeMismatch = kind == 0 && list.currentIndex() != -1;
  // The report's texts for a given argument text (the report keeps every value, the log not).
  auto texts = [&](const mzComStringC& args, mzComStringC& source, mzComStringC& description) {
    const mzComStringC s = shown + args;
    if (kind != 0) {
      source = mzComStringC("'") + s + "' on object '" + c + "'";
      description = mzComStringC("runtime error");
    } else if (typeMismatch) {
      source = mzComStringC("'") + s + "' on object '" + c + "'";
      description = mzComStringC("type mismatch on parameter ") +
                    mzComStringC::number(list.currentIndex() + 1) +
                    candidateList(getProxyTypeInfo(), name8, shown);
    } else {
      // Put is tested before get, so a call that carries both flags is reported as "set".
      const char* p = (searched & proxyKindPut) ? "set " : (searched & proxyKindGet) ? "get " : "";
      source = mzComStringC(p) + "'" + s + "' is not member of object '" + c + "'";
      description = candidateList(getProxyTypeInfo(), name8, shown);
    }
    // Reached with an empty description when the unknown name has no candidates in the listed
    // chain.
    if (description.isEmpty()) description = mzComStringC("Object call error");
  };
  mzComStringC source;
  mzComStringC description;
  texts(argumentText(list, true), source, description);
  const mzComPtrT<mzIException> report = mzComMakeException(source, description);
  if (kind != 0) {
    // The thrown exception stays the outer one and the report becomes its inner detail, so the
    // caller sees the original cause first.
    if (caught.isValid()) (void)caught->appendInner(report.iface());
    exception = caught;
  } else {
    exception = report;
  }
  mzComProxyObjLog.entry(30000, __PRETTY_FUNCTION__, [&] {
    mzComStringC logSource;
    mzComStringC logDescription;
    // The texts are built a second time without string values, because the report made above
    // contains them.
    texts(argumentText(list, false), logSource, logDescription);
    return mzComStringC("invokebyname failed: %1, %2").arg(logSource).arg(logDescription);
  });
  return status;
}
