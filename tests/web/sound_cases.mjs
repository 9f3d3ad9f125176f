// The sound in the browser: the mixer opens, the clips are built without holding the first
// frame back, and the page's audio, held back by the browser until the player does
// something, runs after the first click, tap or key.
import { openGame, poll } from './lib.mjs';

// The page's Web Audio state, or 'none' before SDL has made its context.
function audioState(page) {
  return page.evaluate(() => (window.Module && Module.SDL2 && Module.SDL2.audioContext
    ? Module.SDL2.audioContext.state : 'none'));
}

async function waitForLog(page, pattern, what) {
  return poll(() => page.logs.find((l) => pattern.test(l)),
    () => `${what} was never logged; the page said:\n  ${page.logs.slice(-15).join('\n  ')}`,
    20000, 200);
}

// Headless Chromium lets any page play, whatever --autoplay-policy says; this gives the page
// the policy a visitor's browser has: its audio starts suspended, and resume() is heard only
// while the page has a user gesture's activation.
function holdAudioUntilAGesture() {
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      super.suspend();
    }

    resume() {
      return navigator.userActivation.isActive ? super.resume() : Promise.resolve();
    }
  };
}

const gestures = [
  ['a click', false, async (page, box) => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2)],
  ['a tap', true, async (page, box) => page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2)],
  ['a key', false, async (page) => page.keyboard.press('Space')],
];

export const cases = gestures.map(([gesture, hasTouch, act]) => [
  `the sound opens, and runs after ${gesture}`, async ({ browser, url }) => {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch });
    try {
      await context.addInitScript(holdAudioUntilAGesture);
      const page = await openGame(context, url);
      await waitForLog(page, /sound: on /, '"sound: on"');
      const built = await waitForLog(page, /sound: clips synthesised/, 'the clips being built');
      const before = await audioState(page);
      if (before !== 'suspended') {
        throw new Error(`before any gesture the page's audio is ${before}, not suspended`);
      }
      const box = await page.locator('canvas').first().boundingBox();
      await act(page, box);
      await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null,
        { timeout: 10000 }).catch(async () => {
        throw new Error(`after ${gesture} the page's audio is ${await audioState(page)}`);
      });
      const errors = page.logs.filter((l) => /page error|sound: .*(cannot|could not)/.test(l));
      if (errors.length) throw new Error(errors.join('; '));
      return `first frame after ${page.firstFrameMs} ms; ${built.replace(/^.*sound: /, '')}`;
    } finally {
      await context.close();
    }
  }]);
