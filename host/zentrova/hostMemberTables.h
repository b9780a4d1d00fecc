// The member tables of the host's default services and classes: the members the system calls
// on them, with the call flags and argument counts of those calls.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct hostMemberRowS {
  const char* name;
  // The call flags it takes: 1 method, 2 property read, 4 property write, or their sum.
  uint32_t kind;
  // Arguments of a method call or a read; a write takes one, the value.
  int32_t arguments;
  // A second count the member also takes (-1: none), for a method called in two forms.
  int32_t otherArguments = -1;
};

// The members of the default object registered under name (its running name, or its class name
// for a class); empty for a name the tables do not hold.
std::span<const hostMemberRowS> hostDefaultMembers(std::string_view name);
