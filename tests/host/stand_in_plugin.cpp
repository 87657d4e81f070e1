// A plug-in written without the client library that calls host functions
// the test host does not provide, the way a plug-in written for Vorn
// would, and takes another path when they answer: it asks a surface's
// kind (its own reading of TevSmtSurfaceTypeGet: model, surface, address
// of the kind) at start-up and again at shutdown, a mass property (a
// volume through the third word), a curve's data record (a pointer the
// host hands out) and deletes a feature twice. It also asks the first
// surface's kind through TevSurfaceTypeGet, which the host provides.
// With the base directory "bad-pointer" it passes a bad address where the
// kind goes.
#include <cstdio>
#include <cstring>

#include "plugin_entry.h"
#include "tev/tev_host.h"
#include "tev/tev_status.h"
#include "tev/tev_types.h"

namespace {

const HostEntry* g_table = nullptr;
int g_count = 0;
TevWord g_ctx = 0;
TevMdl g_model = nullptr;
TevSurface g_first = nullptr;

template <typename F>
F entry(const char* name) {
  return testplugin::find_entry<F>(g_table, g_count, name, "stand-in plug-in");
}

#define HOST(name, type) entry<type>(#name "_v")

TevStatus first_surface(TevSurface surface, TevStatus, void*) {
  g_first = surface;
  return TEV_TK_E_FOUND;  // one is enough: stops the visit
}

// The path the plug-in takes on the kind of the first surface.
void surface_kind_path(const char* when) {
  int kind = -1;
  int status =
      HOST(TevSmtSurfaceTypeGet, int (*)(TevWord, TevMdl, TevSurface, int*))(g_ctx, g_model, g_first, &kind);
  if (status != 0)
    std::printf("stand-in plug-in: %s: no surface kind (status %d); the general path\n", when, status);
  else if (kind == TEV_SRF_CONE)
    std::printf("stand-in plug-in: %s: a cone; the cone path\n", when);
  else
    std::printf("stand-in plug-in: %s: surface kind %d; the general path\n", when, kind);
}

}  // namespace

extern "C" TEV_EXPORT int user_initialize_plus(TevWord, TevWord, const char*, const char*, TevWord, TevWchar*,
                                               const char* base_directory, TevWord, const char*,
                                               TevWord host_context, TevWord, const HostEntry* entry_table,
                                               int entry_count, int) {
  g_table = entry_table;
  g_count = entry_count;
  g_ctx = host_context;
  if (HOST(tevdev_pass_version_info, int (*)(TevWord, int))(g_ctx, 211999430) == 0) return -1;
  HOST(TevMdlCurrentGet, int (*)(TevWord, TevMdl*))(g_ctx, &g_model);
  HOST(TevSolidSurfaceVisit, int (*)(TevWord, TevMdl, TevSurfaceAction, TevSurfaceFilter, void*))
  (g_ctx, g_model, first_surface, nullptr, nullptr);

  int type = -1;
  int status = HOST(TevSurfaceTypeGet, int (*)(TevWord, TevSurface, int*))(g_ctx, g_first, &type);
  std::printf("stand-in plug-in: TevSurfaceTypeGet %d, type %d\n", status, type);

  if (std::strcmp(base_directory, "bad-pointer") == 0) {
    int status = HOST(TevSmtSurfaceTypeGet, int (*)(TevWord, TevMdl, TevSurface, int*))(
        g_ctx, g_model, g_first, reinterpret_cast<int*>(16));
    std::printf("stand-in plug-in: a bad address answered %d\n", status);
  }
  surface_kind_path("start-up");

  double properties[2] = {-1, -1};  // volume, area
  status = HOST(TevSolidMassPropertyGet, int (*)(TevWord, TevMdl, const char*, double*))(g_ctx, g_model,
                                                                                         nullptr, properties);
  std::printf("stand-in plug-in: mass properties %d, volume %g, area %g\n", status, properties[0],
              properties[1]);

  TevGeomitemdata* data = nullptr;
  status = HOST(TevCurveDataGet, int (*)(TevWord, TevWord, TevGeomitemdata**))(g_ctx, 7, &data);
  if (status == 0 && data != nullptr && data->curve != nullptr)
    std::printf("stand-in plug-in: curve data type %d, B-spline of degree %d with %d poles\n", data->type,
                data->curve->bspline.degree, data->curve->bspline.pole_count);
  else
    std::printf("stand-in plug-in: curve data %d\n", status);

  auto feature_delete = HOST(TevFeatureDelete, int (*)(TevWord, TevWord, TevWord, TevWord, TevWord, TevWord));
  int first = feature_delete(g_ctx, 1, 2, 3, 4, 5);
  int second = feature_delete(g_ctx, 0, 0, 0, 0, 0);
  std::printf("stand-in plug-in: feature deleted %d, %d\n", first, second);
  return 0;
}

extern "C" TEV_EXPORT int user_terminate_plus(void) {
  surface_kind_path("shutdown");
  return std::printf("stand-in plug-in END\n");
}
