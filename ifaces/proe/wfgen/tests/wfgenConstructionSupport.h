// What the tests of the session layer's user side and of the model construction members share:
// the script objects fixture with its fixture files in data/construction, script objects that
// stand in for a host script's transform (four vectors) and coordinate-system object (a "Name"),
// and the features of a model as text.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proe/proemodelproxy.h"
#include "wfgenProxiesTestSupport.h"

namespace wfgenconstructiontest {

using namespace wfgenproxytest;

inline std::string constructionPath(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/wfgen/tests/data/construction/" + name;
}

// Number properties "x", "y" and "z".
class vectorProxyC : public proxyObjectC {
 public:
  explicit vectorProxyC(const std::array<double, 3>& values) : values_(values) {}
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
  double x() { return values_[0]; }
  double y() { return values_[1]; }
  double z() { return values_[2]; }
  static const proxyMemberDescListS descriptor;

 private:
  std::array<double, 3> values_;
};

// Object properties "x", "y", "z" and "t": a new vector each, or the empty object for a vector
// left out.
class transformProxyC : public proxyObjectC {
 public:
  using vectorT = std::optional<std::array<double, 3>>;
  explicit transformProxyC(const std::array<vectorT, 4>& vectors) : vectors_(vectors) {}
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
  vectorProxyC* x() { return vector(0); }
  vectorProxyC* y() { return vector(1); }
  vectorProxyC* z() { return vector(2); }
  vectorProxyC* t() { return vector(3); }
  static const proxyMemberDescListS descriptor;

 private:
  vectorProxyC* vector(int at) { return vectors_[at] ? new vectorProxyC(*vectors_[at]) : nullptr; }
  std::array<vectorT, 4> vectors_;
};

// A text property "Name".
class namedProxyC : public proxyObjectC {
 public:
  explicit namedProxyC(std::string name) : name_(std::move(name)) {}
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
  mzComStringC Name() { return mzComStringC(name_.c_str()); }
  static const proxyMemberDescListS descriptor;

 private:
  std::string name_;
};

inline constexpr auto vectorMembers = proxyMemberTable<vectorProxyC>(
    proxyGet<&vectorProxyC::x>("x"), proxyGet<&vectorProxyC::y>("y"), proxyGet<&vectorProxyC::z>("z"));
inline const proxyMemberDescListS vectorProxyC::descriptor =
    proxyDescribe<vectorProxyC, proxyObjectC>("vectorProxyC", vectorMembers);
inline constexpr auto transformMembers =
    proxyMemberTable<transformProxyC>(proxyGet<&transformProxyC::x>("x"), proxyGet<&transformProxyC::y>("y"),
                                      proxyGet<&transformProxyC::z>("z"), proxyGet<&transformProxyC::t>("t"));
inline const proxyMemberDescListS transformProxyC::descriptor =
    proxyDescribe<transformProxyC, proxyObjectC>("transformProxyC", transformMembers);
inline constexpr auto namedMembers = proxyMemberTable<namedProxyC>(proxyGet<&namedProxyC::Name>("Name"));
inline const proxyMemberDescListS namedProxyC::descriptor =
    proxyDescribe<namedProxyC, proxyObjectC>("namedProxyC", namedMembers);

// An object made here as a script holds it.
template <class Proxy, class... A>
mzIDispatchC scriptObject(A&&... arguments) {
  const mzComPtrC held((new Proxy(std::forward<A>(arguments)...))->getControllingObject());
  mzComPtrC dispatch;
  EXPECT_EQ(held->queryInterface(mzIDispatch::iid(), dispatch), 0u);
  return mzIDispatchC(dispatch);
}

// The features of the solid in order, "<type> <name>" each, ", " between them.
inline std::string featuresOf(ProMdl solid) {
  ProFeature* features = nullptr;
  if (ProUtilCollectSolidFeatures(solid, nullptr, &features) != PRO_TK_NO_ERROR) return "none";
  int count = 0;
  (void)ProArraySizeGet(features, &count);
  std::string text;
  for (int i = 0; i < count; ++i) {
    ProFeattype type = 0;
    (void)ProFeatureTypeGet(&features[i], &type);
    ProName name{};
    (void)ProModelitemNameGet(&features[i], name);
    text += (i ? ", " : "") + std::to_string(type) + " " + mzComStringC::fromUtf16(name).toStdString();
  }
  (void)ProArrayFree(reinterpret_cast<ProArray*>(&features));
  return text;
}

class constructionFixture : public proxiesFixture {
 protected:
  void SetUp() override {
    proxiesFixture::SetUp();
    fs::copy_file(constructionPath("frame.prt.1"), root_ + "frame.prt.1");
  }
  // The model of data/construction/frame.prt.1, retrieved.
  static ProMdl frame() {
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"frame", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  static const metaFixtureC& journals() {
    static const metaFixtureC fixture("ifaces/proe/wfgen/tests/data/construction", "journals.psx");
    return fixture;
  }
};

}  // namespace wfgenconstructiontest
