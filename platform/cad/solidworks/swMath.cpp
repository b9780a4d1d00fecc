// The SolidWorks stand-in's math objects: the application's math utility, which makes math
// vectors (three values) and math transforms (the 16-value transform array of a sketch's
// transform), and the five parts of a math transform. Made vectors and transforms belong to no
// document; they live while they are referenced. The members are listed in MEMBERS.md.

#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;
using cadauto::autoRefC;

using cadauto::doublesOf;

class SwMathVectorViewC final : public cadauto::autoViewC<ISwMathVector> {
 public:
  using autoViewC::autoViewC;
  HRESULT ArrayData(VARIANT* values) override { return slot(9, values); }
};

const autoClassS& mathVectorClass() {
  static const autoClassS cls{
      .name = "SwMathVector",
      .interfaces = {ISwMathVector::iid},
      .members = cadauto::members(slotMember(ISwMathVector::iid, u"ArrayData", {}, 0,
                                             [](autoCallC& call) {
                                               call.setResult(call.object().property("Values"));
                                               return S_OK;
                                             })),
      .onCreate = [](autoObjectC& vector) { cadauto::attachView<SwMathVectorViewC>(vector); },
  };
  return cls;
}

// A new object of no document, named after the utility's count of what it made.
autoRefC made(autoObjectC& utility, const autoClassS& cls, const char* kind) {
  const _variant_t count = utility.property("Made");
  const long next = (count.vt == VT_I4 ? count.lVal : 0) + 1;
  utility.setProperty("Made", _variant_t(next));
  return autoObjectC::create(control(), cls, utility.name() + "." + kind + std::to_string(next));
}

// The three values of a math vector argument; zeros for a null object or another object.
std::vector<double> vectorValues(const VARIANT& argument) {
  autoObjectC* vector = objectOf(argument);
  std::vector<double> values = vector ? doublesOf(vector->property("Values")) : std::vector<double>{};
  values.resize(3, 0.0);
  return values;
}

class SwMathUtilityViewC final : public cadauto::autoViewC<ISwMathUtility> {
 public:
  using autoViewC::autoViewC;
  HRESULT CreateVector(VARIANT values, ISwMathVector** vector) override { return slot(13, vector, values); }
  HRESULT CreateTransform(ISwMathVector* x, ISwMathVector* y, ISwMathVector* z, ISwMathVector* translation,
                          double scale, ISwMathTransform** transform) override {
    return slot(15, transform, x, y, z, translation, scale);
  }
};

const autoClassS& mathUtilityClass() {
  const IID& utility = ISwMathUtility::iid;
  static const autoClassS cls{
      .name = "SwMathUtility",
      .interfaces = {utility},
      .members = cadauto::members(
          // An array of three numbers gives a vector of them; anything else the null object.
          slotMember(utility, u"CreateVector", {VT_VARIANT}, 1,
                     [](autoCallC& call) {
                       const std::vector<double> values = doublesOf(call.argument(0));
                       if (values.size() != 3) {
                         call.setResult(static_cast<autoObjectC*>(nullptr));
                         return S_OK;
                       }
                       const autoRefC vector = made(call.object(), mathVectorClass(), "vector");
                       vector->setProperty("Values", doubleArray(values));
                       call.setResult(vector.get());
                       return S_OK;
                     }),
          slotMember(utility, u"CreateTransform", {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH, VT_DISPATCH, VT_R8},
                     5,
                     [](autoCallC& call) {
                       std::vector<double> array;
                       for (size_t k = 0; k < 4; ++k)
                         for (const double value : vectorValues(call.argument(k))) array.push_back(value);
                       array.push_back(call.argument(4).dblVal);
                       array.resize(16, 0.0);
                       const autoRefC transform = made(call.object(), mathTransformClass(), "transform");
                       transform->setProperty("Transform", doubleArray(array));
                       call.setResult(transform.get());
                       return S_OK;
                     })),
      .onCreate = [](autoObjectC& made) { cadauto::attachView<SwMathUtilityViewC>(made); },
  };
  return cls;
}

}  // namespace

autoMemberS mathUtilityMember() {
  return slotMember(ISwApplication::iid, u"GetMathUtility", {}, 0, [](autoCallC& call) {
    autoObjectC& app = call.object();
    autoObjectC* utility = app.child("mathUtility");
    call.setResult(utility ? utility : app.addChild("mathUtility", mathUtilityClass()));
    return S_OK;
  });
}

autoMemberS mathTransformDataMember() {
  // The four rows of the transform array as new math vectors and its scale, in one array that
  // the view hands out as the five out values.
  return slotMember(ISwMathTransform::iid, u"GetData", {}, 0, [](autoCallC& call) {
    autoObjectC& transform = call.object();
    std::vector<double> array = doublesOf(transformArray(transform));
    array.resize(16, 0.0);
    autoObjectC* app = application();
    autoObjectC* utility = app ? app->child("mathUtility") : nullptr;
    std::vector<_variant_t> parts;
    for (size_t row = 0; row < 4; ++row) {
      const autoRefC vector = made(utility ? *utility : transform, mathVectorClass(), "vector");
      vector->setProperty("Values", doubleArray({array[3 * row], array[3 * row + 1], array[3 * row + 2]}));
      parts.emplace_back(vector->dispatch());
    }
    parts.emplace_back(array[12]);
    call.setResult(cadauto::arrayOf(VT_VARIANT, parts));
    return S_OK;
  });
}

HRESULT transformData(const VARIANT& parts, ISwMathVector** (&axes)[4], double* scale) {
  if (parts.vt != (VT_ARRAY | VT_VARIANT) || !parts.parray) return DISP_E_TYPEMISMATCH;
  for (LONG k = 0; k < 5; ++k) {
    VARIANT held;
    VariantInit(&held);
    HRESULT status = SafeArrayGetElement(parts.parray, &k, &held);
    _variant_t part;
    part.Attach(held);
    if (SUCCEEDED(status))
      status = k < 4 ? cadauto::earlyResult(part, axes[k]) : cadauto::earlyResult(part, scale);
    if (FAILED(status)) return status;
  }
  return S_OK;
}

}  // namespace swstandin
