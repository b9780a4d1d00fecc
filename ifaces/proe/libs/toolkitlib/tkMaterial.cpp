// Materials, the mass feature and surface properties: a material file read into a part and made
// its current material, the mass feature placed from its UDF file, the surface appearance factors
// taken from creation options, and the physical properties of a part's classification written
// into the model's mass-property parameters.
#include <cmath>

#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "proe/tkMaterial.h"
#include "proe/tkParameters.h"

namespace {

// The creation option's text, "" when the options, the settings list, the setting or its value are
// missing; nothing is created in the options (the settings' own getters add what they miss).
mzComStringC optionText(const mDocumentCreationOptionsC& options, const char* name) {
  // findAttr only looks the list up. A getter that adds missing nodes would alter options that the
  // caller passed as const.
  const metaTreePtrT settings =
      options.isValidObj() ? options.findAttr(mzComStringC(mDocumentCreationOptionSettingsC::classKey))
                           : nullptr;
  if (!settings) return mzComStringC();
  const mDocumentCreationOptionSettingC setting =
      mDocumentCreationOptionSettingsC(settings, false).getSetting(mzComStringC(name), 0);
  const metaTreePtrT value = setting.isValidObj() ? setting.findAttr(mzComStringC("VAL")) : nullptr;
  std::string text;
  // The text is the first child of the "VAL" node, not the node itself, so a "VAL" without a child
  // counts as missing.
  if (!value || !metaops::stringTextInto(metaops::firstChild(value), text)) return mzComStringC();
  return metaops::fromUtf8(text);
}

// A divisor that gives a number: converted, finite and not 0.
bool usableDivisor(const mzComStringC& text, double& out) {
  bool ok = false;
  // The output is set even when the answer is false, so callers may divide by it only after a true
  // result. "0" converts well and is still refused.
  out = text.toDouble(&ok);
  return ok && std::isfinite(out) && out != 0.0;
}

}  // namespace

int32_t ReadMaterialFile(ProSolid solid, const mzComStringC& filename, ProModelitem* outMaterialItem) {
  return tkTraceResult("ReadMaterialFile(solid, filename, outMaterialItem)", [&]() -> int32_t {
    ProPath materialPath;
    StringToProPath(filename, materialPath);
    ProPath materialDirectory{};
    ProName materialFile{};
    // The path is split because the read below gets only the bare name and finds the file through
    // the working directory. Extension and version are not asked for, hence the two null
    // arguments.
    if (tkCheckedCall("error = ProFilenameParse(materialPath, materialDirectory, materialFile, 0, 0)", [&] {
          return ProFilenameParse(materialPath, materialDirectory, materialFile, nullptr, nullptr);
        }) != PRO_TK_NO_ERROR)
      return -1;
    // This has to come before the change, as it is the only record of where the session was. If it
    // fails, the directory has not been touched yet.
    ProPath currentDirectory{};
    if (tkCheckedCall("error = ProDirectoryCurrentGet(currentDirectory)",
                      [&] { return ProDirectoryCurrentGet(currentDirectory); }) != PRO_TK_NO_ERROR)
      return -1;
    if (tkCheckedCall("error = ProDirectoryChange(materialDirectory)",
                      [&] { return ProDirectoryChange(materialDirectory); }) != PRO_TK_NO_ERROR)
      return -1;
    const ProError read = tkCheckedCall("error = ProMaterialfileRead(solid, materialFile)",
                                        [&] { return ProMaterialfileRead(solid, materialFile); });
    // Back to the kept directory whether the read succeeded or not.
    const ProError back = tkCheckedCall("error = ProDirectoryChange(currentDirectory)",
                                        [&] { return ProDirectoryChange(currentDirectory); });
    // Both results are checked only now, so that a failed read can't skip the way back. A failed
    // return counts as an error too, even though the material may already be in the part by then.
    if (read != PRO_TK_NO_ERROR || back != PRO_TK_NO_ERROR) return -1;
    // The new material is found again under the file's name without directory and extension, so
    // the lookup relies on the material carrying that name. The caller gets the item only when
    // this succeeds, and can then hand it to AssignMaterial.
    if (tkCheckedCall("error = ProModelitemByNameInit(solid, PRO_RP_MATERIAL, materialFile, outMaterialItem)",
                      [&] {
                        return ProModelitemByNameInit(solid, PRO_RP_MATERIAL, materialFile, outMaterialItem);
                      }) != PRO_TK_NO_ERROR)
      return -1;
    return 0;
  });
}

int32_t AssignMaterial(const ProModelitem* materialItem) {
  return tkTraceResult("AssignMaterial(materialItem)", [&]() -> int32_t {
    ProMdl model = nullptr;
    if (tkCheckedCall("error = ProModelitemMdlGet(materialItem, &model)",
                      [&] { return ProModelitemMdlGet(materialItem, &model); }) != PRO_TK_NO_ERROR)
      return -1;
    // ProMaterial is just a name and a part. Both are taken from the item, so the material becomes
    // current in the model that owns it and the caller passes no model.
    ProMaterial material{};
    if (tkCheckedCall("error = ProModelitemNameGet(materialItem, material.matl_name)", [&] {
          return ProModelitemNameGet(materialItem, material.matl_name);
        }) != PRO_TK_NO_ERROR)
      return -1;
    material.part = model;
    if (tkCheckedCall("error = ProMaterialCurrentSet(&material)",
                      [&] { return ProMaterialCurrentSet(&material); }) != PRO_TK_NO_ERROR)
      return -1;
    return 0;
  });
}

int32_t CreateMassFeature(ProMdl model, const mzComStringC& udfFile) {
  return tkTraceScope("CreateMassFeature(model, udfFile)", [&]() -> int32_t {
    const mzComPathC file(udfFile);
    // Changes back on every way out.
    WorkingDirectorySwitchC folder(pathToString(file.getPath()));
    // A missing file is not an error: the model stays without the feature and the caller sees 0,
    // the same as after a successful placement.
    if (!file.exists()) return 0;
    ProName udfName;
    // Only the name goes into the UDF data; the file itself is found because its folder is the
    // working directory at this point. The switch must therefore stay alive until ProUdfCreate has
    // run.
    StringToProName(file.getName(), udfName);
    ProUdfdata udfData = nullptr;
    if (tkCheckedCall("error = ProUdfdataAlloc(&udfData)", [&] { return ProUdfdataAlloc(&udfData); }) !=
        PRO_TK_NO_ERROR)
      return -1;
    // The data goes also when a step after its allocation fails.
    const auto failed = [&]() -> int32_t {
      (void)tkCheckedCall("error = ProUdfdataFree(udfData)", [&] { return ProUdfdataFree(udfData); });
      return -1;
    };
    // From here to the ungrouping, every error has to leave through failed(), or the allocated
    // data is leaked.
    if (tkCheckedCall("error = ProUdfdataNameSet(udfData, udfName, 0)",
                      [&] { return ProUdfdataNameSet(udfData, udfName, nullptr); }) != PRO_TK_NO_ERROR)
      return failed();
    const ProUdfCreateOption options = 2;
    ProGroup udf{};
    if (tkCheckedCall("error = ProUdfCreate((ProSolid)model, udfData, 0, &options, 1, &udf)", [&] {
          return ProUdfCreate(model, udfData, nullptr, &options, 1, &udf);
        }) != PRO_TK_NO_ERROR)
      return failed();
    // Placing a UDF yields a group; dissolving it leaves its features as ordinary ones in the
    // model. If this fails, only the UDF data is freed, and the features already placed are not
    // taken back.
    if (tkCheckedCall("error = ProGroupUngroup(&udf)", [&] { return ProGroupUngroup(&udf); }) !=
        PRO_TK_NO_ERROR)
      return failed();
    // An error here returns -1 directly and not through failed(), which would free the same data a
    // second time.
    if (tkCheckedCall("error = ProUdfdataFree(udfData)", [&] { return ProUdfdataFree(udfData); }) !=
        PRO_TK_NO_ERROR)
      return -1;
    return 0;
  });
}

int32_t FillSurfacePropertiesFromCreationOptions(const mDocumentCreationOptionsC& options,
                                                 ProSurfaceProperties* pSurfaceProperties) {
  return tkTraceScope("FillSurfacePropertiesFromCreationOptions(options, pSurfaceProperties)",
                      [&]() -> int32_t {
                        if (!pSurfaceProperties) return 0;
                        // Pairs an option's name with the address of the field it fills, so that a
                        // further factor needs just one more row in the table below.
                        struct factorS {
                          const char* option;
                          double* value;
                        };
                        ProSurfaceProperties& props = *pSurfaceProperties;
                        for (const factorS& factor : {
                                 factorS{"ColorAmbientFactor", &props.ambient},
                                 factorS{"ColorDiffuseFactor", &props.diffuse},
                                 factorS{"ColorShininessFactor", &props.shininess},
                                 factorS{"ColorHighliteFactor", &props.highlite},
                                 factorS{"ColorHighlightRedValue", &props.highlight_color[0]},
                                 factorS{"ColorHighlightGreenValue", &props.highlight_color[1]},
                                 factorS{"ColorHighlightBlueValue", &props.highlight_color[2]},
                                 factorS{"ColorReflectionFactor", &props.reflection},
                                 factorS{"ColorTransparencyFactor", &props.transparency},
                             })
                          *factor.value = optionText(options, factor.option).toDouble();
                        return 0;
                      });
}

int32_t SetMaterialPropertiesFromClassification(const mDocumentAttrC& docAttributes, ProMdl model) {
  return tkTraceResult("SetMaterialPropertiesFromClassification(docAttributes, model)", [&]() -> int32_t {
    metaObjectC::attrStateE state = metaObjectC::attrNotFound;
    // An invalid document object is treated like one without classification: the text stays empty
    // and no parameter is written.
    const mzComStringC classification =
        docAttributes.isValidObj() ? docAttributes.getClassificationInfo(state) : mzComStringC();
    metaObjectC tree = metaObjectC::createFromString(classification, true, 1);
    // Only the first tree of the text is the list; the view owns that one.
    if (tree.isValidObj()) metaops::releaseChain(metaops::nextSibling(tree.getThis()));
    const mDocClassifyListC list(tree.getThis(), false);

    // The parameters are attached to the model itself, so the model is needed in the form of a
    // model item. All writes below share this one.
    ProModelitem modelAsModelitem{};
    if (tkCheckedCall("(ProMdlToModelitem(model, &modelAsModelitem))",
                      [&] { return ProMdlToModelitem(model, &modelAsModelitem); }) != PRO_TK_NO_ERROR)
      return -1;
    const mDocClassifyInfoC zkt =
        list.isValidObj() ? list.getClassificationByName(mzComStringC("zkt")) : mDocClassifyInfoC();
    // PRO_TK_NOT_EXIST tells the caller that there is no such classification or property class, as
    // opposed to -1 for a call that failed. Both exits lie before the first write, so the model is
    // unchanged.
    if (!zkt.isValidObj()) return PRO_TK_NOT_EXIST;
    const mDocClassifyIdInfoC physical = zkt.getClassByClassId(mzComStringC("ZKTPHYPROP"), 0);
    if (!physical.isValidObj() || !physical.isValidClass(mzComStringC(mDocClassifyIdInfoC::classKey)))
      return PRO_TK_NOT_EXIST;

    // The factors give millimetres and kilograms per model unit. Both are fetched before anything
    // is written, so a failure here leaves no half-filled set of parameters.
    double mdlToMM = 1.0, mdlToKg = 1.0;
    if (tkCheckedCall("(GetModelToMMUnitConversionFactor(model, mdlToMM))",
                      [&] { return GetModelToMMUnitConversionFactor(model, &mdlToMM); }) != PRO_TK_NO_ERROR)
      return -1;
    if (tkCheckedCall("(GetModelToKgUnitConversionFactor(model, mdlToKg))",
                      [&] { return GetModelToKgUnitConversionFactor(model, &mdlToKg); }) != PRO_TK_NO_ERROR)
      return -1;

    // Absent and empty values are not told apart: an empty text means "not given" in all the tests
    // below.
    const auto variable = [&](const char* id) {
      return physical.getVarValueById(mzComStringC(id), mzComStringC());
    };
    const mzComStringC densityStr = variable("ZKTDENSITY"), volumeStr = variable("ZKTVOLUMEEXACT"),
                       massStr = variable("ZKTMASSEXACT"), surfaceStr = variable("ZKTSURFACEEXACT"),
                       cogXStr = variable("ZKT_COG_X"), cogYStr = variable("ZKT_COG_Y"),
                       cogZStr = variable("ZKT_COG_Z");
    // The classification's values are taken as metres and kilograms, and dividing by these factors
    // brings them into model units. In a millimetre model mdlToM is 0.001 and mdlToM3 is 1e-9, so
    // a volume of 0.002 becomes 2,000,000.
    const double mdlToM = mdlToMM * 0.001;
    const double mdlToM2 = mdlToM * mdlToM;
    const double mdlToM3 = mdlToM2 * mdlToM;
    // Presence is judged by the text and not by its number. A volume of "0" therefore counts as
    // given and is written as 0, instead of being derived from mass and density.
    const bool hasDensity = !densityStr.isEmpty(), hasVolume = !volumeStr.isEmpty(),
               hasMass = !massStr.isEmpty();

    bool changed = false;
    // Counts the successful writes; the end of the function uses it to decide whether the source
    // parameter is set at all.
    int32_t written = 0;
    int32_t failed = 0;
    // One parameter: the call logged and checked; a failure ends the writing.
    const auto set = [&](const char* callText, const char* name, double value,
                         mzSourceLocation where = mzSourceLocation::current()) {
      // The first failure turns all later calls into no-ops, so the code below needs no check
      // after each one. Parameters written before it keep their new values.
      if (failed) return;
      if (tkCheckedCall(
              callText,
              [&] {
                return SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(name), value, nullptr,
                                                 changed);
              },
              where) != PRO_TK_NO_ERROR) {
        failed = 1;
        return;
      }
      // Values left out through skipped() don't get here and so don't count as written.
      ++written;
    };
    // A derived value whose divisor gives no number is left out, with its parameter's name logged.
    const auto skipped = [](const char* name) {
      mzLogMessage(mzComStringC("Skipping ") + mzComStringC(name) + ": the divisor is 0 or not a number");
    };
    double divisor = 0;

    // Volume, mass and density follow one pattern: a given value wins, and a missing one is
    // derived from the other two if both are there. For example, mass 7.85 and density 7850 give a
    // volume of 0.001, which is 1,000,000 in a millimetre model.
    if (hasVolume) {
      set("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"PRO_MP_ALT_VOLUME\"), "
          "volumeStr.toDouble()/mdlToM3, 0, changed))",
          "PRO_MP_ALT_VOLUME", volumeStr.toDouble() / mdlToM3);
    } else if (hasMass && hasDensity) {
      // The divisor is a text from the document and may be "0" or no number. Without this test,
      // infinity or NaN could end up in the model's parameter.
      if (usableDivisor(densityStr, divisor))
        set("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"PRO_MP_ALT_VOLUME\"), "
            "(massStr.toDouble() / densityStr.toDouble())/mdlToM3, 0, changed))",
            "PRO_MP_ALT_VOLUME", (massStr.toDouble() / divisor) / mdlToM3);
      else
        skipped("PRO_MP_ALT_VOLUME");
    }
    // The derived mass is a product, so unlike the other two it needs no divisor test: volume
    // 0.001 times density 7850 gives 7.85, which is then divided by the kilograms per model unit.
    if (hasMass) {
      set("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"PRO_MP_ALT_MASS\"), "
          "massStr.toDouble()/mdlToKg, 0, changed))",
          "PRO_MP_ALT_MASS", massStr.toDouble() / mdlToKg);
    } else if (hasDensity && hasVolume) {
      set("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"PRO_MP_ALT_MASS\"), "
          "(volumeStr.toDouble() * densityStr.toDouble()) / mdlToKg, 0, changed))",
          "PRO_MP_ALT_MASS", (volumeStr.toDouble() * densityStr.toDouble()) / mdlToKg);
    }
    // Density is mass per volume, so its conversion runs the other way for length: times mdlToM3,
    // divided by mdlToKg. With millimetres and tonnes, 7850 becomes 7850 * 1e-9 / 1000 = 7.85e-9.
    if (hasDensity) {
      set("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"MP_DENSITY\"), "
          "densityStr.toDouble()*mdlToM3/mdlToKg, 0, changed))",
          "MP_DENSITY", densityStr.toDouble() * mdlToM3 / mdlToKg);
    } else if (hasMass && hasVolume) {
      // Here the volume is the divisor, and the quotient is converted just like a given density.
      if (usableDivisor(volumeStr, divisor))
        set("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"MP_DENSITY\"), "
            "massStr.toDouble()/volumeStr.toDouble()*mdlToM3/mdlToKg, 0, changed))",
            "MP_DENSITY", massStr.toDouble() / divisor * mdlToM3 / mdlToKg);
      else
        skipped("MP_DENSITY");
    }
    // The area can't be derived from the other values, so it is written only when given. It scales
    // with the square of the length: 0.06 becomes 60,000 in a millimetre model.
    if (!surfaceStr.isEmpty())
      set("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"PRO_MP_ALT_AREA\"), "
          "surfaceStr.toDouble()/mdlToM2, 0, changed))",
          "PRO_MP_ALT_AREA", surfaceStr.toDouble() / mdlToM2);
    // The centre of gravity is written only as a whole. With one coordinate missing, none is set,
    // because a mix of new and old coordinates would describe a point that belongs to neither
    // state.
    if (!cogXStr.isEmpty() && !cogYStr.isEmpty() && !cogZStr.isEmpty()) {
      set("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"PRO_MP_ALT_COGX\"), "
          "cogXStr.toDouble(), 0, changed))",
          "PRO_MP_ALT_COGX", cogXStr.toDouble());
      set("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"PRO_MP_ALT_COGY\"), "
          "cogYStr.toDouble(), 0, changed))",
          "PRO_MP_ALT_COGY", cogYStr.toDouble());
      set("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"PRO_MP_ALT_COGZ\"), "
          "cogZStr.toDouble(), 0, changed))",
          "PRO_MP_ALT_COGZ", cogZStr.toDouble());
    }
    // This is where a failure held back by set() reaches the caller. It comes before the source
    // parameter, so a partly written set is not declared to be the model's source.
    if (failed) return -1;
    // With nothing written, the source must stay as it is; otherwise the model would be pointed to
    // parameters that were not filled here.
    if (written == 0) return 0;
    // Comes last on purpose: PRO_MP_SOURCE makes the model take its mass properties from the
    // parameters, so these have to be in place first.
    if (tkCheckedCall("(SetOrCreateParameterValue(&modelAsModelitem, mzComStringC(\"PRO_MP_SOURCE\"), "
                      "mzComStringC(\"PARAMETERS\"), 0, changed))",
                      [&] {
                        return SetOrCreateParameterValue(&modelAsModelitem, mzComStringC("PRO_MP_SOURCE"),
                                                         mzComStringC("PARAMETERS"), nullptr, changed);
                      }) != PRO_TK_NO_ERROR)
      return -1;
    return 0;
  });
}
