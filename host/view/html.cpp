// The 3D page (view/html.h): the model, the highlights and the drawings as
// JSON for the page's script (web/page.js), in a page that carries three.js
// as an import map of data: URLs.
#include "view/html.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text_util.h"
#include "model/json_write.h"
#include "view/three_bundle.h"

namespace tevhost {

namespace {

// Single precision is what the page draws with; nine digits keep it.
void number(std::string* out, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", std::isfinite(v) ? v : 0.0);
  *out += buf;
}

// A point the page can show: a number in every coordinate, none far
// beyond any model.
bool showable(const Vec3& p) {
  for (double c : p)
    if (!(std::fabs(c) <= 1e9)) return false;
  return true;
}

// "[x,y,z,x,y,z,...]" of the points the page can show.
void points(std::string* out, const std::vector<Vec3>& pts) {
  *out += '[';
  bool first = true;
  for (const Vec3& p : pts) {
    if (!showable(p)) continue;
    for (double c : p) {
      if (!first) *out += ',';
      first = false;
      number(out, c);
    }
  }
  *out += ']';
}

// The colour key: "#rrggbb", or null for none.
void colour(std::string* out, int c) {
  if (c < 0)
    *out += "null";
  else
    append_json_string(out, colour_of(c).rgb);
}

// The start of an item's object: "{"name":"S1","label":"top face"".
void item_head(std::string* out, const std::string& name, const std::string& label) {
  *out += "{\"name\":";
  append_json_string(out, name);
  *out += ",\"label\":";
  append_json_string(out, label);
}

// What the page shows, as JSON: faces with meshes, the names of those
// without, edges, drawn polylines and the list of highlights.
std::string page_data(const Model& m, const Display& display) {
  const HighlightColours hl = highlight_colours(m, display);
  std::string out = "{\"model\":";
  append_json_string(&out, m.name);
  out += ",\"faces\":[";
  std::string unmeshed;
  bool first = true;
  for (size_t i = 0; i < m.surfaces.size(); ++i) {
    const Surface& s = m.surfaces[i];
    if (s.mesh.triangles.empty()) {
      if (!unmeshed.empty()) unmeshed += ',';
      append_json_string(&unmeshed, s.name);
      continue;
    }
    out += first ? "\n" : ",\n";
    first = false;
    item_head(&out, s.name, s.label);
    out += ",\"colour\":";
    colour(&out, hl.surfaces[i]);
    out += ",\"points\":";
    points(&out, s.mesh.points);
    out += ",\"triangles\":[";
    for (size_t t = 0; t < s.mesh.triangles.size(); ++t)
      for (int k = 0; k < 3; ++k) out += (t + k == 0 ? "" : ",") + std::to_string(s.mesh.triangles[t][k]);
    out += "]}";
  }
  out += "],\n\"unmeshed\":[" + unmeshed + "],\n\"edges\":[";
  for (size_t i = 0; i < m.edges.size(); ++i) {
    const Edge& e = m.edges[i];
    out += i == 0 ? "\n" : ",\n";
    item_head(&out, e.name, e.label);
    out += ",\"colour\":";
    colour(&out, hl.edges[i]);
    out += ",\"points\":";
    points(&out, e.points());
    out += '}';
  }
  out += "],\n\"polylines\":[";
  for (size_t i = 0; i < display.polylines().size(); ++i) {
    const Polyline& pl = display.polylines()[i];
    out += i == 0 ? "\n{\"colour\":" : ",\n{\"colour\":";
    colour(&out, pl.colour);
    out += ",\"points\":";
    points(&out, pl.points);
    out += '}';
  }
  out += "],\n\"highlights\":[";
  for (size_t i = 0; i < display.highlights().size(); ++i) {
    const Highlight& h = display.highlights()[i];
    out += i == 0 ? "\n{\"item\":" : ",\n{\"item\":";
    append_json_string(&out, m.item_text(h.item));
    out += ",\"colour\":";
    colour(&out, h.colour);
    out += '}';
  }
  out += "]}";
  return out;
}

// Text inside a script element must not close it: every "<" of the JSON
// (only ever inside its strings) is written as its escape.
std::string script_safe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<')
      out += "\\u003c";
    else
      out += c;
  }
  return out;
}

const char kHead[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>tevhost 3D page</title>
<style>
  html, body { margin: 0; height: 100%; overflow: hidden; font: 13px/1.4 sans-serif; color: #212529; }
  #view { position: absolute; inset: 0; }
  #view canvas { display: block; }
  #panel { position: absolute; top: 10px; left: 10px; max-width: 300px; max-height: calc(100% - 40px);
           overflow: auto; background: rgba(255, 255, 255, 0.88); border: 1px solid #ced4da;
           border-radius: 4px; padding: 8px 10px; }
  #panel h1 { font-size: 15px; margin: 0 0 6px; }
  #panel h2 { font-size: 13px; margin: 8px 0 2px; }
  #panel ul { margin: 0; padding-left: 0; list-style: none; }
  .swatch { display: inline-block; width: 10px; height: 10px; margin-right: 5px;
            border: 1px solid #343a40; vertical-align: -1px; }
  .hint, #missing { color: #6c757d; }
  #hover { position: absolute; pointer-events: none; background: #212529; color: #fff;
           padding: 2px 6px; border-radius: 3px; white-space: nowrap; display: none; }
</style>
)";

const char kBody[] = R"(</head>
<body>
<div id="view"></div>
<div id="panel">
  <h1 id="title"></h1>
  <label><input type="checkbox" id="show-highlights" checked> highlights</label>
  <label><input type="checkbox" id="show-drawings" checked> drawings</label>
  <label><input type="checkbox" id="show-edges" checked> edges</label>
  <h2>Highlighted</h2>
  <ul id="highlights"></ul>
  <h2>Drawn</h2>
  <ul id="drawings"></ul>
  <p id="missing" hidden></p>
  <p class="hint">Drag to rotate, scroll to zoom, right-drag to move; point at a face or an edge for its name.</p>
</div>
<div id="hover"></div>
)";

}  // namespace

std::string html_page(const Model& model, const Display& display) {
  std::string page = kHead;
  page += "<!-- three.js " + std::string(kThreeVersion) + ", embedded under its licence:\n";
  page += kThreeLicence;
  page += "-->\n<script type=\"importmap\">";
  page += kThreeImportMap;
  page += "</script>\n";
  page += kBody;
  page += "<script type=\"application/json\" id=\"page-data\">";
  page += script_safe(page_data(model, display));
  page += "</script>\n<script type=\"module\">\n";
  page += kPageScript;
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace tevhost
