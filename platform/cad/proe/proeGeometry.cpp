// The solid geometry of parts: the geometry of items in model files (TOOLKIT.md, "Geometry in
// model files").
#include <cmath>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

using cadauto::operator+;
using cadauto::operator-;
using cadauto::operator*;
using cadauto::frameS;
using cadauto::loopElementS;
using cadauto::surfaceS;
using cadauto::vec3T;

// Reading: KEY(numbers) elements in their order.
struct shapeReaderS {
  IMetaTreeApi& store;
  std::string& error;

  bool fail(const std::string& what) {
    if (error.empty()) error = "GEOMITEM: " + what;
    return false;
  }
  bool isKey(metaTreePtrT node, const char* key) { return node && keyOf(store, node) == key; }
  // KEY holding exactly count numbers (integers or not).
  bool numbers(metaTreePtrT node, const char* key, size_t count, std::vector<double>& out) {
    out.clear();
    if (!isKey(node, key)) return false;
    for (metaTreePtrT value = firstOf(store, node); value; value = nextOf(store, value)) {
      int32_t nodeClass = -1;
      double number = 0;
      if (store.getNodeClass(value, &nodeClass) != 0 ||
          (nodeClass != metaNodeInteger && nodeClass != metaNodeDouble) || store.getNumber(value, &number) != 0 ||
          !std::isfinite(number))
        return fail(std::string(key) + " holds " + std::to_string(count) + " numbers");
      out.push_back(number);
    }
    return out.size() == count || fail(std::string(key) + " holds " + std::to_string(count) + " numbers");
  }
  static vec3T at(const std::vector<double>& n, size_t k) { return {n[k], n[k + 1], n[k + 2]}; }
  static frameS frameOf(const std::vector<double>& n) {
    frameS f;
    f.x = at(n, 0);
    f.y = at(n, 3);
    f.z = at(n, 6);
    f.origin = at(n, 9);
    return f;
  }
  bool ids(metaTreePtrT node, std::vector<int>& out) {
    std::vector<double> values;
    for (metaTreePtrT value = firstOf(store, node); value; value = nextOf(store, value)) {
      int32_t nodeClass = -1;
      double number = 0;
      if (store.getNodeClass(value, &nodeClass) != 0 || nodeClass != metaNodeInteger ||
          store.getNumber(value, &number) != 0)
        return fail(keyOf(store, node) + " holds item ids");
      out.push_back(static_cast<int>(number));
    }
    return true;
  }
  bool loop(metaTreePtrT node, cadauto::loopT& out) {
    std::vector<double> n;
    for (metaTreePtrT element = firstOf(store, node); element; element = nextOf(store, element)) {
      if (isKey(element, "LINE")) {
        if (!numbers(element, "LINE", 4, n)) return false;
        out.push_back(loopElementS::lineOf({n[0], n[1]}, {n[2], n[3]}));
      } else if (isKey(element, "ARC")) {
        if (!numbers(element, "ARC", 6, n)) return false;
        const auto arc = loopElementS::arcThrough({n[0], n[1]}, {n[2], n[3]}, {n[4], n[5]});
        if (!arc) return fail("ARC runs through three points of one line");
        out.push_back(*arc);
      } else if (isKey(element, "CIRCLE")) {
        if (!numbers(element, "CIRCLE", 3, n)) return false;
        out.push_back(loopElementS::circleOf({n[0], n[1]}, n[2]));
      } else {
        return fail("LOOP holds LINE, ARC and CIRCLE elements");
      }
    }
    if (out.empty()) return fail("LOOP holds no element");
    return true;
  }
  bool face(metaTreePtrT node, shapeS& out) {
    std::vector<double> n;
    out.kind = shapeS::surfaceItem;
    surfaceS& surface = out.face.surface;
    if (isKey(node, "PLANE")) {
      if (!numbers(node, "PLANE", 12, n)) return false;
      surface.kind = surfaceS::plane;
    } else if (isKey(node, "CYLINDER")) {
      if (!numbers(node, "CYLINDER", 13, n)) return false;
      surface.kind = surfaceS::cylinder;
      surface.radius = n[12];
    } else {
      if (!numbers(node, "CONE", 13, n)) return false;
      surface.kind = surfaceS::cone;
      surface.angle = n[12];
    }
    surface.frame = frameOf(n);
    node = nextOf(store, node);
    if (!numbers(node, "RANGE", 4, n)) return fail("a surface is followed by RANGE(u0 v0 u1 v1)");
    out.face.low = {n[0], n[1]};
    out.face.high = {n[2], n[3]};
    node = nextOf(store, node);
    if (!numbers(node, "ORIENT", 1, n) || (n[0] != 1 && n[0] != -1)) return fail("ORIENT holds 1 or -1");
    out.face.outward = n[0] > 0;
    node = nextOf(store, node);
    if (isKey(node, "LOOP")) {
      cadauto::loopT loop;
      if (!this->loop(node, loop)) return false;
      out.face.loop = std::move(loop);
      node = nextOf(store, node);
    }
    for (; isKey(node, "CONTOUR"); node = nextOf(store, node)) {
      std::vector<int> edges;
      if (!ids(node, edges)) return false;
      if (edges.empty()) return fail("CONTOUR holds no edge");
      out.contours.push_back(std::move(edges));
    }
    return !node || fail("unknown element " + keyOf(store, node));
  }
  bool edge(metaTreePtrT node, shapeS& out) {
    std::vector<double> n;
    out.kind = shapeS::edgeItem;
    if (isKey(node, "ARC")) {
      if (!numbers(node, "ARC", 15, n)) return false;
      out.edge.kind = cadauto::edgeS::circle;
      out.edge.frame = frameOf(n);
      out.edge.radius = n[12];
      out.edge.low = n[13];
      out.edge.high = n[14];
      if (!(out.edge.radius > 0) || !(out.edge.high > out.edge.low)) return fail("ARC has no length");
      out.edge.start = out.edge.point(out.edge.low);
      out.edge.end = out.edge.point(out.edge.high);
    } else {
      if (!numbers(node, "LINE", 6, n)) return false;
      out.edge.start = at(n, 0);
      out.edge.end = at(n, 3);
      if (cadauto::length(out.edge.end - out.edge.start) == 0) return fail("LINE has no length");
    }
    node = nextOf(store, node);
    std::vector<int> faces;
    if (!isKey(node, "FACES") || !ids(node, faces) || faces.size() != 2)
      return fail("an edge is followed by FACES(face face)");
    out.faces[0] = faces[0];
    out.faces[1] = faces[1];
    node = nextOf(store, node);
    return !node || fail("unknown element " + keyOf(store, node));
  }
};

// Writing.
struct shapeWriterS {
  IMetaTreeApi& store;
  bool good = true;

  metaTreePtrT element(metaTreePtrT parent, const char* key) {
    metaTreePtrT made = nullptr;
    good = good && store.createChild(parent, key, -1, &made) == 0;
    return good ? made : nullptr;
  }
  void numbers(metaTreePtrT parent, const char* key, std::initializer_list<double> values,
               std::initializer_list<const frameS*> frames = {}) {
    metaTreePtrT made = element(parent, key);
    const auto add = [&](double value) {
      metaTreePtrT node = nullptr;
      good = good && made && store.newDoubleNode(value, &node) == 0 && store.appendChild(node, made) == 0;
    };
    for (const frameS* f : frames)
      for (const vec3T* v : {&f->x, &f->y, &f->z, &f->origin})
        for (double d : *v) add(d);
    for (double value : values) add(value);
  }
  void ids(metaTreePtrT parent, const char* key, const std::vector<int>& values) {
    metaTreePtrT made = element(parent, key);
    for (const int value : values) {
      metaTreePtrT node = nullptr;
      good = good && made && store.newIntNode(value, &node) == 0 && store.appendChild(node, made) == 0;
    }
  }
};

}  // namespace

bool readShape(IMetaTreeApi& store, metaTreePtrT first, shapeS& out, std::string& error) {
  out = {};
  if (!first) return true;
  shapeReaderS in{store, error};
  std::vector<double> n;
  const metaTreePtrT rest = nextOf(store, first);
  if (in.isKey(first, "FRAME")) {
    if (!in.numbers(first, "FRAME", 12, n)) return false;
    out.kind = shapeS::csys;
    out.frame = shapeReaderS::frameOf(n);
  } else if (in.isKey(first, "AXIS")) {
    if (!in.numbers(first, "AXIS", 6, n)) return false;
    out.kind = shapeS::axis;
    out.ends[0] = shapeReaderS::at(n, 0);
    out.ends[1] = shapeReaderS::at(n, 3);
  } else if (in.isKey(first, "POINT")) {
    if (!in.numbers(first, "POINT", 3, n)) return false;
    out.kind = shapeS::point;
    out.ends[0] = out.ends[1] = shapeReaderS::at(n, 0);
  } else if (in.isKey(first, "PLANE") || in.isKey(first, "CYLINDER") || in.isKey(first, "CONE")) {
    return in.face(first, out);
  } else if (in.isKey(first, "LINE") || in.isKey(first, "ARC")) {
    return in.edge(first, out);
  } else {
    return in.fail("unknown element " + keyOf(store, first));
  }
  return !rest || in.fail("unknown element " + keyOf(store, rest));
}

bool writeShape(IMetaTreeApi& store, metaTreePtrT element, const shapeS& shape) {
  shapeWriterS out{store};
  const auto& [a, b] = shape.ends;
  switch (shape.kind) {
    case shapeS::none:
      break;
    case shapeS::csys:
      out.numbers(element, "FRAME", {}, {&shape.frame});
      break;
    case shapeS::axis:
      out.numbers(element, "AXIS", {a[0], a[1], a[2], b[0], b[1], b[2]});
      break;
    case shapeS::point:
      out.numbers(element, "POINT", {a[0], a[1], a[2]});
      break;
    case shapeS::surfaceItem: {
      const cadauto::faceS& face = shape.face;
      const surfaceS& surface = face.surface;
      if (surface.kind == surfaceS::plane)
        out.numbers(element, "PLANE", {}, {&surface.frame});
      else
        out.numbers(element, surface.kind == surfaceS::cylinder ? "CYLINDER" : "CONE",
                    {surface.kind == surfaceS::cylinder ? surface.radius : surface.angle}, {&surface.frame});
      out.numbers(element, "RANGE", {face.low[0], face.low[1], face.high[0], face.high[1]});
      out.ids(element, "ORIENT", {face.outward ? 1 : -1});
      if (face.loop) {
        metaTreePtrT loop = out.element(element, "LOOP");
        for (const loopElementS& e : *face.loop) {
          if (!loop) break;
          if (e.kind == loopElementS::line) {
            out.numbers(loop, "LINE", {e.start[0], e.start[1], e.end[0], e.end[1]});
          } else if (e.kind == loopElementS::circle) {
            out.numbers(loop, "CIRCLE", {e.centre[0], e.centre[1], e.radius});
          } else {
            const double middle = e.startAngle + e.sweep / 2;
            out.numbers(loop, "ARC",
                        {e.start[0], e.start[1], e.centre[0] + e.radius * std::cos(middle),
                         e.centre[1] + e.radius * std::sin(middle), e.end[0], e.end[1]});
          }
        }
      }
      for (const std::vector<int>& contour : shape.contours) out.ids(element, "CONTOUR", contour);
      break;
    }
    case shapeS::edgeItem: {
      const cadauto::edgeS& edge = shape.edge;
      if (edge.kind == cadauto::edgeS::line)
        out.numbers(element, "LINE",
                    {edge.start[0], edge.start[1], edge.start[2], edge.end[0], edge.end[1], edge.end[2]});
      else
        out.numbers(element, "ARC", {edge.radius, edge.low, edge.high}, {&edge.frame});
      out.ids(element, "FACES", {shape.faces[0], shape.faces[1]});
      break;
    }
  }
  return out.good;
}

}  // namespace proe
