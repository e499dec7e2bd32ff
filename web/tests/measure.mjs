// Times the web edition against the native ostrelo-batch on the horse
// silhouette bench/compare_peers makes (needs Debian's python3-skimage),
// medians of `--runs`, in two tables for docs/performance.md (Markdown):
//   - engine: the engine alone on a bare page (no drawing, no page script),
//     every method of the method table, timed from the first Step to the
//     end as `--stats` times the native run;
//   - page: the whole page from a lesson link, the run's time and the time
//     from opening the link to the end of its run.
//
//   node web/tests/measure.mjs [--runs 3] [--sizes 1024,2048] [--tables engine,page]
//                              [--methods zhang-suen,axis-euclidean]
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";

import { launch } from "./browser.mjs";
import { serve } from "./server.mjs";

const ROOT = resolve(import.meta.dirname, "..", "..");
const SITE = resolve(process.env.OSTRELO_SITE || join(ROOT, "build-web", "site"));
const BATCH = resolve(process.env.OSTRELO_BATCH || join(ROOT, "build", "bin", "ostrelo-batch"));
const METHODS = ["stentiford", "zhang-suen", "axis-cityblock", "axis-chessboard", "axis-euclidean"];
const { values } = parseArgs({ options: { runs: { type: "string", default: "3" }, sizes: { type: "string", default: "1024,2048" },
  tables: { type: "string", default: "engine,page" }, methods: { type: "string", default: "" } } });
const runs = Number(values.runs);
const sizes = values.sizes.split(",").map(Number);
const tables = values.tables.split(",");
// Batch names; all when empty (the page table's own list otherwise).
const onlyMethods = values.methods.split(",").filter(Boolean);
const chosen = (batch) => onlyMethods.length === 0 || onlyMethods.includes(batch);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

function writeHorse(size, path) {
  const script = `
import runpy
peers = runpy.run_path("${join(ROOT, "bench", "compare_peers")}")
peers["write_bmp"](peers["horse"](${size}), "${path}")
`;
  const made = spawnSync("/usr/bin/python3", ["-c", script], { encoding: "utf8" });
  if (made.status !== 0) throw new Error(made.stderr);
}

function nativeSeconds(method, picture, out) {
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    const run = spawnSync(BATCH, ["--stats", "--method", method, picture, out], { encoding: "utf8" });
    if (run.status !== 0) throw new Error(run.stderr);
    times.push(JSON.parse(run.stdout.trim().split("\n").pop()).seconds * 1000);
  }
  return median(times);
}

// Opens the lesson link and notes when each state begins, in ms from the
// navigation's start: the run is from its first pause or step to the end.
async function webTimes(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.stateTimes = [];
    new MutationObserver(() => window.stateTimes.push([document.body.dataset.state, performance.now()]))
      .observe(document, { attributes: true, subtree: true, attributeFilter: ["data-state"] });
  });
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === "finished", { timeout: 600000, polling: 100 });
  const times = await page.evaluate(() => window.stateTimes);
  await page.close();
  const started = times.find(([state]) => state === "paused" || state === "running")[1];
  const finished = times.find(([state]) => state === "finished")[1];
  return { run: finished - started, link: finished };
}

// The engine without the page: engine.js alone, on a page of its own served
// like the site. The run keeps every frame, as on the page; the state is
// polled every quarter millisecond, the page's thread asleep in between
// (a timed Atomics.waitAsync, which no timer clamping reaches), as the native
// program's main thread sleeps on its condition variable. Fast forward is
// given again at every pause, as ostrelo-batch does; the time runs from the
// first Step to the end.
const BARE_PAGE = '<!doctype html><meta charset="utf-8"><title>engine</title><script src="/engine.js"></script>';

// The method table, as the engine gives it: id and batch name.
async function tableMethods(browser, origin) {
  const page = await browser.newPage();
  await page.goto(`${origin}/fixtures/engine-alone.html`);
  const methods = await page.evaluate(async () => {
    const engine = await globalThis.createOstreloEngine();
    return JSON.parse(engine.UTF8ToString(engine._ostrelo_methods()));
  });
  await page.close();
  return methods;
}

// One fresh engine, `runs` + 1 runs of the method on the picture: the first
// meets the browser's baseline code and an engine memory still to grow (what
// a visitor's first run meets); the others, optimised code and memory grown.
async function engineRuns(browser, origin, picture, method) {
  const page = await browser.newPage();
  await page.goto(`${origin}/fixtures/engine-alone.html`);
  const result = await page.evaluate(async (url, id, count) => {
    const PAUSED = 3;
    const FINISHED = 4;
    const POLL_MS = 0.25;
    const engine = await globalThis.createOstreloEngine();
    const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
    const pointer = engine._ostrelo_alloc(bytes.length);
    engine.heapBytes().set(bytes, pointer);
    const loaded = engine._ostrelo_load_bmp(pointer, bytes.length);
    engine._ostrelo_free(pointer);
    if (loaded !== 0) return { error: "the picture was refused" };
    // Waiting by message-loop turns kept the page's thread busy all the run:
    // on two shared cores the run then took a fifth to four fifths longer.
    const never = new Int32Array(new SharedArrayBuffer(4));
    const nap = () => Atomics.waitAsync(never, 0, 0, POLL_MS).value;
    const times = [];
    const publishes = [];
    for (let i = 0; i < count; i += 1) {
      // Thresholding again forgets the run before: the next Step starts afresh.
      if (engine._ostrelo_set_threshold(1) !== 1 || engine._ostrelo_select_method(id) !== 1) {
        return { error: "the threshold or the method was refused" };
      }
      const start = performance.now();
      engine._ostrelo_step();
      for (;; await nap()) {
        const state = engine._ostrelo_state();
        if (state === FINISHED) break;
        if (state === PAUSED) engine._ostrelo_fast_forward();
      }
      times.push(performance.now() - start);
      publishes.push(engine._ostrelo_publish_count());
    }
    return { times, publishes };
  }, picture, method.id, runs + 1);
  await page.close();
  if (result.error) throw new Error(`${method.batch}: ${result.error}`);
  if (new Set(result.publishes).size !== 1) throw new Error(`${method.batch}: runs differ: ${result.publishes}`);
  return { first: result.times[0], warm: median(result.times.slice(1)), publishes: result.publishes[0] };
}

async function engineTable(browser, origin, fixtures) {
  console.log("| N | Method | Native (--stats) | Engine, warm | Ratio | Engine, first run | Publishes |");
  console.log("|---|---|---|---|---|---|---|");
  for (const size of sizes) {
    const picture = join(fixtures, `horse-${size}.bmp`);
    const url = `/fixtures/horse-${size}.bmp`;
    for (const method of (await tableMethods(browser, origin)).filter((m) => chosen(m.batch))) {
      const native = nativeSeconds(method.batch, picture, join(fixtures, "out.bmp"));
      const web = await engineRuns(browser, origin, url, method);
      console.log(`| ${size} | ${method.batch} | ${native.toFixed(1)} ms | ${web.warm.toFixed(1)} ms | ` +
        `${(web.warm / native).toFixed(2)} | ${web.first.toFixed(1)} ms | ${web.publishes} |`);
    }
  }
}

async function pageTable(browser, origin, fixtures) {
  console.log("| N | Method | Native | WebAssembly | Ratio | Link to end |");
  console.log("|---|---|---|---|---|---|");
  for (const size of sizes) {
    const picture = join(fixtures, `horse-${size}.bmp`);
    for (const method of METHODS.filter(chosen)) {
      const native = nativeSeconds(method, picture, join(fixtures, "out.bmp"));
      const web = [];
      for (let i = 0; i < runs; i += 1) {
        web.push(await webTimes(browser, `${origin}/index.html?picture=/fixtures/horse-${size}.bmp&method=${method}&threshold=1&run=end`));
      }
      const run = median(web.map((w) => w.run));
      const link = median(web.map((w) => w.link));
      console.log(`| ${size} | ${method} | ${native.toFixed(1)} ms | ${run.toFixed(1)} ms | ${(run / native).toFixed(2)} | ${link.toFixed(0)} ms |`);
    }
  }
}

const fixtures = mkdtempSync(join(tmpdir(), "ostrelo-measure-"));
const server = await serve(SITE, fixtures);
const browser = await launch();
writeFileSync(join(fixtures, "engine-alone.html"), BARE_PAGE);
try {
  for (const size of sizes) writeHorse(size, join(fixtures, `horse-${size}.bmp`));
  if (tables.includes("engine")) await engineTable(browser, server.origin, fixtures);
  if (tables.includes("engine") && tables.includes("page")) console.log("");
  if (tables.includes("page")) await pageTable(browser, server.origin, fixtures);
} finally {
  await browser.close();
  await server.close();
  rmSync(fixtures, { recursive: true, force: true });
}
