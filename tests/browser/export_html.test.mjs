// Opens the HTML export of make_fixture's folder in Debian's chromium from
// file://, as a person would, and checks what the pages show. Run by
// run-tests (ctest: browser_export_html) with EXPORT_DIR (the export),
// CHROMIUM (the browser) and SHOTS (where screenshots go).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const exportDir = process.env.EXPORT_DIR;
const shots = process.env.SHOTS;
let browser;

before(async () => {
  mkdirSync(shots, { recursive: true });
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--hide-scrollbars'],
  });
});

after(async () => {
  if (browser) await browser.close();
});

function url(file, query) {
  return pathToFileURL(path.join(exportDir, file)).href + (query ? '?q=' + encodeURIComponent(query) : '');
}

// Opens a page and collects every script error and refused load on it.
async function open(file, query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 760 });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  page.on('dialog', (d) => { page.errors.push('dialog: ' + d.message()); d.dismiss(); });
  await page.goto(url(file, query), { waitUntil: 'load' });
  return page;
}

async function waitForResults(page) {
  await page.waitForFunction(() => {
    const s = document.querySelector('#results .summary');
    return s && !s.textContent.startsWith('Searching');
  }, { timeout: 15000 });
  return page.$eval('#results', (r) => ({
    summary: r.querySelector('.summary').textContent,
    links: [...r.querySelectorAll('li a')].map((a) => ({ text: a.textContent, href: a.getAttribute('href') })),
  }));
}

// Share of the screenshot's pixels that differ from its most common colour
// (the background), counted in a canvas of a blank page.
async function inkShare(page, name) {
  const png = await page.screenshot({ encoding: 'base64' });
  writeFileSync(path.join(shots, name + '.png'), Buffer.from(png, 'base64'));
  const blank = await browser.newPage();
  const share = await blank.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < px.length; i += 4) {
      const k = (px[i] << 16) | (px[i + 1] << 8) | px[i + 2];
      counts.set(k, (counts.get(k) || 0) + 1);
    }
    const background = Math.max(...counts.values());
    return 1 - background / (px.length / 4);
  }, png);
  await blank.close();
  return share;
}

// The most common colour of a screenshot (its background), as [r, g, b].
async function backgroundOf(page, name) {
  const png = await page.screenshot({ encoding: 'base64' });
  writeFileSync(path.join(shots, name + '.png'), Buffer.from(png, 'base64'));
  const blank = await browser.newPage();
  const rgb = await blank.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < px.length; i += 4) {
      const k = (px[i] << 16) | (px[i + 1] << 8) | px[i + 2];
      counts.set(k, (counts.get(k) || 0) + 1);
    }
    let best = 0, most = -1;
    counts.forEach((n, k) => { if (n > most) { most = n; best = k; } });
    return [best >> 16, (best >> 8) & 255, best & 255];
  }, png);
  await blank.close();
  return rgb;
}

const lightness = ([r, g, b]) => (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;

test('the index lists every contact with its counts and a chart', async () => {
  const page = await open('index.html');
  const rows = await page.$$eval('table.contacts tbody tr', (trs) => trs.map((tr) =>
    [...tr.querySelectorAll('td')].map((td) => td.textContent)));
  assert.deepEqual(rows.map((r) => r[0]), ['900', '111222', '333444', '555666']);
  const boris = rows.find((r) => r[0] === '333444');
  assert.equal(boris[1], '4');
  assert.equal(boris[2], '2 / 2');
  assert.equal(boris[3], '2024-03-21');
  assert.equal(boris[4], '2024-03-24');
  assert.match(rows.find((r) => r[0] === '555666')[6], /damaged.*cut short/);
  const bars = await page.$$eval('.chart svg rect.bar', (r) => r.length);
  assert.ok(bars >= 24, 'a bar for each month of 900\'s two years, got ' + bars);
  assert.ok(await inkShare(page, 'index') > 0.05, 'the index renders');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a search from the index finds a Cyrillic word whatever its case', async () => {
  const page = await open('index.html');
  await page.type('form.search input', 'привет');
  await page.click('form.search button');
  const r = await waitForResults(page);
  assert.equal(r.summary, '1 message found');
  assert.equal(r.links.length, 1);
  assert.match(r.links[0].text, /^333444, 2024-03-21/);
  assert.ok(await inkShare(page, 'search') > 0.05);
  // The result leads to the message, marked on its page.
  await Promise.all([page.waitForNavigation(), page.click('#results li a')]);
  await waitForResults(page);
  const hit = await page.$eval('.m.hit p', (p) => p.textContent);
  assert.equal(hit, 'ПРИВЕТ! Как дела?');
  assert.ok(page.url().endsWith('#m0'));
  // Prefixes and a second word narrow it down; ё is found as е.
  const both = await open('index.html', 'созвон* пятниц*');
  assert.deepEqual((await waitForResults(both)).links.map((l) => l.text), ['333444, 2024-03-24 19:00']);
  const yo = await open('contacts/333444.html', 'все');
  assert.equal((await waitForResults(yo)).summary, '1 message found');
  assert.deepEqual([...page.errors, ...both.errors, ...yo.errors], []);
  await Promise.all([page.close(), both.close(), yo.close()]);
});

test('a contact page shows its messages in time order, in and out apart', async () => {
  const page = await open('contacts/333444.html');
  const messages = await page.$$eval('.m', (ms) => ms.map((m) => ({
    dir: m.classList.contains('i') ? 'in' : 'out',
    time: m.querySelector('.t').textContent,
    text: m.querySelector('p').textContent,
    day: m.closest('section').querySelector('h2').textContent,
  })));
  assert.deepEqual(messages, [
    { dir: 'in', time: '20:05', text: 'ПРИВЕТ! Как дела?', day: '2024-03-21, Thursday' },
    { dir: 'out', time: '20:07', text: 'Всё хорошо, спасибо. А у тебя?', day: '2024-03-21, Thursday' },
    { dir: 'in', time: '11:30', text: 'Отлично. Завтра созвонимся?', day: '2024-03-23, Saturday' },
    { dir: 'out', time: '19:00', text: 'Созвонимся в пятницу, ладно?', day: '2024-03-24, Sunday' },
  ]);
  // Incoming on the left, outgoing on the right.
  const [first, second] = await page.$$eval('.m', (ms) => ms.slice(0, 2).map((m) => m.getBoundingClientRect().left));
  assert.ok(second > first + 50);
  assert.ok(await inkShare(page, 'contact') > 0.05);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('markup in a message shows as text and runs nothing', async () => {
  const page = await open('contacts/111222.html', 'script');
  const r = await waitForResults(page);
  assert.equal(r.summary, '1 message found');
  assert.equal(await page.title(), 'Contact 111222');
  const texts = await page.$$eval('.m p', (ps) => ps.map((p) => p.textContent));
  assert.equal(texts[1], "<script>document.title='owned'</script> & <b>bold</b>");
  assert.equal(texts[2], "\"><img src=x onerror=\"document.title='owned'\">");
  assert.equal(await page.$$eval('main b, main img, main script', (e) => e.length), 0);
  // The hit's text is the message's, as text, its word marked and nothing
  // else made of it.
  const snip = await page.$eval('#results .snip', (s) => ({
    text: s.textContent, tags: [...s.querySelectorAll('*')].map((e) => e.tagName + ':' + e.textContent),
  }));
  assert.equal(snip.text, "<script>document.title='owned'</script> & <b>bold</b>");
  assert.deepEqual(snip.tags, ['MARK:script', 'MARK:script']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('damaged bytes and a cut-short tail are marked where they lie', async () => {
  const page = await open('contacts/555666.html');
  const body = await page.$$eval('section.day > *:not(h2)', (es) => es.map((e) => e.className + ': ' + e.textContent));
  assert.equal(body.length, 5);
  assert.match(body[0], /^m i: .*Did you get the photos\?/);
  assert.match(body[1], /^x: 23 damaged bytes at offset 60 /);
  assert.match(body[2], /^m o: .*Got them/);
  assert.match(body[3], /^x: The file ends in a message cut short/);
  assert.match(body[4], /^m i c: .*08:00This one never arr$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a long history is cut into month pages that link to each other', async () => {
  const overview = await open('contacts/900.html');
  const links = await overview.$$eval('.periods a', (as) => as.map((a) => a.getAttribute('href')));
  assert.equal(links.length, 24);
  assert.equal(links[0], '900-2023-01.html');
  assert.equal(links[23], '900-2024-12.html');
  assert.ok(await inkShare(overview, 'overview') > 0.02);
  const page = await open('contacts/900-2023-02.html');
  const numbers = await page.$$eval('.m p', (ps) => ps.map((p) => Number(p.textContent.match(/\d+/)[0])));
  assert.ok(numbers.length > 400 && numbers.length < 600);
  assert.deepEqual(numbers, [...numbers].sort((a, b) => a - b));
  // January's page ends right before February's begins.
  const january = await open('contacts/900-2023-01.html');
  const before = await january.$$eval('.m p', (ps) => ps.map((p) => Number(p.textContent.match(/\d+/)[0])));
  assert.equal(before[0], 1);
  assert.equal(before[before.length - 1] + 1, numbers[0]);
  await january.close();
  const nav = await page.$$eval('nav.pages a', (as) => as.map((a) => a.getAttribute('href')));
  assert.deepEqual(nav.slice(0, 3), ['900-2023-01.html', '900-2023-03.html', '900.html']);
  assert.ok(await inkShare(page, 'period') > 0.05);
  // A search on one month's page covers all of the contact's months.
  const search = await open('contacts/900-2023-02.html', 'погоду 11998');
  const r = await waitForResults(search);
  assert.equal(r.summary, '1 message found');
  assert.match(r.links[0].href, /^\.\.\/contacts\/900-2024-12\.html\?q=.*#m\d+$/);
  assert.deepEqual([...overview.errors, ...page.errors, ...search.errors], []);
  await Promise.all([overview.close(), page.close(), search.close()]);
});

test('a hit shows when, which way, from whom and the text with the word marked', async () => {
  const page = await open('index.html', 'привет OR "see you"');
  const r = await waitForResults(page);
  assert.equal(r.summary, '2 messages found');
  const hits = await page.$$eval('#results li', (lis) => lis.map((li) => ({
    link: li.querySelector('a').textContent,
    dir: li.querySelector('.dir').textContent.trim(),
    who: li.querySelector('.who').textContent.trim(),
    text: li.querySelector('.snip').textContent,
    marks: [...li.querySelectorAll('.snip mark')].map((m) => m.textContent),
  })));
  assert.deepEqual(hits, [
    { link: '111222, 2024-03-02 18:40', dir: '\u2190 in', who: 'from 111222', text: 'Great, see you there', marks: ['see', 'you'] },
    { link: '333444, 2024-03-21 20:05', dir: '\u2190 in', who: 'from 333444', text: 'ПРИВЕТ! Как дела?', marks: ['ПРИВЕТ'] },
  ]);
  // An outgoing one, found by a prefix, with what NOT leaves out unmarked.
  const out = await open('contacts/333444.html', 'созвон* -отлично');
  assert.equal((await waitForResults(out)).summary, '1 message found');
  assert.deepEqual(await out.$eval('#results li', (li) => [li.querySelector('.dir').textContent.trim(),
    li.querySelector('.who').textContent.trim(), li.querySelector('.snip mark').textContent]),
  ['\u2192 out', 'from 100200300', 'Созвонимся']);
  assert.deepEqual([...page.errors, ...out.errors], []);
  await Promise.all([page.close(), out.close()]);
});

test('hits name the contact and the sender where the export was given names', async () => {
  const page = await open('../named/index.html', 'созвон*');
  assert.equal((await waitForResults(page)).summary, '2 messages found');
  const hits = await page.$$eval('#results li', (lis) => lis.map((li) => [
    li.querySelector('a').textContent, li.querySelector('.who').textContent.trim()]));
  assert.deepEqual(hits, [
    ['Борис (333444), 2024-03-23 11:30', 'from Борис (333444)'],
    ['Борис (333444), 2024-03-24 19:00', 'from Me (100200300)'],
  ]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Whether the element's box lies in the window, below the sticky day heading
// of its section.
function inView(page, selector) {
  return page.$eval(selector, (m) => {
    const box = m.getBoundingClientRect();
    const head = m.closest('section').querySelector('h2').getBoundingClientRect();
    return { below: box.top >= head.bottom - 0.5, inside: box.bottom <= innerHeight && box.top >= 0,
      hit: m.classList.contains('hit') };
  });
}

test('more than 200 hits page on, and a hit opens its page at the message', async () => {
  // 4,000 of contact 900's 12,000 messages, over 24 month pages.
  const page = await open('index.html', 'погоду');
  let r = await waitForResults(page);
  assert.equal(r.summary, '4000 messages found, 1\u2013200 shown');
  assert.equal(r.links.length, 200);
  const texts = () => page.$$eval('#results .snip', (ps) => ps.map((p) => p.textContent));
  let shown = await texts();
  assert.equal(shown[0], 'Message number 1 про погоду');
  assert.equal(shown[199], 'Message number 598 про погоду');
  await page.click('#results nav.more button.next');
  await page.waitForFunction(() => document.querySelector('#results .summary').textContent.includes('201'));
  r = await waitForResults(page);
  assert.equal(r.summary, '4000 messages found, 201\u2013400 shown');
  shown = await texts();
  assert.equal(shown.length, 200);
  assert.equal(shown[0], 'Message number 601 про погоду');
  assert.equal(shown[199], 'Message number 1198 про погоду');
  assert.equal(await page.$eval('#results ol', (o) => o.start), 201);
  // Back to the first 200.
  await page.click('#results nav.more button.prev');
  await page.waitForFunction(() => document.querySelector('#results .summary').textContent.includes('1\u2013200'));
  assert.equal((await texts())[0], 'Message number 1 про погоду');
  await page.click('#results nav.more button.next');
  await page.waitForFunction(() => document.querySelector('#results .summary').textContent.includes('201'));
  // The last hit of the screen: deep in its month's page, under results
  // that come in after the page has opened.
  const last = r.links[199];
  assert.match(last.href, /^contacts\/900-2023-03\.html\?q=.*#m\d+$/);
  await Promise.all([page.waitForNavigation(), page.click('#results li:last-child a')]);
  await waitForResults(page);
  const id = '#' + last.href.split('#')[1];
  await page.evaluate(() => new Promise((f) => requestAnimationFrame(() => requestAnimationFrame(f))));
  assert.deepEqual(await inView(page, id), { below: true, inside: true, hit: true });
  assert.equal(await page.$eval(id + ' p', (p) => p.textContent), 'Message number 1198 про погоду');
  await backgroundOf(page, 'jump');
  // A query whose count is not known before its pages are read.
  const many = await open('contacts/900.html', 'weather OR погоду');
  assert.equal((await waitForResults(many)).summary, 'More than 200 messages found, 1\u2013200 shown');
  assert.deepEqual([...page.errors, ...many.errors], []);
  await Promise.all([page.close(), many.close()]);
});

test('a link to a message puts it in view without the search too', async () => {
  const page = await open('contacts/900-2023-05.html');
  const ids = await page.$$eval('.m', (ms) => ms.map((m) => m.id));
  const id = ids[Math.floor(ids.length * 0.7)];
  await page.goto(url('contacts/900-2023-05.html') + '#' + id, { waitUntil: 'load' });
  await page.evaluate(() => new Promise((f) => requestAnimationFrame(() => requestAnimationFrame(f))));
  const v = await inView(page, '#' + id);
  assert.ok(v.below && v.inside, JSON.stringify(v));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('dark when the system is dark, light otherwise', async () => {
  for (const [scheme, file] of [['dark', 'contacts/333444.html'], ['dark', 'index.html'], ['light', 'contacts/333444.html']]) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1100, height: 760 });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    await page.goto(url(file, 'привет'), { waitUntil: 'load' });
    await waitForResults(page);
    const bg = await backgroundOf(page, scheme + '-' + path.basename(file, '.html'));
    const text = await page.$eval('#results .snip', (p) => getComputedStyle(p).color);
    const [r, g, b] = text.match(/\d+/g).map(Number);
    if (scheme === 'dark') {
      assert.ok(lightness(bg) < 0.2, file + ': background ' + bg);
      assert.ok(lightness([r, g, b]) > 0.7, file + ': text ' + text);
    } else {
      assert.ok(lightness(bg) > 0.85, file + ': background ' + bg);
      assert.ok(lightness([r, g, b]) < 0.3, file + ': text ' + text);
    }
    await page.close();
  }
});

test('printed, a page is its messages on white, all of them, no search', async () => {
  const page = await open('contacts/900-2023-02.html', 'погоду');
  await waitForResults(page);
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  await page.emulateMediaType('print');
  const style = await page.evaluate(() => ({
    search: getComputedStyle(document.querySelector('form.search')).display,
    results: getComputedStyle(document.querySelector('#results')).display,
    heading: getComputedStyle(document.querySelector('section.day > h2')).position,
    days: getComputedStyle(document.querySelector('section.day')).contentVisibility,
    background: getComputedStyle(document.documentElement).backgroundColor,
    text: getComputedStyle(document.querySelector('.m p')).color,
  }));
  assert.deepEqual(style, { search: 'none', results: 'none', heading: 'static', days: 'visible',
    background: 'rgb(255, 255, 255)', text: 'rgb(0, 0, 0)' });
  assert.deepEqual(await backgroundOf(page, 'print'), [255, 255, 255]);
  const pdf = await page.pdf({ format: 'A4' });
  assert.ok(pdf.length > 20000, 'a page of 500 messages prints');
  assert.deepEqual(page.errors, []);
  await page.close();
});
