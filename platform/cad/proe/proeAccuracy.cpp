// The accuracy of parts and assemblies: its type and value, written back as set and kept in the
// model file once set (ACCURACY in proeSolidFile.cpp).
#include "cad/proe/proeStandin.h"

namespace {

using proe::standinC;

// Null for a handle that is not live and for a model that is neither part nor assembly, so both
// callers need a single check.
proMdlS* solidModel(ProSolid solid) {
  proMdlS* model = standinC::get().live(solid);
  return model && (model->type == PRO_MDL_PART || model->type == PRO_MDL_ASSEMBLY) ? model : nullptr;
}

}  // namespace

ProError ProSolidAccuracyGet(ProSolid solid, ProAccuracyType* p_type, double* p_value) {
  standinC& standin = standinC::get();
  return standin.call("ProSolidAccuracyGet", standin.model(solid), [&](std::string& outputs) -> ProError {
    const proMdlS* model = solidModel(solid);
    if (!model || !p_type || !p_value) return PRO_TK_BAD_INPUTS;
    *p_type = model->solid.accuracy.type;
    *p_value = model->solid.accuracy.value;
    // The outputs are written only after both results are set, so a refused call leaves this text
    // empty.
    outputs = "-> " + std::to_string(*p_type) + " " + proe::numberText(*p_value);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSolidAccuracySet(ProSolid solid, ProAccuracyType type, double value) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProSolidAccuracySet",
      standin.model(solid) + ", " + std::to_string(type) + ", " + proe::numberText(value),
      [&](std::string&) -> ProError {
        proMdlS* model = solidModel(solid);
        // Written as !(value > 0) rather than value <= 0 so that NaN is refused along with zero
        // and negatives.
        if (!model || (type != PRO_ACCURACY_RELATIVE && type != PRO_ACCURACY_ABSOLUTE) || !(value > 0))
          return PRO_TK_BAD_INPUTS;
        // Type and value are replaced together, and the leading true marks the accuracy as set; a
        // refused call leaves the earlier accuracy whole.
        model->solid.accuracy = {true, type, value};
        return PRO_TK_NO_ERROR;
      });
}
