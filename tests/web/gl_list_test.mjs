// The browser layer's OpenGL entry points (platform/web/library_page.js) are exactly the calls of
// the GL list (platform/gl_api.h), each taking the list's number of arguments: a call missing
// from the page fails only when the game first makes it, in a player's browser.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {test} from 'node:test';
import vm from 'node:vm';

const root = new URL('../../', import.meta.url);

// name -> number of parameters, from the PLUMVANE_GL(type, name, (parameters), (arguments)) lines.
function GlList(text) {
  const calls = new Map();
  for (const [, name, parameters] of text.matchAll(
           /^PLUMVANE_GL\([^,]+,\s*(\w+),\s*\(([^)]*)\)/gm)) {
    calls.set(name, parameters.trim() === '' ? 0 : parameters.split(',').length);
  }
  return calls;
}

// name -> number of parameters of every gl* function the library hands to Emscripten.
function PageGlCalls(text) {
  const library = {};
  vm.runInNewContext(text, {
    LibraryManager: {library},
    mergeInto: (target, entries) => Object.assign(target, entries),
    autoAddDeps: () => {},
  });
  const calls = new Map();
  for (const [name, value] of Object.entries(library)) {
    if (/^gl[A-Z][A-Za-z0-9]*$/.test(name))
      calls.set(name, typeof value === 'function' ? value.length : -1);
  }
  return calls;
}

const Sorted = (map) => [...map.entries()].sort(([a], [b]) => a.localeCompare(b));

test('the page implements exactly the GL list, with its arities', () => {
  const list = GlList(readFileSync(new URL('platform/gl_api.h', root), 'utf8'));
  assert.ok(list.size >= 20, `only ${list.size} calls read from the list`);
  const page = PageGlCalls(readFileSync(new URL('platform/web/library_page.js', root), 'utf8'));
  assert.deepEqual(Sorted(page), Sorted(list));
});

test('a call missing, extra or with another arity is told apart', () => {
  const list = GlList(
      'PLUMVANE_GL(void, glEnd, (), ())\nPLUMVANE_GL(void, glClear, (GLbitfield mask), (mask))\n');
  assert.deepEqual(Sorted(list), [['glClear', 1], ['glEnd', 0]]);
  const page = (entries) => PageGlCalls(`mergeInto(LibraryManager.library, {${entries}});`);
  assert.deepEqual(
      Sorted(page('glEnd: function () {}, glClear: function (m) {}, glEnd__deps: []')),
      Sorted(list));
  assert.notDeepEqual(Sorted(page('glEnd: function () {}')), Sorted(list));
  assert.notDeepEqual(Sorted(page('glEnd: function () {}, glClear: function () {}')), Sorted(list));
  assert.notDeepEqual(
      Sorted(page(
          'glEnd: function () {}, glClear: function (m) {}, glColor4f: function (r, g, b, a) {}')),
      Sorted(list));
});
