// The 3D page of a session: one self-contained HTML file that shows the
// model's face meshes and edges in 3D with what the session highlighted
// and drew. It rotates and zooms, names every face and edge under the
// pointer (the names picks use, with their labels) and turns highlights
// and drawings on and off. three.js is embedded, so the page opens
// offline. The same session gives the same file.
#ifndef TEVHOST_VIEW_HTML_H
#define TEVHOST_VIEW_HTML_H

#include <string>

#include "model/model.h"
#include "view/display.h"

namespace tevhost {

std::string html_page(const Model& model, const Display& display);

}  // namespace tevhost

#endif
