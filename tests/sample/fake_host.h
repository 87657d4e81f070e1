// A host of the tests' own for the sample's commands: an entry table whose
// functions record every call with the exact words they receive and answer
// from a small scripted model.
#ifndef TEV_TESTS_SAMPLE_FAKE_HOST_H
#define TEV_TESTS_SAMPLE_FAKE_HOST_H

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tev/tev.h"

namespace fakehost {

// Handles are small numbers the scripts choose.
template <class Handle>
Handle handle(std::uintptr_t n) {
  return reinterpret_cast<Handle>(n);
}
std::uintptr_t number(const void* handle);

struct Point {
  double x, y, z;
  bool operator==(const Point&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Point& p);

// What the host answers. Tests fill it in before they run a command.
struct Script {
  // Every host function returns this unless a script says otherwise.
  int result = 0;
  // TevMessageDisplay returns this.
  int message_result = 0;

  // The pick: TevSelect's result and count; the first selection and the
  // model item and parameter pair behind it.
  int pick_status = 0;
  int pick_count = 1;
  TevModelitem picked{};
  double uv[2] = {0.5, 0.25};

  TevMdl model = handle<TevMdl>(0x4d);

  // Features of the model, with their types.
  std::vector<TevModelitem> features;
  std::map<int, int> feature_types;  // by identifier

  // Geometry: edge types, curve data of edges (by edge handle) and of
  // geometry items (by identifier), contours of surfaces, edges of
  // contours, tessellations, neighbours.
  std::map<std::uintptr_t, int> edge_types;
  std::map<std::uintptr_t, TevCurvedata> edge_curves;
  std::map<int, TevCurvedata> item_curves;
  std::map<std::uintptr_t, std::vector<std::uintptr_t>> contours;       // surface -> contours
  std::map<std::uintptr_t, std::vector<std::uintptr_t>> contour_edges;  // contour -> edges
  std::map<std::uintptr_t, std::vector<Point>> tessellations;           // edge -> points
  std::map<int, std::vector<TevModelitem>> feature_edges;               // feature id -> edge items
  std::map<std::uintptr_t, std::pair<std::uintptr_t, std::uintptr_t>> neighbours;  // edge -> surfaces
  std::map<std::uintptr_t, int> surface_features;                         // surface -> feature id
  double normal[3] = {0, 0, 1};
  int previous_color = 4;
};

// The log of calls, one line each, "Name(arg,arg,...)": texts quoted,
// wide texts as L"...", doubles with six decimals, handles as #hex, model
// items as item{type,id}, the plug-in's functions by name, output
// addresses by role. A call that did not get the context word first is
// marked.
struct Host {
  Script script;
  std::vector<std::string> calls;
  // Points as they were drawn, one list per polyline.
  std::vector<std::vector<Point>> polylines;
  // Texts the message and menu entries appended.
  std::vector<std::string> directories;
};

Host& host();

// Starts the plug-in once per process with the fake table, then clears the
// log and the script.
void start();
void reset();

// The calls whose names start with prefix, in order.
std::vector<std::string> calls_of(const std::string& prefix);

}  // namespace fakehost

#endif
