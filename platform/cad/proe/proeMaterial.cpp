// Materials of parts, read from material files of the session's working directory, and the
// surface appearance of models and faces (TOOLKIT.md, "Materials and surface appearance").
#include <cmath>
#include <filesystem>
#include <iostream>

#include "cad/automation/autoValue.h"
#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

// Succeeds only for a string node whose text can be read, and writes out only then, so a failed
// call leaves the caller's value as it was.
bool isText(IMetaTreeApi& store, metaTreePtrT node, std::u16string& out) {
  int32_t yes = 0;
  std::string value;
  if (!node || store.isString(node, &yes) != 0 || !yes || store.getStringText(node, &value) != 0)
    return false;
  out = wide(value);
  return true;
}

// The finite test comes after getNumber has written out, so out can hold an infinity or a NaN when
// the result is false. readProperty drops its property in that case.
bool isNumber(IMetaTreeApi& store, metaTreePtrT node, double& out) {
  int32_t yes = 0;
  return node && store.isNumber(node, &yes) == 0 && yes && store.getNumber(node, &out) == 0 &&
         std::isfinite(out);
}

// A material or property name: 1 to 31 characters.
bool isName(std::u16string_view text) { return !text.empty() && text.size() < std::size(ProName{}); }

// PROPERTY("name" value): a number or a text; no name twice in any case.
bool readProperty(IMetaTreeApi& store, metaTreePtrT node, materialS& material, std::string& error) {
  // Filled here and pushed only at the end, so a PROPERTY that fails leaves the material's list
  // unchanged.
  materialPropertyS property;
  const metaTreePtrT name = firstOf(store, node);
  const metaTreePtrT value = nextOf(store, name);
  // A third child is refused like a missing value: PROPERTY("A" 1 2) fails because the value 1 has
  // a sibling.
  if (!isText(store, name, property.name) || !isName(property.name) || !value || nextOf(store, value))
    return (error = "PROPERTY holds a name and a value"), false;
  // Text is tried first, and a number is read only when the value is no text. The flag later tells
  // writeAppearance which of the two fields to write.
  property.isText = isText(store, value, property.text);
  if (!property.isText && !isNumber(store, value, property.number))
    return (error = "PROPERTY: the value of " + utf8(property.name) + " is no number or text"), false;
  // Only the properties of this material are compared; another material may use the same name.
  for (const materialPropertyS& known : material.properties)
    if (sameText(known.name, property.name))
      return (error = "PROPERTY: " + utf8(property.name) + " is given twice"), false;
  material.properties.push_back(std::move(property));
  return true;
}

// The properties of a material file: PROEMATERIAL( PROPERTY(...)... ).
bool readMaterial(IMetaTreeApi& store, metaTreePtrT root, materialS& out, std::string& error) {
  // The sibling test comes before the key test, so two PROEMATERIAL elements in a row are reported
  // as more than one element.
  if (nextOf(store, root)) return (error = "more than one element"), false;
  if (keyOf(store, root) != "PROEMATERIAL") return (error = "the element is not PROEMATERIAL"), false;
  // An element without children passes and gives a material with no properties.
  for (metaTreePtrT field = firstOf(store, root); field; field = nextOf(store, field)) {
    if (keyOf(store, field) != "PROPERTY")
      return (error = "PROEMATERIAL: unknown element " + keyOf(store, field)), false;
    // Properties read before a bad one stay in out. Both users of readMaterialFile pass a local
    // material and drop it on failure, so no model sees a partial list.
    if (!readProperty(store, field, out, error)) return false;
  }
  return true;
}

// Parses the file, checks the tree and releases it again. A false result comes with a message,
// from the parser, from readMaterial or the fallback text.
bool readMaterialFile(IMetaTreeApi& store, const std::string& path, materialS& out, std::string& error) {
  metaTreePtrT root = nullptr;
  bool good = cadauto::readTreeFile(store, path, root, error);
  if (good)
    good = readMaterial(store, root, out, error);
  else if (error.empty())
    error = "the file holds nothing";
  // Released after success and failure alike. The names and values in out are copies by then and
  // need no node.
  cadauto::releaseChain(store, root);
  return good;
}

// A model of another type gives null just as a handle that live does not resolve, so callers
// answer both with PRO_TK_BAD_INPUTS.
proMdlS* partIn(ProMdl handle) {
  proMdlS* model = standinC::get().live(handle);
  return model && model->type == PRO_MDL_PART ? model : nullptr;
}

// The record of the entity as the model keeps it; null when it was never set.
surfacePropsS* keptProps(proMdlS& model, int type, int id) {
  // Type and id together are the key. readAppearance refuses doubles and prodb_set_surface_props
  // overwrites in place, so the first match is the only one.
  for (surfacePropsS& kept : model.appearance.surfaces)
    if (kept.type == type && kept.id == id) return &kept;
  return nullptr;
}

// Whether the model has the entity: the model itself (id -1), or one of its faces.
bool hasEntity(proMdlS& model, int type, int id) {
  if (type == PRO_SURFPROPS_MODEL) return id == -1;
  // A type that is neither model nor face fails here without a geometry lookup.
  return type == PRO_SURFPROPS_FACE && geomitemIn(model, PRO_SURFACE, id);
}

// The appearance of a model that was never given one.
ProSurfaceProperties defaultProps() {
  // The braces zero the record, so reflection and transparency, which are not set below, are 0.
  ProSurfaceProperties props{};
  props.ambient = 0.5;
  props.diffuse = 0.7;
  props.highlite = 0.3;
  props.shininess = 0.5;
  for (double& part : props.highlight_color) part = 1.0;
  for (double& part : props.color_rgb) part = 0.7;
  return props;
}

// The record's values in file order.
std::vector<double> valuesOf(const ProSurfaceProperties& p) {
  // propsOf takes the values back by these positions: 0 to 3 the single factors, 4 to 6 the
  // highlight colour, 7 reflection, 8 transparency, 9 to 11 the colour. A change of order must be
  // made in both functions, and it changes what existing files mean.
  return {p.ambient,
          p.diffuse,
          p.highlite,
          p.shininess,
          p.highlight_color[0],
          p.highlight_color[1],
          p.highlight_color[2],
          p.reflection,
          p.transparency,
          p.color_rgb[0],
          p.color_rgb[1],
          p.color_rgb[2]};
}
// The reverse of valuesOf; v must point to 12 numbers. readAppearance passes its 14 values from
// index 2 on, so v[11] is values[13], the last one.
ProSurfaceProperties propsOf(const double* v) {
  ProSurfaceProperties p{};
  p.ambient = v[0];
  p.diffuse = v[1];
  p.highlite = v[2];
  p.shininess = v[3];
  for (int i = 0; i < 3; ++i) p.highlight_color[i] = v[4 + i];
  p.reflection = v[7];
  p.transparency = v[8];
  for (int i = 0; i < 3; ++i) p.color_rgb[i] = v[9 + i];
  return p;
}

// A new value node (made by make) appended to the parent.
template <class Make>
bool appendNode(IMetaTreeApi& store, metaTreePtrT parent, Make make) {
  metaTreePtrT node = nullptr;
  if (make(&node) != 0 || !node) return false;
  // An appended node belongs to the tree of its parent. Only when appending fails is it still held
  // here and has to be released.
  if (store.appendChild(node, parent) == 0) return true;
  (void)store.releaseNode(node);
  return false;
}
bool appendText(IMetaTreeApi& store, metaTreePtrT parent, std::u16string_view text) {
  return appendNode(store, parent, [&](metaTreePtrT* node) { return store.newStringNode(utf8(text), node); });
}
bool appendNumber(IMetaTreeApi& store, metaTreePtrT parent, double value) {
  return appendNode(store, parent, [&](metaTreePtrT* node) { return store.newDoubleNode(value, node); });
}
// Entity types and ids go out as integer nodes, while the appearance values go out as doubles.
bool appendInteger(IMetaTreeApi& store, metaTreePtrT parent, int value) {
  return appendNode(store, parent, [&](metaTreePtrT* node) { return store.newIntNode(value, node); });
}

}  // namespace

// Ids are positions counted from 1: with two materials, 1 and 2 give a name, 0 and 3 give null.
// The pointer leads into the vector, so adding a material can invalidate it.
std::u16string* materialNameOf(proMdlS& model, int id) {
  std::vector<materialS>& materials = model.appearance.materials;
  return id >= 1 && id <= static_cast<int>(materials.size()) ? &materials[id - 1].name : nullptr;
}

// The result is the index plus 1, leaving 0 free for "no such material". The same 0 in
// appearance.current means that no material is current.
int materialIdOf(const proMdlS& model, std::u16string_view name) {
  const std::vector<materialS>& materials = model.appearance.materials;
  for (size_t i = 0; i < materials.size(); ++i)
    if (sameText(materials[i].name, name)) return static_cast<int>(i) + 1;
  return 0;
}

// Does the whole read into a scratch material and drops it, so a file passes here by the same
// rules that ProMaterialfileRead applies, and no model changes.
bool checkMaterialFile(IMetaTreeApi& store, const std::string& path, std::string& error) {
  materialS material;
  return readMaterialFile(store, path, material, error);
}

// Takes three optional groups in fixed order: MATERIAL elements, one CURRENTMATERIAL, SURFACEPROPS
// elements. On success field stands on the first element that was not taken, for the caller to go
// on with; a MATERIAL after a SURFACEPROPS is therefore left there. Everything is gathered in read
// first, so a failure leaves the model's appearance as it was.
bool readAppearance(IMetaTreeApi& store, metaTreePtrT& field, proMdlS& model, std::string& error) {
  appearanceS read;
  for (; field && keyOf(store, field) == "MATERIAL"; field = nextOf(store, field)) {
    materialS material;
    const metaTreePtrT name = firstOf(store, field);
    if (!name || keyOf(store, name) != "NAME" || !isText(store, firstOf(store, name), material.name) ||
        !isName(material.name) || nextOf(store, firstOf(store, name)))
      return (error = "MATERIAL: NAME holds a name"), false;
    // Starts at the sibling of NAME, so NAME has to be the first child and PROPERTY elements make
    // up the rest.
    for (metaTreePtrT property = nextOf(store, name); property; property = nextOf(store, property)) {
      if (keyOf(store, property) != "PROPERTY")
        return (error = "MATERIAL: unknown element " + keyOf(store, property)), false;
      if (!readProperty(store, property, material, error)) return false;
    }
    // materialIdOf returns the first match, so a second material of the same name could not be
    // reached by name.
    for (const materialS& known : read.materials)
      if (sameText(known.name, material.name))
        return (error = "MATERIAL: " + utf8(material.name) + " is given twice"), false;
    read.materials.push_back(std::move(material));
  }
  if (field && keyOf(store, field) == "CURRENTMATERIAL") {
    std::u16string name;
    const metaTreePtrT value = firstOf(store, field);
    if (!isText(store, value, name) || nextOf(store, value))
      return (error = "CURRENTMATERIAL holds a name"), false;
    // materialIdOf searches a model, so a temporary one carries the materials just read; the real
    // model still has its old ones. The file gives a name but memory keeps a position: naming the
    // second MATERIAL sets current to 2.
    proMdlS named;
    named.appearance = read;
    read.current = materialIdOf(named, name);
    // Refusing an unknown name keeps current at 0 or at a valid position. Other functions use it
    // as an index, less 1, without a further check.
    if (!read.current) return (error = "CURRENTMATERIAL names no MATERIAL"), false;
    field = nextOf(store, field);
  }
  for (; field && keyOf(store, field) == "SURFACEPROPS"; field = nextOf(store, field)) {
    std::vector<double> values;
    // The 14 numbers are type, id and the 12 of valuesOf. They arrive as doubles, so the id is
    // tested for being whole: 7.5 fails because its floor is 7.
    if (!numbersOf(store, field, 14, values) ||
        (values[0] != double{PRO_SURFPROPS_MODEL} && values[0] != double{PRO_SURFPROPS_FACE}) ||
        values[1] != std::floor(values[1]))
      return (error = "SURFACEPROPS holds an entity type, an id and 12 numbers"), false;
    surfacePropsS kept{static_cast<int>(values[0]), static_cast<int>(values[1]), propsOf(values.data() + 2)};
    // The same rule as in hasEntity; a model record with another id would not be found by the
    // lookups, which ask for -1.
    if (kept.type == PRO_SURFPROPS_MODEL && kept.id != -1)
      return (error = "SURFACEPROPS: the model's entity has the id -1"), false;
    for (const surfacePropsS& known : read.surfaces)
      if (known.type == kept.type && known.id == kept.id)
        return (error = "SURFACEPROPS: an entity is given twice"), false;
    read.surfaces.push_back(kept);
  }
  // Tested after reading, so a model of another type passes as long as it has none of these
  // elements. CURRENTMATERIAL needs no test of its own, since it must name a MATERIAL.
  if ((!read.materials.empty() || !read.surfaces.empty()) && model.type != PRO_MDL_PART)
    return (error = "MATERIAL, SURFACEPROPS: only a part has them"), false;
  // Replaces the whole appearance, also when no element was present; the model then ends up with
  // none.
  model.appearance = std::move(read);
  return true;
}

// Writes the groups in the order readAppearance demands. Once good is false, the && chains make no
// further store calls though the loops run on. The element may then hold only part of the
// appearance, so a false result means it must not be used.
bool writeAppearance(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model) {
  const appearanceS& kept = model.appearance;
  bool good = true;
  for (const materialS& material : kept.materials) {
    metaTreePtrT made = nullptr, name = nullptr;
    good = good && store.createChild(element, "MATERIAL", -1, &made) == 0 &&
           store.createChild(made, "NAME", -1, &name) == 0 && appendText(store, name, material.name);
    for (const materialPropertyS& property : material.properties) {
      metaTreePtrT row = nullptr;
      good = good && store.createChild(made, "PROPERTY", -1, &row) == 0 &&
             appendText(store, row, property.name) &&
             (property.isText ? appendText(store, row, property.text)
                              : appendNumber(store, row, property.number));
    }
  }
  // The name is written, not the position, because readAppearance looks the material up by name. A
  // current of 0 writes nothing, which reads back as 0.
  if (good && kept.current) {
    metaTreePtrT current = nullptr;
    good = store.createChild(element, "CURRENTMATERIAL", -1, &current) == 0 &&
           appendText(store, current, kept.materials[kept.current - 1].name);
  }
  for (const surfacePropsS& surface : kept.surfaces) {
    metaTreePtrT made = nullptr;
    good = good && store.createChild(element, "SURFACEPROPS", -1, &made) == 0 &&
           appendInteger(store, made, surface.type) && appendInteger(store, made, surface.id);
    for (const double value : valuesOf(surface.properties)) good = good && appendNumber(store, made, value);
  }
  return good;
}

}  // namespace proe

using proe::standinC;

ProError ProMaterialfileRead(ProSolid part, const char16_t* name) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProMaterialfileRead", standin.model(part) + ", " + standin.text(given),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* model = proe::partIn(part);
                        if (!model || !proe::isName(given)) return PRO_TK_BAD_INPUTS;
                        // A name with a slash counts as not found before the file system is asked.
                        if (given.find(u'/') != std::u16string::npos) return PRO_TK_E_NOT_FOUND;
                        std::string path;
                        // The order decides: when both files exist, the .mtl one is taken, because
                        // path is no longer empty on the second turn.
                        for (const char* extension : {".mtl", ".mat"}) {
                          // With an error code is_regular_file does not throw; a path that cannot
                          // be examined simply counts as no file.
                          std::error_code failed;
                          // The name is joined on without a separator, so the working directory's
                          // text has to end in one.
                          const std::string candidate =
                              standin.workingDirectory() + proe::utf8(given) + extension;
                          if (path.empty() && std::filesystem::is_regular_file(candidate, failed))
                            path = candidate;
                        }
                        if (path.empty()) return PRO_TK_E_NOT_FOUND;
                        IMetaTreeApi* store = standin.store();
                        if (!store) return PRO_TK_GENERAL_ERROR;
                        // The part is touched only after the whole file has been read, so a bad
                        // file leaves its materials unchanged.
                        proe::materialS material;
                        std::string error;
                        if (!proe::readMaterialFile(*store, path, material, error)) {
                          std::cerr << "proe: " << path << ": " << error << std::endl;
                          return PRO_TK_BAD_FILE;
                        }
                        // The file carries no material name; the requested name without extension
                        // becomes it.
                        material.name = given;
                        outputs = "-> " + standin.path(path);
                        // A material read again keeps its position, so appearance.current still
                        // points to it. Its property list is replaced as a whole: a property
                        // missing from the new file is gone.
                        if (const int id = proe::materialIdOf(*model, given)) {
                          // The material keeps its item and its name as the part first had it.
                          model->appearance.materials[id - 1].properties = std::move(material.properties);
                          return PRO_TK_NO_ERROR;
                        }
                        // Added at the end, which leaves the ids of the other materials valid. It
                        // does not become the current one.
                        model->appearance.materials.push_back(std::move(material));
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProMaterialCurrentSet(const ProMaterial* material) {
  standinC& standin = standinC::get();
  // This runs before the body checks its arguments, so a null record has to be handled here as
  // well.
  const std::u16string name = material ? proe::wideArgument(material->matl_name) : std::u16string();
  return standin.call(
      "ProMaterialCurrentSet",
      material ? standin.model(material->part) + ", " + standin.text(name) : std::string("NULL"),
      [&](std::string&) -> ProError {
        proMdlS* model = material ? proe::partIn(material->part) : nullptr;
        if (!model) return PRO_TK_BAD_INPUTS;
        const int id = proe::materialIdOf(*model, name);
        if (!id) return PRO_TK_E_NOT_FOUND;
        model->appearance.current = id;
        return PRO_TK_NO_ERROR;
      });
}

ProError ProMaterialCurrentGet(ProSolid part, ProMaterial* p_material) {
  standinC& standin = standinC::get();
  return standin.call("ProMaterialCurrentGet", standin.model(part), [&](std::string& outputs) -> ProError {
    proMdlS* model = proe::partIn(part);
    if (!model || !p_material) return PRO_TK_BAD_INPUTS;
    // Also guards the index below, which would be -1 for a current of 0.
    if (!model->appearance.current) return PRO_TK_E_NOT_FOUND;
    const std::u16string& name = model->appearance.materials[model->appearance.current - 1].name;
    outputs = "-> " + standin.text(name);
    p_material->part = part;
    return proe::copyOut(name, p_material->matl_name, std::size(ProName{}));
  });
}

namespace {

// flags appears in the call's text only; neither of the two functions below acts on it.
std::string entityText(int type, int id, int flags) {
  return std::to_string(type) + ", " + std::to_string(id) + ", " + std::to_string(flags);
}

}  // namespace

ProError prodb_get_surface_props(ProMdl model, int entity_type, int entity_id, int flags,
                                 ProSurfaceProperties* p_properties) {
  standinC& standin = standinC::get();
  return standin.call("prodb_get_surface_props",
                      standin.model(model) + ", " + entityText(entity_type, entity_id, flags),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* part = proe::partIn(model);
                        if (!part || !p_properties) return PRO_TK_BAD_INPUTS;
                        if (!proe::hasEntity(*part, entity_type, entity_id)) return PRO_TK_BAD_INPUTS;
                        // A face without its own appearance shows the model's.
                        const proe::surfacePropsS* kept = proe::keptProps(*part, entity_type, entity_id);
                        // The search goes from the entity's own record to the model's and then to
                        // the defaults.
                        if (!kept) kept = proe::keptProps(*part, PRO_SURFPROPS_MODEL, -1);
                        *p_properties = kept ? kept->properties : proe::defaultProps();
                        // "kept" also covers a face that was answered with the model's record.
                        outputs = kept ? "-> kept" : "-> default";
                        return PRO_TK_NO_ERROR;
                      });
}

ProError prodb_set_surface_props(ProMdl model, int entity_type, int entity_id, int flags,
                                 const ProSurfaceProperties* properties) {
  standinC& standin = standinC::get();
  return standin.call("prodb_set_surface_props",
                      standin.model(model) + ", " + entityText(entity_type, entity_id, flags),
                      [&](std::string&) -> ProError {
                        proMdlS* part = proe::partIn(model);
                        if (!part || !properties) return PRO_TK_BAD_INPUTS;
                        if (!proe::hasEntity(*part, entity_type, entity_id)) return PRO_TK_BAD_INPUTS;
                        // All 12 values are tested before anything is stored, so one NaN or
                        // infinity leaves the old record in place.
                        for (const double value : proe::valuesOf(*properties))
                          if (!std::isfinite(value)) return PRO_TK_BAD_INPUTS;
                        // Overwriting the record keeps a single one for each entity, as
                        // readAppearance requires when the file is read back.
                        if (proe::surfacePropsS* kept = proe::keptProps(*part, entity_type, entity_id)) {
                          kept->properties = *properties;
                          return PRO_TK_NO_ERROR;
                        }
                        part->appearance.surfaces.push_back({entity_type, entity_id, *properties});
                        return PRO_TK_NO_ERROR;
                      });
}
