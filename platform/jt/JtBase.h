// The JT toolkit's base of shared objects, its string and its error channel. Objects are
// reference counted: a new object has no count; retain adds one, release drops one and deletes
// the object at none. A parent retains what it is given (children, attributes, property atoms)
// and releases it when it lets go. The toolkit is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A toolkit string: 8-bit text, taken as UTF-8 by the file writer.
class JtString {
 public:
  JtString() = default;
  JtString(const char* text) : text_(text ? text : "") {}
  explicit JtString(std::string text) : text_(std::move(text)) {}

  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }

  friend bool operator==(const JtString& a, const JtString& b) { return a.text_ == b.text_; }

 private:
  std::string text_;
};

class JtRefCounted {
 public:
  JtRefCounted(const JtRefCounted&) = delete;
  JtRefCounted& operator=(const JtRefCounted&) = delete;

  void retain();
  // Deletes the object when this was the last count; a release without a count is reported
  // (JtStdError) and does nothing.
  void release();
  int32_t refCount() const { return refs_; }
  // The object's number, unique in the process, from 1 in the order of making (journal texts).
  uint64_t objectId() const { return id_; }
  // The toolkit class the object is of, for the journal ("JtGroup", also for a subclass of ours).
  virtual const char* className() const = 0;
  // "<className>#<objectId>".
  std::string journalName() const;

 protected:
  JtRefCounted();
  virtual ~JtRefCounted();

 private:
  int32_t refs_ = 0;
  uint64_t id_;
};

// The toolkit's error objects: every failing operation reports one (a code and a message naming
// the operation) before it answers false. Tests read them through jtControl.h.
class JtStdError {
 public:
  enum codeE : int32_t {
    InvalidArgument = 1,  // a null object, a binding outside 0 to 3, too few elements
    NotOpen = 2,          // building on a partition that is not open, or closed
    AlreadyAttached = 3,  // a child that has a parent already, a node appended to itself or below it
    IoFailure = 4,        // the file cannot be written (a missing folder among the reasons)
    NotCounted = 5,       // a release of an object without a count
  };

  JtStdError(codeE code, std::string message) : code_(code), message_(std::move(message)) {}
  codeE code() const { return code_; }
  const std::string& message() const { return message_; }

  // Records error (and journals it).
  static void report(codeE code, const std::string& message);

 private:
  codeE code_;
  std::string message_;
};
