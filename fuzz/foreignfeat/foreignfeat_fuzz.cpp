// Input: the text of a foreign feature item. A checked "FILENAME" never leads out of the folder it
// is joined to; a save writes exactly "SIZE" bytes or no file at all; what was saved loads back
// as the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "../fuzzTree.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

namespace fs = std::filesystem;

using fuzztree::check;

const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("foreignfeat-fuzz-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The number of entries in the folder.
size_t entries() {
  size_t n = 0;
  for (const auto& entry : fs::directory_iterator(folder())) {
    (void)entry;
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const metaObjectC tree = fuzztree::treeOf(data, size);
  if (!tree.isValidObj()) return 0;
  const m3dFeatForeignC feature(tree.getThis(), false);

  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const std::string name = feature.getInfo().getCheckedFileName(state).toLocal8Bit();
  if (state == metaObjectVirtualDataBaseC::attrFound) {
    check(!name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..");
  } else {
    check(name.empty());
  }

  const fs::path target = folder() / (name.empty() ? std::string("out.bin") : name);
  const int32_t declared = feature.getSize();
  const bool saved = feature.saveForeignData(mzComStringC::fromLocal8Bit(target.c_str()));
  std::error_code error;
  const bool isFile = fs::is_regular_file(target, error);
  if (saved) {
    check(declared > 0 && isFile && fs::file_size(target) == static_cast<uintmax_t>(declared));
    std::vector<uint8_t> expected(static_cast<size_t>(declared));
    check(feature.getData().getData(expected.data(), declared) == declared);

    const metaObjectC loaded = metaObjectC::create(mzComStringC("FOEFEAT"), true);
    const m3dFeatForeignC back(loaded.getThis(), false);
    check(back.loadForeignData(mzComStringC("f"), mzComStringC("1"),
                               mzComStringC::fromLocal8Bit(target.c_str())));
    std::vector<uint8_t> bytes(static_cast<size_t>(declared));
    check(back.getData().getData(bytes.data(), declared) == declared && bytes == expected);
  } else {
    check(!isFile);
  }
  // Nothing but the one file ever appears in the folder.
  check(entries() <= 1);
  fs::remove_all(folder());
  fs::create_directories(folder());
  return 0;
}
