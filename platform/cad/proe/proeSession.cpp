// The session's calls: the working directory, file names, models in session and their files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cad/proe/proeStandin.h"

namespace {

namespace fs = std::filesystem;
using proe::standinC;

// A folder as the session names it: absolute, normal, ended by "/".
std::string folderName(const fs::path& folder) {
  // The text is normalized without looking at the disk: "/work/a/../b" becomes "/work/b/". The
  // ending slash is added only when the normal form lacks it.
  std::string text = folder.lexically_normal().string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

// "dir/name.ext.version" split; false when there is no name.
struct fileNameS {
  std::u16string folder, name, extension;
  // 0 stands for a name without a version.
  int version = 0;
};
// Takes the parts off from both ends: "parts/bracket.prt.12" gives folder "parts/", name
// "bracket", extension "prt" and version 12. Nothing is looked up on the disk.
bool parseFileName(std::u16string_view full, fileNameS& out) {
  out = {};
  // Either kind of slash ends the folder, and the slash stays part of the folder's text.
  const size_t slash = full.find_last_of(u"/\\");
  std::u16string_view file = full;
  if (slash != std::u16string_view::npos) {
    out.folder = std::u16string(full.substr(0, slash + 1));
    file = full.substr(slash + 1);
  }
  // A last part of digits after the extension is the version.
  size_t dot = file.rfind(u'.');
  // Digits count as a version only when another dot stands before them. In "bracket.3" there is
  // none, so "3" is the extension and the version stays 0.
  if (dot != std::u16string_view::npos && dot + 1 < file.size() &&
      file.substr(0, dot).find(u'.') != file.npos) {
    const std::u16string_view digits = file.substr(dot + 1);
    // Nine digits fit into an int, at most 999999999, so atoi cannot overflow. A longer run of
    // digits is taken as the extension instead.
    bool allDigits = digits.size() <= 9;
    for (const char16_t c : digits) allDigits = allDigits && c >= u'0' && c <= u'9';
    if (allDigits) {
      out.version = std::atoi(proe::utf8(digits).c_str());
      file = file.substr(0, dot);
    }
  }
  // Searched again because the version may have been cut off. The last dot counts, so "a.b.prt"
  // has the name "a.b".
  dot = file.rfind(u'.');
  if (dot != std::u16string_view::npos) {
    out.extension = std::u16string(file.substr(dot + 1));
    file = file.substr(0, dot);
  }
  out.name = std::u16string(file);
  // A text that ends in a slash, or ".prt" alone, leaves no name and is refused.
  return !out.name.empty();
}

// A model name as the caller gives it, with or without its extension and version.
bool modelName(std::u16string_view given, ProMdlType type, std::u16string& name, int& version) {
  // For a part, "bracket", "bracket.prt" and "bracket.prt.3" all give the name "bracket", the last
  // with version 3. A name with a folder is refused.
  fileNameS parts;
  if (!parseFileName(given, parts) || !parts.folder.empty()) return false;
  if (!parts.extension.empty() && !proe::sameText(parts.extension, proe::extensionOf(type))) {
    // A dot of the name itself, as in "a.b" without an extension of the type.
    if (parts.version) return false;
    // For a part, "a.b" was split at its dot, so the pieces are joined again into the name "a.b".
    // With a version, as in "a.b.3", "b" can only be a wrong extension, and that was refused
    // above.
    parts.name += u"." + parts.extension;
  }
  name = parts.name;
  version = parts.version;
  return true;
}

// A type is valid when extensionOf knows an extension for it, since the session's files are named
// by it.
bool validType(ProMdlType type) { return !proe::extensionOf(type).empty(); }

std::string typeText(ProMdlType type) { return std::to_string(type); }

void refused(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "proe: %s: %s\n", path.c_str(), what.c_str());
}

// The model's file written into the folder as the version one past any there and past floor:
// that version with its path, or 0 when the file is refused (named on standard error).
int writeNextVersion(IMetaTreeApi& store, const std::string& folder, const proMdlS& model, int floor,
                     std::string& path) {
  // The last entry is taken as the highest, so this relies on fileVersions answering in ascending
  // order.
  const std::vector<int> versions = proe::fileVersions(folder, model.name, model.type);
  // With files up to 3 and floor 5 the next version is 6; with files up to 7 it is 8; with no
  // files and floor 0 it is 1. An existing version is thus not overwritten, and 0 stays free to
  // mean refusal.
  const int version = std::max(floor, versions.empty() ? 0 : versions.back()) + 1;
  path = proe::modelFilePath(folder, model.name, model.type, version);
  std::string error;
  if (!proe::writeModelFile(store, path, model, error)) {
    refused(path, error);
    return 0;
  }
  return version;
}

// The model's data; false for a text that does not fit.
ProError dataOf(const proMdlS& model, ProMdldata* data) {
  // The texts are copied one after the other, and the first that does not fit stops the rest and
  // gives the status.
  ProError status = proe::copyOut(model.name, data->name, std::size(data->name));
  if (status == PRO_TK_NO_ERROR)
    status = proe::copyOut(proe::extensionOf(model.type), data->type, std::size(data->type));
  if (status == PRO_TK_NO_ERROR)
    status = proe::copyOut(proe::wide(model.folder), data->path, std::size(data->path));
  // The session has no device part, so the field is written as an empty text rather than left with
  // what the caller had in it.
  if (status == PRO_TK_NO_ERROR) status = proe::copyOut(u"", data->device, std::size(data->device));
  data->version = model.version;
  return status;
}

// Shared body of the two spellings of the call. The function name is passed in so that the journal
// shows the one the caller used.
ProError mdldataGet(const char* function, ProMdl model, ProMdldata* p_data) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.model(model), [&](std::string& outputs) -> ProError {
    const proMdlS* found = standin.live(model);
    if (!found || !p_data) return PRO_TK_BAD_INPUTS;
    const ProError status = dataOf(*found, p_data);
    // The path is journaled only when the data was copied whole.
    if (status == PRO_TK_NO_ERROR)
      outputs =
          "-> " + standin.path(proe::modelFilePath(found->folder, found->name, found->type, found->version));
    return status;
  });
}

// Erases the model, and with erasing all an assembly's skeleton too.
ProError eraseModel(const char* function, ProMdl model, bool all) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.model(model), [&](std::string&) -> ProError {
    proMdlS* found = standin.live(model);
    if (!found) return PRO_TK_BAD_INPUTS;
    // Read before the erase, so that nothing is taken from the model once the session has dropped
    // it.
    proMdlS* skeleton = found->skeletonModel;
    standin.erase(found);
    // Without all, the skeleton stays in the session as a model of its own.
    if (all && skeleton) standin.erase(skeleton);
    return PRO_TK_NO_ERROR;
  });
}

}  // namespace

ProError ProDirectoryCurrentGet(ProPath path) {
  standinC& standin = standinC::get();
  return standin.call("ProDirectoryCurrentGet", "", [&](std::string& outputs) -> ProError {
    if (!path) return PRO_TK_BAD_INPUTS;
    // The size comes from the type ProPath because the parameter itself is only a pointer here and
    // has lost its length.
    const ProError status = proe::copyOut(proe::wide(standin.workingDirectory()), path, std::size(ProPath{}));
    if (status == PRO_TK_NO_ERROR) outputs = "-> " + standin.path(standin.workingDirectory());
    return status;
  });
}

ProError ProDirectoryChange(const char16_t* path) {
  standinC& standin = standinC::get();
  const std::string given = proe::utf8(proe::wideArgument(path));
  return standin.call("ProDirectoryChange", standin.path(given), [&](std::string&) -> ProError {
    if (given.empty()) return PRO_TK_BAD_INPUTS;
    // A relative folder is taken from the session's working directory, not from the current
    // directory of the process.
    const fs::path folder =
        fs::path(given).is_absolute() ? fs::path(given) : fs::path(standin.workingDirectory()) / given;
    std::error_code failed;
    // The form with an error code does not throw; a missing or unreadable folder and a plain file
    // all end in the error status.
    if (!fs::is_directory(folder, failed)) return PRO_TK_GENERAL_ERROR;
    // Stored through folderName, so the working directory is normalized and ends with a slash.
    // With "/work/" current, "../data" is stored as "/data/".
    standin.setWorkingDirectory(folderName(folder));
    return PRO_TK_NO_ERROR;
  });
}

ProError ProFilenameParse(const char16_t* full_name, ProPath dir, ProName name, ProName extension,
                          int* version) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(full_name);
  return standin.call("ProFilenameParse", standin.text(given), [&](std::string& outputs) -> ProError {
    fileNameS parts;
    // The extension and the version may be left out (null); the folder and the name may not.
    if (!dir || !name || !parseFileName(given, parts)) return PRO_TK_BAD_INPUTS;
    // Sizes come from the array types, as the parameters are plain pointers. The outputs are
    // filled in turn, so after a text that does not fit, earlier ones may already be written.
    ProError status = proe::copyOut(parts.folder, dir, std::size(ProPath{}));
    if (status == PRO_TK_NO_ERROR) status = proe::copyOut(parts.name, name, std::size(ProName{}));
    if (status == PRO_TK_NO_ERROR && extension)
      status = proe::copyOut(parts.extension, extension, std::size(ProName{}));
    if (status != PRO_TK_NO_ERROR) return status;
    // The version is written last, after the texts have fitted.
    if (version) *version = parts.version;
    outputs = "-> " + standin.text(parts.folder) + " " + standin.text(parts.name) + " " +
              standin.text(parts.extension) + " " + std::to_string(parts.version);
    return PRO_TK_NO_ERROR;
  });
}

// Finds a model that is already in session and does not read a file; that is the work of
// ProMdlRetrieve.
ProError ProMdlInit(const char16_t* name, ProMdlType type, ProMdl* p_model) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProMdlInit", standin.text(given) + ", " + typeText(type),
                      [&](std::string&) -> ProError {
                        if (!p_model) return PRO_TK_BAD_INPUTS;
                        *p_model = nullptr;
                        // *p_model is null by now, so a caller that ignores the status does not go
                        // on with an old handle.
                        if (given.empty() || !validType(type)) return PRO_TK_BAD_INPUTS;
                        proMdlS* found = standin.find(given, type);
                        if (!found) return PRO_TK_NOT_EXIST;
                        *p_model = found;
                        return PRO_TK_NO_ERROR;
                      });
}

// Answers the model in session or else reads its file from the working directory: the version
// asked for, the newest one, or a file without version. The new model joins the session only once
// it has been read whole.
ProError ProMdlRetrieve(const char16_t* name, ProMdlType type, ProMdl* p_model) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProMdlRetrieve", standin.text(given) + ", " + typeText(type),
                      [&](std::string& outputs) -> ProError {
                        if (!p_model) return PRO_TK_BAD_INPUTS;
                        *p_model = nullptr;
                        std::u16string bare;
                        int version = 0;
                        if (!validType(type) || !modelName(given, type, bare, version))
                          return PRO_TK_BAD_INPUTS;
                        // The session's model wins over the disk. Asking for "bracket.prt.3" while
                        // bracket is loaded gives the loaded one, whatever its version.
                        if (proMdlS* found = standin.find(bare, type)) {
                          *p_model = found;
                          return PRO_TK_NO_ERROR;
                        }
                        const std::string folder = standin.workingDirectory();
                        std::string path = proe::modelFilePath(folder, bare, type, version);
                        std::error_code failed;
                        // A version named by the caller is used as it is, and a missing file of it
                        // is not replaced by another version.
                        if (!version) {
                          const std::vector<int> versions = proe::fileVersions(folder, bare, type);
                          if (!versions.empty()) {
                            // The last entry is the newest: with versions 1, 2 and 5 in the
                            // folder, 5 is read.
                            version = versions.back();
                            path = proe::modelFilePath(folder, bare, type, version);
                          } else {
                            // Without versioned files, a file without version (a copy made
                            // outside the session) is the model's file; the model keeps version 0.
                            path.resize(path.size() - 2);
                            // The two characters cut above are the ".0" that version 0 put at the
                            // end of the path.
                            if (!fs::is_regular_file(path, failed)) return PRO_TK_E_NOT_FOUND;
                          }
                        }
                        if (!fs::exists(path, failed)) return PRO_TK_E_NOT_FOUND;
                        IMetaTreeApi* store = standin.store();
                        if (!store) return PRO_TK_GENERAL_ERROR;
                        // Held by the unique_ptr until the file is read, so a refused file frees
                        // the model and the session stays unchanged.
                        auto model = std::make_unique<proMdlS>();
                        model->name = bare;
                        model->type = type;
                        model->folder = folder;
                        model->version = version;
                        std::string error;
                        if (!proe::readModelFile(*store, path, *model, error)) {
                          refused(path, error);
                          return PRO_TK_BAD_FILE;
                        }
                        // Taken right after reading, so savedText is the model's text as it stands
                        // in its file. ProMdlSave renews it after each successful write.
                        model->savedText = proe::modelText(*store, *model);
                        // The session takes over the model here. Members are retrieved after this,
                        // when the assembly is already in session.
                        proMdlS* added = standin.add(std::move(model));
                        *p_model = added;
                        outputs = "-> " + standin.path(path);
                        // An assembly comes with its members.
                        if (type == PRO_MDL_ASSEMBLY) proe::retrieveMembers(*added);
                        return PRO_TK_NO_ERROR;
                      });
}

// Writes the model as a new version and keeps the older files. The model's folder, version and
// saved text follow only after the write has succeeded, so a failed save leaves them as they were.
ProError ProMdlSave(ProMdl model) {
  standinC& standin = standinC::get();
  return standin.call("ProMdlSave", standin.model(model), [&](std::string& outputs) -> ProError {
    proMdlS* found = standin.live(model);
    if (!found) return PRO_TK_BAD_INPUTS;
    IMetaTreeApi* store = standin.store();
    if (!store) return PRO_TK_GENERAL_ERROR;
    // A model without a folder, such as a new skeleton or a copy made with a server active, gets
    // the working directory at its first save.
    const std::string folder = found->folder.empty() ? standin.workingDirectory() : found->folder;
    std::string path;
    // The model's own version is the floor. A model at version 4 whose files are gone is written
    // as 5, not as 1.
    const int version = writeNextVersion(*store, folder, *found, found->version, path);
    if (!version) return PRO_TK_BAD_FILE;
    found->folder = folder;
    found->version = version;
    found->savedText = proe::modelText(*store, *found);
    outputs = "-> " + standin.path(path);
    return PRO_TK_NO_ERROR;
  });
}

// Both spellings do the same and differ only in the name in the journal.
ProError ProMdldataGet(ProMdl model, ProMdldata* p_data) {
  return mdldataGet("ProMdldataGet", model, p_data);
}
ProError ProMdlDataGet(ProMdl model, ProMdldata* p_data) {
  return mdldataGet("ProMdlDataGet", model, p_data);
}

ProError ProMdlNameGet(ProMdl model, ProName name) {
  standinC& standin = standinC::get();
  return standin.call("ProMdlNameGet", standin.model(model), [&](std::string&) -> ProError {
    const proMdlS* found = standin.live(model);
    if (!found || !name) return PRO_TK_BAD_INPUTS;
    // The bare name, without extension and version.
    return proe::copyOut(found->name, name, std::size(ProName{}));
  });
}

ProError ProMdlTypeGet(ProMdl model, ProMdlType* p_type) {
  standinC& standin = standinC::get();
  return standin.call("ProMdlTypeGet", standin.model(model), [&](std::string&) -> ProError {
    const proMdlS* found = standin.live(model);
    if (!found || !p_type) return PRO_TK_BAD_INPUTS;
    *p_type = found->type;
    return PRO_TK_NO_ERROR;
  });
}

// Copies the model in memory under a new name and points its references to itself at the copy.
// Without a server it is also written to the working directory, and it joins the session only when
// that write succeeds.
ProError ProMdlCopy(ProMdl model, const char16_t* new_name, ProMdl* p_copy) {
  standinC& standin = standinC::get();
  const std::u16string name = proe::wideArgument(new_name);
  return standin.call(
      "ProMdlCopy", standin.model(model) + ", " + standin.text(name), [&](std::string& outputs) -> ProError {
        const proMdlS* found = standin.live(model);
        // A name as long as the ProName array is refused too, because the ending zero needs the
        // last place.
        if (!found || !p_copy || name.empty() || name.size() >= std::size(ProName{}))
          return PRO_TK_BAD_INPUTS;
        *p_copy = nullptr;
        // Name and type together must be unique in the session; a part and an assembly may share a
        // name.
        if (standin.find(name, found->type)) return PRO_TK_GENERAL_ERROR;
        IMetaTreeApi* store = standin.store();
        if (!store) return PRO_TK_GENERAL_ERROR;
        auto copy = std::make_unique<proMdlS>(*found);
        copy->name = name;
        // The copy does not share the skeleton. Otherwise erasing the copy with ProMdlEraseAll
        // would also erase the skeleton of the original.
        copy->skeletonModel = nullptr;
        // The counters tell of ProSolidRegenerate calls on this model, so the copy starts without
        // any.
        copy->regenerations = 0;
        copy->regenerateFlags = 0;
        // The copy's own items are referenced in its trees as the copy's.
        const auto retarget = [&](proe::selectionS& selection) {
          // References to other models are left alone; only those to the original are moved to the
          // copy. Without this the copy would go on pointing into the original.
          if (proe::ownerOf(selection) != found) return;
          // The address stays valid when the unique_ptr is moved into the session, since the model
          // itself does not move.
          selection.item.owner = copy.get();
          selection.ownerName = name;
        };
        for (proe::featureS& feature : copy->solid.features) {
          // Only rows that hold a selection have an owner to change. A feature's sections are
          // selections too and are handled after the tree.
          for (proe::rowS& row : feature.tree)
            if (row.value.type == PRO_VALUE_TYPE_SELECTION) retarget(row.value.r);
          for (proe::selectionS& section : feature.sections) retarget(section);
        }
        // With a server the copy lives in its workspace only, until it is saved.
        if (proe::serverActive()) {
          // An empty folder and version 0 mark the copy as unsaved. ProMdlSave then picks the
          // working directory and counts on from the files there.
          copy->folder.clear();
          copy->version = 0;
          *p_copy = standin.add(std::move(copy));
          return PRO_TK_NO_ERROR;
        }
        // Without a server the copy's first version goes into the working directory.
        copy->folder = standin.workingDirectory();
        const std::vector<int> versions = proe::fileVersions(copy->folder, name, copy->type);
        // One past the newest file of that name: files up to 2 give 3, no files give 1. Old files
        // of an erased model are therefore kept.
        copy->version = (versions.empty() ? 0 : versions.back()) + 1;
        const std::string path = proe::modelFilePath(copy->folder, name, copy->type, copy->version);
        std::string error;
        // Written before the copy is added: on a refusal the copy is dropped with its unique_ptr
        // and *p_copy stays null.
        if (!proe::writeModelFile(*store, path, *copy, error)) {
          refused(path, error);
          return PRO_TK_BAD_FILE;
        }
        *p_copy = standin.add(std::move(copy));
        outputs = "-> " + standin.path(path);
        return PRO_TK_NO_ERROR;
      });
}

// Changes the name in session only. Files already written keep the old name, and a model at
// version 4 is next saved under the new name as version 5 or higher.
ProError ProMdlRename(ProMdl model, const char16_t* new_name) {
  standinC& standin = standinC::get();
  const std::u16string name = proe::wideArgument(new_name);
  return standin.call("ProMdlRename", standin.model(model) + ", " + standin.text(name),
                      [&](std::string&) -> ProError {
                        proMdlS* found = standin.live(model);
                        if (!found || name.empty() || name.size() >= std::size(ProName{}))
                          return PRO_TK_BAD_INPUTS;
                        // Finding the model itself is no clash, so renaming it to the name it has
                        // succeeds.
                        if (const proMdlS* other = standin.find(name, found->type); other && other != found)
                          return PRO_TK_GENERAL_ERROR;
                        found->name = name;
                        return PRO_TK_NO_ERROR;
                      });
}

// The two calls differ in the flag alone: the second takes the skeleton of an assembly along.
ProError ProMdlErase(ProMdl model) { return eraseModel("ProMdlErase", model, false); }
ProError ProMdlEraseAll(ProMdl model) { return eraseModel("ProMdlEraseAll", model, true); }

ProError ProMdlEraseNotDisplayed() {
  standinC& standin = standinC::get();
  // The stand-in displays no model yet, so every model goes.
  return standin.call("ProMdlEraseNotDisplayed", "", [&](std::string&) -> ProError {
    for (proMdlS* model : standin.models()) standin.erase(model);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProMdlIsSkeleton(ProMdl model, ProBoolean* p_is_skeleton) {
  standinC& standin = standinC::get();
  return standin.call("ProMdlIsSkeleton", standin.model(model), [&](std::string& outputs) -> ProError {
    const proMdlS* found = standin.live(model);
    if (!found || !p_is_skeleton) return PRO_TK_BAD_INPUTS;
    *p_is_skeleton = found->skeleton ? PRO_B_TRUE : PRO_B_FALSE;
    outputs = "-> " + std::to_string(*p_is_skeleton);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProMdlToModelitem(ProMdl model, ProModelitem* p_item) {
  standinC& standin = standinC::get();
  return standin.call("ProMdlToModelitem", standin.model(model), [&](std::string&) -> ProError {
    const proMdlS* found = standin.live(model);
    // The item made here names the model itself by its type, id and handle. ProModelitemMdlGet
    // reads that handle back as the owner.
    if (!found || !p_item) return PRO_TK_BAD_INPUTS;
    *p_item = {found->type, found->id, model};
    return PRO_TK_NO_ERROR;
  });
}

ProError ProModelitemMdlGet(const ProModelitem* item, ProMdl* p_model) {
  standinC& standin = standinC::get();
  // The journal text is built before the checks below, so a null item has to be caught here
  // already.
  return standin.call("ProModelitemMdlGet", item ? standin.model(item->owner) : std::string("NULL"),
                      [&](std::string&) -> ProError {
                        // The owner must still be in session, so an item kept after its model was
                        // erased is refused.
                        if (!item || !p_model || !standin.live(item->owner)) return PRO_TK_BAD_INPUTS;
                        *p_model = item->owner;
                        return PRO_TK_NO_ERROR;
                      });
}

// Lists the models of one type, or of every type for PRO_MDL_UNUSED, as an array of handles. With
// none found the outputs are null and 0 and the status is PRO_TK_E_NOT_FOUND.
ProError ProSessionMdlList(ProMdlType type, ProMdl** p_models, int* p_count) {
  standinC& standin = standinC::get();
  return standin.call("ProSessionMdlList", typeText(type), [&](std::string& outputs) -> ProError {
    if (!p_models || !p_count || (type != PRO_MDL_UNUSED && !validType(type))) return PRO_TK_BAD_INPUTS;
    *p_models = nullptr;
    *p_count = 0;
    // Collected first, because the array is allocated with its final size.
    std::vector<ProMdl> listed;
    for (proMdlS* model : standin.models())
      if (type == PRO_MDL_UNUSED || model->type == type) listed.push_back(model);
    if (listed.empty()) return PRO_TK_E_NOT_FOUND;
    ProArray array = nullptr;
    if (proe::arrayAlloc(static_cast<int>(listed.size()), sizeof(ProMdl), 1, &array) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    // Only the handles are copied; the models stay with the session.
    std::memcpy(array, listed.data(), listed.size() * sizeof(ProMdl));
    *p_models = static_cast<ProMdl*>(array);
    *p_count = static_cast<int>(listed.size());
    outputs = "->";
    for (const ProMdl model : listed) outputs += " " + standin.text(model->name);
    return PRO_TK_NO_ERROR;
  });
}

// Makes a new part, marks it as a skeleton and links it to the assembly. Nothing is written to
// disk here.
ProError ProAsmSkeletonCreate(ProAssembly assembly, const char16_t* name, ProMdl model_template,
                              ProMdl* p_skeleton) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  std::u16string bare;
  int version = 0;
  // The extension may be given but a version may not: "skel.prt" makes "skel", while "skel.prt.2"
  // is refused.
  const bool named = modelName(given, PRO_MDL_PART, bare, version) && !version;
  return standin.call(
      "ProAsmSkeletonCreate",
      standin.model(assembly) + ", " + standin.text(given) + ", " + standin.model(model_template),
      [&](std::string&) -> ProError {
        proMdlS* owner = standin.live(assembly);
        const proMdlS* source = model_template ? standin.live(model_template) : nullptr;
        // A null template is allowed; one that is given must be a live part.
        if (!owner || owner->type != PRO_MDL_ASSEMBLY || !p_skeleton || !named ||
            bare.size() >= std::size(ProName{}) ||
            (model_template && (!source || source->type != PRO_MDL_PART)))
          return PRO_TK_BAD_INPUTS;
        *p_skeleton = nullptr;
        // An assembly has one skeleton at most, and its name must be free among the parts in
        // session.
        if (owner->skeletonModel || standin.find(bare, PRO_MDL_PART)) return PRO_TK_GENERAL_ERROR;
        auto skeleton = std::make_unique<proMdlS>();
        // The units are what is taken from the template; without one the new part keeps its
        // default units.
        if (source) skeleton->units = source->units;
        skeleton->name = bare;
        skeleton->type = PRO_MDL_PART;
        skeleton->skeleton = true;
        // Saved, like the assembly, into the working directory at its first save.
        proMdlS* made = standin.add(std::move(skeleton));
        // The session owns the skeleton as it does other models; the assembly holds a plain
        // pointer to it.
        owner->skeletonModel = made;
        *p_skeleton = made;
        return PRO_TK_NO_ERROR;
      });
}

ProError ProAsmSkeletonGet(ProAssembly assembly, ProMdl* p_skeleton) {
  standinC& standin = standinC::get();
  return standin.call("ProAsmSkeletonGet", standin.model(assembly), [&](std::string&) -> ProError {
    const proMdlS* owner = standin.live(assembly);
    if (!owner || owner->type != PRO_MDL_ASSEMBLY || !p_skeleton) return PRO_TK_BAD_INPUTS;
    *p_skeleton = owner->skeletonModel;
    // With no skeleton the output is written as null along with the not-found status.
    return owner->skeletonModel ? PRO_TK_NO_ERROR : PRO_TK_E_NOT_FOUND;
  });
}

// Computes no geometry: it counts the call and keeps the last flags on the model. Parts and
// assemblies are accepted, other types refused.
ProError ProSolidRegenerate(ProSolid solid, int flags) {
  standinC& standin = standinC::get();
  return standin.call("ProSolidRegenerate", standin.model(solid) + ", " + std::to_string(flags),
                      [&](std::string&) -> ProError {
                        proMdlS* found = standin.live(solid);
                        if (!found || (found->type != PRO_MDL_PART && found->type != PRO_MDL_ASSEMBLY))
                          return PRO_TK_BAD_INPUTS;
                        ++found->regenerations;
                        found->regenerateFlags = flags;
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProMdlBackup(ProMdl model, const ProMdldata* target) {
  standinC& standin = standinC::get();
  // A null target gives an empty text here and is refused below, together with an empty path.
  const std::u16string folderText = target ? proe::wideArgument(target->path) : u"";
  return standin.call("ProMdlBackup", standin.model(model) + ", " + standin.text(folderText),
                      [&](std::string& outputs) -> ProError {
                        const proMdlS* found = standin.live(model);
                        if (!found || folderText.empty()) return PRO_TK_BAD_INPUTS;
                        IMetaTreeApi* store = standin.store();
                        if (!store) return PRO_TK_GENERAL_ERROR;
                        std::filesystem::path folder(proe::utf8(folderText));
                        // As in ProDirectoryChange, a relative folder is taken from the session's
                        // working directory.
                        if (folder.is_relative())
                          folder = std::filesystem::path(standin.workingDirectory()) / folder;
                        std::error_code error;
                        // The folder must exist already; it is not created.
                        if (!std::filesystem::is_directory(folder, error)) return PRO_TK_E_NOT_FOUND;
                        std::string path;
                        // Floor 0 numbers the backup by the files in the target folder alone: a
                        // model at version 7 goes into an empty folder as version 1. The model's
                        // own folder, version and saved text do not change.
                        if (!writeNextVersion(*store, folder.lexically_normal().string(), *found, 0, path))
                          return PRO_TK_BAD_FILE;
                        outputs = "-> " + standin.path(path);
                        return PRO_TK_NO_ERROR;
                      });
}

// Removes the model's files of every version found in its folder and then erases it from the
// session.
ProError ProMdlDelete(ProMdl model) {
  standinC& standin = standinC::get();
  return standin.call("ProMdlDelete", standin.model(model), [&](std::string& outputs) -> ProError {
    proMdlS* found = standin.live(model);
    if (!found) return PRO_TK_BAD_INPUTS;
    int removed = 0;
    // A model without a folder was not saved yet, so there are no files of its own to look for.
    if (!found->folder.empty())
      for (const int version : proe::fileVersions(found->folder, found->name, found->type)) {
        // A file that cannot be removed does not throw and is just not counted; the model is
        // erased in any case.
        std::error_code error;
        if (std::filesystem::remove(proe::modelFilePath(found->folder, found->name, found->type, version),
                                    error))
          ++removed;
      }
    // Comes after the loop, which still needs the model's folder, name and type.
    standin.erase(found);
    outputs = "-> " + std::to_string(removed);
    return PRO_TK_NO_ERROR;
  });
}
