// The web edition's tests, in Debian's chromium: the page's images against
// ostrelo-batch's, pixel for pixel, and the page's controls, states, texts,
// links and layout.
//
//   node --test web/tests/run_tests.mjs
// with OSTRELO_SITE (default build-web/site) and OSTRELO_BATCH (default
// build/bin/ostrelo-batch).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { launch, openPage, settle, text, viewDigest, waitForState } from "./browser.mjs";
import { blobInside, bmp, bmpToRgba, png, silhouette } from "./fixtures.mjs";
import { serve } from "./server.mjs";

const ROOT = resolve(import.meta.dirname, "..", "..");
const SITE = resolve(process.env.OSTRELO_SITE || join(ROOT, "build-web", "site"));
const BATCH = resolve(process.env.OSTRELO_BATCH || join(ROOT, "build", "bin", "ostrelo-batch"));
// Every method the page offers; the five described ones at least.
const DESCRIBED = ["stentiford", "axis-cityblock", "axis-chessboard", "axis-euclidean", "zhang-suen"];

let browser;
let server;
const methods = [];
let fixtures;

function digestOf(bmpFile) {
  const { width, height, rgba } = bmpToRgba(readFileSync(bmpFile));
  return { width, height, sha: createHash("sha256").update(rgba).digest("hex") };
}

// ostrelo-batch on a fixture, with every frame kept: the end and frame K.
function batchRun(picture, method, threshold, extra = []) {
  const dir = mkdtempSync(join(fixtures, `run-${method}-`));
  const out = join(dir, "end.bmp");
  const run = spawnSync(BATCH, ["--lang", "es", "--method", method, "--threshold", String(threshold),
    "--frames", join(dir, "frames"), ...extra, join(fixtures, picture), out], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  const frames = readdirSync(join(dir, "frames")).filter((name) => name.startsWith("frame-")).sort();
  return {
    end: digestOf(out),
    frameCount: frames.length,
    frame: (k) => digestOf(join(dir, "frames", frames[k - 1])),
    stdout: run.stdout,
  };
}

const lesson = (query) => `${server.origin}/index.html?${query}`;

before(async () => {
  fixtures = mkdtempSync(join(tmpdir(), "ostrelo-web-"));
  writeFileSync(join(fixtures, "blob.bmp"), silhouette(48, 40, (c, r) => blobInside(c, r)));
  // A colour palette: the threshold reads each entry's luminance.
  const palette = Array.from({ length: 256 }, (_, i) => [(i * 37) % 256, (i * 91) % 256, 255 - i]);
  writeFileSync(join(fixtures, "palette.bmp"), bmp(48, 40, palette, (c, r) => (blobInside(c, r) ? 3 * r + c : 250 - c)));
  writeFileSync(join(fixtures, "colour.png"),
    png(48, 40, (c, r) => (blobInside(c, r) ? [40 + c, 20 + r, 90] : [250, 240 - r, 200 + c])));
  // A header that claims more pixels than any reader takes.
  writeFileSync(join(fixtures, "huge.bmp"), bmp(4, 4, [], () => 0).fill(0, 54 + 1024));
  const huge = readFileSync(join(fixtures, "huge.bmp"));
  huge.writeInt32LE(9000, 18);
  huge.writeInt32LE(9000, 22);
  writeFileSync(join(fixtures, "huge.bmp"), huge);
  writeFileSync(join(fixtures, "garbage.png"), Buffer.from("not a picture at all"));
  // About 70,000 object cells.
  writeFileSync(join(fixtures, "wide-blob.bmp"), silhouette(480, 400, (c, r) => blobInside(c, r, 10)));
  writeFileSync(join(fixtures, "large.bmp"), silhouette(2048, 2048, (c, r) => blobInside(c, r, 40)));
  server = await serve(SITE, fixtures);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

describe("the page's images are the batch tool's", () => {
  test("the page offers every method of the table", async () => {
    const page = await openPage(browser, lesson(""));
    await page.waitForFunction(() => document.querySelectorAll("#method option").length > 0);
    const offered = await page.$$eval("#method option", (options) => options.map((o) => o.dataset.batch));
    for (const method of DESCRIBED) assert.ok(offered.includes(method), method);
    methods.push(...offered);
    await page.close();
  });

  test("every method: the end and frames 1, K and the last", async (context) => {
    for (const method of methods) await context.test(method, async () => {
      const batch = batchRun("blob.bmp", method, 1);
      const last = batch.frameCount;
      const page = await openPage(browser, lesson(`picture=/fixtures/blob.bmp&method=${method}&threshold=1&run=end`));
      await waitForState(page, "finished");
      await settle(page);
      assert.deepEqual(await viewDigest(page), batch.end, "the end");
      for (const k of [1, Math.ceil(last / 2), last]) {
        await page.goto(lesson(`picture=/fixtures/blob.bmp&method=${method}&threshold=1&run=${k}`));
        await page.waitForFunction((want) => document.getElementById("timeline-text").textContent.startsWith(`Paso ${want} `)
          && ["paused", "finished"].includes(document.body.dataset.state), { polling: "raf" }, k);
        await settle(page);
        assert.deepEqual(await viewDigest(page), batch.frame(k), `frame ${k} of ${last}`);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  });

  test("an 8-bit BMP keeps its own palette, and Auto is Otsu's threshold", async () => {
    const batch = batchRun("palette.bmp", "zhang-suen", "otsu");
    const page = await openPage(browser, lesson("picture=/fixtures/palette.bmp&method=zhang-suen&threshold=otsu&run=end"));
    await waitForState(page, "finished");
    await settle(page);
    assert.deepEqual(await viewDigest(page), batch.end);
    await page.close();
  });

  test("another format opened from the computer is grey, (B + 2G + R) / 4", async () => {
    const batch = batchRun("colour.png", "stentiford", 120);
    const page = await openPage(browser, lesson("method=stentiford"));
    const input = await page.$("#file");
    await input.uploadFile(join(fixtures, "colour.png"));
    await waitForState(page, "loaded");
    await page.$eval("#threshold-value", (box) => { box.value = "120"; box.dispatchEvent(new Event("change")); });
    assert.equal(await text(page, "#status"), "Imagen cargada.");
    await page.keyboard.press("F3");
    await waitForState(page, "paused");
    while ((await page.evaluate(() => document.body.dataset.state)) !== "finished") {
      await page.keyboard.press("F4");
      await waitForState(page, ["paused", "finished"]);
    }
    await settle(page);
    assert.deepEqual(await viewDigest(page), batch.end);
    await page.close();
  });
});

describe("the page", () => {
  test("the inspector gives the batch tool's --explain", async () => {
    for (const method of ["zhang-suen", "axis-euclidean"]) {
      const k = method === "zhang-suen" ? 2 : 40;
      const run = spawnSync(BATCH, ["--lang", "es", "--method", method, "--explain", `20,17,${k}`,
        join(fixtures, "blob.bmp"), join(fixtures, `explain-${method}.bmp`)], { encoding: "utf8" });
      assert.equal(run.status, 0, run.stderr);
      const expected = JSON.parse(run.stdout.trim().split("\n").pop());
      const page = await openPage(browser, lesson(`picture=/fixtures/blob.bmp&method=${method}&threshold=1&run=${k}`));
      await waitForState(page, "paused");
      await page.$eval("#zoom", (zoom) => { zoom.value = "800"; zoom.dispatchEvent(new Event("change")); });
      const box = await (await page.$("#view")).boundingBox();
      await page.mouse.click(box.x + 20.5 * 8, box.y + 17.5 * 8);
      assert.equal(await text(page, "#inspector-body p"), `Píxel 20, 17 · paso ${k}`);
      assert.equal(await text(page, "#inspector-body .verdict"), expected.verdict);
      const rows = await page.$$eval("#inspector-body td:first-child", (cells) => cells.map((cell) => cell.textContent));
      for (const check of expected.tests) assert.ok(rows.includes(check.name), check.name);
      await page.focus("#viewport");
      await page.keyboard.press("ArrowRight");
      assert.equal(await text(page, "#inspector-body p"), `Píxel 21, 17 · paso ${k}`);
      await page.close();
    }
  });

  // The animation's frames are rendered from the run's history; the larger
  // blob's medial axis keeps more changes than one of the history's storage
  // blocks holds in WebAssembly, so its frames cross from block to block.
  test("Exportar animación writes the batch tool's --animation GIF", async (context) => {
    for (const [picture, method] of [["blob", "zhang-suen"], ["wide-blob", "axis-chessboard"]]) {
      await context.test(`${picture}, ${method}`, async () => {
        const gif = join(fixtures, `${picture}-${method}.gif`);
        const run = spawnSync(BATCH, ["--method", method, "--animation", gif, join(fixtures, `${picture}.bmp`),
          join(fixtures, "animation-end.bmp")], { encoding: "utf8" });
        assert.equal(run.status, 0, run.stderr);
        const page = await openPage(browser, lesson(`picture=/fixtures/${picture}.bmp&method=${method}&threshold=1&run=end`));
        await waitForState(page, "finished");
        const downloads = mkdtempSync(join(fixtures, "downloads-"));
        const session = await page.createCDPSession();
        await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
        await page.click("#export");
        await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Animación exportada"));
        const saved = join(downloads, `${picture}-${method}.gif`);
        while (!existsSync(saved)) await new Promise((done) => setTimeout(done, 50));
        await new Promise((done) => setTimeout(done, 200));  // the download's last write
        assert.ok(readFileSync(saved).equals(readFileSync(gif)));
        await page.close();
      });
    }
  });

  test("states, keys, the timeline and Reiniciar", async () => {
    const page = await openPage(browser, lesson("picture=/fixtures/blob.bmp&method=zhang-suen"));
    await waitForState(page, "loaded");
    assert.equal(await page.$eval("#status", (s) => s.getAttribute("role")), "status");
    await page.keyboard.press("F3");
    await waitForState(page, "paused");
    assert.equal(await text(page, "#status"), "<< Algoritmo iniciado. >>");
    // The timeline counts a frame once the history holds it, a moment before
    // the image is written: the view is read once the run waits again.
    const pausedAt = (step) => page.waitForFunction((wanted) =>
      document.getElementById("timeline-text").textContent === wanted && document.body.dataset.state === "paused", {},
      step);
    await page.keyboard.press("F3");
    await pausedAt("Paso 1 de 1");
    await page.keyboard.press("F3");
    await pausedAt("Paso 2 de 2");
    const two = await viewDigest(page);
    await page.keyboard.down("Shift");
    await page.keyboard.press("F3");
    await page.keyboard.up("Shift");
    await page.waitForFunction(() => document.getElementById("timeline-text").textContent === "Paso 1 de 2");
    assert.notDeepEqual(await viewDigest(page), two);
    await page.keyboard.press("F3");  // the next frame again, the run stays where it is
    await page.waitForFunction(() => document.getElementById("timeline-text").textContent === "Paso 2 de 2");
    await settle(page);
    assert.deepEqual(await viewDigest(page), two);
    await page.keyboard.press("F10");
    await waitForState(page, "finished");
    assert.equal(await text(page, "#status"), "Algoritmo finalizado.");
    await page.keyboard.press("F12");
    await waitForState(page, "loaded");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("Copiar enlace gives the link of what is on screen", async () => {
    const page = await openPage(browser, lesson("picture=/fixtures/blob.bmp&method=stentiford&threshold=1&run=3"));
    await waitForState(page, "paused");
    await settle(page);
    const shown = await viewDigest(page);
    await page.click("#copy-link");
    // The status line names the link once the clipboard has answered.
    await page.waitForFunction(() => document.getElementById("status").textContent.includes("http"));
    const status = await text(page, "#status");
    const link = status.slice(status.indexOf("http"));
    const params = new URL(link).searchParams;
    assert.deepEqual(Object.fromEntries(params),
      { picture: "/fixtures/blob.bmp", method: "stentiford", threshold: "1", run: "3", lang: "es" });
    const again = await openPage(browser, link);
    await waitForState(again, "paused");
    await settle(again);
    assert.deepEqual(await viewDigest(again), shown);
    assert.equal(await again.$eval("#zoom", (zoom) => zoom.value), "100");
    await page.close();
    await again.close();
  });

  test("pictures it cannot take are refused in the status line", async () => {
    const cases = [
      ["huge.bmp", "La imagen es demasiado grande: 9000 × 9000 píxeles; Ostrelo abre imágenes de hasta 67108864 píxeles (8192 × 8192)."],
      ["garbage.png", "No se puede leer «garbage.png»: este navegador no lo reconoce como imagen."],
      ["missing.png", "No se puede traer la imagen de «/fixtures/missing.png»: 404 Not Found"],
    ];
    for (const [name, message] of cases) {
      const page = await openPage(browser, lesson(`picture=/fixtures/${name}`));
      await page.waitForFunction((want) => document.getElementById("status").textContent === want, {}, message);
      assert.equal(await page.evaluate(() => document.body.dataset.state), "idle");
      await page.close();
    }
  });

  test("English by lang=en, or chosen on the page and remembered", async () => {
    const page = await openPage(browser, lesson("lang=en"));
    assert.equal(await text(page, "#step"), "Step");
    assert.equal(await text(page, "#status"), "Select a picture to load.");
    await page.goto(lesson(""));
    assert.equal(await text(page, "#step"), "Paso");
    await page.select("#language", "en");
    assert.equal(await text(page, "#fast-forward"), "Fast forward");
    await page.reload();
    assert.equal(await text(page, "#stop"), "Stop");
    assert.match(await text(page, ".foot"), /free software under the BSD 3-Clause licence/);
    await page.select("#language", "es");
    await page.close();
  });

  for (const width of [360, 1920]) {
    test(`at ${width} px wide nothing overflows and every control is named`, async () => {
      const page = await openPage(browser, lesson("picture=/fixtures/blob.bmp"), width, 800);
      await waitForState(page, "loaded");
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
      const unnamed = await page.$$eval("button, select, input:not([type=file])", (controls) =>
        controls.filter((c) => !(c.textContent.trim() || c.getAttribute("aria-label") || c.labels?.length)).map((c) => c.id));
      assert.deepEqual(unnamed, []);
      await page.close();
    });
  }

  test("a 2048 x 2048 picture opens and runs, and Parar ends its run", async () => {
    const page = await openPage(browser, lesson("picture=/fixtures/large.bmp&method=axis-euclidean"));
    await waitForState(page, "loaded");
    await page.keyboard.press("F3");
    await waitForState(page, "paused");
    await page.keyboard.press("F4");
    await waitForState(page, "running");
    const answered = await page.evaluate(() => new Promise((done) => {
      const start = performance.now();
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "F10", bubbles: true }));
      const watch = () => (document.body.dataset.state === "finished" ? done(performance.now() - start) : requestAnimationFrame(watch));
      watch();
    }));
    console.log(`Parar on 2048 x 2048, axis-euclidean: finished shown after ${answered.toFixed(0)} ms`);
    assert.equal(await text(page, "#status"), "Algoritmo finalizado.");
    await page.close();
  });
});
