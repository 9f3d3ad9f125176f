// Runs the step program's browser build once in headless Chromium and prints its line:
//   node bench/web_step.mjs BUILD_WEB_DIR [ARGS...]   (ARGS as frame_step takes them)
// Fails with what the page said when the program fails or does not finish.
import { launchBrowser, serve } from '../tests/web/lib.mjs';

const [folder, ...args] = process.argv.slice(2);
if (!folder) {
  console.error('web step: say which browser build to run, e.g. build-web');
  process.exit(2);
}
const query = new URLSearchParams();
for (let i = 0; i + 1 < args.length; i += 2) query.append(args[i], args[i + 1]);

const { server, url } = await serve(folder);
const browser = await launchBrowser();
let status = 1;
try {
  const page = await browser.newPage();
  const said = [];
  page.on('pageerror', (e) => said.push(`page error: ${e.message}`));
  await page.goto(`${url}frame_step.html?${query}`);
  const handle = await page.waitForFunction(() => window.frameStep, null,
    { timeout: 600000, polling: 500 }).catch((e) => {
    throw new Error(`${e.message}; the page said:\n  ${said.join('\n  ')}`);
  });
  const { code, lines } = await handle.jsonValue();
  for (const line of lines) console.log(line);
  for (const line of said) console.error(line);
  status = code;
} finally {
  await browser.close();
  server.kill();
}
process.exit(status === 0 ? 0 : 1);
