/* Records and callback types of the host interface. The layouts are the
   host's: every field offset below is fixed in bytes, the same under the
   Linux and the Windows 32-bit conventions (which align doubles in records
   differently, hence the explicit reserved words). */
#ifndef TEV_TYPES_H
#define TEV_TYPES_H

#include "tev_base.h"

/* Opaque handles owned by the host. */
typedef struct TevMdlRec* TevMdl;
typedef struct TevSelectionRec* TevSelection;
typedef struct TevSurfaceRec* TevSurface;
typedef struct TevEdgeRec* TevEdge;
typedef struct TevContourRec* TevContour;

/* Model item: type, identifier, owner model. Three words. */
typedef struct TevModelitem {
  int type;
  int id;
  TevMdl owner;
} TevModelitem;
typedef TevModelitem TevFeature;
typedef TevModelitem TevGeomitem;

/* Model item types the sample relies on. */
enum {
  TEV_ITEM_FEATURE = 1,
  TEV_ITEM_SURFACE = 5,
  TEV_ITEM_EDGE = 6
};

/* Feature and curve type codes. */
enum {
  TEV_FEAT_HOLE = 911,
  TEV_CURVE_LINE = 2,
  TEV_CURVE_ARC = 3,
  TEV_CURVE_ELLIPSE = 4,
  TEV_CURVE_SPLINE = 7,
  TEV_CURVE_BSPLINE = 8,
  TEV_CURVE_CIRCLE = 10
};

/* Curve records, as the host fills them in: a type word, a reserved word,
   then doubles from byte 8 on. */
typedef struct TevLinedata {
  int type;
  int reserved;
  double end1[3]; /* byte 8: start point */
  double end2[3]; /* byte 32: end point */
} TevLinedata;

typedef struct TevArcdata {
  int type;
  int reserved;
  double vector1[3];  /* byte 8: first axis vector */
  double vector2[3];  /* byte 32: second axis vector */
  double origin[3];   /* byte 56: centre */
  double start_angle; /* byte 80, radians */
  double end_angle;   /* byte 88, radians */
  double radius;      /* byte 96 */
} TevArcdata;

typedef union TevCurvedata {
  struct {
    int type;
    int reserved;
  } head;
  TevLinedata line;
  TevArcdata arc;
} TevCurvedata;

/* Geometry data record: its second word is the address of the curve. */
typedef struct TevGeomitemdata {
  int type;
  TevCurvedata* curve;
} TevGeomitemdata;

typedef double TevVector[3];
typedef double TevPoint3d[3];
typedef double TevUvParam[2];

/* Menu button and command actions: called with the two words given when
   the action was set. */
typedef int (*TevAction)(TevWord app_data, TevWord app_int);
/* Command access function: how available the command is (3: available). */
typedef int (*TevAccessFunction)(TevWord access_mode);

/* Visit callbacks. A filter returns 0 to visit the item, TEV_TK_CONTINUE
   to pass over it, anything else to stop. An action returns 0 to go on,
   anything else to stop the visit with that status. */
typedef TevStatus (*TevFeatureFilter)(TevFeature* feature, void* app_data);
typedef TevStatus (*TevFeatureAction)(TevFeature* feature, TevStatus status, void* app_data);
typedef TevStatus (*TevGeomitemFilter)(TevGeomitem* item, void* app_data);
typedef TevStatus (*TevGeomitemAction)(TevGeomitem* item, TevStatus status, void* app_data);
typedef TevStatus (*TevContourFilter)(TevContour contour, void* app_data);
typedef TevStatus (*TevContourAction)(TevContour contour, TevStatus status, void* app_data);
typedef TevStatus (*TevEdgeFilter)(TevEdge edge, void* app_data);
typedef TevStatus (*TevEdgeAction)(TevEdge edge, TevStatus status, void* app_data);

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(TevModelitem) == 12, "model item is three words");
static_assert(offsetof(TevArcdata, vector1) == 8 && offsetof(TevArcdata, vector2) == 32 &&
                  offsetof(TevArcdata, origin) == 56 && offsetof(TevArcdata, start_angle) == 80 &&
                  offsetof(TevArcdata, end_angle) == 88 && offsetof(TevArcdata, radius) == 96,
              "arc record layout");
static_assert(offsetof(TevLinedata, end1) == 8 && offsetof(TevLinedata, end2) == 32, "line record layout");
static_assert(offsetof(TevGeomitemdata, curve) == 4, "curve address is the second word");
#endif

#endif
