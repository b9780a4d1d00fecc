// Assemblies: component placements and the transformations of component paths.
#include "cad/proe/proeStandin.h"

namespace proe {

bool placementOfPath(const selectionS& selection, cadauto::frameS& out) {
  out = {};
  return !selection.hasPath || selection.path.table_num == 0;
}

}  // namespace proe
