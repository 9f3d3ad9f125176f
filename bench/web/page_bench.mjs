// The page at the last raft while a shark bites it, in Debian's Chromium (headless): the
// game's frames a second of wall time, then the page's memory sampled over a stretch of
// play. The save is put into the page's IndexedDB before the game loads, as a page of the
// same origin can; the bench page (page.html) adds the tuning sheet that keeps a shark
// biting.
//   node page_bench.mjs SERVE_DIR SAVE_DIR OUT_DIR MINUTES
// Prints the figures and every memory sample; exits 1 when a target is missed, 2 when the
// page could not be measured at all.
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, openGame, serve } from '../../tests/web/lib.mjs';

const [serveDir, saveDir, outDir, minutesText] = process.argv.slice(2);
const minutes = Number(minutesText);
if (!serveDir || !saveDir || !outDir || !(minutes > 0)) {
  console.error('page bench: usage: node page_bench.mjs SERVE_DIR SAVE_DIR OUT_DIR MINUTES (MINUTES > 0)');
  process.exit(2);
}

// The frame rate the page must hold, measured over `fpsSeconds` after `warmSeconds` in
// which the shark comes and starts biting. A little under 60 for the measure's own edges:
// a stretch that drops a frame or two a second shows well below it.
const targetFps = 59;
const warmSeconds = 15;
const fpsSeconds = 20;
// Memory is flat when the last quarter's highest sample exceeds the first quarter's by no
// more than this share and this many bytes (a forced collection precedes every sample).
const memoryShare = 0.05;
const memoryBytes = 1 << 20;
// The wasm heap takes its size for good within the first minute or two of fights, and
// settles there: the samples start after another minute of play, and the first of them
// is warm-up too.
const memoryWarmSeconds = 60;
// A sample a minute; a short run takes eight, so that each quarter has two.
const intervalSeconds = Math.min(60, (minutes * 60) / 8);
const sampleCount = Math.round((minutes * 60) / intervalSeconds);

const MiB = (bytes) => (bytes / (1 << 20)).toFixed(2);

// IDBFS's database version and store, read from the build so that a store made here is
// the one the game opens.
function idbfsLayout() {
  const glue = readFileSync(join(serveDir, 'raft.js'), 'utf8');
  const version = /DB_VERSION\s*:\s*(\d+)/.exec(glue);
  const store = /DB_STORE_NAME\s*:\s*["']([^"']+)["']/.exec(glue);
  if (!version || !store) throw new Error('raft.js names no IDBFS database version or store');
  return { version: Number(version[1]), store: store[1] };
}

// The save folder's files as IDBFS keeps them: by path under /save, with mode, time and
// bytes (base64, to cross into the page).
function saveEntries() {
  const entries = [];
  const walk = (dir, at) => {
    for (const name of readdirSync(dir).sort()) {
      const path = join(dir, name);
      const stat = statSync(path);
      const key = `${at}/${name}`;
      if (stat.isDirectory()) {
        entries.push({ key, mode: stat.mode, time: stat.mtimeMs });
        walk(path, key);
      } else {
        entries.push({ key, mode: stat.mode, time: stat.mtimeMs, data: readFileSync(path).toString('base64') });
      }
    }
  };
  walk(saveDir, '/save');
  if (!entries.some((e) => e.key === '/save/save.db')) throw new Error(`${saveDir} holds no save.db`);
  return entries;
}

// Replaces whatever the origin's /save store holds with the given entries, from a page of
// the same origin that runs no game.
async function putSave(context, url) {
  const layout = idbfsLayout();
  const entries = saveEntries();
  const page = await context.newPage();
  await page.goto(`${url}no-game-here`);
  await page.evaluate(async ({ layout, entries }) => {
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('/save', layout.version);
      open.onupgradeneeded = () => {
        const files = open.result.createObjectStore(layout.store);
        files.createIndex('timestamp', 'timestamp', { unique: false });
      };
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const tx = db.transaction(layout.store, 'readwrite');
    const files = tx.objectStore(layout.store);
    files.clear();
    for (const e of entries) {
      const entry = { timestamp: new Date(e.time), mode: e.mode };
      if (e.data !== undefined) {
        entry.contents = Uint8Array.from(atob(e.data), (c) => c.charCodeAt(0));
      }
      files.put(entry, e.key);
    }
    await new Promise((resolve, reject) => {
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    db.close();
  }, { layout, entries });
  await page.close();
  return entries.length;
}

// A page without the game counts its animation frames for `seconds`: what this machine's
// browser gives a page that draws nothing, the ceiling the game's rate is read against.
async function blankPageRate(context, url, seconds) {
  const page = await context.newPage();
  await page.goto(`${url}no-game-here`);
  const rate = await page.evaluate((seconds) => new Promise((resolve) => {
    let ticks = 0;
    const start = performance.now();
    const tick = (now) => {
      ticks += 1;
      if (now - start < seconds * 1000) requestAnimationFrame(tick);
      else resolve((ticks * 1000) / (now - start));
    };
    requestAnimationFrame(tick);
  }), seconds);
  await page.close();
  return rate;
}

// Frames a second over `seconds`, as a whole and in its slowest second (from the game's
// frame count read four times a second inside the page).
async function frameRate(page, seconds) {
  // The browser's own animation frames over the same stretch, which the game's frames
  // cannot outrun: a machine that gives fewer than 60 shows here, not in the game.
  const { marks, ticks } = await page.evaluate((seconds) => new Promise((resolve) => {
    const marks = [[Module._raft_page_frames(), performance.now()]];
    let ticks = 0;
    let done = false;
    const tick = () => {
      ticks += 1;
      if (!done) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    const timer = setInterval(() => {
      marks.push([Module._raft_page_frames(), performance.now()]);
      if (marks[marks.length - 1][1] - marks[0][1] >= seconds * 1000) {
        done = true;
        clearInterval(timer);
        resolve({ marks, ticks });
      }
    }, 250);
  }), seconds);
  const rate = (a, b) => ((b[0] - a[0]) * 1000) / (b[1] - a[1]);
  let slowest = Infinity;
  for (let i = 0, j = 0; i < marks.length; i += 1) {
    while (j < marks.length && marks[j][1] - marks[i][1] < 1000) j += 1;
    if (j < marks.length) slowest = Math.min(slowest, rate(marks[i], marks[j]));
  }
  const wall = (marks[marks.length - 1][1] - marks[0][1]) / 1000;
  return {
    mean: rate(marks[0], marks[marks.length - 1]),
    slowest,
    frames: marks[marks.length - 1][0] - marks[0][0],
    browser: ticks / wall,
  };
}

// One memory sample after a forced collection: the wasm heap, and the JS heap as the
// browser's metrics and performance.memory give it.
async function memorySample(page, cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const metric = (name) => (metrics.find((m) => m.name === name) || { value: NaN }).value;
  const inPage = await page.evaluate(() => ({
    wasm: Module.HEAP8.length,
    jsUsed: performance.memory ? performance.memory.usedJSHeapSize : NaN,
    frames: Module._raft_page_frames(),
    stock: Module._raft_page_materials(),
  }));
  return { ...inPage, cdpUsed: metric('JSHeapUsedSize'), cdpTotal: metric('JSHeapTotalSize') };
}

// Whether a series stayed flat: the last quarter's highest against the first quarter's.
function flat(name, values) {
  const quarter = Math.max(1, Math.floor(values.length / 4));
  const first = Math.max(...values.slice(0, quarter));
  const last = Math.max(...values.slice(-quarter));
  const allowed = first + Math.max(first * memoryShare, memoryBytes);
  const ok = last <= allowed;
  console.log(`page memory ${name}: first quarter ${MiB(first)} MiB, last quarter ${MiB(last)} MiB `
    + `(${last >= first ? '+' : ''}${MiB(last - first)} MiB), target at most +${MiB(allowed - first)} MiB`);
  return ok;
}

const { server, url } = await serve(serveDir);
const browser = await launchBrowser(['--enable-precise-memory-info']);
let missed = [];
try {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const files = await putSave(context, url);
  console.log(`page bench: the save (${files} files from ${saveDir}) is in the page's IndexedDB`);
  const blank = await blankPageRate(context, url, 5);
  const page = await openGame(context, url);
  if (!(await page.evaluate(() => typeof Module._raft_page_frames === 'function'))) {
    throw new Error('this build exports no frame counter (raft_page_frames); make web rebuilds it');
  }
  await page.waitForTimeout(warmSeconds * 1000);
  const shot = join(outDir, 'attack.png');
  writeFileSync(shot, await page.locator('canvas').first().screenshot());
  const said = page.logs.filter((l) => /tuning|error|warn|refus|damaged/i.test(l));
  console.log(`page bench: ${warmSeconds} s in, the canvas is in ${shot}${said.length ? `; the page said:\n  ${said.slice(-8).join('\n  ')}` : ''}`);

  // How busy the page's main thread was over the same stretch (the browser's cumulative
  // task and script seconds), to tell the game's own cost from a machine that is short.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const metric = (name) => (metrics.find((m) => m.name === name) || { value: NaN }).value;
    return { task: metric('TaskDuration'), script: metric('ScriptDuration'), at: Date.now() };
  };
  const busyBefore = await busy();
  const fps = await frameRate(page, fpsSeconds);
  const busyAfter = await busy();
  const share = (key) => (100 * (busyAfter[key] - busyBefore[key]) * 1000) / (busyAfter.at - busyBefore.at);
  console.log(`page frames at the last raft under attack, over ${fpsSeconds} s: ${fps.mean.toFixed(2)} a second `
    + `(${fps.frames} frames; slowest second ${fps.slowest.toFixed(1)}; the browser's animation frames `
    + `${fps.browser.toFixed(1)} a second, a blank page's ${blank.toFixed(1)}), target at least ${targetFps}`);
  console.log(`page main thread over those ${fpsSeconds} s: busy ${share('task').toFixed(0)} % of the time, `
    + `${share('script').toFixed(0)} % in script (the game's frames among it)`);
  if (!(fps.mean >= targetFps)) missed.push('frame rate');

  await page.waitForTimeout(memoryWarmSeconds * 1000);
  console.log(`page memory: a sample every ${intervalSeconds} s for ${minutes} min, from `
    + `${warmSeconds + fpsSeconds + memoryWarmSeconds} s into play (the first is warm-up)`);
  console.log('  minute   wasm heap MiB   JS heap used MiB (metrics, performance.memory)   JS heap total MiB   frames   stock');
  const samples = [];
  const began = Date.now();
  for (let i = 0; i <= sampleCount; i += 1) {
    const due = began + i * intervalSeconds * 1000;
    if (due > Date.now()) await page.waitForTimeout(due - Date.now());
    const s = { ...(await memorySample(page, cdp)), at: Date.now() };
    samples.push(s);
    console.log(`  ${((Date.now() - began) / 60000).toFixed(2).padStart(6)}   ${MiB(s.wasm).padStart(13)}   `
      + `${MiB(s.cdpUsed).padStart(16)}, ${MiB(s.jsUsed).padEnd(28)}   ${MiB(s.cdpTotal).padStart(17)}   `
      + `${String(s.frames).padStart(6)}   ${s.stock.toPrecision(4)}`);
  }
  const played = samples.slice(1);
  const first = samples[0];
  const last = samples[samples.length - 1];
  console.log(`page memory: ${last.frames - first.frames} frames played over the samples, `
    + `${(((last.frames - first.frames) * 1000) / (last.at - first.at)).toFixed(2)} a second`);
  if (!flat('wasm heap (HEAP8.length)', played.map((s) => s.wasm))) missed.push('wasm heap');
  if (!flat('JS heap used (metrics)', played.map((s) => s.cdpUsed))) missed.push('JS heap');
  const errors = page.logs.filter((l) => /page error/.test(l));
  if (errors.length) {
    console.log(`page bench: the page reported errors:\n  ${errors.slice(-8).join('\n  ')}`);
    missed.push('page errors');
  }
  await context.close();
} catch (e) {
  console.error(`page bench: ${e.message}`);
  missed = null;
} finally {
  await browser.close();
  server.kill();
}
if (missed === null) process.exit(2);
console.log(missed.length ? `page bench: missed: ${missed.join(', ')}` : 'page bench: every target met');
process.exit(missed.length ? 1 : 0);
