// The material and the colour of a built part: the material file named by the part's creation
// options, looked up in the material folders, read and assigned, the mass properties of the part's
// classification, and the part's colour with the lighting factors of its creation options.
#include "proe/BuildPartMaterial.h"
#include "QuilCadComm/environment.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "proe/ProE3dBuilders.h"
#include "proe/ProEPartData.h"
#include "proe/tkMaterial.h"

std::vector<mzComStringC> ProEMaterialFolders() {
  std::vector<mzComStringC> folders{mzComStringC()};
  mzComPathC materialPath;
  (void)tkLoggedCall("error = GetMaterialDirectory(materialPath)",
                     [&] { return GetMaterialDirectory(&materialPath); });
  if (materialPath.exists()) folders.push_back(pathToString(materialPath));
  const mzComStringC configured =
      QuilCadComm::getGlobalOption(QuilCadComm::getGlobalOptions(mzComStringC("proeiface")),
                                   mzComStringC("Interface"), mzComStringC("MaterialDirectories"),
                                   mzComVariantC(mzComStringC()))
          .toString();
  // Every text before a comma is an entry as it stands (also an empty one); the text after the
  // last comma only when it is not empty.
  int32_t start = 0;
  for (int32_t comma = configured.indexOf(mzComStringC(","), start); comma >= 0;
       comma = configured.indexOf(mzComStringC(","), start)) {
    folders.push_back(configured.mid(start, comma - start));
    start = comma + 1;
  }
  if (start < configured.length()) folders.push_back(configured.mid(start));
  return folders;
}

namespace {

// The material file in the folder: the name as a path, the name in the folder, then that with the
// extension "mtl", then "mat"; false when none of them exists.
bool findMaterialFile(const mzComStringC& folder, const mzComStringC& materialFile, mzComPathC& out) {
  out = mzComPathC(materialFile);
  if (out.exists()) return true;
  if (!folder.isEmpty()) out = mzComPathC(folder).append(materialFile);
  if (out.exists()) return true;
  for (const char* extension : {"mtl", "mat"}) {
    out.setExtension(mzComStringC(extension));
    if (out.exists()) return true;
  }
  return false;
}

}  // namespace

int32_t ProE3dPartBuilderC::ConvertMaterialProperties(metaReaderC& reader, m3dPartC& part,
                                                      ProEPartDataC& partData) {
  return tkTraceResult("ConvertMaterialProperties(reader, part, partData)", [&]() -> int32_t {
    ProEGlobalDataC& global = globalDataOf(reader);
    const std::vector<mzComStringC> folders = ProEMaterialFolders();
    const mzComStringC materialFile =
        mDocumentCreationOptionsC::findSettingValue(part.getThis(), mzComStringC("MaterialFile"));
    if (!materialFile.isEmpty()) {
      for (const mzComStringC& folder : folders) {
        mzComPathC materialPath2;
        if (!findMaterialFile(folder, materialFile, materialPath2)) continue;
        ProModelitem materialItem{};
        if (tkCheckedCall(
                "error = ReadMaterialFile((ProSolid)partData.handle, materialPath2.native(), &materialItem)",
                [&] { return ReadMaterialFile(partData.handle, materialPath2.native(), &materialItem); }) !=
            0) {
          global.LogError(mzComStringC("PartBuilder: Couldn't Read Material File"));
          return -1;
        }
        if (tkCheckedCall("error = AssignMaterial(&materialItem)",
                          [&] { return AssignMaterial(&materialItem); }) != 0) {
          global.LogError(mzComStringC("PartBuilder: Couldn't Assign Material File"));
          return -1;
        }
        break;
      }
    }
    // The attributes as the part has them; none is created.
    const mDocumentAttrC attributes(part.findAttr(mzComStringC("PARTATTR")), false);
    if (tkCheckedCall("error = SetMaterialPropertiesFromClassification(part.getPartAttr(), partData.handle)",
                      [&] { return SetMaterialPropertiesFromClassification(attributes, partData.handle); }) !=
        0) {
      global.LogError(mzComStringC("PartBuilder: Couldn't Assign Material Density"));
      return -1;
    }
    ProMassProperty massProperties{};
    (void)tkLoggedCall("error = ProSolidMassPropertyGet((ProSolid)partData.handle, 0, &massProperties)",
                       [&] { return ProSolidMassPropertyGet(partData.handle, nullptr, &massProperties); });
    return 0;
  });
}

int32_t ProE3dPartBuilderC::ConvertColorProperties(metaReaderC& reader, m3dPartC& part,
                                                   ProEPartDataC& partData) {
  return tkTraceResult("ConvertColorProperties(reader, part, partData)", [&]() -> int32_t {
    const metaTreePtrT colourNode = part.findAttr(mzComStringC(m3dColorRGBC::classKey));
    if (!colourNode) return PRO_TK_NOT_EXIST;
    const vectorC3d<double> colour = m3dColorRGBC(colourNode, false).getValue();
    ProSurfaceProperties surfaceProperties{};
    (void)tkLoggedCall(
        "error = prodb_get_surface_props(partData.handle, 69, -1, 0, &surfaceProperties)", [&] {
          return prodb_get_surface_props(partData.handle, PRO_SURFPROPS_MODEL, -1, 0, &surfaceProperties);
        });
    // The options as the part has them; none is created.
    const mDocumentCreationOptionsC options(part.findAttr(mzComStringC(mDocumentCreationOptionsC::classKey)),
                                            false);
    (void)FillSurfacePropertiesFromCreationOptions(options, &surfaceProperties);
    surfaceProperties.color_rgb[0] = colour.x;
    surfaceProperties.color_rgb[1] = colour.y;
    surfaceProperties.color_rgb[2] = colour.z;
    if (tkCheckedCall("error = prodb_set_surface_props(partData.handle, 69, -1, 0, &surfaceProperties)", [&] {
          return prodb_set_surface_props(partData.handle, PRO_SURFPROPS_MODEL, -1, 0, &surfaceProperties);
        }) != PRO_TK_NO_ERROR) {
      globalDataOf(reader).LogError(mzComStringC("PartBuilder: Couldn't Assign Color Properties"));
      return -1;
    }
    return 0;
  });
}
