// Times the web edition against the native ostrelo-batch on the horse
// silhouette bench/compare_peers makes (needs Debian's python3-skimage):
// every method at 1024 and 2048, medians of `--runs`; and the time from
// opening a lesson link to the end of its run. Figures for
// docs/performance.md, printed as a Markdown table.
//
//   node web/tests/measure.mjs [--runs 3] [--sizes 1024,2048]
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";

import { launch } from "./browser.mjs";
import { serve } from "./server.mjs";

const ROOT = resolve(import.meta.dirname, "..", "..");
const SITE = resolve(process.env.OSTRELO_SITE || join(ROOT, "build-web", "site"));
const BATCH = resolve(process.env.OSTRELO_BATCH || join(ROOT, "build", "bin", "ostrelo-batch"));
const METHODS = ["stentiford", "zhang-suen", "axis-cityblock", "axis-chessboard", "axis-euclidean"];
const { values } = parseArgs({ options: { runs: { type: "string", default: "3" }, sizes: { type: "string", default: "1024,2048" } } });
const runs = Number(values.runs);
const sizes = values.sizes.split(",").map(Number);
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

const fixtures = mkdtempSync(join(tmpdir(), "ostrelo-measure-"));
const server = await serve(SITE, fixtures);
const browser = await launch();
try {
  console.log("| N | Method | Native | WebAssembly | Ratio | Link to end |");
  console.log("|---|---|---|---|---|---|");
  for (const size of sizes) {
    const picture = join(fixtures, `horse-${size}.bmp`);
    writeHorse(size, picture);
    for (const method of METHODS) {
      const native = nativeSeconds(method, picture, join(fixtures, "out.bmp"));
      const web = [];
      for (let i = 0; i < runs; i += 1) {
        web.push(await webTimes(browser, `${server.origin}/index.html?picture=/fixtures/horse-${size}.bmp&method=${method}&threshold=1&run=end`));
      }
      const run = median(web.map((w) => w.run));
      const link = median(web.map((w) => w.link));
      console.log(`| ${size} | ${method} | ${native.toFixed(1)} ms | ${run.toFixed(1)} ms | ${(run / native).toFixed(2)} | ${link.toFixed(0)} ms |`);
    }
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(fixtures, { recursive: true, force: true });
}
