// The game's outside services in a page: the store link in a new tab, analytics lines in the
// console, call-backs through the browser's notifications, and the sponsor break.
import {
  openGame, play, poll, writtenBack,
} from './lib.mjs';

const viewport = { viewport: { width: 540, height: 960 } };

// Where a button of the game is on the page, or null while it is not on screen.
async function buttonAt(page, name) {
  const share = await page.evaluate((n) => [0, 1].map(
    (axis) => Module.ccall('raft_page_button', 'number', ['string', 'number'], [n, axis])), name);
  if (share[0] < 0) return null;
  const box = await page.locator('canvas').first().boundingBox();
  return [box.x + box.width * share[0], box.y + box.height * share[1]];
}

async function waitForButton(page, name, timeoutMs = 20000) {
  return poll(() => buttonAt(page, name), `the button ${name} did not come on screen`,
    timeoutMs, 200);
}

// Whether a press on the named button counts now (false while it is greyed out or gone).
async function buttonReady(page, name) {
  return page.evaluate((n) => Module.ccall('raft_page_button', 'number', ['string', 'number'],
    [n, 2]) === 1, name);
}

async function waitUntil(page, what, test, timeoutMs) {
  await poll(test, () => `${what} within ${timeoutMs / 1000} s; the page said:\n  `
    + page.logs.slice(-10).join('\n  '), timeoutMs, 250);
}

// Writes a file of the save folder straight into the page's IndexedDB, as the game would
// find it at its next start. Run from a page of the origin that runs no game.
async function putSaveFile(context, url, name, text) {
  const page = await context.newPage();
  await page.goto(`${url}no-game-here`);
  await page.evaluate(async ([path, contents]) => {
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('/save');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const tx = db.transaction('FILE_DATA', 'readwrite');
    tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100644,
      contents: new TextEncoder().encode(contents) }, path);
    await new Promise((resolve) => { tx.oncomplete = resolve; });
    db.close();
  }, [`/save/${name}`, text]);
  await page.close();
}

async function readSaveFile(context, url, name) {
  const page = await context.newPage();
  await page.goto(`${url}no-game-here`);
  const text = await page.evaluate(async (path) => {
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('/save');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const entry = await new Promise((resolve) => {
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(path);
      get.onsuccess = () => resolve(get.result);
    });
    db.close();
    return entry && entry.contents ? new TextDecoder().decode(entry.contents) : null;
  }, `/save/${name}`);
  await page.close();
  return text;
}

// The console's info lines that are analytics events.
function analyticsLines(page) {
  return page.infos.filter((line) => {
    try {
      return typeof JSON.parse(line).event === 'string';
    } catch {
      return false;
    }
  });
}

async function openWatched(context, url) {
  const infos = [];
  context.once('page', (page) => page.on('console', (m) => {
    if (m.type() === 'info') infos.push(m.text());
  }));
  const page = await openGame(context, url);
  page.infos = infos;
  return page;
}

// As a browser says it when another tab is in front: the page's own event, as it comes.
async function hidePage(page, hidden) {
  await page.evaluate((isHidden) => {
    Object.defineProperty(document, 'visibilityState',
      { configurable: true, get: () => (isHidden ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => isHidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Every Notification the page makes, and every time it asks for permission.
function observeNotifications() {
  const Real = window.Notification;
  window.madeNotifications = [];
  window.permissionAsks = 0;
  window.Notification = class {
    constructor(title, options) {
      window.madeNotifications.push({ title, body: options && options.body });
    }
    static get permission() { return Real.permission; }
    static requestPermission(answer) {
      window.permissionAsks += 1;
      return Real.requestPermission(answer);
    }
  };
}

const waitingHours = '04:00:05';  // past the call-back the game makes when left alone

export const cases = [
  ['the rating prompt\'s button opens the store in a new tab', async ({ browser, url }) => {
    const context = await browser.newContext(viewport);
    try {
      // A desktop browser hands the store's scheme to no tab; here a page of the test's server
      // stands in for the store, opened the same way, so a tab the browser blocks is seen.
      await context.addInitScript(() => {
        const open = window.open.bind(window);
        window.openedLinks = [];
        window.open = (link, ...rest) => {
          window.openedLinks.push([link, ...rest]);
          const store = `${window.location.origin}/no-game-here?store=${encodeURIComponent(link)}`;
          return open(link.startsWith('market:') ? store : link, ...rest);
        };
      });
      const page = await openGame(context, url);
      await page.evaluate(() => Module._raft_page_show_rating());
      const [x, y] = await waitForButton(page, 'ratingYesButton');
      await play(page, 0.5);  // drawn, as a player would see it first
      const tab = context.waitForEvent('page', { timeout: 20000 });
      await page.mouse.click(x, y);
      const opened = await tab.catch((e) => {
        throw new Error(`${e.message}; the page said:\n  ${page.logs.slice(-6).join('\n  ')}`);
      });
      await opened.waitForURL(/store=/, { timeout: 10000 });
      const [[link, target, features]] = await page.evaluate(() => window.openedLinks);
      if (!link.startsWith('market://details?id=') || target !== '_blank'
        || features !== 'noopener') {
        throw new Error(`opened as ${JSON.stringify([link, target, features])}`);
      }
      if (!decodeURIComponent(opened.url()).endsWith(`store=${link}`)) {
        throw new Error(`the new tab is at ${opened.url()}, not the store link ${link}`);
      }
      if (await buttonAt(page, 'ratingYesButton')) {
        throw new Error('the prompt stayed open after its answer');
      }
      return `a new tab for ${link}`;
    } finally {
      await context.close();
    }
  }],
  ['analytics lines reach the console and the saved file, and the opt-out stops both',
    async ({ browser, url }) => {
      const context = await browser.newContext(viewport);
      try {
        let page = await openWatched(context, url);
        await waitUntil(page, 'no analytics line reached the console',
          async () => analyticsLines(page).length > 0, 15000);
        const lines = analyticsLines(page);
        await writtenBack(page);
        await page.close();
        const file = await readSaveFile(context, url, 'analytics.jsonl');
        const missing = lines.filter((line) => !(file || '').split('\n').includes(line));
        if (missing.length > 0) {
          throw new Error(`lines of the console are not in IndexedDB's file: ${missing[0]}`);
        }

        await putSaveFile(context, url, 'settings.json', '{"analytics": false}');
        page = await openWatched(context, url);
        await waitUntil(page, 'the page did not take the opt-out', async () => page.logs.some(
          (line) => line.includes('analytics: off in the settings')), 15000);
        await play(page, 5);
        if (analyticsLines(page).length > 0) {
          throw new Error(`with analytics off the console has ${analyticsLines(page)[0]}`);
        }
        await page.close();
        const after = await readSaveFile(context, url, 'analytics.jsonl');
        if (after !== file) throw new Error('with analytics off the file still grew');
        return `${lines.length} lines, e.g. ${lines[0]}`;
      } finally {
        await context.close();
      }
    }],
  ['a call-back is shown while the page is hidden, and never to a player in front of it',
    async ({ browser, url }) => {
      const context = await browser.newContext(viewport);
      try {
        await context.grantPermissions(['notifications'], { origin: url });
        await context.addInitScript(observeNotifications);
        await context.clock.install();
        const page = await openGame(context, url);
        const made = () => page.evaluate(() => window.madeNotifications);
        await play(page, 1);  // the game's first schedule
        // In front: time passes and nothing is shown.
        await page.clock.fastForward(waitingHours);
        await play(page, 0.5);
        if ((await made()).length > 0) throw new Error('a call-back reached a player in front');
        await play(page, 6);  // the next schedule (every 5 s of play), from the new time
        await hidePage(page, true);
        await page.clock.fastForward(waitingHours);
        await waitUntil(page, 'no notification was made while hidden',
          async () => (await made()).length > 0, 5000);
        const shown = await made();
        if (!shown.every((n) => n.title && n.body)) {
          throw new Error(`a notification without its text: ${JSON.stringify(shown)}`);
        }
        // Back in front: what was handed over is withdrawn.
        await hidePage(page, false);
        await play(page, 0.5);
        await page.clock.fastForward('25:00:00');
        await play(page, 0.5);
        if ((await made()).length !== shown.length) {
          throw new Error('a call-back fired after the player came back');
        }
        if (await page.evaluate(() => window.permissionAsks) !== 0) {
          throw new Error('permission was asked for though it was granted');
        }
        return `${shown.length}: ${shown[0].title} / ${shown[0].body}`;
      } finally {
        await context.close();
      }
    }],
  ['without permission no call-back is made, and it is asked for only at a tap',
    async ({ browser, url }) => {
      const context = await browser.newContext(viewport);
      try {
        await context.addInitScript(observeNotifications);
        await context.clock.install();
        const page = await openGame(context, url);
        await play(page, 1);  // the game's first schedule
        if (await page.evaluate(() => window.permissionAsks) !== 0) {
          throw new Error('permission was asked for without a tap');
        }
        const box = await page.locator('canvas').first().boundingBox();
        await page.mouse.click(box.x + box.width * 0.5, box.y + box.height * 0.4);
        await waitUntil(page, 'permission was not asked for at the tap',
          async () => (await page.evaluate(() => window.permissionAsks)) === 1, 5000);
        await hidePage(page, true);
        await page.clock.fastForward(waitingHours);
        await play(page, 1);
        const made = await page.evaluate(() => window.madeNotifications);
        if (made.length > 0) throw new Error(`made without permission: ${JSON.stringify(made)}`);
        const errors = page.logs.filter((line) => line.startsWith('page error'));
        if (errors.length > 0) throw new Error(errors[0]);
        return 'asked once, at the tap; none made';
      } finally {
        await context.close();
      }
    }],
  ['the sponsor break of the offer for time away runs over the game, and pays only when it ends',
    async ({ browser, url }) => {
      const context = await browser.newContext(viewport);
      try {
        let page = await openGame(context, url);
        // The stamp of the last play (refreshed every 2 s of play), written back.
        await play(page, 4);
        await writtenBack(page);
        await page.close();
        // Two hours later by the page's clock.
        await context.addInitScript(() => {
          const real = Date.now;
          Date.now = () => real() + 2 * 3600 * 1000;
        });
        page = await openGame(context, url);
        const press = async (name) => page.mouse.click(...(await waitForButton(page, name)));
        const onScreen = async (name) => (await buttonAt(page, name)) !== null;
        // The offer greys out while its break loads; a press on it then does nothing.
        await waitForButton(page, 'offlineAdButton');
        await waitUntil(page, 'the break did not load', () => buttonReady(page, 'offlineAdButton'),
          10000);
        await press('offlineAdButton');
        await waitUntil(page, 'no break came on screen', () => onScreen('adCloseButton'), 10000);
        await press('adCloseButton');
        await waitUntil(page, 'the break did not close', async () => !(await onScreen(
          'adCloseButton')), 10000);
        if (!(await onScreen('offlineAdButton'))) {
          throw new Error('a break closed early paid its reward');
        }
        await waitUntil(page, 'the next break did not load',
          () => buttonReady(page, 'offlineAdButton'), 10000);
        await press('offlineAdButton');
        await waitUntil(page, 'no second break came on screen', () => onScreen('adCloseButton'),
          10000);
        const started = Date.now();
        await waitUntil(page, 'the break did not end', async () => !(await onScreen(
          'adCloseButton')), 120000);
        const seconds = (Date.now() - started) / 1000;
        await waitUntil(page, 'the break that ran did not pay', async () => !(await onScreen(
          'offlineAdButton')), 5000);
        return `closed early without pay; the full one ran ${seconds.toFixed(0)} s and paid`;
      } finally {
        await context.close();
      }
    }],
];
