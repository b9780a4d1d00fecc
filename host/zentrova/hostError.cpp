#include "hostError.h"

#include "hostComObject.h"
#include "hostString.h"

namespace {

// The next level of a chain, asked for the error interface; empty at the end.
mzComPtrT<mzIException> innerOf(mzIException* level) {
  mzComPtrT<mzIUnknown> next;
  (void)level->getInner(next);  // next stays empty at the end of the chain
  return hostQuery<mzIException>(next.iface());
}

// True when the chains starting at a and at b share a level (by object identity).
bool chainsMeet(mzIException* a, mzIException* b) {
  for (mzComPtrT<mzIException> x(a); x; x = innerOf(x.iface())) {
    for (mzComPtrT<mzIException> y(b); y; y = innerOf(y.iface())) {
      if (x.iface() == y.iface()) return true;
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
    out.attach(nullptr);
    if (!(iid == mzIUnknown::iid()) && !(iid == mzIException::iid())) return 1;
    out.attach(static_cast<mzIException*>(this));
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
    out.attach(inner_.iface());
    return 0;
  }
  // Goes down the chain and attaches e (asked for mzIException) to the last level; a level of
  // another implementation continues the walk itself. 1, changing nothing, when e is part of this
  // chain already or this error part of e's: appending would close a loop.
  unsigned appendInner(mzIUnknown* e) override {
    const mzComPtrT<mzIException> appended = hostQuery<mzIException>(e);
    if (appended && chainsMeet(this, appended.iface())) return 1;
    hostErrorC* level = this;
    while (level->inner_) {
      auto* own = dynamic_cast<hostErrorC*>(level->inner_.iface());
      if (!own) return level->inner_->appendInner(appended.iface());
      level = own;
    }
    level->inner_ = appended;
    return 0;
  }

 private:
  hostStringC description_;
  hostStringC source_;
  mzComPtrT<mzIException> inner_;
};

}  // namespace

void hostRaise(mzComPtrT<mzIException>& exception, const char* source, const char* description) {
  const mzComPtrT<mzIException> error(new hostErrorC(source, description));
  exception.attach(error.iface());
}

std::string hostErrorText(mzIException* error, const std::string& separator) {
  std::string text;
  for (mzComPtrT<mzIException> level(error); level; level = innerOf(level.iface())) {
    hostStringC source;
    hostStringC description;
    (void)level->getDescription(description.record());  // an empty text when the level has none
    (void)level->getSource(source.record());            // an empty text when the level has none
    text += separator + source.toStdString() + separator + description.toStdString();
  }
  return text;
}
