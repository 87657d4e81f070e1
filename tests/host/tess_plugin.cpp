// A plug-in written without the client library that asks for the current
// part's face meshes at start-up (TevPartTessellate), goes through every
// record as a plug-in that draws or exports them would, says what it
// found, and releases the array. With TESS_REPEAT=N it then asks for them
// and releases them N times more, and says how far the process's memory
// grew over those calls against one call's array.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin_entry.h"
#include "tev/tev_host.h"
#include "tev/tev_types.h"

namespace {

const HostEntry* g_table = nullptr;
int g_count = 0;

template <typename F>
F entry(const char* name) {
  return testplugin::find_entry<F>(g_table, g_count, name, "tess");
}

#define HOST(name, type) entry<type>(#name "_v")

// Whether the triangle turns counter-clockwise about the normals at its
// corners (a triangle without area turns every way).
bool turns_with_normals(const TevSurfaceTessellation& r, const int* t) {
  const double* a = r.points[t[0]];
  const double* b = r.points[t[1]];
  const double* c = r.points[t[2]];
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double turn[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  if (turn[0] == 0 && turn[1] == 0 && turn[2] == 0) return true;
  for (int j = 0; j < 3; ++j) {
    const double* n = r.normals[t[j]];
    if (turn[0] * n[0] + turn[1] * n[1] + turn[2] * n[2] <= 0) return false;
  }
  return true;
}

// The process's resident memory in KiB (VmRSS of /proc/self/status).
long resident_kib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atol(line + 6);
  std::fclose(status);
  return kib;
}

// Asks for the meshes and releases them `times` times; prints the memory.
void repeat(TevWord ctx, TevMdl part, long times, long array_bytes) {
  const auto tessellate = HOST(TevPartTessellate, int (*)(TevWord, TevMdl, double, double, int,
                                                          TevSurfaceTessellation**));
  const auto release = HOST(TevArrayFree, int (*)(TevWord, void*));
  long first = -1, highest = -1, failed = 0;
  for (long i = 0; i < times; ++i) {
    TevSurfaceTessellation* meshes = nullptr;
    failed += tessellate(ctx, part, 0.1, 0.5, 0, &meshes) != 0 || release(ctx, &meshes) != 0 ? 1 : 0;
    const long now = resident_kib();
    if (first < 0) first = now;
    if (now > highest) highest = now;
  }
  std::printf("tess: %ld calls more, %ld failed; one call's array %ld KiB; memory after the first %ld KiB, "
              "at most %ld KiB: grew by %.2f arrays\n",
              times, failed, array_bytes / 1024, first, highest,
              static_cast<double>(highest - first) * 1024 / static_cast<double>(array_bytes));
}

}  // namespace

extern "C" TEV_EXPORT int user_initialize_plus(TevWord, TevWord, const char*, const char*, TevWord, TevWchar*,
                                               const char*, TevWord, const char*, TevWord host_context,
                                               TevWord, const HostEntry* entry_table, int entry_count, int) {
  g_table = entry_table;
  g_count = entry_count;
  const TevWord ctx = host_context;
  if (HOST(tevdev_pass_version_info, int (*)(TevWord, int))(ctx, 211999430) == 0) return -1;

  TevMdl part = nullptr;
  HOST(TevMdlCurrentGet, int (*)(TevWord, TevMdl*))(ctx, &part);
  TevSurfaceTessellation* meshes = nullptr;
  int status = HOST(TevPartTessellate, int (*)(TevWord, TevMdl, double, double, int,
                                               TevSurfaceTessellation**))(ctx, part, 0.1, 0.5, 0, &meshes);
  int surfaces = 0;
  if (status == 0) status = HOST(TevArraySizeGet, int (*)(TevWord, void*, int*))(ctx, meshes, &surfaces);
  if (status != 0) {
    std::printf("tess: no meshes: %d\n", status);
    return 0;
  }
  long points = 0, triangles = 0, outside = 0, turned = 0, empty = 0;
  for (int i = 0; i < surfaces; ++i) {
    const TevSurfaceTessellation& r = meshes[i];
    int id = 0;
    HOST(TevSurfaceIdGet, int (*)(TevWord, TevSurface, int*))(ctx, r.surface, &id);
    empty += r.triangle_count == 0 ? 1 : 0;
    points += r.point_count;
    triangles += r.triangle_count;
    for (int k = 0; k < r.triangle_count; ++k) {
      const int* t = r.triangles[k];
      bool inside = true;
      for (int j = 0; j < 3; ++j) inside = inside && t[j] >= 0 && t[j] < r.point_count;
      if (!inside) {
        ++outside;
        continue;
      }
      turned += turns_with_normals(r, t) ? 0 : 1;
    }
  }
  std::printf("tess: %d surfaces, %ld points, %ld triangles; %ld without a mesh\n", surfaces, points,
              triangles, empty);
  std::printf(
      "tess: %ld corners outside their surface's points, %ld triangles turned against their normals\n",
      outside, turned);
  std::printf("tess: released %d\n", HOST(TevArrayFree, int (*)(TevWord, void*))(ctx, &meshes));
  if (const char* times = std::getenv("TESS_REPEAT"))
    repeat(ctx, part, std::atol(times), 24L * surfaces + 48L * points + 12L * triangles);
  return 0;
}

extern "C" TEV_EXPORT int user_terminate_plus(void) { return std::printf("tess END\n"); }
