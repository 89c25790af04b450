// Firefox ESR (Debian's firefox-esr), driven by puppeteer-core over WebDriver BiDi, headed on the
// display given: headless, it gives the page no WebGL. Its audio starts only with a sound server
// (display.mjs).
//
// What each page said comes from BiDi's log events, which carry the worklets' lines too (the
// synthesiser's among them), and from the lines Firefox writes of the page on its own output:
// the engine's warnings and errors (a refused WebGL context, a script error in a service worker),
// which BiDi leaves out.
import {existsSync} from 'node:fs';

import {Puppeteer, PuppeteerEngine} from './puppeteer_engine.mjs';

const kExecutable = process.env.FIREFOX || '/usr/bin/firefox-esr';

class FirefoxEngine extends PuppeteerEngine {
  constructor(browser, lacks) {
    super('firefox', browser, lacks);
    let pending = '';
    const Read = (data) => {
      pending += data;
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const line of lines) this.Line(line);
    };
    const child = browser.process();
    if (child !== null) {
      child.stdout.on('data', Read);
      child.stderr.on('data', Read);
    }
  }

  // "JavaScript warning: http://localhost:PORT/plumvane.js, line 1: ...", for the pages of
  // that origin.
  Line(line) {
    const found = /^JavaScript (error|warning): (\S+?), line \d+: (.*)$/.exec(line);
    if (found === null) return;
    let origin;
    try {
      origin = new URL(found[2].replace(/^blob:/, '')).origin;
    } catch {
      return;
    }
    this.Tell(origin, found[1], found[3], `engine, ${found[2]}`);
  }
}

// env: DISPLAY, and PULSE_SERVER where there is a sound server.
export async function Engine(buildDir, env) {
  if (!existsSync(kExecutable)) {
    throw new Error(`no Firefox at ${kExecutable} (tools/setup test installs firefox-esr)`);
  }
  const browser = await Puppeteer(buildDir).launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: kExecutable,
    headless: false,
    env: {...process.env, ...env},
    extraPrefsFirefox: {
      // Sound from the first key press or tap, as from a real one.
      'media.autoplay.default': 0,
      'media.autoplay.block-webaudio': false,
    },
  });
  return new FirefoxEngine(browser, {
    touch: 'puppeteer emulates no touch screen in Firefox over WebDriver BiDi: the page sees a ' +
        'mouse, so the turn-your-phone line (shown where a finger plays) stays hidden',
  });
}
