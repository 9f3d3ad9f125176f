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

// What the game holds in stock, read through the page's test hook (-1 before it runs).
async function materials(page) {
  return page.evaluate(() => (window.Module && Module._raft_page_materials
    ? Module._raft_page_materials() : -1));
}

// A page of the game once it draws and runs; what it logged is kept in page.logs, and how
// long its first frame took in page.firstFrameMs.
async function openGame(context, url) {
  const page = await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push(`page error: ${e.message}`));
  page.logs = logs;
  await page.goto(url);
  try {
    page.firstFrameMs = (await firstFrame(page)).ms;
    await page.waitForFunction(() => window.Module && Module._raft_page_materials
      && Module._raft_page_materials() >= 0, null, { timeout: 20000 });
  } catch (e) {
    throw new Error(`${e.message}; the page said:\n  ${logs.slice(-15).join('\n  ')}`);
  }
  return page;
}

// A finger (the mouse) held down on the sea and swept across the lanes for `seconds`.
async function sweep(page, seconds) {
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

const cases = [
  ['the first frame is drawn', async ({ browser, url }) => {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
    try {
      const page = await openGame(context, url);
      return `after ${page.firstFrameMs} ms`;
    } finally {
      await context.close();
    }
  }],
  ['a drag over the sea catches materials, and they are there after a reload',
    async ({ browser, url }) => {
      const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
      try {
        let page = await openGame(context, url);
        const before = await materials(page);
        await sweep(page, 8);
        const caught = await materials(page);
        if (!(caught > before)) {
          throw new Error(`the stock stayed at ${caught} (from ${before}) after 8 s of sweeping`);
        }
        // Written back to IndexedDB within a second of the commit.
        await page.waitForTimeout(1500);
        await page.close();
        page = await openGame(context, url);
        const kept = await materials(page);
        if (kept < caught) {
          throw new Error(`after a reload the stock is ${kept}, not the ${caught} caught`);
        }
        return `${before} -> ${caught}, ${kept} after the reload`;
      } finally {
        await context.close();
      }
    }],
  ['a save that IndexedDB holds damaged starts a new game and is kept aside',
    async ({ browser, url }) => {
      const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
      try {
        let page = await openGame(context, url);
        await sweep(page, 6);
        const caught = await materials(page);
        await page.waitForTimeout(1500);
        await page.close();
        // Any page of the same origin reaches the game's store; this one runs no game. The
        // closed page's last write-back may still be landing: damage the save after it.
        page = await context.newPage();
        await page.goto(`${url}no-game-here`);
        await page.waitForTimeout(1000);
        await page.evaluate(async () => {
          const db = await new Promise((resolve, reject) => {
            const open = indexedDB.open('/save');
            open.onsuccess = () => resolve(open.result);
            open.onerror = () => reject(open.error);
          });
          const tx = db.transaction('FILE_DATA', 'readwrite');
          const files = tx.objectStore('FILE_DATA');
          // The database and its log both: the game rebuilds what an intact log still holds.
          for (const name of ['/save/save.db', '/save/save.db-wal']) {
            const entry = await new Promise((resolve) => {
              const get = files.get(name);
              get.onsuccess = () => resolve(get.result);
            });
            if (entry && entry.contents) {
              entry.contents = new Uint8Array(entry.contents.length).fill(0x5a);
              entry.timestamp = new Date();
              files.put(entry, name);
            }
          }
          await new Promise((resolve) => { tx.oncomplete = resolve; });
          db.close();
        });
        await page.close();
        page = await openGame(context, url);
        const fresh = await materials(page);
        await page.waitForTimeout(1500);
        const kept = await page.evaluate(async () => {
          const db = await new Promise((resolve) => {
            const open = indexedDB.open('/save');
            open.onsuccess = () => resolve(open.result);
          });
          const keys = await new Promise((resolve) => {
            const all = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
            all.onsuccess = () => resolve(all.result);
          });
          db.close();
          return keys.filter((k) => k.startsWith('/save/save.db.corrupt-'));
        });
        if (caught <= 0) throw new Error('nothing was caught before the save was damaged');
        if (fresh !== 0) {
          throw new Error(`the damaged save read as a stock of ${fresh} (caught ${caught}); the game said:\n  ${page.logs.filter((l) => /save|corrupt|aside/.test(l)).join("\n  ")}`);
        }
        if (kept.length === 0) throw new Error('the damaged save was not kept aside');
        return `kept as ${kept[0]}`;
      } finally {
        await context.close();
      }
    }],
  ['numbers and dates follow the browser\'s language', async ({ browser, url }) => {
    const seen = [];
    for (const locale of ['de-DE', 'fr-FR']) {
      const context = await browser.newContext({ locale, viewport: { width: 540, height: 960 } });
      try {
        const page = await openGame(context, url);
        const line = page.logs.find((l) => / culture /.test(l)) || '';
        if (!line.includes(`culture ${locale}`)) {
          throw new Error(`a ${locale} browser started the game with "${line}"`);
        }
        seen.push(locale);
      } finally {
        await context.close();
      }
    }
    return seen.join(', ');
  }],
  ['a second tab on the same save is refused', async ({ browser, url }) => {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
    try {
      await openGame(context, url);
      const second = await context.newPage();
      await second.goto(url);
      const said = await second.locator('#message').textContent({ timeout: 10000 });
      await second.waitForFunction(() => !document.getElementById('message').hidden);
      if (!/already open/.test(said)) throw new Error(`the second tab said "${said}"`);
      if (await second.evaluate(() => typeof window.Module === 'object' && !!Module._raft_page_materials)) {
        throw new Error('the second tab started a game as well');
      }
      return `"${said}"`;
    } finally {
      await context.close();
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
