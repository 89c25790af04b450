// The published page as players meet it, in each engine: the canvas on a desktop and on a phone
// turned both ways, the first flap and nothing of the page over the game after it, a lost WebGL
// context, a synthesiser that fails to load with a gamepad to play, no WebGL, a second visit
// without a network, a visit after a new version, and every console clean throughout.
//   node release_test.mjs BUILD_DIR SHOT_DIR [ENGINE...]
// ENGINE: chromium (headless, over the DevTools protocol), firefox (Firefox ESR over WebDriver
// BiDi) or webkit (WebKitGTK's MiniBrowser over classic WebDriver), all three where none is
// named; the other two headed on a private virtual display. BUILD_DIR is what ./build-web made
// (site/, and npm/ with puppeteer-core); each case keeps a screenshot in SHOT_DIR, named for the
// engine. An engine that cannot run here is a skip, with its reason; exit 77 when all are.
import {cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';

import {Serve} from '../../platform/web/serve.mjs';

import {StartDisplay, StartSound} from './display.mjs';
import {Covered, FakeGamepad, Freeze, NoWebGl, Screen, SkyCorners, Thaw, WatchBlobs, WatchFrames} from './probes.mjs';
import {ConsoleHook} from './webkit.mjs';

const [buildDir, shotDir] = process.argv.slice(2, 4).map((p) => p && resolve(p));
const kEngines = ['chromium', 'firefox', 'webkit'];
const wanted = process.argv.length > 4 ? process.argv.slice(4) : kEngines;
if (!buildDir || !shotDir || wanted.some((name) => !kEngines.includes(name))) {
  console.error(`usage: node release_test.mjs BUILD_DIR SHOT_DIR [${kEngines.join('|')}...]`);
  process.exit(2);
}

const SKY = [79, 190, 255];
const kNoWebGlLine = 'This browser gives the page no WebGL, which Plumvane needs to draw.';
// The longest frame around the first flap, in ms: at most 50 (three frames at 60 Hz, which the
// browser's frame times give as 50.1), or on a machine too busy for that (software GL on shared
// cores), at most twice the longest of the three seconds before it. The stall this guards
// against was 350-530 ms, at 60 frames a second.
const kLongestFrame = 3 * 1000 / 60 + 0.5;
const Pause = (ms) => new Promise((done) => setTimeout(done, ms));

let failures = 0;
let engineName = '';
function Check(holds, text) {
  console.log(`${holds ? 'ok' : 'FAIL'}: ${engineName}: ${text}`);
  if (!holds) failures += 1;
  return holds;
}
// A case an engine cannot check, and why: said, never passed in silence.
function Skip(text, why) {
  console.log(`skip: ${engineName}: ${text}: ${why}`);
}

// ---- Sites: a folder served on its own origin ---------------------------------------------------

// Serves the folder; `preloads` run in each page before the page's own scripts: through the
// engine where it can, else put into index.html by the server, after the console's keeper. The
// server's failed answers and how often it sent each file whole (not a 304) are kept.
async function Site(engine, folder, preloads, port = 0) {
  const server = await Serve(folder, port);
  const site = {server, preloads, failures: [], sentWhole: new Map()};
  site.url = `http://localhost:${server.address().port}/`;
  site.origin = new URL(site.url).origin;
  server.on('request', (request, response) => response.on('finish', () => {
    if (response.statusCode >= 400)
      site.failures.push(`HTTP ${response.statusCode}: ${request.url}`);
    if (response.statusCode === 200)
      site.sentWhole.set(request.url, (site.sentWhole.get(request.url) || 0) + 1);
  }));
  if (engine.lacks.preload) {
    const [served] = server.listeners('request');
    server.removeListener('request', served);
    server.prependListener('request', (request, response) => {
      const path = new URL(request.url, site.url).pathname;
      if (path !== '/' && path !== '/index.html') return served(request, response);
      const scripts =
          [ConsoleHook, ...preloads].map((fn) => `<script>(${fn})();</script>`).join('');
      const page =
          readFileSync(join(folder, 'index.html'), 'utf8').replace('<head>', `<head>${scripts}`);
      response.writeHead(
          200, {'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-cache'});
      response.end(page);
    });
  }
  site.Close = () => {
    server.closeAllConnections();
    server.close();
  };
  return site;
}

async function Visit(page, site) {
  for (const preload of site.preloads) await page.Preload(preload);
  await page.Goto(site.url);
}

// What the page said on its consoles, and what the server refused it, less what is expected.
async function Complaints(page, site, expected = /^$/) {
  if (page.Collect) await page.Collect();
  return [...page.console.complaints, ...site.failures].filter((line) => !expected.test(line));
}

// ---- What the page shows ----------------------------------------------------------------------

// A screenshot of the page, kept, and decoded in the page for the probes that read it.
async function Shot(page, name) {
  const png = await page.Shot();
  writeFileSync(join(shotDir, `${engineName}-${name}.png`), png);
  await page.Evaluate(Screen, png.toString('base64'));
}

const Playing = (page) => page.Until(
    () => /^Plumvane FPS: \d+$/.test(document.title) && Module.plumvaneGl &&
        Module.plumvaneGl.draws > 0,
    30000);
// A boolean: the synthesiser (a MessagePort) is no value every driver can hand back.
const SoundReady = (page) => page.Until(
    () => Boolean(
        window.Module && Module.plumvaneMidi &&
        (Module.plumvaneMidi.synth || Module.plumvaneMidi.failure)),
    30000);

// The rows of the canvas on screen where something of the page lies over the game's drawing.
async function Overlay(page, name) {
  await page.Evaluate(Freeze);
  try {
    await Shot(page, name);
    return await page.Evaluate(Covered);
  } finally {
    await page.Evaluate(Thaw);
  }
}

const Spans = (spans) => spans.map(([from, to]) => `${from}-${to}`).join(', ');

// The longest interval between animation frames from 200 ms before the input to 1 s after,
// and in the three seconds before that, for comparison.
async function LongestFrameAround(page, input) {
  const before = await page.Evaluate(() => performance.now());
  await Pause(3000);
  const from = await page.Evaluate(() => performance.now());
  await Pause(200);
  await input();
  await Pause(1000);
  return page.Evaluate((before, from) => {
    const longest = (start, end) => {
      const times = window.plumvaneFrames.filter((t) => t >= start && t <= end);
      let most = 0;
      for (let i = 1; i < times.length; ++i) most = Math.max(most, times[i] - times[i - 1]);
      return most;
    };
    return {around: longest(from, Infinity), before: longest(before, from)};
  }, before, from);
}

// The bytes the page fetched before its first frame (where known), and in all once its sound
// was ready. Each file counts once: a second entry for it is the browser asking again (the
// server's no-cache), answered 304 without a body, which the entry gives the body's size.
const Bytes = (page) => page.Evaluate(() => {
  const entries =
      [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
  const sum = (list) => [...new Map(list.map((e) => [e.name, e.encodedBodySize])).values()].reduce(
      (total, size) => total + size, 0);
  const first = window.plumvaneFirstFrame;
  return {
    firstFrame: first === null ? null : sum(entries.filter((e) => e.responseEnd <= first)),
    sound: sum(entries),
  };
});

// ---- Screens ------------------------------------------------------------------------------------

const kDesktop = {
  width: 1280,
  height: 900
};
const kPhone = {
  width: 390,
  height: 844,
  scale: 3,
  phone: true
};
// The desktop page goes through these, then the phone's is turned. `tight`: the lines do not
// fit under the canvas and lie over its bottom edge until the first flap.
const kLayouts = [
  {name: 'desktop', device: 'desktop', viewport: kDesktop, hint: false},
  // A desktop window of 1280 x 900 less a browser's bars.
  {name: 'short-desktop', device: 'desktop', viewport: {width: 1280, height: 760}, tight: true},
  // Narrow and tall, yet no phone to turn.
  {name: 'tall-window', device: 'desktop', viewport: {width: 600, height: 900}, hint: false},
  {name: 'upright-phone', device: 'phone', viewport: kPhone, hint: true},
  {
    name: 'sideways-phone',
    device: 'phone',
    viewport: {...kPhone, width: 844, height: 390},
    tight: true
  },
];

// The canvas in the page: its box, its drawing buffer, the viewport the game last set, the
// page's scroll size and whether the turn-your-phone line shows.
const Layout = (page) => page.Evaluate(() => {
  const canvas = document.getElementById('canvas');
  const box = canvas.getBoundingClientRect();
  return {
    box: {x: box.x, y: box.y, width: box.width, height: box.height},
    buffer: [canvas.width, canvas.height],
    gameViewport: Module.plumvaneGl ? Module.plumvaneGl.kept.viewport : null,
    scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
    view: [window.innerWidth, window.innerHeight],
    ratio: window.devicePixelRatio,
    hint: getComputedStyle(document.getElementById('hint')).display !== 'none',
  };
});

// `playing`: the pipes may be in the corners.
async function CheckLayout(page, engine, layout, playing = false) {
  // The page fits the canvas to the new size, and the game draws at it, within a few frames.
  // (A canvas still at the size or place it had before lies partly outside the new view.)
  await page.Until(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    const set = Module.plumvaneGl && Module.plumvaneGl.kept.viewport;
    const inside = box.x >= -0.5 && box.y >= -0.5 && box.right <= innerWidth + 0.5 &&
        box.bottom <= innerHeight + 0.5;
    return inside && Math.min(innerWidth - box.width, innerHeight - box.height) <= 1 && set &&
        set[2] === canvas.width && set[3] === canvas.height;
  }, 5000);
  const got = await Layout(page);
  const {box, view} = got;
  const problems = [];
  if (Math.abs(box.width / box.height - 900 / 520) > 0.01) problems.push('not the game\'s shape');
  if (box.x < -0.5 || box.y < -0.5 || box.x + box.width > view[0] + 0.5 ||
      box.y + box.height > view[1] + 0.5) {
    problems.push('off the screen');
  }
  if (Math.min(view[0] - box.width, view[1] - box.height) > 1) problems.push('not the largest');
  if (got.scroll[0] > view[0] || got.scroll[1] > view[1]) problems.push(`scrolls (${got.scroll})`);
  if (Math.abs(got.buffer[0] - box.width * got.ratio) > 1 ||
      Math.abs(got.buffer[1] - box.height * got.ratio) > 1) {
    problems.push(`buffer ${got.buffer} not at the pixel ratio ${got.ratio}`);
  }
  if (!got.gameViewport || got.gameViewport[2] !== got.buffer[0] ||
      got.gameViewport[3] !== got.buffer[1]) {
    problems.push(`the game draws at ${got.gameViewport}, not the buffer's size`);
  }
  // Where the engine emulates no touch screen the page rightly sees none.
  const hint = Boolean(layout.hint) && !engine.lacks.touch;
  if (got.hint !== hint)
    problems.push(`the turn-your-phone line ${got.hint ? 'shows' : 'is missing'}`);
  if (!playing) {
    await Shot(page, `layout-${layout.name}`);
    if ((await page.Evaluate(SkyCorners, SKY)) < 1) problems.push('the sky is not in every corner');
  }
  Check(
      problems.length === 0,
      `${layout.name} ${view[0]} x ${view[1]} at ${got.ratio}: canvas ${box.width.toFixed(0)} x ` +
          `${box.height.toFixed(0)} CSS px, buffer ${got.buffer.join(' x ')}` +
          (problems.length ? ` (${problems.join('; ')})` : ''));
}

// Nothing of the page over the game, from the screenshot set against the canvas's drawing.
async function CheckClear(page, what, name) {
  const covered = await Overlay(page, name);
  const where =
      `rows ${Spans(covered.spans)} of the canvas at ` + covered.box.map(Math.round).join(', ');
  Check(
      covered.spans.length === 0,
      `${what}: nothing of the page over the game` + (covered.spans.length ? ` (${where})` : ''));
}

// ---- The cases, in each engine ----------------------------------------------------------------

async function RunEngine(engine) {
  // The desktop's page and the phone's each on an origin of its own: an engine whose console
  // lines name only their origin tells them apart.
  const bySite = {
    desktop: await Site(engine, join(buildDir, 'site'), [WatchFrames, WatchBlobs]),
    phone: await Site(engine, join(buildDir, 'site'), [WatchFrames, WatchBlobs]),
  };
  const sites = Object.values(bySite);
  const pages = {};
  try {
    // ---- Every screen, and the first flap on each device --------------------------------------

    for (const layout of kLayouts) {
      let page = pages[layout.device];
      if (page === undefined) {
        page = pages[layout.device] = await engine.Open(layout.viewport);
        await Visit(page, bySite[layout.device]);
        if (!Check(await Playing(page), `${layout.device}: the game draws`)) return;
      } else {
        await page.Front();
        await page.Viewport(layout.viewport);  // a window resized, a phone turned
      }
      await CheckLayout(page, engine, layout);
      if (layout.tight) {
        // Before the first flap the lines lie over the game: this is what the check sees.
        const covered = await Overlay(page, `lines-${layout.name}`);
        const shown = `rows ${Spans(covered.spans)}`;
        Check(
            covered.spans.length > 0,
            `${layout.name}: before the first flap the lines lie over the game, and the ` +
                `screenshot shows them (${shown})`);
      }
    }

    // The first flap in the layouts whose lines lie over the game: they give way, wholly.
    const tight = kLayouts.filter((layout) => layout.tight);
    for (const [device, input] of [
             ['desktop', (page) => page.Key(' ')],
             ['phone', (page) => page.Tap(200, 200)],
    ]) {
      const page = pages[device];
      const layout = tight.find((l) => l.device === device);
      await page.Front();
      await page.Viewport(layout.viewport);
      await SoundReady(page);
      const bytes = await Bytes(page);
      const longest = await LongestFrameAround(page, () => input(page));
      const firstFrame = bytes.firstFrame === null ?
          'the first frame\'s bytes not known (no script before the page\'s)' :
          `${(bytes.firstFrame / 1024).toFixed(0)} KB before the first frame`;
      const frames = (what, found) => `${device}: the longest frame around ${what} is ` +
          `${found.around.toFixed(1)} ms (at most 50; ${found.before.toFixed(1)} ms in the three ` +
          `seconds before)`;
      const sizes = `${firstFrame}, ${(bytes.sound / 1024).toFixed(0)} KB with the sound`;
      const fits = (found) => found.around <= Math.max(kLongestFrame, 2 * found.before);
      if (engine.lacks.audioStart) {
        // The engine's own cost, said; the page's is what the next flap costs.
        Skip(`${frames('the first flap', longest)}; ${sizes}`, engine.lacks.audioStart);
        // What the page costs shows on every flap; a stall of the machine (once, in CI, a
        // second-long frame after a quiet three seconds) on one. Up to three flaps are timed.
        const tries = [];
        do {
          tries.push(await LongestFrameAround(page, () => input(page)));
        } while (!fits(tries.at(-1)) && tries.length < 3);
        const earlier = tries.slice(0, -1).map((found) => `${found.around.toFixed(1)} ms`);
        Check(
            fits(tries.at(-1)),
            frames('the next flap', tries.at(-1)) +
                (earlier.length ? `; the flaps before it ${earlier.join(', ')}` : ''));
      } else {
        Check(fits(longest), `${frames('the first flap', longest)}; ${sizes}`);
      }
      if (engine.lacks.audio) {
        Skip(`${device}: the flap is heard`, engine.lacks.audio);
      } else {
        Check(
            await page.Until(() => Module.plumvaneMidi.Level() > 0.01, 10000),
            `${device}: the flap is heard`);
      }
      Check(
          await page.Evaluate(() => document.body.classList.contains('playing')),
          `${device}: the flap started the round`);
      await CheckClear(page, `${layout.name} after the first flap`, `playing-${layout.name}`);
    }

    // Resized and turned while playing: still nothing over the game.
    for (const layout of kLayouts) {
      const page = pages[layout.device];
      await page.Front();
      await page.Viewport(layout.viewport);
      await CheckLayout(page, engine, layout, true);
      await CheckClear(page, `${layout.name} resized while playing`, `resized-${layout.name}`);
    }

    // ---- A lost WebGL context, given back -----------------------------------------------------

    const desktop = pages.desktop;
    await desktop.Front();
    await desktop.Evaluate(async () => {
      const lose =
          document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
      lose.loseContext();
      await new Promise((done) => setTimeout(done, 500));
      lose.restoreContext();
    });
    await Pause(1000);
    const drawsBefore = await desktop.Evaluate(() => Module.plumvaneGl.draws);
    await Pause(500);
    const drawing = (await desktop.Evaluate(() => Module.plumvaneGl.draws)) > drawsBefore;
    await Shot(desktop, 'context-restored');
    Check(
        drawing && (await desktop.Evaluate(SkyCorners, SKY)) === 1 &&
            !(await desktop.Evaluate(
                () => /stopped/.test(document.getElementById('status').textContent))),
        'after a lost and restored WebGL context the game goes on drawing');

    for (const [device, page] of Object.entries(pages)) {
      // The context lost on purpose above, which Firefox notes.
      const complaints = await Complaints(page, bySite[device], /WebGL context was lost/);
      Check(
          complaints.length === 0,
          `${device}: nothing on any console, worklets included` +
              (complaints.length ? `:\n  ${complaints.join('\n  ')}` : ''));
    }

    // ---- The synthesiser's files missing, and a gamepad ---------------------------------------

    {
      const folder = mkdtempSync(join(tmpdir(), 'plumvane-silent-'));
      cpSync(
          join(buildDir, 'site'), folder,
          {recursive: true, filter: (path) => !/\.sf[23]$/.test(path)});
      const silent = await Site(engine, folder, [WatchFrames, FakeGamepad]);
      sites.push(silent);
      const page = await engine.Open(kDesktop);
      await Visit(page, silent);
      await Playing(page);
      await SoundReady(page);
      const status = await page.Evaluate(() => document.getElementById('status').textContent);
      const failure = await page.Evaluate(() => Module.plumvaneMidi.failure);
      Check(
          /without sound/.test(status) && !status.includes('\n'),
          `a missing soundfont: one line in the page, "${status}" (${failure})`);
      await page.Evaluate(() => {
        window.plumvanePad.buttons[0] = {pressed: true, touched: true, value: 1};
      });
      await Pause(300);
      await page.Evaluate(() => {
        window.plumvanePad.buttons[0] = {pressed: false, touched: false, value: 0};
      });
      const started = await page.Until(() => document.body.classList.contains('playing'), 3000);
      await Shot(page, 'gamepad-silent');
      const complaints = await Complaints(page, silent, /\.sf[23]|without sound|status of 404/);
      Check(
          started && complaints.length === 0,
          'a gamepad button flaps, and the silent game plays on' +
              (complaints.length ? `:\n  ${complaints.join('\n  ')}` : ''));
      await page.Close();
      rmSync(folder, {recursive: true, force: true});
    }

    // ---- No WebGL -----------------------------------------------------------------------------

    {
      const blocked = await Site(engine, join(buildDir, 'site'), [NoWebGl]);
      sites.push(blocked);
      const page = await engine.Open(kDesktop);
      await Visit(page, blocked);
      await page.Until(() => document.getElementById('status').textContent !== '', 30000);
      const shown = await page.Evaluate(() => {
        const visible = (id) => {
          const element = document.getElementById(id);
          return !element.hidden && getComputedStyle(element).display !== 'none';
        };
        return {
          lines: document.getElementById('bar').innerText.trim(),
          help: visible('help'),
          hint: visible('hint'),
          fullscreen: visible('fullscreen'),
        };
      });
      await Shot(page, 'no-webgl');
      const complaints = await Complaints(page, blocked);
      const said = complaints.filter((line) => !line.includes(kNoWebGlLine));
      Check(
          shown.lines === kNoWebGlLine && !shown.help && !shown.hint && !shown.fullscreen &&
              complaints.length === 1 && said.length === 0,
          `without WebGL the page says "${shown.lines}"` +
              `${shown.help || shown.fullscreen ? ', and still invites a flap' : ''}` +
              `, and on its console ${complaints.length} line(s)` +
              (said.length ? `:\n  ${said.join('\n  ')}` : ''));
      await page.Close();
    }

    // ---- A second visit with no network -------------------------------------------------------

    {
      const page = pages.phone;
      const main = bySite.phone;
      await page.Front();
      const cached = await page.Evaluate(async () => {
        await navigator.serviceWorker.ready;
        const names = await caches.keys();
        return names.length === 1 ? (await (await caches.open(names[0])).keys()).length : 0;
      });
      const soundfontSent = sites.reduce(
          (total, site) => total +
              [...site.sentWhole]
                  .filter(([path]) => /\.sf[23]$/.test(path))
                  .reduce((sum, [, count]) => sum + count, 0),
          0);
      const sent =
          `the soundfont was sent ${soundfontSent} times to ${Object.keys(pages).length} ` +
          'pages and their service workers: the service workers took it from the browser\'s cache';
      if (engine.lacks.sharedCache)
        Skip(sent, engine.lacks.sharedCache);
      else
        Check(soundfontSent <= Object.keys(pages).length, sent);
      // No server: every request the page or its service worker makes fails, as with no network.
      // (The browser's own offline emulation lingers in the service worker after it is lifted.)
      const port = main.server.address().port;
      main.Close();
      await Complaints(page, main);
      page.console.Clear();
      await page.Reload();
      const playing = await Playing(page);
      const sound = await SoundReady(page);
      const failure = await page.Evaluate(() => Module.plumvaneMidi.failure);
      await Shot(page, 'offline');
      const sky = await page.Evaluate(SkyCorners, SKY);
      Check(
          playing && sound && failure === null && sky === 1,
          `offline, the second visit plays with its sound (${cached} files kept)` +
              (playing ? '' : ', not drawing') + (sound ? '' : ', no synthesiser within 30 s') +
              (failure ? `: ${failure}` : '') + (sky === 1 ? '' : ', no sky in the corners'));
      // The page's look for a new version fails meanwhile, which is nothing to tell. One of the
      // test's own ends after it (Chromium takes a minute to give up on a server that is gone).
      await page.Evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        if (registration) await registration.update().catch(() => {});
      });
      await Pause(500);
      await Complaints(page, main);
      const said = page.console.messages.filter(
          (line) => /offline|ServiceWorker|service worker/i.test(line));
      // Firefox writes of the worklet of the page that was left, cut off as it was torn down,
      // on its own output, which names only the origin: told apart by the blob it came from.
      const mine = (await page.Evaluate(() => window.plumvaneBlobs)) || [];
      const left = (line) => /Script terminated by timeout/.test(line) &&
          /blob:\S+?(?=\))/.test(line) && !mine.includes(/blob:\S+?(?=\))/.exec(line)[0]);
      const complaints = page.console.complaints.filter((line) => !left(line));
      const cut = page.console.complaints.length - complaints.length;
      if (cut > 0) {
        console.log(
            `note: ${engineName}: the page left by the reload had its synthesiser cut off as it ` +
            `was torn down, which the engine reported ${cut} time(s) as a script terminated by ` +
            'timeout: of that page, not of the one offline');
      }
      Check(
          said.length === 0 && complaints.length === 0,
          'offline, nothing said of not playing offline, nor anything else' +
              (said.length + complaints.length ? `:\n  ${[...said, ...complaints].join('\n  ')}` :
                                                 ''));

      // ---- A new version on the next visit ----------------------------------------------------

      // The same files as another build would publish them: a service worker with its own cache.
      const next = mkdtempSync(join(tmpdir(), 'plumvane-next-'));
      cpSync(join(buildDir, 'site'), next, {recursive: true});
      const worker = readFileSync(join(next, 'sw.js'), 'utf8');
      writeFileSync(
          join(next, 'sw.js'),
          worker.replace(/const kCache = 'plumvane-[^']*'/, 'const kCache = \'plumvane-next\''));
      const nextSite = await Site(engine, next, main.preloads, port);
      sites.push(nextSite);
      try {
        // The page looks for a new version once its sound is ready. Now and then (under load, in
        // Chromium) the first look, just after the server came back on the same port, leaves
        // both caches: the new version's install failed or is held. The page looks again on
        // the next visit, which must settle it.
        const Visited = async () => {
          await page.Reload();
          await SoundReady(page);
          return page.Until(async () => {
            const names = await caches.keys();
            return names.length === 1 && names[0] === 'plumvane-next';
          }, 30000);
        };
        let replaced = await Visited();
        if (!replaced) {
          const left = await page.Evaluate(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            const Say = (worker) => worker ? worker.state : 'none';
            return `caches ${(await caches.keys()).join(', ')}; service workers: installing ` +
                `${Say(registration.installing)}, waiting ${Say(registration.waiting)}, active ` +
                `${Say(registration.active)}`;
          });
          const refused = nextSite.failures.length ? nextSite.failures.join(', ') : 'nothing';
          console.log(
              `note: ${engineName}: the first visit after a new version left ${left} (the ` +
              `server refused ${refused}); a second visit looks again`);
          replaced = await Visited();
        }
        const names = await page.Evaluate(() => caches.keys());
        const playing = await Playing(page);
        Check(
            replaced && playing,
            `the next visit after a new version keeps only its cache (${names.join(', ')})` +
                (replaced ? '' : ', not within two visits of 30 s') +
                (playing ? '' : ', and the game is not drawing'));
      } finally {
        rmSync(next, {recursive: true, force: true});
      }
    }
  } finally {
    for (const site of sites) site.Close();
  }
}

// ---- The engines ------------------------------------------------------------------------------

// Starts the engine with what it needs: {engine, Stop()}, or throws saying why it cannot run.
async function Start(name) {
  const stops = [];
  const Stop = async () => {
    for (const stop of stops.reverse()) await stop();
  };
  try {
    if (name === 'chromium') {
      const {Engine} = await import('./chromium.mjs');
      const engine = await Engine(buildDir);
      stops.push(() => engine.Close());
      return {engine, Stop};
    }
    const display = await StartDisplay();
    stops.push(display.Stop);
    const env = {DISPLAY: display.display};
    let audio = null;
    if (name === 'firefox') {
      // Firefox starts no audio without a sound server.
      const sound = await StartSound();
      if (sound.server !== null) {
        stops.push(sound.Stop);
        env.PULSE_SERVER = sound.server;
      } else {
        audio = `no sound server, without which Firefox plays nothing: ${sound.why}`;
      }
    }
    const {Engine} = await import(name === 'firefox' ? './firefox.mjs' : './webkit.mjs');
    const engine = await Engine(buildDir, env);
    stops.push(() => engine.Close());
    if (audio) engine.lacks.audio = audio;
    return {engine, Stop};
  } catch (error) {
    await Stop();
    throw error;
  }
}

mkdirSync(shotDir, {recursive: true});
let skipped = 0;
for (const name of wanted) {
  engineName = name;
  let started;
  try {
    started = await Start(name);
  } catch (error) {
    console.log(`SKIP: ${name} cannot run here: ${error.message}`);
    skipped += 1;
    continue;
  }
  for (const [feature, why] of Object.entries(started.engine.lacks))
    console.log(`note: ${name} lacks ${feature}: ${why}`);
  try {
    await RunEngine(started.engine);
  } catch (error) {
    Check(false, error.stack);
  } finally {
    await started.Stop();
  }
}
const ran = wanted.length - skipped;
console.log(`${ran} engine(s) ran, ${skipped} skipped; ${failures} check(s) failed`);
process.exit(failures ? 1 : ran === 0 ? 77 : 0);
