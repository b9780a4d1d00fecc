// The negative parts of a placed sub-assembly (tkHole.h): from the attribute slots the assembly
// builder attached to its solid, or from its neutral description; and a part's drilling.
#include "proe/tkHole.h"

#if QUIL_WILDFIRE_VERSION >= 4

#include <string>

#include "QuilCadComm/environment.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "proe/tkParameters.h"

namespace {

// The option of section "INTERFACE" of the default application's global options as text.
mzComStringC interfaceOption(const char* key, const char* defaultValue) {
  // The options are fetched on each call, so nothing is cached between reads and a changed setting
  // counts from the next call on.
  const auto options = QuilCadComm::getGlobalOptions(mzComStringC());
  return QuilCadComm::getGlobalOption(options, mzComStringC("INTERFACE"), mzComStringC(key),
                                      mzComVariantC(defaultValue))
      .toString();
}

}  // namespace

ProError ReadNegativeParts(ProMdl model, const m3dAsmC& document, pageMemC<m3dPartC, 8>& pOutParts,
                           pageMemC<matrixC4x4<double>, 8>& pOutPositions) {
  // Only the exact text "0" selects the attribute slots; the default "1" and every other value go
  // to the neutral description. The document is not used in the first case, the model not in the
  // second.
  if (interfaceOption("NegativePartMode", "1") == mzComStringC("0"))
    return ReadDrillingsFromAttributes(model, pOutParts, pOutPositions);
  return document.getNegativeParts(pOutParts, pOutPositions);
}

ProError ReadDrillingsFromAttributes(ProMdl model, pageMemC<m3dPartC, 8>& pOutParts,
                                     pageMemC<matrixC4x4<double>, 8>& pOutPositions) {
  const mzComStringC clazzName("QUIL");
  const mzComStringC partPrefix = interfaceOption("NegativePartAttributeName", "NegPart");
  const mzComStringC transformPrefix = interfaceOption("NegativePartTransformName", "NegTrans");
  // The slots are numbered from 0 without gaps. The loop has no upper bound and ends at the first
  // index that can't be read, so with slots 0, 1 and 3 present, slot 3 is never reached.
  for (int32_t nDrillings = 0;; ++nDrillings) {
    // Both lists grow by one placeholder before the read, because the reader fills the entries in
    // place. Part and position belong together by index, so the lists must stay equally long.
    if (!pOutParts.add(m3dPartC()) || !pOutPositions.add(matrixC4x4<double>::identity())) break;
    m3dPartC* part = &pOutParts[pOutParts.count() - 1];
    matrixC4x4<double>* position = &pOutPositions[pOutPositions.count() - 1];
    if (tkLoggedCall("ReadDrillingFromAttribute(model, clazzName, partPrefix, transformPrefix, nDrillings, "
                     "pOutParts.addDummy(), pOutPositions.addDummy())",
                     [&] {
                       return ReadDrillingFromAttribute(model, clazzName, partPrefix, transformPrefix,
                                                        nDrillings, part, position);
                     }) != PRO_TK_NO_ERROR)
      break;
  }
  // The entry whose reading failed goes again (and one that could not be added to both lists).
  if (pOutParts.count() > pOutPositions.count()) (void)pOutParts.remove(pOutParts.count() - 1);
  if (pOutPositions.count() > pOutParts.count()) (void)pOutPositions.remove(pOutPositions.count() - 1);
  // When the read of index 2 fails, the lists hold three entries, and dropping the last leaves the
  // results of 0 and 1.
  if (!pOutParts.isEmpty()) {
    (void)pOutParts.remove(pOutParts.count() - 1);
    (void)pOutPositions.remove(pOutPositions.count() - 1);
  }
  // Running out of slots is the normal end, so a model without any slot also gives 0, with nothing
  // added.
  return 0;
}

ProError ReadDrillingFromAttribute(ProMdl model, const mzComStringC& clazz, const mzComStringC& partPrefix,
                                   const mzComStringC& transformPrefix, int32_t index, m3dPartC* pOutPart,
                                   matrixC4x4<double>* pOutTransform) {
  return tkTraceResult(
      "ReadDrillingFromAttribute(model, clazz, partPrefix, transformPrefix, index, pOutPart, pOutTransform)",
      [&]() -> ProError {
        // The index goes into both names unpadded: with the default prefixes, index 0 reads
        // "NegPart_0" and "NegTrans_0".
        const mzComStringC number(std::to_string(index).c_str());
        const mzComStringC partName = partPrefix + mzComStringC("_") + number;
        const mzComStringC transformName = transformPrefix + mzComStringC("_") + number;
        if (tkLoggedCall("ReadExternalParameter(model, clazz, partName, pOutPart)", [&] {
              return ReadExternalParameter(model, clazz, partName, *pOutPart);
            }) != PRO_TK_NO_ERROR)
          return -23;
        // The part is already filled when this second read fails, so the outputs are only usable
        // together and only after a return of 0. The caller above drops the whole entry otherwise.
        if (tkLoggedCall("ReadExternalParameter(model, clazz, transformName, pOutTransform)", [&] {
              return ReadExternalParameter(model, clazz, transformName, *pOutTransform);
            }) != PRO_TK_NO_ERROR)
          return -23;
        return 0;
      });
}

ProError ExtractDrillingFeatureFromPart(const m3dPartC& part, m3dFeatDrillingC* drilling) {
  // The drilling is looked up among the part's items by its class key; without one, -23 comes back
  // and the caller's object stays as it was.
  const m3dFeatGenC found = part.getItems().findChild(mzComStringC(m3dFeatDrillingC::classKey));
  if (!found.isValidObj()) return -23;
  *drilling = m3dFeatDrillingC(found.getThis(), false);
  return 0;
}

#endif
