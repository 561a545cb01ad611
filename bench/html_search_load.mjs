// How the search of a whole account's HTML export behaves in a browser,
// from file:// as a person opens it: the index page until painted, and
// from its search box the first results of a word that most pages hold,
// of one that few hold, of a prefix, and the next 200 of the common word.
// Debian's chromium (headless) through puppeteer-core from tests/browser.
// Run by scripts/bench-html --account, which makes the export.
//   node bench/html_search_load.mjs EXPORT_DIR
// Prints one line per figure; exits 1 when one misses its limit.
import { createRequire } from 'node:module';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('../tests/browser/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const [exportDir] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const limits = { index: 300, first: 1000, next: 1000 };

// The words to ask for, from the export's own word index: the one in the
// most pages and one in the fewest (a Latin one where there is, since the
// box gets it typed), each with its page count.
function pickWords() {
  const dir = path.join(exportDir, 'search', 'words');
  let common = null, rare = null;
  for (const f of readdirSync(dir)) {
    const text = readFileSync(path.join(dir, f), 'utf8');
    const parts = JSON.parse(text.slice(text.indexOf(',') + 1, text.lastIndexOf(')')));
    for (const [word, postings] of Object.entries(parts)) {
      if (!/^\p{L}{4,}$/u.test(word)) continue;
      const pages = postings.split(',').length / 2;
      if (!common || pages > common.pages) common = { word, pages };
      if (!rare || pages < rare.pages) rare = { word, pages };
    }
  }
  return { common, rare };
}

const { common, rare } = pickWords();
const pagesInAll = (() => {
  const m = readFileSync(path.join(exportDir, 'search', 'manifest.js'), 'utf8');
  return (m.match(/"search":/g) || []).length;
})();

const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, args: ['--no-sandbox', '--disable-gpu'],
});
const index = pathToFileURL(path.join(exportDir, 'index.html')).href;

async function openIndex() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 800 });
  const t0 = Date.now();
  await page.goto(index, { waitUntil: 'load' });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return { page, ms: Date.now() - t0 };
}

// From the press of the button until the first hit is on the screen.
async function firstResults(page, query) {
  await page.$eval('form.search input', (i, q) => { i.value = q; }, query);
  const t0 = Date.now();
  await page.click('form.search button');
  await page.waitForFunction(() => {
    const s = document.querySelector('#results .summary');
    return s && !s.textContent.startsWith('Searching');
  }, { timeout: 120000, polling: 'raf' });
  const ms = Date.now() - t0;
  return { ms, summary: await page.$eval('#results .summary', (s) => s.textContent) };
}

const rows = [];
// A cold start first (the system's file cache aside), then warm ones.
for (let run = 0; run < 3; ++run) {
  const { page, ms } = await openIndex();
  rows.push(['open the index page (' + pagesInAll + ' pages in the export) until painted, run ' + (run + 1), ms, limits.index]);
  await page.close();
}
for (const [what, query] of [
  ['"' + common.word + '" (in ' + common.pages + ' pages)', common.word],
  ['"' + rare.word + '" (in ' + rare.pages + ' pages)', rare.word],
  ['prefix "' + common.word.slice(0, 2) + '*"', common.word.slice(0, 2) + '*'],
]) {
  const { page } = await openIndex();
  const r = await firstResults(page, query);
  rows.push(['first results of ' + what + ' from the index page ("' + r.summary + '")', r.ms, limits.first]);
  if (query === common.word) {
    const t0 = Date.now();
    await page.click('#results nav.more button.next');
    await page.waitForFunction(() => /201/.test(document.querySelector('#results .summary').textContent),
      { timeout: 120000, polling: 'raf' });
    rows.push(['the next 200 of "' + common.word + '"', Date.now() - t0, limits.next]);
  }
  await page.close();
}
await browser.close();

let missed = 0;
for (const [what, ms, limit] of rows) {
  const ok = ms <= limit;
  if (!ok) ++missed;
  console.log(what.padEnd(110) + String(ms).padStart(6) + ' ms  <= ' + limit + ' ms  ' + (ok ? 'met' : 'MISSED'));
}
process.exit(missed ? 1 : 0);
