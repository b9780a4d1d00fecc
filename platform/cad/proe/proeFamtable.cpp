// Family tables (TOOLKIT.md, "Family tables"). Model files hold no table yet: a solid's table is
// empty, its visits visit nothing, and no model is an instance of another.
#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitFamtable.h"

namespace proe {

namespace {

proMdlS* liveSolidOf(ProMdl handle) {
  proMdlS* model = standinC::get().live(handle);
  return model && (model->type == PRO_MDL_PART || model->type == PRO_MDL_ASSEMBLY) ? model : nullptr;
}

std::string tableText(const ProFamtable* table) {
  return table ? standinC::get().model(table->owner) : "null";
}

}  // namespace

}  // namespace proe

using proe::standinC;

ProError ProFamtableInit(ProMdl model, ProFamtable* p_table) {
  standinC& standin = standinC::get();
  return standin.call("ProFamtableInit", standin.model(model), [&](std::string&) -> ProError {
    if (!proe::liveSolidOf(model) || !p_table) return PRO_TK_BAD_INPUTS;
    p_table->owner = model;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProFamtableItemVisit(ProFamtable* table, ProFamtableItemAction action, ProFamtableItemFilter,
                              ProAppData) {
  standinC& standin = standinC::get();
  return standin.call("ProFamtableItemVisit", proe::tableText(table), [&](std::string&) -> ProError {
    if (!table || !proe::liveSolidOf(table->owner) || !action) return PRO_TK_BAD_INPUTS;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProFamtableInstanceVisit(ProFamtable* table, ProFamtableInstanceAction action,
                                  ProFamtableInstanceFilter, ProAppData) {
  standinC& standin = standinC::get();
  return standin.call("ProFamtableInstanceVisit", proe::tableText(table), [&](std::string&) -> ProError {
    if (!table || !proe::liveSolidOf(table->owner) || !action) return PRO_TK_BAD_INPUTS;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProFaminstanceValueGet(ProFaminstance* instance, ProFamtableItem*, ProParamvalue*) {
  standinC& standin = standinC::get();
  return standin.call("ProFaminstanceValueGet", instance ? standin.text(instance->name) : "null",
                      [&](std::string&) -> ProError { return PRO_TK_BAD_INPUTS; });
}

ProError ProFaminstanceRetrieve(ProFaminstance* instance, ProMdl*) {
  standinC& standin = standinC::get();
  return standin.call("ProFaminstanceRetrieve", instance ? standin.text(instance->name) : "null",
                      [&](std::string&) -> ProError { return PRO_TK_BAD_INPUTS; });
}

ProError ProFaminstanceGenericGet(ProMdl model, ProBoolean immediate, ProMdl* p_generic) {
  standinC& standin = standinC::get();
  return standin.call("ProFaminstanceGenericGet", standin.model(model) + ", " + std::to_string(immediate),
                      [&](std::string&) -> ProError {
                        if (!proe::liveSolidOf(model) || !p_generic) return PRO_TK_BAD_INPUTS;
                        return PRO_TK_E_NOT_FOUND;
                      });
}
