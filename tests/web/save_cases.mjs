// The save in the browser: kept over a reload, a damaged one kept aside, one tab at a time;
// and the first frame and the browser's language.
import {
  firstFrame, materials, openGame, sweep, writtenBack,
} from './lib.mjs';

export const cases = [
  ['the player\'s page plays without the hooks the tests read the game through',
    async ({ browser, playerUrl }) => {
      const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
      try {
        const page = await context.newPage();
        await page.goto(playerUrl);
        const { ms } = await firstFrame(page);
        const found = await page.evaluate(() => ['_raft_page_materials', '_raft_page_levels',
          '_raft_page_show_rating', '_raft_page_button', '_raft_page_frames', 'ccall',
          'raftPageTests'].filter((name) => window.Module && name in Module));
        if (found.length) throw new Error(`the player's page has ${found.join(', ')}`);
        if (!(await page.evaluate(() => typeof Module._raft_page_shown === 'function'))) {
          throw new Error('the player\'s page cannot tell the game it was hidden');
        }
        return `drawn after ${ms} ms, no hooks`;
      } finally {
        await context.close();
      }
    }],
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
        await writtenBack(page);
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
        await writtenBack(page);
        await page.close();
        // Any page of the same origin reaches the game's store; this one runs no game. The
        // closed page's last write-back may still be landing: the save is damaged once that
        // page is gone (its lock on the save let go), in a transaction after all of its own.
        page = await context.newPage();
        await page.goto(`${url}no-game-here`);
        await page.evaluate(() => navigator.locks.request('raft-save',
          { signal: AbortSignal.timeout(10000) }, async () => {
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
        }));
        await page.close();
        page = await openGame(context, url);
        const fresh = await materials(page);
        await writtenBack(page);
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

