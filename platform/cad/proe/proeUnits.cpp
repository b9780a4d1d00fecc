// Units: each unit system names its length and mass units; each unit is a scale of a reference
// unit, and the chains of references end at "in" for lengths and "lbm" for masses, which are
// their own references (TOOLKIT.md, "Units"); the test system "loop" has chains without end.
#include <cstdio>
#include <string_view>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

// A row ties a system to its units by name alone. ProUnitsystemUnitGet hands out length or mass
// without looking it up, so each must also be the name of a row in units, or ProUnitConversionGet
// answers PRO_TK_E_NOT_FOUND for it later.
struct unitSystemS {
  std::u16string_view name, length, mass;
};
constexpr unitSystemS unitSystems[] = {
    {u"mmKs", u"mm", u"kg"},
    {u"mmNs", u"mm", u"tonne"},
    {u"mmGs", u"mm", u"g"},
    {u"inlbs", u"in", u"lbm"},
    {u"cgs", u"cm", u"g"},
    {u"mks", u"m", u"kg"},
    // For tests of callers that follow the chains: units whose references never reach an end.
    {u"loop", u"loopa", u"loopm"},
};

struct unitS {
  std::u16string_view name;
  ProUnitType type;
  double scale;  // the unit in reference units
  std::u16string_view reference;
};
// The scales of loopa and loopb multiply to 2.0 * 0.5 = 1 per round, so a running product neither
// grows nor vanishes; a caller has to bound its steps to get out.
constexpr unitS units[] = {
    {u"in", PRO_UNITTYPE_LENGTH, 1.0, u"in"},
    {u"ft", PRO_UNITTYPE_LENGTH, 12.0, u"in"},
    {u"m", PRO_UNITTYPE_LENGTH, 1.0 / 0.0254, u"in"},
    {u"cm", PRO_UNITTYPE_LENGTH, 0.01, u"m"},
    {u"mm", PRO_UNITTYPE_LENGTH, 0.1, u"cm"},
    {u"lbm", PRO_UNITTYPE_MASS, 1.0, u"lbm"},
    {u"kg", PRO_UNITTYPE_MASS, 1.0 / 0.45359237, u"lbm"},
    {u"g", PRO_UNITTYPE_MASS, 0.001, u"kg"},
    {u"tonne", PRO_UNITTYPE_MASS, 1000.0, u"kg"},
    {u"loopa", PRO_UNITTYPE_LENGTH, 2.0, u"loopb"},
    {u"loopb", PRO_UNITTYPE_LENGTH, 0.5, u"loopa"},
    {u"loopm", PRO_UNITTYPE_MASS, 1.0, u"loopm"},
};

const unitSystemS* systemNamed(std::u16string_view name) {
  for (const unitSystemS& system : unitSystems)
    if (system.name == name) return &system;
  return nullptr;
}

// The type is not compared, so a name must be unique across lengths and masses; the first match
// wins.
const unitS* unitNamed(std::u16string_view name) {
  for (const unitS& unit : units)
    if (unit.name == name) return &unit;
  return nullptr;
}

}  // namespace

bool knownUnitSystem(std::u16string_view name) { return systemNamed(name) != nullptr; }

}  // namespace proe

using proe::standinC;

// Start of the usual order of calls: the system filled here goes to ProUnitsystemUnitGet, and the
// unit from there to ProUnitConversionGet, repeated with each reference.
ProError ProMdlPrincipalunitsystemGet(ProMdl model, ProUnitsystem* p_system) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProMdlPrincipalunitsystemGet", standin.model(model), [&](std::string& outputs) -> ProError {
        const proMdlS* found = standin.live(model);
        if (!found || !p_system) return PRO_TK_BAD_INPUTS;
        // Written before the name is copied, so the owner is set even when the copy fails.
        p_system->owner = model;
        const ProError copied = proe::copyOut(found->units, p_system->name, std::size(p_system->name));
        if (copied == PRO_TK_NO_ERROR) outputs = "-> " + standin.text(found->units);
        return copied;
      });
}

ProError ProUnitsystemUnitGet(const ProUnitsystem* system, ProUnitType type, ProUnititem* p_unit) {
  standinC& standin = standinC::get();
  // Built before the lambda tests its inputs, so a null system needs its own guard here.
  const std::string arguments =
      (system ? standin.text(proe::wideArgument(system->name)) : std::string("NULL")) + ", " +
      std::to_string(type);
  return standin.call("ProUnitsystemUnitGet", arguments, [&](std::string& outputs) -> ProError {
    if (!system || !p_unit || !standin.live(system->owner)) return PRO_TK_BAD_INPUTS;
    const proe::unitSystemS* found = proe::systemNamed(proe::wideArgument(system->name));
    if (!found) return PRO_TK_E_NOT_FOUND;
    // Tested after the lookup: an unknown system answers PRO_TK_E_NOT_FOUND even when the type is
    // wrong too.
    if (type != PRO_UNITTYPE_LENGTH && type != PRO_UNITTYPE_MASS) return PRO_TK_BAD_INPUTS;
    // For example, "mmNs" gives "mm" for a length and "tonne" for a mass.
    const std::u16string_view unit = type == PRO_UNITTYPE_LENGTH ? found->length : found->mass;
    p_unit->owner = system->owner;
    p_unit->type = type;
    const ProError copied = proe::copyOut(unit, p_unit->name, std::size(p_unit->name));
    if (copied == PRO_TK_NO_ERROR) outputs = "-> " + standin.text(unit);
    return copied;
  });
}

ProError ProUnitConversionGet(const ProUnititem* unit, ProUnitConversion* p_conversion,
                              ProUnititem* p_reference) {
  standinC& standin = standinC::get();
  const std::string arguments = unit ? standin.text(proe::wideArgument(unit->name)) : std::string("NULL");
  return standin.call("ProUnitConversionGet", arguments, [&](std::string& outputs) -> ProError {
    if (!unit || !p_conversion || !p_reference) return PRO_TK_BAD_INPUTS;
    // Only the name of the unit is read; its type is ignored and the reference's type comes from
    // the table.
    const proe::unitS* found = proe::unitNamed(proe::wideArgument(unit->name));
    if (!found) return PRO_TK_E_NOT_FOUND;
    p_conversion->scale = found->scale;
    p_conversion->offset = 0.0;
    // Carrying the owner over makes the reference a complete unit for the next call. The same
    // record may serve as unit and p_reference, since its name has been looked up before anything
    // is written.
    p_reference->owner = unit->owner;
    p_reference->type = found->type;
    const ProError copied = proe::copyOut(found->reference, p_reference->name, std::size(p_reference->name));
    if (copied == PRO_TK_NO_ERROR)
      outputs = "-> " + std::to_string(found->scale) + " " + standin.text(found->reference);
    return copied;
  });
}
