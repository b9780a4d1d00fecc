/*
 * Reads and writes named attribute elements and takes identification texts apart into such
 * attributes. Value access goes through child elements found or appended by getSafeAttr, so even a
 * read can add an empty child. A plain base view gets its text from the prototypes registered
 * here, whose classes each supply their own getValueString. For identification texts,
 * findMIdentAttrStart splits the text; getMIdentMValue searches the part before the split and
 * buildExtAttrFromMIdent parses the part after it into a list.
 */
#include "QuilMetaApi/docattr/mExtAttr.h"

#include <algorithm>
#include <string>

#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// The key is built on the first call, so code that runs during static initialisation still finds
// it constructed.
const mzComStringC& keyName() {
  static const mzComStringC key("NAME");
  return key;
}
const mzComStringC& keyValue() {
  static const mzComStringC key("VALUE");
  return key;
}

// The attribute prototypes, registered while the library loads; at unload the first of them to
// go frees the registry, so no lookup finds a destroyed prototype.
struct mExtAttrPrototypesS {
  metaPrototypeHolderT<mExtAttrVarC> var{metaRegistryExtAttrs, 3};
  metaPrototypeHolderT<mExtAttrStrC> str{metaRegistryExtAttrs, 3};
  metaPrototypeHolderT<mExtAttrValC> val{metaRegistryExtAttrs, 3};
};
const mExtAttrPrototypesS prototypes;

}  // namespace

mzComStringC metaDoubleToString(double value, char format, int32_t precision) {
  return mzComStringC::number(value, format, precision);
}

// ---- attributes

mzComStringC mExtAttrBaseC::getName(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(keyName()), false).get(state);
}

void mExtAttrBaseC::setName(const mzComStringC& name) const {
  metaObjStrC(getSafeAttr(keyName()), false).set(name);
}

mzComStringC mExtAttrBaseC::getCustom(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("CUSTOM")), false).get(state);
}

mzComStringC mExtAttrBaseC::getValueString() const {
  // All three classes registered above override getValueString, so the forwarded call ends in
  // their code and does not come back here.
  return metaForwardToPrototype(metaRegistryExtAttrs, *this, mzComStringC(),
                                [](const mExtAttrBaseC& prototype) { return prototype.getValueString(); });
}

mzComStringC mExtAttrStrC::getValue(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(keyValue()), false).get(state);
}

double mExtAttrValC::getValue(attrStateE& state) const {
  return metaObjDoubleC(getSafeAttr(keyValue()), false).get(state);
}

mzComStringC mExtAttrValC::getValueString() const { return metaDoubleToString(getValue(), 'g', 14); }

mzComStringC mExtAttrValC::getValOr(const mzComStringC& defaultValue) const {
  // The node test comes first, so a view without node answers the default without a lookup.
  const metaTreePtrT value = isValidObj() ? findAttr(mzComStringC("VAL")) : nullptr;
  const mzComStringC text = value ? metaObjStrC(value, false).get(ATTRVALUEREF) : mzComStringC();
  return text.isEmpty() ? defaultValue : text;
}

mzComStringC mExtAttrVarC::getValue(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(keyValue()), false).get(state);
}

void mExtAttrVarC::setValue(const mzComStringC& value) const {
  metaObjStrC(getSafeAttr(keyValue()), false).set(value);
}

// ---- lists

mExtAttrBaseC mExtAttrListC::getExtAttr(const mzComStringC& name) const {
  // getName goes through getSafeAttr, so the search can leave an empty "NAME" on children that had
  // none; a search for an empty name then matches such a child.
  for (metaTreePtrT child = metaops::firstChild(getThis()); child; child = metaops::nextSibling(child)) {
    const mExtAttrBaseC attribute(child, false);
    if (attribute.getName().compare(name, mzComStringC::caseInsensitive) == 0) return attribute;
  }
  return mExtAttrBaseC();
}

mExtAttrLanguageIdentC mExtAttrLanguageIdentC::create(bool owns) {
  // The first view is made without ownership, so the returned view alone decides, through owns,
  // whether the element is released.
  const metaObjectC made = metaObjectVirtualDataBaseC::create(getClassKey(), false);
  return mExtAttrLanguageIdentC(made.getThis(), owns);
}

mExtAttrLanguagePairC mExtAttrLanguageListC::findPairByLanguage(const mzComStringC& language) const {
  if (!isValidObj()) return mExtAttrLanguagePairC();
  // The language is compared as a whole element, so a detached one is built for the search; wanted
  // owns it and releases it on return.
  const mExtAttrLanguageIdentC wanted = mExtAttrLanguageIdentC::create(true);
  wanted.set(language);
  const mzComStringC pairKey = mExtAttrLanguagePairC::getClassKey();
  const mzComStringC identKey = mExtAttrLanguageIdentC::getClassKey();
  for (metaTreePtrT child = metaops::firstChild(getThis()); child; child = metaops::nextSibling(child)) {
    const mExtAttrLanguagePairC pair(child, false);
    if (!pair.isValidClass(pairKey)) continue;
    // findAttr only looks, so a pair without identifier is passed over and not given an empty one.
    const metaObjectC ident(pair.findAttr(identKey), false);
    if (ident.isValidObj() && ident.isEqualTree(wanted)) return pair;
  }
  return mExtAttrLanguagePairC();
}

// ---- part identification texts

int32_t findMIdentAttrStart(const mzComStringC& text) {
  const int32_t length = text.length();
  const int32_t brace = text.indexOf(mzComStringC("},"));
  const int32_t quote = text.indexOf(mzComStringC("\","));
  if (brace < 0 && quote < 0) return 0;
  // The earlier of the two marks wins; a missing one counts as the text length and so loses to the
  // other. With neither, the whole text is the attribute part.
  const int32_t mark = std::min(brace < 0 ? length : brace, quote < 0 ? length : quote);
  const mzComStringC digits = text.mid(mark + 2, 3);
  const int64_t n = digits.toInt();
  int64_t start = mark + 3;
  // The digits end at mark + 5 and n further characters are skipped. In "{M=AB},002xy{X=1}" the
  // mark is 5 and n is 2, so the start is 12, the brace of "{X=1}". Characters that convert to 0
  // without being "000" are not taken as a length, and the start is then mark + 3.
  if (n != 0) {
    start = mark + 5 + n;
  } else if (digits == mzComStringC("000")) {
    start = mark + 5;
  }
  // The length comes from the text itself ("999", "-12"), so the start can fall outside it.
  return static_cast<int32_t>(std::clamp<int64_t>(start, 0, length));
}

mzComStringC getMIdentMValue(const mzComStringC& text) {
  // A text without mark has an empty head, so the answer is empty even if "{M=" occurs in it. For
  // "{M=AB},002xy{X=1}" the head is "{M=AB},002xy", open is 0, close is 5, and mid(3, 2) gives
  // "AB".
  const mzComStringC head = text.left(findMIdentAttrStart(text));
  const int32_t open = head.indexOf(mzComStringC("{M="));
  if (open < 0) return mzComStringC();
  const int32_t close = head.indexOf(mzComStringC("}"), open + 3);
  if (close < 0) return mzComStringC();
  return head.mid(open + 3, close - open - 3);
}

int32_t buildExtAttrFromMIdent(const mzComStringC& text, const mExtAttrListC& list) {
  const std::u16string units = text.toUtf16();
  const mzComStringC varKey = mExtAttrVarC::getClassKey();
  std::u16string name;
  std::u16string value;
  // State 0 waits for "{", state 1 collects the name up to "=", state 2 collects the value up to
  // an unmarked "}". A group is stored only at that closing brace, so one cut off by the end of
  // the text adds nothing. "{A=1\}2}" gives the name A and the value 1\}2.
  int state = 0;
  bool marked = false;
  for (size_t i = static_cast<size_t>(findMIdentAttrStart(text)); i < units.size(); ++i) {
    const char16_t c = units[i];
    if (state == 0) {
      if (c == u'{') {
        name.clear();
        state = 1;
      }
    } else if (state == 1) {
      if (c == u'=') {
        value.clear();
        marked = false;
        state = 2;
      } else {
        name.push_back(c);
      }
    } else if (marked) {
      value.push_back(c);
      marked = false;
    } else if (c == u'\\') {
      // The backslash stays in the value; it only keeps the next character from ending it.
      value.push_back(c);
      marked = true;
    } else if (c == u'}') {
      const mzComStringC attrName = mzComStringC::fromUtf16(name.data(), static_cast<int32_t>(name.size()));
      // The first value for a name stays, whether it was in the list before or came from an
      // earlier group. Names compare without regard to case, so "{A=1}{a=2}" adds only A with 1.
      if (!list.getExtAttr(attrName).isValidObj()) {
        const mExtAttrVarC added(list.addNamedChild(varKey).getThis(), false);
        added.setName(attrName);
        added.setValue(mzComStringC::fromUtf16(value.data(), static_cast<int32_t>(value.size())));
      }
      state = 0;
    } else {
      value.push_back(c);
    }
  }
  return 0;
}
