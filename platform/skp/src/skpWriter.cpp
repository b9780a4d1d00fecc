// The SketchUp writer library's stand-in: an application per GetSkpApplication call, whose
// document holds one model (skptext::modelS) that its objects edit and saveAs writes as text.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calljournal/callJournal.h"
#include "skp/SkpWriter.h"
#include "skp/skpWriterControl.h"
#include "skp/text/skpText.h"
#include "textcodec/utf8.h"

// Keeps a whole drawing in memory as one skptext::modelS and lets the writer's interfaces edit it,
// with no drawing program behind them. An application creates its document on first request, and
// the model, containers, groups and materials reached from it share that modelS through a
// shared_ptr, so it lives until the last of them is released. Their operations, apart from
// reference counting and queryInterface, run through journaled, which may answer with an injected
// failure instead. Operations that yield an object therefore empty their out parameter first. The
// journal, its failures and the count of live objects are shared by all applications.
#define SKP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace atlast::sketchup;

// ---- journal and injected failures

calljournal::callJournalT<SkpResult>& journal() {
  // Built on first use and shared by every application, so the numbering of calls runs across all
  // objects.
  static calljournal::callJournalT<SkpResult> j;
  return j;
}

// Raised and lowered by the constructor and destructor of objectT, so it reaches 0 only when the
// objects of all applications are gone.
std::atomic<int64_t> liveCount{0};

// Runs body unless the call is to fail, and journals the call with its result.
SkpResult journaled(const char* operation, const std::string& arguments,
                    const std::function<SkpResult()>& body) {
  // An injected failure skips body, so effects that a failed call must not have belong inside it,
  // and whatever must happen regardless, such as emptying an out parameter, goes before the call
  // to journaled.
  return journal().run(operation, arguments, [&](std::string&) { return body(); });
}

// Returns false only for null and then leaves out untouched; an empty text succeeds and clears
// out.
bool utf8Of(const wchar_t* text, std::string& out) {
  if (!text) return false;
  out.clear();
  textcodec::utf8::appendEncoded(out, text, std::wcslen(text));
  return true;
}

// A null pointer gives the bare word null, while the text null comes out in quotes, so the two
// differ in the journal.
std::string quotedArgument(const wchar_t* text) {
  std::string utf8;
  if (!utf8Of(text, utf8)) return "null";
  std::string out = "\"";
  // Going byte by byte is enough, because no byte of a multibyte UTF-8 sequence equals a quote or
  // a backslash.
  for (const char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// ---- objects

template <class Interface>
class objectT : public Interface {
 public:
  objectT() { ++liveCount; }
  ~objectT() override { --liveCount; }
  objectT(const objectT&) = delete;
  objectT& operator=(const objectT&) = delete;

  // Relaxed order suffices here, since taking a further reference publishes no data to other
  // threads.
  void addReference() override { references_.fetch_add(1, std::memory_order_relaxed); }
  void release() override {
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference. The acquire-release order makes earlier writes of other threads visible before
    // the object is deleted.
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  void* queryInterface(InterfaceKind kind) override {
    // Casts to Interface* before the pointer becomes void*, so a caller must cast it back to that
    // same type. No reference is added for the returned pointer.
    return kind == Interface::kind ? static_cast<Interface*>(this) : nullptr;
  }

 private:
  // Starts at 0, so a new object belongs to nobody until a SmartPtr takes it; yield does that at
  // once.
  std::atomic<int64_t> references_{0};
};

using modelDataT = std::shared_ptr<skptext::modelS>;

// Hands a new object to out (which then holds its only reference).
template <class I, class Object>
SkpResult yield(SmartPtr<I>& out, Object* object) {
  out.reset(object);
  return SKP_OK;
}

// Points straight at its record in the model. The record sits behind a unique_ptr, so its address
// stays good when the material list grows, and model_ keeps the list alive.
class materialC : public objectT<ISketchUpMaterial> {
 public:
  materialC(modelDataT model, skptext::materialS* material) : model_(std::move(model)), material_(material) {}

  SkpResult setColor(int32_t red, int32_t green, int32_t blue, int32_t transparency) override {
    return journaled("ISketchUpMaterial::setColor",
                     std::to_string(red) + ", " + std::to_string(green) + ", " + std::to_string(blue) + ", " +
                         std::to_string(transparency),
                     [&] {
                       // All four values are checked before the first is stored, so (0, 0, 256, 0)
                       // leaves the whole old colour in place.
                       for (const int32_t c : {red, green, blue, transparency}) {
                         if (c < 0 || c > 255) return SKP_E_INVALID_ARGUMENT;
                       }
                       material_->red = red;
                       material_->green = green;
                       material_->blue = blue;
                       material_->transparency = transparency;
                       return SKP_OK;
                     });
  }

  // Serves as the model's identity: containerC compares this address with its own to recognise
  // foreign materials.
  const skptext::modelS* model() const { return model_.get(); }
  const std::string& name() const { return material_->name; }

 private:
  modelDataT model_;
  skptext::materialS* material_;
};

class materialsC : public objectT<ISketchUpMaterials> {
 public:
  explicit materialsC(modelDataT model) : model_(std::move(model)) {}

  SkpResult addMaterial(SmartPtr<ISketchUpMaterial>& material, const wchar_t* name) override {
    material.reset();
    return journaled("ISketchUpMaterials::addMaterial", quotedArgument(name), [&] {
      std::string base;
      if (!utf8Of(name, base)) return SKP_E_INVALID_ARGUMENT;
      auto made = std::make_unique<skptext::materialS>();
      // Faces refer to materials by name, so names must stay distinct within a model: a second
      // "paint" is stored as "paint#1".
      made->name = model_->freeMaterialName(base);
      // The address has to be taken before the move empties made.
      skptext::materialS* raw = made.get();
      model_->materials.push_back(std::move(made));
      return yield(material, new materialC(model_, raw));
    });
  }

 private:
  modelDataT model_;
};

class groupC;

// Serves both the top level of a model and the inside of a group; depth_ counts the groups around
// its entities, 0 at the top level.
class containerC : public objectT<ISketchUpEntityContainer> {
 public:
  containerC(modelDataT model, skptext::entitiesS* entities, int32_t depth)
      : model_(std::move(model)), entities_(entities), depth_(depth) {}

  SkpResult addGroup(SmartPtr<ISketchUpGroup>& group) override;
  SkpResult addFaces(const double* points, int32_t pointCount, const FaceDescriptor* faces, int32_t faceCount,
                     int32_t options) override {
    return journaled("ISketchUpEntityContainer::addFaces",
                     "points " + std::to_string(pointCount) + ", faces " + std::to_string(faceCount) + ", " +
                         std::to_string(options),
                     [&] { return add(points, pointCount, faces, faceCount, options); });
  }

 private:
  // The name of the face's front material, or false when the library does not take it.
  SkpResult materialName(const MaterialDescriptor* descriptor, std::string& name) const {
    name.clear();
    // A missing descriptor and one without a material both mean an unpainted face, which is stored
    // with an empty front name.
    if (!descriptor || !descriptor->material.object()) return SKP_OK;
    auto* material = static_cast<ISketchUpMaterial*>(
        descriptor->material.object()->queryInterface(InterfaceKind::material));
    // Every ISketchUpMaterial is one of this library's.
    auto* own = static_cast<materialC*>(material);
    // An object of another kind arrives here as null. A material of another model is refused
    // because its name could match a different material in this one.
    if (!own || own->model() != model_.get()) return SKP_E_FOREIGN_OBJECT;
    name = own->name();
    return SKP_OK;
  }

  SkpResult add(const double* points, int32_t pointCount, const FaceDescriptor* faces, int32_t faceCount,
                int32_t options) {
    // Null arrays are accepted as long as their count is 0.
    if (options != 0 || pointCount < 0 || faceCount < 0 || (pointCount > 0 && !points) ||
        (faceCount > 0 && !faces))
      return SKP_E_INVALID_ARGUMENT;
    // Faces are gathered here and join the model only after the last one has passed, so a bad
    // second face also keeps the first one out.
    std::vector<skptext::faceS> made(static_cast<size_t>(faceCount));
    for (int32_t f = 0; f < faceCount; ++f) {
      const FaceDescriptor& in = faces[f];
      const FaceLoop* loop = in.outerLoop;
      if (!loop) return SKP_E_INVALID_ARGUMENT;
      // This test comes before the one for missing indices, so a loop of four vertices without
      // indices reports SKP_E_NOT_A_TRIANGLE. A non-null innerLoops is refused even with a count
      // of 0.
      if (loop->vertexCount != 3 || in.innerLoopCount != 0 || in.innerLoops) return SKP_E_NOT_A_TRIANGLE;
      if (!loop->vertexIndices) return SKP_E_INVALID_ARGUMENT;
      skptext::faceS& face = made[static_cast<size_t>(f)];
      for (int32_t k = 0; k < 3; ++k) {
        const uint32_t index = loop->vertexIndices[k];
        // The cast keeps its value because pointCount was found not to be negative above. With 3
        // points, index 2 passes and index 3 is refused.
        if (index >= static_cast<uint32_t>(pointCount)) return SKP_E_INDEX_OUT_OF_RANGE;
        // Points lie as consecutive x, y, z, so index 2 starts at element 6.
        const double* p = points + 3 * static_cast<size_t>(index);
        face.vertices[k] = {p[0], p[1], p[2]};
        const EdgeDescriptor e = loop->edges ? loop->edges->at(k) : EdgeDescriptor();
        // The three flags must be 0 or 1; the tag is stored unchecked.
        if (e.soft > 1 || e.smooth > 1 || e.hidden > 1) return SKP_E_INVALID_ARGUMENT;
        face.edges[k] = {e.soft, e.smooth, e.hidden, e.tag};
      }
      // A back descriptor that holds no material passes.
      if (in.backMaterial && in.backMaterial->material.object()) return SKP_E_INVALID_ARGUMENT;
      if (const SkpResult r = materialName(in.frontMaterial, face.front); r != SKP_OK) return r;
    }
    entities_->faces.insert(entities_->faces.end(), std::make_move_iterator(made.begin()),
                            std::make_move_iterator(made.end()));
    return SKP_OK;
  }

  modelDataT model_;
  skptext::entitiesS* entities_;
  int32_t depth_;
};

class groupC : public objectT<ISketchUpGroup> {
 public:
  groupC(modelDataT model, skptext::groupS* group, int32_t depth)
      : model_(std::move(model)), group_(group), depth_(depth) {}

  SkpResult setName(const wchar_t* name) override {
    // On null the group keeps the name it had, since utf8Of does not touch it.
    return journaled("ISketchUpGroup::setName", quotedArgument(name),
                     [&] { return utf8Of(name, group_->name) ? SKP_OK : SKP_E_INVALID_ARGUMENT; });
  }
  SkpResult getEntities(SmartPtr<ISketchUpEntityContainer>& entities) override {
    entities.reset();
    return journaled("ISketchUpGroup::getEntities", "",
                     [&] { return yield(entities, new containerC(model_, &group_->entities, depth_)); });
  }

 private:
  modelDataT model_;
  skptext::groupS* group_;
  int32_t depth_;
};

// Defined after groupC because it constructs one.
SkpResult containerC::addGroup(SmartPtr<ISketchUpGroup>& group) {
  group.reset();
  return journaled("ISketchUpEntityContainer::addGroup", "", [&] {
    // A group made at depth 0 gets depth 1, so the deepest group accepted has a depth_ of exactly
    // skpMaxGroupDepth.
    if (depth_ >= skpMaxGroupDepth) return SKP_E_TOO_DEEP;
    entities_->groups.push_back(std::make_unique<skptext::groupS>());
    return yield(group, new groupC(model_, entities_->groups.back().get(), depth_ + 1));
  });
}

class modelC : public objectT<ISketchUpModel> {
 public:
  explicit modelC(modelDataT model) : model_(std::move(model)) {}

  SkpResult getEntities(SmartPtr<ISketchUpEntityContainer>& entities) override {
    entities.reset();
    return journaled("ISketchUpModel::getEntities", "",
                     [&] { return yield(entities, new containerC(model_, &model_->entities, 0)); });
  }
  SkpResult getMaterials(SmartPtr<ISketchUpMaterials>& materials) override {
    materials.reset();
    return journaled("ISketchUpModel::getMaterials", "",
                     [&] { return yield(materials, new materialsC(model_)); });
  }

 private:
  modelDataT model_;
};

class documentC : public objectT<ISketchUpDocument> {
 public:
  documentC() : model_(std::make_shared<skptext::modelS>()) {}

  SkpResult getModel(SmartPtr<ISketchUpModel>& model) override {
    model.reset();
    return journaled("ISketchUpDocument::getModel", "", [&] { return yield(model, new modelC(model_)); });
  }
  // Starting and committing leave only journal lines: edits reach the model at once, whether or
  // not an operation was started.
  SkpResult startOperation(const wchar_t* name) override {
    return journaled("ISketchUpDocument::startOperation", quotedArgument(name),
                     [&] { return name ? SKP_OK : SKP_E_INVALID_ARGUMENT; });
  }
  SkpResult commitOperation() override {
    return journaled("ISketchUpDocument::commitOperation", "", [] { return SKP_OK; });
  }
  SkpResult saveAs(const wchar_t* path, int32_t version) override {
    return journaled("ISketchUpDocument::saveAs", quotedArgument(path) + ", " + std::to_string(version), [&] {
      std::string local;
      // Version -1 leaves the choice to the library, which then writes skpFileVersion, the only
      // other value accepted.
      if (!utf8Of(path, local) || local.empty() || (version != -1 && version != skpFileVersion))
        return SKP_E_INVALID_ARGUMENT;
      model_->version = skpFileVersion;
      const std::string text = skptext::writeModel(*model_);
      std::ofstream file(local, std::ios::binary | std::ios::trunc);
      if (!file) return SKP_E_WRITE_FAILED;
      file.write(text.data(), static_cast<std::streamsize>(text.size()));
      // Buffered bytes may reach the disk only on closing, so the stream is tested after it, and a
      // partly written file is removed.
      file.close();
      if (!file) {
        std::remove(local.c_str());
        return SKP_E_WRITE_FAILED;
      }
      return SKP_OK;
    });
  }

 private:
  modelDataT model_;
};

class applicationC : public objectT<ISketchUpApplication> {
 public:
  SkpResult getActiveDocument(SmartPtr<ISketchUpDocument>& document) override {
    document.reset();
    return journaled("ISketchUpApplication::getActiveDocument", "", [&] {
      // Later calls return this same document, which outlives the application while a caller holds
      // a reference.
      if (!document_.object()) document_.reset(new documentC());
      document = document_;
      return SKP_OK;
    });
  }

 private:
  SmartPtr<ISketchUpDocument> document_;
};

// ---- control table

size_t controlJournalSize() { return journal().size(); }

bool controlJournalLine(size_t index, char* buffer, size_t size) {
  return journal().copyLine(index, buffer, size);
}

void controlClearJournal() { journal().clear(); }

void controlFailOperation(const char* operation) {
  if (operation) journal().failOperation(operation, SKP_E_INJECTED);
}

void controlFailCall(uint64_t n) { journal().failCall(n, SKP_E_INJECTED); }

void controlClearFailures() { journal().clearFailures(); }

int64_t controlLiveObjects() { return liveCount.load(); }

// Filled by position, so the order must match the fields of skpWriterControlS.
const skpWriterControlS controlTable = {controlJournalSize,   controlJournalLine, controlClearJournal,
                                        controlFailOperation, controlFailCall,    controlClearFailures,
                                        controlLiveObjects};

}  // namespace

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
// C linkage keeps the name plain for dlsym. The result code is dropped, so a caller sees an
// injected failure only as an empty pointer.
SKP_EXPORT SmartPtr<ISketchUpApplication> GetSkpApplication() {
  SmartPtr<ISketchUpApplication> application;
  (void)journaled("GetSkpApplication", "", [&] { return yield(application, new applicationC()); });
  return application;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

SKP_EXPORT const skpWriterControlS* SkpWriterControl() { return &controlTable; }
