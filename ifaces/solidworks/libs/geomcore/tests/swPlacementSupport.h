// What the placement and plane-mate tests share: documents with fixture solids, their bodies,
// faces and edges, the journal names of the stand-in's objects and the assembly fixtures of
// data/placement.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidworks/swComponentOps.h"
#include "swLinkDocs.h"

namespace swlinktest {

class swPlacementTest : public swDocumentsTest {
 protected:
  using faceP = swcom::swPtrC<ISwFace>;
  using edgeP = swcom::swPtrC<ISwEdge>;

  // Attaches the solid to the open document at position (owner "" the document itself).
  static void attach(int32_t position, const char* owner, const char* shape,
                     const std::vector<double>& values) {
    ASSERT_EQ(swtest::swControl().attachSolid(position, owner, shape, values.data(),
                                              static_cast<int32_t>(values.size())),
              0)
        << shape;
  }
  // A new part with the solid; the document in doc.
  void partWith(swtest::heldC<ISwModelDoc>& doc, const char* shape, const std::vector<double>& values) {
    const int32_t position = newPart();
    ASSERT_GT(position, 0);
    attach(position, "", shape, values);
    documentAt(position, doc);
  }
  // The bodies of a part document.
  static std::vector<swcom::swPtrC<ISwBody>> bodiesOf(ISwModelDoc* doc) {
    const swcom::swPtrC<ISwPartDoc> part = swcom::queryAs<ISwPartDoc>(doc);
    _variant_t all;
    EXPECT_EQ(part->GetBodies2(0, &all), S_OK);
    std::vector<swcom::swPtrC<ISwBody>> out;
    for (const swcom::swPtrC<IDispatch>& body : swcom::arrayObjects(all))
      out.push_back(swcom::queryAs<ISwBody>(body.get()));
    return out;
  }
  // The faces and edges of a part's body (from 0), in order.
  static std::vector<faceP> facesOf(ISwModelDoc* doc, size_t body = 0) {
    std::vector<faceP> out;
    ISwFace* face = nullptr;
    EXPECT_EQ(bodiesOf(doc).at(body)->GetFirstFace(&face), S_OK);
    for (faceP held(face); held;) {
      out.push_back(held);
      ISwFace* next = nullptr;
      EXPECT_EQ(held->GetNextFace(&next), S_OK);
      held = faceP(next);
    }
    return out;
  }
  static std::vector<edgeP> edgesOf(ISwModelDoc* doc, size_t body = 0) {
    _variant_t all;
    EXPECT_EQ(bodiesOf(doc).at(body)->GetEdges(&all), S_OK);
    std::vector<edgeP> out;
    for (const swcom::swPtrC<IDispatch>& edge : swcom::arrayObjects(all))
      out.push_back(swcom::queryAs<ISwEdge>(edge.get()));
    return out;
  }
  static swcom::swPtrC<ISwSurface> surfaceOf(ISwFace* face) {
    IDispatch* surface = nullptr;
    EXPECT_EQ(face->GetSurface(&surface), S_OK);
    const swcom::swPtrC<IDispatch> held(surface);
    return swcom::queryAs<ISwSurface>(held.get());
  }
  // The object's IDispatch, a reference of its own.
  static swcom::swPtrC<IDispatch> asDispatch(IUnknown* object) {
    IDispatch* held = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&held)), S_OK);
    return swcom::swPtrC<IDispatch>(held);
  }
  // Whether two references are the same COM object.
  static bool same(IUnknown* a, IUnknown* b) {
    IUnknown *x = nullptr, *y = nullptr;
    if (a) (void)a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&x));
    if (b) (void)b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&y));
    const bool equal = x == y;
    if (x) x->Release();
    if (y) y->Release();
    return equal;
  }
  // The journal name of a live object that ends with the tail, "" for none (the reference ledger).
  static std::string liveName(const std::string& tail) {
    std::vector<char> buffer(static_cast<size_t>(swtest::swControl().ledger(nullptr, 0)) + 1);
    (void)swtest::swControl().ledger(buffer.data(), static_cast<int32_t>(buffer.size()));
    std::istringstream lines(buffer.data());
    for (std::string entry; std::getline(lines, entry);) {
      const std::string name = entry.substr(0, entry.find(' '));
      if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        return name;
    }
    return "";
  }
  // The assembly of data/placement/<name>; its position among the open documents.
  int32_t openAssembly(swtest::heldC<ISwModelDoc>& doc, const std::string& name) {
    openFile(doc, "placement/" + name);
    for (int32_t k = 1; k <= swtest::swControl().documentCount(); ++k) {
      swtest::heldC<ISwModelDoc> at;
      documentAt(k, at);
      if (same(at.p, doc.p)) return k;
    }
    return 0;
  }
  static void expectNear(const vectorC3d<double>& actual, const vectorC3d<double>& expected,
                         double within = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, within);
    EXPECT_NEAR(actual.y, expected.y, within);
    EXPECT_NEAR(actual.z, expected.z, within);
  }
  static matrixC4x4<double> translation(double x, double y, double z) {
    matrixC4x4<double> m = matrixC4x4<double>::identity();
    m.setTranslation({x, y, z});
    return m;
  }
};

}  // namespace swlinktest
