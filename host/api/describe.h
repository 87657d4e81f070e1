// How the trace shows the arguments of host calls and callbacks.
#ifndef TEVHOST_API_DESCRIBE_H
#define TEVHOST_API_DESCRIBE_H

#include <string>

#include "tev/tev_base.h"
#include "tev/tev_types.h"

namespace tevhost {

// An output argument: the trace shows "&name" on entry (or "null").
struct OutArg {
  const void* address;
  const char* name;
};
inline OutArg out(const void* address, const char* name) { return {address, name}; }

std::string describe(int value);
std::string describe(unsigned value);
std::string describe(const char* text);
std::string describe(const TevWchar* text);
std::string describe(const OutArg& arg);
std::string describe(const void* pointer);  // "null" or "ptr"

}  // namespace tevhost

#endif
