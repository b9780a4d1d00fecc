// Drawing tables (TOOLKIT.md, "Drawing tables and the session's mode"): a table file found in a
// folder below the working directory and recorded in the drawing, and the session's mode.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitDrawingTables.h"

namespace proe {

namespace {

// The mode the control set; -1 for the current window's.
int& controlledMode() {
  // One static behind a reference, so setMode, resetMode and ProModeCurrentGet all work on the
  // same value, which starts at -1.
  static int mode = -1;
  return mode;
}

// Whether the table file exists: the numbered version, or for 0 the highest version or the bare
// name.
bool tableFileExists(const std::filesystem::path& folder, const std::string& file, int version) {
  // The error_code overloads turn a missing or unreadable folder into "not found" instead of an
  // exception.
  std::error_code error;
  if (version > 0)
    return std::filesystem::is_regular_file(folder / (file + "." + std::to_string(version)), error);
  // With version 0 the bare name wins at once; only without it is the folder searched for a
  // numbered one.
  if (std::filesystem::is_regular_file(folder / file, error)) return true;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // For "a.tbl" this accepts "a.tbl.3" but not "a.tbl.x". The length test rules out "a.tbl.",
    // whose empty tail would pass all_of. One match is enough, so the highest number is not worked
    // out.
    if (name.size() > file.size() + 1 && name.compare(0, file.size() + 1, file + ".") == 0 &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(file.size()) + 1, name.end(),
                    [](char c) { return c >= '0' && c <= '9'; }) &&
        it->is_regular_file(error))
      return true;
  }
  return false;
}

}  // namespace

void setMode(int32_t mode) {
  std::lock_guard guard(standinC::get().lock());
  // Every negative mode is stored as -1, while 0 counts as a mode that was set.
  controlledMode() = mode < 0 ? -1 : mode;
}

void resetMode() { controlledMode() = -1; }

}  // namespace proe

using proe::standinC;

ProError ProModeCurrentGet(ProMode* p_mode) {
  standinC& standin = standinC::get();
  return standin.call("ProModeCurrentGet", "", [&](std::string& outputs) -> ProError {
    if (!p_mode) return PRO_TK_BAD_INPUTS;
    int mode = proe::controlledMode();
    // A mode set through setMode wins; otherwise the current model's type is the mode, or 0
    // without a model.
    if (mode < 0) {
      const proMdlS* model = proe::currentModel(standin);
      mode = model ? model->type : 0;
    }
    *p_mode = mode;
    outputs = "-> " + std::to_string(mode);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDwgtableRetrieve(ProDrawing drawing, const char16_t* name, const char16_t* folder, int version,
                             const ProPoint3d position, ProSolid, ProSimprep, ProDwgtable* p_table) {
  standinC& standin = standinC::get();
  // An empty folder stands for the working directory itself, but an empty name is refused below.
  const std::u16string nameText = name ? name : u"", folderText = folder ? folder : u"";
  const std::string arguments = standin.model(drawing) + ", " + standin.text(nameText) + ", " +
                                standin.text(folderText) + ", " + std::to_string(version);
  return standin.call("ProDwgtableRetrieve", arguments, [&](std::string& outputs) -> ProError {
    proMdlS* model = standin.live(drawing);
    if (!model || model->type != PRO_MDL_DRAWING || !position || !p_table || nameText.empty() || version < 0)
      return PRO_TK_BAD_INPUTS;
    const std::filesystem::path in =
        std::filesystem::path(standin.workingDirectory()) / proe::utf8(folderText);
    // Name "a" with version 2 looks for "a.tbl.2". The drawing is still untouched here, so a
    // missing file uses up no id.
    if (!proe::tableFileExists(in, proe::utf8(nameText) + ".tbl", version)) return PRO_TK_E_NOT_FOUND;
    proe::dwgtableS table;
    // Tables draw ids from the same counter as the drawing's definitions, entities and instances,
    // so ids do not repeat between these kinds.
    table.id = model->drawing.nextId++;
    table.name = nameText;
    table.folder = folderText;
    // The version is recorded as asked for: 0 stays 0 and is not replaced by the number of the
    // file found.
    table.version = version;
    std::copy(position, position + 3, table.at);
    model->drawing.tables.push_back(table);
    *p_table = {PRO_DRAW_TABLE, table.id, drawing};
    outputs = "-> " + std::to_string(table.id);
    return PRO_TK_NO_ERROR;
  });
}
