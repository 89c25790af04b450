// What the browser tests share: the published folder served on the loopback address, and a
// headless Chromium with a profile of its own.
import {mkdtempSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Serve} from '../../platform/web/serve.mjs';

// BUILD_DIR is what ./build-web made: site/, and npm/ with puppeteer-core.
export async function Launch(buildDir) {
  const puppeteer = createRequire(join(buildDir, 'npm', 'package.json'))('puppeteer-core');
  const profile = mkdtempSync(join(tmpdir(), 'plumvane-chromium-'));
  const server = await Serve(join(buildDir, 'site'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // WebGL on the CPU without a deprecation notice, and sound without a real gesture.
      '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'
    ],
  });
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
