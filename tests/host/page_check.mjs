// The host's 3D page in a real browser: headless Chromium, driven through
// its DevTools protocol over a pipe, loads the page a session wrote and
// checks that it loads without console errors, draws the part (its canvas
// is not blank), shows the highlights in their colour and takes them away
// when they are turned off, does the same with the drawings, and names the
// face or edge under the pointer.
//
//   node page_check.mjs CHROMIUM PAGE.html [--screenshot FILE.png]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [chromium, page, flag, screenshot] = process.argv.slice(2);
if (!chromium || !page || (flag && flag !== "--screenshot") || (flag && !screenshot)) {
  console.error("usage: node page_check.mjs CHROMIUM PAGE.html [--screenshot FILE.png]");
  process.exit(64);
}

const profile = mkdtempSync(join(tmpdir(), "page-check-"));
const browser = spawn(
  chromium,
  [
    "--headless=new",
    "--no-sandbox",
    "--remote-debugging-pipe",
    `--user-data-dir=${profile}`,
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-extensions",
    "--window-size=1000,700",
    "about:blank",
  ],
  { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] },
);
let browserLog = "";
browser.stderr.on("data", (chunk) => (browserLog += chunk));

// The protocol: JSON messages ended by a NUL byte, written to the
// browser's fd 3 and read from its fd 4.
const toBrowser = browser.stdio[3];
const fromBrowser = browser.stdio[4];
let nextId = 1;
const waiting = new Map();
const listeners = [];
let pending = Buffer.alloc(0);
fromBrowser.on("data", (chunk) => {
  pending = Buffer.concat([pending, chunk]);
  for (let end = pending.indexOf(0); end >= 0; end = pending.indexOf(0)) {
    const message = JSON.parse(pending.subarray(0, end).toString("utf8"));
    pending = pending.subarray(end + 1);
    if (message.id && waiting.has(message.id)) {
      const { resolve: ok, reject } = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.error) reject(new Error(`${message.error.message} (${message.error.code})`));
      else ok(message.result);
    } else if (message.method) {
      for (const listen of listeners) listen(message);
    }
  }
});
function send(method, params = {}, sessionId = undefined) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + "\0");
  return new Promise((ok, reject) => waiting.set(id, { resolve: ok, reject }));
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

async function main() {
  const { targetId } = await send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
  const call = (method, params) => send(method, params, sessionId);

  const errors = [];
  let loaded = false;
  listeners.push((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === "Runtime.exceptionThrown")
      errors.push(`exception: ${m.params.exceptionDetails.exception?.description ?? m.params.exceptionDetails.text}`);
    if (m.method === "Runtime.consoleAPICalled" && (m.params.type === "error" || m.params.type === "assert"))
      errors.push(`console.${m.params.type}: ${m.params.args.map((a) => a.value ?? a.description).join(" ")}`);
    if (m.method === "Log.entryAdded" && m.params.entry.level === "error")
      errors.push(`log: ${m.params.entry.text} ${m.params.entry.url ?? ""}`);
    if (m.method === "Page.loadEventFired") loaded = true;
  });
  await call("Runtime.enable");
  await call("Log.enable");
  await call("Page.enable");
  await call("Emulation.setDeviceMetricsOverride", { width: 1000, height: 700, deviceScaleFactor: 1, mobile: false });
  await call("Page.navigate", { url: pathToFileURL(resolve(page)).href });

  const evaluate = async (expression) => {
    const { result, exceptionDetails } = await call("Runtime.evaluate", {
      expression,
      returnByValue: true,
      awaitPromise: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description}`);
    return result.value;
  };
  // The page is ready when its script has run; it gets as long as a
  // slow machine needs, and the test fails only when it never is.
  let ready = false;
  for (let tries = 0; tries < 600 && !ready; ++tries) {
    ready = loaded && (await evaluate("Boolean(window.tevPage && window.tevPage.ready)"));
    if (!ready) await pause(100);
  }
  check(ready, "the page loads and its script runs");
  if (!ready) return;
  // Two frames, so that what the page drew is on its canvas.
  await evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))");

  // Pixels of the canvas by kind: not the background, the highlight's
  // orange, the drawing's teal.
  const census = () =>
    evaluate(`(() => {
      const canvas = document.querySelector("#view canvas");
      const copy = document.createElement("canvas");
      copy.width = canvas.width;
      copy.height = canvas.height;
      const g = copy.getContext("2d");
      g.drawImage(canvas, 0, 0);
      const px = g.getImageData(0, 0, copy.width, copy.height).data;
      let drawn = 0, orange = 0, teal = 0;
      for (let i = 0; i < px.length; i += 4) {
        const [r, gr, b] = [px[i], px[i + 1], px[i + 2]];
        if (Math.abs(r - 244) + Math.abs(gr - 246) + Math.abs(b - 248) > 24) ++drawn;
        if (r > gr + 60 && gr > b + 30) ++orange;
        if (b > r + 60 && gr > r + 50) ++teal;
      }
      return { all: px.length / 4, drawn, orange, teal };
    })()`);
  const shown = await census();
  check(shown.drawn > shown.all * 0.05, `the canvas shows the part (${shown.drawn} of ${shown.all} pixels drawn)`);
  check(shown.orange > 500, `the highlights show in their colour (${shown.orange} pixels)`);
  check(shown.teal > 20, `the drawings show in their colour (${shown.teal} pixels)`);

  const flip = (id) => evaluate(`document.getElementById("${id}").click()`);
  await flip("show-highlights");
  const plain = await census();
  check(plain.orange < shown.orange / 50, `highlights turned off leave no highlight colour (${plain.orange} pixels)`);
  await flip("show-highlights");
  await flip("show-drawings");
  const undrawn = await census();
  check(undrawn.teal < shown.teal / 10, `drawings turned off leave no drawing colour (${undrawn.teal} pixels)`);
  await flip("show-drawings");

  // The pointer over faces and edges, then off the part.
  const hoverAt = async (x, y) => {
    await call("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
    return evaluate("window.tevPage.hoverText()");
  };
  for (const [face, expected] of [
    ["S1", "S1 (top face)"],
    ["S3", "S3 (front side)"],
    ["E1", "E1 (top front)"],
    ["E22", "E22 (hole rim top)"],
  ]) {
    const at = await evaluate(`window.tevPage.pointOf("${face}")`);
    check(at !== null, `${face} is in view somewhere`);
    if (at) check((await hoverAt(at.x, at.y)) === expected, `pointing at ${face} names it "${expected}"`);
  }
  check((await hoverAt(995, 695)) === "", "pointing at the background names nothing");

  if (screenshot) {
    const at = await evaluate('window.tevPage.pointOf("S10")');
    if (at) await hoverAt(at.x, at.y);
    const { data } = await call("Page.captureScreenshot", { format: "png" });
    writeFileSync(screenshot, Buffer.from(data, "base64"));
  }
  check(errors.length === 0, `no console errors${errors.length ? ":\n  " + errors.join("\n  ") : ""}`);
}

let status = 0;
try {
  await main();
  if (failures.length) status = 1;
} catch (error) {
  console.error(`page_check: ${error.message}`);
  if (browserLog) console.error(browserLog.slice(-2000));
  status = 1;
} finally {
  browser.kill();
  await new Promise((done) => (browser.exitCode !== null ? done() : browser.once("exit", done)));
  rmSync(profile, { recursive: true, force: true });
}
process.exit(status);
