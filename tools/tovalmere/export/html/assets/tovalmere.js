// The export's search, in plain JavaScript so that it runs from file://
// with no server. Every page has a search box; a contact's pages search
// that contact, the index page every contact. The words of each page's
// messages are in search/*.js, loaded by script elements on the first
// search, since file:// allows no fetch. Texts from the messages are only
// ever put into the page as text, never as markup.
(function () {
  'use strict';

  var MAX_SHOWN = 200;

  // --- the word rule ------------------------------------------------------
  // The tool's word rule (search/word_rule.h), from the same tables, which
  // the build writes here from Unicode's data.
  // @word-rule-tables@

  var runs = [], keys = new Map();
  (function () {
    var at = 0, i;
    for (i = 0; i < WORD_RUNS.length; i += 2) {
      at += WORD_RUNS[i];
      runs.push(at, at + WORD_RUNS[i + 1]);
      at += WORD_RUNS[i + 1];
    }
    at = 0;
    for (i = 0; i < FOLD_PAIRS.length; i += 2) {
      at += FOLD_PAIRS[i];
      keys.set(at, FOLD_PAIRS[i + 1]);
    }
  })();

  function isWord(c) {
    var lo = 0, hi = runs.length / 2 - 1;
    while (lo <= hi) {
      var mid = (lo + hi) >> 1;
      if (c < runs[2 * mid]) hi = mid - 1;
      else if (c > runs[2 * mid + 1]) lo = mid + 1;
      else return true;
    }
    return false;
  }

  function keyOf(c) {
    var k = keys.get(c);
    return k === undefined ? c : k;
  }

  // The keys of the words of text, in order.
  function words(text) {
    var out = [], word = null;
    for (var ch of text) {
      var c = ch.codePointAt(0);
      if (!isWord(c)) {
        if (word) out.push(word);
        word = null;
        continue;
      }
      var k = keyOf(c);
      if (word === null) word = '';
      if (k !== 0) word += String.fromCodePoint(k);
    }
    if (word) out.push(word);
    return out;
  }

  // --- the query ------------------------------------------------------------
  // The query language of search/text_query.h: words, word*, "phrases",
  // OR, -word and NOT, parentheses; space (or AND) is AND.

  function isBlank(c) { return c === ' ' || c === '\t' || c === '\n' || c === '\r'; }

  function termOf(text, prefix) {
    var w = words(text);
    return w.length === 0 ? null : {kind: 'term', words: w, prefix: prefix};
  }

  function lex(q) {
    var items = [], i = 0;
    while (i < q.length) {
      var c = q[i];
      if (isBlank(c)) {
        ++i;
      } else if (c === '(' || c === ')') {
        items.push({kind: c});
        ++i;
      } else if (c === '-' && i + 1 < q.length && !isBlank(q[i + 1])) {
        items.push({kind: 'not'});
        ++i;
      } else if (c === '"') {
        var end = q.indexOf('"', i + 1);
        if (end < 0) end = q.length;
        var inside = q.slice(i + 1, end);
        i = Math.min(q.length, end + 1);
        var prefix = false;
        if (i < q.length && q[i] === '*') { prefix = true; ++i; }
        inside = inside.replace(/[ \t\n\r]+$/, '');
        if (inside.length > 0 && inside[inside.length - 1] === '*') prefix = true;
        var t = termOf(inside, prefix);
        if (t) items.push({kind: 'term', term: t});
      } else {
        var e = i;
        while (e < q.length && !isBlank(q[e]) && q[e] !== '(' && q[e] !== ')' && q[e] !== '"') ++e;
        var chunk = q.slice(i, e);
        i = e;
        if (chunk === 'OR') items.push({kind: 'or'});
        else if (chunk === 'AND') items.push({kind: 'and'});
        else if (chunk === 'NOT') items.push({kind: 'not'});
        else {
          var t2 = termOf(chunk, chunk[chunk.length - 1] === '*');
          if (t2) items.push({kind: 'term', term: t2});
        }
      }
    }
    items.push({kind: 'end'});
    return items;
  }

  // The query's tree, or {error: why}.
  function parse(text) {
    var items = lex(text), at = 0, why = null;
    function peek() { return items[at].kind; }
    function fail(w) { if (why === null) why = w; }
    function or() {
      var kids = [];
      for (;;) {
        var side = and();
        if (!side) {
          if (kids.length === 0 && peek() !== 'or') return null;
          fail('OR needs words on both sides');
          return null;
        }
        kids.push(side);
        if (peek() !== 'or') break;
        ++at;
      }
      return kids.length === 1 ? kids[0] : {kind: 'or', kids: kids};
    }
    function and() {
      var kids = [];
      for (;;) {
        var k = peek();
        if (k === 'end' || k === ')' || k === 'or') break;
        if (k === 'and') { ++at; continue; }
        var kid = unary();
        if (!kid) return null;
        if (kid.kind === 'and') kids = kids.concat(kid.kids); else kids.push(kid);
      }
      if (kids.length === 0) return null;
      return kids.length === 1 ? kids[0] : {kind: 'and', kids: kids};
    }
    function unary() {
      var item = items[at];
      if (item.kind === 'not') {
        ++at;
        var kid = unary();
        if (!kid) { fail('NOT needs a word after it'); return null; }
        return {kind: 'not', kids: [kid]};
      }
      if (item.kind === '(') {
        ++at;
        var inner = or();
        if (!inner) { fail('a group ( ) has no word in it'); return null; }
        if (peek() === ')') ++at;
        return inner;
      }
      if (item.kind === 'term') { ++at; return item.term; }
      return null;
    }
    var root = or();
    if (root && peek() === ')') fail("a ')' has no '(' before it");
    if (why !== null) return {error: 'bad query: ' + why};
    if (!root) return {error: 'the query has no word to look for'};
    if (!positive(root) || !notsArePositive(root)) {
      return {error: 'bad query: it needs a word to look for that is not excluded'};
    }
    return {root: root};
  }

  function positive(n) {
    if (n.kind === 'term') return true;
    if (n.kind === 'not') return false;
    if (n.kind === 'and') return n.kids.some(positive);
    return n.kids.every(positive);
  }

  function notsArePositive(n) {
    if (n.kind === 'not' && !positive(n.kids[0])) return false;
    return (n.kids || []).every(notsArePositive);
  }

  function matches(n, w) {
    if (n.kind === 'term') {
      var len = n.words.length;
      for (var i = 0; i + len <= w.length; ++i) {
        var all = true;
        for (var k = 0; k < len && all; ++k) {
          all = n.prefix && k + 1 === len ? w[i + k].lastIndexOf(n.words[k], 0) === 0
                                          : w[i + k] === n.words[k];
        }
        if (all) return true;
      }
      return false;
    }
    if (n.kind === 'not') return !matches(n.kids[0], w);
    if (n.kind === 'and') return n.kids.every(function (k) { return matches(k, w); });
    return n.kids.some(function (k) { return matches(k, w); });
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
    words: words,
    parse: parse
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

  // Words every matching message holds somewhere: the longest word of each
  // term the query cannot do without.
  function needles(root) {
    var terms = root.kind === 'term' ? [root] : root.kind === 'and' ? root.kids : [];
    return terms.filter(function (n) { return n.kind === 'term'; }).map(function (n) {
      return n.words.reduce(function (a, b) { return b.length > a.length ? b : a; });
    });
  }

  // The numbers of the messages of one page's index that query matches.
  function match(index, root) {
    var t = index.t, id = 0, found = [], need = needles(root);
    next: for (var i = 0; i < t.length; i += 2) {
      id += t[i];
      for (var k = 0; k < need.length; ++k) if (t[i + 1].indexOf(need[k]) < 0) continue next;
      if (matches(root, t[i + 1].split(' '))) found.push(id);
    }
    return found;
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
    if (text.trim() === '') return;
    var query = parse(text);
    if (query.error) {
      box.appendChild(el('p', 'summary', query.error));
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
        match(index, query.root).forEach(function (id) {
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
      status.textContent = total === 0 ? 'No message matches ' + text.trim()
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
