// The browser build, driven in Debian's Chromium through playwright-core (which uses the
// installed browser and downloads none), served from 127.0.0.1 as any static host would.
// Every *_cases.mjs file here exports `cases`, a list of [name, async ({ browser, url, folder })
// => what to print]; they run one after another, each case in contexts of its own.
//   node web_test.mjs BUILD_WEB_DIR [NAME_PART]
import { readdirSync } from 'node:fs';
import { launchBrowser, serve } from './lib.mjs';

const folder = process.argv[2];
const only = process.argv[3];
if (!folder) {
  console.error('web test: say which folder to serve, e.g. node web_test.mjs build-web');
  process.exit(2);
}

const cases = [];
for (const file of readdirSync(new URL('.', import.meta.url)).filter((f) => f.endsWith('_cases.mjs')).sort()) {
  const loaded = await import(`./${file}`);
  cases.push(...loaded.cases.filter(([name]) => !only || name.includes(only)));
}

const { server, url } = await serve(folder);
const browser = await launchBrowser();
let failed = 0;
for (const [name, run] of cases) {
  try {
    const said = await run({ browser, url, folder });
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
