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

// Asks `test` again and again, a moment apart, until it answers something truthy, and
// returns that; after `timeoutMs` throws `failure` (or what the function `failure` says).
export async function poll(test, failure, timeoutMs = 20000, everyMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const answer = await test();
    if (answer) return answer;
    if (Date.now() > end) {
      throw new Error(typeof failure === 'function' ? await failure() : failure);
    }
    await new Promise((resolve) => { setTimeout(resolve, everyMs); });
  }
}

// The canvas as a player sees it, once the game has drawn something into it.
export async function firstFrame(page, timeoutMs = 20000) {
  const started = Date.now();
  const shot = await poll(async () => {
    const seen = await page.locator('canvas').first().screenshot();
    return colours(seen) > 8 && seen;
  }, `the canvas stayed blank for ${timeoutMs / 1000} s`, timeoutMs);
  return { shot, ms: Date.now() - started };
}

// What the game holds in stock, read through the page's test hook (-1 before it runs).
export async function materials(page) {
  return page.evaluate(() => (window.Module && Module._raft_page_materials
    ? Module._raft_page_materials() : -1));
}

// The frames the game has played, its own clock at 60 a second (-1 before it runs and once
// it has ended).
export async function frames(page) {
  return page.evaluate(() => (window.Module && Module._raft_page_frames
    ? Module._raft_page_frames() : -1));
}

// The game's frames a second: the waits below are in the game's own time, however fast or
// slow the page runs on this machine.
export const frameRate = 60;

// Lets the game play `seconds` of its own time. Returns early if the game has ended, for the
// caller's check to say so.
export async function play(page, seconds, timeoutMs = 20000 + seconds * 4000) {
  const from = await frames(page);
  if (from < 0) return;
  const until = from + Math.max(1, Math.round(seconds * frameRate));
  await page.waitForFunction((last) => {
    const now = Module._raft_page_frames();
    return now < 0 || now >= last;
  }, until, { timeout: timeoutMs }).catch(async () => {
    throw new Error(`the game played ${(await frames(page)) - from} of ${until - from} frames in ${timeoutMs / 1000} s`);
  });
}

// Waits until the save as the game holds it now is in IndexedDB: a write-back of the save
// folder that started after this call has finished (the page writes it back at most a
// second after the game's commit, and the game commits every frame).
export async function writtenBack(page, timeoutMs = 10000) {
  const mark = await page.evaluate(() => Module.raftPageTests.writeBacksStarted);
  await page.waitForFunction((last) => Module.raftPageTests.writeBackDone > last, mark,
    { timeout: timeoutMs }).catch(() => {
    throw new Error(`the save was not written back to IndexedDB within ${timeoutMs / 1000} s`);
  });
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
      if (tries === 10) throw new Error('the page was refused as a second tab 10 times');
      await poll(() => page.evaluate(async () => !(await navigator.locks.query()).held
        .some((lock) => lock.name === 'raft-save')),
      'the page was refused as a second tab, and the save\'s lock stayed held for 5 s', 5000);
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

// A finger (the mouse) held down on the sea and swept across the lanes for `seconds` of
// the game's time, a step every other frame.
export async function sweep(page, seconds) {
  const box = await page.locator('canvas').first().boundingBox();
  const at = (x, y) => [box.x + box.width * x, box.y + box.height * y];
  await page.mouse.move(...at(0.2, 0.35));
  await page.mouse.down();
  const end = (await frames(page)) + seconds * frameRate;
  for (let i = 0, now = await frames(page); now >= 0 && now < end; i += 1) {
    const x = 0.15 + 0.7 * (0.5 + 0.5 * Math.sin(i / 6));
    const y = 0.25 + 0.2 * (0.5 + 0.5 * Math.cos(i / 9));
    await page.mouse.move(...at(x, y), { steps: 2 });
    await play(page, 2 / frameRate);
    now = await frames(page);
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
