// The browser build's figures, in Debian's headless Chromium on this machine (confined to
// 127.0.0.1): navigation to the loading panel's first frame, a painted frame of a four-card game,
// and the CPU of an idle home screen beside a plain page's. Usage: bench/web_page.sh
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import {createRequire} from "node:module";

const require = createRequire(path.join(process.env.BINGO_WEB_NODE_MODULES, "x.js"));
const puppeteer = require("puppeteer-core");
const site = process.env.BINGO_WEB_SITE;
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://x").pathname;
    if (name === "/plain.html") return res.end("<!doctype html><title>plain</title><p>A plain page.</p>");
    fs.readFile(path.join(site, path.normalize(name)), (err, data) => {
        if (err) return res.writeHead(404).end();
        const type = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"}[path.extname(name)];
        res.writeHead(200, {"Content-Type": type || "application/octet-stream"}).end(data);
    });
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium", headless: true,
    args: ["--no-sandbox", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
const page = await browser.newPage();
await page.setViewport({width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true});
const call = (fn, types = [], args = []) => page.evaluate((f, t, a) => Module.ccall(f, "number", t, a), fn, types, args);
async function where(p) {
    return page.evaluate((q) => {
        if (!window.Module || !Module.calledRun) return null;
        const b = Module._malloc(8);
        const ok = Module.ccall("bingo_probe_locate", "number", ["string", "number"], [q, b]);
        const r = ok ? {x: Module.getValue(b, "float"), y: Module.getValue(b + 4, "float")} : null;
        Module._free(b);
        return r;
    }, p);
}
async function tap(p) {
    const at = await where(p);
    if (!at) return false;
    await page.touchscreen.touchStart(at.x, at.y);
    await sleep(60);
    await page.touchscreen.touchEnd();
    return true;
}
async function cpu(ms) {
    const session = await page.createCDPSession();
    await session.send("Performance.enable");
    const m0 = (await session.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
    await sleep(ms);
    const m1 = (await session.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
    await session.detach();
    return (m1 - m0) / (ms / 1000) * 100;  // % of one core
}

await page.goto(`${base}/plain.html`);
await sleep(1000);
const plain = await cpu(10000);

await page.goto(`${base}/bingo.html`);
for (let i = 0; i < 200 && !(await page.evaluate(() => window.Module && Module.bingoFirstFrame)); i++) await sleep(50);
const firstFrame = await page.evaluate(() => Module.bingoFirstFrame);
while (!(await where("HomePanel"))) await sleep(100);

// Through the first launch's one-card game to the home screen, then a four-card game.
for (let step = 0; step < 400; step++) {
    if (await where("layer:5/EndPanel")) { await tap("layer:5/EndPanel/Box/HomeBtn"); break; }
    if (await where("layer:5/AddBallPanel")) { await page.keyboard.press("Escape"); await sleep(300); continue; }
    for (const p of ["layer:10/GuidePanel/Shade", "layer:5/HelpPanel/Box/CloseBtn", "CollectBtn", "SpinBtn",
                     "layer:2/GamePanel/Rack/CallBallBtn", "HomePanel/PlayBtn1"])
        if (await tap(p)) break;
    await sleep(300);
}
for (let i = 0; i < 50 && !(await where("HomePanel/PlayBtn3")); i++) await sleep(200);
await sleep(4000);
// The home screen after a game: the first launch's guide may still point there (its finger moves).
const guided = Boolean(await where("layer:10/GuidePanel"));
const afterGame = await cpu(10000);
await tap("HomePanel/PlayBtn3");
for (let i = 0; i < 50 && !(await where("layer:2/GamePanel/Cards/Group4")); i++) await sleep(100);
const fourCards = Boolean(await where("layer:2/GamePanel/Cards/Group4"));
const samples = [];
for (let i = 0; i < 60; i++) {
    if (i % 5 === 0) await tap("layer:2/GamePanel/Rack/CallBallBtn");
    await sleep(100);
    samples.push(await call("bingo_probe_frame_ms"));
}
samples.sort((a, b) => a - b);
const q = (f) => samples[Math.floor(f * (samples.length - 1))].toFixed(2);
console.log(`navigation to the loading panel's first frame: ${firstFrame.toFixed(0)} ms`);
console.log(fourCards ? "four cards in play" : "warning: the four-card game did not show");
console.log(`four-card game, a painted frame (engine frame, draw list, painting): median ${q(0.5)} ms, 90th percentile ${q(0.9)} ms, most ${q(1)} ms`);
console.log(`home screen after the first game${guided ? " (the guide's finger moving)" : ""}: ${afterGame.toFixed(2)} % of one core`);
// Reloaded, the guides done, the card countdown ticking and nothing else moving: the idle figure.
await page.reload();
while (!(await where("HomePanel"))) await sleep(100);
await sleep(4000);
const guidedAgain = Boolean(await where("layer:10/GuidePanel"));
const frames0 = await call("bingo_probe_frames");
const idle = await cpu(10000);
const idleFrames = (await call("bingo_probe_frames")) - frames0;
console.log(`idle home screen${guidedAgain ? " (warning: a guide shows)" : ""}: ${idle.toFixed(2)} % of one core, ${idleFrames} frames in 10 s; a plain page: ${plain.toFixed(2)} %`);
// The same with the page's sound stopped (the tune is mixed in the page, on its main thread): what
// the frames cost, beside what the music does.
const audio = await page.evaluate(() => {
    const c = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    return c ? c.suspend().then(() => c.state) : "none";
});
await sleep(500);
const silent = await cpu(10000);
console.log(`idle home screen, the page's audio ${audio}: ${silent.toFixed(2)} % of one core`);
await browser.close();
server.close();
