// The engines puppeteer-core drives, Chromium over the DevTools protocol and Firefox over WebDriver
// BiDi, as the release test's pages: one set of calls for every engine (webkit.mjs has the same).
import {createRequire} from 'node:module';
import {join} from 'node:path';

export function Puppeteer(buildDir) {
  return createRequire(join(buildDir, 'npm', 'package.json'))('puppeteer-core');
}

const Pause = (ms) => new Promise((done) => setTimeout(done, ms));

// What a page said on any console: `complaints` (errors and warnings, and uncaught exceptions)
// and `messages` (every line, at any level). Each engine's driver feeds it.
export class Console {
  constructor() {
    this.complaints = [];
    this.messages = [];
    // What the engine says of this machine rather than of the page.
    this.ignore = null;
  }

  // level: 'error', 'warning', 'warn', 'log', 'info', 'debug' and the like.
  Add(level, text, where = '') {
    if (this.ignore !== null && this.ignore.test(text)) return;
    const line = `${level}: ${text}${where ? ` (${where})` : ''}`;
    this.messages.push(line);
    if (/^(error|warn|warning|assert)$/i.test(level)) this.complaints.push(line);
  }

  Clear() {
    this.complaints.length = 0;
    this.messages.length = 0;
  }
}

// Polls a function run in the page until it gives a true value; false after the time given. A
// page between two documents (a reload) is asked again.
export async function Until(page, check, ms, ...args) {
  const deadline = Date.now() + ms;
  for (;;) {
    try {
      if (await page.Evaluate(check, ...args)) return true;
    } catch {
      // between two documents
    }
    if (Date.now() >= deadline) return false;
    await Pause(100);
  }
}

// A page of a puppeteer browser. `Watch` attaches what the engine has beyond the page's own
// console (the DevTools protocol's Log domain, say).
export class PuppeteerPage {
  constructor(page, engine) {
    this.page = page;
    this.engine = engine;
    this.origin = null;
    this.console = new Console();
    page.on('console', (message) => {
      const location = message.location();
      this.console.Add(message.type(), message.text(), location && location.url);
    });
    page.on('pageerror', (error) => this.console.Add('error', `uncaught ${error.message}`));
    page.on('response', (response) => {
      if (response.status() >= 400)
        this.console.Add('error', `HTTP ${response.status()}: ${response.url()}`);
    });
  }

  async Viewport(viewport) {
    await this.page.setViewport({
      width: viewport.width,
      height: viewport.height,
      deviceScaleFactor: viewport.scale || 1,
      isMobile: Boolean(viewport.phone),
      hasTouch: Boolean(viewport.phone),
    });
  }

  // The origin is what the engine's own console lines name.
  Goto(url) {
    this.origin = new URL(url).origin;
    return this.page.goto(url, {waitUntil: 'load'});
  }

  Reload() {
    return this.page.reload({waitUntil: 'load'});
  }

  Evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  Until(check, ms, ...args) {
    return Until(this, check, ms, ...args);
  }

  // Runs before each document's own scripts; true where the engine can.
  async Preload(fn, ...args) {
    await this.page.evaluateOnNewDocument(fn, ...args);
    return true;
  }

  // The viewport as shown, a PNG in device pixels.
  async Shot() {
    return Buffer.from(await this.page.screenshot({encoding: 'base64'}), 'base64');
  }

  Key(key) {
    return this.page.keyboard.press(key);
  }

  Click(x, y) {
    return this.page.mouse.click(x, y);
  }

  Tap(x, y) {
    return this.page.touchscreen.tap(x, y);
  }

  // A page in the background gets no animation frames.
  Front() {
    return this.page.bringToFront();
  }

  Close() {
    return this.page.close();
  }
}

// The engine around a launched puppeteer browser: Open gives a page with the viewport given
// ({width, height, scale, phone}).
export class PuppeteerEngine {
  constructor(name, browser, lacks) {
    this.name = name;
    this.browser = browser;
    this.lacks = lacks;
    this.pages = [];
  }

  // A line the engine wrote of the origin given, to the pages on it.
  Tell(origin, level, text, where) {
    for (const page of this.pages) {
      if (page.origin === origin) page.console.Add(level, text, where);
    }
  }

  async Open(viewport) {
    const page = await this.Wrap(await this.browser.newPage());
    await page.Viewport(viewport);
    return page;
  }

  async Wrap(page) {
    const wrapped = new PuppeteerPage(page, this);
    this.pages.push(wrapped);
    return wrapped;
  }

  async Close() {
    await this.browser.close();
  }
}
