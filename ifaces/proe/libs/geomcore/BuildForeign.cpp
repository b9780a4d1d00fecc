// The foreign-file builder: a body carried as an embedded file in an exchange format, written into
// the session's working directory, imported into the part as one feature and deleted again.
#include <algorithm>

#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "cad/proe/proetoolkitImport.h"
#include "proe/ProE3dAnnotations.h"
#include "proe/ProE3dBuilders.h"
#include "proe/ProEPartData.h"

namespace {

[[noreturn]] void stop(const char* text) { throw build3dErrorC(mzComStringC(text)); }

// The format of the extension, compared without regard to case; empty for any other.
mzComStringC formatOfExtension(const mzComStringC& extension) {
  const mzComStringC upper = extension.toUpperCase();
  static const char* const formats[][2] = {
      {"SAT", "SAT"}, {"STP", "STEP"}, {"STEP", "STEP"}, {"IGS", "IGES"}, {"IGES", "IGES"}};
  for (const auto& [given, format] : formats)
    if (upper == mzComStringC(given)) return mzComStringC(format);
  return {};
}

// The toolkit's interface type of the format (compared without regard to case); -1 for none.
ProIntfType interfaceTypeOf(const mzComStringC& format) {
  const mzComStringC upper = format.toUpperCase();
  if (upper == mzComStringC("SAT")) return 11;
  if (upper == mzComStringC("STEP")) return 4;
  if (upper == mzComStringC("IGES")) return 3;
  return -1;
}

// The written file, deleted on every way out (its status not checked).
struct writtenFileS {
  mzComPathC path;
  ~writtenFileS() { (void)path.unlink(); }
};

}  // namespace

ProE3dForeignFileBuilderC::ProE3dForeignFileBuilderC() : ProE3dBuilderC(mzComStringC("FOEFEAT")) {}

void ProE3dForeignFileBuilderC::execute(metaReaderC&, metaTreePtrT node, void* data) {
  tkTraceScope("execute(reader, node, data)", [&] {
    // The reader hands the feature's first child; the feature is its parent.
    const m3dFeatForeignC mFeature(handedNode(node), false);
    auto* partData = static_cast<ProEPartDataC*>(data);
    const m3dFeatForeignInfoC info = mFeature.getInfo();
    mzComStringC format = info.getFormatName();
    (void)info.getFormatVersion();
    // The name comes from the catalog and is joined to the working directory: its last component
    // only, and never ".", ".." or empty.
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    mzComStringC fileName = info.getCheckedFileName(state);
    if (state != metaObjectVirtualDataBaseC::attrFound || fileName.isEmpty())
      stop("ForeignFileBuilder: Invalid File Name");
    fileName.replace(mzComStringC(" "), mzComStringC("_"));
    if (format.isEmpty()) {
      format = formatOfExtension(mzComPathC(fileName).getExtension());
      if (format.isEmpty())
        stop("ForeignFileBuilder: Couldn't Deduce Import File Format From File Extension.");
    }
    ProPath workingDirectory{};
    if (tkCheckedCall("error = ProDirectoryCurrentGet(workingDirectory)",
                      [&] { return ProDirectoryCurrentGet(workingDirectory); }) != PRO_TK_NO_ERROR)
      stop("ForeignFileBuilder: Couldn't Retrieve Working Directory");
    const mzComPathC target = mzComPathC(mzComStringC::fromUtf16(workingDirectory)).append(fileName);
    if (!mFeature.saveForeignData(target.native())) stop("ForeignFileBuilder: Couldn't Write Foreign File");
    const writtenFileS written{target};

    // The session finds the file by its name in its working directory.
    char16_t wstrFile[256] = {};
    const std::u16string wide = fileName.toUtf16();
    std::copy_n(wide.begin(), std::min<size_t>(wide.size(), 255), wstrFile);
    const ProIntfType interfaceType = interfaceTypeOf(format);
    if (interfaceType < 0) stop("ForeignFileBuilder: Import Format Of External File Is Not Supported.");
    ProIntfDataSource dataSource{};
    if (tkCheckedCall("error = ProIntfDataSourceInit(interfaceType, wstrFile, &dataSource)", [&] {
          return ProIntfDataSourceInit(interfaceType, wstrFile, &dataSource);
        }) != PRO_TK_NO_ERROR)
      stop("ForeignFileBuilder: Import Format Filter Couldn't Be Retrieved.");
    ProFeature feature{PRO_FEATURE, -1, nullptr};
#if QUIL_WILDFIRE_VERSION >= 5
    const ProError imported = tkCheckedCall(
        "error = ProImportfeatWithProfileCreate((ProSolid)partData->handle, &dataSource, 0, 0, PRO_B_FALSE, "
        "&feature)",
        [&] {
          return ProImportfeatWithProfileCreate(partData->handle, &dataSource, nullptr, nullptr, PRO_B_FALSE,
                                                &feature);
        });
#else
    const ProError imported =
        tkCheckedCall("error = ProImportfeatCreate((ProSolid)partData->handle, &dataSource, 0, 0, &feature)",
                      [&] { return ProImportfeatCreate(partData->handle, &dataSource, nullptr, nullptr, &feature); });
#endif
    if (imported != PRO_TK_NO_ERROR) stop("ForeignFileBuilder: Import Failed.");
    (void)partData->addBuiltFeature(mFeature.getThis(), feature);
  });
}
