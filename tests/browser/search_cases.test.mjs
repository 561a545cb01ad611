// The search table of tools/tovalmere/testing/search_cases.h through the
// HTML export's search box, in Debian's chromium: the same messages as the
// scan and search --db find (the tool's tests check those). Run by
// run-tests with SEARCH_DIR, where make_fixture --search-cases wrote the
// table (cases.json) and the accounts, and the export of each is
// cpNNNN.html.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const dir = process.env.SEARCH_DIR;
const table = JSON.parse(readFileSync(path.join(dir, 'cases.json'), 'utf8'));
let browser;

before(async () => {
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
  });
});

after(async () => {
  if (browser) await browser.close();
});

test('the search box finds what the scan and the database find', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const wrong = [];
  for (const c of table.cases) {
    // The messages of the code page's account, numbered as its page numbers
    // them: in time order, which is the table's.
    const labels = table.messages.filter((m) => m.codepage === c.codepage).map((m) => m.label);
    const index = path.join(dir, 'cp' + c.codepage + '.html', 'index.html');
    await page.goto(pathToFileURL(index).href + '?q=' + encodeURIComponent(c.query), { waitUntil: 'load' });
    await page.waitForFunction(() => {
      const s = document.querySelector('#results .summary');
      return s && !s.textContent.startsWith('Searching');
    }, { timeout: 15000 });
    const hrefs = await page.$$eval('#results li a', (as) => as.map((a) => a.getAttribute('href')));
    const found = hrefs.map((h) => {
      assert.match(h, new RegExp('contacts/' + table.contact + '\\.html\\?q=.*#m\\d+$'));
      return labels[Number(h.match(/#m(\d+)$/)[1])];
    }).join(' ');
    if (found !== c.found) wrong.push(`${c.query}: found "${found}", expected "${c.found}"`);
  }
  assert.deepEqual(wrong, []);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the page script reads every code point as the tool does', async () => {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(dir, 'cp1251.html', 'index.html')).href, { waitUntil: 'load' });
  const words = await page.evaluate((text) => window.Tovalmere.words(text).join(' '), table.every);
  assert.equal(words.length, table.every_words.length);
  assert.ok(words === table.every_words, 'the words differ');
  await page.close();
});
