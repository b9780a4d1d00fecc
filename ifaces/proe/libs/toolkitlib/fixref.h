// Assembly reference repair (source fixref): components that the session froze because a reference
// of one of their placement constraints no longer resolves get new references found by geometry.
//
// Search items are geometric descriptions of a model item (a plane, cylinder or cone surface, an
// axis or a coordinate system) in the coordinates of a constraint's reference assembly; a template
// made from the intact reference of a constraint is asked whether a candidate item coincides with
// it. fixRef collects the components of the current model, takes the frozen ones as defects,
// combines the candidates into solutions, ranks and tests them on the model and applies one per
// defect, on its own or as the user chooses, and writes a report.
#pragma once

#include <cstdint>
#include <utility>

#include "QuilCadComm/mzComApiPtr.h"
#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// The base of the search items: the model item and the component path of the component that holds
// it. Shared through searchItemPtrC; deleted when the last reference goes (the allocation is the
// core allocator's, mzComRefObjectC being a PMemManager).
struct searchObjectS : public mzComRefObjectC {
  ProModelitem item{};
  ProAsmcomppath path{};

  virtual ~searchObjectS() = default;
  // The kinds of model item among which a match for this item can be found.
  virtual blockListT<int32_t> itemTypes() const = 0;
  // Whether the candidate coincides with this item (this one the template).
  virtual bool matches(const searchObjectS& candidate) const = 0;

  void addRef() noexcept { incrementRef(); }
  void release() noexcept {
    if (decrementRef() == 0) delete this;
  }
};

// A counted reference to a search item (null for none).
class searchItemPtrC {
 public:
  searchItemPtrC() noexcept = default;
  explicit searchItemPtrC(searchObjectS* item) noexcept : item_(item) {
    if (item_) item_->addRef();
  }
  searchItemPtrC(const searchItemPtrC& other) noexcept : searchItemPtrC(other.item_) {}
  searchItemPtrC(searchItemPtrC&& other) noexcept : item_(std::exchange(other.item_, nullptr)) {}
  searchItemPtrC& operator=(searchItemPtrC other) noexcept {
    std::swap(item_, other.item_);
    return *this;
  }
  ~searchItemPtrC() {
    if (item_) item_->release();
  }
  searchObjectS* get() const noexcept { return item_; }
  searchObjectS* operator->() const noexcept { return item_; }
  const searchObjectS& operator*() const noexcept { return *item_; }
  explicit operator bool() const noexcept { return item_ != nullptr; }

 private:
  searchObjectS* item_ = nullptr;
};

// A plane: a point on it and its normal, and the distance along the normal at which a candidate
// must lie (the constraint's offset).
struct searchPlaneS : public searchObjectS {
  ProVector point{};
  ProVector normal{};
  double value = 0;
  blockListT<int32_t> itemTypes() const override;
  bool matches(const searchObjectS& candidate) const override;
};

// A cylinder: a point of its axis, the axis's direction and the comparison value (the template's
// constraint offset, -1 for any radius; candidates carry 0).
struct searchCylinderS : public searchObjectS {
  ProVector point{};
  ProVector axis{};
  double value = 0;
  blockListT<int32_t> itemTypes() const override;
  bool matches(const searchObjectS& candidate) const override;
};

// A cone: a point of its axis, the axis's direction and its half angle (not compared).
struct searchConeS : public searchObjectS {
  ProVector point{};
  ProVector axis{};
  double alpha = 0;
  blockListT<int32_t> itemTypes() const override;
  bool matches(const searchObjectS& candidate) const override;
};

// An axis: the first end of its line and the unit direction towards the second.
struct searchAxisS : public searchObjectS {
  ProVector point{};
  ProVector direction{};
  blockListT<int32_t> itemTypes() const override;
  bool matches(const searchObjectS& candidate) const override;
};

// A coordinate system: its frame in the reference assembly (rows x, y, z axis and origin, the
// fourth column 0, 0, 0, 1).
struct searchCSysS : public searchObjectS {
  ProMatrix frame{};
  blockListT<int32_t> itemTypes() const override;
  bool matches(const searchObjectS& candidate) const override;
};

// The search item of the model item, its geometry moved by the transformation (the matrix of the
// item's model into the reference assembly, row vectors); path and item are copied into it; the
// value is the plane's offset or the cylinder's comparison value. None for an item type or surface
// type without a search item, an item that cannot be initialised, or one whose geometry cannot be
// read whole.
searchItemPtrC createSearchItem(const ProMatrix transformation, const ProAsmcomppath& path,
                                const ProModelitem& item, double value);

// Appends to the templates the search item made from the selection (one reference of the
// constraint) by the constraint's type: 1, or 0 when the selection's model item or the constraint's
// type cannot be read.
int32_t checkSelection(const ProMatrix transformation, ProAsmcompconstraint constraint,
                       ProSelection selection, blockListT<searchItemPtrC>& templates);

// One collected component: its feature handle and its path from the top model.
struct componentRecordS {
  ProAsmcomp comp{};
  ProAsmcomppath path{};
};

// One replacement for one constraint: the constraint's index, the side replaced (0 the assembly
// reference, 1 the component reference), the new reference, its side flag and the constraint type.
struct solutionEntryS {
  int32_t group = 0;
  int32_t replaced = 0;
  searchItemPtrC target;
  ProDatumside conSide = 0;
  ProAsmcompConstrType conType = 0;
};

// Whether two component paths name the same component (owner, count and ids agree).
bool sameComponentPath(const ProAsmcomppath& a, const ProAsmcomppath& b);

// The candidates for one side of one constraint of the defective component: the templates come
// from the intact reference (the component reference when the assembly side is replaced, else the
// assembly reference); with replaced 0 the active components collected before the defect are
// searched, with 1 the defect itself. Matches are appended to entries: 0, or -1 when no template
// could be made.
int32_t searchReferenceCandidates(const componentRecordS& defect, ProAsmcompconstraint constraint,
                                  int32_t replaced, int32_t index, ProSelection asmRef, ProDatumside asmSide,
                                  ProSelection compRef, ProDatumside compSide,
                                  const blockListT<componentRecordS>& components,
                                  blockListT<solutionEntryS>& entries);

// Repairs the frozen components of the current model with the settings of section "FixRef" of
// globalOption (the application's global options) and puts the report into outputText: 1 when the
// report was written to the log file, 0 when there is no current model or the file cannot be
// opened. Called by no operation of the generator; a host binds it.
int32_t fixRef(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& globalOption, mzComStringC& outputText);
