// What the 3D page embeds, generated at build time (web/bundle.mjs) from
// the three.js package pinned in web/ and the page's script web/page.js:
// plain text, no code.
#ifndef TEVHOST_VIEW_THREE_BUNDLE_H
#define TEVHOST_VIEW_THREE_BUNDLE_H

namespace tevhost {

// "0.160.0".
extern const char kThreeVersion[];
// three's licence text, for a comment in the page.
extern const char kThreeLicence[];
// The JSON of an import map: "three" and
// "three/addons/controls/OrbitControls.js" as data: URLs.
extern const char kThreeImportMap[];
// The page's module script (web/page.js).
extern const char kPageScript[];

}  // namespace tevhost

#endif
