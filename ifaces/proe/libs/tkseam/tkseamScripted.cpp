// The scripted toolkit seam (tkseamScript.h): the same operations as tkseam.cpp, answering queued
// statuses and features and recording every call with its arguments.
#include <deque>
#include <map>
#include <set>
#include <string>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "proe/nativeCheckin.h"
#include "proe/tkMates.h"
#include "proe/tkParameters.h"
#include "proe/tkPatterns.h"
#include "proe/tkPlanes.h"
#include "proe/tkProtrusion.h"
#include "proe/tkSketches.h"
#include "proe/tkseamScript.h"

namespace {

// One queued answer. Its default values are also what a call gets from an empty queue: a general
// error with no output. The queueing functions fill it by position, so a change in the order of
// the fields must be carried over to them.
struct answerS {
  ProError status = PRO_TK_GENERAL_ERROR;
  // Tells a queued feature from none. The feature's contents can't do that, since a test may queue
  // a zeroed feature on purpose.
  bool hasFeature = false;
  ProFeature feature{};
  // Kept untyped, so that one queue type serves whichever handle an operation returns. Null means
  // that nothing is written to the output.
  void* handle = nullptr;
};

// The state shared by the queueing functions and the recorded calls. Operations are matched by
// their exact name, so an answer queued under a misspelt name is not taken by the operation it was
// meant for and stays pending.
struct scriptS {
  std::map<std::string, std::deque<answerS>> queues;
  // Operations whose calls go to the toolkit layer's own (passThrough).
  std::set<std::string> passed;
  // Elements are added in the order of the calls, so a test can check the sequence across
  // different operations as well as the arguments of each.
  metaObjectC record;
};

// The state is built on first use, so a test may queue answers without a reset beforehand. The
// record is created here whenever it isn't valid, which covers that first use. Nothing locks the
// queues or the record, so calls belong on one thread.
scriptS& script() {
  static scriptS state;
  if (!state.record.isValidObj()) state.record = metaObjectC::create("SEAMCALLS", true);
  return state;
}

// A new value node appended to the element.
template <class Make>
void putNode(metaTreePtrT element, Make make) {
  // The callback makes the node and returns 0 on success. Without a store, or when the node can't
  // be made, the value is left out of the record and the call under test goes on.
  IMetaTreeApi* store = metaops::api();
  metaTreePtrT node = nullptr;
  // The checks run from left to right, so the store is tested before it is used. A node that was
  // made but couldn't be appended belongs to no element and is released here; an appended one
  // stays with its element.
  if (store && make(*store, &node) == 0 && node && !metaops::appendChild(node, element))
    metaops::release(node);
}
void putInt(metaTreePtrT element, int32_t value) {
  putNode(element, [&](IMetaTreeApi& store, metaTreePtrT* node) { return store.newIntNode(value, node); });
}
void putDouble(metaTreePtrT element, double value) {
  putNode(element, [&](IMetaTreeApi& store, metaTreePtrT* node) { return store.newDoubleNode(value, node); });
}
void putString(metaTreePtrT element, const std::string& value) {
  putNode(element, [&](IMetaTreeApi& store, metaTreePtrT* node) { return store.newStringNode(value, node); });
}
// A key node is of another kind than a string node, so the mark NULL can be told from a string
// argument whose text happens to be NULL.
void putKey(metaTreePtrT element, const char* key) {
  putNode(element, [&](IMetaTreeApi& store, metaTreePtrT* node) { return store.newKeyNode(key, node); });
}

// The model's name as the toolkit answers it.
std::string modelName(ProMdl model) {
  // The buffer starts zeroed. When the toolkit can't name the model, the name becomes an empty
  // string, so the call is still recorded.
  ProName name{};
  if (ProMdlNameGet(model, name) != PRO_TK_NO_ERROR) return "";
  return metaops::utf8(mzComStringC::fromUtf16(name));
}

// One recorded call: an element of the record named after the operation.
class seamCallC {
 public:
  // The element is added at construction, before an answer is taken or a passed-through operation
  // runs. Seam calls made from inside such an operation therefore stand after it in the record, as
  // its siblings and not as its children. Constructing the object is enough to record a call.
  explicit seamCallC(const char* operation) : operation_(operation) {
    element_ = script().record.addAttr(mzComStringC(operation));
  }

  // Each form returns the object itself, so that a call is one chained expression: the temporary
  // lives until the answer at the end of the chain has been returned. The order of the chain is
  // the order of the argument elements.
  seamCallC& arg(const char* name, ProMdl model) {
    const metaTreePtrT element = add(name);
    if (!model) {
      putKey(element, "NULL");
      return *this;
    }
    // Stays in the record when the type query fails, so the element still holds a name and a type.
    ProMdlType type = PRO_MDL_UNUSED;
    (void)ProMdlTypeGet(model, &type);
    putString(element, modelName(model));
    putInt(element, type);
    return *this;
  }
  // Serves features, geometry items and groups alike, since the toolkit declares them as the same
  // record. The element holds type, id and owner's name in that order, and the mark NULL alone for
  // a null pointer.
  seamCallC& arg(const char* name, const ProModelitem* item) {
    const metaTreePtrT element = add(name);
    if (!item) {
      putKey(element, "NULL");
      return *this;
    }
    putInt(element, item->type);
    putInt(element, item->id);
    // An item without an owner gets an empty string, and the toolkit isn't asked for a name.
    putString(element, item->owner ? modelName(item->owner) : std::string());
    return *this;
  }
  // This has a name of its own because ProMdl is a void pointer: under arg a surface or selection
  // would convert to it and be queried as a model. The constraint admits only pointers to class
  // types, so a ProMdl can't be passed here by mistake.
  template <class Handle>
  requires std::is_pointer_v<Handle> && std::is_class_v<std::remove_pointer_t<Handle>> seamCallC& handle(
      const char* name, Handle value) {
    // Only the presence is recorded. An address changes from run to run, and a record holding one
    // couldn't be compared with an expected text.
    putKey(add(name), value ? "SET" : "NULL");
    return *this;
  }
  // A bool becomes an integer node, so true and the int32_t value 1 leave the same record.
  seamCallC& arg(const char* name, bool value) {
    putInt(add(name), value ? 1 : 0);
    return *this;
  }
  seamCallC& arg(const char* name, int32_t value) {
    putInt(add(name), value);
    return *this;
  }
  seamCallC& arg(const char* name, double value) {
    putDouble(add(name), value);
    return *this;
  }
  seamCallC& arg(const char* name, const mzComStringC& value) {
    putString(add(name), metaops::utf8(value));
    return *this;
  }
  // Keeps a null pointer apart from an empty text. Without this form a char16_t pointer would
  // convert to bool, and a name would be recorded as 1.
  seamCallC& arg(const char* name, const char16_t* value) {
    const metaTreePtrT element = add(name);
    if (value) {
      putString(element, metaops::utf8(mzComStringC::fromUtf16(value)));
    } else {
      putKey(element, "NULL");
    }
    return *this;
  }
  // The entries are written flat, in the order in which the matrix stores them, with no rows
  // marked.
  seamCallC& arg(const char* name, const matrixC4x4<double>& value) {
    const metaTreePtrT element = add(name);
    for (const double entry : value.m) putDouble(element, entry);
    return *this;
  }
  seamCallC& arg(const char* name, const vectorC2d<double>& value) {
    const metaTreePtrT element = add(name);
    putDouble(element, value.x);
    putDouble(element, value.y);
    return *this;
  }
  // Each position gets a MATRIX element of its own, so the limits between matrices stay visible.
  // An empty list leaves the argument's element without children.
  seamCallC& arg(const char* name, const blockListT<matrixC4x4<double>>& values) {
    const metaTreePtrT element = add(name);
    for (uint32_t i = 0; i < values.count(); ++i) {
      const metaTreePtrT row = metaObjectC(element, false).addAttr("MATRIX");
      for (const double entry : values[i].m) putDouble(row, entry);
    }
    return *this;
  }
  // The mates are copied in list order directly under the argument's element, with no element
  // between; an empty list leaves it bare.
  seamCallC& arg(const char* name, const mateList& mates) {
    const metaTreePtrT element = add(name);
    for (uint32_t i = 0; i < mates.count(); ++i) copyTree(element, mates[i]);
    return *this;
  }
  // A neutral-model argument: a copy of its tree.
  seamCallC& arg(const char* name, const metaObjectVirtualDataBaseC& value) {
    copyTree(add(name), value);
    return *this;
  }

  // The next answer of the operation's queue; a feature answer fills *feature.
  ProError answer(ProFeature* feature = nullptr) const {
    // An answer is used up by each call, whether or not its feature can be delivered. With a
    // success carrying a feature and then a plain failure queued, the first call returns 0 and
    // fills the output, the second returns the failure and leaves the output alone, and a third
    // finds the queue empty and returns PRO_TK_GENERAL_ERROR.
    const answerS next = take();
    if (next.status == PRO_TK_NO_ERROR && next.hasFeature && feature) *feature = next.feature;
    return next.status;
  }
  // An operation the test passed through answers with the toolkit layer's own (own()), else as
  // answer does.
  template <class Own>
  ProError answerOr(ProFeature* feature, Own&& own) const {
    // A passed-through call leaves the queue alone, so answers queued for it remain pending. The
    // callable runs only on this path, and it fills the operation's output itself. Operations that
    // end in answer or answerHandle don't look at the passed set and stay scripted.
    if (script().passed.count(operation_)) return std::forward<Own>(own)();
    return answer(feature);
  }
  // The same for an operation whose output is a handle; a handle answer fills *handle.
  template <class Handle>
  ProError answerHandle(Handle* handle) const {
    // The queued pointer is cast to the output's type with no check, so the test must queue a
    // handle of the kind that the operation returns. A success with a null handle leaves the
    // output as it was.
    const answerS next = take();
    if (next.status == PRO_TK_NO_ERROR && next.handle && handle) *handle = static_cast<Handle>(next.handle);
    return next.status;
  }

 private:
  // Looking up an unknown operation creates an empty queue for it, which changes nothing for
  // pending: its size is 0.
  answerS take() const {
    std::deque<answerS>& queue = script().queues[operation_];
    if (queue.empty()) return answerS{};
    // Copied before the pop, because removing the front element would leave a reference to it
    // dangling.
    const answerS next = queue.front();
    queue.pop_front();
    return next;
  }
  metaTreePtrT add(const char* name) const {
    return metaObjectC(element_, false).addAttr(mzComStringC(name));
  }
  static void copyTree(metaTreePtrT element, const metaObjectVirtualDataBaseC& value) {
    // A duplicate goes into the record, so later changes to the caller's tree don't show in it. An
    // argument without a tree leaves its element empty.
    if (value.getThis()) (void)metaObjectC(element, false).appendAttr(value.dup(1, 0), 0);
  }

  // The key for both the queues and the passed set, and at the same time the name of the call's
  // element.
  std::string operation_;
  // Points into the record, which a reset replaces. The call objects here live for a single
  // statement, so none of them outlasts a reset made between two calls.
  metaTreePtrT element_ = nullptr;
};

}  // namespace

namespace tkseamScript {

// Drops unused answers and passed operations along with the record, so nothing of one test reaches
// the next. A tree taken from calls before the reset must not be used after it.
void reset() {
  scriptS& state = script();
  state.queues.clear();
  state.passed.clear();
  state.record = metaObjectC::create("SEAMCALLS", true);
}

// Answers come out in the order in which they were queued. Overloads share a queue, so a test that
// mixes them queues in the order of the calls, whichever form each call uses.
void answer(const char* operation, ProError status) {
  script().queues[operation].push_back({status, false, {}});
}

// The feature is copied into the queue, so the caller's variable may change or go away afterwards.
// It is delivered only with a status of 0.
void answer(const char* operation, ProError status, const ProFeature& feature) {
  script().queues[operation].push_back({status, true, feature});
}

// Only the pointer is kept: what it points to must live as long as the code under test uses it. An
// operation that returns a feature takes just the status from such an answer.
void answerHandle(const char* operation, ProError status, void* handle) {
  script().queues[operation].push_back({status, false, {}, handle});
}

// The name is held in a set, so passing an operation through twice is the same as once. Calls
// recorded earlier are unaffected.
void passThrough(const char* operation) { script().passed.insert(operation); }

// Searches without creating a queue. A result of 0 at the end of a test shows that all answers
// queued under that name were taken; a higher one points to calls that weren't made or to a
// misspelt name.
int32_t pending(const char* operation) {
  const auto found = script().queues.find(operation);
  return found == script().queues.end() ? 0 : static_cast<int32_t>(found->second.size());
}

// Hands out the live tree and not a copy, so calls made afterwards appear in it too.
metaTreePtrT calls() { return script().record.getThis(); }

// The save answers 1 for success, which is turned into the 0 that this function promises; any
// other result becomes 1.
int32_t writeCalls(const mzComStringC& path) { return script().record.saveToFile(path, 1, 1) == 1 ? 0 : 1; }

}  // namespace tkseamScript

// Both placements take the same arguments; the position's name is each one's own.
ProError placeComponent(const char* operation, ProAssembly assembly, ProMdl component,
                        const char* positionName, const matrixC4x4<double>& position, const mateList& mates,
                        ProAsmcomp* pOutResult) {
  // The operation's name selects the queue as well as the element, so answers for one placement
  // mode aren't taken by the other. The component's output is filled from a queued feature.
  return seamCallC(operation)
      .arg("assembly", assembly)
      .arg("component", component)
      .arg(positionName, position)
      .arg("mates", mates)
      .answer(pOutResult);
}
ProError PlaceComponentWithMode2Mates(ProAssembly assembly, ProMdl component,
                                      const matrixC4x4<double>& posMat, const mateList& mates,
                                      ProAsmcomp* pOutResult) {
  return placeComponent("PlaceComponentWithMode2Mates", assembly, component, "posMat", posMat, mates,
                        pOutResult);
}
#if QUIL_WILDFIRE_VERSION >= 4
// Exists only from version value 4 on. Its position is recorded as initialPosition, the other
// mode's as posMat, so expected records differ in that name too.
ProError PlaceComponentWithMode1Mates(ProAssembly assembly, ProMdl component,
                                      const matrixC4x4<double>& initialPosition, const mateList& mates,
                                      ProAsmcomp* pOutResult) {
  return placeComponent("PlaceComponentWithMode1Mates", assembly, component, "initialPosition",
                        initialPosition, mates, pOutResult);
}
#endif

ProError CreateCoordinatePattern(ProMdl model, const ProFeature* cSysFeature,
                                 const blockListT<matrixC4x4<double>>& positions, ProPattern* outResult) {
  return seamCallC("CreateCoordinatePattern")
      .arg("model", model)
      .arg("cSysFeature", cSysFeature)
      .arg("positions", positions)
      .answerOr(outResult, [&] {
        // The callable captures by reference, which holds because it runs within the same
        // statement. It gets the original arguments, not their recorded copies.
        return tkpatterns::CreateCoordinatePattern(model, cSysFeature, positions, outResult);
      });
}
ProError CreateReferencePattern(ProMdl model, const ProFeature* feature, ProPattern* outPattern) {
  return seamCallC("CreateReferencePattern")
      .arg("model", model)
      .arg("feature", feature)
      .answerOr(outPattern, [&] { return tkpatterns::CreateReferencePattern(model, feature, outPattern); });
}
#if QUIL_WILDFIRE_VERSION >= 5
// The reference planes are recorded as SET or NULL only, so a record shows that a second direction
// was given but not which plane it used. Steps become double nodes and counts integer nodes.
ProError CreateLinearPattern(ProMdl model, const ProFeature* patternBaseObject,
                             ProSurface direction1ReferencePlane, double direction1PatternStep,
                             int32_t direction1PatternCount, ProSurface direction2ReferencePlane,
                             double direction2PatternStep, int32_t direction2PatternCount,
                             ProPattern* outResult) {
  return seamCallC("CreateLinearPattern")
      .arg("model", model)
      .arg("patternBaseObject", patternBaseObject)
      .handle("direction1ReferencePlane", direction1ReferencePlane)
      .arg("direction1PatternStep", direction1PatternStep)
      .arg("direction1PatternCount", direction1PatternCount)
      .handle("direction2ReferencePlane", direction2ReferencePlane)
      .arg("direction2PatternStep", direction2PatternStep)
      .arg("direction2PatternCount", direction2PatternCount)
      .answerOr(outResult, [&] {
        return tkpatterns::CreateLinearPattern(
            model, patternBaseObject, direction1ReferencePlane, direction1PatternStep, direction1PatternCount,
            direction2ReferencePlane, direction2PatternStep, direction2PatternCount, outResult);
      });
}
// The counts are doubles in this operation and are recorded as double nodes, so an expected record
// must write them that way and not as integers.
ProError CreateRotationalPattern(ProMdl model, const ProFeature* patternBaseObject,
                                 const ProGeomitem* patternAxis, double angularPatternStep,
                                 double angularPatternCount, double orthogonalPatternStep,
                                 double orthogonalPatternCount, ProPattern* outResult) {
  return seamCallC("CreateRotationalPattern")
      .arg("model", model)
      .arg("patternBaseObject", patternBaseObject)
      .arg("patternAxis", patternAxis)
      .arg("angularPatternStep", angularPatternStep)
      .arg("angularPatternCount", angularPatternCount)
      .arg("orthogonalPatternStep", orthogonalPatternStep)
      .arg("orthogonalPatternCount", orthogonalPatternCount)
      .answerOr(outResult, [&] {
        return tkpatterns::CreateRotationalPattern(model, patternBaseObject, patternAxis, angularPatternStep,
                                                   angularPatternCount, orthogonalPatternStep,
                                                   orthogonalPatternCount, outResult);
      });
}
#endif

// The forms of one operation differ in the kind of a value only.
template <class Value>
ProError addExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const Value& value) {
  // The value's type selects the matching arg form: a string, a copied tree or the matrix entries.
  // The three public forms share one queue and one element name, so only the children of the value
  // element tell them apart in the record.
  return seamCallC("AddExternalParameter")
      .arg("model", model)
      .arg("clazzName", clazzName)
      .arg("key", key)
      .arg("value", value)
      .answer();
}
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const mzComStringC& value) {
  return addExternalParameter(model, clazzName, key, value);
}
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const m3dPartC& value) {
  return addExternalParameter(model, clazzName, key, value);
}
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const matrixC4x4<double>& value) {
  return addExternalParameter(model, clazzName, key, value);
}
ProError AddExternalParameterList(ProMdl model, const mExtAttrListC& list) {
  return seamCallC("AddExternalParameterList").arg("model", model).arg("list", list).answer();
}
// The count of changes is neither recorded nor written, not even on a status of 0. The code under
// test reads back whatever it put there, so it has to start from a defined value.
ProError AddParameters(ProMdl model, const mExtAttrListC& parameters, int32_t&) {
  return seamCallC("AddParameters").arg("model", model).arg("parameters", parameters).answer();
}
// The three reading forms leave identical records, because the output's type is their only
// difference and outputs aren't recorded. A scripted success leaves the caller's variable
// unchanged, so a test can steer the status here but not the value read.
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               m3dDocumentC&) {
  return seamCallC("ReadExternalParameter").arg("model", model).arg("clazz", clazz).arg("key", key).answer();
}
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               matrixC4x4<double>&) {
  return seamCallC("ReadExternalParameter").arg("model", model).arg("clazz", clazz).arg("key", key).answer();
}
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               mzComStringC&) {
  return seamCallC("ReadExternalParameter").arg("model", model).arg("clazz", clazz).arg("key", key).answer();
}
// Serves all the forms below. A char16_t name stays a pointer, so a null name is recorded as the
// mark NULL, while an mzComStringC name is recorded as a string. Equal texts in either type give
// the same record.
template <class Name, class Value>
ProError setOrCreateParameterValue(const ProModelitem* modelItem, const Name& parameterName,
                                   const Value& value) {
  return seamCallC("SetOrCreateParameterValue")
      .arg("modelItem", modelItem)
      .arg("parameterName", parameterName)
      .arg("value", value)
      .answer();
}
// The parameter and the changed flag have no names because nothing is written to them. A caller
// that reads the flag after a scripted success sees its own starting value.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, double value,
                                   ProParameter*, bool&) {
  return setOrCreateParameterValue(modelItem, parameterName, value);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const mzComStringC& value, ProParameter*, bool&) {
  return setOrCreateParameterValue(modelItem, parameterName, value);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   double value, ProParameter*, bool&) {
  return setOrCreateParameterValue(modelItem, parameterName, value);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   const mzComStringC& value, ProParameter*, bool&) {
  return setOrCreateParameterValue(modelItem, parameterName, value);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   int32_t value, ProParameter*, bool&) {
  return setOrCreateParameterValue(modelItem, parameterName, value);
}
// The value is recorded as 1 or 0, just like an int32_t value, so the record can't show which of
// the two forms was called.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, bool value,
                                   ProParameter*, bool&) {
  return setOrCreateParameterValue(modelItem, parameterName, value);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   int32_t value, ProParameter*, bool&) {
  return setOrCreateParameterValue(modelItem, parameterName, value);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   bool value, ProParameter*, bool&) {
  return setOrCreateParameterValue(modelItem, parameterName, value);
}
// A typed value is recorded as its type code.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const ProParamvalue* value, ProParameter*, bool&) {
  // The contents of the typed value aren't recorded. The cast selects the integer form of arg, and
  // a null pointer is recorded as 0 instead of being dereferenced.
  return setOrCreateParameterValue(modelItem, parameterName, value ? static_cast<int32_t>(value->type) : 0);
}

// Both forms answer from one queue. The record tells them apart by the name element between offset
// and flip, which only this form writes.
ProError CreatePlaneOnCsys(ProSelection context, ProMdl model, ProCsys sys, int32_t axisNumber, double offset,
                           const mzComStringC& name, ProFeature* feature, int32_t flip) {
  return seamCallC("CreatePlaneOnCsys")
      .handle("context", context)
      .arg("model", model)
      .handle("sys", sys)
      .arg("axisNumber", axisNumber)
      .arg("offset", offset)
      .arg("name", name)
      .arg("flip", flip)
      .answer(feature);
}
ProError CreatePlaneOnCsys(ProSelection context, ProMdl model, ProCsys sys, int32_t axisNumber, double offset,
                           ProFeature* feature, int32_t flip) {
  return seamCallC("CreatePlaneOnCsys")
      .handle("context", context)
      .arg("model", model)
      .handle("sys", sys)
      .arg("axisNumber", axisNumber)
      .arg("offset", offset)
      .arg("flip", flip)
      .answer(feature);
}
// The one operation here that answers with a handle. After answerHandle with status 0 and a
// pointer p, the next call sets the surface to p; after a failure status, the surface keeps its
// value.
ProError GetPlaneFromFeature(const ProFeature* feature, ProSurface* surface) {
  return seamCallC("GetPlaneFromFeature").arg("feature", feature).answerHandle(surface);
}

// Recorded first and then answered either from the queue or by the toolkit layer, so the same
// expected record fits a scripted run and a passed-through one.
ProError CreateExtrudeFeature(ProSelection context, ProMdl model, bool positive, double length, int32_t side,
                              const mzComStringC& lengthExpression, const ProFeature* sketchAsFeature,
                              ProFeature* feature) {
  return seamCallC("CreateExtrudeFeature")
      .handle("context", context)
      .arg("model", model)
      .arg("positive", positive)
      .arg("length", length)
      .arg("side", side)
      .arg("lengthExpression", lengthExpression)
      .arg("sketchAsFeature", sketchAsFeature)
      .answerOr(feature, [&] {
        return tkprotrusion::CreateExtrudeFeature(context, model, positive, length, side, lengthExpression,
                                                  sketchAsFeature, feature);
      });
}
// A null external axis is recorded as the mark NULL, which lets a test tell a revolve without an
// axis from one with it.
ProError CreateRevolveFeature(ProSelection context, ProMdl model, bool positiv, double angle, int32_t side,
                              const mzComStringC& angleExpr, const ProFeature* sketchAsFeature,
                              const ProFeature* externalAxisAsFeature, ProFeature* feature) {
  return seamCallC("CreateRevolveFeature")
      .handle("context", context)
      .arg("model", model)
      .arg("positiv", positiv)
      .arg("angle", angle)
      .arg("side", side)
      .arg("angleExpr", angleExpr)
      .arg("sketchAsFeature", sketchAsFeature)
      .arg("externalAxisAsFeature", externalAxisAsFeature)
      .answerOr(feature, [&] {
        return tkprotrusion::CreateRevolveFeature(context, model, positiv, angle, side, angleExpr,
                                                  sketchAsFeature, externalAxisAsFeature, feature);
      });
}
// Has a queue and a passed entry of its own: passing CreateExtrudeFeature through leaves this form
// scripted.
ProError CreateExtrudeFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double len,
                                       int32_t side, const mzComStringC& lenExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, ProFeature* feature) {
  return seamCallC("CreateExtrudeFeatureTolerance")
      .handle("context", context)
      .arg("model", model)
      .arg("positiv", positiv)
      .arg("len", len)
      .arg("side", side)
      .arg("lenExpr", lenExpr)
      .arg("minAccuracy", minAccuracy)
      .arg("maxAccuracy", maxAccuracy)
      .arg("sketch", sketch)
      .answerOr(feature, [&] {
        return tkprotrusion::CreateExtrudeFeatureTolerance(context, model, positiv, len, side, lenExpr,
                                                           minAccuracy, maxAccuracy, sketch, feature);
      });
}
// The recorded names are this form's own, sketch and axis, and not the sketchAsFeature and
// externalAxisAsFeature of the form without tolerances.
ProError CreateRevolveFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double angle,
                                       int32_t side, const mzComStringC& angleExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, const ProFeature* axis,
                                       ProFeature* feature) {
  return seamCallC("CreateRevolveFeatureTolerance")
      .handle("context", context)
      .arg("model", model)
      .arg("positiv", positiv)
      .arg("angle", angle)
      .arg("side", side)
      .arg("angleExpr", angleExpr)
      .arg("minAccuracy", minAccuracy)
      .arg("maxAccuracy", maxAccuracy)
      .arg("sketch", sketch)
      .arg("axis", axis)
      .answerOr(feature, [&] {
        return tkprotrusion::CreateRevolveFeatureTolerance(context, model, positiv, angle, side, angleExpr,
                                                           minAccuracy, maxAccuracy, sketch, axis, feature);
      });
}

// The two planes show only as SET or NULL, so a record doesn't reveal whether they were swapped.
// This operation stays scripted even when a test passes it through.
ProError CreateEmptySketchOnPlane(ProSelection context, ProMdl model, ProSurface skPlane,
                                  ProSurface directionPlane, ProFeature* feature) {
  return seamCallC("CreateEmptySketchOnPlane")
      .handle("context", context)
      .arg("model", model)
      .handle("skPlane", skPlane)
      .handle("directionPlane", directionPlane)
      .answer(feature);
}
// The last parameter is an output that stays unwritten, here and in the other section functions.
// Code that uses it after a scripted success gets the value it had before the call.
ProError sectionAddLine(ProSection section, const vectorC2d<double>& p1, const vectorC2d<double>& p2,
                        int32_t&) {
  return seamCallC("sectionAddLine").handle("section", section).arg("p1", p1).arg("p2", p2).answer();
}
ProError sectionAddCircle(ProSection section, const vectorC2d<double>& center, double radius, int32_t&) {
  return seamCallC("sectionAddCircle")
      .handle("section", section)
      .arg("center", center)
      .arg("radius", radius)
      .answer();
}
// Start and end are recorded as the numbers given, with no conversion of units or order.
ProError sectionAddArc(ProSection section, const vectorC2d<double>& center, double radius, double start,
                       double end, int32_t&) {
  return seamCallC("sectionAddArc")
      .handle("section", section)
      .arg("center", center)
      .arg("radius", radius)
      .arg("start", start)
      .arg("end", end)
      .answer();
}
ProError sectionAddCoord(ProSection section, const vectorC2d<double>& point, int32_t&) {
  return seamCallC("sectionAddCoord").handle("section", section).arg("point", point).answer();
}

// The feature record is copied, so the object doesn't depend on the caller's pointer afterwards;
// with a null pointer the member keeps its initial state. No answer is taken, so one queued under
// SketchSectionC would stay pending.
SketchSectionC::SketchSectionC(ProMdl model, const ProFeature* feature) : model_(model) {
  if (feature) feature_ = *feature;
  seamCallC("SketchSectionC").arg("model", model).arg("feature", feature);
}
// The scripted object holds no tree of the toolkit's.
SketchSectionC::~SketchSectionC() = default;
// The methods of the object enforce no order among themselves: each answers from its own queue,
// even if BeginInit was not called or failed. A test checks the order through the record.
ProError SketchSectionC::BeginInit() { return seamCallC("SketchSectionC::BeginInit").answer(); }
ProError SketchSectionC::SetReferences(ProCsys refCsys, ProSurface dirPlane, ProSurface refPlane) {
  return seamCallC("SketchSectionC::SetReferences")
      .handle("refCsys", refCsys)
      .handle("dirPlane", dirPlane)
      .handle("refPlane", refPlane)
      .answer();
}
// Recorded under the class-qualified name, so its queue is separate from that of the free function
// sectionAddCoord. The points of all section objects share this queue.
ProError SketchSectionC::addCoord(const vectorC2d<double>& point) {
  return seamCallC("SketchSectionC::addCoord").arg("point", point).answer();
}
ProError SketchSectionC::addSectionLine(const vectorC2d<double>& p1, const vectorC2d<double>& p2) {
  return seamCallC("SketchSectionC::addSectionLine").arg("p1", p1).arg("p2", p2).answer();
}
ProError SketchSectionC::addSectionCircle(const vectorC2d<double>& center, double radius) {
  return seamCallC("SketchSectionC::addSectionCircle").arg("center", center).arg("radius", radius).answer();
}
ProError SketchSectionC::addSectionArc(const vectorC2d<double>& position, double radius, double start,
                                       double end) {
  return seamCallC("SketchSectionC::addSectionArc")
      .arg("position", position)
      .arg("radius", radius)
      .arg("start", start)
      .arg("end", end)
      .answer();
}
// Takes its own feature argument, recorded as given and not compared with the one from the
// constructor. The accuracies are recorded in the order default, minimum, maximum.
ProError SketchSectionC::EndInit(const ProFeature* sketchFeature, double defaultAccuracy, double minAccuracy,
                                 double maxAccuracy) {
  return seamCallC("SketchSectionC::EndInit")
      .arg("sketchFeature", sketchFeature)
      .arg("defaultAccuracy", defaultAccuracy)
      .arg("minAccuracy", minAccuracy)
      .arg("maxAccuracy", maxAccuracy)
      .answer();
}

// No file is written, even on a status of 0, so code that goes on to open the file must get it
// from the test.
ProError ProENativeCheckin::WriteModelShellDocFile(ProMdl model, const mzComStringC& fileName) {
  return seamCallC("ProENativeCheckin::WriteModelShellDocFile")
      .arg("model", model)
      .arg("fileName", fileName)
      .answer();
}
ProError ProENativeCheckin::WriteUdfShellDocFile(const mzComStringC& udfPath, const mzComStringC& udfInstName,
                                                 const mzComStringC& fileName, ProGroup* pGroupFor3) {
  // The group is read when the call is recorded: type, id and owner. A caller that passes one must
  // have set these fields beforehand, a null owner included. The cast settles on the item form of
  // arg, and a queued feature is not written back to the group.
  return seamCallC("ProENativeCheckin::WriteUdfShellDocFile")
      .arg("udfPath", udfPath)
      .arg("udfInstName", udfInstName)
      .arg("fileName", fileName)
      .arg("pGroupFor3", static_cast<const ProModelitem*>(pGroupFor3))
      .answer();
}
