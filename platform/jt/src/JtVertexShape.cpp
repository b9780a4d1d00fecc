/*
 * Collects the primitives of a vertex shape in flat float arrays, one for the vertices and one for
 * each channel. The constructor settles the three bindings, and addPrimitive checks the whole
 * input against them before it appends, so a refused primitive changes nothing. The arrays run on
 * without separators; the counts kept in primitives_ tell where the next primitive begins.
 */
#include "jt/JtVertexShape.h"

#include "src/jtBindings.h"
#include "src/jtState.h"

namespace {

int checkedBinding(int binding, const char* channel) {
  // jtBindings::elementCount switches on the bare numbers 1, 2 and 3, so the build has to stop if
  // one of these enumerators moves.
  static_assert(JtVertexShape::PerVertex == 1 && JtVertexShape::PerFacet == 2 && JtVertexShape::PerPrim == 3);
  if (binding >= JtVertexShape::NoBind && binding <= JtVertexShape::PerPrim) return binding;
  JtStdError::report(JtStdError::InvalidArgument, std::string("JtVertexShape: ") + channel + " binding " +
                                                      std::to_string(binding) +
                                                      " is not 0 to 3; NoBind taken");
  return JtVertexShape::NoBind;
}

struct channelS {
  const char* name;
  int binding;
  int stride;
  JtStrideIter begin, end;
  std::vector<float>* target;
  int count = 0;
};

}  // namespace

JtVertexShape::JtVertexShape(int normalBinding, int textureBinding, int colorBinding)
    : normalBinding_(checkedBinding(normalBinding, "normal")),
      textureBinding_(checkedBinding(textureBinding, "texture")),
      colorBinding_(checkedBinding(colorBinding, "colour")) {}

JtTriStripSet::JtTriStripSet(int normalBinding, int textureBinding, int colorBinding)
    : JtVertexShape(normalBinding, textureBinding, colorBinding) {
  if (jtState::journalOn())
    jtState::journal("new " + journalName() + "(" + std::to_string(this->normalBinding()) + ", " +
                     std::to_string(this->textureBinding()) + ", " + std::to_string(this->colorBinding()) +
                     ")");
}

bool JtVertexShape::addPrimitive(JtStrideIter vBegin, JtStrideIter vEnd, JtStrideIter nBegin,
                                 JtStrideIter nEnd, JtStrideIter tBegin, JtStrideIter tEnd,
                                 JtStrideIter cBegin, JtStrideIter cEnd) {
  std::string problem;
  const std::ptrdiff_t vertexCount = distance(vBegin, vEnd);
  channelS channels[] = {{"normal", normalBinding_, 3, nBegin, nEnd, &normals_},
                         {"texture coordinate", textureBinding_, 2, tBegin, tEnd, &texCoords_},
                         {"colour", colorBinding_, 3, cBegin, cEnd, &colors_}};
  // The upper bound of 2^30 keeps the casts of vertexCount to int in range; the file reader takes
  // the same maximum.
  if (vBegin.stride() != 3 || vertexCount <= 0 || vertexCount > (1 << 30)) {
    problem = "no vertex of 3 floats";
  } else {
    for (channelS& c : channels) {
      c.count = jtBindings::elementCount(c.binding, static_cast<int>(vertexCount));
      // A channel that takes nothing is not looked at, so empty iterators pass, also for PerFacet
      // with 2 vertices.
      if (c.count == 0) continue;
      // A range longer than needed is accepted: PerPrim given 3 colours takes the first and
      // ignores the rest.
      if (c.begin.stride() != c.stride || distance(c.begin, c.end) < c.count) {
        problem = std::string(c.name) + "s: " + std::to_string(c.count) + " of " + std::to_string(c.stride) +
                  " floats are bound";
        break;
      }
    }
  }
  const bool ok = problem.empty();
  if (ok) {
    vertices_.insert(vertices_.end(), *vBegin, *vBegin + 3 * vertexCount);
    for (channelS& c : channels) c.target->insert(c.target->end(), *c.begin, *c.begin + c.stride * c.count);
    // The order of the counts follows the channels array above.
    primitives_.push_back(
        {static_cast<int>(vertexCount), channels[0].count, channels[1].count, channels[2].count});
  } else {
    JtStdError::report(JtStdError::InvalidArgument, journalName() + "::addPrimitive: " + problem);
  }
  // The journal gets the lengths of the ranges as passed, not the counts taken. A refused call is
  // recorded too, after its error.
  if (jtState::journalOn())
    jtState::journal(journalName() + "::addPrimitive(" + std::to_string(vertexCount) + " vertices, " +
                     std::to_string(distance(nBegin, nEnd)) + " normals, " +
                     std::to_string(distance(tBegin, tEnd)) + " texture coordinates, " +
                     std::to_string(distance(cBegin, cEnd)) + " colours) = " + (ok ? "1" : "0"));
  return ok;
}
