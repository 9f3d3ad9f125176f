// What a player does with the page: sees the game drawn right, sweeps the sea with a finger,
// buys an upgrade with a click, and turns or resizes the page and plays on.
import { readFileSync } from 'node:fs';
import { PNG } from 'pngjs';
import {
  frameRate, frames, materials, openGame, play, poll,
} from './lib.mjs';
import { halve, mismatch, referenceRun } from './pictures.mjs';

const reference = PNG.sync.read(readFileSync(new URL('./first-frame.png', import.meta.url)));

// Where a player's finger goes, as fractions of the canvas (the design frame is 540 x 960).
// The UPGRADE buttons, and a spot of each one's face left of its word, green once the stock
// covers the price.
const raftUpgrade = { name: 'the raft', at: [0.25, 0.944], face: [0.07, 0.944] };
const netUpgrade = { name: 'the catch net', at: [0.75, 0.944], face: [0.567, 0.944] };
const speaker = [0.31, 0.117];

async function levels(page) {
  return page.evaluate(() => (window.Module && Module._raft_page_levels
    ? Module._raft_page_levels() : -1));
}

async function canvasBox(page) {
  return page.locator('canvas').first().boundingBox();
}

// The pixels of a small square of the canvas around a point, to tell two moments apart; its
// sides are twice `reach` of the canvas's width, at whatever size the canvas is shown.
async function patch(page, [fx, fy], reach = 0.03) {
  const image = PNG.sync.read(await page.locator('canvas').first().screenshot());
  const cx = Math.round(image.width * fx);
  const cy = Math.round(image.height * fy);
  const half = Math.max(1, Math.round(image.width * reach));
  const values = [];
  for (let y = cy - half; y < cy + half; y += 1) {
    for (let x = cx - half; x < cx + half; x += 1) {
      const i = (y * image.width + x) * 4;
      values.push(image.data[i], image.data[i + 1], image.data[i + 2]);
    }
  }
  return values;
}

// The mean colour of a few pixels around a point of the canvas, as the page shows it.
async function colourAt(page, point) {
  const values = await patch(page, point, 0.005);
  return [0, 1, 2].map((c) => Math.round(values.filter((_, i) => i % 3 === c)
    .reduce((sum, v) => sum + v, 0) / (values.length / 3)));
}

function patchDifference(a, b) {
  let sum = 0;
  for (let i = 0; i < a.length; i += 1) sum += Math.abs(a[i] - b[i]);
  return sum / a.length;
}

// A finger on the page's touch screen, driven through the browser's debugging protocol
// (playwright's own touch screen only taps).
async function finger(context, page) {
  const cdp = await context.newCDPSession(page);
  const at = async ([fx, fy]) => {
    const box = await canvasBox(page);
    return { x: box.x + box.width * fx, y: box.y + box.height * fy, id: 1 };
  };
  const touch = async (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return {
    async tap(point) {
      await touch('touchStart', [await at(point)]);
      await play(page, 5 / frameRate);  // a finger's tap, held for a few frames
      await touch('touchEnd', []);
    },
    async sweep(seconds) {
      await touch('touchStart', [await at(overTheSea(0))]);
      await alongTheSea(page, seconds, async (i) => touch('touchMove', [await at(overTheSea(i))]));
      await touch('touchEnd', []);
    },
  };
}

// The i-th point of a sweep over the whole sea, from the counters down to the panels, where
// every kind of catch drifts past.
function overTheSea(i) {
  return [0.1 + 0.8 * (0.5 + 0.5 * Math.sin(i / 6)), 0.22 + 0.5 * (0.5 + 0.5 * Math.cos(i / 17))];
}

// Moves to the i-th point of a sweep, one every other frame, for `seconds` of the game's time
// (less if the game ends).
async function alongTheSea(page, seconds, moveTo) {
  const end = (await frames(page)) + seconds * frameRate;
  for (let i = 1, now = await frames(page); now >= 0 && now < end; i += 1) {
    await moveTo(i);
    await play(page, 2 / frameRate);
    now = await frames(page);
  }
}

// The mouse held down and swept over the whole sea for `seconds` of the game's time.
async function mouseSweep(page, seconds) {
  const box = await canvasBox(page);
  const at = ([fx, fy]) => [box.x + box.width * fx, box.y + box.height * fy];
  await page.mouse.move(...at(overTheSea(0)));
  await page.mouse.down();
  await alongTheSea(page, seconds, (i) => page.mouse.move(...at(overTheSea(i)), { steps: 2 }));
  await page.mouse.up();
}

const isGreen = ([r, g, b]) => g > r + 40 && g > b + 20;

// Sweeps until an UPGRADE button turns green, as a player waits for it to.
async function sweepUntilAffordable(page, button, sweepFor, limitSeconds = 90) {
  const end = Date.now() + limitSeconds * 1000;
  while (!isGreen(await colourAt(page, button.face))) {
    if (Date.now() > end) {
      throw new Error(`after ${limitSeconds} s of sweeping, ${button.name}'s UPGRADE is still ${await colourAt(page, button.face)}, stock ${await materials(page)}`);
    }
    await sweepFor(5);
  }
}

// Taps or clicks an UPGRADE button once and checks that one level was bought with the stock.
async function buyOnce(page, button, press) {
  const stock = await materials(page);
  const level = await levels(page);
  await press(button.at);
  await page.waitForFunction((was) => Module._raft_page_levels() > was, level, { timeout: 10000 })
    .catch(() => {});
  await play(page, 0.5);  // time for a second purchase the press must not have made
  const after = await levels(page);
  const left = await materials(page);
  if (after !== level + 1) {
    throw new Error(`one press on ${button.name}'s UPGRADE took the levels from ${level} to ${after}`);
  }
  if (!(left < stock)) throw new Error(`the purchase left the stock at ${left} (from ${stock})`);
  return `${button.name}: levels ${level} -> ${after}, stock ${stock} -> ${left}`;
}

async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
      ratio: window.devicePixelRatio };
  });
}

// The canvas is drawn at its shown size in device pixels (sharp), within a pixel of it.
async function expectSharp(page, when) {
  let seen;
  return poll(async () => {
    seen = await canvasPixels(page);
    return Math.abs(seen.width - seen.cssWidth * seen.ratio) <= seen.ratio
        && Math.abs(seen.height - seen.cssHeight * seen.ratio) <= seen.ratio
        && `${Math.round(seen.cssWidth)}x${Math.round(seen.cssHeight)} drawn ${seen.width}x${seen.height}`;
  }, () => `${when} the canvas shows ${seen.cssWidth}x${seen.cssHeight} at ratio ${seen.ratio} but is drawn ${seen.width}x${seen.height}`, 5000);
}

// The speaker flips with each press: a tap that also arrived as a mouse click would flip it
// twice and leave it as it was, and one that landed elsewhere would leave it alone.
async function switchesSpeaker(page, hand) {
  await play(page, 1.5);  // for the last catches to fly past it to their counters
  const sounding = await patch(page, speaker);
  await hand.tap(speaker);
  await play(page, 0.5);
  const muted = await patch(page, speaker);
  await hand.tap(speaker);
  await play(page, 0.5);
  const back = await patch(page, speaker);
  const flipped = patchDifference(sounding, muted);
  if (!(flipped > 10)) throw new Error(`one tap on the speaker did not switch it (${flipped.toFixed(1)})`);
  if (!(patchDifference(sounding, back) < flipped / 3)) {
    throw new Error(`a second tap on the speaker did not switch it back (${patchDifference(sounding, back).toFixed(1)} from before, ${flipped.toFixed(1)} switched)`);
  }
}

const mouse = (page) => async ([fx, fy]) => {
  const box = await canvasBox(page);
  await page.mouse.click(box.x + box.width * fx, box.y + box.height * fy);
};

export const cases = [
  ['the game draws its first moments as the desktop game does', async ({ browser, url }) => {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
    try {
      const page = await context.newPage();
      const logs = [];
      page.on('console', (m) => logs.push(m.text()));
      await page.goto(`${url}?seed=${referenceRun.seed}&hints=off&seconds=${referenceRun.seconds}`);
      // The very first frames are the loading screen, the same on any renderer; two seconds
      // in, the sea, the raft, its crew, the catches afloat and the panels are all up. The run
      // stops there and leaves its last frame on the canvas.
      await poll(() => logs.some((l) => /the game has ended/.test(l)),
        () => `the run did not end; the page said:\n  ${logs.slice(-10).join('\n  ')}`, 30000);
      const shot = halve(PNG.sync.read(await page.locator('canvas').first().screenshot()));
      // Measured: the same run differs in about 0.1% of its pixels, another seed or a second
      // more of play in 0.8% and more.
      const off = mismatch(shot, reference);
      if (off > 0.004) {
        throw new Error(`${(off * 100).toFixed(2)}% of the picture differs from the reference`);
      }
      // The same measure tells a wrong picture apart: the frame moved by a pixel fails.
      const moved = mismatch(shot, reference, 96, 1);
      if (!(moved > 0.01)) {
        throw new Error(`moved a pixel, the picture still matches (${(moved * 100).toFixed(2)}% differs)`);
      }
      return `${(off * 100).toFixed(2)}% differs; moved a pixel, ${(moved * 100).toFixed(2)}%`;
    } finally {
      await context.close();
    }
  }],
  ['a finger swept over the sea catches, and a tap counts once', async ({ browser, url }) => {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch: true });
    try {
      const page = await openGame(context, url);
      const hand = await finger(context, page);
      const before = await materials(page);
      await hand.sweep(8);
      const caught = await materials(page);
      if (!(caught > before)) {
        throw new Error(`the stock stayed at ${caught} (from ${before}) after 8 s of a finger on the sea`);
      }
      await switchesSpeaker(page, hand);
      return `${before} -> ${caught}; the speaker switched and back`;
    } finally {
      await context.close();
    }
  }],
  ['a click on UPGRADE buys a bigger raft, and a finger\'s tap a better net', async ({ browser, url }) => {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch: true });
    try {
      const page = await openGame(context, url);
      const hand = await finger(context, page);
      await sweepUntilAffordable(page, raftUpgrade, (s) => mouseSweep(page, s));
      const clicked = await buyOnce(page, raftUpgrade, mouse(page));
      await sweepUntilAffordable(page, netUpgrade, (s) => hand.sweep(s));
      const tapped = await buyOnce(page, netUpgrade, (point) => hand.tap(point));
      return `click: ${clicked}; tap: ${tapped}`;
    } finally {
      await context.close();
    }
  }],
  ['the game follows the page turned and resized, sharp, and a press lands where it falls',
    async ({ browser, url }) => {
      const context = await browser.newContext({ viewport: { width: 540, height: 960 },
        deviceScaleFactor: 2, hasTouch: true });
      try {
        const page = await openGame(context, url);
        const said = [await expectSharp(page, 'at the start')];
        // A page whose style alone shrinks the game, as a page around it might.
        const style = await page.addStyleTag({ content: '#canvas { width: 270px; height: 480px; }' });
        said.push(await expectSharp(page, 'restyled'));
        const hand = await finger(context, page);
        await sweepUntilAffordable(page, raftUpgrade, (s) => hand.sweep(s));
        said.push(await buyOnce(page, raftUpgrade, (point) => hand.tap(point)));
        // Turned on its side: the canvas letterboxed between bars. The raft is on its voyage
        // now, and near its end the catches stop coming: the last press is on the speaker.
        await style.evaluate((node) => node.remove());
        await page.setViewportSize({ width: 960, height: 540 });
        said.push(await expectSharp(page, 'turned'));
        await sweepUntilAffordable(page, netUpgrade, (s) => mouseSweep(page, s));
        said.push(await buyOnce(page, netUpgrade, mouse(page)));
        await page.setViewportSize({ width: 360, height: 640 });
        said.push(await expectSharp(page, 'resized'));
        await switchesSpeaker(page, hand);
        return said.join('; ');
      } finally {
        await context.close();
      }
    }],
  ['F11 asks the browser for fullscreen and back; the game keeps its size and says it once',
    async ({ browser, url }) => {
      // A screen larger than the page, as on a desktop.
      const context = await browser.newContext({ viewport: { width: 540, height: 960 },
        screen: { width: 1080, height: 1920 } });
      try {
        const page = await openGame(context, url);
        const sizeLines = () => page.logs.filter((l) => /the page sized the game/.test(l));
        const said = [];
        const isFullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
        const refusals = () => page.logs.filter((l) => /did not switch to fullscreen/.test(l)).length;
        for (const when of ['after F11', 'after F11 again']) {
          const [wasFullscreen, refused] = [await isFullscreen(), refusals()];
          await page.keyboard.press('F11');
          // A click on the sea after it: a request for fullscreen made outside the key's
          // own handler waits for the player's next gesture.
          await mouse(page)([0.5, 0.4]);
          // The browser switches, or says it would not (the checks below hold either way, so
          // a browser that does neither is waited for 5 s only); the game follows the page's
          // new size in a frame or two, and plays on a while for a line said twice to show.
          await poll(async () => (await isFullscreen()) !== wasFullscreen || refusals() > refused,
            '', 5000).catch(() => {});
          await expectSharp(page, when);
          await play(page, 1);
          const now = await canvasPixels(page);
          const shown = await page.evaluate(() => ({ width: innerWidth, height: innerHeight,
            fullscreen: document.fullscreenElement !== null }));
          // Whether the browser granted it or not, the game fills the page, 9:16 between
          // bars, and is drawn sharp at that size.
          const width = Math.min(shown.width, (shown.height * 9) / 16);
          const height = Math.min(shown.height, (shown.width * 16) / 9);
          if (Math.abs(now.cssWidth - width) > 2 || Math.abs(now.cssHeight - height) > 2) {
            throw new Error(`${when} the canvas shows ${now.cssWidth}x${now.cssHeight} in a page of ${shown.width}x${shown.height}`);
          }
          said.push(`${when}: ${shown.fullscreen ? 'fullscreen' : 'not fullscreen'} ${shown.width}x${shown.height}, ${await expectSharp(page, when)}`);
        }
        if (await page.evaluate(() => document.fullscreenElement !== null)) {
          throw new Error('F11 a second time left the page fullscreen');
        }
        if (!((await materials(page)) >= 0)) throw new Error('the game stopped');
        // One line for each change of size, never one a frame.
        const lines = sizeLines();
        const repeats = lines.filter((l, i) => i > 0 && l === lines[i - 1]);
        if (lines.length > 3 || repeats.length) {
          throw new Error(`${lines.length} lines about the size, ${repeats.length} said again:\n  ${lines.slice(0, 5).join('\n  ')}`);
        }
        return `${said.join('; ')}; ${lines.length} size lines`;
      } finally {
        await context.close();
      }
    }],
  ['settings in the address that are not numbers are named and left out',
    async ({ browser, url }) => {
      const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
      try {
        const page = await openGame(context, `${url}?seed=7x&hints=maybe&seconds=-1`);
        const named = ['seed=7x', 'hints=maybe', 'seconds=-1']
          .filter((part) => !page.logs.some((l) => l.includes(part) && /left out/.test(l)));
        if (named.length) throw new Error(`the page did not name ${named.join(', ')}`);
        const started = page.logs.find((l) => / seed \d+/.test(l)) || '';
        if (!/seed \d+, hints on/.test(started)) throw new Error(`the game started with "${started}"`);
        // Played on as a plain start: no stop after -1 s.
        await play(page, 1.5);
        if (!((await materials(page)) >= 0)) throw new Error('the game stopped');
        return started.replace(/^.*(seed)/, '$1');
      } finally {
        await context.close();
      }
    }],
];
