// WebKitGTK (Debian's webkit2gtk-driver): WebKitWebDriver driving its MiniBrowser over classic
// WebDriver HTTP, headed on the display given, with the same calls as puppeteer_engine.mjs.
//
// What classic WebDriver cannot do here, and how the test makes up for it:
// - no script before the page's own (no preload): the site's server puts the test's scripts into
//   index.html for this engine (release_test.mjs, Site);
// - no console: MiniBrowser writes the worklets' and workers' lines on its output (the
//   synthesiser's among them), but not the page's own in an automation session, which is
//   private; those the script put in first keeps (ConsoleHook), and the server counts its own
//   failed answers. The engine's own warnings (a refused WebGL context) are seen by neither;
// - no device emulation: one pixel per CSS pixel, a mouse and no touch screen, and a window no
//   narrower than MiniBrowser's toolbar (447 px): a phone is a window of its size, or the
//   narrowest there is.
import {spawn} from 'node:child_process';
import {existsSync} from 'node:fs';
import {createServer} from 'node:net';

import {Console, Until} from './puppeteer_engine.mjs';

const kDriver = process.env.WEBKIT_DRIVER || 'WebKitWebDriver';
const kBrowser =
    process.env.WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const Pause = (ms) => new Promise((done) => setTimeout(done, ms));

function FreePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => done(port));
    });
  });
}

// Keeps every console call, uncaught error and failed load of the document in sessionStorage,
// which outlives a reload; run before the page's own scripts.
export function ConsoleHook() {
  const key = 'plumvane-console';
  const Keep = (level, text) => {
    try {
      const kept = JSON.parse(sessionStorage.getItem(key) || '[]');
      kept.push([level, String(text)]);
      sessionStorage.setItem(key, JSON.stringify(kept));
    } catch {
      // no storage: nothing kept
    }
  };
  for (const level of ['error', 'warn', 'log', 'info', 'debug']) {
    const original = console[level];
    console[level] = function(...args) {
      Keep(level, args.map(String).join(' '));
      return original.apply(this, args);
    };
  }
  addEventListener('error', (event) => {
    const target = event.target;
    if (event.message) {
      Keep('error', `uncaught ${event.message}`);
    } else if (target && (target.src || target.href)) {
      Keep('error', `failed to load ${target.src || target.href}`);
    }
  }, true);
  addEventListener('unhandledrejection', (event) => {
    const reason = event.reason;
    Keep('error', `unhandled rejection ${reason && reason.message ? reason.message : reason}`);
  });
}

class WebDriver {
  constructor(child, base) {
    this.child = child;
    this.base = base;
    this.output = '';
  }

  async Command(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: {'content-type': 'application/json'},
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) {
      const error = reply.value || {};
      throw new Error(`${method} ${path}: ${error.error}: ${error.message}`);
    }
    return reply.value;
  }

  static async Start(env, Line) {
    const port = await FreePort();
    const child = spawn(kDriver, [`--port=${port}`], {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: {...process.env, ...env},
    });
    const driver = new WebDriver(child, `http://127.0.0.1:${port}`);
    let pending = '';
    const Read = (data) => {
      pending += data;
      const lines = pending.split('\n');
      pending = lines.pop();
      lines.forEach(Line);
    };
    child.stdout.on('data', Read);
    child.stderr.on('data', Read);
    const failed = new Promise((done) => child.once('error', done));
    for (let i = 0; i < 100; ++i) {
      const error = await Promise.race([failed, Pause(100)]);
      if (error) throw new Error(`${kDriver} did not start: ${error.message}`);
      try {
        await driver.Command('GET', '/status');
        return driver;
      } catch {
        // not listening yet
      }
    }
    child.kill();
    throw new Error(`${kDriver} did not answer within 10 s`);
  }

  async Stop() {
    if (this.child.exitCode !== null) return;
    const ended = new Promise((done) => this.child.once('exit', done));
    this.child.kill('SIGTERM');
    await Promise.race([ended, Pause(3000)]);
  }
}

class WebKitPage {
  constructor(engine, handle) {
    this.engine = engine;
    this.handle = handle;
    this.console = new Console();
    this.origin = null;
  }

  async Command(method, path, body) {
    await this.engine.Switch(this.handle);
    return this.engine.Command(method, path, body);
  }

  // The window's size from the viewport wanted, less MiniBrowser's toolbar and frame.
  async Viewport(viewport) {
    let width = viewport.width, height = viewport.height;
    let inner = await this.Evaluate(() => [innerWidth, innerHeight]);
    for (let i = 0; i < 3; ++i) {
      await this.Command('POST', '/window/rect', {width, height});
      // The page hears of the new size a moment later.
      for (let wait = 0; wait < 20; ++wait) {
        await Pause(50);
        const now = await this.Evaluate(() => [innerWidth, innerHeight]);
        if (now[0] !== inner[0] || now[1] !== inner[1]) {
          inner = now;
          wait = 16;  // a few looks more, until it settles
        }
      }
      const [innerWidth, innerHeight] = inner;
      if (innerWidth === viewport.width && innerHeight === viewport.height) return;
      if (innerWidth > viewport.width && width <= viewport.width) return;  // the narrowest
      width += viewport.width - innerWidth;
      height += viewport.height - innerHeight;
    }
  }

  async Goto(url) {
    this.origin = new URL(url).origin;
    await this.Command('POST', '/url', {url});
  }

  Reload() {
    return this.Command('POST', '/refresh', {});
  }

  async Evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn.toString()})(...arguments[0])).then(
          (value) => done({value: value === undefined ? null : value}),
          (error) => done({error: String(error && error.stack || error)}));`;
    const result = await this.Command('POST', '/execute/async', {script, args: [args]});
    if (result && result.error !== undefined) throw new Error(result.error);
    return result ? result.value : null;
  }

  Until(check, ms, ...args) {
    return Until(this, check, ms, ...args);
  }

  async Preload() {
    return false;
  }

  // Moves what the document's hook kept into the console.
  async Collect() {
    const kept = await this
                     .Evaluate(() => {
                       const key = 'plumvane-console';
                       const list = JSON.parse(sessionStorage.getItem(key) || '[]');
                       sessionStorage.removeItem(key);
                       return list;
                     })
                     .catch(() => []);
    for (const [level, text] of kept || []) this.console.Add(level, text);
  }

  // WebKit's screenshot is of what was last painted, which under load may lag behind the
  // document: two animation frames (the browser's own, where the test holds the game's) and a
  // moment for the compositor first.
  async Shot() {
    await this.Evaluate(() => new Promise((done) => {
                          const frame = window.plumvaneFrame || window.requestAnimationFrame;
                          frame.call(window, () => frame.call(window, done));
                        }));
    await Pause(150);
    return Buffer.from(await this.Command('GET', '/screenshot'), 'base64');
  }

  Key(key) {
    return this.Command('POST', '/actions', {
      actions: [{
        type: 'key',
        id: 'keyboard',
        actions: [{type: 'keyDown', value: key}, {type: 'keyUp', value: key}]
      }]
    });
  }

  Pointer(type, x, y) {
    return this.Command('POST', '/actions', {
      actions: [{
        type: 'pointer',
        id: type,
        parameters: {pointerType: type},
        actions: [
          {type: 'pointerMove', x: Math.round(x), y: Math.round(y)},
          {type: 'pointerDown', button: 0}, {type: 'pointerUp', button: 0}
        ]
      }]
    });
  }

  Click(x, y) {
    return this.Pointer('mouse', x, y);
  }

  // A touch action reaches the page as a mouse's in WebKitGTK, which has no touch screen here.
  Tap(x, y) {
    return this.Pointer('touch', x, y);
  }

  Front() {
    return this.engine.Switch(this.handle, true);
  }

  // Another window becomes the current one: WebDriver opens no window from a closed one.
  async Close() {
    const left = await this.Command('DELETE', '/window');
    this.engine.pages = this.engine.pages.filter((page) => page !== this);
    this.engine.current = null;
    if (left.length > 0) await this.engine.Switch(left[0]);
  }
}

class WebKitEngine {
  constructor() {
    this.name = 'webkit';
    this.lacks = {
      preload: 'classic WebDriver runs no script before the page\'s own: the server puts the ' +
          'test\'s into index.html',
      scale: 'WebKitGTK emulates no device: one pixel per CSS pixel',
      touch: 'WebKitGTK emulates no touch screen: the page sees a mouse, so the ' +
          'turn-your-phone line (shown where a finger plays) stays hidden',
      narrow:
          'MiniBrowser\'s window is at least 447 px wide: the upright phone is that narrowest ' +
          'window',
      engineWarnings: 'the engine\'s own warnings reach no console the driver can read',
      audioStart: 'WebKitGTK holds its main thread while it resumes a suspended AudioContext, ' +
          'which the first gesture must do (measured here: the first flap 183-367 ms, the next ' +
          'ones 31-80 ms, with or without a sound server)',
      sharedCache: 'an automation session is private and keeps no HTTP cache that the service ' +
          'worker shares with the page: the worker fetches the soundfont again',
    };
    this.pages = [];
    this.current = null;
    this.unused = null;  // the window the session opened with
  }

  async Start(env) {
    this.driver = await WebDriver.Start(env, (line) => this.Line(line));
    const session = await this.driver.Command('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': {
            binary: kBrowser,
            args: ['--automation', '--enable-write-console-messages-to-stdout=true'],
          },
        },
      },
    });
    this.session = session.sessionId;
    // Some of the test's scripts wait on the page for a minute or more.
    await this.Command('POST', '/timeouts', {script: 300000});
    this.unused = await this.Command('GET', '/window');
    this.current = this.unused;
  }

  // "URL:LINE:COLUMN: CONSOLE LEVEL text" from MiniBrowser, for the pages of that origin.
  Line(line) {
    const found =
        /^(\S+?):\d+:\d+: CONSOLE (?:\w+ )?(LOG|INFO|DEBUG|WARN|WARNING|ERROR)\b:? ?(.*)$/.exec(
            line);
    if (found === null) return;
    let origin;
    try {
      origin = new URL(found[1].replace(/^blob:/, '')).origin;
    } catch {
      origin = null;
    }
    for (const page of this.pages) {
      if (origin === null || page.origin === origin)
        page.console.Add(found[2].toLowerCase(), found[3], `engine, ${found[1]}`);
    }
  }

  Command(method, path, body) {
    return this.driver.Command(method, `/session/${this.session}${path}`, body);
  }

  async Switch(handle, always = false) {
    if (this.current === handle && !always) return;
    await this.driver.Command('POST', `/session/${this.session}/window`, {handle});
    this.current = handle;
  }

  async Open(viewport) {
    let handle = this.unused;
    if (handle !== null) {
      this.unused = null;
    } else {
      handle = (await this.Command('POST', '/window/new', {type: 'window'})).handle;
    }
    const page = new WebKitPage(this, handle);
    this.pages.push(page);
    await page.Goto('about:blank');
    page.origin = null;
    await page.Viewport(viewport);
    return page;
  }

  async Close() {
    await this.driver.Command('DELETE', `/session/${this.session}`).catch(() => {});
    await this.driver.Stop();
  }
}

// env: DISPLAY.
export async function Engine(buildDir, env) {
  if (!existsSync(kBrowser)) {
    throw new Error(`no MiniBrowser at ${kBrowser} (tools/setup test installs webkit2gtk-driver)`);
  }
  const engine = new WebKitEngine();
  await engine.Start(env);
  return engine;
}
