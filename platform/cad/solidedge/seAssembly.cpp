// Assemblies of the Solid Edge stand-in: occurrences of saved parts and sub-assemblies (each member
// file read once and shared by every occurrence of it), references to the elements of their
// documents, the relationships between them and the motion the control scripts for them.
//
// Objects below a document are written in its file by their path from it: the path of an object
// in its own document is its journal name after the document's ("coordinateSystems.1.planeXY"),
// and an object of a member document is reached through an occurrence that shows it, the steps
// separated by "/" ("occurrences.3/occurrences.1/coordinateSystems.1.planeXY").

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "cad/automation/autoMembers.h"
#include "cad/automation/autoMotion.h"
#include "cad/automation/autoValue.h"
#include "cad/solidedge/seAssembly.h"
#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seModel.h"

namespace sestandin {

namespace {

namespace fs = std::filesystem;
using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

constexpr IID IID_Occurrence{0x600251C5, 0xE2F4, 0x11D2, {0xBE, 0xD3, 0x08, 0x00, 0x36, 0xB4, 0xD5, 0x02}};
constexpr IID IID_Occurrence10{0xFDC80AB5, 0x27B1, 0x4823, {0xBE, 0x2A, 0x15, 0x23, 0x66, 0x72, 0xC7, 0x48}};
constexpr IID IID_OccurrenceRelationships{
    0xE0046380, 0x54C4, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};
constexpr IID IID_Relationship{0x6D4CC840, 0x9B76, 0x11CE, {0xA2, 0xAB, 0x08, 0x00, 0x36, 0x01, 0xB7, 0xAD}};

// The "Type" of the assembly objects.
constexpr long typeSubassemblyOccurrence = -1879909116;
constexpr long typePartOccurrence = -1879909117;
constexpr long typeOccurrences = -825730197;
constexpr long typeSubOccurrence = -1020639365;
constexpr long typeReference = -768828720;

// The stand-in's own ids of members reached by name only.
enum : DISPID {
  idType = 90501,
  idOccurrenceDocument,
  idOccurrenceFileName,
  idSubOccurrences,
  idApplication,
  idMakeAdjustablePart,
  idAdjustable,
  idReplace,
  idParent,
  idThisAsOccurrence,
  idCreateReference,
  idObject,
};

std::string text(const _variant_t& value) { return cadauto::valueText(value); }

autoObjectC* objectOf(const VARIANT& given) {
  _variant_t value;
  if (FAILED(cadauto::copyDereferenced(&value, given)) || value.vt != VT_DISPATCH || !value.pdispVal)
    return nullptr;
  return autoObjectC::fromDispatch(standinControl(), value.pdispVal);
}

bool isDocument(const autoObjectC& object) { return object.cls().schema.key == "SEDOCUMENT"; }
long kindOf(const autoObjectC& document) {
  const _variant_t type = document.property("Type");
  return type.vt == VT_I4 ? type.lVal : 0;
}

// The document an object lies in (itself for a document), or null.
autoObjectC* documentOf(autoObjectC* object) {
  while (object && !isDocument(*object)) object = object->parent();
  return object;
}

const autoClassS& occurrenceClass(bool kind10);
bool isOccurrence(const autoObjectC& object) {
  return &object.cls() == &occurrenceClass(false) || &object.cls() == &occurrenceClass(true);
}

// The document an occurrence shows, or null.
autoObjectC* shownDocument(const autoObjectC& occurrence) {
  return objectOf(occurrence.property("Document"));
}

// A method that answers the object the handler finds (null: the null object).
autoMemberS getter(DISPID id, std::u16string name, std::function<autoObjectC*(autoObjectC&)> find) {
  return {id, std::move(name), autoKindE::get, {}, 0, [find](autoCallC& call) {
            call.setResult(find(call.object()));
            return S_OK;
          }};
}

// Count and Item (`VT_I4`, from 1) of a collection whose items are found anew at each call.
std::vector<autoMemberS> foundItems(DISPID countId,
                                    std::function<std::vector<autoObjectC*>(autoObjectC&)> find) {
  return {{countId,
           u"Count",
           autoKindE::get,
           {},
           0,
           [find](autoCallC& call) {
             call.setResult(_variant_t(static_cast<long>(find(call.object()).size())));
             return S_OK;
           }},
          {0, u"Item", autoKindE::method, {VT_I4}, 1, [find](autoCallC& call) {
             const std::vector<autoObjectC*> found = find(call.object());
             const long index = call.argument(0).lVal;
             if (index < 1 || index > static_cast<long>(found.size())) return DISP_E_BADINDEX;
             call.setResult(found[static_cast<size_t>(index - 1)]);
             return S_OK;
           }}};
}

// The items of a collection, none of none.
std::vector<autoObjectC*> itemsOf(autoObjectC* collection) {
  std::vector<autoObjectC*> out;
  for (size_t k = 1; collection && k <= collection->count(); ++k) out.push_back(collection->item(k));
  return out;
}

// ---- paths ----

std::optional<std::string> routeTo(const autoObjectC& from, const autoObjectC& to, int depth) {
  if (&from == &to) return std::string();
  const autoObjectC* occurrences = from.child("occurrences");
  for (size_t k = 1; occurrences && depth < 64 && k <= occurrences->count(); ++k)
    if (const autoObjectC* shown = shownDocument(*occurrences->item(k)))
      if (std::optional<std::string> rest = routeTo(*shown, to, depth + 1))
        return "occurrences." + std::to_string(k) + "/" + *rest;
  return std::nullopt;
}

const autoClassS& referenceClass();

// The path of the object from the document; empty when the document does not reach it. A
// reference of a member document is written by what it refers to, "[occurrence path|object path]"
// from that document, as that document's file need not hold it.
std::string pathFrom(const autoObjectC& document, autoObjectC& object, int depth = 0) {
  autoObjectC* home = documentOf(&object);
  if (!home || home == &object || depth > 8) return {};
  const std::optional<std::string> route = routeTo(document, *home, 0);
  if (!route) return {};
  if (home != &document && &object.cls() == &referenceClass()) {
    autoObjectC* occurrence = objectOf(object.property("Occurrence"));
    autoObjectC* referred = objectOf(object.property("Object"));
    const std::string through = occurrence ? pathFrom(*home, *occurrence, depth + 1) : std::string();
    const std::string to = referred ? pathFrom(*home, *referred, depth + 1) : std::string();
    return through.empty() || to.empty() ? std::string() : *route + "[" + through + "|" + to + "]";
  }
  const std::string prefix = home->name() + ".";
  if (object.name().compare(0, prefix.size(), prefix) != 0) return {};
  return *route + object.name().substr(prefix.size());
}

// The parts of a path between the separators that stand outside brackets; none when the
// brackets do not pair.
std::vector<std::string> splitOutside(const std::string& path, char separator) {
  std::vector<std::string> parts(1);
  int depth = 0;
  for (const char c : path) {
    depth += c == '[' ? 1 : c == ']' ? -1 : 0;
    if (depth < 0) return {};
    if (c == separator && depth == 0) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return depth == 0 ? parts : std::vector<std::string>();
}

// The object of a path in one document, or null.
autoObjectC* resolveStep(autoObjectC& document, const std::string& step) {
  autoObjectC* at = &document;
  size_t begin = 0;
  while (at && begin <= step.size()) {
    const size_t end = std::min(step.find('.', begin), step.size());
    const std::string token = step.substr(begin, end - begin);
    if (token.empty()) return nullptr;
    if (token.find_first_not_of("0123456789") == std::string::npos) {
      at = token.size() <= 9 ? at->item(std::stoul(token)) : nullptr;
    } else if (autoObjectC* child = at->child(token)) {
      at = child;
    } else {
      at = &at->cls() == &coordinateSystemClass() ? coordinateSystemElement(*at, token) : nullptr;
    }
    begin = end + 1;
  }
  return at;
}

autoObjectC* makeReference(autoObjectC& document, autoObjectC& occurrence, autoObjectC& element);

autoObjectC* resolvePath(autoObjectC& document, const std::string& path, int depth = 0) {
  const std::vector<std::string> steps = splitOutside(path, '/');
  if (steps.empty() || depth > 8) return nullptr;
  autoObjectC* at = &document;
  for (size_t k = 0; at && k + 1 < steps.size(); ++k) {
    autoObjectC* occurrence = resolveStep(*at, steps[k]);
    at = occurrence && isOccurrence(*occurrence) ? shownDocument(*occurrence) : nullptr;
  }
  const std::string& last = steps.back();
  if (!at || last.empty() || last.front() != '[') return at ? resolveStep(*at, last) : nullptr;
  // A reference of that document: the one it holds to the same objects, else a new one.
  const std::vector<std::string> parts =
      last.back() == ']' ? splitOutside(last.substr(1, last.size() - 2), '|') : std::vector<std::string>();
  autoObjectC* occurrence = parts.size() == 2 ? resolvePath(*at, parts[0], depth + 1) : nullptr;
  autoObjectC* element = occurrence ? resolvePath(*at, parts[1], depth + 1) : nullptr;
  autoObjectC* references = at->child("references");
  if (!element || !isOccurrence(*occurrence) || !references) return nullptr;
  for (size_t k = 1; k <= references->count(); ++k) {
    autoObjectC* reference = references->item(k);
    if (objectOf(reference->property("Occurrence")) == occurrence &&
        objectOf(reference->property("Object")) == element)
      return reference;
  }
  return makeReference(*at, *occurrence, *element);
}

// ---- member documents ----

const std::map<std::string, size_t>& relationshipKinds();

// The motion the control scripts for the relationships, by kind.
cadauto::autoMotionRulesC& motionRules() {
  static cadauto::autoMotionRulesC* held = [] {
    std::set<std::string> kinds;
    for (const auto& [kind, elements] : relationshipKinds()) kinds.insert(kind);
    return new cadauto::autoMotionRulesC(std::move(kinds));
  }();
  return *held;
}

// How the saved parts and assemblies are read as member documents.
const cadauto::memberFilesS& memberFiles() {
  static const cadauto::memberFilesS files{
      "memberDocuments", "FullName",
      [](const std::string& path) -> const autoClassS* {
        const long type = savedDocumentType(path);
        return isPartKind(type) || isAssemblyKind(type) ? &documentClassOf(type) : nullptr;
      },
      [](autoObjectC& document, const std::string& path, std::string& error) {
        if (!readSavedDocument(document, path, error)) return false;
        document.setProperty("Name", _variant_t(fs::path(path).filename().string().c_str()));
        return true;
      }};
  return files;
}

// The document of a saved part or assembly file, read once per path and shared; null with a
// failing status and a message naming the file.
autoObjectC* memberDocument(const std::string& file, HRESULT& status, std::string& error) {
  status = E_FAIL;
  autoObjectC* app = standinApplication();
  if (!app) {
    error = "no application runs";
    return nullptr;
  }
  autoObjectC* document = cadauto::memberDocument(*app, file, memberFiles(), error);
  if (document) status = S_OK;
  return document;
}

// The occurrence shows the document from now on.
void show(autoObjectC& occurrence, autoObjectC& document) {
  occurrence.setProperty("Document", _variant_t(document.dispatch()));
  occurrence.setProperty("FileName", document.property("FullName"));
  occurrence.setProperty(
      "Type", _variant_t(isAssemblyKind(kindOf(document)) ? typeSubassemblyOccurrence : typePartOccurrence));
  autoObjectC* sub = occurrence.child("subOccurrences");
  while (sub->count()) sub->removeItem(sub->item(1));
}

// The first sub-assembly occurrence below the document that shows shown, or null.
autoObjectC* holderBelow(autoObjectC& document, const autoObjectC& shown, int depth) {
  autoObjectC* occurrences = document.child("occurrences");
  for (size_t k = 1; occurrences && depth < 64 && k <= occurrences->count(); ++k) {
    autoObjectC* occurrence = occurrences->item(k);
    autoObjectC* member = shownDocument(*occurrence);
    if (!member || !isAssemblyKind(kindOf(*member))) continue;
    if (member == &shown) return occurrence;
    if (autoObjectC* deeper = holderBelow(*member, shown, depth + 1)) return deeper;
  }
  return nullptr;
}

// "Parent" of an occurrence: the occurrence collection of an open document; in a member
// document, the sub-assembly occurrence that shows it (the first one below the open documents).
autoObjectC* parentOf(autoObjectC& occurrence) {
  autoObjectC* occurrences = occurrence.parent();
  autoObjectC* document = occurrences ? occurrences->parent() : nullptr;
  autoObjectC* app = standinApplication();
  if (!document || !app || document->parent() != app->child("memberDocuments")) return occurrences;
  autoObjectC* open = app->child("documents");
  for (size_t k = 1; k <= open->count(); ++k)
    if (autoObjectC* holder = holderBelow(*open->item(k), *document, 0)) return holder;
  return occurrences;
}

// ---- relationships ----

// The objects a relationship names (references, or the occurrence of a ground).
std::vector<autoObjectC*> elementsOf(autoObjectC& relationship) {
  std::vector<autoObjectC*> out;
  autoObjectC* document = documentOf(&relationship);
  const std::string paths = text(relationship.property("Elements"));
  for (size_t begin = 0; document && begin < paths.size();) {
    const size_t end = std::min(paths.find(' ', begin), paths.size());
    out.push_back(resolvePath(*document, paths.substr(begin, end - begin)));
    begin = end + 1;
  }
  return out;
}

// The occurrences a relationship names: each occurrence of a ground, the occurrence each reference
// was made through; once each, in the order of its elements.
std::vector<const autoObjectC*> namedOccurrences(autoObjectC& relationship) {
  std::vector<const autoObjectC*> out;
  for (autoObjectC* element : elementsOf(relationship)) {
    if (!element) continue;
    for (const autoObjectC* occurrence :
         {static_cast<const autoObjectC*>(isOccurrence(*element) ? element : nullptr),
          static_cast<const autoObjectC*>(objectOf(element->property("Occurrence")))})
      if (occurrence && std::find(out.begin(), out.end(), occurrence) == out.end()) out.push_back(occurrence);
  }
  return out;
}

// The relationships of one assembly by the occurrences they name, each list in the collection's
// order. An occurrence's relationships are read for every mate; finding them by a scan of all the
// assembly's relationships made mating quadratic in the assembly. Held in the relationship
// collection's bag (and so freed with it); built by one scan when first asked for, then kept in
// step by the relationships' creation and Delete. A collection whose count it does not match was
// changed another way (a document read into it) and is scanned again.
class relationshipIndexC final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = IsEqualIID(iid, IID_IUnknown) ? static_cast<IUnknown*>(this) : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // The relationship, last of its collection, joins the lists of the occurrences it names.
  void add(autoObjectC& relationship) {
    std::vector<const autoObjectC*> named = namedOccurrences(relationship);
    for (const autoObjectC* occurrence : named) byOccurrence_[occurrence].push_back(&relationship);
    named_[&relationship] = std::move(named);
    ++count_;
  }
  // The relationship, no longer in its collection, leaves every list.
  void remove(const autoObjectC& relationship) {
    const auto found = named_.find(&relationship);
    if (found == named_.end()) return;
    for (const autoObjectC* occurrence : found->second) {
      std::vector<autoObjectC*>& list = byOccurrence_[occurrence];
      list.erase(std::find(list.begin(), list.end(), &relationship));
    }
    named_.erase(found);
    --count_;
  }
  std::vector<autoObjectC*> of(const autoObjectC& occurrence) const {
    const auto found = byOccurrence_.find(&occurrence);
    return found == byOccurrence_.end() ? std::vector<autoObjectC*>() : found->second;
  }
  size_t count() const { return count_; }

 private:
  std::atomic<ULONG> references_{0};
  size_t count_ = 0;
  std::unordered_map<const autoObjectC*, std::vector<autoObjectC*>> byOccurrence_;
  std::unordered_map<const autoObjectC*, std::vector<const autoObjectC*>> named_;
};

// The index of the relationship collection, in step with it.
relationshipIndexC& indexOf(autoObjectC& relationships) {
  const _variant_t held = relationships.property("OccurrenceIndex");
  auto* index = held.vt == VT_UNKNOWN ? dynamic_cast<relationshipIndexC*>(held.punkVal) : nullptr;
  if (index && index->count() == relationships.count()) return *index;
  index = new relationshipIndexC;
  relationships.setProperty("OccurrenceIndex", _variant_t(static_cast<IUnknown*>(index)));
  for (size_t k = 1; k <= relationships.count(); ++k) index->add(*relationships.item(k));
  return *index;
}

// The relationships of the occurrence's assembly that name it: a ground of it, or a reference made
// through it.
std::vector<autoObjectC*> relationshipsOf(autoObjectC& occurrence) {
  autoObjectC* document = documentOf(&occurrence);
  autoObjectC* relationships = document ? document->child("relationships") : nullptr;
  return relationships ? indexOf(*relationships).of(occurrence) : std::vector<autoObjectC*>();
}

_variant_t boolArray(const std::vector<bool>& values) {
  std::vector<_variant_t> held;
  for (const bool value : values) held.emplace_back(value);
  return arrayOf(VT_BOOL, held);
}

const autoClassS& occurrenceRelationshipsClass() {
  static const autoClassS cls{
      .name = "OccurrenceRelationships",
      .interfaces = {IID_OccurrenceRelationships},
      .members = cadauto::members(foundItems(3,
                                             [](autoObjectC& own) {
                                               return own.parent() ? relationshipsOf(*own.parent())
                                                                   : std::vector<autoObjectC*>();
                                             })),
  };
  return cls;
}

// A relationship property kept in the bag under key, for relationships of the kind only.
std::vector<autoMemberS> relationshipValue(DISPID id, std::u16string name, const char* kind, bool get) {
  std::vector<autoMemberS> out;
  const auto ofKind = [kind](autoCallC& call) { return text(call.object().property("Kind")) == kind; };
  if (get)
    out.push_back({id, name, autoKindE::get, {}, 0, [ofKind](autoCallC& call) {
                     if (!ofKind(call)) return E_INVALIDARG;
                     call.setResult(call.object().property("Value"));
                     return S_OK;
                   }});
  out.push_back({id, name, autoKindE::put, {VT_R8}, 1, [ofKind](autoCallC& call) {
                   if (!ofKind(call)) return E_INVALIDARG;
                   call.object().setProperty("Value", _variant_t(call.argument(0)));
                   return S_OK;
                 }});
  return out;
}

const autoClassS& relationshipClass() {
  static const autoClassS cls{
      .name = "Relationship",
      .interfaces = {IID_Relationship},
      .members = cadauto::members(
          // Delete: the relationship leaves its assembly.
          autoMemberS{3,
                      u"Delete",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        autoObjectC* relationships = call.object().parent();
                        if (!relationships) return E_UNEXPECTED;
                        relationshipIndexC& index = indexOf(*relationships);
                        if (!relationships->removeItem(&call.object())) return E_UNEXPECTED;
                        index.remove(call.object());
                        return S_OK;
                      }},
          relationshipValue(13, u"Offset", "planar", false), relationshipValue(14, u"Angle", "angular", true),
          // The axial relationship's flag: the boolean it was added with.
          autoMemberS{12,
                      u"FixedRotation",
                      autoKindE::put,
                      {VT_BOOL},
                      1,
                      [](autoCallC& call) {
                        if (text(call.object().property("Kind")) != "axial") return E_INVALIDARG;
                        call.object().setProperty("Flags",
                                                  boolArray({call.argument(0).boolVal != VARIANT_FALSE}));
                        return S_OK;
                      }}),
      .schema = {"RELATIONSHIP",
                 {{autoFieldS::property, "KIND", "Kind"},
                  {autoFieldS::property, "ELEMENTS", "Elements"},
                  {autoFieldS::property, "FLAGS", "Flags"},
                  {autoFieldS::property, "POINTS", "Points"},
                  {autoFieldS::property, "VALUE", "Value"}}},
  };
  return cls;
}

// The number of elements of each kind of relationship.
const std::map<std::string, size_t>& relationshipKinds() {
  static const std::map<std::string, size_t> kinds{
      {"planar", 2}, {"axial", 2}, {"angular", 4}, {"ground", 1}};
  return kinds;
}

// After a relationship of the kind in the document: the scripted motion that is due.
void move(autoObjectC& document, const std::string& kind) {
  autoObjectC* occurrences = document.child("occurrences");
  for (const cadauto::autoMotionS& motion : motionRules().made(kind))
    if (autoObjectC* occurrence = occurrences->item(static_cast<size_t>(motion.occurrence)))
      occurrence->setProperty("Matrix", doubleArray(motion.placement.data(), motion.placement.size()));
}

struct relationshipS {
  std::string kind;
  std::vector<size_t> elements;  // the arguments that are references (an occurrence for a ground)
  std::vector<size_t> flags;     // the boolean arguments
  std::vector<size_t> points;    // the arguments that are three doubles by reference
  std::optional<size_t> value;   // the double argument
};

// An add of the relationships collection: references of the assembly (or an occurrence below it
// for a ground) and the numbers as given, kept in order.
autoMemberS relationshipAdd(DISPID id, std::u16string name, std::vector<VARTYPE> arguments,
                            relationshipS form) {
  const size_t count = arguments.size();
  return {id, std::move(name), autoKindE::method, std::move(arguments), count, [form](autoCallC& call) {
            autoObjectC* document = call.object().parent();
            if (!document) return E_UNEXPECTED;
            std::string elements;
            for (size_t k : form.elements) {
              autoObjectC* element = objectOf(call.argument(k));
              const bool fits =
                  element && (form.kind == "ground" ? isOccurrence(*element)
                                                    : element->parent() == document->child("references"));
              const std::string path = fits ? pathFrom(*document, *element) : std::string();
              if (path.empty()) return E_INVALIDARG;
              elements += (elements.empty() ? "" : " ") + path;
            }
            std::vector<double> points;
            for (size_t k : form.points) {
              const std::vector<double> point = doublesOf(call.argument(k));
              if (point.size() != 3) return E_INVALIDARG;
              points.insert(points.end(), point.begin(), point.end());
            }
            std::vector<bool> flags;
            for (size_t k : form.flags) flags.push_back(call.argument(k).boolVal != VARIANT_FALSE);
            relationshipIndexC& index = indexOf(call.object());
            autoObjectC* relationship = call.object().addItem(relationshipClass());
            relationship->setProperty("Kind", _variant_t(form.kind.c_str()));
            relationship->setProperty("Elements", _variant_t(elements.c_str()));
            if (!flags.empty()) relationship->setProperty("Flags", boolArray(flags));
            if (!points.empty())
              relationship->setProperty("Points", doubleArray(points.data(), points.size()));
            if (form.kind == "planar") relationship->setProperty("Value", _variant_t(0.0));
            if (form.value) relationship->setProperty("Value", _variant_t(call.argument(*form.value)));
            index.add(*relationship);
            move(*document, form.kind);
            call.setResult(relationship);
            return S_OK;
          }};
}

// A point argument of the relationship adds: an array of doubles by reference.
constexpr VARTYPE relationshipPoint = VT_BYREF | VT_ARRAY | VT_R8;

const autoClassS& relationshipsClass() {
  static const autoClassS cls{
      .name = "Relationships3d",
      .members = cadauto::members(
          // Planar: two planes, a boolean and a point on each.
          relationshipAdd(5, u"AddPlanar",
                          {VT_DISPATCH, VT_DISPATCH, VT_BOOL, relationshipPoint, relationshipPoint},
                          {"planar", {0, 1}, {2}, {3, 4}, std::nullopt}),
          // Axial: two axes and a boolean.
          relationshipAdd(6, u"AddAxial", {VT_DISPATCH, VT_DISPATCH, VT_BOOL},
                          {"axial", {0, 1}, {2}, {}, {}}),
          // Angular: two planes, two booleans, two axes, the angle (radians) and three booleans.
          relationshipAdd(8, u"AddAngular",
                          {VT_DISPATCH, VT_DISPATCH, VT_BOOL, VT_BOOL, VT_DISPATCH, VT_DISPATCH, VT_R8,
                           VT_BOOL, VT_BOOL, VT_BOOL},
                          {"angular", {0, 1, 4, 5}, {2, 3, 7, 8, 9}, {}, 6}),
          // Ground: the occurrence.
          relationshipAdd(4, u"AddGround", {VT_DISPATCH}, {"ground", {0}, {}, {}, {}})),
  };
  return cls;
}

// ---- references ----

const autoClassS& referenceClass() {
  static const autoClassS cls{
      .name = "Reference",
      .type = autoClassS::typeS{typeReference, idType},
      .members = cadauto::members(
          getter(idObject, u"Object",
                 [](autoObjectC& reference) { return objectOf(reference.property("Object")); })),
      .schema = {"REFERENCE",
                 {{autoFieldS::property, "OCCURRENCE", "OccurrencePath"},
                  {autoFieldS::property, "OBJECT", "ObjectPath"}}},
  };
  return cls;
}

const autoClassS& referencesClass() {
  static const autoClassS cls = plainClass("References");
  return cls;
}

// A new reference of the assembly to the element through the occurrence; null when the assembly
// does not reach them.
autoObjectC* makeReference(autoObjectC& document, autoObjectC& occurrence, autoObjectC& element) {
  const std::string occurrencePath = pathFrom(document, occurrence), objectPath = pathFrom(document, element);
  autoObjectC* references = document.child("references");
  if (occurrencePath.empty() || objectPath.empty() || !references) return nullptr;
  autoObjectC* reference = references->addItem(referenceClass());
  reference->setProperty("OccurrencePath", _variant_t(occurrencePath.c_str()));
  reference->setProperty("ObjectPath", _variant_t(objectPath.c_str()));
  reference->setProperty("Occurrence", _variant_t(occurrence.dispatch()));
  reference->setProperty("Object", _variant_t(element.dispatch()));
  return reference;
}

// 38 and "CreateReference"(occurrence, element): a reference in the assembly to an element that
// the assembly reaches (an element of a member document, or a reference).
HRESULT createReference(autoCallC& call) {
  autoObjectC* occurrence = objectOf(call.argument(0));
  autoObjectC* element = objectOf(call.argument(1));
  autoObjectC* reference = occurrence && isOccurrence(*occurrence) && element
                               ? makeReference(call.object(), *occurrence, *element)
                               : nullptr;
  if (!reference) return E_INVALIDARG;
  call.setResult(reference);
  return S_OK;
}

// ---- occurrences ----

const autoClassS& subOccurrenceClass() {
  static const autoClassS cls{
      .name = "SubOccurrence",
      .type = autoClassS::typeS{typeSubOccurrence, idType},
      .members = cadauto::members(
          // The occurrence of the sub-assembly's document it stands for.
          getter(idThisAsOccurrence, u"ThisAsOccurrence",
                 [](autoObjectC& sub) -> autoObjectC* {
                   autoObjectC* subs = sub.parent();
                   autoObjectC* shown = subs && subs->parent() ? shownDocument(*subs->parent()) : nullptr;
                   autoObjectC* occurrences = shown ? shown->child("occurrences") : nullptr;
                   for (size_t k = 1; occurrences && k <= subs->count(); ++k)
                     if (subs->item(k) == &sub) return occurrences->item(k);
                   return nullptr;
                 })),
  };
  return cls;
}

// The occurrences of a sub-assembly occurrence's document, each as a sub-occurrence.
const autoClassS& subOccurrencesClass() {
  static const autoClassS cls{
      .name = "SubOccurrences",
      .members = cadauto::members(
          // Made once for each occurrence of the shown document, as far as they are
          // asked for.
          foundItems(3,
                     [](autoObjectC& subs) {
                       autoObjectC* shown = subs.parent() ? shownDocument(*subs.parent()) : nullptr;
                       const std::vector<autoObjectC*> occurrences =
                           itemsOf(shown ? shown->child("occurrences") : nullptr);
                       while (subs.count() < occurrences.size()) subs.addItem(subOccurrenceClass());
                       std::vector<autoObjectC*> out = itemsOf(&subs);
                       out.resize(occurrences.size());
                       return out;
                     })),
  };
  return cls;
}

// The document a by-kind member answers: the shown document when the occurrence is of that kind.
autoMemberS shownDocumentOfKind(DISPID id, std::u16string name, bool assembly) {
  return getter(id, std::move(name), [assembly](autoObjectC& occurrence) -> autoObjectC* {
    autoObjectC* shown = shownDocument(occurrence);
    return shown && isAssemblyKind(kindOf(*shown)) == assembly ? shown : nullptr;
  });
}

HRESULT placeOccurrence(autoObjectC& occurrence, const VARIANT& placement) {
  const std::vector<double> matrix = doublesOf(placement);
  if (matrix.size() != 16) return E_INVALIDARG;
  occurrence.setProperty("Matrix", doubleArray(matrix.data(), matrix.size()));
  return S_OK;
}

// A member document of a file, or the failing status (its message on standard error).
autoObjectC* memberOrFail(const VARIANT& file, HRESULT& status) {
  std::string error;
  autoObjectC* member = memberDocument(text(file), status, error);
  if (!member) std::fprintf(stderr, "solidedge: %s\n", error.c_str());
  return member;
}

autoClassS makeOccurrenceClass(bool kind10) {
  autoClassS c;
  c.name = kind10 ? "Occurrence10" : "Occurrence";
  c.interfaces = {kind10 ? IID_Occurrence10 : IID_Occurrence};
  c.type = autoClassS::typeS{typePartOccurrence, idType};
  c.add(cadauto::bagProperty(29, u"IncludeInBom", "IncludeInBom", VT_BOOL));
  c.add(cadauto::bagProperty(54, u"Setting54", "Setting54", VT_BOOL));
  c.add({10, u"Subassembly", autoKindE::get, {}, 0, [](autoCallC& call) {
           call.setResult(_variant_t(call.object().property("Type").lVal == typeSubassemblyOccurrence));
           return S_OK;
         }});
  c.add(shownDocumentOfKind(38, u"SubassemblyDocument", true));
  c.add(shownDocumentOfKind(7, u"PartDocument", false));
  c.add(getter(idOccurrenceDocument, u"OccurrenceDocument", shownDocument));
  c.add(cadauto::bagProperty(idOccurrenceFileName, u"OccurrenceFileName", "FileName", VT_BSTR, true));
  c.add(childGetter(17, u"Relationships", "relationships"));
  c.add({24, u"GetMatrix", autoKindE::method, {VT_BYREF | VT_ARRAY | VT_R8}, 1, [](autoCallC& call) {
           call.setOut(0, call.object().property("Matrix"));
           return S_OK;
         }});
  c.add({23,
         u"PutMatrix",
         autoKindE::method,
         {VT_BYREF | VT_ARRAY | VT_R8, VT_VARIANT},
         1,
         [](autoCallC& call) { return placeOccurrence(call.object(), call.argument(0)); }});
  c.add(getter(2, u"Parent", parentOf));
  c.add(childGetter(idSubOccurrences, u"SubOccurrences", "subOccurrences"));
  c.add(getter(idApplication, u"Application", [](autoObjectC&) { return standinApplication(); }));
  c.add({idMakeAdjustablePart, u"MakeAdjustablePart", autoKindE::method, {}, 0, [](autoCallC& call) {
           if (call.object().property("Type").lVal != typePartOccurrence) return E_INVALIDARG;
           call.object().setProperty("Adjustable", _variant_t(true));
           return S_OK;
         }});
  c.add(cadauto::bagProperty(idAdjustable, u"Adjustable", "Adjustable", VT_BOOL));
  // Replace(file, all, optional): the occurrence shows the file's document; with all, so does
  // every occurrence of its collection that showed the same document.
  c.add({idReplace, u"Replace", autoKindE::method, {VT_BSTR, VT_BOOL, VT_VARIANT}, 2, [](autoCallC& call) {
           HRESULT status = S_OK;
           autoObjectC* member = memberOrFail(call.argument(0), status);
           if (!member) return status;
           autoObjectC& occurrence = call.object();
           autoObjectC* was = shownDocument(occurrence);
           autoObjectC* siblings = occurrence.parent();
           for (size_t k = 1; call.argument(1).boolVal != VARIANT_FALSE && siblings && k <= siblings->count();
                ++k)
             if (siblings->item(k) != &occurrence && shownDocument(*siblings->item(k)) == was)
               show(*siblings->item(k), *member);
           show(occurrence, *member);
           return S_OK;
         }});
  c.onCreate = [](autoObjectC& occurrence) {
    occurrence.addChild("relationships", occurrenceRelationshipsClass());
    occurrence.addChild("subOccurrences", subOccurrencesClass());
    occurrence.setProperty("IncludeInBom", _variant_t(true));
    occurrence.setProperty("Setting54", _variant_t(true));
    occurrence.setProperty("Adjustable", _variant_t(false));
  };
  c.schema = {"OCCURRENCE",
              {{autoFieldS::path, "FILE", "FileName"},
               {autoFieldS::property, "MATRIX", "Matrix"},
               {autoFieldS::property, "INCLUDEINBOM", "IncludeInBom"},
               {autoFieldS::property, "SETTING54", "Setting54"},
               {autoFieldS::property, "ADJUSTABLE", "Adjustable"}}};
  return c;
}

const autoClassS& occurrenceClass(bool kind10) {
  static const autoClassS plain = makeOccurrenceClass(false), of10 = makeOccurrenceClass(true);
  return kind10 ? of10 : plain;
}

const autoClassS& occurrencesClass() {
  static const autoClassS cls{
      .name = "Occurrences",
      .type = autoClassS::typeS{typeOccurrences, idType},
      .members = cadauto::members(
          // Add(file, placement of 16 doubles): an occurrence of a saved part or assembly.
          autoMemberS{6,
                      u"AddWithMatrix",
                      autoKindE::method,
                      {VT_BSTR, VT_BYREF | VT_ARRAY | VT_R8},
                      2,
                      [](autoCallC& call) {
                        autoObjectC* document = call.object().parent();
                        if (!document) return E_UNEXPECTED;
                        if (doublesOf(call.argument(1)).size() != 16) return E_INVALIDARG;
                        HRESULT status = S_OK;
                        autoObjectC* member = memberOrFail(call.argument(0), status);
                        if (!member) return status;
                        autoObjectC* occurrence =
                            call.object().addItem(occurrenceClass(kindOf(*document) == 10));
                        (void)placeOccurrence(*occurrence, call.argument(1));
                        show(*occurrence, *member);
                        call.setResult(occurrence);
                        return S_OK;
                      }},
          getter(idParent, u"Parent", [](autoObjectC& occurrences) { return occurrences.parent(); })),
      .collection = cadauto::autoCollectionS{3, 0, false},
  };
  return cls;
}

// 24578: the assembly's reference planes, Count 2 and Item 0.
const autoClassS& assemblyPlanesClass() {
  static const autoClassS cls{
      .name = "AssemblyRefPlanes",
      .members = cadauto::members(
          foundItems(2,
                     [](autoObjectC& view) {
                       return itemsOf(view.parent() ? view.parent()->child("refPlanes") : nullptr);
                     })),
  };
  return cls;
}

// Reads a saved assembly's links: a message naming the item at fault.
bool linkFailed(std::string& error, const std::string& where, const std::string& what) {
  error = where + ": " + what;
  return false;
}

}  // namespace

bool isAssemblyKind(long type) { return type == 3 || type == 6 || type == 10; }
bool isPartKind(long type) { return type == 1 || type == 4 || type == 8 || type == 9; }

void extendDocumentClass(autoClassS& document, long type) {
  if (type == 2) extendDraftClass(document);
  if (!isAssemblyKind(type)) return;
  document.add(childGetter(16390, u"Occurrences", "occurrences"));
  document.add(childGetter(24578, u"AssemblyRefPlanes", "assemblyPlanes"));
  document.add(childGetter(16386, u"Relationships", "relationships"));
  document.add({38, u"Reference", autoKindE::method, {VT_DISPATCH, VT_VARIANT}, 2, createReference});
  document.add({idCreateReference,
                u"CreateReference",
                autoKindE::method,
                {VT_DISPATCH, VT_VARIANT},
                2,
                createReference});
  document.add(countedOperation(24613, u"Operation24613", "Operation24613"));
  document.add(countedOperation(24614, u"Operation24614", "Operation24614"));
  // The variables once more under the id the check-in reads of an assembly.
  document.add(childGetter(24577, u"AssemblyVariables", "variables"));
  document.onCreate = [made = document.onCreate](autoObjectC& assembly) {
    made(assembly);
    assembly.addChild("occurrences", occurrencesClass());
    assembly.addChild("assemblyPlanes", assemblyPlanesClass());
    assembly.addChild("references", referencesClass());
    assembly.addChild("relationships", relationshipsClass());
    assembly.setProperty("Operation24613", _variant_t(0L));
    assembly.setProperty("Operation24614", _variant_t(0L));
  };
  std::vector<autoFieldS>& fields = document.schema.fields;
  fields.push_back({autoFieldS::collection, "OCCURRENCES", "occurrences", &occurrenceClass(type == 10)});
  fields.push_back({autoFieldS::collection, "REFERENCES", "references", &referenceClass()});
  fields.push_back({autoFieldS::collection, "RELATIONSHIPS", "relationships", &relationshipClass()});
  fields.push_back({autoFieldS::property, "OPERATION24613", "Operation24613"});
  fields.push_back({autoFieldS::property, "OPERATION24614", "Operation24614"});
}

bool readMembers(autoObjectC& document, const std::string& path, std::string& error) {
  autoObjectC* occurrences = document.child("occurrences");
  if (!occurrences) return true;
  for (size_t k = 1; k <= occurrences->count(); ++k) {
    autoObjectC& occurrence = *occurrences->item(k);
    HRESULT status = S_OK;
    autoObjectC* member = memberDocument(text(occurrence.property("FileName")), status, error);
    if (!member) return linkFailed(error, path + ": OCCURRENCE " + std::to_string(k), error);
    if (doublesOf(occurrence.property("Matrix")).size() != 16)
      return linkFailed(error, path + ": OCCURRENCE " + std::to_string(k), "MATRIX holds 16 numbers");
    show(occurrence, *member);
  }
  autoObjectC* references = document.child("references");
  for (size_t k = 1; k <= references->count(); ++k) {
    autoObjectC& reference = *references->item(k);
    autoObjectC* occurrence = resolvePath(document, text(reference.property("OccurrencePath")));
    autoObjectC* object = resolvePath(document, text(reference.property("ObjectPath")));
    const std::string where = path + ": REFERENCE " + std::to_string(k);
    if (!occurrence || !isOccurrence(*occurrence))
      return linkFailed(error, where, "OCCURRENCE names no occurrence");
    if (!object) return linkFailed(error, where, "OBJECT names nothing the assembly holds");
    reference.setProperty("Occurrence", _variant_t(occurrence->dispatch()));
    reference.setProperty("Object", _variant_t(object->dispatch()));
  }
  autoObjectC* relationships = document.child("relationships");
  for (size_t k = 1; k <= relationships->count(); ++k) {
    autoObjectC& relationship = *relationships->item(k);
    const std::string where = path + ": RELATIONSHIP " + std::to_string(k);
    const auto kind = relationshipKinds().find(text(relationship.property("Kind")));
    if (kind == relationshipKinds().end()) return linkFailed(error, where, "KIND is no kind of relationship");
    const std::vector<autoObjectC*> elements = elementsOf(relationship);
    if (elements.size() != kind->second) return linkFailed(error, where, "ELEMENTS does not fit the kind");
    for (autoObjectC* element : elements)
      if (!element ||
          (kind->first == "ground" ? !isOccurrence(*element) : &element->cls() != &referenceClass()))
        return linkFailed(error, where, "ELEMENTS names what the assembly does not hold");
  }
  return true;
}

void resetMotion() { motionRules().reset(); }

void resetMemberNumbers() { cadauto::resetMemberNumbers(standinApplication(), memberFiles()); }

bool addMotion(const std::string& kind, long call, long occurrence, const double* placement) {
  return motionRules().add({kind, call, occurrence, std::vector<double>(placement, placement + 16)});
}

bool readMotion(IMetaTreeApi& store, metaTreePtrT element, std::string& error) {
  return motionRules().read(store, element, error);
}

}  // namespace sestandin
