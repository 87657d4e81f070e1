// Measures of the model the host functions hand out: the length of an
// edge's curve and the box around the model.
#ifndef TEVHOST_API_MEASURE_H
#define TEVHOST_API_MEASURE_H

#include "model/model.h"

namespace tevhost {

// The length of the curve from its start to its end.
double curve_length(const Curve& curve);

// The smallest box around every edge of the model: exact for lines, arcs
// and circles, and for splines (their coordinates are cubic between their
// points). False when the model has no edges.
bool model_outline(const Model& model, Vec3* low, Vec3* high);

}  // namespace tevhost

#endif
