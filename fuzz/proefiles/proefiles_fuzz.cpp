// Any file: the model file reader, the session state reader and the UDF and material file readers
// of the Pro/TOOLKIT stand-in answer true or a message, never both; what they read writes to a file that
// reads back to the same model or state.
#include <unistd.h>
#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cad/proe/proeSessionFolder.h"
#include "cad/proe/proeStandin.h"
#include "metaTreeStore.h"

namespace {

// Aborts through std::abort rather than assert, so a broken rule still stops the run when NDEBUG
// is defined.
void check(bool ok) {
  if (!ok) std::abort();
}

// A file of its own holding the bytes; removed by the caller.
std::string fileOf(const uint8_t* data, size_t size) {
  // mkstemp replaces the six X characters in place, so the name must be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/proefiles-fuzz-XXXXXX";
  const int file = mkstemp(path);
  check(file >= 0);
  // An empty input skips the write, so data is not touched when size is 0. A short write fails the
  // check too, because the readers would otherwise see a truncated input.
  check(size == 0 || write(file, data, size) == static_cast<ssize_t>(size));
  close(file);
  return path;
}

// Rows match by position on level, id and the type of their value. The value's content is not
// compared, so two rows whose values differ only in content count as the same.
bool sameRows(const std::vector<proe::rowS>& a, const std::vector<proe::rowS>& b) {
  // The sizes must agree first, since the loop indexes b with positions taken from a. Two empty
  // lists are equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].level != b[i].level || a[i].id != b[i].id || a[i].value.type != b[i].value.type) return false;
  return true;
}

// A part's materials and surface appearance go through the file whole.
bool sameAppearance(const proe::appearanceS& a, const proe::appearanceS& b) {
  // The counts are settled before the loops below, which index both sides with the same position.
  // Order therefore counts: the same materials listed in another order are a difference.
  if (a.current != b.current || a.materials.size() != b.materials.size() ||
      a.surfaces.size() != b.surfaces.size())
    return false;
  for (size_t i = 0; i < a.materials.size(); ++i) {
    const proe::materialS &m = a.materials[i], &n = b.materials[i];
    if (m.name != n.name || m.properties.size() != n.properties.size()) return false;
    for (size_t k = 0; k < m.properties.size(); ++k) {
      const proe::materialPropertyS &p = m.properties[k], &q = n.properties[k];
      if (p.name != q.name || p.isText != q.isText || p.text != q.text || p.number != q.number) return false;
    }
  }
  for (size_t i = 0; i < a.surfaces.size(); ++i) {
    const proe::surfacePropsS &s = a.surfaces[i], &t = b.surfaces[i];
    const ProSurfaceProperties &p = s.properties, &q = t.properties;
    if (s.type != t.type || s.id != t.id || p.ambient != q.ambient || p.diffuse != q.diffuse ||
        p.highlite != q.highlite || p.shininess != q.shininess || p.reflection != q.reflection ||
        p.transparency != q.transparency)
      return false;
    // Both colours are arrays of three components, compared exactly and without a tolerance, so a
    // number that loses digits in the file shows up as a difference.
    for (int k = 0; k < 3; ++k)
      if (p.highlight_color[k] != q.highlight_color[k] || p.color_rgb[k] != q.color_rgb[k]) return false;
  }
  return true;
}

// A drawing's sheets and detail items go through the file whole.
bool sameDrawing(const proe::drawingS& a, const proe::drawingS& b) {
  // std::equal gets no end for the second matrix, so it relies on both holding 16 values.
  if (a.sheets != b.sheets || !std::equal(a.sheetMatrix, a.sheetMatrix + 16, b.sheetMatrix) ||
      a.nextId != b.nextId || a.definitions.size() != b.definitions.size() ||
      a.instances.size() != b.instances.size())
    return false;
  for (size_t i = 0; i < a.definitions.size(); ++i) {
    const proe::symdefS &d = a.definitions[i], &e = b.definitions[i];
    if (d.id != e.id || d.path != e.path || d.heightType != e.heightType || d.attachments != e.attachments ||
        d.entities.size() != e.entities.size())
      return false;
    // Entities are paired by position, which the size test above makes valid for both symbol
    // definitions.
    for (size_t k = 0; k < d.entities.size(); ++k) {
      const proe::dtlEntityS &f = d.entities[k], &g = e.entities[k];
      if (f.id != g.id || f.curve != g.curve || f.values != g.values || f.font != g.font ||
          f.colorMethod != g.colorMethod || f.color != g.color)
        return false;
    }
  }
  for (size_t i = 0; i < a.instances.size(); ++i) {
    const proe::syminstS &n = a.instances[i], &m = b.instances[i];
    if (n.id != m.id || n.definition != m.definition || n.attachType != m.attachType || n.shown != m.shown ||
        !std::equal(n.at, n.at + 3, m.at))
      return false;
  }
  return true;
}

// Compares the content of two models. Name, type, folder and version are left out; the session
// state check compares those itself, next to its call of this function.
bool sameModel(const proMdlS& a, const proMdlS& b) {
  const proe::solidS &x = a.solid, &y = b.solid;
  // Groups are compared by their number alone, while features and patterns are also walked one by
  // one below.
  if (a.units != b.units || a.skeleton != b.skeleton || !(a.data == b.data) || x.nextId != y.nextId ||
      x.features.size() != y.features.size() || x.groups.size() != y.groups.size() ||
      x.patterns.size() != y.patterns.size())
    return false;
  for (size_t i = 0; i < x.features.size(); ++i) {
    // For the feature's sections and its component's constraints only the counts have to match;
    // the tree rows go through sameRows.
    const proe::featureS &f = x.features[i], &g = y.features[i];
    if (f.id != g.id || f.type != g.type || f.name != g.name || f.status != g.status || f.flags != g.flags ||
        f.geometry.size() != g.geometry.size() || f.sections.size() != g.sections.size() ||
        !sameRows(f.tree, g.tree) || f.component.constraints.size() != g.component.constraints.size())
      return false;
    // Item geometry and component placements go through the file whole.
    for (size_t k = 0; k < f.geometry.size(); ++k)
      if (f.geometry[k].shape.kind != g.geometry[k].shape.kind ||
          f.geometry[k].shape.contours != g.geometry[k].shape.contours ||
          f.geometry[k].shape.face.loop.has_value() != g.geometry[k].shape.face.loop.has_value() ||
          f.geometry[k].hasValue != g.geometry[k].hasValue ||
          (f.geometry[k].hasValue && f.geometry[k].value != g.geometry[k].value))
        return false;
    if (f.component.placement.origin != g.component.placement.origin) return false;
    // A placed user-defined feature's record.
    if (f.udf.file != g.udf.file || f.udf.values != g.udf.values ||
        f.udf.references.size() != g.udf.references.size())
      return false;
    // Only the first half of each reference pair is compared.
    for (size_t k = 0; k < f.udf.references.size(); ++k)
      if (f.udf.references[k].first != g.udf.references[k].first) return false;
  }
  for (size_t i = 0; i < x.patterns.size(); ++i)
    if (x.patterns[i].members != y.patterns[i].members || !sameRows(x.patterns[i].tree, y.patterns[i].tree))
      return false;
  // Notes with their attachments.
  if (x.notes.size() != y.notes.size()) return false;
  for (size_t i = 0; i < x.notes.size(); ++i) {
    const proe::noteS &n = x.notes[i], &m = y.notes[i];
    if (n.id != m.id || n.lines != m.lines || n.placed != m.placed || n.displayed != m.displayed ||
        n.attachments.size() != m.attachments.size() || !std::equal(n.free, n.free + 3, m.free))
      return false;
    // For an attachment's first half only the flags hasPoint and hasUv are compared, not the
    // coordinates.
    for (size_t k = 0; k < n.attachments.size(); ++k)
      if (n.attachments[k].second != m.attachments[k].second ||
          n.attachments[k].first.hasPoint != m.attachments[k].first.hasPoint ||
          n.attachments[k].first.hasUv != m.attachments[k].first.hasUv)
        return false;
  }
  return sameAppearance(a.appearance, b.appearance) && sameDrawing(a.drawing, b.drawing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IMetaTreeApi& store = metastore::metaTreeStore();
  const std::string input = fileOf(data, size);
  // Derived from the unique input name, so it is unique as well. The model types and the session
  // state share it one after the other, so each write has to replace what the one before left.
  const std::string output = input + ".out";
  // The same bytes are tried as each model type, with the type set before the read.
  for (const ProMdlType type : {PRO_MDL_PART, PRO_MDL_ASSEMBLY, PRO_MDL_DRAWING}) {
    proMdlS model;
    model.type = type;
    std::string error;
    const bool read = proe::readModelFile(store, input, model, error);
    // Catches both mismatches: success with a message gives true == false, and failure without one
    // gives false == true.
    check(read == error.empty());
    // A refusal ends only this type's turn; the next type and the readers after the loop still get
    // the file.
    if (!read) continue;
    check(proe::writeModelFile(store, output, model, error));
    proMdlS again;
    again.type = type;
    // The && keeps sameModel from running on a model whose read failed.
    check(proe::readModelFile(store, output, again, error) && sameModel(model, again));
  }
  std::string udfError;
  // This check and the material one only accept or refuse the file; nothing is written back.
  check(proe::checkUdfFile(store, input, udfError) == udfError.empty());
  std::string materialError;
  check(proe::checkMaterialFile(store, input, materialError) == materialError.empty());
  std::string directory, error;
  proe::sessionSettingsS settings;
  std::vector<std::unique_ptr<proMdlS>> models;
  const bool read = proe::readSessionState(store, input, directory, settings, models, error);
  check(read == error.empty());
  if (read) {
    // These pointers are borrowed: models keeps ownership and must outlive the write.
    std::vector<proMdlS*> listed;
    for (const auto& model : models) listed.push_back(model.get());
    check(proe::writeSessionState(store, output, directory, settings, listed, error));
    std::string directoryAgain;
    proe::sessionSettingsS settingsAgain;
    std::vector<std::unique_ptr<proMdlS>> again;
    // The equal model count checked here is what lets the loop below index again by positions of
    // models.
    check(proe::readSessionState(store, output, directoryAgain, settingsAgain, again, error) &&
          directoryAgain == directory && settingsAgain == settings && again.size() == models.size());
    // The models must come back in the order in which they were written.
    for (size_t i = 0; i < models.size(); ++i)
      check(again[i]->name == models[i]->name && again[i]->type == models[i]->type &&
            again[i]->folder == models[i]->folder && again[i]->version == models[i]->version &&
            sameModel(*again[i], *models[i]));
  }
  // Reached only when every check held; an abort leaves the files in /tmp. The output may not
  // exist if nothing was read, so the results of remove are ignored.
  std::remove(input.c_str());
  std::remove(output.c_str());
  return 0;
}
