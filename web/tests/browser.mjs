// Debian's chromium, driven by puppeteer-core, and what the tests ask of a page.
import puppeteer from "puppeteer-core";

export const CHROMIUM = process.env.OSTRELO_CHROMIUM || "/usr/bin/chromium";

export function launch() {
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"] });
}

export async function openPage(browser, url, width = 1280, height = 900) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => document.getElementById("status").textContent !== "");
  return page;
}

export const waitForState = (page, states, timeout = 60000) =>
  page.waitForFunction((wanted) => wanted.includes(document.body.dataset.state), { timeout, polling: "raf" },
    [].concat(states));

// Waits until the page has painted the engine's latest image.
export const settle = (page) => page.evaluate(() => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(done))));

// The SHA-256 of the view's pixels, with its size.
export const viewDigest = (page) => page.evaluate(async () => {
  const canvas = document.getElementById("view");
  const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", pixels));
  return { width: canvas.width, height: canvas.height, sha: Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("") };
});

export const text = (page, selector) => page.$eval(selector, (element) => element.textContent);
