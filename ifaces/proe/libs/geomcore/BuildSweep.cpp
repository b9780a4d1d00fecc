// The sweep builder: two sketches of the part, turned to face the sweep's direction, joined by the
// sweep UDF.
#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "proe/BuildSketch.h"
#include "proe/tkFeatureTrees.h"

namespace {

[[noreturn]] void stop(const mzComStringC& message) { throw build3dErrorC(message); }

// The sketch of the part's features named name; the sweep stops when there is none.
m3dSketchC sketchNamed(const m3dPartItemsC& items, const mzComStringC& name) {
  // A feature that carries the name but is of another class counts as not found, so both cases end
  // in the same message.
  const m3dFeatGenC feature = items.findFeatureByName(name);
  if (!m3dSketchC::isValidClass(feature)) stop(mzComStringC("SweepBuilder: Couldn't Find Sketch: ") + name);
  return m3dSketchC(feature.getThis(), false);
}

}  // namespace

ProE3dSweepBuilderC::ProE3dSweepBuilderC() : ProE3dBuilderC(mzComStringC("SWEEP")) {}

void ProE3dSweepBuilderC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
  tkTraceScope("execute(reader, node, data)", [&] {
    // The cast is unchecked: whoever runs this handler must pass the part's build data, because
    // the registry and the UDF options below come from it.
    ProEPartDataC& partData = *static_cast<ProEPartDataC*>(data);
    const m3dFeatSweepC sweep(node, false);
    const blockListT<mzComStringC> names = sweep.getSweepSketchList().getItems();
    const m3dPartItemsC items = sweep.getPartItems();
    // Checked before names[0] and names[1] are read, so a shorter list never gets indexed.
    if (names.count() != 2) stop(mzComStringC("SweepBuilder: Count Of Sketches Is Not 2."));

    // Both are found before either is touched.
    const m3dSketchC sketches[2] = {sketchNamed(items, names[0]), sketchNamed(items, names[1])};
    ProFeature sketchFeatures[2]{};
    for (int32_t i = 0; i < 2; ++i) {
      const m3dSketchC& sketch = sketches[i];
      // Read afresh in each pass, so the second pass works with whatever the first one's mirroring
      // left in the first sketch; the two passes cannot be swapped.
      const matrixC4x4<double> placement = sketch.getPlaneMatrix();
      // From the first sketch towards the second; the second follows the first's normal.
      const vectorC3d<double> direction = i == 0
                                              ? sketches[1].getPlaneMatrix().getRow(3) - placement.getRow(3)
                                              : sketches[i - 1].getPlaneMatrix().getRow(2);
      const vectorC3d<double> normal = placement.getRow(2);
      // With origins (0,0,0) and (0,0,-50) and the first normal (0,0,1), the product is -50 and
      // the first sketch is mirrored at its own plane. A product of 0, as for coinciding origins,
      // leaves the sketch as it is.
      if (normal.dot(direction) < 0) {
        matrixC4x4<double> mirror;
        Matrix4X4C::setMirror(mirror, placement.getRow(3), normal);
        (void)sketch.transform(mirror);
      }
      if (tkCheckedCall("error = ProE3dSketchBuilderC::CreateSketchFeature(reader, sketch, data)", [&] {
            return ProE3dSketchBuilderC::CreateSketchFeature(reader, sketch, partData);
          }) != PRO_TK_NO_ERROR)
        stop(mzComStringC("SweepBuilder: Couldn't Create Sweep Sketch Feature"));
      // CreateSketchFeature answers only a status; the feature itself has to be fetched from the
      // registry, where it was entered under the sketch's name.
      const ProEBuiltFeatureC* record = partData.findBuiltFeature(names[i]);
      if (!record) stop(mzComStringC("SweepBuilder: Couldn't Find Sketch: ") + names[i]);
      sketchFeatures[i] = record->feature.proFeature;
    }

    const int32_t solid = sweep.getSolidOp();
    // Runs only after both passes succeeded, since the UDF takes both sketch features as its
    // references, in the order of the list.
    if (tkCheckedCall("error = createSweepSolid(partData->handle, "
                      "solid==0?partData->sweepAddUdfFile():partData->sweepSubUdfFile(), &sketchFeatures[0], "
                      "&sketchFeatures[1])",
                      [&] {
                        return createSweepSolid(
                            partData.handle,
                            solid == 0 ? partData.sweepAddUdfFile() : partData.sweepSubUdfFile(),
                            &sketchFeatures[0], &sketchFeatures[1]);
                      }) != PRO_TK_NO_ERROR)
      stop(mzComStringC("SweepBuilder: Couldn't Create Sweep Feature"));
  });
}
