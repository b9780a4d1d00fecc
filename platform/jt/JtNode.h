// Scene graph nodes of the JT toolkit: a node with its properties and attributes, groups with
// ordered children, and the transform attribute. Ownership: a node retains its property atoms,
// attributes and children and releases them when it is deleted (JtBase.h).
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "jt/JtBase.h"

// A property value or key: one string. Atoms are shared between nodes by their counts.
class JtStringPropAtom : public JtRefCounted {
 public:
  explicit JtStringPropAtom(const JtString& value);
  const char* className() const override { return "JtStringPropAtom"; }
  const JtString& value() const { return value_; }

 private:
  JtString value_;
};

// The toolkit's shared key atom for "JT_PROP_NAME": made once when the library is loaded, alive
// until it is unloaded.
JtStringPropAtom* JtPropNameKey();

// An attribute of a node, applied to the node's subtree.
class JtAttribute : public JtRefCounted {
 public:
  // The kind written in the file ("xform").
  virtual const char* kind() const = 0;
};

// A transform attribute: 16 floats, as set (identity when new).
class JtXform : public JtAttribute {
 public:
  JtXform();
  const char* className() const override { return "JtXform"; }
  const char* kind() const override { return "xform"; }
  void setMatrix(const float elements[16]);
  const std::array<float, 16>& matrix() const { return matrix_; }

 private:
  std::array<float, 16> matrix_;
};

class JtGroup;

class JtNode : public JtRefCounted {
 public:
  // The kind written in the file ("group", "partition", "tristripset").
  virtual const char* kind() const = 0;

  // Stores the property (both atoms retained); false for a null atom.
  bool addProp(JtStringPropAtom* key, JtStringPropAtom* value);
  // Appends the attribute (retained); false for a null one.
  bool appendAttribute(JtAttribute* attribute);

  const std::vector<std::pair<JtStringPropAtom*, JtStringPropAtom*>>& props() const { return props_; }
  const std::vector<JtAttribute*>& attributes() const { return attributes_; }
  // The group the node was appended to, null before (borrowed).
  JtGroup* parent() const { return parent_; }

 protected:
  JtNode() = default;
  ~JtNode() override;

 private:
  friend class JtGroup;
  std::vector<std::pair<JtStringPropAtom*, JtStringPropAtom*>> props_;
  std::vector<JtAttribute*> attributes_;
  JtGroup* parent_ = nullptr;
};

// A group node with ordered children; subclasses add state and keep the virtual operations.
class JtGroup : public JtNode {
 public:
  JtGroup();
  const char* className() const override { return "JtGroup"; }
  const char* kind() const override { return "group"; }

  // Appends child (retained) after the children there are. False, with a JtStdError, for a null
  // child, one that has a parent already, the group itself or one of its ancestors, and for a
  // group inside a partition that is not open.
  virtual bool appendChild(JtNode* child);
  const std::vector<JtNode*>& children() const { return children_; }

 protected:
  ~JtGroup() override;
  // For subclasses of the toolkit that journal their own making.
  struct quietS {};
  explicit JtGroup(quietS) {}
  // Releases every child.
  void releaseChildren();

 private:
  std::vector<JtNode*> children_;
};

// The root of a JT file: a group that the model context opens for building, that saves itself
// and its subtree as one file, and that is closed when done.
class JtPartition : public JtGroup {
 public:
  JtPartition();
  const char* className() const override { return "JtPartition"; }
  const char* kind() const override { return "partition"; }

  bool appendChild(JtNode* child) override;
  // Writes the partition and its subtree to folder + fileName (jtFile.h's layout). False, with a
  // JtStdError, for a partition that is not open and when the file cannot be written (a folder
  // that does not exist among the reasons); a file that could not be written whole is removed.
  bool save(const JtString& folder, const JtString& fileName);
  // Releases the subtree; the partition cannot be built or saved afterwards. Closing twice is
  // harmless.
  void close();

  bool isOpen() const { return open_; }

 private:
  friend class JtModelContext;
  bool open_ = false;
  bool closed_ = false;
};
