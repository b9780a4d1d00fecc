#include "hostError.h"

#include "hostComObject.h"
#include "hostString.h"

namespace {

// The next level of a chain, asked for the error interface; empty at the end.
hostPtrT<mzIException> innerOf(mzIException* level) {
  hostUnknownPtrT next;
  (void)level->getInner(next.slot());  // next stays empty at the end of the chain
  return hostQuery<mzIException>(next.get());
}

// True when the chains starting at a and at b share a level (by object identity).
bool chainsMeet(mzIException* a, mzIException* b) {
  for (hostPtrT<mzIException> x(a); x; x = innerOf(x.get())) {
    for (hostPtrT<mzIException> y(b); y; y = innerOf(y.get())) {
      if (x.get() == y.get()) return true;
    }
  }
  return false;
}

class hostErrorC final : public hostUnknownC, public mzIException {
 public:
  hostErrorC(const char* source, const char* description) : description_(description), source_(source) {}

  // "mzIUnknown" and "mzIException" answer this object's error part, others 1; out is emptied
  // first.
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    hostPut(out, nullptr);
    if (!(iid == mzIUnknown::iid()) && !(iid == mzIException::iid())) return 1;
    hostPut(out, static_cast<mzIException*>(this));
    return 0;
  }
  unsigned addRef() override { return hostUnknownC::addRef(); }
  unsigned release() override { return hostUnknownC::release(); }

  unsigned getSource(mzComStringC& out) override {
    hostStringC::of(out) = source_;
    return 0;
  }
  unsigned getDescription(mzComStringC& out) override {
    hostStringC::of(out) = description_;
    return 0;
  }
  unsigned getInner(mzComPtrC& out) override {
    hostPut(out, inner_.get());
    return 0;
  }
  // Goes down the chain and attaches e (asked for mzIException) to the last level; a level of
  // another implementation continues the walk itself. 1, changing nothing, when e is part of this
  // chain already or this error part of e's: appending would close a loop.
  unsigned appendInner(mzIUnknown* e) override {
    const hostPtrT<mzIException> appended = hostQuery<mzIException>(e);
    if (appended && chainsMeet(this, appended.get())) return 1;
    hostErrorC* level = this;
    while (level->inner_) {
      auto* own = dynamic_cast<hostErrorC*>(level->inner_.get());
      if (!own) return level->inner_->appendInner(appended.get());
      level = own;
    }
    level->inner_ = appended;
    return 0;
  }

 private:
  hostStringC description_;
  hostStringC source_;
  hostPtrT<mzIException> inner_;
};

}  // namespace

void hostRaise(mzComPtrT<mzIException>& exception, const char* source, const char* description) {
  const hostPtrT<mzIException> error(new hostErrorC(source, description));
  hostPut(exception, error.get());
}

std::string hostErrorText(mzIException* error, const std::string& separator) {
  std::string text;
  for (hostPtrT<mzIException> level(error); level; level = innerOf(level.get())) {
    hostStringC source;
    hostStringC description;
    (void)level->getDescription(description.record());  // an empty text when the level has none
    (void)level->getSource(source.record());            // an empty text when the level has none
    text += separator + source.toStdString() + separator + description.toStdString();
  }
  return text;
}
