#include "QuilCore/loader/mzComException.h"

namespace {

// True when the chains starting at a and at b share a level (by object identity).
bool chainsMeet(mzIException* a, mzIException* b) {
  for (mzComPtrT<mzIException> x(a); x.isValid();) {
    for (mzComPtrT<mzIException> y(b); y.isValid();) {
      if (x.iface() == y.iface()) return true;
      mzComPtrC next;
      (void)y->getInner(next);  // next stays empty at the end of the chain
      y = mzComPtrT<mzIException>(next);
    }
    mzComPtrC next;
    (void)x->getInner(next);  // next stays empty at the end of the chain
    x = mzComPtrT<mzIException>(next);
  }
  return false;
}

}  // namespace

mzComExceptionC::mzComExceptionC(const mzComStringC& source, const mzComStringC& description,
                                 mzIException* inner)
    : description_(description), source_(source), inner_(inner) {}

unsigned mzComExceptionC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  out.detach();
  if (iid == mzIUnknown::iid() || iid == mzIException::iid()) {
    out.attach(static_cast<mzIException*>(this));
    return 0;
  }
  return 1;
}

unsigned mzComExceptionC::getSource(mzComStringC& out) {
  out = source_;
  return 0;
}

unsigned mzComExceptionC::getDescription(mzComStringC& out) {
  out = description_;
  return 0;
}

unsigned mzComExceptionC::getInner(mzComPtrC& out) {
  out = inner_;
  return 0;
}

unsigned mzComExceptionC::appendInner(mzIUnknown* e) {
  mzComPtrT<mzIException> appended;
  if (e) {
    appended = e;
    if (appended.isValid() && chainsMeet(this, appended.iface())) return 1;
  }
  // Walk to the last level iteratively; a foreign level continues the walk itself.
  mzComExceptionC* level = this;
  while (level->inner_.isValid()) {
    auto* own = dynamic_cast<mzComExceptionC*>(level->inner_.iface());
    if (!own) return level->inner_->appendInner(appended.iface());
    level = own;
  }
  level->inner_ = appended;
  return 0;
}

mzComPtrT<mzIException> mzComMakeException(const mzComStringC& source, const mzComStringC& description,
                                           mzIException* inner) {
  return mzComPtrT<mzIException>(new mzComExceptionC(source, description, inner));
}

unsigned mzComExceptionChainText(mzIException* e, mzComStringC& out, const mzComStringC& separator) {
  if (!e) return 1;
  mzComStringC text;
  for (mzComPtrT<mzIException> level(e); level.isValid();) {
    mzComStringC source, description;
    (void)level->getDescription(description);  // an empty text when the level has none
    (void)level->getSource(source);            // an empty text when the level has none
    text += separator;
    text += source;
    text += separator;
    text += description;
    mzComPtrC next;
    (void)level->getInner(next);  // next stays empty at the end of the chain
    level = mzComPtrT<mzIException>(next);
  }
  out = text;
  return 0;
}

mzComStringC mzComExceptionText(mzIException* e, const mzComStringC& separator) {
  mzComStringC text;
  (void)mzComExceptionChainText(e, text, separator);  // the text built so far is the answer either way
  return text;
}
