// The published page as players meet it, in headless Chromium: the canvas on a desktop and on a
// phone turned both ways, the frames around the first flap, a lost WebGL context, a synthesiser
// that fails to load with a gamepad to play, a second visit without a network, and a visit
// after a new version.
//   node release_test.mjs BUILD_DIR SHOT_DIR
// BUILD_DIR is what ./build-web made (site/, and npm/ with puppeteer-core); each case keeps a
// screenshot in SHOT_DIR.
import {cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';

import {Serve} from '../../platform/web/serve.mjs';

import {Launch} from './chromium.mjs';

const [buildDir, shotDir] = process.argv.slice(2).map((p) => p && resolve(p));
if (!buildDir || !shotDir) {
  console.error('usage: node release_test.mjs BUILD_DIR SHOT_DIR');
  process.exit(2);
}

const SKY = [79, 190, 255];
// The longest frame around the first flap, in ms: at most 50 (three frames at 60 Hz, which the
// browser's frame times give as 50.1), or on a machine too busy for that (software GL on shared
// cores), at most twice the longest of the three seconds before it. The stall this guards
// against was 350-530 ms, at 60 frames a second.
const kLongestFrame = 3 * 1000 / 60 + 0.5;
const Pause = (ms) => new Promise((done) => setTimeout(done, ms));

let failures = 0;
function Check(holds, text) {
  console.log(`${holds ? 'ok' : 'FAIL'}: ${text}`);
  if (!holds) failures += 1;
  return holds;
}

mkdirSync(shotDir, {recursive: true});
const chromium = await Launch(buildDir);
const {browser, server, url} = chromium;
// How often the server sent each file whole (not a 304 to a revalidation).
const sentWhole = new Map();
server.on('request', (request, response) => response.on('finish', () => {
  if (response.statusCode === 200)
    sentWhole.set(request.url, (sentWhole.get(request.url) || 0) + 1);
}));

// Each animation frame's time, and the time of the first frame the game drew, kept by the page.
function WatchFrames() {
  window.plumvaneFrames = [];
  window.plumvaneFirstFrame = null;
  const tick = (time) => {
    window.plumvaneFrames.push(time);
    if (window.plumvaneFirstFrame === null && window.Module && Module.plumvaneGl &&
        Module.plumvaneGl.draws > 0) {
      window.plumvaneFirstFrame = performance.now();
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// A page with the frame watch and a record of what it complained of; `expected` lists the
// failed requests a case causes on purpose.
async function Open(context, viewport, expected = /^$/) {
  const page = await context.newPage();
  page.complaints = [];
  page.on('console', (message) => {
    if (/GL Driver Message/.test(message.text())) return;  // the software GL on readbacks
    if (/^(error|warn|warning)$/.test(message.type()) && !expected.test(message.text())) {
      page.complaints.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => page.complaints.push(`page error: ${error.message}`));
  page.on('response', (response) => {
    if (response.status() >= 400 && !expected.test(response.url())) {
      page.complaints.push(`HTTP ${response.status()}: ${response.url()}`);
    }
  });
  await page.evaluateOnNewDocument(WatchFrames);
  await page.setViewport(viewport);
  return page;
}

// Waits until the check (a function run in the page) holds; false after the time given. A page
// between two documents (a reload) is asked again.
async function Until(page, check, ms, ...args) {
  const deadline = Date.now() + ms;
  for (;;) {
    const left = deadline - Date.now();
    if (left <= 0) return false;
    try {
      await page.waitForFunction(check, {timeout: left, polling: 50}, ...args);
      return true;
    } catch {
      await Pause(100);
    }
  }
}

// The share of the canvas's four corners that show the sky, from a screenshot decoded in the page.
async function SkyCorners(page, name) {
  const canvas = await page.$('#canvas');
  const box = await canvas.boundingBox();
  const png = await page.screenshot({encoding: 'base64'});
  writeFileSync(join(shotDir, `${name}.png`), Buffer.from(png, 'base64'));
  return page.evaluate(async (png, box, sky) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
    const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d', {
      willReadFrequently: true
    });
    context.drawImage(bitmap, 0, 0);
    const scale = bitmap.width / window.innerWidth;
    let hits = 0;
    // Near the corners, clear of the fullscreen button and of the lines over the bottom edge.
    for (const [fx, fy] of [[0.01, 0.02], [0.94, 0.02], [0.01, 0.8], [0.94, 0.8]]) {
      const x = Math.floor((box.x + fx * box.width) * scale);
      const y = Math.floor((box.y + fy * box.height) * scale);
      const d = context.getImageData(x, y, 1, 1).data;
      if (sky.every((v, i) => Math.abs(d[i] - v) <= 4)) hits += 1;
    }
    return hits / 4;
  }, png, box, SKY);
}

const Playing = (page) => Until(
    page,
    () => /^Plumvane FPS: \d+$/.test(document.title) && Module.plumvaneGl &&
        Module.plumvaneGl.draws > 0,
    30000);
const SoundReady = (page) => Until(
    page,
    () => window.Module && Module.plumvaneMidi &&
        (Module.plumvaneMidi.synth || Module.plumvaneMidi.failure),
    30000);

// The longest interval between animation frames from 200 ms before the input to 1 s after,
// and in the three seconds before that, for comparison.
async function LongestFrameAround(page, input) {
  const before = await page.evaluate(() => performance.now());
  await Pause(3000);
  const from = await page.evaluate(() => performance.now());
  await Pause(200);
  await input();
  await Pause(1000);
  return page.evaluate((before, from) => {
    const longest = (start, end) => {
      const times = window.plumvaneFrames.filter((t) => t >= start && t <= end);
      let most = 0;
      for (let i = 1; i < times.length; ++i) most = Math.max(most, times[i] - times[i - 1]);
      return most;
    };
    return {around: longest(from, Infinity), before: longest(before, from)};
  }, before, from);
}

// The bytes the page fetched before its first frame, and in all once its sound was ready.
const Bytes = (page) => page.evaluate(() => {
  const entries =
      [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
  const sum = (list) => list.reduce((total, e) => total + e.encodedBodySize, 0);
  return {
    firstFrame: sum(entries.filter((e) => e.responseEnd <= window.plumvaneFirstFrame)),
    sound: sum(entries),
  };
});

const kDevices = {
  desktop: {width: 1280, height: 800, deviceScaleFactor: 1},
  phone: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
};
// The layout cases: a desktop window, then narrowed, then a phone held upright and turned
// sideways. The desktop page keeps its last size for the cases after these.
const kLayouts = [
  {name: 'desktop', device: 'desktop', viewport: kDevices.desktop, hint: false},
  // Narrow and tall, yet no phone to turn.
  {
    name: 'tall window',
    device: 'desktop',
    hint: false,
    viewport: {...kDevices.desktop, width: 600, height: 900}
  },
  {name: 'upright phone', device: 'phone', viewport: kDevices.phone, hint: true},
  {
    name: 'sideways phone',
    device: 'phone',
    hint: false,
    viewport: {...kDevices.phone, width: 844, height: 390}
  },
];

// The canvas in the page: its box, its drawing buffer, the viewport the game last set, the
// page's scroll size and whether the turn-your-phone line shows.
const Layout = (page) => page.evaluate(() => {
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

async function CheckLayout(page, layout) {
  // The game draws at the new size within a few frames of the change.
  await Until(page, () => {
    const canvas = document.getElementById('canvas');
    const set = Module.plumvaneGl && Module.plumvaneGl.kept.viewport;
    return set && set[2] === canvas.width && set[3] === canvas.height;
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
  if (got.hint !== layout.hint)
    problems.push(`the turn-your-phone line ${got.hint ? 'shows' : 'is missing'}`);
  const sky = await SkyCorners(page, `layout-${layout.name.replace(' ', '-')}`);
  if (sky < 1) problems.push('the sky is not in every corner');
  Check(
      problems.length === 0,
      `${layout.name} ${view[0]} x ${view[1]}: canvas ${box.width.toFixed(0)} x ` +
          `${box.height.toFixed(0)} CSS px, buffer ${got.buffer.join(' x ')}` +
          (problems.length ? ` (${problems.join('; ')})` : ''));
}

try {
  const context = browser.defaultBrowserContext();
  const pages = {};

  // ---- Every screen, and the first flap on each device ----------------------------------------

  for (const layout of kLayouts) {
    let page = pages[layout.device];
    if (page === undefined) {
      page = pages[layout.device] = await Open(context, layout.viewport);
      await page.goto(url);
      if (!Check(await Playing(page), `${layout.device}: the game draws`)) continue;
    } else {
      await page.setViewport(layout.viewport);  // the phone turned
    }
    await CheckLayout(page, layout);
  }

  for (const [device, input] of [
           ['desktop', (page) => page.keyboard.press('Space')],
           ['phone', (page) => page.touchscreen.tap(200, 200)],
  ]) {
    const page = pages[device];
    await page.bringToFront();  // a tab in the background gets no animation frames
    await SoundReady(page);
    const bytes = await Bytes(page);
    const longest = await LongestFrameAround(page, () => input(page));
    Check(
        longest.around <= Math.max(kLongestFrame, 2 * longest.before),
        `${device}: the longest frame around the first flap is ${longest.around.toFixed(1)} ms ` +
            `(at most 50; ${longest.before.toFixed(1)} ms in the three seconds before); ` +
            `${(bytes.firstFrame / 1024).toFixed(0)} KB before the ` +
            `first frame, ${(bytes.sound / 1024).toFixed(0)} KB with the sound`);
    Check(
        await Until(page, () => Module.plumvaneMidi.Level() > 0.01, 10000),
        `${device}: the flap is heard`);
  }

  // ---- A lost WebGL context, given back -------------------------------------------------------

  const desktop = pages.desktop;
  await desktop.bringToFront();
  await desktop.evaluate(async () => {
    const lose =
        document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
    lose.loseContext();
    await new Promise((done) => setTimeout(done, 500));
    lose.restoreContext();
  });
  await Pause(1000);
  const drawsBefore = await desktop.evaluate(() => Module.plumvaneGl.draws);
  await Pause(500);
  const drawing = (await desktop.evaluate(() => Module.plumvaneGl.draws)) > drawsBefore;
  Check(
      drawing && (await SkyCorners(desktop, 'context-restored')) === 1 &&
          !(await desktop.evaluate(
              () => /stopped/.test(document.getElementById('status').textContent))),
      'after a lost and restored WebGL context the game goes on drawing');

  for (const [device, page] of Object.entries(pages)) {
    Check(
        page.complaints.length === 0,
        `${device}: nothing on the console` +
            (page.complaints.length ? `:\n  ${page.complaints.join('\n  ')}` : ''));
  }

  // ---- The synthesiser's files missing, and a gamepad -----------------------------------------

  {
    const isolated = await browser.createBrowserContext();
    const page = await Open(isolated, kDevices.desktop, /\.sf[23]|without sound|status of 404/);
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (/\.sf[23]$/.test(request.url()))
        request.respond({status: 404, body: ''});
      else
        request.continue();
    });
    // A standard gamepad with nothing pressed, which the test presses below.
    await page.evaluateOnNewDocument(() => {
      const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
      window.plumvanePad = {
        index: 0,
        id: 'test pad',
        connected: true,
        mapping: 'standard',
        buttons,
        axes: [0, 0, 0, 0],
        timestamp: 0
      };
      navigator.getGamepads = () => [window.plumvanePad, null, null, null];
    });
    await page.goto(url);
    await Playing(page);
    await SoundReady(page);
    const status = await page.$eval('#status', (p) => p.textContent);
    const failure = await page.evaluate(() => Module.plumvaneMidi.failure);
    Check(
        /without sound/.test(status) && !status.includes('\n'),
        `a missing soundfont: one line in the page, "${status}" (${failure})`);
    await page.evaluate(() => {
      window.plumvanePad.buttons[0] = {pressed: true, touched: true, value: 1};
    });
    await Pause(300);
    await page.evaluate(() => {
      window.plumvanePad.buttons[0] = {pressed: false, touched: false, value: 0};
    });
    // The round has started when the START prompt stops blinking: the title's score line shows.
    const started = await Until(page, () => document.body.classList.contains('playing'), 3000);
    await SkyCorners(page, 'gamepad-silent');
    Check(
        started && page.complaints.length === 0,
        'a gamepad button flaps, and the silent game plays on' +
            (page.complaints.length ? `:\n  ${page.complaints.join('\n  ')}` : ''));
    await isolated.close();
  }

  // ---- A second visit with no network ---------------------------------------------------------

  {
    const page = pages.phone;
    await page.bringToFront();
    const cached = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const names = await caches.keys();
      return names.length === 1 ? (await (await caches.open(names[0])).keys()).length : 0;
    });
    const soundfontSent = [...sentWhole]
                              .filter(([path]) => /\.sf[23]$/.test(path))
                              .reduce((total, [, count]) => total + count, 0);
    Check(
        soundfontSent <= Object.keys(pages).length,
        `the soundfont was sent ${soundfontSent} times to ${Object.keys(pages).length} pages ` +
            'and the service worker: the service worker took it from the browser\'s cache');
    // No server: every request the page or its service worker makes fails, as with no network.
    // (The browser's own offline emulation lingers in the service worker after it is lifted.)
    const port = server.address().port;
    server.closeAllConnections();
    server.close();
    page.complaints.length = 0;
    await page.reload();
    const loaded = await Playing(page) && await SoundReady(page);
    const failure = await page.evaluate(() => Module.plumvaneMidi.failure);
    Check(
        loaded && failure === null && (await SkyCorners(page, 'offline')) === 1,
        `offline, the second visit plays with its sound (${cached} files kept)` +
            (failure ? `: ${failure}` : ''));

    // ---- A new version on the next visit ------------------------------------------------------

    // The same files as another build would publish them: a service worker with its own cache.
    const next = mkdtempSync(join(tmpdir(), 'plumvane-next-'));
    cpSync(join(buildDir, 'site'), next, {recursive: true});
    const worker = readFileSync(join(next, 'sw.js'), 'utf8');
    writeFileSync(
        join(next, 'sw.js'),
        worker.replace(/const kCache = 'plumvane-[^']*'/, 'const kCache = \'plumvane-next\''));
    const nextServer = await Serve(next, port);
    try {
      await page.reload();
      // The page looks for a new version once its sound is ready.
      await SoundReady(page);
      const replaced = await Until(page, async () => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === 'plumvane-next';
      }, 60000);
      const names = await page.evaluate(() => caches.keys());
      Check(
          replaced && await Playing(page),
          `the next visit after a new version keeps only its cache (${names.join(', ')})`);
    } finally {
      nextServer.closeAllConnections();
      nextServer.close();
      rmSync(next, {recursive: true, force: true});
    }
  }
} catch (error) {
  Check(false, error.stack);
} finally {
  await chromium.Close();
}
process.exit(failures ? 1 : 0);
