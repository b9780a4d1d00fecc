// Import features (TOOLKIT.md, "Import features"): a data source names a regular file of the
// working directory; the import adds a feature recording the interface type, the file name and
// the file's size.
#include <filesystem>
#include <string>

#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitImport.h"

namespace fs = std::filesystem;
using proe::standinC;

namespace {

// Both the data source call and the import test the type here, so a record the caller filled
// without ProIntfDataSourceInit is held to the same three values.
bool knownType(ProIntfType type) { return type == 3 || type == 4 || type == 11; }

// The regular file of the name in the working directory; empty when there is none (a name with a
// folder part names none).
fs::path sourceFile(const std::u16string& name) {
  const fs::path file(proe::utf8(name));
  // The names "." and ".." have no parent path, so has_parent_path alone would let them through;
  // "sub/a.stp" is stopped by it.
  if (name.empty() || file.has_parent_path() || name == u"." || name == u"..") return {};
  const fs::path full = fs::path(standinC::get().workingDirectory()) / file;
  std::error_code failed;
  // With the error code overload a failed lookup does not throw; it gives false and so counts as
  // no file.
  return fs::is_regular_file(full, failed) ? full : fs::path();
}

proe::rowS intRow(ProElemId id, int value) {
  proe::rowS row;
  row.level = 1;
  row.id = id;
  row.value.type = PRO_VALUE_TYPE_INT;
  row.value.i = value;
  return row;
}

// Does the work of both create calls; function is only the name passed on to the call. The name is
// read before the checks because the argument text needs it, so a null source gives an empty name
// here and is refused inside.
ProError importFeature(const char* function, ProSolid solid, ProIntfDataSource* source,
                       ProFeature* p_feature) {
  standinC& standin = standinC::get();
  const std::u16string name = source ? proe::wideArgument(source->file) : std::u16string();
  return standin.call(
      function, standin.model(solid) + ", " + proe::utf8(name), [&](std::string& outputs) -> ProError {
        proMdlS* owner = standin.live(solid);
        if (!owner || owner->type != PRO_MDL_PART || !source || !p_feature || !knownType(source->type))
          return PRO_TK_BAD_INPUTS;
        // Looked up again, since the file may have gone after the data source was filled.
        const fs::path file = sourceFile(name);
        std::error_code failed;
        // The size is usable only once failed has been tested on the next line.
        const auto size = file.empty() ? 0 : fs::file_size(file, failed);
        if (file.empty() || failed) return PRO_TK_E_NOT_FOUND;
        proe::featureS feature;
        feature.type = PRO_FEAT_IMPORT;
        proe::rowS root;
        root.id = PRO_E_FEATURE_TREE;
        proe::rowS fileRow;
        fileRow.level = 1;
        fileRow.id = PRO_E_IMPORT_FILE_NAME;
        fileRow.value.type = PRO_VALUE_TYPE_WSTRING;
        fileRow.value.w = name;
        feature.tree = {root, intRow(PRO_E_FEATURE_TYPE, PRO_FEAT_IMPORT),
                        intRow(PRO_E_IMPORT_INTF_TYPE, source->type), fileRow,
                        intRow(PRO_E_IMPORT_FILE_SIZE, static_cast<int>(size))};
        if (!proe::addMadeFeature(*owner, std::move(feature), p_feature)) return PRO_TK_GENERAL_ERROR;
        outputs = "-> " + std::to_string(p_feature->id);
        return PRO_TK_NO_ERROR;
      });
}

}  // namespace

ProError ProIntfDataSourceInit(ProIntfType type, const char16_t* file, ProIntfDataSource* p_source) {
  standinC& standin = standinC::get();
  const std::u16string name = proe::wideArgument(file);
  return standin.call("ProIntfDataSourceInit", std::to_string(type) + ", " + proe::utf8(name),
                      [&](std::string&) -> ProError {
                        // The >= keeps one element for the terminator: an array of N takes at most
                        // N - 1 characters.
                        if (!p_source || !knownType(type) || name.size() >= std::size(ProPath{}))
                          return PRO_TK_BAD_INPUTS;
                        // Every check comes before the first write, so a refused call leaves the
                        // caller's record as it was.
                        if (sourceFile(name).empty()) return PRO_TK_E_NOT_FOUND;
                        p_source->type = type;
                        // Zeroing the whole array terminates the name and clears a longer earlier
                        // one: "a.stp" over "longer.stp" leaves no tail.
                        std::fill(std::begin(p_source->file), std::end(p_source->file), u'\0');
                        std::copy(name.begin(), name.end(), p_source->file);
                        return PRO_TK_NO_ERROR;
                      });
}

// The coordinate system and the attributes are accepted but have no effect on the feature.
ProError ProImportfeatCreate(ProSolid solid, ProIntfDataSource* source, ProCsys, ProImportfeatAttr*,
                             ProFeature* p_feature) {
  return importFeature("ProImportfeatCreate", solid, source, p_feature);
}

// The profile flag is ignored too, so the feature is built just as by ProImportfeatCreate.
ProError ProImportfeatWithProfileCreate(ProSolid solid, ProIntfDataSource* source, ProCsys,
                                        ProImportfeatAttr*, ProBoolean, ProFeature* p_feature) {
  return importFeature("ProImportfeatWithProfileCreate", solid, source, p_feature);
}
