// The page beside its floor, in one run of headless Chromium: the published page (build-wasm/
// site/) and floor.html, which replays the game's captured GL calls through the page's own GL
// subset, taken in turn, on a desktop viewport and on an emulated phone at a device pixel ratio
// of 3, on the waiting screen and in play. For each it traces the renderer's main thread for a
// few seconds and takes its CPU time per animation frame.
//   node run.mjs BUILD_DIR CAPTURE OUT RUNS
// BUILD_DIR is what ./build-web made (site/, npm/ with puppeteer-core); CAPTURE is
// plumvane_capture's file. Writes OUT.VIEW.SCREEN (VIEW: desktop, phone; SCREEN: waiting, play),
// a line a run: "GAME_MS FLOOR_MS GAME_FRAMES FLOOR_FRAMES" (main-thread CPU ms per frame, and
// the frames the trace saw).
import {appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {Launch} from '../../tests/web/chromium.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const [buildDir, capture, out, runsText] = process.argv.slice(2);
const runs = Number(runsText);
if (!buildDir || !capture || !out || !(runs > 0)) {
  console.error('usage: node run.mjs BUILD_DIR CAPTURE OUT RUNS');
  process.exit(2);
}

const kViews = {
  desktop: {width: 1280, height: 900, deviceScaleFactor: 1},
  phone: {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
};
const kSettle = 2000, kTraced = 3000, kFlapEvery = 400;
const Pause = (ms) => new Promise((done) => setTimeout(done, ms));

// The published files and the floor's, served from one folder; the operations' names in the
// order of the GL list, which numbers the capture's calls.
function Folder() {
  const folder = mkdtempSync(join(tmpdir(), 'plumvane-page-floor-'));
  cpSync(join(resolve(buildDir), 'site'), join(folder, 'site'), {recursive: true});
  symlinkSync(join(resolve(buildDir), 'npm'), join(folder, 'npm'));
  for (const file of ['floor.html', 'floor.js'])
    cpSync(join(here, file), join(folder, 'site', file));
  cpSync(join(root, 'platform/web/gl_subset.js'), join(folder, 'site/gl_subset.js'));
  cpSync(resolve(capture), join(folder, 'site/capture.bin'));
  const list = readFileSync(join(root, 'platform/gl_api.h'), 'utf8');
  const ops = [...list.matchAll(/^PLUMVANE_GL\([^,]+,\s*(\w+),/gm)].map((m) => m[1]);
  writeFileSync(join(folder, 'site/ops.json'), JSON.stringify(ops));
  return folder;
}

// The renderer main thread that ran the most animation frames, and its CPU time in them.
function MainThread(trace) {
  const names = new Map();
  const threads = new Map();
  for (const e of trace.traceEvents) {
    const key = `${e.pid}:${e.tid}`;
    if (e.ph === 'M' && e.name === 'thread_name') names.set(key, e.args.name);
    if (!threads.has(key)) threads.set(key, {frames: 0, tasks: []});
    const thread = threads.get(key);
    if (e.name === 'FireAnimationFrame') thread.frames += 1;
    if (e.name === 'RunTask' && e.ph === 'X') thread.tasks.push(e);
  }
  let best = null;
  for (const [key, thread] of threads) {
    if (names.get(key) !== 'CrRendererMain') continue;
    if (best === null || thread.frames > best.frames) best = thread;
  }
  if (best === null || best.frames === 0) throw new Error('the trace holds no animation frame');
  // Nested tasks are inside their outer one's time.
  best.tasks.sort((a, b) => a.ts - b.ts);
  let end = -Infinity, cpuUs = 0;
  for (const task of best.tasks) {
    if (task.ts < end) continue;
    end = task.ts + task.dur;
    cpuUs += task.tdur !== undefined ? task.tdur : task.dur;
  }
  return {ms: cpuUs / 1000 / best.frames, frames: best.frames};
}

async function Measure(browser, url, view, screen, which) {
  const page = await browser.newPage();
  try {
    await page.setViewport(kViews[view]);
    const floor = which === 'floor';
    await page.goto(floor ? `${url}floor.html?${screen}` : url);
    if (floor) {
      await page.waitForFunction(
          () => window.plumvaneFloor &&
              (window.plumvaneFloor.frames > 0 || window.plumvaneFloor.failure),
          {timeout: 60000});
      const failure = await page.evaluate(() => window.plumvaneFloor.failure);
      if (failure) throw new Error(`the floor failed: ${failure}`);
    } else {
      await page.waitForFunction(
          () => /^Plumvane FPS: \d+$/.test(document.title) && Module.plumvaneGl.draws > 0,
          {timeout: 60000});
    }
    let flapping = null;
    if (screen === 'play' && !floor) {
      const flap = () =>
          view === 'phone' ? page.touchscreen.tap(200, 200) : page.keyboard.press(' ');
      await flap();
      flapping = setInterval(() => flap().catch(() => {}), kFlapEvery);
    }
    await Pause(kSettle);
    await page.tracing.start(
        {categories: ['disabled-by-default-devtools.timeline', 'devtools.timeline']});
    await Pause(kTraced);
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
    if (flapping !== null) clearInterval(flapping);
    return MainThread(trace);
  } finally {
    await page.close();
  }
}

const folder = Folder();
const app = await Launch(folder);
try {
  for (let run = 0; run < runs; ++run) {
    for (const view of Object.keys(kViews)) {
      for (const screen of ['waiting', 'play']) {
        const game = await Measure(app.browser, app.url, view, screen, 'game');
        const floor = await Measure(app.browser, app.url, view, screen, 'floor');
        appendFileSync(
            `${out}.${view}.${screen}`, `${game.ms} ${floor.ms} ${game.frames} ${floor.frames}\n`);
        console.log(
            `${view} ${screen}: page ${game.ms.toFixed(3)} ms a frame (${game.frames} ` +
            `frames), floor ${floor.ms.toFixed(3)} (${floor.frames})`);
      }
    }
  }
} finally {
  await app.Close();
  rmSync(folder, {recursive: true, force: true});
}
