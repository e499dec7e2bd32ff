// The page's screenshots for docs/screenshots/: desktop and phone widths,
// Spanish and English, paused mid-run with the inspector on one pixel.
//
//   node web/tests/screenshots.mjs [OUT_DIR]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { launch, openPage, settle, waitForState } from "./browser.mjs";
import { serve } from "./server.mjs";

const ROOT = resolve(import.meta.dirname, "..", "..");
const SITE = resolve(process.env.OSTRELO_SITE || join(ROOT, "build-web", "site"));
const OUT = resolve(process.argv[2] || join(ROOT, "docs", "screenshots"));
const SHOTS = [
  { name: "web-desktop-es", width: 1920, height: 1080, lang: "es", zoom: "200" },
  { name: "web-desktop-en", width: 1920, height: 1080, lang: "en", zoom: "200" },
  { name: "web-phone-es", width: 360, height: 780, lang: "es", zoom: "100" },
  { name: "web-phone-en", width: 360, height: 780, lang: "en", zoom: "100" },
];

const empty = mkdtempSync(join(tmpdir(), "ostrelo-shots-"));
const server = await serve(SITE, empty);
const browser = await launch();
try {
  for (const shot of SHOTS) {
    const url = `${server.origin}/index.html?picture=lessons/ring.bmp&method=stentiford&threshold=1&run=9&lang=${shot.lang}`;
    const page = await openPage(browser, url, shot.width, shot.height);
    await waitForState(page, "paused");
    await page.$eval("#zoom", (zoom, value) => { zoom.value = value; zoom.dispatchEvent(new Event("change")); }, shot.zoom);
    const box = await (await page.$("#view")).boundingBox();
    const scale = box.width / 256;
    // The leftmost pixel marked red.
    const marked = await page.evaluate(() => {
      const data = document.getElementById("view").getContext("2d").getImageData(0, 0, 256, 256).data;
      for (let x = 0; x < 256; x += 1) {
        for (let y = 0; y < 256; y += 1) {
          const at = 4 * (y * 256 + x);
          if (data[at] > 200 && data[at + 1] < 60 && data[at + 2] < 60) return { x, y };
        }
      }
      return { x: 128, y: 128 };
    });
    await page.mouse.click(box.x + (marked.x + 0.5) * scale, box.y + (marked.y + 0.5) * scale);
    await settle(page);
    await page.screenshot({ path: join(OUT, `${shot.name}.png`), fullPage: shot.width < 600 });
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(empty, { recursive: true, force: true });
}
