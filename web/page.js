// The script of the test host's 3D page: draws the model the host wrote
// into the page (#page-data) with three.js, lets the person rotate and
// zoom it, names the face or edge under the pointer and turns highlights,
// drawings and edges on and off. window.tevPage answers the page's own
// tests.
import * as THREE from "three";
import { OrbitControls } from "three/addons/controls/OrbitControls.js";

const data = JSON.parse(document.getElementById("page-data").textContent);
const kFace = 0xc8d0da;
const kEdge = 0x343a40;
const kHover = 0x335577;

document.title = `${data.model} - tevhost`;
document.getElementById("title").textContent = data.model;

// The model's middle and size, from its faces and edges; everything is
// drawn about the middle, so that single precision keeps the detail.
const bounds = new THREE.Box3();
for (const item of [...data.faces, ...data.edges])
  for (let i = 0; i + 2 < item.points.length; i += 3)
    bounds.expandByPoint(new THREE.Vector3(item.points[i], item.points[i + 1], item.points[i + 2]));
if (bounds.isEmpty()) bounds.set(new THREE.Vector3(-1, -1, -1), new THREE.Vector3(1, 1, 1));
const middle = bounds.getCenter(new THREE.Vector3());
const radius = Math.max(bounds.getSize(new THREE.Vector3()).length() / 2, 1e-6);

function positions(points) {
  const out = new Float32Array(points.length - (points.length % 3));
  for (let i = 0; i < out.length; i += 3) {
    out[i] = points[i] - middle.x;
    out[i + 1] = points[i + 1] - middle.y;
    out[i + 2] = points[i + 2] - middle.z;
  }
  return new THREE.BufferAttribute(out, 3);
}

const scene = new THREE.Scene();
scene.background = new THREE.Color(0xf4f6f8);
const camera = new THREE.PerspectiveCamera(35, 1, radius / 200, radius * 200);
camera.up.set(0, 0, 1);
scene.add(new THREE.HemisphereLight(0xffffff, 0x9098a8, 1.7));
const light = new THREE.DirectionalLight(0xffffff, 1.3);
light.position.set(0.4, -0.3, 1);
camera.add(light);
scene.add(camera);

const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
renderer.setPixelRatio(window.devicePixelRatio);
document.getElementById("view").appendChild(renderer.domElement);
const controls = new OrbitControls(camera, renderer.domElement);

const faces = new THREE.Group();
const edges = new THREE.Group();
const drawings = new THREE.Group();
scene.add(faces, edges, drawings);

for (const face of data.faces) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute("position", positions(face.points));
  geometry.setIndex(face.triangles);
  geometry.computeVertexNormals();
  const material = new THREE.MeshLambertMaterial({
    color: kFace,
    side: THREE.DoubleSide,
    polygonOffset: true,
    polygonOffsetFactor: 1,
    polygonOffsetUnits: 1,
  });
  const mesh = new THREE.Mesh(geometry, material);
  mesh.userData = { item: face, kind: "face" };
  faces.add(mesh);
}

for (const edge of data.edges) {
  if (edge.points.length < 6) continue;
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute("position", positions(edge.points));
  const line = new THREE.Line(geometry, new THREE.LineBasicMaterial({ color: kEdge }));
  line.userData = { item: edge, kind: "edge" };
  edges.add(line);
}

for (const polyline of data.polylines) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute("position", positions(polyline.points));
  const colour = new THREE.Color(polyline.colour);
  drawings.add(new THREE.Line(geometry, new THREE.LineBasicMaterial({ color: colour })));
  drawings.add(new THREE.Points(geometry, new THREE.PointsMaterial({ color: colour, size: 4, sizeAttenuation: false })));
}

// The panel: what is highlighted and drawn, and the faces left out.
function swatchLine(list, colour, text) {
  const li = document.createElement("li");
  const swatch = document.createElement("span");
  swatch.className = "swatch";
  swatch.style.background = colour;
  li.append(swatch, text);
  list.append(li);
}
const highlightList = document.getElementById("highlights");
for (const h of data.highlights) swatchLine(highlightList, h.colour, h.item);
if (!data.highlights.length) highlightList.textContent = "nothing";
const drawingList = document.getElementById("drawings");
data.polylines.forEach((p, i) => swatchLine(drawingList, p.colour, `polyline ${i + 1}: ${p.points.length / 3} points`));
if (!data.polylines.length) drawingList.textContent = "nothing";
if (data.unmeshed.length) {
  const missing = document.getElementById("missing");
  missing.hidden = false;
  missing.textContent = `Not shown (the model has no mesh for them): ${data.unmeshed.join(", ")}`;
}

// Colours: an item's highlight when highlights are shown, the hovered
// item's own tint, else the plain face or edge colour.
const show = { highlights: true };
let hovered = null;
function paint() {
  for (const mesh of faces.children) {
    const colour = show.highlights && mesh.userData.item.colour;
    mesh.material.color.set(colour || kFace);
    mesh.material.emissive.set(mesh === hovered ? kHover : 0x000000);
  }
  for (const line of edges.children) {
    const colour = show.highlights && line.userData.item.colour;
    line.material.color.set(line === hovered ? kHover : colour || kEdge);
  }
}

function render() {
  renderer.render(scene, camera);
}

// The part is shown in the middle of what the panel leaves free.
function resize() {
  const [width, height] = [window.innerWidth, Math.max(window.innerHeight, 1)];
  renderer.setSize(width, height);
  camera.aspect = width / height;
  const panel = document.getElementById("panel").getBoundingClientRect();
  const shift = panel.right < width / 2 ? panel.right / 2 : 0;
  camera.setViewOffset(width, height, -shift, 0, width, height);
  camera.updateProjectionMatrix();
  render();
}

function toggle(id, apply) {
  document.getElementById(id).addEventListener("change", (event) => {
    apply(event.target.checked);
    paint();
    render();
  });
}
toggle("show-highlights", (on) => (show.highlights = on));
toggle("show-drawings", (on) => (drawings.visible = on));
toggle("show-edges", (on) => (edges.visible = on));

// What is under a point of the window: the nearest face, or an edge
// that lies on it or in front of it.
const raycaster = new THREE.Raycaster();
raycaster.params.Line.threshold = radius * 0.008;
function itemAt(x, y) {
  const rect = renderer.domElement.getBoundingClientRect();
  const pointer = new THREE.Vector2(((x - rect.left) / rect.width) * 2 - 1, -((y - rect.top) / rect.height) * 2 + 1);
  raycaster.setFromCamera(pointer, camera);
  const face = raycaster.intersectObjects(faces.children, false)[0];
  const edge = edges.visible ? raycaster.intersectObjects(edges.children, false)[0] : undefined;
  if (edge && (!face || edge.distance <= face.distance + radius * 0.01)) return edge.object;
  return face ? face.object : null;
}

const tip = document.getElementById("hover");
function hover(x, y) {
  const object = itemAt(x, y);
  if (object !== hovered) {
    hovered = object;
    paint();
    render();
  }
  if (!object) {
    tip.style.display = "none";
    tip.textContent = "";
    return;
  }
  const { name, label } = object.userData.item;
  tip.textContent = label ? `${name} (${label})` : name;
  tip.style.left = `${x + 14}px`;
  tip.style.top = `${y + 14}px`;
  tip.style.display = "block";
}
renderer.domElement.addEventListener("pointermove", (event) => hover(event.clientX, event.clientY));
renderer.domElement.addEventListener("pointerleave", () => hover(-1e6, -1e6));

// From the front, right and above, as the picture shows the model, far
// enough for the whole model to fit the window beside the panel.
function frame() {
  const panel = document.getElementById("panel").getBoundingClientRect();
  const free = Math.max(window.innerWidth - (panel.right < window.innerWidth / 2 ? panel.right : 0), 1);
  const half = THREE.MathUtils.degToRad(camera.fov / 2);
  const across = Math.atan((Math.tan(half) * free) / Math.max(window.innerHeight, 1));
  camera.position.set(0.6, -1.0, 0.9).normalize().multiplyScalar((radius * 1.05) / Math.sin(Math.min(half, across)));
  controls.update();
}

controls.addEventListener("change", render);
window.addEventListener("resize", resize);
paint();
frame();
resize();

// For the page's tests: a window point where the named face or edge is
// the item under the pointer (null when no part of it is), and the hover
// text.
function pointOf(name) {
  const object = [...faces.children, ...edges.children].find((o) => o.userData.item.name === name);
  if (!object) return null;
  const rect = renderer.domElement.getBoundingClientRect();
  const pos = object.geometry.getAttribute("position");
  const index = object.geometry.getIndex();
  // A face is tried at its triangles' middles, an edge at its segments'.
  const corners = index ? 3 : 2;
  const count = index ? index.count : pos.count - 1;
  for (let at = 0; at < count; at += index ? 3 : 1) {
    const c = new THREE.Vector3();
    for (let k = 0; k < corners; ++k) c.add(new THREE.Vector3().fromBufferAttribute(pos, index ? index.getX(at + k) : at + k));
    c.divideScalar(corners).project(camera);
    const x = rect.left + ((c.x + 1) / 2) * rect.width;
    const y = rect.top + ((1 - c.y) / 2) * rect.height;
    if (x > rect.left && x < rect.right && y > rect.top && y < rect.bottom && itemAt(x, y) === object) return { x, y };
  }
  return null;
}
window.tevPage = { pointOf, hoverText: () => tip.textContent, ready: true };
