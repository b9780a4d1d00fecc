// The CAD side of the catalog's placement assistant. A CAD link derives its manager from
// cadPlacementManagerC, registers its strategies (cadPlacementStrategyC) and hands the manager the
// neutral 3D document the user chose; the manager registers the document's placements with the
// host's placement manager object (the handle, which the host hands over through the script
// method "SetHandle") and either opens the host's assistant dialog ("Run") or, with the dialog
// switched off, executes the first strategy on the first placement at once.
//
// Operations answer a status, 0 for success. Calls on the handle fail quietly: without a handle
// or when the host fails, out values get the conversion of an empty result and the status stays
// 0. The manager is used on the thread that created it; the proxy base carries script calls from
// other threads over to it.
#pragma once

#include <cstdint>

#include "QuilCadXchg/placement/cadPlacement.h"
#include "QuilCadXchg/placement/cadPlacementStrategy.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/pageMem.h"

namespace QuilCadXchg {

// The negative parts of a document (views on its nodes).
using cadNegativePartListT = pageMemC<m3dPartC, 8>;

// A component path as positions, one per assembly level.
using cadComponentPathT = pageMemC<int32_t, 8>;

// Status of the strategy operations given no strategy.
inline constexpr unsigned cadPlacementNoStrategy = 256;

class cadPlacementManagerC : public proxyObjectC {
 public:
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  cadPlacementManagerC() = default;
  ~cadPlacementManagerC() override = default;

  // Virtual operations in slot order.
  // Starts a placement of document: the host's placements are cleared, the document's placements
  // registered, then the dialog opened or strategy 0 executed on placement 0.
  [[nodiscard]] virtual unsigned Place(const m3dDocumentC& document);
  // As Place; with the dialog the host gets the server object ("SetServer") before "Run".
  [[nodiscard]] virtual unsigned PlaceWithServer(const mzIDispatchC& server, const m3dDocumentC& document);
  // Back to idle: the document is dropped, the host's placements cleared and "EndRun" sent.
  [[nodiscard]] virtual unsigned EndPlace();
  [[nodiscard]] virtual unsigned LockUI();
  [[nodiscard]] virtual unsigned UnlockUI();
  // Whether the global option "PL_DisplayDialog" of the application name switches the dialog on
  // (anything but "0", also when it is not set).
  [[nodiscard]] virtual unsigned getDisplayDialogOption(const mzComStringC& applicationName, bool& pResult);
  // Whether the negative-part list of the last collection of placements is not empty.
  [[nodiscard]] virtual unsigned HasModelNegativeParts(bool& pResult);
  // pResults becomes a copy of that list.
  [[nodiscard]] virtual unsigned getModelNegativeParts(cadNegativePartListT& pResults);
  // The host reports that its dialog closed: the document is dropped and the manager is idle.
  [[nodiscard]] virtual unsigned OnDialogClosed();
  // Appends to pResults, level by level from document, the position of the member the placement's
  // path entry names counted without the negative parts before it (a member holding no part always
  // counts), descending into that member. 1 when memory runs out (the levels appended before
  // stay).
  [[nodiscard]] virtual unsigned translateComponentPath(const m3dDocumentC& document,
                                                        const cadPlacementC& placement,
                                                        cadComponentPathT& pResults);

  // Reads the global options "PL_DisplayDialog" and "PL_PlacementPartDisplayName" (section
  // "Placement") and, while no handle is set, asks the host's menu call-back service to start
  // its placement assistant; 1 when that service is missing (the display name is then not read).
  [[nodiscard]] unsigned InternalInitialize();
  [[nodiscard]] unsigned InternalDeinitialize();

  // The script method "SetHandle": the host's placement manager object becomes the handle (the
  // previous one is released). Answers 1.
  int32_t SetHandle(const mzIDispatchC& object);
  // The script method "OnDialogClosed": 1, or the script error of a nonzero status.
  int32_t scriptOnDialogClosed();

  // Forwarders to the handle. The strategy ones answer cadPlacementNoStrategy for a null strategy
  // and call nothing.
  [[nodiscard]] unsigned RegisterStrategy(cadPlacementStrategyC* strategy);
  [[nodiscard]] unsigned UnregisterStrategy(cadPlacementStrategyC* strategy);
  [[nodiscard]] unsigned GetCountStrategies(int32_t& pOutResult);
  // The strategy the host holds at nr, with one reference the caller releases; null when the host
  // answers none or an object that is no strategy of this library.
  [[nodiscard]] unsigned GetStrategy(int32_t nr, cadPlacementStrategyC*& pOutStrategy);
  [[nodiscard]] unsigned GetCountPlacements(int32_t& pOutResult);
  [[nodiscard]] unsigned GetPlacement(int32_t nr, cadPlacementC& ppOutResult);
  [[nodiscard]] unsigned IsPlacementSupported(const cadPlacementC& placement, bool& pOutResult);
  [[nodiscard]] unsigned AddPlacement(const cadPlacementC& placement);
  [[nodiscard]] unsigned ClearPlacements();
  [[nodiscard]] unsigned CreatePlacementParameter(const mzComStringC& name, const mzComStringC& type,
                                                  const mzComVariantC& value,
                                                  cadPlacementParameterC& pOutResult);
  [[nodiscard]] unsigned CreatePlacement(const mzComStringC& name, const mzComStringC& displayName,
                                         const mzComStringC& type, cadPlacementC& pOutResult);
  [[nodiscard]] unsigned CreatePlacementWithMIdent(const mzComStringC& name, const mzComStringC& displayName,
                                                   const mzComStringC& type, const mzComStringC& mident,
                                                   cadPlacementC& pOutResult);
  [[nodiscard]] unsigned CreatePlacementWithPreview(const mzComStringC& name, const mzComStringC& displayName,
                                                    const mzComStringC& type, const mzComStringC& preview,
                                                    cadPlacementC& pOutResult);
  [[nodiscard]] unsigned CreatePlacementWithPreviewAndMIdent(
      const mzComStringC& name, const mzComStringC& displayName, const mzComStringC& type,
      const mzComStringC& preview, const mzComStringC& mident, cadPlacementC& pOutResult);
  [[nodiscard]] unsigned SetAllowAutoRepeat(int32_t value);
  // The host's flag; 0 when its answer is no integer flag.
  [[nodiscard]] unsigned GetAllowAutoRepeat(int32_t& pOutValue);
  // Sends "OnPlacementFinished".
  [[nodiscard]] unsigned NotifyPlacementFinished(int32_t succeeded);

  // Collects the placements of document and registers the supported ones with the host; the
  // manual placement ("Manuell") comes last. 1 when memory runs out: before the walk nothing is
  // registered, during it the placements found until then and the manual one.
  [[nodiscard]] unsigned CreatePlacements(const m3dDocumentC& document);
  // The recursive steps: position places the document in the top document's world, pathData is
  // the component path so far (every step leaves it as it found it). A part's and an assembly's
  // classification "zkt" (in "PARTATTR" / "ASMATTR") gives the placements of the document itself;
  // an assembly then walks its members, the member's matrix applied first, then position. 1 when
  // memory runs out, which ends the walk.
  [[nodiscard]] unsigned CreatePlacements(const matrixC4x4<double>& position, const m3dPartC& part,
                                          cadComponentPathT& pathData);
  [[nodiscard]] unsigned CreatePlacements(const matrixC4x4<double>& position, const m3dAsmC& asmb,
                                          cadComponentPathT& pathData);
  // One point-axis placement for every class of place whose own "CLASSID" is "ZKT_CP_PLACE_PA",
  // registered when the host supports it.
  [[nodiscard]] unsigned CreatePlacements(const matrixC4x4<double>& position, const m3dDocumentC& document,
                                          const mDocClassifyInfoC& place, const cadComponentPathT& pathData);

  // The document the placement's component path leads to from the held document: each entry is a
  // position among the members of the assembly reached so far, counted from 0, negative parts
  // counted unless the negative-part mode is 1. An empty path gives the held document; an entry
  // that names no member gives an empty document.
  [[nodiscard]] unsigned resolveComponentPath(const cadPlacementC& placement, m3dDocumentC& pOutResult);

  // Whether document is a negative part ("MTYP" "NEG") or holds one below it: a document that is no
  // assembly answers for itself; an assembly asks its members' documents in order until one
  // answers true, and leaves pResult as it was without members.
  [[nodiscard]] unsigned InternalHasModelNegativeParts(const m3dDocumentC& document, bool& pResult);
  // Appends every negative part of document and below it, in member order, to pResults; 1 when
  // memory runs out.
  [[nodiscard]] unsigned InternalGetModelNegativeParts(const m3dDocumentC& document,
                                                       cadNegativePartListT& pResults);

  // One point-axis placement from a classification record of class "ZKT_CP_PLACE_PA": the
  // connection point named after the last "," of the record's "ZKT_3DID001", its axis
  // "ZKT_CP_PLACE_AXIS_NAME" and direction "ZKT_CP_PLACE_AXIS_DIR"; the six parameters (the point's
  // matrix in its part and in the world, where position places the document) and the component
  // path go with it. 1, creating nothing, when one of the three variables is missing or empty.
  [[nodiscard]] unsigned CreatePointAxisPlacement(const matrixC4x4<double>& position,
                                                  const m3dDocumentC& document,
                                                  const mDocClassifyIdInfoC& place,
                                                  const cadComponentPathT& pathData,
                                                  cadPlacementC& pOutResult);

  // The offset along the placement's connection axis that keeps the negative parts of the last
  // collection of placements clear of the connection point, in the target unit: 0 without
  // negative parts. The placement's parameters "UnitBase", "ConnectionPointPositionInWorld" (a
  // matrix value), "DirectionName" ("X", "Y" or "Z") and "DirectionNegative" are read. 1, with
  // pOutResult unchanged, for a targetUnitFactor of 0 when negative parts are there.
  [[nodiscard]] unsigned CalculatePartConnectionPlacementOffset(const cadPlacementC& placement,
                                                                double targetUnitFactor, double& pOutResult);

  // The placement matrix of object relative to the member the placement's component path leads to
  // (resolveComponentPath): object's own matrix, then the inverse of that member's matrix (the
  // identity for no member), then matrix, then the inverse of second; the positions of object and
  // member are taken times factor / the held document's "UNITBASE", the result's times
  // targetFactor / factor. pOutIsTarget tells whether that member's document is object's. 1, with
  // the outputs unchanged, for a zero factor or "UNITBASE".
  [[nodiscard]] unsigned calculateRelativePlacement(const m3dGeomOpBaseC& object,
                                                    const cadPlacementC& placement,
                                                    const matrixC4x4<double>& matrix, double factor,
                                                    const matrixC4x4<double>& second, double targetFactor,
                                                    matrixC4x4<double>& pOutResult, bool& pOutIsTarget);

  // A view of the document being placed (empty when no placement runs).
  m3dDocumentC GetM3dDocument() const { return document_; }
  bool isRunning() const { return running_; }
  bool getDisplayDialog() const { return displayDialog_; }
  [[nodiscard]] unsigned getNegativePartMode(int32_t& mode) const;
  [[nodiscard]] unsigned setNegativePartMode(int32_t mode);
  [[nodiscard]] unsigned getPlacementPartDisplayName(mzComStringC& name) const;
  [[nodiscard]] unsigned setPlacementPartDisplayName(const mzComStringC& name);

 private:
  // Place and PlaceWithServer (server null: no "SetServer").
  unsigned placeDocument(const mzIDispatchC* server, const m3dDocumentC& document);
  // The strategy's dispatch sent as the one argument of the method (cadPlacementNoStrategy for a
  // null strategy).
  unsigned sendStrategy(const char* method, cadPlacementStrategyC* strategy);
  // The point-axis placements of document from its classification text (the "zkt" classification).
  unsigned createClassified(const matrixC4x4<double>& position, const m3dDocumentC& document,
                            const mzComStringC& classification, const cadComponentPathT& pathData);
  // A placement made by the creating method with the texts.
  template <class... Texts>
  cadPlacementC createWith(const char* method, const Texts&... texts);

  m3dDocumentC document_;
  mzIDispatchC handle_;
  bool running_ = false;
  cadNegativePartListT negativeParts_;
  bool displayDialog_ = false;
  int32_t negativePartMode_ = 0;
  mzComStringC placementPartDisplayName_;
};

}  // namespace QuilCadXchg
