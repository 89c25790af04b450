// The page around the canvas: fits the canvas to the screen, shows the lines under it, offers
// fullscreen and registers the service worker. Loaded before the program, as PlumvaneShell; the
// layer (library_page.js) reads the canvas's size from it and hears of each change.
//
// The canvas is always the largest box of the game's shape inside the visible viewport, centred,
// with its drawing buffer in device pixels: the game sees a resized window, never a stretched one.
// The lines (how to play, the version, reports) sit under the canvas where there is room, and
// over its bottom edge where there is not (a phone held sideways), until the first flap: from
// then on nothing of the page lies over the game. A game that cannot play says why in one line.
var PlumvaneShell = (function() {
  'use strict';

  const kWidth = 900, kHeight = 520;

  // The largest box of the game's shape inside width x height CSS pixels, in whole device pixels
  // at the given ratio, and its CSS size.
  function Fit(width, height, ratio) {
    const deviceWidth = Math.max(1, Math.floor(width * ratio));
    const deviceHeight = Math.max(1, Math.floor(height * ratio));
    let pixelWidth = deviceWidth;
    let pixelHeight = Math.floor(deviceWidth * kHeight / kWidth);
    if (pixelHeight > deviceHeight) {
      pixelHeight = deviceHeight;
      pixelWidth = Math.floor(deviceHeight * kWidth / kHeight);
    }
    pixelWidth = Math.max(1, pixelWidth);
    pixelHeight = Math.max(1, pixelHeight);
    return {pixelWidth, pixelHeight, cssWidth: pixelWidth / ratio, cssHeight: pixelHeight / ratio};
  }

  const listeners = [];
  let canvas = null;
  let bar = null;
  let button = null;

  // The visible part of the page: the visual viewport where the browser has one (it shrinks for
  // an on-screen keyboard or a pinch), else the window.
  function Visible() {
    const view = window.visualViewport;
    if (view)
      return {left: view.offsetLeft, top: view.offsetTop, width: view.width, height: view.height};
    return {left: 0, top: 0, width: window.innerWidth, height: window.innerHeight};
  }

  function Layout() {
    if (canvas === null) return;
    const view = Visible();
    const ratio = window.devicePixelRatio || 1;
    const box = Fit(view.width, view.height, ratio);
    const left = view.left + (view.width - box.cssWidth) / 2;
    const top = view.top + (view.height - box.cssHeight) / 2;
    Object.assign(canvas.style, {
      left: left + 'px',
      top: top + 'px',
      width: box.cssWidth + 'px',
      height: box.cssHeight + 'px',
    });
    const resized = canvas.width !== box.pixelWidth || canvas.height !== box.pixelHeight;
    if (resized) {
      canvas.width = box.pixelWidth;
      canvas.height = box.pixelHeight;
    }
    document.body.classList.toggle('portrait', view.height > view.width);
    if (bar !== null) {
      // Under the canvas when the lines fit in the band below it, else over its bottom edge.
      const below = view.top + view.height - (top + box.cssHeight);
      const fits = below >= bar.offsetHeight;
      document.body.classList.toggle('tight', !fits);
      bar.style.top =
          (fits ? top + box.cssHeight : view.top + view.height - bar.offsetHeight) + 'px';
    }
    if (button !== null) {
      // Over the canvas where the letterbox has no room for it: then, like the lines, it gives
      // way at the first flap.
      const edge = button.getBoundingClientRect();
      document.body.classList.toggle(
          'crowded',
          edge.width > 0 && edge.left < left + box.cssWidth && edge.right > left &&
              edge.top < top + box.cssHeight && edge.bottom > top);
    }
    if (resized) listeners.forEach((listener) => listener(box.pixelWidth, box.pixelHeight));
  }

  // A change of the device pixel ratio (a zoom, a move to another screen) fires no resize in
  // every browser; a media query on the current ratio does, once.
  function WatchRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      Layout();
      WatchRatio();
    }, {once: true});
  }

  function ToggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    document.documentElement.requestFullscreen({navigationUI: 'hide'})
        .then(() => {
          // Only where the browser allows it (in fullscreen, on phones); elsewhere it refuses.
          if (screen.orientation && screen.orientation.lock) {
            screen.orientation.lock('landscape').catch(() => {});
          }
        })
        .catch(() => {});
  }

  function Start() {
    canvas = document.getElementById('canvas');
    bar = document.getElementById('bar');
    for (const event of ['resize', 'orientationchange', 'fullscreenchange']) {
      window.addEventListener(event, Layout);
    }
    if (window.visualViewport) {
      window.visualViewport.addEventListener('resize', Layout);
      window.visualViewport.addEventListener('scroll', Layout);
    }
    WatchRatio();
    const offered = document.getElementById('fullscreen');
    if (offered !== null && document.fullscreenEnabled) {
      button = offered;
      button.hidden = false;
      button.addEventListener('click', () => {
        // Without the focus, the space bar flaps rather than pressing the button again.
        button.blur();
        ToggleFullscreen();
      });
    }
    Layout();
    // Keys reach the game without a click first, even in a game host's frame.
    window.focus();
  }

  // Registers the service worker, which fetches every published file for the cache. Called once
  // the page has fetched the synthesiser (or failed to), so that its files come from the HTTP
  // cache rather than over the network a second time. A published new version is looked for
  // now, not whenever the browser gets round to it: the next visit plays it.
  // An update check that fails (no network, the server gone) changes nothing: the game plays
  // from its cache, and the next visit looks again.
  function Install() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').then(
        (registration) => registration.update().catch(() => {}),
        (error) => console.log('Plumvane will not play offline: ' + error.message));
  }

  // The game has taken its first input: the lines that cover the canvas give way.
  function Playing() {
    if (!Stopped()) document.body.classList.add('playing');
  }

  // Nothing can play (no WebGL, the program stopped): the one line says why, in place of the
  // invitation to play.
  function Stop(text) {
    const body = document.body;
    body.classList.remove('playing');
    body.classList.add('stopped');
    Report(text);
  }

  function Stopped() {
    return document.body.classList.contains('stopped');
  }

  // Calls listener(width, height) with the drawing buffer's size after each change.
  function OnResize(listener) {
    listeners.push(listener);
  }

  function Report(text) {
    const status = document.getElementById('status');
    if (status !== null) status.textContent = text;
    Layout();
  }

  // The page loads this after the elements it arranges.
  if (typeof document === 'object') Start();

  return {Fit, Install, Layout, OnResize, Playing, Report, Stop, Stopped, kWidth, kHeight};
})();

if (typeof module === 'object' && module.exports) module.exports = PlumvaneShell;
