// The page in a real browser: headless Chromium, driven over the DevTools protocol, plays a
// round of the game from localhost while screenshots are read pixel by pixel. Every wait polls
// for what should appear, with a generous deadline.
//   node browser_test.mjs BUILD_DIR SHOT_DIR
// BUILD_DIR is what ./build-web made (site/, and npm/ with puppeteer-core); the key moments'
// screenshots are kept in SHOT_DIR.
import {mkdirSync, writeFileSync} from 'node:fs';
import {join, resolve} from 'node:path';

import {kSoftwareGlNote, Launch, WatchWorklets} from './chromium.mjs';

const [buildDir, shotDir] = process.argv.slice(2).map((p) => p && resolve(p));
if (!buildDir || !shotDir) {
  console.error('usage: node browser_test.mjs BUILD_DIR SHOT_DIR');
  process.exit(2);
}

const kWidth = 900, kHeight = 520;
const CX = kWidth / 2, CY = kHeight / 2;
// Colours as [r, g, b, tolerance], the scene's own.
const SKY = [79, 190, 255, 3];
const YELLOW = [250, 201, 40, 12];
const WHITE = [255, 255, 255, 24];
const PIPE_GREENS = [[106, 252, 118, 12], [47, 212, 61, 12]];
const BURST_ORANGE = [250, 160, 50, 12];
const BURST_YELLOW = [251, 200, 83, 10];

let failed = false;
function Pass(text) {
  console.log(`ok: ${text}`);
}
class Failure extends Error {}
function Fail(text) {
  throw new Failure(text);
}
const Pause = (ms) => new Promise((done) => setTimeout(done, ms));

mkdirSync(shotDir, {recursive: true});
const chromium = await Launch(buildDir);
const {browser, url} = chromium;

// Everything the page and the layer say that is not plain information.
const complaints = [];
let shot = null;
try {
  const page = await browser.newPage();
  // A window whose width the canvas fills at the game's own size.
  await page.setViewport({width: 900, height: 600});
  page.on('console', (message) => {
    if (kSoftwareGlNote.test(message.text())) return;
    if (message.type() === 'error' || message.type() === 'warn' || message.type() === 'warning') {
      complaints.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  // The synthesiser's worklet writes to a console of its own.
  await WatchWorklets(page, (level, text, url) => {
    if (/^(error|warning)$/.test(level)) complaints.push(`worklet ${level}: ${text} (${url})`);
  });
  page.on('pageerror', (error) => complaints.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => complaints.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) complaints.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  await page.goto(url);

  const canvas = await page.waitForSelector('#canvas');
  const box = await canvas.boundingBox();
  if (Math.round(box.width) !== kWidth || Math.round(box.height) !== kHeight) {
    Fail(`the canvas is ${box.width} x ${box.height}, not ${kWidth} x ${kHeight}`);
  }
  const centreOffset = box.x + box.width / 2 - 450;
  if (Math.abs(centreOffset) > 1) Fail(`the canvas is ${centreOffset} px off the page's centre`);
  const help = await page.$eval('#help', (p) => p.textContent);
  if (!/press any key/i.test(help)) Fail(`the page does not say how to play: "${help}"`);
  Pass('the canvas is 900 x 520, centred, with a line on how to play');

  // Photographs the canvas; Probe then counts the pixels in a box that match one of the
  // colours, in the page (which decodes the PNG), as {count, meanX, meanY, minX, maxX, minY,
  // maxY}. ProbeAll takes several [x0, y0, x1, y1, colours] at once, for one decoding.
  const Shoot = async () => {
    shot = await page.screenshot({clip: box, encoding: 'base64'});
  };
  const ProbeAll = (queries) => page.evaluate(async (png, queries) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
    const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    return queries.map(([x0, y0, x1, y1, colours]) => {
      const found = {count: 0, meanX: 0, meanY: 0, minX: 1e9, minY: 1e9, maxX: -1, maxY: -1};
      for (let y = Math.max(0, y0); y < Math.min(bitmap.height, y1); ++y) {
        for (let x = Math.max(0, x0); x < Math.min(bitmap.width, x1); ++x) {
          const i = (y * bitmap.width + x) * 4;
          const match = colours.some(
              ([r, g, b, tol]) => Math.abs(data[i] - r) <= tol &&
                  Math.abs(data[i + 1] - g) <= tol && Math.abs(data[i + 2] - b) <= tol);
          if (!match) continue;
          found.count += 1;
          found.meanX += x;
          found.meanY += y;
          found.minX = Math.min(found.minX, x);
          found.minY = Math.min(found.minY, y);
          found.maxX = Math.max(found.maxX, x);
          found.maxY = Math.max(found.maxY, y);
        }
      }
      if (found.count > 0) {
        found.meanX = Math.round(found.meanX / found.count);
        found.meanY = Math.round(found.meanY / found.count);
      }
      return found;
    });
  }, shot, queries);
  const Probe = async (x0, y0, x1, y1, ...colours) =>
      (await ProbeAll([[x0, y0, x1, y1, colours]]))[0];
  const Poll = async (ms, check) => {
    const limit = Date.now() + ms;
    for (;;) {
      await Shoot();
      const result = await check();
      if (result) return result;
      if (Date.now() >= limit) return null;
      await Pause(50);
    }
  };
  const Keep = (name) => writeFileSync(join(shotDir, `${name}.png`), Buffer.from(shot, 'base64'));
  const StartShown = async () =>
      (await Probe(CX - 150, CY - 45, CX + 150, CY + 45, WHITE)).count > 150;
  const StartHidden = async () =>
      (await Probe(CX - 150, CY - 45, CX + 150, CY + 45, WHITE)).count === 0;
  // Narrower than the canvas: the bird, which never leaves the left third, may fly up there.
  const TopLine = () => Probe(CX - 200, 0, CX + 200, 50, WHITE);

  // ---- Between rounds: sky, bird, START; the title --------------------------------------------

  const skyInCorners = async () => {
    for (const [x, y] of [[0, 0], [kWidth - 6, 0], [0, kHeight - 6], [kWidth - 6, kHeight - 6]]) {
      if ((await Probe(x, y, x + 6, y + 6, SKY)).count !== 36) return false;
    }
    return true;
  };
  if (!(await Poll(30000, skyInCorners))) Fail('the corners never showed the sky colour');
  Pass('sky colour RGB(79, 190, 255) in all four corners');
  const bird = await Probe(0, 0, kWidth, kHeight, YELLOW);
  if (bird.count < 300) Fail(`only ${bird.count} pixels of the bird's yellow are on the canvas`);
  if (bird.meanX >= CX - kWidth / 6 || Math.abs(bird.meanY - CY) > kHeight / 8) {
    Fail(`the waiting bird's yellow is at (${bird.meanX}, ${bird.meanY}), not left of the centre`);
  }
  Pass(`the yellow bird waits at (${bird.meanX}, ${bird.meanY})`);
  if ((await TopLine()).count !== 0) Fail('before any round there is text at the top');
  if (!(await Poll(10000, StartShown))) Fail('the START prompt did not show within 10 s');
  Keep('1-waiting');
  Pass('the START prompt blinks in the centre');

  const fps =
      await page.waitForFunction(() => /^Plumvane FPS: \d+$/.test(document.title), {timeout: 10000})
          .catch(() => null);
  if (fps === null) Fail(`the page title is "${await page.title()}", not "Plumvane FPS: N"`);
  const title = await page.title();
  Pass(`the page title reads "${title}"`);

  // ---- One key press starts the round, and the sound ------------------------------------------

  let top = null;
  for (let attempt = 0; attempt < 3 && top === null; ++attempt) {
    await page.keyboard.press('Space');
    top = await Poll(4000, async () => {
      const line = await TopLine();
      return line.count > 150 && (await StartHidden()) ? line : null;
    });
  }
  if (top === null) Fail('after three presses of the space bar the round has not started');
  Keep('2-playing');
  const scoreCentre = (top.minX + top.maxX) / 2, scoreWidth = top.maxX - top.minX;
  if (Math.abs(scoreCentre - CX) > 20 || scoreWidth < 100 || scoreWidth > 300) {
    Fail(`the score line spans x ${top.minX} to ${top.maxX}: not "SCORE: 0" at the top centre`);
  }
  Pass(`the key press started the round: the score line at the top centre (${scoreWidth} px wide)`);
  // Clicks and space bar presses kept the page where it was.
  if ((await page.evaluate(() => window.scrollY)) !== 0) Fail('the space bar scrolled the page');

  const level =
      await page
          .waitForFunction(
              () => Module.plumvaneMidi && Module.plumvaneMidi.Level() > 0.01, {timeout: 15000})
          .then(() => page.evaluate(() => Module.plumvaneMidi.Level()))
          .catch(() => null);
  if (level === null) {
    const failure = await page.evaluate(() => Module.plumvaneMidi && Module.plumvaneMidi.failure);
    Fail(`the audio graph stayed silent after the key press${failure ? ': ' + failure : ''}`);
  }
  Pass(`the synthesiser sounds after the key press (peak ${level.toFixed(3)})`);

  // ---- Flaps by clicks on the canvas: pipes, a crash, START again -----------------------------

  // A click about every half second holds the bird near mid-height, where it meets a pipe
  // sooner or later and its whole burst shows. The pipes come in and scroll left meanwhile.
  const flapper = setInterval(() => {
    page.mouse.click(box.x + CX, box.y + CY).catch(() => {});
  }, 450);
  let firstPipeX = null, pipesMoved = false, crashed = false;
  const watched = await Poll(30000, async () => {
                    const [pipes, orange, yellow] = await ProbeAll([
                      [0, 0, kWidth, kHeight, PIPE_GREENS], [0, 0, kWidth, kHeight, [BURST_ORANGE]],
                      [0, 0, kWidth, kHeight, [BURST_YELLOW]]
                    ]);
                    if (pipes.count > 500) {
                      if (firstPipeX === null) {
                        firstPipeX = pipes.minX;
                        Keep('3-pipes');
                      } else if (pipes.minX < firstPipeX - 20) {
                        pipesMoved = true;
                      }
                    }
                    if (orange.count > 15 && yellow.count > 10 && !crashed) {
                      crashed = true;
                      Keep('4-crash');
                    }
                    return firstPipeX !== null && pipesMoved && crashed;
                  }).finally(() => clearInterval(flapper));
  if (firstPipeX === null) Fail('no pipe came into view within 30 s of the start');
  Pass(`the pipes came into view, the first seen at x ${firstPipeX}`);
  if (!pipesMoved) Fail(`the pipes did not move left from x ${firstPipeX}`);
  Pass('the pipes scroll to the left');
  if (!watched) Fail('no orange and yellow crash burst appeared');
  Pass('the bird met a pipe and crashed in a burst of sparks');
  if (!(await Poll(10000, StartShown))) Fail('START did not come back after the crash');
  Keep('5-again');
  Pass('START came back for the next round');

  if (complaints.length > 0) Fail(`the page complained:\n  ${complaints.join('\n  ')}`);
  Pass('no error or warning on the page\'s console, nor its worklets\'');
  const frames = Number(title.replace(/\D+/g, ''));
  console.log(`frame rate (page title): ${frames} fps`);
} catch (error) {
  failed = true;
  if (shot !== null) {
    writeFileSync(join(shotDir, 'failed.png'), Buffer.from(shot, 'base64'));
    console.error(`the last screenshot is ${join(shotDir, 'failed.png')}`);
  }
  console.error(`FAIL: ${error instanceof Failure ? error.message : error.stack}`);
  if (complaints.length > 0 && error instanceof Failure && !/complained/.test(error.message)) {
    console.error(`the page also said:\n  ${complaints.join('\n  ')}`);
  }
} finally {
  await chromium.Close();
}
process.exit(failed ? 1 : 0);
