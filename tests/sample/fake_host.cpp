#include "fake_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "sample/messages.h"
#include "sample/sample.h"

namespace fakehost {

namespace {

// The context word given to user_initialize_plus; record() flags any call that arrives with a
// different word.
constexpr TevWord kContext = 0xC0FFEE;
// The command id that h_cmd_action_add writes back through its id pointer.
constexpr TevWord kCommandId = 77;

// Quotes a narrow string, so an empty string ("") can be told apart from a null pointer ((null)).
std::string text(const char* s) { return s == nullptr ? "(null)" : std::string("\"") + s + "\""; }

std::string wide(const TevWchar* s) {
  if (s == nullptr) return "(null)";
  std::string out = "L\"";
  for (; *s != 0; ++s) out += *s < 0x80 ? static_cast<char>(*s) : '?';
  return out + "\"";
}

// Six decimals, the same as the messages' %.6f, so a recorded value such as 2.5 reads 2.500000.
std::string num(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", v);
  return buffer;
}

// The value is cast to unsigned, so only its low bits show; handle 0x5e1 prints as #5e1.
std::string hex(std::uintptr_t v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "#%x", static_cast<unsigned>(v));
  return buffer;
}

// A null handle prints as 0; any other handle prints as its number in hex.
std::string ptr(const void* p) { return p == nullptr ? "0" : hex(number(p)); }

// Prints a model item as item{type,id}; for example, type 3 with id 12 gives item{3,12}.
std::string item_text(const TevModelitem* item) {
  if (item == nullptr) return "(null)";
  return "item{" + std::to_string(item->type) + "," + std::to_string(item->id) + "}";
}

// The names of the functions the plug-in hands over.
std::string fn(const void* f) {
  struct Named {
    const void* f;
    const char* name;
  };
  const Named names[] = {
      {reinterpret_cast<const void*>(open_sample_menu), "open_sample_menu"},
      {reinterpret_cast<const void*>(sample_access), "sample_access"},
      {reinterpret_cast<const void*>(highlight_holes), "highlight_holes"},
      {reinterpret_cast<const void*>(show_arc_data), "show_arc_data"},
      {reinterpret_cast<const void*>(write_surface_dxf), "write_surface_dxf"},
      {reinterpret_cast<const void*>(highlight_hole_neighbours), "highlight_hole_neighbours"},
      {reinterpret_cast<const void*>(trace_surface_edges), "trace_surface_edges"},
      {reinterpret_cast<const void*>(TevMenuDelete), "TevMenuDelete"},
      {reinterpret_cast<const void*>(filter_hole_features), "filter_hole_features"},
      {reinterpret_cast<const void*>(highlight_feature), "highlight_feature"},
      {reinterpret_cast<const void*>(neighbour_edge_action), "neighbour_edge_action"},
      {reinterpret_cast<const void*>(log_contour_action), "log_contour_action"},
      {reinterpret_cast<const void*>(log_edge_action), "log_edge_action"},
      {reinterpret_cast<const void*>(dxf_contour_action), "dxf_contour_action"},
      {reinterpret_cast<const void*>(dxf_edge_action), "dxf_edge_action"},
  };
  // A null pointer prints as 0, and a pointer missing from the list prints as ?, so a callback the
  // table does not know still shows up in the recorded line.
  if (f == nullptr) return "0";
  for (const Named& n : names) {
    if (n.f == f) return n.name;
  }
  return "?";
}

// Builds the line from the arguments in order, which must already be strings; for example
// record("TevMenuDelete", kContext) stores TevMenuDelete(). A context word other than kContext
// adds a suffix instead of failing, so the test sees the bad word in its comparison.
template <class... Args>
void record(const char* name, TevWord context, const Args&... args) {
  Host& h = host();
  std::string line = name;
  line += "(";
  bool first = true;
  ((line += (first ? "" : ","), line += args, first = false), ...);
  line += ")";
  if (context != kContext) line += " with a wrong context word";
  h.calls.push_back(line);
}

// The current script: the statuses and data the tests set up before each call.
Script& S() { return host().script; }

// Geometry data records handed out stay valid for the session.
std::map<std::uintptr_t, TevGeomitemdata> g_edge_data;
// Both maps are std::map, so each record keeps its address when others are inserted; the pointers
// given to the plug-in stay valid for the session. Each call rewrites its entry's type and curve.
std::map<int, TevGeomitemdata> g_item_data;
// Moving an inner vector when the outer one grows keeps that inner vector's buffer, so the points
// handed out stay put until reset() clears them.
std::vector<std::vector<double>> g_arrays;  // tessellations handed out
// The single selection array h_select gives out; its one slot is rewritten on every call.
TevSelection g_selections[1];

// ---- host functions: the context word first, then the entry's words ----

int h_pass_version(TevWord c, int version) {
  record("tevdev_pass_version_info", c, std::to_string(version));
  return 1;
}

int h_menubar_menu_add(TevWord c, const char* menu, const char* label, const char* neighbour, int right,
                       const TevWchar* file, const char* dir) {
  record("TevMenubarMenuAdd", c, text(menu), text(label), text(neighbour), std::to_string(right), wide(file));
  // The directory argument is kept in host().directories rather than in the call line; a null
  // directory is stored as (null).
  host().directories.push_back(dir ? dir : "(null)");
  return S().result;
}

int h_cmd_action_add(TevWord c, const char* name, TevAction action, int priority, TevAccessFunction access,
                     int non_active, int accessory, TevWord* id) {
  record("TevCmdActionAdd", c, text(name), fn(reinterpret_cast<const void*>(action)), std::to_string(priority),
         fn(reinterpret_cast<const void*>(access)), std::to_string(non_active), std::to_string(accessory),
         id ? "&id" : "0");
  // The id is written only when a pointer is given. The return value still comes from the script,
  // so a failing status can come with a valid id.
  if (id) *id = kCommandId;
  return S().result;
}

int h_pushbutton_add(TevWord c, const char* parent, const char* button, const char* label, const char* help,
                     const char* neighbour, int right, TevWord command, const TevWchar* file, const char* dir) {
  record("TevMenubarmenuPushbuttonAdd", c, text(parent), text(button), text(label), text(help), text(neighbour),
         std::to_string(right), std::to_string(command), wide(file));
  host().directories.push_back(dir ? dir : "(null)");
  return S().result;
}

int h_menu_file_register(TevWord c, const char* menu, const char* file, int* id, const char* dir) {
  record("TevMenuFileRegister", c, text(menu), text(file), id ? "&id" : "0");
  host().directories.push_back(dir ? dir : "(null)");
  // A fixed id of 5, written whatever the script's result is.
  if (id) *id = 5;
  return S().result;
}

int h_button_action_set(TevWord c, const char* menu, const char* button, TevAction action, TevWord data,
                        TevWord integer) {
  record("TevMenubuttonActionSet", c, text(menu), text(button), fn(reinterpret_cast<const void*>(action)),
         std::to_string(data), std::to_string(integer));
  return S().result;
}

int h_menu_create(TevWord c, int type, const char* menu, int* id) {
  // The id pointer is recorded but never written.
  record("TevMenuCreate", c, std::to_string(type), text(menu), id ? "&id" : "0");
  return S().result;
}

int h_button_deactivate(TevWord c, const char* menu, const char* button) {
  record("TevMenubuttonDeactivate", c, text(menu), text(button));
  return S().result;
}

int h_menu_process(TevWord c, const char* menu, int* result) {
  record("TevMenuProcess", c, text(menu), result ? "&result" : "0");
  // A fixed result of 42, so a test can check that the plug-in passes on what it got back.
  if (result) *result = 42;
  return S().result;
}

int h_menu_delete(TevWord c) {
  record("TevMenuDelete", c);
  return S().result;
}

int h_message_display(TevWord c, const TevWchar* file, const char* key, TevWord w0, TevWord w1, TevWord w2,
                      TevWord w3, TevWord w4, TevWord w5, TevWord w6, TevWord w7, TevWord w8, TevWord w9,
                      const char* dir) {
  const TevWord words[] = {w0, w1, w2, w3, w4, w5, w6, w7, w8, w9};
  std::string_view values;
  // The loop never stops early, so when a key appears twice the last entry's value letters are
  // used; an unknown or null key gives no letters and records only the file and the key.
  for (const SampleMessage& m : kSampleMessages) {
    if (key != nullptr && m.key == key) values = m.values;
  }
  std::string line = wide(file) + "," + text(key);
  // Each letter decides how the matching word is read: 's' reads it as a char pointer, and any
  // other letter reads it as a pointer to a double. Words beyond the letters are ignored; for
  // example, letters "sd" print the first word as text and the second as a number.
  for (std::size_t i = 0; i < values.size(); ++i) {
    line += ",";
    line += values[i] == 's' ? text(reinterpret_cast<const char*>(words[i]))
                             : num(*reinterpret_cast<const double*>(words[i]));
  }
  record("TevMessageDisplay", c, line);
  host().directories.push_back(dir ? dir : "(null)");
  // Message calls use their own status, message_result, so a failing message can be tested apart
  // from the other calls.
  return S().message_result;
}

int h_select(TevWord c, const char* filter, int max, void* initial, void* functions, void* env, void* data,
             TevSelection** selections, int* count) {
  record("TevSelect", c, text(filter), std::to_string(max), ptr(initial), ptr(functions), ptr(env), ptr(data),
         selections ? "&sels" : "0", count ? "&count" : "0");
  // The handle is set before the status is checked, but the plug-in receives the array and the
  // count only when pick_status is 0.
  g_selections[0] = handle<TevSelection>(0x5e1);
  if (S().pick_status == 0) {
    if (selections) *selections = g_selections;
    if (count) *count = S().pick_count;
  }
  return S().pick_status;
}

int h_selection_item_get(TevWord c, TevSelection selection, TevModelitem* item) {
  record("TevSelectionModelitemGet", c, ptr(selection));
  if (item) *item = S().picked;
  return S().result;
}

int h_selection_uv_get(TevWord c, TevSelection selection, double uv[2]) {
  record("TevSelectionUvParamGet", c, ptr(selection));
  uv[0] = S().uv[0];
  uv[1] = S().uv[1];
  return S().result;
}

int h_selection_alloc(TevWord c, void* path, TevModelitem* item, TevSelection* selection) {
  record("TevSelectionAlloc", c, ptr(path), item_text(item));
  // The handle is 0x5e0000 plus the item id, so the handle can be traced back to its item: id 12
  // gives 0x5e000c, recorded as #5e000c.
  if (selection) *selection = handle<TevSelection>(0x5e0000 + static_cast<std::uintptr_t>(item ? item->id : 0));
  return S().result;
}

int h_selection_highlight(TevWord c, TevSelection selection, int color) {
  record("TevSelectionHighlight", c, ptr(selection), std::to_string(color));
  return S().result;
}

int h_selection_free(TevWord c, TevSelection* selection) {
  record("TevSelectionFree", c, selection ? ptr(*selection) : "(null)");
  // Nulls the caller's handle so that a second free shows up as #0... in the record; a null
  // pointer records (null).
  if (selection) *selection = nullptr;
  return S().result;
}

int h_mdl_current_get(TevWord c, TevMdl* model) {
  record("TevMdlCurrentGet", c);
  if (model) *model = S().model;
  return S().result;
}

// Visits as the host makes them: filter, then action; -7 passes over the
// item; an action's non-zero result ends the visit with it.
template <class Item, class Filter, class Action>
int visit(const std::vector<Item>& items, Filter filter, Action action, void* data) {
  // Items are copied, so a filter or action cannot change the list while it is being walked.
  for (Item item : items) {
    int status = 0;
    if (filter != nullptr) {
      status = filter(item, data);
      // A filter status of TEV_TK_CONTINUE skips the item; any other status goes on to the action
      // as its second argument.
      if (status == TEV_TK_CONTINUE) continue;
    }
    int result = action(item, status, data);
    // The first non-zero action result stops the walk and becomes the visit's return value; a walk
    // that reaches the end returns 0.
    if (result != 0) return result;
  }
  return 0;
}

int h_solid_feat_visit(TevWord c, TevMdl solid, TevFeatureAction action, TevFeatureFilter filter, void* data) {
  record("TevSolidFeatVisit", c, ptr(solid), fn(reinterpret_cast<const void*>(action)),
         fn(reinterpret_cast<const void*>(filter)), ptr(data));
  std::vector<TevFeature*> items;
  // The visit hands out pointers into the script's feature list, so the list must not change
  // during a visit.
  for (TevModelitem& f : S().features) items.push_back(&f);
  return visit(items, filter, action, data);
}

int h_feature_geomitem_visit(TevWord c, TevFeature* feature, int type, TevGeomitemAction action,
                             TevGeomitemFilter filter, void* data) {
  record("TevFeatureGeomitemVisit", c, item_text(feature), std::to_string(type),
         fn(reinterpret_cast<const void*>(action)), fn(reinterpret_cast<const void*>(filter)),
         data ? "&hole" : "0");
  std::vector<TevGeomitem*> items;
  // A null feature reads the edge list kept under id 0.
  for (TevModelitem& e : S().feature_edges[feature ? feature->id : 0]) items.push_back(&e);
  return visit(items, filter, action, data);
}

int h_surface_contour_visit(TevWord c, TevSurface surface, TevContourAction action, TevContourFilter filter,
                            void* data) {
  record("TevSurfaceContourVisit", c, ptr(surface), fn(reinterpret_cast<const void*>(action)),
         fn(reinterpret_cast<const void*>(filter)), data ? "&record" : "0");
  std::vector<TevContour> items;
  for (std::uintptr_t n : S().contours[number(surface)]) items.push_back(handle<TevContour>(n));
  return visit(items, filter, action, data);
}

int h_contour_edge_visit(TevWord c, TevSurface surface, TevContour contour, TevEdgeAction action,
                         TevEdgeFilter filter, void* data) {
  record("TevContourEdgeVisit", c, ptr(surface), ptr(contour), fn(reinterpret_cast<const void*>(action)),
         fn(reinterpret_cast<const void*>(filter)), data ? "&record" : "0");
  std::vector<TevEdge> items;
  for (std::uintptr_t n : S().contour_edges[number(contour)]) items.push_back(handle<TevEdge>(n));
  return visit(items, filter, action, data);
}

int h_feature_type_get(TevWord c, TevFeature* feature, int* type) {
  record("TevFeatureTypeGet", c, item_text(feature));
  auto it = S().feature_types.find(feature ? feature->id : 0);
  // When the feature has no type, the call returns not-found and leaves *type unwritten; the
  // script result is returned only after a hit.
  if (it == S().feature_types.end()) return TEV_TK_E_NOT_FOUND;
  *type = it->second;
  return S().result;
}

int h_edge_type_get(TevWord c, TevEdge edge, int* type) {
  record("TevEdgeTypeGet", c, ptr(edge));
  auto it = S().edge_types.find(number(edge));
  if (it == S().edge_types.end()) return TEV_TK_E_NOT_FOUND;
  *type = it->second;
  return S().result;
}

int h_geomitem_to_edge(TevWord c, TevGeomitem* item, TevEdge* edge) {
  record("TevGeomitemToEdge", c, item_text(item));
  // The edge handle is the item's id; h_surface_to_geomitem does the opposite, turning a handle
  // number back into an id.
  if (edge && item) *edge = handle<TevEdge>(static_cast<std::uintptr_t>(item->id));
  return S().result;
}

int h_geomitem_to_surface(TevWord c, TevGeomitem* item, TevSurface* surface) {
  record("TevGeomitemToSurface", c, item_text(item));
  if (surface && item) *surface = handle<TevSurface>(static_cast<std::uintptr_t>(item->id));
  return S().result;
}

int h_surface_to_geomitem(TevWord c, TevMdl solid, TevSurface surface, TevGeomitem* item) {
  record("TevSurfaceToGeomitem", c, ptr(solid), ptr(surface));
  // The surface handle's number becomes the id of a surface item that belongs to the given solid.
  if (item) *item = TevModelitem{TEV_ITEM_SURFACE, static_cast<int>(number(surface)), solid};
  return S().result;
}

int h_geomitem_feature_get(TevWord c, TevGeomitem* item, TevFeature* feature) {
  record("TevGeomitemFeatureGet", c, item_text(item));
  int id = 0;
  if (item) {
    auto it = S().surface_features.find(static_cast<std::uintptr_t>(item->id));
    if (it != S().surface_features.end()) id = it->second;
  }
  // A surface with no mapped feature still gets a feature, with id 0. That feature always belongs
  // to the script's model, not to the item's owner.
  if (feature) *feature = TevModelitem{TEV_ITEM_FEATURE, id, S().model};
  return S().result;
}

int h_geomitemdata_get(TevWord c, TevGeomitem* item, TevGeomitemdata** data) {
  record("TevGeomitemdataGet", c, item_text(item));
  int id = item ? item->id : 0;
  auto it = S().item_curves.find(id);
  if (it == S().item_curves.end()) return TEV_TK_E_NOT_FOUND;
  TevGeomitemdata& d = g_item_data[id];
  d.type = it->second.head.type;
  // The data points at the script's own curve, so a change to the script after this call is seen
  // through the pointer.
  d.curve = &it->second;
  *data = &d;
  return S().result;
}

int h_edge_data_get(TevWord c, TevEdge edge, TevGeomitemdata** data) {
  record("TevEdgeDataGet", c, ptr(edge));
  auto it = S().edge_curves.find(number(edge));
  if (it == S().edge_curves.end()) return TEV_TK_E_NOT_FOUND;
  // Kept under the edge's handle number, next to the records kept by item id.
  TevGeomitemdata& d = g_edge_data[number(edge)];
  d.type = it->second.head.type;
  d.curve = &it->second;
  *data = &d;
  return S().result;
}

int h_edge_neighbors_get(TevWord c, TevEdge edge, TevEdge* e1, TevEdge* e2, TevSurface* s1, TevSurface* s2) {
  record("TevEdgeNeighborsGet", c, ptr(edge), e1 ? "&e1" : "0", e2 ? "&e2" : "0", s1 ? "&s1" : "0",
         s2 ? "&s2" : "0");
  auto [a, b] = S().neighbours[number(edge)];
  // The neighbour edges are always the fixed handles 0xe1 and 0xe2; only the two surfaces come
  // from the script's pair for this edge.
  if (e1) *e1 = handle<TevEdge>(0xe1);
  if (e2) *e2 = handle<TevEdge>(0xe2);
  if (s1) *s1 = handle<TevSurface>(a);
  if (s2) *s2 = handle<TevSurface>(b);
  return S().result;
}

int h_surface_xyz_eval(TevWord c, TevSurface surface, double uv[2], double xyz[3], double d1[2][3],
                       double d2[3][3], double normal[3]) {
  record("TevSurfaceXyzdataEval", c, ptr(surface), uv ? num(uv[0]) + ";" + num(uv[1]) : "(null)", ptr(xyz),
         ptr(d1), ptr(d2), normal != nullptr ? "&normal" : "0");
  // Only the normal is filled. The xyz, d1 and d2 buffers are recorded by address and never
  // written.
  if (normal) std::copy(S().normal, S().normal + 3, normal);
  return S().result;
}

int h_edge_tessellation_get(TevWord c, TevEdge edge, TevPoint3d** points, TevSurface surfaces[2], void* uv1,
                            void* uv2, int* count) {
  record("TevEdgeTessellationGet", c, ptr(edge), points ? "&points" : "0", surfaces ? "&surfaces" : "0",
         ptr(uv1), ptr(uv2), count ? "&count" : "0");
  const std::vector<Point>& pts = S().tessellations[number(edge)];
  // Three extra doubles ensure the array is never empty, so data() is a real, non-null address
  // even for an edge with no points; the count still reports the true number.
  std::vector<double>& array = g_arrays.emplace_back(pts.size() * 3 + 3);  // never empty: a real address
  for (std::size_t i = 0; i < pts.size(); ++i) {
    array[3 * i] = pts[i].x;
    array[3 * i + 1] = pts[i].y;
    array[3 * i + 2] = pts[i].z;
  }
  if (points) *points = reinterpret_cast<TevPoint3d*>(array.data());
  if (count) *count = static_cast<int>(pts.size());
  return S().result;
}

int h_array_free(TevWord c, void* array) {
  void** p = static_cast<void**>(array);
  // The argument is the address of the caller's pointer; the record shows (null) for no address,
  // &0 when the pointer is already null, and &array otherwise.
  record("TevArrayFree", c, p == nullptr ? "(null)" : *p == nullptr ? "&0" : "&array");
  // Only the caller's pointer is cleared. The storage stays in g_arrays until reset().
  if (p) *p = nullptr;
  return S().result;
}

int h_color_set(TevWord c, int color, int* previous) {
  record("TevGraphicsColorSet", c, std::to_string(color), previous ? "&previous" : "0");
  if (previous) *previous = S().previous_color;
  return S().result;
}

int h_polyline_draw(TevWord c, TevPoint3d* points, int count) {
  record("TevGraphicsPolylineDraw", c, std::to_string(count));
  std::vector<Point>& line = host().polylines.emplace_back();
  // Copies the points into host().polylines so a test can compare what was drawn. This call always
  // returns 0, whatever the script's result is.
  for (int i = 0; i < count; ++i) line.push_back({points[i][0], points[i][1], points[i][2]});
  return 0;
}

template <class F>
TevHostFunction as_host(F f) {
  // The function is cast to a plain function pointer first and then to the table's entry type; the
  // plug-in is expected to call it through the right signature.
  return reinterpret_cast<TevHostFunction>(reinterpret_cast<void (*)(void)>(f));
}

std::vector<HostEntry> make_table() {
  std::vector<HostEntry> table = {
      {as_host(h_pass_version), "tevdev_pass_version_info_v"},
      {as_host(h_menubar_menu_add), "TevMenubarMenuAdd_v"},
      {as_host(h_cmd_action_add), "TevCmdActionAdd_v"},
      {as_host(h_pushbutton_add), "TevMenubarmenuPushbuttonAdd_v"},
      {as_host(h_menu_file_register), "TevMenuFileRegister_v"},
      {as_host(h_button_action_set), "TevMenubuttonActionSet_v"},
      {as_host(h_menu_create), "TevMenuCreate_v"},
      {as_host(h_button_deactivate), "TevMenubuttonDeactivate_v"},
      {as_host(h_menu_process), "TevMenuProcess_v"},
      {as_host(h_menu_delete), "TevMenuDelete_v"},
      {as_host(h_message_display), "TevMessageDisplay_v"},
      {as_host(h_select), "TevSelect_v"},
      {as_host(h_selection_item_get), "TevSelectionModelitemGet_v"},
      {as_host(h_selection_uv_get), "TevSelectionUvParamGet_v"},
      {as_host(h_selection_alloc), "TevSelectionAlloc_v"},
      {as_host(h_selection_highlight), "TevSelectionHighlight_v"},
      {as_host(h_selection_free), "TevSelectionFree_v"},
      {as_host(h_mdl_current_get), "TevMdlCurrentGet_v"},
      {as_host(h_solid_feat_visit), "TevSolidFeatVisit_v"},
      {as_host(h_feature_geomitem_visit), "TevFeatureGeomitemVisit_v"},
      {as_host(h_surface_contour_visit), "TevSurfaceContourVisit_v"},
      {as_host(h_contour_edge_visit), "TevContourEdgeVisit_v"},
      {as_host(h_feature_type_get), "TevFeatureTypeGet_v"},
      {as_host(h_edge_type_get), "TevEdgeTypeGet_v"},
      {as_host(h_geomitem_to_edge), "TevGeomitemToEdge_v"},
      {as_host(h_geomitem_to_surface), "TevGeomitemToSurface_v"},
      {as_host(h_surface_to_geomitem), "TevSurfaceToGeomitem_v"},
      {as_host(h_geomitem_feature_get), "TevGeomitemFeatureGet_v"},
      {as_host(h_geomitemdata_get), "TevGeomitemdataGet_v"},
      {as_host(h_edge_data_get), "TevEdgeDataGet_v"},
      {as_host(h_edge_neighbors_get), "TevEdgeNeighborsGet_v"},
      {as_host(h_surface_xyz_eval), "TevSurfaceXyzdataEval_v"},
      {as_host(h_edge_tessellation_get), "TevEdgeTessellationGet_v"},
      {as_host(h_array_free), "TevArrayFree_v"},
      {as_host(h_color_set), "TevGraphicsColorSet_v"},
      {as_host(h_polyline_draw), "TevGraphicsPolylineDraw_v"},
  };
  // The table is sorted by name in strcmp order, so the order handed over does not depend on the
  // order of the list above.
  std::sort(table.begin(), table.end(),
            [](const HostEntry& a, const HostEntry& b) { return std::strcmp(a.name, b.name) < 0; });
  return table;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

// Turns a handle into the integer that keys the script's maps and appears in the recorded lines.
std::uintptr_t number(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

Host& host() {
  static Host h;
  return h;
}

void start() {
  static bool started = false;
  // The table is static, so the pointer given to user_initialize_plus stays valid after start()
  // returns.
  static std::vector<HostEntry> table = make_table();
  if (!started) {
    started = true;
    // user_initialize_plus runs only on the first start(). Any calls it makes are recorded and
    // then cleared by the reset() below, so every start() leaves an empty record.
    TevWchar message[64] = {};
    user_initialize_plus(0, 0, "21", "1999430", 0, message, "/nonexistent", 0, "", kContext, 0, table.data(),
                         static_cast<int>(table.size()), 0);
  }
  reset();
}

void reset() {
  Host& h = host();
  // Replaces the whole host, including the calls, the script and the drawn polylines, with a new
  // default one; g_edge_data and g_item_data are kept.
  h = Host{};
  g_arrays.clear();
}

std::vector<std::string> calls_of(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& c : host().calls) {
    // Keeps the calls whose line begins with the prefix, in the order they were made; for example,
    // the prefix TevSelection matches TevSelectionFree(...) and TevSelectionAlloc(...).
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  }
  return out;
}

}  // namespace fakehost
