// The toolkit layer's feature lookups.

#include "proe/tkproe.h"

ProError getFeatureByName(ProMdl model, const mzComStringC& name, ProFeature* feature) {
  ProName wideName;
  StringToProName(name, wideName);
  return ProUtilFindFeatureByName(model, wideName, feature);
}
