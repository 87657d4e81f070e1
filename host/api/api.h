// The host functions a plug-in reaches through the entry table. Each takes
// the host context word first, then the arguments of its entry, then (for
// message and menu-bar entries) the text directory, or (for menu files)
// the menus directory. tev_term_plus takes the context word only.
#ifndef TEVHOST_API_API_H
#define TEVHOST_API_API_H

#include "tev/tev_base.h"
#include "tev/tev_types.h"

namespace tevhost::api {

// Start-up and the host's run state.
int tevdev_pass_version_info(TevWord ctx, int plugin_version);
int tev_get_startup_mode(TevWord ctx);
int VornAbort(TevWord ctx);
int VornRunmode(TevWord ctx, int* mode);
int tev_term_plus(TevWord ctx);

// The menu bar, commands and menus.
int TevMenubarMenuAdd(TevWord ctx, const char* menu, const char* label_key, const char* neighbour,
                      int right_of_neighbour, const TevWchar* msg_file, const char* text_dir);
int TevCmdActionAdd(TevWord ctx, const char* name, TevAction action, int priority, TevAccessFunction access,
                    int non_active_window, int accessory_window, TevWord* command_id);
int TevMenubarmenuPushbuttonAdd(TevWord ctx, const char* parent_menu, const char* button,
                                const char* label_key, const char* help_key, const char* neighbour,
                                int right_of_neighbour, TevWord command_id, const TevWchar* msg_file,
                                const char* text_dir);
int TevMenuFileRegister(TevWord ctx, const char* menu, const char* menu_file, int* menu_id,
                        const char* menus_dir);
int TevMenubuttonActionSet(TevWord ctx, const char* menu, const char* button, TevAction action,
                           TevWord app_data, TevWord app_int);
int TevMenuCreate(TevWord ctx, int menu_type, const char* menu, int* menu_id);
int TevMenubuttonActivate(TevWord ctx, const char* menu, const char* button);
int TevMenubuttonDeactivate(TevWord ctx, const char* menu, const char* button);
int TevMenuProcess(TevWord ctx, const char* menu, int* action_result);
int TevMenuDelete(TevWord ctx);

// The message area. The message entries pass ten value words (addresses)
// after the key, then the text directory.
int TevMessageDisplay(TevWord ctx, const TevWchar* msg_file, const char* key, const void* v1, const void* v2,
                      const void* v3, const void* v4, const void* v5, const void* v6, const void* v7,
                      const void* v8, const void* v9, const void* v10, const char* text_dir);
int TevMessageToBuffer(TevWord ctx, TevWchar* buffer, const TevWchar* msg_file, const char* key,
                       const void* v1, const void* v2, const void* v3, const void* v4, const void* v5,
                       const void* v6, const void* v7, const void* v8, const void* v9, const void* v10,
                       const char* text_dir);
int TevMessageClear(TevWord ctx);

// The part: the current model, its name, the visits of its features and
// surfaces, the box around it, its meshes (part.cpp).
int TevMdlCurrentGet(TevWord ctx, TevMdl* model);
int TevMdlNameGet(TevWord ctx, TevMdl model, TevName name);
int TevSolidFeatVisit(TevWord ctx, TevMdl solid, TevFeatureAction action, TevFeatureFilter filter,
                      void* app_data);
int TevSolidSurfaceVisit(TevWord ctx, TevMdl solid, TevSurfaceAction action, TevSurfaceFilter filter,
                         void* app_data);
int TevSolidOutlineGet(TevWord ctx, TevMdl solid, TevOutline outline);
int TevPartTessellate(TevWord ctx, TevMdl part, double max_chord, double angle_control, int include_quilts,
                      TevSurfaceTessellation** tessellation);

// Model items, features and geometry items (items.cpp).
int TevFeatureGeomitemVisit(TevWord ctx, TevFeature* feature, int item_type, TevGeomitemAction action,
                            TevGeomitemFilter filter, void* app_data);
int TevFeatureTypeGet(TevWord ctx, TevFeature* feature, int* type);
int TevGeomitemToEdge(TevWord ctx, TevGeomitem* item, TevEdge* edge);
int TevGeomitemToSurface(TevWord ctx, TevGeomitem* item, TevSurface* surface);
int TevGeomitemFeatureGet(TevWord ctx, TevGeomitem* item, TevFeature* feature);
int TevGeomitemdataGet(TevWord ctx, TevGeomitem* item, TevGeomitemdata** data);
int TevModelitemNameGet(TevWord ctx, TevModelitem* item, TevName name);

// Surfaces (surfaces.cpp).
int TevSurfaceTypeGet(TevWord ctx, TevSurface surface, int* type);
int TevSurfaceDataGet(TevWord ctx, TevSurface surface, TevGeomitemdata** data);
int TevSurfaceIdGet(TevWord ctx, TevSurface surface, int* id);
int TevSurfaceContourVisit(TevWord ctx, TevSurface surface, TevContourAction action, TevContourFilter filter,
                           void* app_data);
int TevSurfaceToGeomitem(TevWord ctx, TevMdl solid, TevSurface surface, TevGeomitem* item);
int TevSurfaceXyzdataEval(TevWord ctx, TevSurface surface, double uv[2], double xyz[3], double deriv1[2][3],
                          double deriv2[3][3], double normal[3]);

// Contours (contours.cpp).
int TevContourEdgeVisit(TevWord ctx, TevSurface surface, TevContour contour, TevEdgeAction action,
                        TevEdgeFilter filter, void* app_data);
int TevContourTraversalGet(TevWord ctx, TevContour contour, int* traversal);

// Edges (edges.cpp).
int TevEdgeIdGet(TevWord ctx, TevEdge edge, int* id);
int TevEdgeToGeomitem(TevWord ctx, TevMdl solid, TevEdge edge, TevGeomitem* item);
int TevEdgeTypeGet(TevWord ctx, TevEdge edge, int* type);
int TevEdgeLengthEval(TevWord ctx, TevEdge edge, double* length);
int TevEdgeDataGet(TevWord ctx, TevEdge edge, TevGeomitemdata** data);
int TevEdgeNeighborsGet(TevWord ctx, TevEdge edge, TevEdge* edge1, TevEdge* edge2, TevSurface* surface1,
                        TevSurface* surface2);
int TevEdgeTessellationGet(TevWord ctx, TevEdge edge, TevPoint3d** points, TevSurface surfaces[2],
                           void* uv_points1, void* uv_points2, int* count);

// The arrays the host gives out (arrays.cpp).
int TevArrayFree(TevWord ctx, void* p_array);
int TevArraySizeGet(TevWord ctx, void* array, int* size);

// Drawing (graphics.cpp).
int TevGraphicsColorSet(TevWord ctx, int color, int* previous);
void TevGraphicsPolylineDraw(TevWord ctx, TevPoint3d* points, int count);

// Picks and selections (select.cpp).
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
