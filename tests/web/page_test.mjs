// The page's own parts on Node: how the canvas fits a screen, the output limiter, the server.
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

import {Serve} from '../../platform/web/serve.mjs';

const require = createRequire(import.meta.url);
const {Fit, Install} = require('../../platform/web/shell.js');
const {Limiter, kLimit, kLookahead} = require('../../platform/web/limiter.js');

test('the canvas is the largest box of the game\'s shape on the screen, in device pixels', () => {
  const cases = [
    // [CSS width, CSS height, pixel ratio] -> [drawing buffer width, height]
    [[900, 520, 1], [900, 520]], [[1000, 700, 1], [1000, 577]],  // room above and below
    [[390, 844, 3], [1170, 676]],                           // a phone held upright: the full width
    [[844, 390, 3], [2025, 1170]],                          // held sideways: the full height
    [[1280, 720, 1.5], [1869, 1080]], [[1, 1, 1], [1, 1]],  // never an empty buffer
  ];
  for (const [[width, height, ratio], [pixelWidth, pixelHeight]] of cases) {
    const box = Fit(width, height, ratio);
    const what = `${width} x ${height} at ${ratio}`;
    assert.deepEqual([box.pixelWidth, box.pixelHeight], [pixelWidth, pixelHeight], what);
    assert.ok(box.cssWidth <= width && box.cssHeight <= height, `${what}: off the screen`);
    assert.ok(Math.abs(box.pixelWidth / box.pixelHeight - 900 / 520) < 0.01 || width < 2, what);
  }
});

// Stereo channels of a sine at a peak level, with a burst at four times the level from frame 2000.
function Signal(frames, level) {
  const left = new Float32Array(frames), right = new Float32Array(frames);
  for (let i = 0; i < frames; ++i) {
    const burst = i >= 2000 && i < 2400 ? 4 : 1;
    left[i] = level * burst * Math.sin(i / 7);
    right[i] = -left[i];
  }
  return {left, right};
}

test('the limiter keeps every sample under its limit and leaves quieter sound as it was', () => {
  const quiet = Signal(1000, 0.5);
  const {left, right} = Signal(1000, 0.5);
  const limiter = new Limiter(44100);
  limiter.Process(left, right);
  // Below the limit: the same samples, only later by the look-ahead.
  for (let i = kLookahead; i < 1000; ++i) assert.equal(left[i], quiet.left[i - kLookahead]);
  assert.equal(limiter.TakeLowestGain(), 1);

  const loud = Signal(20000, 0.8);
  limiter.Process(loud.left, loud.right);
  const peak = Math.max(...loud.left.map(Math.abs), ...loud.right.map(Math.abs));
  assert.ok(peak <= kLimit + 1e-6, `peak ${peak}`);
  assert.ok(limiter.TakeLowestGain() < 0.3);
  // The gain comes back after the burst: the end is as loud as the signal was.
  assert.ok(Math.max(...loud.left.slice(19000).map(Math.abs)) > 0.79);
});

test('the server sends a file whole once, then answers an unchanged file with 304', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'plumvane-serve-'));
  writeFileSync(join(folder, 'index.html'), 'page');
  const server = await Serve(folder);
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    const first = await fetch(`${base}/`);
    assert.equal(first.status, 200);
    assert.equal(await first.text(), 'page');
    const tag = first.headers.get('etag');
    assert.ok(tag);
    const again = await fetch(`${base}/index.html`, {headers: {'If-None-Match': tag}});
    assert.equal(again.status, 304);
    writeFileSync(join(folder, 'index.html'), 'a longer page');
    assert.equal((await fetch(`${base}/`, {headers: {'If-None-Match': tag}})).status, 200);
    // Nothing outside the folder.
    assert.notEqual((await fetch(`${base}/..%2f..%2fetc%2fpasswd`)).status, 200);
  } finally {
    server.close();
    rmSync(folder, {recursive: true, force: true});
  }
});

test(
    'the service worker: a failed look for a new version is quiet, a failed registration said',
    async () => {
      const said = [];
      const log = console.log;
      console.log = (text) => said.push(text);
      const saved = {window: globalThis.window, navigator: globalThis.navigator};
      const Offline = () =>
          Promise.reject(new TypeError('An unknown error occurred when fetching the script.'));
      try {
        globalThis.window = {isSecureContext: true};
        for (
            const [register, expected] of [
                // Offline, playing from the cache: the update check fails, and nothing is wrong.
                [() => Promise.resolve({update: Offline}), []],
                [() => Promise.resolve({update: () => Promise.resolve()}), []],
                // No service worker at all: the game will not play offline, and says so.
                [
                  Offline,
                  [
                    'Plumvane will not play offline: An unknown error occurred when fetching the script.'
                  ]
                ],
        ]) {
          said.length = 0;
          Object.defineProperty(
              globalThis, 'navigator', {value: {serviceWorker: {register}}, configurable: true});
          Install();
          await new Promise((done) => setTimeout(done, 10));
          assert.deepEqual(said, expected);
        }
      } finally {
        console.log = log;
        globalThis.window = saved.window;
        Object.defineProperty(
            globalThis, 'navigator', {value: saved.navigator, configurable: true});
      }
    });
