// The browser build, driven in Debian's Chromium through playwright-core (which uses the
// installed browser and downloads none), served from 127.0.0.1 as any static host would.
// Every *_cases.mjs file here exports `cases`, a list of [name, async ({ browser, url,
// playerUrl, folder }) => what to print]; they run one after another, each case in contexts
// of its own. `url` is the page built for the tests, which reads the game through hooks the
// player's page (`playerUrl`) does not have.
//   node web_test.mjs TEST_PAGE_DIR PLAYER_PAGE_DIR [NAME_PART]
import { readdirSync } from 'node:fs';
import { launchBrowser, serve } from './lib.mjs';

const folder = process.argv[2];
const playerFolder = process.argv[3];
const only = process.argv[4];
if (!folder || !playerFolder) {
  console.error('web test: say which folders to serve, e.g. node web_test.mjs build-web/page-tests build-web');
  process.exit(2);
}

const cases = [];
for (const file of readdirSync(new URL('.', import.meta.url)).filter((f) => f.endsWith('_cases.mjs')).sort()) {
  const loaded = await import(`./${file}`);
  cases.push(...loaded.cases.filter(([name]) => !only || name.includes(only)));
}

const { server, url } = await serve(folder);
const player = await serve(playerFolder);
const browser = await launchBrowser();
let failed = 0;
for (const [name, run] of cases) {
  const began = Date.now();
  try {
    const said = await run({ browser, url, playerUrl: player.url, folder });
    console.log(`ok   ${name}${said ? ` (${said})` : ''} in ${((Date.now() - began) / 1000).toFixed(1)} s`);
  } catch (e) {
    failed += 1;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}
await browser.close();
server.kill();
player.server.kill();
console.log(failed ? `web test: ${failed} of ${cases.length} failed` : `web test: all ${cases.length} passed`);
process.exit(failed ? 1 : 0);
