// The sweep solid placed from a user-defined feature between two sketch features
// (tkFeatureTrees.h).
#include "proe/tkFeatureTrees.h"
#include "proe/tkFeatures.h"

namespace {

// The first quilt of the flat surface, null when it has none.
ProQuilt flatSurfaceQuilt(const ProFeature* flat) {
  // Both start as null, so a failed collection, an empty array or a refused conversion ends in a
  // null quilt.
  ProGeomitem* quilts = nullptr;
  ProQuilt quilt = nullptr;
  if (ProUtilCollectFeatureGeomitems(flat, 57, &quilts) == PRO_TK_NO_ERROR) {
    int count = 0;
    ProArraySizeGet(quilts, &count);
    // The count is tested first because an empty collection has no entry 0. Further quilts are
    // ignored.
    if (count > 0) ProGeomitemToQuilt(&quilts[0], &quilt);
  }
  // A failed collection may still have handed out an array.
  if (quilts) ProArrayFree(reinterpret_cast<ProArray*>(&quilts));
  return quilt;
}

}  // namespace

// Builds a flat surface from each sketch feature, offers both sketches and both surfaces as
// references to the user-defined feature at the path, and finally gathers the surfaces and the
// placed features in one new group. Failures while the references are prepared don't end the
// operation by themselves; from the placement on, each failed step except the logged redefinition
// returns -1. Returns 0 on success.
int32_t createSweepSolid(ProMdl model, const mzComStringC& path, ProFeature* sk1In, ProFeature* sk2In) {
  return tkTraceScope("createSweepSolid(model,path,sk1In,sk2In)", [&]() -> int32_t {
    ProFeature flat1{};
    ProFeature flat2{};
    createFlatSurface(model, sk1In, &flat1);
    createFlatSurface(model, sk2In, &flat2);

    ProSelection sk1Select = nullptr;
    ProSelection sk2Select = nullptr;
    // The null path means the selection names the feature in its own model, without an assembly
    // around it.
    tkCheckedCall("ProSelectionAlloc( 0, sk1In,&sk1Select)",
                  [&] { return ProSelectionAlloc(nullptr, sk1In, &sk1Select); });
    tkCheckedCall("ProSelectionAlloc( 0, sk2In,&sk2Select)",
                  [&] { return ProSelectionAlloc(nullptr, sk2In, &sk2Select); });

    ProSelection baseFaceSelect = nullptr;
    ProSelection topFaceSelect = nullptr;
    {
      ProQuilt s1 = flatSurfaceQuilt(&flat1);
      // A selection is made from a model item, not from a quilt, so the quilt is turned into one
      // first. The first sketch gives the base face, the second the top face.
      ProGeomitem geomItem{};
      tkCheckedCall("ProQuiltToGeomitem((sld_part*)model,s1,&geomItem)",
                    [&] { return ProQuiltToGeomitem(model, s1, &geomItem); });
      tkCheckedCall("ProSelectionAlloc( 0, &geomItem,&baseFaceSelect)",
                    [&] { return ProSelectionAlloc(nullptr, &geomItem, &baseFaceSelect); });
    }
    {
      ProQuilt s2 = flatSurfaceQuilt(&flat2);
      ProGeomitem geomItem{};
      tkCheckedCall("ProQuiltToGeomitem((sld_part*)model,s2,&geomItem)",
                    [&] { return ProQuiltToGeomitem(model, s2, &geomItem); });
      tkCheckedCall("ProSelectionAlloc( 0, &geomItem,&topFaceSelect)",
                    [&] { return ProSelectionAlloc(nullptr, &geomItem, &topFaceSelect); });
    }

    ProUdfdata data = nullptr;
    tkCheckedCall("ProUdfdataAlloc(&data)", [&] { return ProUdfdataAlloc(&data); });

    // The path is split: the name goes into the placement data, and the folder becomes the working
    // directory, where the user-defined feature is looked up. The switch therefore has to last
    // until ProUdfCreate is done.
    const mzComPathC file(path);
    ProName proName{};
    StringToProName(file.getName(), proName);
    // Changes back on every way out.
    WorkingDirectorySwitchC folder(pathToString(file.getPath()));
    // The selections and the data are the layer's own; the placement keeps copies of what it needs.
    const auto release = [&] {
      // Meant to run once, right before leaving: the data handle is not set to null, so a second
      // call would free it again. The working directory is put back here, ahead of the destructor.
      ProSelectionFree(&sk1Select);
      ProSelectionFree(&sk2Select);
      ProSelectionFree(&baseFaceSelect);
      ProSelectionFree(&topFaceSelect);
      if (data) ProUdfdataFree(data);
      folder.resetPath();
    };
    const auto failed = [&] {
      release();
      return -1;
    };

    tkCheckedCall("ProUdfdataNameSet(data,proName,0)",
                  [&] { return ProUdfdataNameSet(data, proName, nullptr); });
    // Describes one reference for the loop below. The selection is only borrowed; release frees it
    // through its own variable.
    struct referenceS {
      const char16_t* prompt;
      ProSelection selection;
      const char* allocText;
    };
    // The prompts are the keys by which the placement assigns each selection, so they have to
    // agree with the prompts defined in the user-defined feature.
    const referenceS references[] = {
        {u"sk1", sk1Select, "ProUdfreferenceAlloc(sk1,sk1Select,PRO_B_FALSE,&ref)"},
        {u"sk2", sk2Select, "ProUdfreferenceAlloc(sk2,sk2Select,PRO_B_FALSE,&ref)"},
        {u"baseface", baseFaceSelect, "ProUdfreferenceAlloc(baseFace,baseFaceSelect,PRO_B_FALSE,&ref)"},
        {u"topface", topFaceSelect, "ProUdfreferenceAlloc(topFace,topFaceSelect,PRO_B_FALSE,&ref)"},
    };
    for (const referenceS& reference : references) {
      // Zeroed first, and the copy stops one short of the end, so the text is terminated whatever
      // its length. For "sk1" three characters are copied and the zero at index 3 ends the loop.
      ProLine prompt{};
      for (size_t i = 0; reference.prompt[i] && i + 1 < std::size(prompt); ++i)
        prompt[i] = reference.prompt[i];
      ProUdfreference ref = nullptr;
      tkCheckedCall(reference.allocText,
                    [&] { return ProUdfreferenceAlloc(prompt, reference.selection, PRO_B_FALSE, &ref); });
      tkCheckedCall("ProUdfdataReferenceAdd(data,ref)", [&] { return ProUdfdataReferenceAdd(data, ref); });
    }

    const ProUdfCreateOption options[] = {4};
    ProGroup udf{};
    // All references must have been added by now. This is the first step whose failure ends the
    // operation, so a reference that could not be prepared has its effect here.
    if (tkCheckedCall("ProUdfCreate((sld_part*)model,data,0,options,1,&udf)",
                      [&] { return ProUdfCreate(model, data, nullptr, options, 1, &udf); }))
      return failed();
    ProFeature* udfFeatures = nullptr;
    if (tkCheckedCall("(ProGroupFeaturesCollect(&udf, &udfFeatures))",
                      [&] { return ProGroupFeaturesCollect(&udf, &udfFeatures); }))
      return failed();
    // The array goes on every way out from here.
    const auto failedWithArray = [&] {
      // The array goes first, then failed releases the rest and supplies the -1. Needed on each
      // way out as long as the array is held.
      if (udfFeatures) ProArrayFree(reinterpret_cast<ProArray*>(&udfFeatures));
      return failed();
    };
    int nUdfFeatures = 0;
    // An empty group counts as a failure, since the last feature is taken by the index
    // nUdfFeatures - 1 below.
    if (tkCheckedCall("(ProArraySizeGet((ProArray)udfFeatures, &nUdfFeatures))",
                      [&] { return ProArraySizeGet(udfFeatures, &nUdfFeatures); }) ||
        nUdfFeatures < 1)
      return failedWithArray();
    // The last feature of the group is redefined with its own tree, handed back just as it was
    // read.
    ProElement element = nullptr;
    if (tkCheckedCall("(ProFeatureElemtreeCreate(&udfFeatures[nUdfFeatures-1], &element))",
                      [&] { return ProFeatureElemtreeCreate(&udfFeatures[nUdfFeatures - 1], &element); }))
      return failedWithArray();
    const ProFeatureCreateOptions opts[] = {4};
    ProErrorlist errors{};
    // Only logged: whatever the redefinition reports, the grouping still goes on.
    tkLoggedCall(
        "ProFeatureRedefine(0, &udfFeatures[nUdfFeatures-1], element, opts, "
        "(sizeof(opts)/(sizeof(opts[0]))), "
        "&errors)",
        [&] {
          return ProFeatureRedefine(nullptr, &udfFeatures[nUdfFeatures - 1], element, opts, 1, &errors);
        });
    if (tkCheckedCall("(ProElementFree(&element))", [&] { return ProElementFree(&element); }))
      return failedWithArray();
    // Both surfaces are inserted at index 0, the second one first, so they end up in order. Placed
    // features a, b become flat2, a, b and then flat1, flat2, a, b. The address of the pointer is
    // passed because adding may move the array.
    if (tkCheckedCall("(ProArrayObjectAdd((ProArray*)&udfFeatures, 0, 1, &flat2))", [&] {
          return ProArrayObjectAdd(reinterpret_cast<ProArray*>(&udfFeatures), 0, 1, &flat2);
        }))
      return failedWithArray();
    if (tkCheckedCall("(ProArrayObjectAdd((ProArray*)&udfFeatures, 0, 1, &flat1))", [&] {
          return ProArrayObjectAdd(reinterpret_cast<ProArray*>(&udfFeatures), 0, 1, &flat1);
        }))
      return failedWithArray();
    ProName groupName{};
    StringToProName("Sweep", groupName);
    // The placed features still belong to the group made by the placement, which has to be
    // dissolved before they can go into a new one. The udf structure is used again for that new
    // group.
    if (tkCheckedCall("(ProGroupUngroup(&udf))", [&] { return ProGroupUngroup(&udf); }))
      return failedWithArray();
    // nUdfFeatures still holds the count from before the two insertions: with 2 placed features
    // the array has 4 entries, hence the + 2.
    if (tkCheckedCall("(CreateGroup((ProSolid)model, udfFeatures, nUdfFeatures+2, groupName, &udf))",
                      [&] { return CreateGroup(model, udfFeatures, nUdfFeatures + 2, groupName, &udf); }))
      return failedWithArray();
    // On failure this leaves through failed rather than failedWithArray, since the array has
    // already been given to its release.
    if (tkCheckedCall("(ProArrayFree((ProArray*)&udfFeatures))",
                      [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&udfFeatures)); }))
      return failed();
    release();
    return 0;
  });
}
