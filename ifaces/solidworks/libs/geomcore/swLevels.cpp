// Levels of detail of parts and assemblies as SolidWorks configurations.
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/metaObjValue.h"
#include "solidworks/swComponentOps.h"
#include "solidworks/swPart.h"

namespace {

using swcom::swPtrC;

// Option values of the configuration and feature-state calls.
constexpr LONG kAddConfigurationOptions = 4;
constexpr LONG kFeatureStateOptions = 3;
constexpr LONG kSuppressed = 0;
constexpr LONG kIncluded = 1;

// The configuration name of a level: the setting "LODconfigName_" + the level's name (not
// created when missing), the level's name when that is empty.
mzComStringC configurationNameOf(const mDocumentCreationOptionSettingsC& settings,
                                 const mzComStringC& level) {
  // Passing 0 keeps the lookup from creating the setting, so asking for a name leaves the settings
  // unchanged; invalid settings skip the lookup.
  const mDocumentCreationOptionSettingC setting =
      settings.isValidObj() ? settings.getSetting(mzComStringC("LODconfigName_") + level, 0)
                            : mDocumentCreationOptionSettingC();
  // A missing setting and one with an empty value both fall back to the level's name. With
  // "LODconfigName_Coarse" set to "Low", level "Coarse" gives "Low"; without it, "Coarse".
  const mzComStringC named = setting.isValidObj() ? setting.getValueString() : mzComStringC();
  return named.isEmpty() ? level : named;
}

swPtrC<ISwConfigurationManager> managerOf(ISwModelDoc* document) {
  ISwConfigurationManager* manager = nullptr;
  (void)swcom::call(document, &ISwModelDoc::ConfigurationManager, &manager);
  return swPtrC<ISwConfigurationManager>(manager);
}

swPtrC<ISwConfiguration> addConfiguration(ISwConfigurationManager* manager, const _bstr_t& name,
                                          const _bstr_t& comment) {
  // Stays null unless the call fills it, so an empty result means that no configuration was made.
  // The part's loop tests this, the assembly's does not.
  ISwConfiguration* made = nullptr;
  (void)swcom::call(manager, &ISwConfigurationManager::AddConfiguration, name.GetBSTR(), comment.GetBSTR(),
                    name.GetBSTR(), kAddConfigurationOptions, _bstr_t(u"").GetBSTR(), comment.GetBSTR(),
                    &made);
  return swPtrC<ISwConfiguration>(made);
}

// Sets the state of one feature in the named configuration only; the reported success is not read.
void setFeatureState(ISwFeature* feature, LONG state, const _bstr_t& configuration) {
  VARIANT_BOOL done = VARIANT_FALSE;
  (void)swcom::call(feature, &ISwFeature::SetSuppressionInConfiguration, state, kFeatureStateOptions, 1L,
                    configuration.GetBSTR(), &done);
}

// The selected level's configuration shown, then EditRebuild3 and the integer operation with 1.
void showSelectedLevel(ISwModelDoc* document, const m3dPartDetailLevelC& levels,
                       const mDocumentCreationOptionSettingsC& settings) {
  // An assembly without parts arrives here with invalid levels: the selected name is then empty,
  // but the show and rebuild calls still run.
  const mzComStringC selected =
      levels.isValidObj() ? metaObjStrC(levels.findAttr(mzComStringC("SELLODNAME")), false).getOrEmpty()
                          : mzComStringC();
  VARIANT_BOOL done = VARIANT_FALSE;
  (void)swcom::call(document, &ISwModelDoc::ShowConfiguration,
                    configurationNameOf(settings, selected).toBSTR().GetBSTR(), &done);
  (void)swcom::call(document, &ISwModelDoc::EditRebuild3, &done);
  (void)swcom::call(document, &ISwModelDoc::DocumentIntegerCall, 1L);
}

}  // namespace

// Makes one configuration per level and suppresses the level's excluded features in it. The
// features suppressed for one level are remembered, so that the next configuration can include
// them again before its own exclusions are applied.
void swPartC::applyLevelOfDetail(mDocumentCreationOptionSettingsC settings) {
  const m3dPartDetailLevelC levels = getDetailLevel();
  const m3dPartDetailLevelEntriesC entries = levels.getEntries();
  const swPtrC<ISwConfigurationManager> manager = managerOf(modelDoc.get());
  pageMemC<swPtrC<ISwFeature>, 8> previous;
  for (int32_t k = 0; k < entries.getEntryCount(); ++k) {
    const m3dPartDetailLevelEntryC entry = entries.getEntry(k);
    const mzComStringC name = entry.getName();
    const _bstr_t comment = (mzComStringC("Level of Detail: ") + name).toBSTR();
    const _bstr_t configuration = configurationNameOf(settings, name).toBSTR();
    // When no configuration is made, the remembered list stays as it is, so the next one that is
    // made still includes those features again.
    if (addConfiguration(manager.get(), configuration, comment)) {
      for (uint32_t p = 0; p < previous.count(); ++p)
        setFeatureState(previous[p].get(), kIncluded, configuration);
      // Including must come before suppressing. If level 1 excludes A and B and level 2 excludes B
      // and C, the second configuration first includes A and B, then suppresses C and B, leaving
      // only A included.
      previous.removeAll();
      const pageMemC<mzComStringC, 8> keys = entry.getExcludeFeatureList().getItems();
      // Walks from last to first; the test precedes the decrement, so three keys give 2, 1, 0 and
      // an empty list never wraps the unsigned index.
      for (uint32_t key = keys.count(); key-- > 0;) {
        _bstr_t featureName;
        swPtrC<ISwFeature> feature;
        // An excluded name that matches no feature is skipped and the remaining ones still apply.
        if (!findNamedFeature(keys[key], featureName, feature)) continue;
        setFeatureState(feature.get(), kSuppressed, configuration);
        // A feature that can't be remembered would not be included again in the next
        // configuration, so the failure is raised.
        if (!previous.add(feature)) _com_issue_error(E_OUTOFMEMORY);
      }
    }
    VARIANT_BOOL done = VARIANT_FALSE;
    (void)swcom::call(modelDoc, &ISwModelDoc::DocumentRebuild, 0L, &done);
  }
  showSelectedLevel(modelDoc.get(), levels, settings);
}

// Makes the same series of configurations on the assembly, but switches the child components to
// each one instead of suppressing features.
void swAssemblyC::applyLevelOfDetail(mDocumentCreationOptionSettingsC settings) {
  const swPtrC<ISwConfigurationManager> manager = managerOf(modelDoc.get());
  const m3dNodeListT parts = collectParts();
  // The first collected part alone supplies the levels for the whole assembly; the levels of other
  // parts are not consulted.
  const m3dPartDetailLevelC levels =
      parts.count() ? m3dPartC(parts[0], false).getDetailLevel() : m3dPartDetailLevelC();
  const m3dPartDetailLevelEntriesC entries =
      levels.isValidObj() ? levels.getEntries() : m3dPartDetailLevelEntriesC();
  // Without valid entries the loop does not run, and only the final show and rebuild remain.
  const int32_t count = entries.isValidObj() ? entries.getEntryCount() : 0;
  for (int32_t k = 0; k < count; ++k) {
    const mzComStringC name = configurationNameOf(settings, entries.getEntry(k).getName());
    const _bstr_t configuration = name.toBSTR();
    // An assembly's comment carries the configuration name, a part's the level's.
    (void)addConfiguration(manager.get(), configuration, (mzComStringC("Level of Detail: ") + name).toBSTR());
    // The components are set to the configuration name, not to the level's name: the two are the
    // same when the level has no "LODconfigName_" setting, and each component's own level
    // configuration bears the configuration name.
    setChildComponentsConfiguration(modelDoc.get(), configuration, 0);
    // Rebuilds on each pass, after the components have changed configuration and before the next
    // level changes them again.
    VARIANT_BOOL done = VARIANT_FALSE;
    (void)swcom::call(modelDoc, &ISwModelDoc::EditRebuild3, &done);
    (void)swcom::call(modelDoc, &ISwModelDoc::DocumentRebuild, -1L, &done);
  }
  showSelectedLevel(modelDoc.get(), levels, settings);
}
