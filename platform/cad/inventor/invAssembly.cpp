// Assemblies of the Inventor stand-in (invAssembly.h): occurrences of saved parts and
// sub-assemblies (each member file read once per path and shared by every occurrence of it),
// sub-occurrences, geometry proxies of the members' work geometry and faces, the ray query over
// the occurrences' faces, and the assembly constraints, which move nothing unless the control
// scripts it (MOTION).
//
// An occurrence's transformation is kept as the 16 cells of its matrix, row by row (columns 1 to
// 3 the axes, column 4 the origin). A constraint keeps its entities as "occurrence|place": the
// occurrence by its positions from the assembly ("2", or "2/1" for the first sub-occurrence of
// the second), the entity by its place in that occurrence's document ("workPlanes.4").

#include "cad/inventor/invAssembly.h"
#include "cad/inventor/invObjects.h"
#include "cad/inventor/invPart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoKept.h"
#include "cad/automation/autoMembers.h"
#include "cad/automation/autoMotion.h"
#include "cad/automation/autoValue.h"

namespace invstandin {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;
using cadauto::vec3T;

namespace {

namespace fs = std::filesystem;

// Dispatch ids the system reaches by role only: the stand-in's own (MEMBERS.md, "Assemblies").
enum : DISPID {
  // The ids count up by one from 90700, so idMinimum is 90725. A new name put in the middle moves
  // the ids after it, and a client that bound by number would then reach another member.
  idOccurrences = 90700,
  idAddOccurrence,
  idAddVirtual,
  idConstraints,
  idOccurrenceName,
  idGrounded,
  idTransformation,
  idDefinition,
  idSubOccurrences,
  idCreateGeometryProxy,
  idNativeObject,
  idContainingOccurrence,
  idDefinitionDocument,
  idDefinitionParent,
  idAddMate,
  idAddFlush,
  idAddAngle,
  idConstraintName,
  idDeleteConstraint,
  idOffset,
  idAngle,
  idLimits,
  idMaximumEnabled,
  idMaximum,
  idMinimumEnabled,
  idMinimum,
  idSurfaceType = 0x4002937,
  idObjectType = 90020,
  idPartDefinition = 0x5000102,
  idCount = 0x7f000006,
  idItem = 0,
};

constexpr IID IID_WorkPlaneProxy{
    0x3CBE8A9F, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_WorkAxisProxy{0x3CBE8AA5, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_WorkPointProxy{
    0x3CBE8AA7, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_MateConstraint{
    0xAA044AA2, 0xD685, 0x11D3, {0xB7, 0xA0, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};

// The object types of a virtual component's definition (the Parts' value) and the stand-in's own
// of part and assembly component definitions.
constexpr long virtualDefinitionType = 100670208;
// An occurrence's axes are refused unless they are unit and perpendicular within this.
constexpr double orthonormalWithin = 1e-9;

// Declared ahead of its definition because the state below hands it to the motion rules as their
// test of a placement.
bool orthonormal(const std::vector<double>& m);

// Settings shared by the whole process, not kept per document. They outlive any document, so one
// test's version, scripted motions and bare classes stay in force until resetAssemblies puts the
// defaults back.
struct assemblyStateS {
  long version = 2012;
  // Placements as an occurrence takes them: rigid.
  cadauto::autoMotionRulesC motion{{"mate", "flush", "angle"}, orthonormal};
  // Proxy classes whose proxies made from now on answer no interface of their own.
  std::vector<std::string> bareProxies;
};
// The object is made on first use and never deleted, so it has no destructor run at exit and can
// still be read while other statics are being destroyed.
assemblyStateS& state() {
  static assemblyStateS* held = new assemblyStateS;
  return *held;
}

using objects::documentChild;
using objects::documentOf;
using objects::getter;
using objects::objectIn;
using objects::plain;
using objects::text;

// The kind is read from the document's stored Type. A document with no Type, or one held as
// anything but VT_I4, counts as no assembly and so has no sub-occurrences and is searched as a
// part by the ray query.
bool isAssembly(const autoObjectC& document) {
  const _variant_t type = document.property("Type");
  return type.vt == VT_I4 && type.lVal == 12291;
}

// ---- matrices ----

using cellsT = std::vector<double>;
cellsT identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
// Plain matrix product of row-by-row cells, where the cell at row r and column c sits at r * 4 +
// c. For column vectors the result applies b first and then a, so the order of the arguments
// matters: the outer placement goes first.
cellsT product(const cellsT& a, const cellsT& b) {
  cellsT out(16, 0.0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) out[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
  return out;
}
// Columns 1 to 3 unit and perpendicular within the tolerance, and a last row 0 0 0 1.
bool orthonormal(const std::vector<double>& m) {
  // The size is tested before a cell is read, since a missing or short stored matrix arrives here
  // as a shorter vector and the loops below index up to cell 15.
  if (m.size() != 16) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The dot product of columns i and j must be 1 for a column with itself and 0 for two
      // different ones. A first column of (2, 0, 0) gives 4 where 1 is wanted and is refused. The
      // comparison is written as a negated "within", so a NaN cell, which fails each comparison,
      // is refused too.
      double dot = 0;
      for (int r = 0; r < 3; ++r) dot += m[r * 4 + i] * m[r * 4 + j];
      if (!(std::fabs(dot - (i == j ? 1.0 : 0.0)) <= orthonormalWithin)) return false;
    }
  // The last row is compared exactly, without the tolerance given to the axes.
  return m[12] == 0 && m[13] == 0 && m[14] == 0 && m[15] == 1;
}
// A point or direction in the frame of a rigid placement.
vec3T intoFrame(const cellsT& m, const vec3T& v, bool point) {
  // Multiplying by the columns applies the transpose of the axes, which is their inverse only
  // because they are unit and perpendicular. With plain axes and the origin at (10, 0, 0), the
  // point (12, 5, 0) becomes (2, 5, 0), while a direction skips the subtraction and is only
  // turned.
  vec3T out{};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c] += m[r * 4 + c] * (v[r] - (point ? m[r * 4 + 3] : 0.0));
  return out;
}
// The stored form of a placement in the Matrix property: an array of VT_R8 that placementOf turns
// back into 16 cells.
_variant_t cellsValue(const cellsT& cells) {
  std::vector<_variant_t> values(cells.begin(), cells.end());
  return cadauto::arrayOf(VT_R8, values);
}

// ---- occurrences ----

const autoClassS& occurrenceClass();
const autoClassS& subOccurrenceClass();
// The occurrence of the member document a sub-occurrence stands for.
autoObjectC* nativeOf(autoObjectC& sub) { return objectIn(sub, sub.property("Native")); }
// The occurrence (or sub-occurrence) a sub-occurrence or a proxy lies below.
autoObjectC* holderOf(autoObjectC& object) {
  // Two steps up: an item's parent is the collection that holds it ("subOccurrences" or
  // "proxies"), and that collection's parent is the occurrence. An object without a parent gives
  // null.
  autoObjectC* held = object.parent();
  return held ? held->parent() : nullptr;
}
// The document an occurrence shows, or null (a virtual component).
autoObjectC* shownDocument(autoObjectC& occurrence) {
  // A sub-occurrence keeps no document of its own. Its native is an item of the member assembly's
  // "occurrences", so the second call reads that occurrence's Document property and the recursion
  // ends there.
  if (&occurrence.cls() == &subOccurrenceClass()) {
    autoObjectC* native = nativeOf(occurrence);
    return native ? shownDocument(*native) : nullptr;
  }
  return objectIn(occurrence, occurrence.property("Document"));
}
// The placement in the assembly's coordinates.
cellsT placementOf(autoObjectC& occurrence) {
  // The holder's placement comes first in the product, so the member's own placement is applied
  // inside it: a holder moved by 10 along x and a native moved by 2 give 12. A holder may itself
  // be a sub-occurrence, and the recursion then climbs to the top occurrence. Nothing is cached,
  // so a later move of either shows at the next call.
  if (&occurrence.cls() == &subOccurrenceClass()) {
    autoObjectC* native = nativeOf(occurrence);
    autoObjectC* holder = holderOf(occurrence);
    return native && holder ? product(placementOf(*holder), placementOf(*native)) : identity();
  }
  // A Matrix that is missing or does not hold 16 numbers reads as the identity, so callers can
  // index the cells without a check.
  cellsT cells = cadauto::doublesOf(occurrence.property("Matrix"));
  return cells.size() == 16 ? cells : identity();
}
// The sub-occurrences: one for each occurrence of the shown assembly, made as they are asked for.
std::vector<autoObjectC*> subOccurrencesOf(autoObjectC& occurrence) {
  // The collection is matched to the member's occurrences by position: item k stands for native k.
  // Items already made are used again, which keeps their proxies and a Grounded flag put on them.
  // A part, a virtual component or an occurrence without a document gives an empty list.
  autoObjectC* shown = shownDocument(occurrence);
  autoObjectC* natives = shown && isAssembly(*shown) ? shown->child("occurrences") : nullptr;
  autoObjectC* subs = occurrence.child("subOccurrences");
  std::vector<autoObjectC*> out;
  for (size_t k = 1; natives && subs && k <= natives->count(); ++k) {
    // Since k rises by one, at most the item at k is lacking here, and the one added lands at
    // position k beside its native.
    if (subs->count() < k)
      subs->addItem(subOccurrenceClass())->setProperty("Native", _variant_t(natives->item(k)->dispatch()));
    out.push_back(subs->item(k));
  }
  return out;
}
// The positions of an occurrence from its assembly: "2", "2/1".
std::string occurrencePath(autoObjectC& occurrence) {
  // The position is found by looking for the object itself in its collection, counted from 1. It
  // is worked out anew at each call, so it follows the collection as it stands; 0 means that the
  // object was not found there.
  autoObjectC* held = occurrence.parent();
  size_t position = 0;
  for (size_t k = 1; held && k <= held->count(); ++k)
    if (held->item(k) == &occurrence) position = k;
  const std::string own = std::to_string(position);
  if (&occurrence.cls() != &subOccurrenceClass()) return own;
  autoObjectC* holder = holderOf(occurrence);
  // The holder's path is built first, so the text reads from the assembly downwards: the first
  // sub-occurrence of the second occurrence gives "2" and then "2/1".
  return (holder ? occurrencePath(*holder) : std::string("0")) + "/" + own;
}
// The occurrence at such positions in the assembly, or null.
autoObjectC* occurrenceAt(autoObjectC& assembly, const std::string& path) {
  // Walks the path one number at a time: the first number picks from the assembly's own
  // occurrences, each later one from the sub-occurrences of the occurrence reached so far. For
  // "2/1" the first round takes "2" and moves from to 2, the second takes "1" and moves it to 4,
  // past the end.
  autoObjectC* at = nullptr;
  size_t from = 0;
  // Equality is let in so that a text ending in a slash gets one more round: "2/" reaches an empty
  // part and is refused instead of being read as "2". An empty path is refused in the same way.
  while (from <= path.size()) {
    const size_t end = std::min(path.find('/', from), path.size());
    const std::string part = path.substr(from, end - from);
    from = end + 1;
    // Only plain digits are let through, at most nine of them, so std::stoul below meets neither a
    // sign or a letter nor a number too large for it, and cannot throw.
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
      return nullptr;
    const size_t k = std::stoul(part);
    if (!at) {
      autoObjectC* top = assembly.child("occurrences");
      at = top ? top->item(k) : nullptr;
    } else {
      // Asking for the list also makes sub-occurrences that do not exist yet, so a path read from
      // a file resolves before a client has opened that level.
      const std::vector<autoObjectC*> subs = subOccurrencesOf(*at);
      at = k >= 1 && k <= subs.size() ? subs[k - 1] : nullptr;
    }
    if (!at) return nullptr;
  }
  return at;
}

// ---- proxies ----

const autoClassS& proxiesClass() {
  // One shared class object, whose address isProxy compares; a second instance with the same name
  // would not be recognised as the holder of proxies.
  static const autoClassS cls = plain("GeometryProxies");
  return cls;
}
autoObjectC* proxyNative(autoObjectC& proxy) { return objectIn(proxy, proxy.property("Native")); }

std::vector<autoMemberS> proxyMembers() {
  return cadauto::members(autoMemberS{idOccurrenceName,
                                      u"Name",
                                      autoKindE::get,
                                      {},
                                      0,
                                      [](autoCallC& call) {
                                        // The name is taken from the native entity at each call,
                                        // so a renamed entity shows its new name through its
                                        // proxy. A proxy whose native is not found answers an
                                        // empty text.
                                        autoObjectC* native = proxyNative(call.object());
                                        call.setResult(native ? native->property("Name") : _variant_t(""));
                                        return S_OK;
                                      }},
                          getter(idNativeObject, u"NativeObject", proxyNative),
                          getter(idContainingOccurrence, u"ContainingOccurrence", holderOf));
}
// With a null iid the class answers no proxy interface of its own, which is how the bare variants
// and the face proxy are made. Only a face gets the object type and the surface type, the latter
// read from the native face.
autoClassS proxyClass(const char* name, const IID* iid, bool face) {
  autoClassS cls = plain(name, proxyMembers());
  if (iid) cls.interfaces = {*iid};
  if (face) cls.add(objectTypeMember(faceProxyObjectType));
  if (face)
    cls.add({idSurfaceType, u"SurfaceType", autoKindE::get, {}, 0, [](autoCallC& call) {
               autoObjectC* native = proxyNative(call.object());
               call.setResult(native ? native->property("SurfaceType") : _variant_t());
               return S_OK;
             }});
  return cls;
}
// The proxy class of a native entity's class, or null for an entity no proxy stands for.
const autoClassS* proxyClassOf(const autoObjectC& native) {
  static const autoClassS plane = proxyClass("WorkPlaneProxy", &IID_WorkPlaneProxy, false),
                          axis = proxyClass("WorkAxisProxy", &IID_WorkAxisProxy, false),
                          point = proxyClass("WorkPointProxy", &IID_WorkPointProxy, false),
                          face = proxyClass("FaceProxy", nullptr, true);
  // The same without their proxy interface, for the classes the control makes bare.
  static const autoClassS barePlane = proxyClass("WorkPlaneProxy", nullptr, false),
                          bareAxis = proxyClass("WorkAxisProxy", nullptr, false),
                          barePoint = proxyClass("WorkPointProxy", nullptr, false);
  // The entity is recognised by its class name, so renaming a native class in the part's code cuts
  // it off from its proxies here.
  const std::string& name = native.cls().name;
  // The list of bare classes is looked up on each choice, not when the statics above are built, so
  // makeProxiesBare works even after proxies were made. Both variants carry the same name, and
  // checks by name therefore accept a bare proxy as well.
  const auto chosen = [](const autoClassS& own, const autoClassS& bare) {
    const std::vector<std::string>& bareOnes = state().bareProxies;
    return std::find(bareOnes.begin(), bareOnes.end(), own.name) == bareOnes.end() ? &own : &bare;
  };
  // Faces have no bare variant: listing "FaceProxy" as bare changes nothing.
  return name == "WorkPlane"   ? chosen(plane, barePlane)
         : name == "WorkAxis"  ? chosen(axis, bareAxis)
         : name == "WorkPoint" ? chosen(point, barePoint)
         : name == "Face"      ? &face
                               : nullptr;
}
// The class name alone is not enough: the object must also sit in a collection of the shared
// proxies class. That ties it to an occurrence, which entityPlace relies on when it climbs two
// parents.
bool isProxy(const autoObjectC& object) {
  for (const char* name : {"WorkPlaneProxy", "WorkAxisProxy", "WorkPointProxy", "FaceProxy"})
    if (object.cls().name == name && object.parent() && &object.parent()->cls() == &proxiesClass())
      return true;
  return false;
}
// The occurrence's proxy of an entity of its document (made once), or null.
autoObjectC* proxyFor(autoObjectC& occurrence, autoObjectC& native) {
  // The tests come before anything is made: the entity must be of a class that has a proxy and
  // must belong to the very document this occurrence shows. An entity of another part, or a call
  // on a virtual component, gives null and leaves the collection as it was.
  const autoClassS* cls = proxyClassOf(native);
  autoObjectC* shown = shownDocument(occurrence);
  autoObjectC* proxies = occurrence.child("proxies");
  if (!cls || !shown || documentOf(&native) != shown || !proxies) return nullptr;
  // An existing proxy is returned for the same native object, so asking twice yields the same
  // object and the collection holds no duplicates. It keeps the class it was made with, even if
  // that class was declared bare since.
  for (size_t k = 1; k <= proxies->count(); ++k)
    if (proxyNative(*proxies->item(k)) == &native) return proxies->item(k);
  autoObjectC* proxy = proxies->addItem(*cls);
  proxy->setProperty("Native", _variant_t(native.dispatch()));
  return proxy;
}
// "occurrence|place" of a proxy, or empty.
std::string entityPlace(autoObjectC& proxy) {
  // A native's name starts with its document's name and a dot. With a document named "D", the
  // entity "D.workPlanes.4" in the second occurrence gives "2|workPlanes.4". Dropping the prefix
  // leaves a place that entityAt can look up from the document again.
  autoObjectC* occurrence = holderOf(proxy);
  autoObjectC* native = proxyNative(proxy);
  autoObjectC* home = native ? documentOf(native) : nullptr;
  if (!occurrence || !home) return {};
  const std::string prefix = home->name() + ".";
  // The search is anchored at position 0, so the document's name must open the text; the same
  // letters further inside do not count.
  if (native->name().rfind(prefix, 0) != 0) return {};
  return occurrencePath(*occurrence) + "|" + native->name().substr(prefix.size());
}
// The proxy such a text names in the assembly, or null.
autoObjectC* entityAt(autoObjectC& assembly, const std::string& place) {
  // The reverse of entityPlace. In "2/1|workPlanes.4" the bar is at 3: "2/1" finds the occurrence,
  // and "workPlanes.4" is looked up in the document it shows. The proxy is made if the occurrence
  // has none for the entity yet, so a successful lookup may add one.
  const size_t bar = place.find('|');
  if (bar == std::string::npos) return nullptr;
  autoObjectC* occurrence = occurrenceAt(assembly, place.substr(0, bar));
  autoObjectC* shown = occurrence ? shownDocument(*occurrence) : nullptr;
  autoObjectC* native = shown ? cadauto::objectAt(*shown, place.substr(bar + 1)) : nullptr;
  return native ? proxyFor(*occurrence, *native) : nullptr;
}

// ---- definitions ----

const autoClassS& virtualDefinitionClass() {
  // A virtual component has no file behind it, so its definition answers null for both Document
  // and Parent, while the type tells a client which kind it met.
  static const autoClassS cls =
      plain("VirtualComponentDefinition",
            cadauto::members(autoMemberS{idObjectType,
                                         u"Type",
                                         autoKindE::get,
                                         {},
                                         0,
                                         [](autoCallC& call) {
                                           call.setResult(_variant_t(virtualDefinitionType));
                                           return S_OK;
                                         }},
                             getter(idDefinitionDocument, u"Document", [](autoObjectC&) { return nullptr; }),
                             getter(idDefinitionParent, u"Parent", [](autoObjectC&) { return nullptr; })));
  return cls;
}

// The definition of the document an occurrence shows, or its virtual definition.
autoObjectC* definitionOf(autoObjectC& occurrence) {
  // Occurrences of the same file share the member document and thus its definition. A virtual
  // component gets one of its own, made at the first request and kept as a child, so later
  // requests return the same object.
  if (autoObjectC* shown = shownDocument(occurrence)) return shown->child("componentDefinition");
  autoObjectC* own = occurrence.child("virtualDefinition");
  return own ? own : occurrence.addChild("virtualDefinition", virtualDefinitionClass());
}

// The members an occurrence and a sub-occurrence share.
std::vector<autoMemberS> occurrenceMembers() {
  // Transformation is only read here. The put is added by occurrenceClass alone, so a
  // sub-occurrence's placement cannot be set from the outer assembly.
  return cadauto::members(
      getter(idDefinition, u"Definition", definitionOf),
      autoMemberS{idSubOccurrences,
                  u"SubOccurrences",
                  autoKindE::get,
                  {},
                  0,
                  [](autoCallC& call) {
                    (void)subOccurrencesOf(call.object());
                    // The call before this one fills the collection; without it a client would get
                    // an empty or outdated enumerator.
                    call.setResult(call.object().child("subOccurrences"));
                    return S_OK;
                  }},
      // Transformation: a new transient matrix of the placement in the assembly.
      autoMemberS{idTransformation,
                  u"Transformation",
                  autoKindE::get,
                  {},
                  0,
                  [](autoCallC& call) {
                    // The client gets a copy of the cells: changing that matrix does not move the
                    // occurrence until it is put back through Transformation.
                    autoObjectC* matrix = newMatrix(placementOf(call.object()));
                    if (!matrix) return E_UNEXPECTED;
                    call.setResult(matrix);
                    return S_OK;
                  }},
      // CreateGeometryProxy(entity, proxy out): the entity of the shown document in the assembly.
      autoMemberS{idCreateGeometryProxy,
                  u"CreateGeometryProxy",
                  autoKindE::method,
                  {VT_DISPATCH, VT_BYREF | VT_DISPATCH},
                  2,
                  [](autoCallC& call) {
                    // An object that cannot be resolved, an entity of another document and a class
                    // without a proxy all end in E_INVALIDARG, with the out argument left unset.
                    autoObjectC* native = objectIn(call.object(), call.argument(0));
                    autoObjectC* proxy = native ? proxyFor(call.object(), *native) : nullptr;
                    if (!proxy) return E_INVALIDARG;
                    call.setOut(1, _variant_t(proxy->dispatch()));
                    return S_OK;
                  }});
}

const autoClassS& subOccurrencesClass() {
  static const autoClassS cls = plain("ComponentOccurrencesEnumerator", {}, true);
  return cls;
}

const autoClassS& subOccurrenceClass() {
  static const autoClassS cls{
      .name = "ComponentOccurrenceProxy",
      .members =
          cadauto::members(autoMemberS{idOccurrenceName,
                                       u"Name",
                                       autoKindE::get,
                                       {},
                                       0,
                                       [](autoCallC& call) {
                                         autoObjectC* native = nativeOf(call.object());
                                         call.setResult(native ? native->property("Name") : _variant_t(""));
                                         return S_OK;
                                       }},
                           // Grounded in the assembly's context: the flag put on the proxy once it has one,
                           // else the member's own occurrence's. A put stays with the proxy (the member
                           // document is not changed) and is not saved.
                           autoMemberS{idGrounded,
                                       u"Grounded",
                                       autoKindE::get,
                                       {},
                                       0,
                                       [](autoCallC& call) {
                                         const _variant_t own = call.object().property("Grounded");
                                         autoObjectC* native = nativeOf(call.object());
                                         call.setResult(own.vt != VT_EMPTY ? own
                                                        : native           ? native->property("Grounded")
                                                                           : _variant_t(false));
                                         return S_OK;
                                       }},
                           autoMemberS{idGrounded,
                                       u"Grounded",
                                       autoKindE::put,
                                       {VT_BOOL},
                                       1,
                                       [](autoCallC& call) {
                                         call.object().setProperty("Grounded", _variant_t(call.argument(0)));
                                         return S_OK;
                                       }},
                           occurrenceMembers(), getter(idNativeObject, u"NativeObject", nativeOf),
                           getter(idContainingOccurrence, u"ContainingOccurrence", holderOf)),
      .onCreate =
          [](autoObjectC& sub) {
            // Both children must exist from the start: subOccurrencesOf and proxyFor find them by
            // these names and give nothing when they are absent.
            sub.addChild("subOccurrences", subOccurrencesClass());
            sub.addChild("proxies", proxiesClass());
          },
  };
  return cls;
}

// A matrix argument's cells when its axes are orthonormal; else E_INVALIDARG.
HRESULT placementArgument(autoCallC& call, size_t k, cellsT& cells) {
  // The cells are filled before the axes are tested, so after a refusal they may hold the rejected
  // matrix; callers use them only on success.
  autoObjectC* matrix = objectIn(call.object(), call.argument(k));
  if (!matrix || !matrixCells(*matrix, cells)) return E_INVALIDARG;
  return orthonormal(cells) ? S_OK : E_INVALIDARG;
}

const autoClassS& occurrenceClass() {
  static const autoClassS cls{
      .name = "ComponentOccurrence",
      .members = cadauto::members(
          cadauto::bagProperty(idOccurrenceName, u"Name", "Name", VT_BSTR),
          cadauto::bagProperty(idGrounded, u"Grounded", "Grounded", VT_BOOL), occurrenceMembers(),
          // A new transformation: rigid, as an added one.
          autoMemberS{idTransformation,
                      u"Transformation",
                      autoKindE::put,
                      {VT_DISPATCH},
                      1,
                      [](autoCallC& call) {
                        cellsT cells;
                        if (HRESULT refused = placementArgument(call, 0, cells); FAILED(refused))
                          return refused;
                        // Only this occurrence's own cells change. Its sub-occurrences follow by
                        // themselves, because their placements are computed from it whenever they
                        // are asked for.
                        call.object().setProperty("Matrix", cellsValue(cells));
                        return S_OK;
                      }}),
      .onCreate =
          [](autoObjectC& occurrence) {
            occurrence.addChild("subOccurrences", subOccurrencesClass());
            occurrence.addChild("proxies", proxiesClass());
            // Gives a new occurrence a real flag from the start, so reading Grounded yields false
            // and not an empty value, also through a sub-occurrence that falls back to it.
            occurrence.setProperty("Grounded", _variant_t(false));
          },
      .schema = {"OCCURRENCE",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::path, "FILE", "File", nullptr, true},
                  {autoFieldS::property, "VIRTUAL", "Virtual", nullptr, true},
                  {autoFieldS::property, "MATRIX", "Matrix"},
                  {autoFieldS::property, "GROUNDED", "Grounded"}}},
  };
  return cls;
}

// How saved parts and assemblies are read as member documents.
const cadauto::memberFilesS& memberFiles() {
  // Adding an occurrence, reading a saved assembly, memberDocumentOf and the reset all pass this
  // one description, so they work on the same set of member documents.
  static const cadauto::memberFilesS files{"memberDocuments", "FullFileName", savedDocumentClass,
                                           readSavedDocument};
  return files;
}

// The occurrence name of a document: its file's base name and the number of its occurrences.
std::string occurrenceName(autoObjectC& occurrences, const std::string& base) {
  // Counts the names that start with the base and a colon: with "bolt:1" and "bolt:2" present the
  // next is "bolt:3". The colon in the test keeps "bolt2:1" from counting towards "bolt".
  long same = 0;
  for (size_t k = 1; k <= occurrences.count(); ++k) {
    const std::string name = text(occurrences.item(k)->property("Name"));
    if (name.rfind(base + ":", 0) == 0) ++same;
  }
  return base + ":" + std::to_string(same + 1);
}

HRESULT addOccurrence(autoCallC& call, bool isVirtual) {
  // Matrix, member file and name are settled before addItem below, so a refused call leaves the
  // collection without a half-made occurrence.
  cellsT cells;
  if (HRESULT refused = placementArgument(call, 1, cells); FAILED(refused)) return refused;
  const std::string given = text(call.argument(0));
  autoObjectC* member = nullptr;
  if (!isVirtual) {
    autoObjectC* app = standinApplication();
    std::string error = "no application runs";
    member = app && !given.empty() ? cadauto::memberDocument(*app, given, memberFiles(), error) : nullptr;
    if (!member) {
      std::fprintf(stderr, "inventor: %s\n", error.c_str());
      return E_FAIL;
    }
  } else if (given.empty()) {
    return E_INVALIDARG;
  }
  autoObjectC& occurrences = call.object();
  // A virtual component takes the given name unchanged, without a number. A saved one is named
  // after the path its member document reports, not after the text the client passed.
  const std::string name =
      isVirtual
          ? given
          : occurrenceName(occurrences, fs::path(text(member->property("FullFileName"))).stem().string());
  autoObjectC* occurrence = occurrences.addItem(occurrenceClass());
  occurrence->setProperty("Name", _variant_t(name.c_str()));
  occurrence->setProperty("Matrix", cellsValue(cells));
  if (member) {
    // Two links to the same member: File is the one the schema saves, Document the live object
    // that shownDocument follows. Document is not in the schema, so readAssemblyMembers has to set
    // it again after loading.
    occurrence->setProperty("File", member->property("FullFileName"));
    occurrence->setProperty("Document", _variant_t(member->dispatch()));
  } else {
    occurrence->setProperty("Virtual", _variant_t(true));
  }
  call.setResult(occurrence);
  return S_OK;
}

const autoClassS& occurrencesClass() {
  static const autoClassS cls =
      plain("ComponentOccurrences",
            cadauto::members(
                // Add(full file name, matrix): an occurrence of a saved part or assembly.
                autoMemberS{idAddOccurrence,
                            u"Add",
                            autoKindE::method,
                            {VT_BSTR, VT_DISPATCH},
                            2,
                            [](autoCallC& call) { return addOccurrence(call, false); }},
                // AddVirtual(name, matrix): an occurrence of a virtual component.
                autoMemberS{idAddVirtual,
                            u"AddVirtual",
                            autoKindE::method,
                            {VT_BSTR, VT_DISPATCH},
                            2,
                            [](autoCallC& call) { return addOccurrence(call, true); }}),
            true);
  return cls;
}

// ---- constraints ----

const autoClassS& constraintClass();

// The length unit text of the constraint's assembly.
std::string lengthUnitOf(autoObjectC& object) {
  // The unit belongs to the document that holds the object, so members of other units do not
  // matter here. Without a units child or a VT_I4 setting, the text for 11269 is used.
  autoObjectC* document = documentOf(&object);
  autoObjectC* units = document ? document->child("units") : nullptr;
  const _variant_t held = units ? units->property("LengthUnits") : _variant_t();
  return lengthUnitText(held.vt == VT_I4 ? held.lVal : 11269);
}
// The unit of a constraint's offset, angle and limits.
std::string constraintUnit(autoObjectC& constraint) {
  // Depends on Kind being stored already; a constraint whose Kind is not "angle" is measured in
  // lengths.
  return text(constraint.property("Kind")) == "angle" ? "deg" : lengthUnitOf(constraint);
}

// The limits object holds nothing itself: the flags are stored on the constraint under the key,
// where the constraint's schema finds them. The key is captured by value because the members live
// on after this function returns.
std::vector<autoMemberS> limitSwitch(DISPID id, std::u16string name, std::string key) {
  return cadauto::members(
      autoMemberS{id,
                  name,
                  autoKindE::get,
                  {},
                  0,
                  [key](autoCallC& call) {
                    // Checking for a holder two levels up also proves that the direct parent
                    // exists, so reading its property is sound. A flag that was never put reads as
                    // false.
                    const _variant_t held =
                        holderOf(call.object()) ? call.object().parent()->property(key) : _variant_t();
                    call.setResult(held.vt == VT_BOOL ? held : _variant_t(false));
                    return S_OK;
                  }},
      autoMemberS{id, name, autoKindE::put, {VT_BOOL}, 1, [key](autoCallC& call) {
                    autoObjectC* constraint = call.object().parent();
                    if (!constraint) return E_UNEXPECTED;
                    constraint->setProperty(key, _variant_t(call.argument(0).boolVal != VARIANT_FALSE));
                    return S_OK;
                  }});
}
autoMemberS limitParameter(DISPID id, std::u16string name, std::string key) {
  return getter(id, std::move(name), [key](autoObjectC& limits) -> autoObjectC* {
    autoObjectC* constraint = limits.parent();
    if (!constraint) return nullptr;
    // A limit that was never set becomes "0" before its parameter is handed out, so merely reading
    // Maximum or Minimum leaves that property on the constraint.
    if (!constraint->hasProperty(key)) constraint->setProperty(key, _variant_t("0"));
    return ownedParameter(*constraint, key, constraintUnit(*constraint));
  });
}
const autoClassS& limitsClass() {
  static const autoClassS cls = plain(
      "ConstraintLimits", cadauto::members(limitSwitch(idMaximumEnabled, u"MaximumEnabled", "MaximumEnabled"),
                                           limitParameter(idMaximum, u"Maximum", "Maximum"),
                                           limitSwitch(idMinimumEnabled, u"MinimumEnabled", "MinimumEnabled"),
                                           limitParameter(idMinimum, u"Minimum", "Minimum")));
  return cls;
}

// The parameter of the constraint's offset or angle, for its kinds only.
autoMemberS valueParameter(DISPID id, std::u16string name, bool angle) {
  return {
      id, std::move(name), autoKindE::get, {}, 0, [angle](autoCallC& call) {
        autoObjectC& constraint = call.object();
        const std::string kind = text(constraint.property("Kind"));
        // Offset exists for mate and flush, Angle for angle constraints. Asking a mate for its
        // Angle compares false with true and fails, and no stray Angle property is created.
        if ((kind == "angle") != angle) return E_FAIL;
        call.setResult(ownedParameter(constraint, angle ? "Angle" : "Offset", constraintUnit(constraint)));
        return S_OK;
      }};
}

const autoClassS& constraintClass() {
  // One class serves all three kinds, told apart by the Kind property. Offset and Angle are
  // optional in the schema, as a constraint holds just the one that suits its kind.
  static const autoClassS cls{
      .name = "AssemblyConstraint",
      .members = cadauto::members(
          cadauto::bagProperty(idConstraintName, u"Name", "Name", VT_BSTR),
          autoMemberS{idDeleteConstraint,
                      u"Delete",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        // Deleting takes the constraint out of its collection and does nothing
                        // else here: an occurrence that a scripted motion moved stays where it is.
                        autoObjectC* constraints = call.object().parent();
                        return constraints && constraints->removeItem(&call.object()) ? S_OK : E_UNEXPECTED;
                      }},
          valueParameter(idOffset, u"Offset", false), valueParameter(idAngle, u"Angle", true),
          cadauto::childGetter(idLimits, u"ConstraintLimits", "limits")),
      .onCreate = [](autoObjectC& constraint) { constraint.addChild("limits", limitsClass()); },
      .schema = {"CONSTRAINT",
                 {{autoFieldS::property, "KIND", "Kind"},
                  {autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "ENTITIES", "Entities"},
                  {autoFieldS::property, "TYPES", "Types"},
                  {autoFieldS::property, "ARGUMENTS", "Arguments"},
                  {autoFieldS::property, "OFFSET", "Offset", nullptr, true},
                  {autoFieldS::property, "ANGLE", "Angle", nullptr, true},
                  {autoFieldS::property, "MAXIMUMENABLED", "MaximumEnabled", nullptr, true},
                  {autoFieldS::property, "MAXIMUM", "Maximum", nullptr, true},
                  {autoFieldS::property, "MINIMUMENABLED", "MinimumEnabled", nullptr, true},
                  {autoFieldS::property, "MINIMUM", "Minimum", nullptr, true}}},
  };
  return cls;
}

// Describes one Add method to constraintAdd. The numbers are argument positions counted from 0,
// and accepted runs parallel to entities, so both lists must have the same length.
struct constraintFormS {
  const char* kind;
  const char* name;
  // The entity arguments (proxies of the assembly) and the proxy classes each may be.
  std::vector<size_t> entities;
  std::vector<std::set<std::string>> accepted;
  // The offset or angle argument.
  size_t value;
  // An optional reference entity argument (an axis proxy given as a variant), or none.
  std::optional<size_t> reference;
};

// The text of an offset or angle argument: a text as it is, a number in the database's units.
std::optional<std::string> measureText(const VARIANT& given, const std::string& unit) {
  // The argument may be a reference into the caller's memory, so a plain copy is taken first and
  // the conversion below never touches the caller's variant.
  _variant_t value;
  if (FAILED(cadauto::copyDereferenced(&value, given))) return std::nullopt;
  // A text is passed on unchecked, with whatever unit it carries; constraintAdd tests it with
  // parseMeasure.
  if (value.vt == VT_BSTR) return text(value);
  if (FAILED(VariantChangeType(&value, &value, 0, VT_R8)) || !std::isfinite(value.dblVal))
    return std::nullopt;
  // std::to_chars writes the shortest digits that read back as the same double and ignores the
  // locale, so the stored text always has a decimal point. A value of 2.5 after conversion to "mm"
  // becomes "2.5 mm". The buffer is ample for that form.
  char out[64];
  const auto written = std::to_chars(out, out + sizeof out, inUnit(value.dblVal, unit));
  return std::string(out, written.ptr) + " " + unit;
}

// After a constraint of the kind in the assembly: the scripted motion that is due.
void move(autoObjectC& assembly, const std::string& kind) {
  // Runs once for each constraint that was made, and refused calls return before it, so only
  // successful ones reach the motion rules. A motion replaces the whole placement; it is not
  // combined with the present one. Positions that name no occurrence are passed over.
  autoObjectC* occurrences = assembly.child("occurrences");
  for (const cadauto::autoMotionS& motion : state().motion.made(kind))
    if (autoObjectC* occurrence = occurrences->item(static_cast<size_t>(motion.occurrence)))
      occurrence->setProperty("Matrix", cellsValue(motion.placement));
}

autoMemberS constraintAdd(DISPID id, std::u16string name, std::vector<VARTYPE> arguments,
                          constraintFormS form) {
  // All checks stand before addItem, so a refused call adds no constraint and sets off no motion.
  // The 3 is the number of required arguments, the two entities and the measure; the others may be
  // left out. The form is copied into the lambda, which outlives this call.
  return {
      id, std::move(name), autoKindE::method, std::move(arguments), 3, [form](autoCallC& call) {
        autoObjectC* assembly = documentOf(&call.object());
        if (!assembly) return E_UNEXPECTED;
        std::vector<_variant_t> places;
        // Accepts a proxy only when it belongs to this assembly and its class is allowed, then
        // records its place. A native entity taken straight from a part is refused, since without
        // an occurrence it has no place in the assembly.
        auto entity = [&](size_t k, const std::set<std::string>& accepted) {
          autoObjectC* proxy = objectIn(call.object(), call.argument(k));
          if (!proxy || !isProxy(*proxy) || documentOf(proxy) != assembly ||
              !accepted.count(proxy->cls().name))
            return false;
          places.emplace_back(entityPlace(*proxy).c_str());
          return true;
        };
        for (size_t k = 0; k < form.entities.size(); ++k)
          if (!entity(form.entities[k], form.accepted[k])) return E_INVALIDARG;
        // The reference is checked after the main entities, so its place comes third. Entities
        // thus holds two places, or three with an axis, which are the counts readAssemblyMembers
        // accepts.
        if (form.reference && !call.missing(*form.reference) && !entity(*form.reference, {"WorkAxisProxy"}))
          return E_INVALIDARG;
        const bool angle = std::string(form.kind) == "angle";
        const std::string unit = angle ? "deg" : lengthUnitOf(call.object());
        const std::optional<std::string> measure = measureText(call.argument(form.value), unit);
        double value = 0;
        // The parse only proves that the text is a measure. Its number is dropped and the text
        // itself is stored, so a client's own wording and unit survive.
        if (!measure || !parseMeasure(*measure, unit, value)) return E_INVALIDARG;
        autoObjectC* constraint = call.object().addItem(constraintClass());
        constraint->setProperty("Kind", _variant_t(form.kind));
        // The item is already in the collection, so its count includes it: the first mate is
        // "Mate:1". The count covers all kinds together, so a flush added next is "Flush:2".
        constraint->setProperty(
            "Name",
            _variant_t((std::string(form.name) + ":" + std::to_string(call.object().count())).c_str()));
        constraint->setProperty("Entities", cadauto::arrayOf(VT_BSTR, places));
        cadauto::keepArguments(call, *constraint, *assembly);
        constraint->setProperty(angle ? "Angle" : "Offset", _variant_t(measure->c_str()));
        // Mate and flush both answer the mate interface and an angle does not. The same rule
        // stands in readAssemblyMembers and has to be kept in step.
        if (!angle) constraint->addInterface(IID_MateConstraint);
        move(*assembly, form.kind);
        call.setResult(constraint);
        return S_OK;
      }};
}

const autoClassS& constraintsClass() {
  // A mate takes any of the four proxy classes, while flush and angle need something flat by
  // class: a work plane or a face. A face's actual shape is not examined here.
  static const std::set<std::string> any{"WorkPlaneProxy", "WorkAxisProxy", "WorkPointProxy", "FaceProxy"},
      planar{"WorkPlaneProxy", "FaceProxy"};
  static const autoClassS cls = plain(
      "AssemblyConstraints",
      cadauto::members(
          // AddMate(entity, entity, offset, inference, inference, two optionals).
          constraintAdd(idAddMate, u"AddMate",
                        {VT_DISPATCH, VT_DISPATCH, VT_VARIANT, VT_I4, VT_I4, VT_VARIANT, VT_VARIANT},
                        {"mate", "Mate", {0, 1}, {any, any}, 2, std::nullopt}),
          // AddFlush(plane, plane, offset, two optionals).
          constraintAdd(idAddFlush, u"AddFlush",
                        {VT_DISPATCH, VT_DISPATCH, VT_VARIANT, VT_VARIANT, VT_VARIANT},
                        {"flush", "Flush", {0, 1}, {planar, planar}, 2, std::nullopt}),
          // AddAngle(plane, plane, angle, solution type, reference axis, two optionals).
          constraintAdd(idAddAngle, u"AddAngle",
                        {VT_DISPATCH, VT_DISPATCH, VT_VARIANT, VT_I4, VT_VARIANT, VT_VARIANT, VT_VARIANT},
                        {"angle", "Angle", {0, 1}, {planar, planar}, 2, 4})),
      true);
  return cls;
}

// ---- the assembly's definition ----

// The faces of the occurrences' parts the ray meets, as proxies of the occurrences.
std::vector<std::pair<double, autoObjectC*>> assemblyRayHits(autoObjectC& definition, const vec3T& origin,
                                                             const vec3T& direction, double radius) {
  std::vector<std::pair<double, autoObjectC*>> met;
  // Held in a std::function because it calls itself for sub-occurrences. An assembly contributes
  // no faces of its own; the visit goes down until it reaches parts.
  std::function<void(autoObjectC&, int)> visit = [&](autoObjectC& occurrence, int depth) {
    autoObjectC* shown = shownDocument(occurrence);
    // Virtual components have nothing to hit. The depth bound ends the descent if assemblies
    // contain one another, which would otherwise recurse without end.
    if (!shown || depth > 32) return;
    if (isAssembly(*shown)) {
      for (autoObjectC* sub : subOccurrencesOf(occurrence)) visit(*sub, depth + 1);
      return;
    }
    // The ray is carried into the part's own coordinates, not the faces out into the assembly. A
    // rigid placement keeps lengths, so the radius holds as it is and the distances from
    // differently placed parts can be compared directly.
    const cellsT placement = placementOf(occurrence);
    for (const auto& [along, face] : partRayHits(*shown, intoFrame(placement, origin, true),
                                                 intoFrame(placement, direction, false), radius))
      if (autoObjectC* proxy = proxyFor(occurrence, *face)) met.emplace_back(along, proxy);
  };
  autoObjectC* assembly = documentOf(&definition);
  autoObjectC* occurrences = assembly ? assembly->child("occurrences") : nullptr;
  for (size_t k = 1; occurrences && k <= occurrences->count(); ++k) visit(*occurrences->item(k), 0);
  // Orders the hits by distance along the ray. The stable sort leaves hits at the same distance in
  // the order of the occurrences, so the answer is the same on each run.
  std::stable_sort(met.begin(), met.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return met;
}

const autoClassS& assemblyDefinitionClass() {
  // The occurrences and constraints are children of the document, not of this definition, which
  // only hands them out. Code that needs them therefore starts from documentOf.
  static const autoClassS cls = plain(
      "AssemblyComponentDefinition",
      cadauto::members(documentChild(idOccurrences, u"Occurrences", "occurrences"),
                       documentChild(idConstraints, u"Constraints", "constraints"), definitionMembers(90851),
                       definitionSettingMembers(), familyMembers(true), findUsingRayMember(assemblyRayHits)));
  return cls;
}

// Always returns false, so a caller can set the message and leave in one statement.
bool linkFailed(std::string& error, const std::string& where, const std::string& what) {
  error = where + ": " + what;
  return false;
}

}  // namespace

long playedVersion() { return state().version; }
bool setPlayedVersion(long version) {
  // A version outside 2009 to 2012 is refused and the one in force stays.
  if (version < 2009 || version > 2012) return false;
  state().version = version;
  return true;
}
// True for 2009 and 2010, false for 2011 and 2012.
bool playsOlderForm() { return state().version <= 2010; }

// Serves more than one kind of definition, so the type is a parameter: the assembly's definition
// passes 90851.
std::vector<autoMemberS> definitionMembers(long objectType) {
  return cadauto::members(
      autoMemberS{idObjectType,
                  u"Type",
                  autoKindE::get,
                  {},
                  0,
                  [objectType](autoCallC& call) {
                    call.setResult(_variant_t(objectType));
                    return S_OK;
                  }},
      getter(idDefinitionDocument, u"Document",
             [](autoObjectC& definition) { return documentOf(&definition); }),
      getter(idDefinitionParent, u"Parent", [](autoObjectC& definition) { return documentOf(&definition); }));
}

std::vector<autoMemberS> assemblyDocumentMembers() {
  return cadauto::members(
      cadauto::childGetter(idPartDefinition, u"ComponentDefinition", "componentDefinition"));
}

void addAssemblyChildren(autoObjectC& document) {
  // The names given here are the keys by which the rest of this code finds the children, so a
  // changed name has to be changed at each lookup too.
  document.addChild("componentDefinition", assemblyDefinitionClass());
  document.addChild("occurrences", occurrencesClass());
  document.addChild("constraints", constraintsClass());
  addDefinitionSettingChildren(document);
  addFamilyChildren(document, true);
}

void clearAssemblyChildren(autoObjectC& document) {
  // Each collection is emptied from its end, so the items still to go keep their positions. A
  // collection the document does not have is skipped.
  for (const char* name : {"occurrences", "constraints", "iMates"})
    if (autoObjectC* held = document.child(name))
      while (held->count()) held->removeItem(held->item(held->count()));
  clearFamilyChildren(document);
}

std::vector<autoFieldS> assemblyDocumentFields() {
  // Both collections are optional in the file. The fields hold only saved properties;
  // readAssemblyMembers must run after them to restore the live links.
  std::vector<autoFieldS> fields{
      {autoFieldS::collection, "OCCURRENCES", "occurrences", &occurrenceClass(), true},
      {autoFieldS::collection, "CONSTRAINTS", "constraints", &constraintClass(), true}};
  for (autoFieldS& field : definitionSettingFields()) fields.push_back(field);
  for (autoFieldS& field : familyFields(true)) fields.push_back(field);
  return fields;
}

// Second step of loading, once the fields are read. Occurrences are linked first, because a
// constraint's places can be found only through the documents they show. The first problem stops
// the work with false and a message naming the item; links made until then remain.
bool readAssemblyMembers(autoObjectC& document, const std::string& path, std::string& error) {
  autoObjectC* occurrences = document.child("occurrences");
  autoObjectC* app = standinApplication();
  for (size_t k = 1; occurrences && k <= occurrences->count(); ++k) {
    autoObjectC& occurrence = *occurrences->item(k);
    const std::string where = path + ": OCCURRENCE " + std::to_string(k);
    // An absent matrix gives a list that is not 16 long and fails this same test, so placementOf's
    // fallback to the identity never hides a bad file.
    if (!orthonormal(cadauto::doublesOf(occurrence.property("Matrix"))))
      return linkFailed(error, where, "MATRIX holds 16 numbers of a rigid placement");
    const _variant_t isVirtual = occurrence.property("Virtual");
    const std::string file = text(occurrence.property("File"));
    // Virtual and FILE exclude each other: a virtual occurrence with a file is an error, and so is
    // one that has neither.
    if (isVirtual.vt == VT_BOOL && isVirtual.boolVal) {
      if (!file.empty()) return linkFailed(error, where, "a virtual occurrence holds no FILE");
      continue;
    }
    if (file.empty()) return linkFailed(error, where, "FILE is missing");
    std::string failed = "no application runs";
    autoObjectC* member = app ? cadauto::memberDocument(*app, file, memberFiles(), failed) : nullptr;
    if (!member) return linkFailed(error, where, failed);
    // The document is set only now because a live object cannot be saved; until this line
    // shownDocument treats the occurrence like a virtual one.
    occurrence.setProperty("Document", _variant_t(member->dispatch()));
  }
  autoObjectC* constraints = document.child("constraints");
  for (size_t k = 1; constraints && k <= constraints->count(); ++k) {
    autoObjectC& constraint = *constraints->item(k);
    const std::string where = path + ": CONSTRAINT " + std::to_string(k);
    const std::string kind = text(constraint.property("Kind"));
    if (kind != "mate" && kind != "flush" && kind != "angle")
      return linkFailed(error, where, "KIND is no kind of constraint");
    std::vector<_variant_t> places;
    if (!cadauto::arrayElements(constraint.property("Entities"), places) || places.size() < 2 ||
        places.size() > 3)
      return linkFailed(error, where, "ENTITIES holds two or three places");
    // Resolving each place also makes its proxy in the occurrence, so a client that later asks for
    // that entity's proxy gets the one made here.
    for (const _variant_t& place : places)
      if (place.vt != VT_BSTR || !entityAt(document, text(place)))
        return linkFailed(error, where, "ENTITIES names what the assembly does not hold");
    // An added interface is not among the saved fields, so it is put back from the kind.
    if (kind != "angle") constraint.addInterface(IID_MateConstraint);
  }
  return true;
}

autoObjectC* memberDocumentOf(const std::string& file, std::string& error) {
  autoObjectC* app = standinApplication();
  // Set before the lookup, as the lookup does not run without an application. A caller has to
  // judge success by the returned pointer and not by whether this text is empty.
  error = "no application runs";
  return app && !file.empty() ? cadauto::memberDocument(*app, file, memberFiles(), error) : nullptr;
}

// The document meant is the assembly in which the proxy lives, not the part that owns the native
// face.
bool isFaceProxyOf(autoObjectC& document, autoObjectC* object) {
  return object && isProxy(*object) && object->cls().name == "FaceProxy" && documentOf(object) == &document;
}

void resetAssemblies() {
  // Restores the settings and the member numbering only. Proxies made earlier keep the class they
  // have.
  state().motion.reset();
  state().bareProxies.clear();
  state().version = 2012;
  cadauto::resetMemberNumbers(standinApplication(), memberFiles());
}

bool addMotion(const std::string& kind, long call, long occurrence, const double* cells) {
  // The caller must supply 16 numbers, row by row; just a null pointer is caught here. The rules
  // in the state hold the allowed kinds and the test for a rigid placement.
  return cells && state().motion.add({kind, call, occurrence, std::vector<double>(cells, cells + 16)});
}

// Takes the proxy's class name as it stands, such as "WorkPlaneProxy". Naming a class twice does
// no harm, since the list is only searched.
void makeProxiesBare(const std::string& className) { state().bareProxies.push_back(className); }

bool readMotion(IMetaTreeApi& store, metaTreePtrT element, std::string& error) {
  return state().motion.read(store, element, error);
}

}  // namespace invstandin
