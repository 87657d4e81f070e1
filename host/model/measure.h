// Measures of the model the host functions hand out: the length of an
// edge's curve and the box around the model.
#ifndef TEVHOST_MODEL_MEASURE_H
#define TEVHOST_MODEL_MEASURE_H

#include "model/model.h"

namespace tevhost {

// The length of the curve from its start to its end.
double curve_length(const Curve& curve);

// The box around the model: around its edges exactly (a B-spline's
// turning points to the last bits), and around its faces: a face's mesh
// points, or for a face without one that may bulge past its edges the
// whole sphere or torus, or a B-spline's poles. False when the model has
// no edges.
bool model_outline(const Model& model, Vec3* low, Vec3* high);

}  // namespace tevhost

#endif
