/*
 * Walks a SolidWorks model's feature chain and a feature's display dimensions through callbacks,
 * and shortens a dimension's full name. The features handed out by forEachDimensionedFeature are
 * the kind of input forEachDimension takes. Returned objects are held in swPtrC, so a callback
 * only borrows its pointer and must take its own reference to keep it.
 */
#include "solidworks/swDimensionWalk.h"

#include <string>

namespace swcom {

void forEachDimensionedFeature(ISwModelDoc* document, const std::function<void(ISwFeature*)>& visit) {
  ISwFeature* first = nullptr;
  (void)call(document, &ISwModelDoc::FirstFeature, &first);
  for (swPtrC<ISwFeature> feature(first); feature;) {
    BSTR typeName = nullptr;
    (void)call(feature, &ISwFeature::GetTypeName, &typeName);
    if (!(mzComStringC(_bstr_t(typeName, false)) == mzComStringC("MateGroup"))) visit(feature.get());
    ISwFeature* sub = nullptr;
    (void)call(feature, &ISwFeature::GetFirstSubFeature, &sub);
    for (swPtrC<ISwFeature> subFeature(sub); subFeature;) {
      visit(subFeature.get());
      ISwFeature* nextSub = nullptr;
      (void)call(subFeature, &ISwFeature::GetNextSubFeature, &nextSub);
      // The current sub-feature is asked for its successor, so it is let go only after that
      // answer.
      subFeature = swPtrC<ISwFeature>(nextSub);
    }
    ISwFeature* next = nullptr;
    (void)call(feature, &ISwFeature::GetNextFeature, &next);
    feature = swPtrC<ISwFeature>(next);
  }
}

void forEachDimension(ISwFeature* feature, const std::function<void(ISwDimension*)>& visit) {
  IDispatch* first = nullptr;
  (void)call(feature, &ISwFeature::GetFirstDisplayDimension, &first);
  for (swPtrC<IDispatch> display(first); display;) {
    const swPtrC<ISwDisplayDimension> shown = queryAs<ISwDisplayDimension>(display.get());
    ISwDimension* dimension = nullptr;
    (void)call(shown, &ISwDisplayDimension::GetDimension, &dimension);
    const swPtrC<ISwDimension> held(dimension);
    if (held) visit(held.get());
    // The feature finds the next display dimension from the current one, so display must stay held
    // until this call is over.
    IDispatch* next = nullptr;
    (void)call(feature, &ISwFeature::GetNextDisplayDimension, display.get(), &next);
    display = swPtrC<IDispatch>(next);
  }
}

mzComStringC dimensionVariableName(ISwDimension* dimension) {
  BSTR fullName = nullptr;
  (void)call(dimension, &ISwDimension::GetFullName, &fullName);
  std::u16string name(fullName ? fullName : u"");
  SysFreeString(fullName);
  // Only the last part goes: "D1@Sketch1@Part1" becomes "D1@Sketch1", and a name without "@" stays
  // whole.
  if (const size_t at = name.rfind(u'@'); at != std::u16string::npos) name.resize(at);
  return mzComStringC(_bstr_t(name.c_str()));
}

}  // namespace swcom
