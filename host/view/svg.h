// The picture of a session: the model in a fixed axonometric view, its
// faces shaded and outlined, every surface and edge labelled with the name
// a pick uses, the highlighted items and the drawn polylines in their
// colours, and a legend. The same session gives the same file.
#ifndef TEVHOST_VIEW_SVG_H
#define TEVHOST_VIEW_SVG_H

#include <string>

#include "model/model.h"
#include "view/display.h"

namespace tevhost {

std::string svg_picture(const Model& model, const Display& display);

}  // namespace tevhost

#endif
