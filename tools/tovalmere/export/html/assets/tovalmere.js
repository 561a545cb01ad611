// The export's search, in plain JavaScript so that it runs from file://
// with no server. Every page has a search box; a contact's pages search
// that contact, the index page every contact. A search loads, by script
// elements since file:// allows no fetch, the parts of the word index its
// words are in (search/words/K.js), which name the pages that hold them,
// and then the messages of those pages (search/N-P.js) one page after the
// other, only as far as the results shown need. Texts from the messages
// are only ever put into the page as text, never as markup.
(function () {
  'use strict';

  var PER_SCREEN = 200;  // hits shown at a time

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

  // The words of text, in order: {start, end, key} in UTF-16 units, with
  // positions only when asked for.
  function tokens(text, at) {
    var out = [], word = null, start = 0, i = 0;
    for (var ch of text) {
      var c = ch.codePointAt(0);
      if (!isWord(c)) {
        if (word) out.push(at ? {start: start, end: i, key: word} : word);
        word = null;
        i += ch.length;
        continue;
      }
      var k = keyOf(c);
      if (word === null) { word = ''; start = i; }
      if (k !== 0) word += String.fromCodePoint(k);
      i += ch.length;
    }
    if (word) out.push(at ? {start: start, end: i, key: word} : word);
    return out;
  }

  // The keys of the words of text, in order.
  function words(text) { return tokens(text, false); }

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

  var manifest = null, parts = {}, pageData = {}, waiting = {};
  var root = document.documentElement.getAttribute('data-root') || '';
  var allPages = [];  // by number: {contact, page, number}

  // "Anna (12345)" where the export was given a name for the number.
  function named(number) {
    var name = manifest && manifest.names ? manifest.names[String(number)] : null;
    return name ? name + ' (' + number + ')' : String(number);
  }

  function load(src, done) {
    if (waiting[src]) { waiting[src].push(done); return; }
    if (waiting[src] === null) { done(); return; }  // loaded before
    waiting[src] = [done];
    var s = document.createElement('script');
    s.src = root + src;
    s.onload = s.onerror = function () {
      s.remove();  // what it registered stays; its text need not
      var calls = waiting[src];
      waiting[src] = null;
      calls.forEach(function (f) { f(); });
    };
    document.head.appendChild(s);
  }

  // Loads every src, then calls done.
  function loadAll(srcs, done) {
    var left = srcs.length;
    if (left === 0) { done(); return; }
    srcs.forEach(function (src) { load(src, function () { if (--left === 0) done(); }); });
  }

  window.Tovalmere = {
    manifest: function (m) {
      manifest = m;
      manifest.present = new Set(m.parts);
      m.contacts.forEach(function (c) {
        c.pages.forEach(function (p) {
          allPages.push({contact: c, page: p, number: allPages.length});
        });
      });
    },
    part: function (k, words) { parts[k] = words; },
    page: function (key, data) { pageData[key] = data; },
    words: words,
    parse: parse
  };

  // --- the pages a query needs --------------------------------------------

  function codePoints(w) { return Array.from(w, function (ch) { return ch.codePointAt(0); }); }

  // The parts a word (a prefix when prefix) can be in: as AccountWords::PartOf.
  function partsOf(word, prefix) {
    var c = codePoints(word);
    if (prefix && c.length === 1) {
      var all = [];
      for (var k = 0; k < 16; ++k) all.push((c[0] % 64) * 16 + k);
      return all;
    }
    return [(c[0] % 64) * 16 + (c.length > 1 ? c[1] % 16 : 0)];
  }

  // Every term of the tree with its words, and whether under a NOT.
  function terms(n, negated, out) {
    if (n.kind === 'term') { out.push({term: n, negated: negated}); return out; }
    n.kids.forEach(function (k) { terms(k, negated || n.kind === 'not', out); });
    return out;
  }

  // The part files a query needs: those of the words it looks for.
  function partFiles(root) {
    var files = new Set();
    terms(root, false, []).forEach(function (t) {
      if (t.negated) return;
      t.term.words.forEach(function (w, i) {
        partsOf(w, t.term.prefix && i + 1 === t.term.words.length).forEach(function (k) {
          if (manifest.present.has(k)) files.add('search/words/' + k + '.js');
        });
      });
    });
    return Array.from(files);
  }

  // The pages holding word (or a word it begins, when prefix): a Map from
  // page number to how many of its messages hold it.
  function pagesOf(word, prefix) {
    var out = new Map();
    function add(postings) {
      var at = 0, p = postings.split(',');
      for (var i = 0; i + 1 < p.length; i += 2) {
        at += Number(p[i]);
        out.set(at, (out.get(at) || 0) + Number(p[i + 1]));
      }
    }
    partsOf(word, prefix).forEach(function (k) {
      var part = parts[k];
      if (!part) return;
      if (!prefix) {
        if (Object.prototype.hasOwnProperty.call(part, word)) add(part[word]);
        return;
      }
      for (var w in part) if (w.lastIndexOf(word, 0) === 0) add(part[w]);
    });
    return out;
  }

  function intersect(a, b) {
    var out = new Map();
    a.forEach(function (n, page) { if (b.has(page)) out.set(page, Math.min(n, b.get(page))); });
    return out;
  }

  // The pages that can hold a match of n (page number to at most how many
  // matches), or null: any page.
  function candidates(n) {
    if (n.kind === 'term') {
      var out = null;
      n.words.forEach(function (w, i) {
        var p = pagesOf(w, n.prefix && i + 1 === n.words.length);
        out = out === null ? p : intersect(out, p);
      });
      return out;
    }
    if (n.kind === 'not') return null;
    var kids = n.kids.map(candidates);
    if (n.kind === 'and') {
      var known = kids.filter(function (k) { return k !== null; });
      if (known.length === 0) return null;
      return known.reduce(intersect);
    }
    if (kids.some(function (k) { return k === null; })) return null;
    var union = new Map();
    kids.forEach(function (k) {
      k.forEach(function (c, page) { union.set(page, (union.get(page) || 0) + c); });
    });
    return union;
  }

  // --- matching the messages of a page -------------------------------------

  // Words every matching message holds somewhere: the longest word of each
  // term the query cannot do without.
  function needles(root) {
    var ts = root.kind === 'term' ? [root] : root.kind === 'and' ? root.kids : [];
    return ts.filter(function (n) { return n.kind === 'term'; }).map(function (n) {
      return n.words.reduce(function (a, b) { return b.length > a.length ? b : a; });
    });
  }

  // A page's messages, their words worked out once.
  function messagesOf(key) {
    var data = pageData[key];
    if (!data) return null;
    if (data.list) return data.list;
    var m = data.m, list = [], id = 0, day = 0, d = data.d;
    for (var i = 0; i < m.length; i += 5) {
      id += m[i];
      while (day + 2 < d.length && d[day + 2] <= id) day += 2;
      list.push({id: id, incoming: (m[i + 1] & 1) !== 0, untimed: (m[i + 1] & 2) !== 0,
                 sender: m[i + 2], time: m[i + 3], text: m[i + 4],
                 day: d.length > 0 && d[day] <= id ? d[day + 1] : '',
                 folded: words(m[i + 4]).join(' ')});
    }
    data.list = list;
    data.m = null;
    return list;
  }

  function matchPage(key, root) {
    var need = needles(root), found = [];
    (messagesOf(key) || []).forEach(function (msg) {
      for (var k = 0; k < need.length; ++k) if (msg.folded.indexOf(need[k]) < 0) return;
      if (matches(root, msg.folded.split(' '))) found.push(msg);
    });
    return found;
  }

  // The words a hit's text is marked at: of every term not under a NOT.
  function marker(root) {
    var exact = new Set(), prefixes = [];
    terms(root, false, []).forEach(function (t) {
      if (t.negated) return;
      t.term.words.forEach(function (w, i) {
        if (t.term.prefix && i + 1 === t.term.words.length) prefixes.push(w); else exact.add(w);
      });
    });
    return function (key) {
      return exact.has(key) || prefixes.some(function (p) { return key.lastIndexOf(p, 0) === 0; });
    };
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

  var LONG = 300;  // a longer text shows as the stretch around its first match

  // The text of a hit, its matched words in <mark>, all of it as text.
  function snippet(text, marked) {
    var p = el('p', 'snip'), spans = [];
    tokens(text, true).forEach(function (t) { if (marked(t.key)) spans.push(t); });
    var from = 0, to = text.length;
    if (text.length > LONG) {
      var first = spans.length ? spans[0].start : 0;
      from = Math.max(0, first - 80);
      to = Math.min(text.length, from + LONG);
    }
    if (from > 0) p.appendChild(document.createTextNode('\u2026'));
    var at = from;
    spans.forEach(function (s) {
      if (s.start < at || s.end > to) return;
      p.appendChild(document.createTextNode(text.slice(at, s.start)));
      p.appendChild(el('mark', null, text.slice(s.start, s.end)));
      at = s.end;
    });
    p.appendChild(document.createTextNode(text.slice(at, to)));
    if (to < text.length) p.appendChild(document.createTextNode('\u2026'));
    return p;
  }

  // One search: the pages it goes through, the hits found so far.
  function Search(text, query, box) {
    var here = document.body.getAttribute('data-page') || '';
    var only = document.body.getAttribute('data-contact');
    var self = this;
    current = this;
    this.text = text;
    this.query = query;
    this.box = box;
    this.hits = [];
    this.scanned = 0;
    this.screen = 0;
    this.marked = marker(query.root);
    this.account = !only;
    this.status = el('p', 'summary', 'Searching\u2026');
    box.appendChild(this.status);
    loadAll(partFiles(query.root), function () {
      var c = candidates(query.root);
      self.exact = null;
      if (query.root.kind === 'term' && query.root.words.length === 1 && !query.root.prefix && c) {
        self.exact = 0;
      }
      self.pages = allPages.filter(function (p) {
        if (only && p.contact.name !== only) return false;
        if (c && !c.has(p.number)) return false;
        if (self.exact !== null) self.exact += c.get(p.number);
        return true;
      });
      // This page's own hits are marked where they are.
      var own = self.pages.find(function (p) { return p.page.key === here; });
      if (own) {
        load(own.page.search, function () {
          matchPage(here, query.root).forEach(function (m) {
            var e = document.getElementById('m' + m.id);
            if (e) e.classList.add('hit');
          });
          bringIntoView();
        });
      }
      self.show(0);
    });
  }

  // Hits up to the end of screen n, loading pages as needed, then done.
  // A page's messages are let go once read (but this page's own), so that
  // a long walk holds only its hits; what is found shows as it comes.
  Search.prototype.fill = function (n, done) {
    var self = this, want = (n + 1) * PER_SCREEN, shown = Date.now();
    var here = document.body.getAttribute('data-page') || '';
    function step() {
      while (self.hits.length < want && self.scanned < self.pages.length) {
        var p = self.pages[self.scanned];
        if (!pageData[p.page.key]) {
          // The next few load while this one is read.
          for (var k = self.scanned + 1; k < Math.min(self.pages.length, self.scanned + 3); ++k) {
            load(self.pages[k].page.search, function () {});
          }
          load(p.page.search, function () {
            if (!pageData[p.page.key]) pageData[p.page.key] = {d: [], m: []};  // missing
            if (current !== self) return;
            step();
          });
          if (Date.now() - shown > 300 && self.hits.length > n * PER_SCREEN) {
            shown = Date.now();
            self.screen = n;
            self.render(true);
          } else {
            self.status.textContent = 'Searching\u2026 page ' + (self.scanned + 1) + ' of ' + self.pages.length;
          }
          return;
        }
        matchPage(p.page.key, self.query.root).forEach(function (m) {
          self.hits.push({place: p, msg: m});
        });
        if (p.page.key !== here) {
          delete pageData[p.page.key];
          delete waiting[p.page.search];
        }
        ++self.scanned;
      }
      done();
    }
    step();
  };

  Search.prototype.show = function (n) {
    var self = this;
    this.fill(n, function () {
      if (current !== self) return;
      self.screen = n;
      self.render();
    });
  };

  Search.prototype.total = function () {
    if (this.scanned === this.pages.length) return this.hits.length;
    return this.exact;  // null: not known yet
  };

  // partial: while pages are still being read for this screen.
  Search.prototype.render = function (partial) {
    var box = this.box, self = this;
    box.textContent = '';
    box.appendChild(this.status);
    var total = this.total(), from = this.screen * PER_SCREEN;
    var shown = this.hits.slice(from, from + PER_SCREEN);
    var more = from + PER_SCREEN < this.hits.length || this.scanned < this.pages.length;
    if (total === 0 || (shown.length === 0 && !more)) {
      this.status.textContent = 'No message matches ' + this.text.trim();
      return;
    }
    var paged = total === null || total > PER_SCREEN;
    var count = total === null ? 'More than ' + (from + shown.length) + ' messages'
        : total + (total === 1 ? ' message' : ' messages');
    this.status.textContent = partial
        ? 'Searching\u2026 page ' + (this.scanned + 1) + ' of ' + this.pages.length + ', ' +
          (from + shown.length) + ' found so far'
        : count + ' found' + (paged ? ', ' + (from + 1) + '\u2013' + (from + shown.length) + ' shown' : '');
    var list = el('ol', 'hits');
    list.start = from + 1;
    shown.forEach(function (h) {
      var m = h.msg, p = h.place;
      var li = el('li', m.incoming ? 'hit-i' : 'hit-o');
      var where = (self.account ? named(p.contact.name) + ', ' : '') + m.day +
          (m.time ? ' ' + m.time : m.day ? '' : 'no date');
      var a = el('a', null, where);
      a.href = root + p.page.file + '?q=' + encodeURIComponent(self.text) + '#m' + m.id;
      li.appendChild(a);
      li.appendChild(el('span', 'dir', m.incoming ? ' \u2190 in' : ' \u2192 out'));
      li.appendChild(el('span', 'who', ' from ' + named(m.sender)));
      if (p.contact.pages.length > 1) li.appendChild(el('span', 'period', ' \u00b7 ' + p.page.label));
      li.appendChild(snippet(m.text, self.marked));
      list.appendChild(li);
    });
    box.appendChild(list);
    if (paged && !partial) {
      var nav = el('nav', 'more');
      if (this.screen > 0) {
        var prev = el('button', 'prev', '\u2190 Previous ' + PER_SCREEN);
        prev.type = 'button';
        prev.addEventListener('click', function () { self.show(self.screen - 1); });
        nav.appendChild(prev);
      }
      if (more) {
        var next = el('button', 'next', 'Next ' + PER_SCREEN + ' \u2192');
        next.type = 'button';
        next.addEventListener('click', function () {
          next.disabled = true;
          self.show(self.screen + 1);
        });
        nav.appendChild(next);
      }
      box.appendChild(nav);
    }
    bringIntoView();
  };

  var current = null;

  function search(text) {
    var box = document.getElementById('results');
    clearHits();
    box.textContent = '';
    current = null;
    if (text.trim() === '') return;
    var query = parse(text);
    if (query.error) {
      box.appendChild(el('p', 'summary', query.error));
      return;
    }
    new Search(text, query, box);
  }

  // A link to a message (#mN) puts it in view below the day's sticky
  // heading, also after the results above it have come in; until the
  // reader scrolls.
  var jumped = false, scrolledByHand = false;
  function bringIntoView() {
    if (scrolledByHand) return;
    var m = /^#(m\d+)$/.exec(location.hash);
    var e = m && document.getElementById(m[1]);
    if (!e) return;
    jumped = true;
    e.scrollIntoView({block: 'center'});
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
    ['wheel', 'touchmove', 'keydown', 'mousedown'].forEach(function (t) {
      window.addEventListener(t, function () { if (jumped) scrolledByHand = true; }, {passive: true});
    });
    window.addEventListener('hashchange', function () { scrolledByHand = false; bringIntoView(); });
    bringIntoView();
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
