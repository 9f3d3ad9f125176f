// What every browser case uses: the server, the browser, a page of the game and the
// player's hands.
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

// python3's http.server on a port the system picks; its first line names the port.
export function serve(dir) {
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
export function colours(png, enough = 64) {
  const image = PNG.sync.read(png);
  const seen = new Set();
  for (let i = 0; i < image.data.length && seen.size < enough; i += 4) {
    seen.add(image.data.readUInt32BE(i));
  }
  return seen.size;
}

// The canvas as a player sees it, once the game has drawn something into it.
export async function firstFrame(page, timeoutMs = 20000) {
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

// What the game holds in stock, read through the page's test hook (-1 before it runs).
export async function materials(page) {
  return page.evaluate(() => (window.Module && Module._raft_page_materials
    ? Module._raft_page_materials() : -1));
}

// Whether the page took the save's lock and started the game (true) or refused as a second
// tab (false); each page decides within moments of loading.
async function started(page) {
  const handle = await page.waitForFunction(() => {
    const message = document.getElementById('message');
    if (message && !message.hidden) return 'refused';
    return document.querySelector('script[src="raft.js"]') ? 'started' : null;
  }, null, { timeout: 20000 });
  return (await handle.jsonValue()) === 'started';
}

// A page of the game once it draws and runs; what it logged is kept in page.logs, and how
// long its first frame took from the page's load in page.firstFrameMs.
export async function openGame(context, url) {
  const page = await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push(`page error: ${e.message}`));
  page.logs = logs;
  let loaded = Date.now();
  await page.goto(url);
  try {
    // A page closed just before still holds the save's lock for a moment (the browser lets
    // it go once the page is gone), and this one is refused as a second tab would be; a
    // player's reload unloads first and never meets this. Asked again while that lasts.
    for (let tries = 0; !(await started(page)); tries += 1) {
      if (tries === 10) throw new Error('the page was refused as a second tab for 5 s');
      await page.waitForTimeout(500);
      loaded = Date.now();
      await page.reload();
    }
    await firstFrame(page);
    page.firstFrameMs = Date.now() - loaded;
    await page.waitForFunction(() => window.Module && Module._raft_page_materials
      && Module._raft_page_materials() >= 0, null, { timeout: 20000 });
  } catch (e) {
    const line = await page.locator('#message').textContent().catch(() => '');
    throw new Error(`${e.message}; the page said:\n  ${[line, ...logs.slice(-15)].join('\n  ')}`);
  }
  return page;
}

// A finger (the mouse) held down on the sea and swept across the lanes for `seconds`.
export async function sweep(page, seconds) {
  const box = await page.locator('canvas').first().boundingBox();
  const at = (x, y) => [box.x + box.width * x, box.y + box.height * y];
  await page.mouse.move(...at(0.2, 0.35));
  await page.mouse.down();
  const end = Date.now() + seconds * 1000;
  for (let i = 0; Date.now() < end; i += 1) {
    const x = 0.15 + 0.7 * (0.5 + 0.5 * Math.sin(i / 6));
    const y = 0.25 + 0.2 * (0.5 + 0.5 * Math.cos(i / 9));
    await page.mouse.move(...at(x, y), { steps: 2 });
    await page.waitForTimeout(30);
  }
  await page.mouse.up();
}

// Debian's Chromium, headless, with software WebGL as on a machine without a GPU.
export function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.RAFT_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      ...extraArgs],
  });
}
