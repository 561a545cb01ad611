// The export's search, in plain JavaScript so that it runs from file://
// with no server. Every page has a search box; a contact's pages search
// that contact, the index page every contact. The words of each page are
// in search/*.js (word -> message numbers), loaded by script elements on
// the first search, since file:// allows no fetch. Texts from the messages
// are only ever put into the page as text, never as markup.
(function () {
  'use strict';

  var MIN_CHARS = 2, MAX_CHARS = 32, MAX_SHOWN = 200;

  // The same folding and word rules as search_words.cc.
  function fold(c) {
    if (c < 0x80) return c >= 65 && c <= 90 ? c + 32 : c;
    if (c < 0x100) return c >= 0xC0 && c <= 0xDE && c !== 0xD7 ? c + 32 : c;
    if (c < 0x180) {
      if (c === 0x130) return 0x69;
      if (c === 0x178) return 0xFF;
      if ((c <= 0x137 || (c >= 0x14A && c <= 0x177)) && c % 2 === 0) return c + 1;
      if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 === 1) return c + 1;
      return c;
    }
    if (c >= 0x400 && c < 0x530) {
      if (c === 0x401 || c === 0x451) return 0x435;
      if (c <= 0x40F) return c + 0x50;
      if (c <= 0x42F) return c + 0x20;
      if (c === 0x4C0) return 0x4CF;
      if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || c >= 0x4D0) {
        return c % 2 === 0 ? c + 1 : c;
      }
      if (c >= 0x4C1 && c <= 0x4CE) return c % 2 === 1 ? c + 1 : c;
    }
    return c;
  }

  function isWord(c) {
    if (c < 0x80) return (c >= 48 && c <= 57) || (c >= 97 && c <= 122) || (c >= 65 && c <= 90);
    if (c < 0xC0 || c === 0xD7 || c === 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c >= 0xFE00 && c <= 0xFE0F) return false;
    if (c >= 0xFFF0 && c <= 0xFFFF) return false;
    if (c >= 0x1F000 && c <= 0x1FAFF) return false;
    return c <= 0x10FFFF;
  }

  function words(text) {
    var out = [], word = '', chars = 0;
    function flush() {
      if (chars >= MIN_CHARS && out.indexOf(word) < 0) out.push(word);
      word = '';
      chars = 0;
    }
    for (var ch of text) {
      var c = ch.codePointAt(0);
      if (!isWord(c)) { flush(); continue; }
      if (chars < MAX_CHARS) word += String.fromCodePoint(fold(c));
      ++chars;
    }
    flush();
    return out;
  }

  // --- the index files ----------------------------------------------------

  var manifest = null, indexes = {}, waiting = {};
  var root = document.documentElement.getAttribute('data-root') || '';

  function load(src, done) {
    if (waiting[src]) { waiting[src].push(done); return; }
    waiting[src] = [done];
    var s = document.createElement('script');
    s.src = root + src;
    s.onload = s.onerror = function () {
      var calls = waiting[src];
      waiting[src] = null;
      calls.forEach(function (f) { f(); });
    };
    document.head.appendChild(s);
  }

  window.Tovalmere = {
    manifest: function (m) { manifest = m; },
    index: function (key, data) { indexes[key] = data; },
    words: words
  };

  function pagesInScope() {
    var only = document.body.getAttribute('data-contact');
    var pages = [];
    manifest.contacts.forEach(function (c) {
      if (only && c.name !== only) return;
      c.pages.forEach(function (p) { pages.push({contact: c, page: p}); });
    });
    return pages;
  }

  // Loads every index of the scope, a few at a time, then calls done.
  function loadIndexes(pages, progress, done) {
    var next = 0, busy = 0, finished = 0;
    function pump() {
      while (busy < 6 && next < pages.length) {
        var p = pages[next++];
        if (indexes[p.page.key]) { ++finished; continue; }
        ++busy;
        load(p.page.search, function () {
          --busy;
          ++finished;
          progress(finished, pages.length);
          pump();
        });
      }
      if (finished === pages.length) { done(); finished = -1; }
    }
    pump();
  }

  // The message numbers of one page's index holding every query word (a
  // query word matches the words it begins).
  function match(index, query) {
    var result = null;
    for (var q = 0; q < query.length; ++q) {
      var found = new Set();
      for (var w in index.w) {
        if (w.lastIndexOf(query[q], 0) !== 0) continue;
        var list = index.w[w], id = 0;
        for (var i = 0; i < list.length; ++i) { id += list[i]; found.add(id); }
      }
      if (result === null) {
        result = found;
      } else {
        var both = new Set();
        result.forEach(function (id) { if (found.has(id)) both.add(id); });
        result = both;
      }
      if (result.size === 0) break;
    }
    return result === null ? [] : Array.from(result).sort(function (a, b) { return a - b; });
  }

  function dayOf(index, id) {
    var d = index.d, lo = 0, hi = d.length / 2 - 1, best = '';
    while (lo <= hi) {
      var mid = (lo + hi) >> 1;
      if (d[2 * mid] <= id) { best = d[2 * mid + 1]; lo = mid + 1; } else { hi = mid - 1; }
    }
    return best;
  }

  // --- the results --------------------------------------------------------

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function clearHits() {
    document.querySelectorAll('.m.hit').forEach(function (m) { m.classList.remove('hit'); });
  }

  function search(text) {
    var box = document.getElementById('results');
    clearHits();
    box.textContent = '';
    var query = words(text);
    if (query.length === 0) {
      if (text.trim() !== '') {
        box.appendChild(el('p', 'summary', 'Type words of at least ' + MIN_CHARS + ' letters.'));
      }
      return;
    }
    var status = el('p', 'summary', 'Searching\u2026');
    box.appendChild(status);
    var pages = pagesInScope();
    var here = document.body.getAttribute('data-page') || '';
    loadIndexes(pages, function (n, all) {
      status.textContent = 'Searching\u2026 ' + n + ' of ' + all;
    }, function () {
      var list = el('ol'), total = 0;
      pages.forEach(function (p) {
        var index = indexes[p.page.key];
        if (!index) return;
        match(index, query).forEach(function (id) {
          ++total;
          var own = p.page.key === here ? document.getElementById('m' + id) : null;
          if (own) own.classList.add('hit');
          if (total > MAX_SHOWN) return;
          var li = el('li');
          var a = el('a', null, (pages.length > 1 && !document.body.getAttribute('data-contact')
                                 ? p.contact.name + ', ' : '') + dayOf(index, id));
          a.href = root + p.page.file + '?q=' + encodeURIComponent(text) + '#m' + id;
          li.appendChild(a);
          if (own) {
            var t = own.querySelector('p');
            if (t) li.appendChild(el('span', 'snip', ' \u2014 ' + t.textContent.slice(0, 120)));
          } else {
            if (p.contact.pages.length > 1) li.appendChild(el('span', 'snip', ' \u2014 ' + p.page.label));
          }
          list.appendChild(li);
        });
      });
      status.textContent = total === 0 ? 'No message has all of: ' + query.join(' ')
          : total + (total === 1 ? ' message' : ' messages') + ' found' +
            (total > MAX_SHOWN ? ', the first ' + MAX_SHOWN + ' shown' : '');
      if (total > 0) box.appendChild(list);
    });
  }

  function start() {
    var form = document.querySelector('form.search');
    if (!form) return;
    var input = form.querySelector('input');
    form.addEventListener('submit', function (e) {
      e.preventDefault();
      run(input.value);
    });
    function run(text) {
      if (manifest) { search(text); return; }
      load('search/manifest.js', function () {
        if (manifest) search(text);
      });
    }
    var q = new URLSearchParams(location.search).get('q');
    if (q) {
      input.value = q;
      run(q);
    }
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
