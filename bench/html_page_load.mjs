// How the HTML export of a contact with many messages behaves in a browser:
// opening its longest page, scrolling it from top to bottom, and a search
// of the contact from it, in Debian's chromium (headless) through puppeteer-core
// from tests/browser. Run by scripts/bench-html, which makes the export.
//   node bench/html_page_load.mjs EXPORT_DIR CONTACT
// Prints one line per figure; exits 1 when one misses its limit.
import { createRequire } from 'node:module';
import { readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('../tests/browser/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const [exportDir, contact] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const limits = { open: 1500, frame: 250, search: 3000 };

// The contact's longest page by bytes.
const pages = readdirSync(path.join(exportDir, 'contacts'))
  .filter((f) => f.startsWith(contact + '-'))
  .map((f) => ({ f, size: statSync(path.join(exportDir, 'contacts', f)).size }))
  .sort((a, b) => b.size - a.size);
const longest = pages[0];

const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, args: ['--no-sandbox', '--disable-gpu'],
});
const page = await browser.newPage();
await page.setViewport({ width: 1100, height: 800 });
const url = pathToFileURL(path.join(exportDir, 'contacts', longest.f)).href;
const started = Date.now();
await page.goto(url, { waitUntil: 'load' });
// Until the first frame after load is painted.
await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
const open = Date.now() - started;
const messages = await page.$$eval('.m', (m) => m.length);

// Scrolls a screen at a time to the end, timing every frame.
const scroll = await page.evaluate(async () => {
  const frames = [];
  let last = performance.now();
  const step = innerHeight * 0.9;
  while (scrollY + innerHeight < document.documentElement.scrollHeight - 2) {
    scrollBy(0, step);
    await new Promise((r) => requestAnimationFrame(r));
    const now = performance.now();
    frames.push(now - last);
    last = now;
  }
  frames.sort((a, b) => a - b);
  return { steps: frames.length, worst: frames[frames.length - 1] || 0,
           median: frames[frames.length >> 1] || 0 };
});

// A search of the contact from its longest page, until the hits show.
const t0 = Date.now();
await page.goto(url + '?q=documents', { waitUntil: 'load' });
await page.waitForFunction(() => {
  const s = document.querySelector('#results .summary');
  return s && !s.textContent.startsWith('Searching');
}, { timeout: 60000 });
const search = Date.now() - t0;
const found = await page.$eval('#results .summary', (s) => s.textContent);
await browser.close();

const rows = [
  ['open the longest page (' + longest.f + ', ' + messages + ' messages, ' +
   (longest.size / 1e6).toFixed(1) + ' MB) until painted', open, limits.open],
  ['scroll it to the end (' + scroll.steps + ' screens): worst frame (median ' +
   scroll.median.toFixed(0) + ' ms)', Math.round(scroll.worst), limits.frame],
  ['search the contact (' + pages.length + ' pages) until its hits show ("' + found + '")', search, limits.search],
];
let missed = 0;
for (const [what, ms, limit] of rows) {
  const ok = ms <= limit;
  if (!ok) ++missed;
  console.log(what.padEnd(100) + String(ms).padStart(6) + ' ms  <= ' + limit + ' ms  ' + (ok ? 'met' : 'MISSED'));
}
process.exit(missed ? 1 : 0);
