// A picture of the page after it has played for a while, with the page's console on stdout:
//
//   node --experimental-websocket web/screenshot.mjs URL OUT.png [SECONDS] [CHROMIUM FLAGS...]
//
// Chromium's own --screenshot hides the page a few frames in, and a hidden page gets no
// animation frames, so it only ever shows the loading screen. Here the page stays in view and
// is drawn for SECONDS (8 unless given) of real time, over the browser's debugging protocol.
// Without a GPU, --enable-unsafe-swiftshader gives the page WebGL; without it SDL draws in
// software.
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";

const [url, out, seconds = "8", ...flags] = process.argv.slice(2);
if (!url || !out) {
  console.error("usage: node --experimental-websocket web/screenshot.mjs URL OUT.png [SECONDS] [FLAGS...]");
  process.exit(2);
}
const port = 9300 + (process.pid % 500);
const browser = spawn("chromium", ["--headless=new", "--no-sandbox", "--use-gl=swiftshader",
  "--window-size=540,960", `--remote-debugging-port=${port}`, ...flags, "about:blank"],
  { stdio: "ignore" });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const fail = (why) => {
  console.error(`screenshot: ${why}`);
  browser.kill();
  process.exit(1);
};

let targets;
for (let tries = 0; !targets && tries < 100; ++tries) {
  try {
    targets = await (await fetch(`http://127.0.0.1:${port}/json`)).json();
  } catch {
    await sleep(100);
  }
}
const page = targets?.find((target) => target.type === "page");
if (!page) fail("chromium did not open a page");

const socket = new WebSocket(page.webSocketDebuggerUrl);
await new Promise((resolve) => socket.addEventListener("open", resolve));
let lastId = 0;
const answers = new Map();
socket.addEventListener("message", (event) => {
  const message = JSON.parse(event.data);
  if (answers.has(message.id)) {
    answers.get(message.id)(message);
    answers.delete(message.id);
  } else if (message.method === "Runtime.consoleAPICalled") {
    console.log(message.params.args.map((arg) => arg.value ?? arg.description).join(" "));
  } else if (message.method === "Runtime.exceptionThrown") {
    console.log(`uncaught: ${message.params.exceptionDetails.exception?.description ?? message.params.exceptionDetails.text}`);
  }
});
const send = (method, params = {}) =>
  new Promise((resolve) => {
    answers.set(++lastId, resolve);
    socket.send(JSON.stringify({ id: lastId, method, params }));
  });

await send("Runtime.enable");
await send("Page.enable");
await send("Page.navigate", { url });
await sleep(Number(seconds) * 1000);
const shot = await send("Page.captureScreenshot", { format: "png" });
if (!shot.result) fail(`no picture: ${JSON.stringify(shot.error)}`);
writeFileSync(out, Buffer.from(shot.result.data, "base64"));
browser.kill();
process.exit(0);
