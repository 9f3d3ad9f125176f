// The browser build, driven in Debian's Chromium through playwright-core (which uses the
// installed browser and downloads none), served from 127.0.0.1 as any static host would.
//   node web_test.mjs BUILD_WEB_DIR
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

const folder = process.argv[2];
if (!folder) {
  console.error('web test: say which folder to serve, e.g. node web_test.mjs build-web');
  process.exit(2);
}
const browserPath = process.env.RAFT_CHROMIUM || '/usr/bin/chromium';

// python3's http.server on a port the system picks; its first line names the port.
function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1',
      '--directory', dir, '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
    server.on('error', reject);
    server.stdout.on('data', (chunk) => {
      const port = /port (\d+)/.exec(chunk.toString());
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
    });
    setTimeout(() => reject(new Error('the web server did not start')), 10000);
  });
}

// How many distinct colours a PNG holds, counted up to `enough`: a blank canvas has one.
function colours(png, enough = 64) {
  const image = PNG.sync.read(png);
  const seen = new Set();
  for (let i = 0; i < image.data.length && seen.size < enough; i += 4) {
    seen.add(image.data.readUInt32BE(i));
  }
  return seen.size;
}

// The canvas as a player sees it, once the game has drawn something into it.
async function firstFrame(page, timeoutMs = 20000) {
  const started = Date.now();
  for (;;) {
    const shot = await page.locator('canvas').first().screenshot();
    if (colours(shot) > 8) return { shot, ms: Date.now() - started };
    if (Date.now() - started > timeoutMs) {
      throw new Error(`the canvas stayed blank for ${timeoutMs / 1000} s`);
    }
    await page.waitForTimeout(100);
  }
}

const cases = [
  ['the first frame is drawn', async ({ browser, url }) => {
    const page = await browser.newPage({ viewport: { width: 540, height: 960 } });
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    page.on('pageerror', (e) => logs.push(`page error: ${e.message}`));
    await page.goto(url);
    try {
      const { ms } = await firstFrame(page);
      return `after ${ms} ms`;
    } catch (e) {
      throw new Error(`${e.message}; the page said:\n  ${logs.slice(-15).join('\n  ')}`);
    } finally {
      await page.close();
    }
  }],
];

const { server, url } = await serve(folder);
const browser = await chromium.launch({
  executablePath: browserPath,
  // Software WebGL, as on a machine without a GPU.
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
let failed = 0;
for (const [name, run] of cases) {
  try {
    const said = await run({ browser, url });
    console.log(`ok   ${name}${said ? ` (${said})` : ''}`);
  } catch (e) {
    failed += 1;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}
await browser.close();
server.kill();
console.log(failed ? `web test: ${failed} of ${cases.length} failed` : `web test: all ${cases.length} passed`);
process.exit(failed ? 1 : 0);
