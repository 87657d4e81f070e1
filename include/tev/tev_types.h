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

/* Surface type codes (TevSurfaceTypeGet, the type word of a surface
   record). */
enum {
  TEV_SRF_PLANE = 20,
  TEV_SRF_CYLINDER = 21,
  TEV_SRF_CONE = 22,
  TEV_SRF_SPHERE = 23,
  TEV_SRF_TORUS = 24,
  TEV_SRF_EXTRUSION = 25,
  TEV_SRF_BSPLINE = 26
};

/* Where a contour lies on its surface (TevContourTraversalGet). */
enum {
  TEV_CONTOUR_OUTER = 1,
  TEV_CONTOUR_INNER = 2
};

typedef double TevVector[3];
typedef double TevPoint3d[3];
typedef double TevUvParam[2];

/* The box around a model: its lowest corner, then its highest. */
typedef double TevOutline[2][3];

/* A name as the host hands it out: wide units with the terminator. */
#define TEV_NAME_SIZE 64
typedef TevWchar TevName[TEV_NAME_SIZE];

/* Curve records, as the host fills them in: a type word, a second word
   (reserved, or a count), then the curve's values from byte 8 on. Every
   curve runs from the edge's start to its end. */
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

/* An ellipse laid out as the arc record, the major radius where the arc
   has its radius: point(a) = origin + major_radius cos a vector1 +
   minor_radius sin a vector2, for a from start_angle to end_angle. */
typedef struct TevEllipsedata {
  int type;
  int reserved;
  double vector1[3];   /* byte 8: unit vector along the major axis */
  double vector2[3];   /* byte 32: unit vector along the minor axis (normal x vector1) */
  double origin[3];    /* byte 56: centre */
  double start_angle;  /* byte 80, radians */
  double end_angle;    /* byte 88, radians */
  double major_radius; /* byte 96 */
  double minor_radius; /* byte 104 */
} TevEllipsedata;

/* A spline through points: the curve passes through points[i] at the
   parameter params[i] (from 0 at the start to 1 at the end) with the
   tangent tangents[i] (d point / d parameter). The arrays belong to the
   host's record. */
typedef struct TevSplinedata {
  int type;
  int count;            /* byte 4: points */
  double* params;       /* byte 8 */
  TevPoint3d* points;   /* byte 12 */
  TevPoint3d* tangents; /* byte 16 */
} TevSplinedata;

/* A B-spline: degree, poles and the full knot vector (pole_count + degree
   + 1 knots); the curve runs over knots[degree] to
   knots[knot_count - degree - 1]. The arrays belong to the host's record. */
typedef struct TevBsplinedata {
  int type;
  int degree;        /* byte 4 */
  int pole_count;    /* byte 8 */
  int knot_count;    /* byte 12 */
  TevPoint3d* poles; /* byte 16 */
  double* knots;     /* byte 20 */
  double* weights;   /* byte 24: one per pole; null for a curve without weights */
} TevBsplinedata;

typedef union TevCurvedata {
  struct {
    int type;
    int reserved;
  } head;
  TevLinedata line;
  TevArcdata arc;
  TevEllipsedata ellipse;
  TevSplinedata spline;
  TevBsplinedata bspline;
} TevCurvedata;

/* Surface records: a type word, the reversed word, then the surface's
   values from byte 8 on. A surface's normal points out of the material;
   reversed is 1 when that normal is -(dS/du x dS/dv), the other way from
   the one its parameters give (the wall of a hole, a spherical cavity),
   else 0. Most surfaces place themselves in a frame: */
typedef struct TevSurfaceframe {
  double origin[3]; /* byte 8 of the record */
  double x_axis[3]; /* byte 32: unit */
  double y_axis[3]; /* byte 56: unit, z_axis x x_axis */
  double z_axis[3]; /* byte 80: unit; a plane's normal, the axis of the others */
} TevSurfaceframe;

/* Plane: point(u, v) = origin + u x_axis + v y_axis. */
typedef struct TevPlanedata {
  int type;
  int reversed;
  TevSurfaceframe frame;
} TevPlanedata;

/* Cylinder: point(u, v) = origin + radius (cos u x_axis + sin u y_axis)
   + v z_axis. */
typedef struct TevCylinderdata {
  int type;
  int reversed;
  TevSurfaceframe frame;
  double radius; /* byte 104 */
} TevCylinderdata;

/* Cone: point(u, v) = origin + v z_axis + (radius + v tan half_angle)
   (cos u x_axis + sin u y_axis). */
typedef struct TevConedata {
  int type;
  int reversed;
  TevSurfaceframe frame;
  double radius;     /* byte 104: at the origin */
  double half_angle; /* byte 112: radians, not 0, between -pi/2 and pi/2 */
} TevConedata;

/* Sphere: point(u, v) = origin + radius (cos v (cos u x_axis + sin u
   y_axis) + sin v z_axis); u the longitude, v the latitude. */
typedef struct TevSpheredata {
  int type;
  int reversed;
  TevSurfaceframe frame;
  double radius; /* byte 104 */
} TevSpheredata;

/* Torus: point(u, v) = origin + (major_radius + minor_radius cos v)
   (cos u x_axis + sin u y_axis) + minor_radius sin v z_axis. */
typedef struct TevTorusdata {
  int type;
  int reversed;
  TevSurfaceframe frame;
  double major_radius; /* byte 104 */
  double minor_radius; /* byte 112 */
} TevTorusdata;

/* Extrusion: point(u, v) = the profile edge's curve at u (0 at its start,
   1 at its end) + v direction. */
typedef struct TevExtrusiondata {
  int type;
  int reversed;
  double direction[3]; /* byte 8 */
  TevEdge profile;     /* byte 32: its curve from TevEdgeDataGet */
  int reserved;
} TevExtrusiondata;

/* B-spline surface: pole (i, j) is poles[i * pole_count_v + j]; each knot
   vector is full (pole count + degree + 1 knots). The arrays belong to the
   host's record. */
typedef struct TevBsplinesrfdata {
  int type;
  int reversed;
  int degree_u;      /* byte 8 */
  int degree_v;      /* byte 12 */
  int pole_count_u;  /* byte 16 */
  int pole_count_v;  /* byte 20 */
  int knot_count_u;  /* byte 24 */
  int knot_count_v;  /* byte 28 */
  TevPoint3d* poles; /* byte 32 */
  double* knots_u;   /* byte 36 */
  double* knots_v;   /* byte 40 */
  double* weights;   /* byte 44: one per pole, as the poles; null without weights */
} TevBsplinesrfdata;

typedef union TevSurfacedata {
  struct {
    int type;
    int reversed;
  } head;
  TevPlanedata plane;
  TevCylinderdata cylinder;
  TevConedata cone;
  TevSpheredata sphere;
  TevTorusdata torus;
  TevExtrusiondata extrusion;
  TevBsplinesrfdata bspline;
} TevSurfacedata;

/* Geometry data record: its type word is the curve's or the surface's
   type, its second word the address of the curve or surface record. */
typedef struct TevGeomitemdata {
  int type;
  union {
    TevCurvedata* curve;
    TevSurfacedata* surface;
  };
} TevGeomitemdata;

/* One surface's mesh, as TevPartTessellate hands it out: points on the
   surface with the surface's unit normal (out of the material) at each,
   and triangles of three point indices counting from 0, each
   counter-clockwise seen from the side the normals point to. The arrays
   belong to the host's array of these records and are released with it
   (TevArrayFree); an empty one is null. */
typedef int TevTriangle[3];
typedef struct TevSurfaceTessellation {
  TevSurface surface;     /* byte 0 */
  int point_count;        /* byte 4 */
  TevPoint3d* points;     /* byte 8 */
  TevVector* normals;     /* byte 12: one per point */
  int triangle_count;     /* byte 16 */
  TevTriangle* triangles; /* byte 20 */
} TevSurfaceTessellation;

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
typedef TevStatus (*TevSurfaceFilter)(TevSurface surface, void* app_data);
typedef TevStatus (*TevSurfaceAction)(TevSurface surface, TevStatus status, void* app_data);

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(TevModelitem) == 12, "model item is three words");
static_assert(offsetof(TevArcdata, vector1) == 8 && offsetof(TevArcdata, vector2) == 32 &&
                  offsetof(TevArcdata, origin) == 56 && offsetof(TevArcdata, start_angle) == 80 &&
                  offsetof(TevArcdata, end_angle) == 88 && offsetof(TevArcdata, radius) == 96,
              "arc record layout");
static_assert(offsetof(TevLinedata, end1) == 8 && offsetof(TevLinedata, end2) == 32, "line record layout");
static_assert(offsetof(TevGeomitemdata, curve) == 4 && offsetof(TevGeomitemdata, surface) == 4,
              "curve or surface address is the second word");
static_assert(offsetof(TevEllipsedata, vector1) == 8 && offsetof(TevEllipsedata, vector2) == 32 &&
                  offsetof(TevEllipsedata, origin) == 56 && offsetof(TevEllipsedata, start_angle) == 80 &&
                  offsetof(TevEllipsedata, end_angle) == 88 && offsetof(TevEllipsedata, major_radius) == 96 &&
                  offsetof(TevEllipsedata, minor_radius) == 104,
              "ellipse record layout");
static_assert(offsetof(TevSplinedata, count) == 4 && offsetof(TevSplinedata, params) == 8 &&
                  offsetof(TevSplinedata, points) == 12 && offsetof(TevSplinedata, tangents) == 16,
              "spline record layout");
static_assert(offsetof(TevBsplinedata, degree) == 4 && offsetof(TevBsplinedata, pole_count) == 8 &&
                  offsetof(TevBsplinedata, knot_count) == 12 && offsetof(TevBsplinedata, poles) == 16 &&
                  offsetof(TevBsplinedata, knots) == 20 && offsetof(TevBsplinedata, weights) == 24,
              "B-spline record layout");
static_assert(offsetof(TevPlanedata, reversed) == 4 && offsetof(TevPlanedata, frame) == 8 &&
                  offsetof(TevSurfaceframe, x_axis) == 24 && offsetof(TevSurfaceframe, y_axis) == 48 &&
                  offsetof(TevSurfaceframe, z_axis) == 72 && sizeof(TevSurfaceframe) == 96,
              "surface frame from byte 8");
static_assert(offsetof(TevCylinderdata, radius) == 104 && offsetof(TevConedata, radius) == 104 &&
                  offsetof(TevConedata, half_angle) == 112 && offsetof(TevSpheredata, radius) == 104 &&
                  offsetof(TevTorusdata, major_radius) == 104 && offsetof(TevTorusdata, minor_radius) == 112,
              "surface record sizes after the frame");
static_assert(offsetof(TevExtrusiondata, direction) == 8 && offsetof(TevExtrusiondata, profile) == 32,
              "extrusion record layout");
static_assert(offsetof(TevBsplinesrfdata, degree_u) == 8 && offsetof(TevBsplinesrfdata, pole_count_u) == 16 &&
                  offsetof(TevBsplinesrfdata, knot_count_v) == 28 &&
                  offsetof(TevBsplinesrfdata, poles) == 32 && offsetof(TevBsplinesrfdata, knots_u) == 36 &&
                  offsetof(TevBsplinesrfdata, knots_v) == 40 && offsetof(TevBsplinesrfdata, weights) == 44,
              "B-spline surface record layout");
static_assert(offsetof(TevSurfaceTessellation, point_count) == 4 &&
                  offsetof(TevSurfaceTessellation, points) == 8 &&
                  offsetof(TevSurfaceTessellation, normals) == 12 &&
                  offsetof(TevSurfaceTessellation, triangle_count) == 16 &&
                  offsetof(TevSurfaceTessellation, triangles) == 20 && sizeof(TevSurfaceTessellation) == 24,
              "surface tessellation record layout");
#endif

#endif
