// What the release test runs inside the page, in every engine. Each function is sent to the page
// as its source: it uses nothing from this file.

// Each animation frame's time, and the time of the first frame the game drew. Runs before the
// page's scripts where the engine can (else at once, and the first frame is not known).
export function WatchFrames() {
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

// Keeps the blob URLs the page makes (its worklet module is loaded from one), so that a line an
// engine writes of a blob can be told to be this page's or another's.
export function WatchBlobs() {
  window.plumvaneBlobs = [];
  const make = URL.createObjectURL;
  URL.createObjectURL = function(object) {
    const url = make.call(URL, object);
    window.plumvaneBlobs.push(url);
    return url;
  };
}

// Blocks WebGL on every canvas, as a browser with WebGL turned off does.
export function NoWebGl() {
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function(type, ...rest) {
    return /webgl/i.test(type) ? null : original.call(this, type, ...rest);
  };
}

// A standard gamepad with nothing pressed, which the test presses through window.plumvanePad.
export function FakeGamepad() {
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
}

// Holds the game still on a frame it has just drawn, and keeps that drawing: the browser shows
// that frame and then nothing new, so a screenshot taken meanwhile can be set against what the
// canvas drew. The game asks for its next animation frame once it has drawn one (its Sleep),
// before the browser shows it: that is when the drawing buffer is read. Animation frames asked
// for from then on wait for Thaw.
export function Freeze() {
  return new Promise((done, fail) => {
    const canvas = document.getElementById('canvas');
    const original = window.requestAnimationFrame;
    const drawsBefore = Module.plumvaneGl.draws;
    const held = [];
    let still = null;
    const Keep = () => {
      const copy = document.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      const context = copy.getContext('2d', {willReadFrequently: true});
      context.drawImage(canvas, 0, 0);
      still = {
        width: copy.width,
        height: copy.height,
        pixels: context.getImageData(0, 0, copy.width, copy.height).data,
      };
    };
    window.requestAnimationFrame = (callback) => {
      if (still === null && Module.plumvaneGl.draws !== drawsBefore) {
        Keep();
        window.plumvaneStill = still;
        // A few frames for that drawing to reach the screen.
        original.call(window, () => original.call(window, () => done(true)));
      }
      held.push(callback);
      return 0;
    };
    // The browser's own, for whoever needs a frame meanwhile.
    window.plumvaneFrame = original;
    window.plumvaneThaw = () => {
      window.requestAnimationFrame = original;
      held.splice(0).forEach((callback) => original.call(window, callback));
    };
    setTimeout(() => {
      if (still === null) fail(new Error('the game drew nothing for 10 s'));
    }, 10000);
  });
}

export function Thaw() {
  if (window.plumvaneThaw) window.plumvaneThaw();
  window.plumvaneThaw = null;
  window.plumvaneStill = null;
}

// Sets the screenshot (Screen) against the drawing Freeze kept: the rows of the
// canvas's box on screen that differ from it in more than 2% of their pixels, which is where
// something of the page lies over the game. An engine may put the canvas a pixel or two from
// where its box says (Chromium snaps it to whole CSS pixels): the drawing is first placed where
// it matches best, within 3 device pixels. Each screen pixel is then held to the span of its
// 3 x 3 neighbours in the drawing, which a canvas placed at a fraction of a pixel blends; a band
// of the page's colour, or its text, lies well outside it.
export function Covered() {
  const still = window.plumvaneStill;
  if (!still) throw new Error('no drawing kept (Freeze first)');
  const {pixels: shot, width, height} = window.plumvaneScreen;
  const scale = width / window.innerWidth;
  const box = document.getElementById('canvas').getBoundingClientRect();
  const toX = still.width / (box.width * scale), toY = still.height / (box.height * scale);
  const x0 = Math.max(0, Math.ceil(box.left * scale) + 4);
  const x1 = Math.min(width, Math.floor(box.right * scale) - 4);
  const y0 = Math.max(0, Math.ceil(box.top * scale) + 4);
  const y1 = Math.min(height, Math.floor(box.bottom * scale) - 4);
  // Each drawing pixel's span over its 3 x 3 neighbours (clamped at the edges), per channel,
  // worked out once, a row's three and then a column's: the search below asks for it millions of
  // times, which an engine driven by its debugging protocol runs slowly. Indexed from -1 to the
  // size, where a neighbourhood is the edge pixel alone, so any place maps exactly.
  const spanWidth = still.width + 2, spanHeight = still.height + 2;
  const Range = (at, size) => [Math.max(0, at - 1), Math.min(size - 1, at + 1)];
  const rowLow = new Uint8Array(spanWidth * still.height * 3);
  const rowHigh = new Uint8Array(spanWidth * still.height * 3);
  for (let y = 0; y < still.height; ++y) {
    for (let e = 0; e < spanWidth; ++e) {
      const [from, to] = Range(e - 1, still.width);
      for (let c = 0; c < 3; ++c) {
        let low = 255, high = 0;
        for (let xx = from; xx <= to; ++xx) {
          const value = still.pixels[(y * still.width + xx) * 4 + c];
          low = Math.min(low, value);
          high = Math.max(high, value);
        }
        rowLow[(y * spanWidth + e) * 3 + c] = low;
        rowHigh[(y * spanWidth + e) * 3 + c] = high;
      }
    }
  }
  const spanLow = new Uint8Array(spanWidth * spanHeight * 3);
  const spanHigh = new Uint8Array(spanWidth * spanHeight * 3);
  for (let f = 0; f < spanHeight; ++f) {
    const [from, to] = Range(f - 1, still.height);
    for (let e = 0; e < spanWidth; ++e) {
      for (let c = 0; c < 3; ++c) {
        let low = 255, high = 0;
        for (let yy = from; yy <= to; ++yy) {
          low = Math.min(low, rowLow[(yy * spanWidth + e) * 3 + c]);
          high = Math.max(high, rowHigh[(yy * spanWidth + e) * 3 + c]);
        }
        spanLow[(f * spanWidth + e) * 3 + c] = low;
        spanHigh[(f * spanWidth + e) * 3 + c] = high;
      }
    }
  }
  const Excess = (x, y, shiftX, shiftY) => {
    const sx = Math.floor((x + 0.5 - box.left * scale - shiftX) * toX);
    const sy = Math.floor((y + 0.5 - box.top * scale - shiftY) * toY);
    const e = Math.min(spanWidth - 1, Math.max(0, sx + 1));
    const f = Math.min(spanHeight - 1, Math.max(0, sy + 1));
    const i = (y * width + x) * 4, j = (f * spanWidth + e) * 3;
    let excess = 0;
    for (let c = 0; c < 3; ++c) {
      excess = Math.max(excess, spanLow[j + c] - shot[i + c], shot[i + c] - spanHigh[j + c]);
    }
    return excess;
  };
  // Where the drawing fits best: the least excess in all, which the thin edges (a pipe's
  // outline, a glyph's) decide, on every third pixel.
  let shift = [0, 0], least = Infinity;
  for (let shiftY = -3; shiftY <= 3; ++shiftY) {
    for (let shiftX = -3; shiftX <= 3; ++shiftX) {
      let sum = 0;
      for (let y = y0; y < y1; y += 3) {
        for (let x = x0; x < x1; x += 3) sum += Excess(x, y, shiftX, shiftY);
      }
      if (sum < least) {
        least = sum;
        shift = [shiftX, shiftY];
      }
    }
  }
  const rows = [];
  let differing = 0;
  for (let y = y0; y < y1; ++y) {
    let bad = 0;
    for (let x = x0; x < x1; ++x) {
      if (Excess(x, y, shift[0], shift[1]) > 24) ++bad;
    }
    differing += bad;
    if (bad > 0.02 * (x1 - x0)) rows.push(Math.floor(y / scale));
  }
  // In CSS pixels: the rows covered, first to last, and the share of the box that differs.
  const spans = [];
  for (const row of rows) {
    const last = spans[spans.length - 1];
    if (last && row <= last[1] + 1)
      last[1] = row;
    else
      spans.push([row, row]);
  }
  return {
    spans,
    share: differing / Math.max(1, (x1 - x0) * (y1 - y0)),
    shift,
    box: [box.left, box.top, box.width, box.height],
  };
}

// Decodes a screenshot of the page (PNG, base64) for Covered and SkyCorners.
export async function Screen(png) {
  const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
  const screen = document.createElement('canvas');
  screen.width = bitmap.width;
  screen.height = bitmap.height;
  const context = screen.getContext('2d', {willReadFrequently: true});
  context.drawImage(bitmap, 0, 0);
  const {data, width, height} = context.getImageData(0, 0, bitmap.width, bitmap.height);
  window.plumvaneScreen = {pixels: data, width, height};
}

// The share of the canvas's four corners that show the sky in the screenshot (Screen).
export function SkyCorners(sky) {
  const {pixels, width} = window.plumvaneScreen;
  const box = document.getElementById('canvas').getBoundingClientRect();
  const scale = width / window.innerWidth;
  let hits = 0;
  // Near the corners, clear of the fullscreen button and of the lines over the bottom edge.
  for (const [fx, fy] of [[0.01, 0.02], [0.94, 0.02], [0.01, 0.8], [0.94, 0.8]]) {
    const x = Math.floor((box.left + fx * box.width) * scale);
    const y = Math.floor((box.top + fy * box.height) * scale);
    const d = pixels.subarray((y * width + x) * 4, (y * width + x) * 4 + 3);
    if (sky.every((v, i) => Math.abs(d[i] - v) <= 4)) hits += 1;
  }
  return hits / 4;
}
