// The SketchUp writer library's interface: what its callers and the library itself include.
// "SkpWriter.dll" exports GetSkpApplication (the application, one per call) and SkpWriterControl
// (the control table of tests, skpWriterControl.h).
//
// Objects are reference counted (IRefCountObject) and held in SmartPtr, which adds a reference
// when it takes a pointer and releases it when it lets go. A SmartPtr<I> converts the held object
// to I by a run-time check (queryInterface) on every use: a pointer of another kind reads as
// empty. Results are SkpResult values: SKP_OK (0) or a negative failure. An operation that yields
// an object leaves its out pointer empty on failure. Wide texts are Unicode code points, NUL
// terminated; the library keeps UTF-8. One thread at a time per application.
#pragma once

#include <cstdint>
#include <utility>

namespace atlast {
namespace utils {

// Kinds of the library's interfaces, the argument of the run-time type check.
enum class InterfaceKind : int32_t {
  application = 1,
  document = 2,
  model = 3,
  entityContainer = 4,
  group = 5,
  materials = 6,
  material = 7,
};

class IRefCountObject {
 public:
  virtual void addReference() = 0;
  // Drops one reference; the object is freed with its last one.
  virtual void release() = 0;
  // The object as the interface of that kind, or null when it is none; no reference added.
  virtual void* queryInterface(InterfaceKind kind) = 0;

 protected:
  virtual ~IRefCountObject() = default;
};

// Two smart pointers are equal when they hold the same object.
struct PointerComparePolicy {
  static bool equal(const IRefCountObject* a, const IRefCountObject* b) { return a == b; }
};

template <class I, class ComparePolicy = PointerComparePolicy>
class SmartPtr {
 public:
  SmartPtr() = default;
  // Takes object, adding a reference.
  explicit SmartPtr(IRefCountObject* object) : object_(object) {
    if (object_) object_->addReference();
  }
  SmartPtr(const SmartPtr& other) : SmartPtr(other.object_) {}
  SmartPtr(SmartPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  SmartPtr& operator=(const SmartPtr& other) {
    reset(other.object_);
    return *this;
  }
  SmartPtr& operator=(SmartPtr&& other) noexcept {
    if (this != &other) {
      IRefCountObject* old = std::exchange(object_, std::exchange(other.object_, nullptr));
      if (old) old->release();
    }
    return *this;
  }
  ~SmartPtr() { reset(); }

  // Takes object (a reference added) and releases the one held before.
  void reset(IRefCountObject* object = nullptr) {
    if (object) object->addReference();
    IRefCountObject* old = std::exchange(object_, object);
    if (old) old->release();
  }
  IRefCountObject* object() const { return object_; }
  // The held object as I, or null.
  I* get() const { return object_ ? static_cast<I*>(object_->queryInterface(I::kind)) : nullptr; }
  I* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const SmartPtr& a, const SmartPtr& b) {
    return ComparePolicy::equal(a.object_, b.object_);
  }

 private:
  IRefCountObject* object_ = nullptr;
};

}  // namespace utils

namespace sketchup {

using utils::InterfaceKind;
using utils::IRefCountObject;
using utils::SmartPtr;

using SkpResult = int32_t;
inline constexpr SkpResult SKP_OK = 0;
inline constexpr SkpResult SKP_E_INVALID_ARGUMENT =
    -1;  // a null pointer, a negative count, an unknown option
inline constexpr SkpResult SKP_E_INDEX_OUT_OF_RANGE = -2;  // a vertex index outside the point array
inline constexpr SkpResult SKP_E_NOT_A_TRIANGLE = -3;      // a loop not of three vertices, or further loops
inline constexpr SkpResult SKP_E_FOREIGN_OBJECT = -4;      // a material of another model
inline constexpr SkpResult SKP_E_TOO_DEEP = -5;            // groups nested deeper than skpMaxGroupDepth
inline constexpr SkpResult SKP_E_WRITE_FAILED = -6;        // the file could not be written
inline constexpr SkpResult SKP_E_INJECTED = -100;          // a failure the control table asked for

// Groups nest at most this deep (a top-level group is at depth 1).
inline constexpr int32_t skpMaxGroupDepth = 256;
// The file version this library writes; the save call's -1 asks for it.
inline constexpr int32_t skpFileVersion = 6;

class ISketchUpMaterial;

// One edge of a loop: three flags and a tag. Flags (0 or 1): soft, smooth, hidden. An edge with
// all three 0 is a visible feature edge; soft and smooth edges blend the faces beside them.
struct EdgeDescriptor {
  uint8_t soft = 0;
  uint8_t smooth = 0;
  uint8_t hidden = 0;
  uint32_t tag = 0;
};

// The edge descriptors of one loop, edge k from vertex k to vertex k + 1 (the last back to 0).
class EdgeDescriptors {
 public:
  virtual ~EdgeDescriptors() = default;
  // The descriptor at index; an all-zero one outside the array.
  virtual EdgeDescriptor at(int32_t index) const = 0;
  virtual int32_t count() const = 0;
};

// count descriptors, all zero at construction, owned by the object.
class EdgeDescriptorVector : public EdgeDescriptors {
 public:
  explicit EdgeDescriptorVector(int32_t count)
      : count_(count > 0 ? count : 0), descriptors_(new EdgeDescriptor[count_ > 0 ? count_ : 1]()) {}
  ~EdgeDescriptorVector() override { delete[] descriptors_; }
  EdgeDescriptorVector(const EdgeDescriptorVector&) = delete;
  EdgeDescriptorVector& operator=(const EdgeDescriptorVector&) = delete;

  EdgeDescriptor at(int32_t index) const override {
    return index >= 0 && index < count_ ? descriptors_[index] : EdgeDescriptor();
  }
  int32_t count() const override { return count_; }
  EdgeDescriptor& operator[](int32_t index) { return descriptors_[index]; }

 private:
  int32_t count_;
  EdgeDescriptor* descriptors_;
};

// A loop of vertices: vertexCount indices into the point array of the add-faces call and the
// loop's edge descriptors (null: all edges zero). Filled and owned by the caller.
struct FaceLoop {
  int32_t vertexCount = 0;
  uint32_t* vertexIndices = nullptr;
  EdgeDescriptors* edges = nullptr;
};

// The material of one side of a face; an empty material paints nothing.
struct MaterialDescriptor {
  SmartPtr<ISketchUpMaterial> material;
};

// One face: its outer loop, the materials of its sides (null: none) and further loops (holes),
// which this library does not take.
struct FaceDescriptor {
  FaceLoop* outerLoop = nullptr;
  MaterialDescriptor* frontMaterial = nullptr;
  MaterialDescriptor* backMaterial = nullptr;
  FaceLoop** innerLoops = nullptr;
  int32_t innerLoopCount = 0;
};

class ISketchUpEntityContainer;
class ISketchUpGroup;
class ISketchUpMaterials;
class ISketchUpModel;
class ISketchUpDocument;

class ISketchUpApplication : public IRefCountObject {
 public:
  static constexpr InterfaceKind kind = InterfaceKind::application;
  // 1. The application's document, a new empty model.
  virtual SkpResult getActiveDocument(SmartPtr<ISketchUpDocument>& document) = 0;
};

class ISketchUpDocument : public IRefCountObject {
 public:
  static constexpr InterfaceKind kind = InterfaceKind::document;
  // 2. The document's model.
  virtual SkpResult getModel(SmartPtr<ISketchUpModel>& model) = 0;
  // 3. Opens the named edit operation that the geometry after it belongs to.
  virtual SkpResult startOperation(const wchar_t* name) = 0;
  // 12. Closes the open operation.
  virtual SkpResult commitOperation() = 0;
  // 13. Writes the model to path; version is the file version, -1 for skpFileVersion (the only
  // one known).
  virtual SkpResult saveAs(const wchar_t* path, int32_t version) = 0;
};

class ISketchUpModel : public IRefCountObject {
 public:
  static constexpr InterfaceKind kind = InterfaceKind::model;
  // 4. The top-level entities.
  virtual SkpResult getEntities(SmartPtr<ISketchUpEntityContainer>& entities) = 0;
  // 8. The model's materials.
  virtual SkpResult getMaterials(SmartPtr<ISketchUpMaterials>& materials) = 0;
};

class ISketchUpEntityContainer : public IRefCountObject {
 public:
  static constexpr InterfaceKind kind = InterfaceKind::entityContainer;
  // 5. A new group at the end of the container.
  virtual SkpResult addGroup(SmartPtr<ISketchUpGroup>& group) = 0;
  // 11. Adds faceCount faces whose loops index the pointCount points (x, y, z each) at points.
  // options must be 0. All faces or none: a face that the library refuses adds nothing.
  virtual SkpResult addFaces(const double* points, int32_t pointCount, const FaceDescriptor* faces,
                             int32_t faceCount, int32_t options) = 0;
};

class ISketchUpGroup : public IRefCountObject {
 public:
  static constexpr InterfaceKind kind = InterfaceKind::group;
  // 6. Names the group.
  virtual SkpResult setName(const wchar_t* name) = 0;
  // 7. The group's own entities.
  virtual SkpResult getEntities(SmartPtr<ISketchUpEntityContainer>& entities) = 0;
};

class ISketchUpMaterials : public IRefCountObject {
 public:
  static constexpr InterfaceKind kind = InterfaceKind::materials;
  // 9. A new material of the model named name; a name already taken gets "#" and the lowest
  // free number from 1 appended, so every call gives a material of its own.
  virtual SkpResult addMaterial(SmartPtr<ISketchUpMaterial>& material, const wchar_t* name) = 0;
};

class ISketchUpMaterial : public IRefCountObject {
 public:
  static constexpr InterfaceKind kind = InterfaceKind::material;
  // 10. The colour, each channel 0 to 255; transparency 0 is opaque, 255 clear.
  virtual SkpResult setColor(int32_t red, int32_t green, int32_t blue, int32_t transparency) = 0;
};

}  // namespace sketchup
}  // namespace atlast

// The library's entry point: a new application, or an empty pointer when it cannot make one.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {
using GetSkpApplicationF = atlast::utils::SmartPtr<atlast::sketchup::ISketchUpApplication> (*)();
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
