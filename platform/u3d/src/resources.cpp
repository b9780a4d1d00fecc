// View, light and material resources.
#include "components.h"

namespace u3dcore {

std::string vectorText(const IFXVector4& v) {
  return floatText(v.r) + " " + floatText(v.g) + " " + floatText(v.b) + " " + floatText(v.a);
}

std::string matrixText(const IFXMatrix4x4& m) {
  std::string text;
  // The 16 numbers appear in storage order, with a space between them but none in front.
  for (size_t n = 0; n < 16; ++n) text += (n ? " " : "") + floatText(m.m[n]);
  return text;
}

IFXRESULT viewResourceC::SetRootNode(U32 nodeId, U32 instance) {
  return call("SetRootNode", std::to_string(nodeId) + ", " + std::to_string(instance), [&](std::string&) {
    // Neither number is checked against the node palette here, so the root may be set before its
    // node exists.
    rootNode = nodeId;
    rootInstance = instance;
    return IFX_OK;
  });
}

IFXRESULT lightResourceC::SetType(U8 value) {
  return call("SetType", std::to_string(value), [&](std::string&) {
    // The value is unsigned, so the upper bound is the only one to test.
    if (value > SPOT) return IFX_E_INVALID_RANGE;
    type = value;
    return IFX_OK;
  });
}

IFXRESULT lightResourceC::SetAttributes(U32 bits) {
  return call("SetAttributes", hexText(bits), [&](std::string&) {
    // A bit outside the three known ones refuses the whole value, and the old attributes stay.
    if (bits & ~(ENABLED | SPECULAR | SPOT_DECAY)) return IFX_E_INVALID_RANGE;
    attributes = bits;
    return IFX_OK;
  });
}

IFXRESULT lightResourceC::SetAttenuation(const F32* factors) {
  // The text is built before the null check in the body runs, so it needs a null test of its own.
  const std::string text =
      factors ? floatText(factors[0]) + " " + floatText(factors[1]) + " " + floatText(factors[2]) : "null";
  return call("SetAttenuation", text, [&](std::string&) {
    if (!factors) return IFX_E_INVALID_POINTER;
    for (int n = 0; n < 3; ++n) attenuation[n] = factors[n];
    return IFX_OK;
  });
}

IFXRESULT lightResourceC::SetColor(const IFXVector4& value) {
  return call("SetColor", vectorText(value), [&](std::string&) {
    color = value;
    return IFX_OK;
  });
}

IFXRESULT lightResourceC::SetIntensity(F32 value) {
  return call("SetIntensity", floatText(value), [&](std::string&) {
    intensity = value;
    return IFX_OK;
  });
}

// The caller picks the field through target and the name passed to call through operation, so one
// body can serve several colour setters. setValue does the same for single numbers.
IFXRESULT materialResourceC::setColor(const char* operation, IFXVector4& target, const IFXVector4& color) {
  return call(operation, vectorText(color), [&](std::string&) {
    target = color;
    return IFX_OK;
  });
}

IFXRESULT materialResourceC::setValue(const char* operation, F32& target, F32 value) {
  return call(operation, floatText(value), [&](std::string&) {
    target = value;
    return IFX_OK;
  });
}

}  // namespace u3dcore
