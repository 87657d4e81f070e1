// The host functions a plug-in reaches through the entry table. Each takes
// the host context word first, then the arguments of its entry, then (for
// message and menu-bar entries) the text directory, or (for menu files)
// the menus directory. tev_term_plus takes the context word only.
#ifndef TEVHOST_API_H
#define TEVHOST_API_H

#include "tev/tev_base.h"
#include "tev/tev_types.h"

namespace tevhost::api {

// Start-up and the host's run state.
int tevdev_pass_version_info(TevWord ctx, int plugin_version);
int tev_get_startup_mode(TevWord ctx);
int VornAbort(TevWord ctx);
int VornRunmode(TevWord ctx, int* mode);
int tev_term_plus(TevWord ctx);

// The current model and its geometry (api_geometry.cpp).
int TevMdlCurrentGet(TevWord ctx, TevMdl* model);
int TevSolidFeatVisit(TevWord ctx, TevMdl solid, TevFeatureAction action, TevFeatureFilter filter,
                      void* app_data);
int TevFeatureGeomitemVisit(TevWord ctx, TevFeature* feature, int item_type, TevGeomitemAction action,
                            TevGeomitemFilter filter, void* app_data);
int TevSurfaceContourVisit(TevWord ctx, TevSurface surface, TevContourAction action, TevContourFilter filter,
                           void* app_data);
int TevContourEdgeVisit(TevWord ctx, TevSurface surface, TevContour contour, TevEdgeAction action,
                        TevEdgeFilter filter, void* app_data);
int TevFeatureTypeGet(TevWord ctx, TevFeature* feature, int* type);
int TevEdgeTypeGet(TevWord ctx, TevEdge edge, int* type);
int TevGeomitemToEdge(TevWord ctx, TevGeomitem* item, TevEdge* edge);
int TevGeomitemToSurface(TevWord ctx, TevGeomitem* item, TevSurface* surface);
int TevSurfaceToGeomitem(TevWord ctx, TevMdl solid, TevSurface surface, TevGeomitem* item);
int TevGeomitemFeatureGet(TevWord ctx, TevGeomitem* item, TevFeature* feature);
int TevGeomitemdataGet(TevWord ctx, TevGeomitem* item, TevGeomitemdata** data);
int TevEdgeDataGet(TevWord ctx, TevEdge edge, TevGeomitemdata** data);
int TevEdgeNeighborsGet(TevWord ctx, TevEdge edge, TevEdge* edge1, TevEdge* edge2, TevSurface* surface1,
                        TevSurface* surface2);
int TevSurfaceXyzdataEval(TevWord ctx, TevSurface surface, double uv[2], double xyz[3], double deriv1[2][3],
                          double deriv2[3][3], double normal[3]);
int TevEdgeTessellationGet(TevWord ctx, TevEdge edge, TevPoint3d** points, TevSurface surfaces[2],
                           void* uv_points1, void* uv_points2, int* count);
int TevArrayFree(TevWord ctx, void* p_array);
int TevGraphicsColorSet(TevWord ctx, int color, int* previous);
void TevGraphicsPolylineDraw(TevWord ctx, TevPoint3d* points, int count);

// Picks and selections (api_select.cpp).
int TevSelect(TevWord ctx, const char* filter, int max_count, void* initial, void* functions,
              void* environment, void* app_data, TevSelection** selections, int* count);
int TevSelectionModelitemGet(TevWord ctx, TevSelection selection, TevModelitem* item);
int TevSelectionUvParamGet(TevWord ctx, TevSelection selection, double uv[2]);
int TevSelectionAlloc(TevWord ctx, void* component_path, TevModelitem* item, TevSelection* selection);
int TevSelectionHighlight(TevWord ctx, TevSelection selection, int color);
int TevSelectionUnhighlight(TevWord ctx, TevSelection selection);
int TevSelectionFree(TevWord ctx, TevSelection* selection);

}  // namespace tevhost::api

#endif
