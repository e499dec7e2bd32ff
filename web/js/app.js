// The page: controls, view, inspector and lesson links over the engine.
import { loadEngine, LOAD_OK, LOAD_TOO_LARGE } from "./engine.js";
import { PAGE_TEXTS, ENGINE_TEXTS } from "./texts.js";
import { greyLevels, isEightBitBmp, bmpSize } from "./pictures.js";

const $ = (id) => document.getElementById(id);
const ZOOMS = [25, 50, 100, 200, 400, 600, 800];
const STEP_BUDGET_MS = 20;

const page = {
  engine: null,
  methods: [],          // the engine's table: {id, batch, name}
  lang: "es",
  pictureName: "",
  pictureUrl: null,     // set when the picture came from an address
  fromBmp: true,
  thresholdIsOtsu: false,
  goal: null,           // a lesson's run: {end: true} or {frame: K}
  shownVersion: -1,
  inspected: null,      // {x, y} of the inspector's pixel
  message: null,        // a status text that holds until the state changes
  messageState: null,
  lastState: null,
  exporting: false,     // an animation is being encoded
};

// ---- texts ----

function chooseLanguage() {
  const asked = new URLSearchParams(location.search).get("lang");
  if (asked === "es" || asked === "en") return asked;
  const kept = localStorage.getItem("ostrelo.lang");
  return kept === "en" ? "en" : "es";
}

function t(key, ...args) {
  const entry = PAGE_TEXTS[key];
  let text = entry ? entry[page.lang] : key;
  args.forEach((arg, i) => { text = text.replaceAll(`%${i + 1}`, String(arg)); });
  return text;
}

// A text the engine gave in Spanish, in the page's language.
function engineText(spanish) {
  return page.lang === "en" && ENGINE_TEXTS[spanish] ? ENGINE_TEXTS[spanish] : spanish;
}

function applyTexts() {
  document.documentElement.lang = page.lang;
  $("language").value = page.lang;
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = t(element.dataset.text);
  for (const element of document.querySelectorAll("[data-title]")) element.title = t(element.dataset.title);
  for (const element of document.querySelectorAll("[data-label]")) element.setAttribute("aria-label", t(element.dataset.label));
  for (const button of document.querySelectorAll("button[data-key]")) {
    button.title = `${button.textContent} (${button.dataset.key})`;
    button.setAttribute("aria-keyshortcuts", button.dataset.key);
  }
  fillMethods();
  for (const link of document.querySelectorAll("a[data-lesson]")) link.href = `?${link.dataset.lesson}&lang=${page.lang}`;
  page.lastState = null;  // the status line speaks the new language
  if (page.inspected) showInspector();
}

function fillMethods() {
  const method = $("method");
  const selected = method.value;
  method.replaceChildren(...page.methods.map((m) => {
    const option = new Option(engineText(m.name), String(m.id));
    option.dataset.batch = m.batch;
    return option;
  }));
  if (selected) method.value = selected;
}

const methodByBatchName = (name) => page.methods.find((m) => m.batch === name);
const methodById = (id) => page.methods.find((m) => m.id === id) || page.methods[0];

// ---- status ----

function say(text) {
  page.message = text;
  page.messageState = document.body.dataset.state;
  $("status").textContent = text;
}

function stateText(state) {
  const engine = page.engine;
  switch (state) {
    case "idle": return t("idle");
    case "loaded": return t(page.fromBmp ? "loadedBmp" : "loadedPicture");
    case "running": return t("running", engine.publishCount());
    case "paused": return engine.publishCount() === 0 ? t("started") : t("paused", engine.shownFrame());
    default: return t("finished");
  }
}

// ---- pictures ----

async function openBytes(bytes, name, url) {
  const engine = page.engine;
  say(t("loading", name));
  let result;
  let fromBmp = false;
  if (isEightBitBmp(bytes)) {
    fromBmp = true;
    const size = bmpSize(bytes);
    result = size.width * size.height > engine.maxPixels ? LOAD_TOO_LARGE : engine.loadBmp(bytes);
    if (result === LOAD_TOO_LARGE) return say(t("tooLarge", size.width, size.height, engine.maxPixels));
    if (result !== LOAD_OK) return say(t("notBmp8", name));
  } else {
    let bitmap;
    try {
      bitmap = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: "none", colorSpaceConversion: "none" });
    } catch {
      return say(t("undecodable", name));
    }
    if (bitmap.width * bitmap.height > engine.maxPixels) {
      return say(t("tooLarge", bitmap.width, bitmap.height, engine.maxPixels));
    }
    result = engine.loadGrey(greyLevels(bitmap), bitmap.width, bitmap.height);
    bitmap.close();
    if (result === LOAD_TOO_LARGE) return say(t("tooLarge", bitmap.width, bitmap.height, engine.maxPixels));
    if (result !== LOAD_OK) return say(t("undecodable", name));
  }
  page.pictureName = name;
  page.pictureUrl = url;
  page.fromBmp = fromBmp;
  page.inspected = null;
  placeInspectedMark();
  $("inspector-body").replaceChildren(hint());
  setThreshold(page.thresholdIsOtsu ? "otsu" : Number($("threshold").value));
  page.message = null;
  page.lastState = null;
  sizeCanvas();
}

async function openFile(file) {
  if (!file || !page.engine) return;
  if (!["idle", "loaded", "finished"].includes(page.engine.state())) return;
  openBytes(new Uint8Array(await file.arrayBuffer()), file.name, null);
}

// The bytes at `url`, or the reason they could not be had.
async function fetchPicture(url) {
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    return { bytes: new Uint8Array(await response.arrayBuffer()) };
  } catch (error) {
    return { error: error.message };
  }
}

// Opens a picture whose fetch may already be under way.
async function openAddress(url, fetching) {
  const name = decodeURIComponent(url.split("/").pop() || url);
  say(t("loading", name));
  const { bytes, error } = await fetching;
  if (error !== undefined) {
    say(t("fetchFailed", url, error));
    return false;
  }
  await openBytes(bytes, name, url);
  return page.engine.state() !== "idle";
}

function hint() {
  const p = document.createElement("p");
  p.dataset.text = "inspectorHint";
  p.textContent = t("inspectorHint");
  return p;
}

// ---- controls ----

function setThreshold(value) {
  const engine = page.engine;
  page.thresholdIsOtsu = value === "otsu";
  const level = page.thresholdIsOtsu ? engine.otsuThreshold() : Math.max(-255, Math.min(255, Math.trunc(value)));
  engine.setThreshold(level);
  $("threshold").value = String(engine.threshold());
  $("threshold-value").value = String(engine.threshold());
  $("auto").setAttribute("aria-pressed", String(page.thresholdIsOtsu));
}

function setZoom(percent) {
  $("zoom").value = String(percent);
  sizeCanvas();
}

function zoomBy(direction) {
  const at = ZOOMS.indexOf(Number($("zoom").value));
  setZoom(ZOOMS[Math.max(0, Math.min(ZOOMS.length - 1, at + direction))]);
}

function sizeCanvas() {
  const canvas = $("view");
  const engine = page.engine;
  const width = engine.width() || 1;
  const height = engine.height() || 1;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    page.shownVersion = -1;
  }
  const scale = Number($("zoom").value) / 100;
  canvas.style.width = `${width * scale}px`;
  canvas.style.height = `${height * scale}px`;
  placeInspectedMark();
}

// Outlines the inspector's pixel in the view.
function placeInspectedMark() {
  const mark = $("inspected");
  mark.hidden = !page.inspected;
  if (!page.inspected) return;
  const scale = Number($("zoom").value) / 100;
  Object.assign(mark.style, { left: `${page.inspected.x * scale}px`, top: `${page.inspected.y * scale}px`,
    width: `${scale}px`, height: `${scale}px` });
}

function command(name) {
  const engine = page.engine;
  if (!engine) return;
  page.goal = null;
  const state = engine.state();
  switch (name) {
    case "step": if (["loaded", "paused", "finished"].includes(state)) engine.step(); break;
    case "fastForward": engine.fastForward(); break;
    case "stop": engine.stop(); break;
    case "restart": engine.restart(); page.shownVersion = -1; break;
    case "stepBack": engine.stepBack(); break;
  }
  tick();
}

function runLink() {
  const params = new URLSearchParams();
  const engine = page.engine;
  if (page.pictureUrl) params.set("picture", page.pictureUrl);
  params.set("method", methodById(engine.method()).batch);
  params.set("threshold", page.thresholdIsOtsu ? "otsu" : String(engine.threshold()));
  const frames = engine.frameCount();
  if (frames > 0) {
    const shown = engine.shownFrame();
    const atEnd = engine.state() === "finished" && !engine.stopped() && shown === frames;
    params.set("run", atEnd ? "end" : String(shown));
  }
  params.set("lang", page.lang);
  return `${location.origin}${location.pathname}?${params}`;
}

async function copyLink() {
  const link = runLink();
  try {
    await navigator.clipboard.writeText(link);
  } catch {
    // The link still shows in the status line, to copy by hand.
  }
  say(t("linkCopied", link));
}

function savePicture() {
  const engine = page.engine;
  if (engine.state() === "idle") return;
  $("view").toBlob((blob) => download(blob, `${baseName()}-${engine.shownFrame()}.png`), "image/png");
}

function download(blob, name) {
  const link = document.createElement("a");
  link.download = name;
  link.href = URL.createObjectURL(blob);
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function baseName() {
  return `${page.pictureName.replace(/\.[^.]*$/, "") || "ostrelo"}-${methodById(page.engine.method()).batch}`;
}

function exportAnimation() {
  if (page.exporting || !page.engine.startAnimation()) return;
  page.exporting = true;
  say(t("exporting", 0, "…"));
}

// Follows an export under way; the GIF is saved when it is done.
function followExport() {
  if (!page.exporting) return;
  const progress = page.engine.animation();
  if (progress.state === "working") {
    say(t("exporting", progress.done, progress.total || "…"));
    return;
  }
  page.exporting = false;
  if (progress.state === "done") {
    const name = `${baseName()}.gif`;
    download(new Blob([page.engine.animationBytes()], { type: "image/gif" }), name);
    say(t("exported", name));
  } else {
    say(t("exportFailed", progress.error));
  }
}

// ---- inspector ----

function pixelOf(event) {
  const canvas = $("view");
  const rect = canvas.getBoundingClientRect();
  const x = Math.floor(((event.clientX - rect.left) / rect.width) * canvas.width);
  const y = Math.floor(((event.clientY - rect.top) / rect.height) * canvas.height);
  return { x, y };
}

function showInspector() {
  const { x, y } = page.inspected;
  const facts = page.engine.explain(x, y);
  const body = $("inspector-body");
  placeInspectedMark();
  if (!facts) return body.replaceChildren(hint());
  const parts = [];
  const heading = document.createElement("p");
  heading.textContent = t("pixelAt", facts.x, facts.y, facts.frame);
  parts.push(heading);
  const block = document.createElement("div");
  block.className = "block";
  block.setAttribute("aria-label", t("neighbours"));
  // The ring from N clockwise, laid out around the centre.
  const ring = facts.neighbours;
  const cells = [ring[7], ring[0], ring[1], ring[6], facts.value, ring[2], ring[5], ring[4], ring[3]];
  cells.forEach((value, i) => {
    const cell = document.createElement("span");
    cell.textContent = value === null ? "·" : String(value);
    if (i === 4) cell.className = "centre";
    block.append(cell);
  });
  parts.push(block);
  const table = document.createElement("table");
  const addRow = (name, value, holds) => {
    const row = table.insertRow();
    row.insertCell().textContent = name;
    const cell = row.insertCell();
    cell.textContent = value;
    if (holds !== undefined) cell.className = holds ? "holds" : "fails";
  };
  addRow(t("value"), String(facts.value));
  for (const test of facts.tests) {
    const value = typeof test.value === "boolean" ? t(test.value ? "yes" : "no") : String(test.value);
    addRow(engineText(test.name), value, test.holds);
  }
  if ("distance" in facts) {
    addRow(t("distance"), facts.distance === null ? "—" : String(facts.distance));
    addRow(t("nearest"), facts.nearest.map(([col, row]) => `(${col}, ${row})`).join(" "));
  }
  parts.push(table);
  const verdict = document.createElement("p");
  verdict.className = "verdict";
  verdict.textContent = engineText(facts.verdict);
  parts.push(verdict);
  body.replaceChildren(...parts);
}

// ---- the frame clock ----

function draw() {
  const engine = page.engine;
  const version = engine.version();
  if (version === page.shownVersion) return false;
  page.shownVersion = version;
  sizeCanvas();
  const rgba = engine.rgba();
  if (!rgba) return false;
  $("view").getContext("2d").putImageData(new ImageData(rgba, engine.width(), engine.height()), 0, 0);
  return true;
}

function pursueGoal(state) {
  const engine = page.engine;
  const goal = page.goal;
  if (!goal) return;
  if (state === "finished" || state === "idle") {
    page.goal = null;
  } else if (goal.end) {
    if (state === "loaded") engine.step();
    else if (state === "paused") engine.fastForward();
  } else if (engine.advanceToward(goal.frame, STEP_BUDGET_MS)) {
    page.goal = null;
  }
}

// A run to its end is followed between frames too: a medial axis pauses at
// the end of each stage, and each pause would otherwise wait for the next
// frame to go on, as would the page to show the end.
function followRunToEnd() {
  if (!page.goal?.end) return;
  const state = page.engine.state();
  if (state === "finished" || state === "idle") {
    tick();
    return;
  }
  pursueGoal(state);
  setTimeout(followRunToEnd, 1);
}

function updateControls(state) {
  const engine = page.engine;
  const frames = engine.frameCount();
  const shown = engine.shownFrame();
  const earlier = shown < frames;
  const between = state === "paused" || state === "finished";
  const enable = (id, on) => { $(id).disabled = !on; };
  enable("open", ["idle", "loaded", "finished"].includes(state));
  enable("method", ["idle", "loaded", "finished"].includes(state));
  enable("threshold", state === "loaded");
  enable("threshold-value", state === "loaded");
  enable("auto", state === "loaded");
  enable("step", state === "loaded" || state === "paused" || (state === "finished" && earlier));
  enable("fast-forward", state === "running" || state === "paused");
  enable("stop", state === "running" || state === "paused");
  enable("restart", state === "finished");
  enable("step-back", between && shown > 1);
  enable("save", state !== "idle");
  enable("copy-link", state !== "idle");
  enable("export", between && frames > 0 && !page.exporting);
  const timeline = $("timeline");
  enable("timeline", between && frames > 1);
  timeline.min = frames > 0 ? "1" : "0";
  timeline.max = String(frames);
  if (document.activeElement !== timeline || !between) timeline.value = String(shown);
  $("timeline-text").textContent = frames > 0 ? t("stepOf", shown, frames) : "";
}

function tick() {
  const engine = page.engine;
  let state = engine.state();
  pursueGoal(state);
  followExport();
  state = engine.state();
  const drawn = draw();
  if (document.body.dataset.state !== state) document.body.dataset.state = state;
  if (page.message && page.messageState !== state) page.message = null;
  if (!page.message) {
    const text = stateText(state);
    if ($("status").textContent !== text) $("status").textContent = text;
  }
  if (drawn && page.inspected && state !== "running") showInspector();
  updateControls(state);
  page.lastState = state;
}

function loop() {
  tick();
  requestAnimationFrame(loop);
}

// ---- wiring ----

function wire() {
  $("open").addEventListener("click", () => $("file").click());
  $("file").addEventListener("change", (event) => { openFile(event.target.files[0]); event.target.value = ""; });
  document.addEventListener("dragover", (event) => { event.preventDefault(); document.body.classList.add("dragging"); });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    document.body.classList.remove("dragging");
    openFile(event.dataTransfer.files[0]);
  });
  $("method").addEventListener("change", (event) => {
    if (!page.engine.selectMethod(Number(event.target.value))) event.target.value = String(page.engine.method());
  });
  $("threshold").addEventListener("input", (event) => setThreshold(Number(event.target.value)));
  $("threshold-value").addEventListener("change", (event) => setThreshold(Number(event.target.value) || 0));
  $("auto").addEventListener("click", () => setThreshold("otsu"));
  $("step").addEventListener("click", () => command("step"));
  $("fast-forward").addEventListener("click", () => command("fastForward"));
  $("stop").addEventListener("click", () => command("stop"));
  $("restart").addEventListener("click", () => command("restart"));
  $("step-back").addEventListener("click", () => command("stepBack"));
  $("zoom").addEventListener("change", sizeCanvas);
  $("save").addEventListener("click", savePicture);
  $("export").addEventListener("click", exportAnimation);
  $("copy-link").addEventListener("click", copyLink);
  $("timeline").addEventListener("input", (event) => page.engine.showFrame(Number(event.target.value)));
  $("language").addEventListener("change", (event) => {
    page.lang = event.target.value;
    localStorage.setItem("ostrelo.lang", page.lang);
    applyTexts();
  });
  $("view").addEventListener("click", (event) => {
    page.inspected = pixelOf(event);
    showInspector();
  });
  // The inspector from the keyboard: arrows move its pixel (Shift: by 10).
  $("viewport").addEventListener("keydown", (event) => {
    const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    const move = moves[event.key];
    const engine = page.engine;
    if (!move || !engine || engine.state() === "idle") return;
    event.preventDefault();
    const step = event.shiftKey ? 10 : 1;
    const from = page.inspected || { x: Math.floor(engine.width() / 2), y: Math.floor(engine.height() / 2) };
    page.inspected = { x: Math.max(0, Math.min(engine.width() - 1, from.x + move[0] * step)),
      y: Math.max(0, Math.min(engine.height() - 1, from.y + move[1] * step)) };
    showInspector();
  });
  document.addEventListener("keydown", (event) => {
    const keys = { F3: event.shiftKey ? "stepBack" : "step", F4: "fastForward", F10: "stop", F12: "restart" };
    if (keys[event.key]) {
      event.preventDefault();
      command(keys[event.key]);
    } else if ((event.key === "+" || event.key === "-") && !event.target.matches("input, select")) {
      event.preventDefault();
      zoomBy(event.key === "+" ? 1 : -1);
    } else if (event.key.toLowerCase() === "o" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      $("open").click();
    }
  });
}

// The lesson in the page's address, if any; its picture's fetch began with
// the engine's load.
async function openLesson(params, fetching) {
  const method = methodByBatchName(params.get("method") || "");
  if (method) {
    page.engine.selectMethod(method.id);
    $("method").value = String(method.id);
  }
  const threshold = params.get("threshold");
  if (threshold === "otsu") page.thresholdIsOtsu = true;
  else if (threshold !== null && /^-?\d+$/.test(threshold)) $("threshold").value = threshold;
  const picture = params.get("picture");
  if (!picture) return;
  setZoom(100);
  if (!(await openAddress(picture, fetching))) return;
  const run = params.get("run");
  if (run === "end") {
    page.goal = { end: true };
    followRunToEnd();
  } else if (run && /^\d+$/.test(run)) page.goal = { frame: Number(run) };
}

async function start() {
  page.lang = chooseLanguage();
  applyTexts();
  wire();
  const params = new URLSearchParams(location.search);
  const fetching = params.get("picture") ? fetchPicture(params.get("picture")) : null;
  try {
    page.engine = await loadEngine();
  } catch {
    $("status").textContent = t("noEngine");
    for (const control of document.querySelectorAll("button, select, input")) control.disabled = control.id !== "language";
    document.body.dataset.state = "idle";
    return;
  }
  page.methods = page.engine.methods();
  fillMethods();
  $("method").value = String(page.engine.method());
  await openLesson(params, fetching);
  loop();
}

start();
