// Headless Chromium with a profile of its own, driven over the DevTools protocol: for the browser
// test (Launch: the published folder served on the loopback address, and the browser) and for the
// release test's loop over engines (Engine).
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Serve} from '../../platform/web/serve.mjs';

import {Puppeteer, PuppeteerEngine} from './puppeteer_engine.mjs';

const kExecutable = process.env.CHROMIUM || '/usr/bin/chromium';

async function Start(buildDir) {
  const profile = mkdtempSync(join(tmpdir(), 'plumvane-chromium-'));
  try {
    const browser = await Puppeteer(buildDir).launch({
      executablePath: kExecutable,
      headless: true,
      userDataDir: profile,
      args: [
        '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        // WebGL on the CPU without a deprecation notice, and sound without a real gesture.
        '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'
      ],
    });
    return {browser, profile};
  } catch (error) {
    rmSync(profile, {recursive: true, force: true});
    throw error;
  }
}

// Chromium's notes on its software GL, which composites the canvas by reading it back each
// frame: about this machine's missing GPU, not the page (a GPU composites without them).
export const kSoftwareGlNote = /^\[\.WebGL-\w+\]GL Driver Message \(OpenGL, Performance/;

// What a worklet writes (the synthesiser's, say) reaches the DevTools protocol's Log domain with
// the source "worker", which puppeteer's page console leaves out.
export async function WatchWorklets(page, Add) {
  const session = await page.createCDPSession();
  session.on('Log.entryAdded', ({entry}) => {
    if (entry.source === 'worker') Add(entry.level, entry.text, entry.url);
  });
  await session.send('Log.enable');
}

// BUILD_DIR is what ./build-web made: site/, and npm/ with puppeteer-core.
export async function Launch(buildDir) {
  const {browser, profile} = await Start(buildDir);
  const server = await Serve(join(buildDir, 'site'));
  return {
    browser,
    server,
    url: `http://localhost:${server.address().port}/`,
    async Close() {
      await browser.close();
      server.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

class ChromiumEngine extends PuppeteerEngine {
  constructor(browser, profile) {
    super('chromium', browser, {});
    this.profile = profile;
    // The service workers' consoles, for the pages of their origin.
    browser.on('targetcreated', async (target) => {
      if (target.type() !== 'service_worker') return;
      const worker = await target.worker().catch(() => null);
      if (worker === null) return;
      const origin = new URL(target.url()).origin;
      worker.on(
          'console',
          (message) => this.Tell(origin, message.type(), message.text(), 'service worker'));
    });
  }

  async Wrap(page) {
    const wrapped = await super.Wrap(page);
    wrapped.console.ignore = kSoftwareGlNote;
    await WatchWorklets(page, (...entry) => wrapped.console.Add(...entry));
    return wrapped;
  }

  async Close() {
    await super.Close();
    rmSync(this.profile, {recursive: true, force: true});
  }
}

export async function Engine(buildDir) {
  const {browser, profile} = await Start(buildDir);
  return new ChromiumEngine(browser, profile);
}
