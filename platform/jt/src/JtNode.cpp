/*
 * Builds and takes down the scene graph by reference counts, and opens and closes partitions for
 * building. A partition goes from new to root of a model context, then open, then closed, and does
 * not open again after that. Operations check their arguments first, change state only when the
 * checks pass, report a failure through JtStdError and then journal the call with its result.
 * Parent links are borrowed pointers, while links to children, atoms and attributes hold a count.
 */
#include "jt/JtNode.h"

#include <algorithm>

#include "jt/JtModelContext.h"
#include "src/jtState.h"

namespace {

void journalCall(const JtRefCounted& object, const char* operation, const std::string& arguments,
                 bool result) {
  if (jtState::journalOn())
    jtState::journal(object.journalName() + "::" + operation + "(" + arguments +
                     ") = " + (result ? "1" : "0"));
}

std::string nameOf(const JtRefCounted* object) { return object ? object->journalName() : "null"; }

// Holds the shared key atom from library load to unload.
struct propNameKeyS {
  JtStringPropAtom* atom;
  // This count keeps the atom alive however many nodes retain and release it.
  propNameKeyS() : atom(new JtStringPropAtom("JT_PROP_NAME")) { atom->retain(); }
  ~propNameKeyS() { atom->release(); }
};
const propNameKeyS propNameKey;

}  // namespace

JtStringPropAtom* JtPropNameKey() { return propNameKey.atom; }

JtStringPropAtom::JtStringPropAtom(const JtString& value) : value_(value) { jtState::journalNew(*this); }

JtXform::JtXform() : matrix_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} { jtState::journalNew(*this); }

void JtXform::setMatrix(const float elements[16]) {
  std::copy(elements, elements + 16, matrix_.begin());
  journalCall(*this, "setMatrix", "16 floats", true);
}

// For a group this runs after ~JtGroup, so the children are released before the node's own atoms
// and attributes.
JtNode::~JtNode() {
  for (auto& [key, value] : props_) {
    key->release();
    value->release();
  }
  for (JtAttribute* attribute : attributes_) attribute->release();
}

// A key added twice gives two pairs in order; nothing is replaced. One atom used as both key and
// value gets two counts, matched by the two releases in the destructor.
bool JtNode::addProp(JtStringPropAtom* key, JtStringPropAtom* value) {
  const bool ok = key && value;
  if (ok) {
    key->retain();
    value->retain();
    props_.emplace_back(key, value);
  } else {
    JtStdError::report(JtStdError::InvalidArgument, journalName() + "::addProp: a null atom");
  }
  // Tested here as well as in journalCall so that the quoted argument text is built only when it
  // will be recorded.
  if (jtState::journalOn())
    journalCall(*this, "addProp",
                (key ? "\"" + key->value().str() + "\"" : std::string("null")) + ", " +
                    (value ? "\"" + value->value().str() + "\"" : std::string("null")),
                ok);
  return ok;
}

bool JtNode::appendAttribute(JtAttribute* attribute) {
  const bool ok = attribute != nullptr;
  if (ok) {
    attribute->retain();
    attributes_.push_back(attribute);
  } else {
    JtStdError::report(JtStdError::InvalidArgument, journalName() + "::appendAttribute: a null attribute");
  }
  journalCall(*this, "appendAttribute", nameOf(attribute), ok);
  return ok;
}

JtGroup::JtGroup() { jtState::journalNew(*this); }

// The quiet base constructor keeps the partition from being journalled twice, first as a JtGroup
// and then as a JtPartition.
JtPartition::JtPartition() : JtGroup(quietS{}) { jtState::journalNew(*this); }

JtModelContext::JtModelContext() { jtState::journalNew(*this); }

JtGroup::~JtGroup() { releaseChildren(); }

void JtGroup::releaseChildren() {
  std::vector<JtNode*> children;
  // Emptied before any release, so the group no longer lists children that may be deleted in the
  // loop.
  children.swap(children_);
  for (JtNode* child : children) {
    // A child that someone else still retains outlives the group; clearing the link avoids a
    // dangling parent and lets it be appended elsewhere.
    child->parent_ = nullptr;
    child->release();
  }
}

bool JtGroup::appendChild(JtNode* child) {
  std::string problem;
  if (!child) {
    problem = "a null child";
  } else if (child->parent_) {
    problem = child->journalName() + " has a parent already";
  } else {
    // A cycle would keep its nodes' counts above zero and make the walks up the parents endless.
    // With groups A over B, B.appendChild(A) goes from B to A and stops there as a match.
    for (const JtNode* up = this; up; up = up->parent_) {
      if (up == child) {
        problem = child->journalName() + " is the group or one of its ancestors";
        break;
      }
    }
  }
  JtStdError::codeE code =
      child && !problem.empty() ? JtStdError::AlreadyAttached : JtStdError::InvalidArgument;
  if (problem.empty()) {
    // A group below a partition is built only while the partition is open.
    const JtNode* top = this;
    while (top->parent_) top = top->parent_;
    const auto* partition = dynamic_cast<const JtPartition*>(top);
    // A group whose topmost node is not a partition passes, so subtrees can be built loose and
    // attached later.
    if (partition && !partition->isOpen()) {
      problem = "the partition " + partition->journalName() + " is not open";
      code = JtStdError::NotOpen;
    }
  }
  const bool ok = problem.empty();
  if (ok) {
    child->retain();
    child->parent_ = this;
    children_.push_back(child);
  } else {
    JtStdError::report(code, journalName() + "::appendChild: " + problem);
  }
  journalCall(*this, "appendChild", nameOf(child), ok);
  return ok;
}

bool JtPartition::appendChild(JtNode* child) {
  // Tested before the child is looked at, so a null child on an unopened partition reports
  // NotOpen. This path journals for itself; otherwise JtGroup::appendChild does, giving one line
  // per call.
  if (!open_) {
    JtStdError::report(JtStdError::NotOpen, journalName() + "::appendChild: the partition is not open");
    journalCall(*this, "appendChild", nameOf(child), false);
    return false;
  }
  return JtGroup::appendChild(child);
}

void JtPartition::close() {
  // Closing a partition that was never opened also marks it closed, and openAllPartitions then
  // refuses it.
  if (!closed_) {
    releaseChildren();
    open_ = false;
    closed_ = true;
  }
  journalCall(*this, "close", "", true);
}

JtModelContext::~JtModelContext() {
  if (root_) root_->release();
}

bool JtModelContext::setRootPartition(JtPartition* partition) {
  const bool ok = partition != nullptr;
  if (ok) {
    // Retained before the old root is released, in case both are the same: a count of 1 goes to 2
    // and back to 1, where the other order would delete the partition.
    partition->retain();
    if (root_) root_->release();
    root_ = partition;
  } else {
    JtStdError::report(JtStdError::InvalidArgument, journalName() + "::setRootPartition: a null partition");
  }
  journalCall(*this, "setRootPartition", nameOf(partition), ok);
  return ok;
}

bool JtModelContext::openAllPartitions(JtPartition* partition, int mode) {
  std::string problem;
  // The null test comes first because a null partition would equal the root of a context that has
  // none. The first problem found is the one reported, and opening an open partition again
  // succeeds.
  if (!partition || partition != root_)
    problem = "the partition is not the model's root";
  else if (mode != 1)
    problem = "mode " + std::to_string(mode) + " is not 1 (open for writing)";
  else if (partition->closed_)
    problem = "the partition is closed";
  const bool ok = problem.empty();
  if (ok)
    partition->open_ = true;
  else
    JtStdError::report(JtStdError::InvalidArgument, journalName() + "::openAllPartitions: " + problem);
  journalCall(*this, "openAllPartitions", nameOf(partition) + ", " + std::to_string(mode), ok);
  return ok;
}
