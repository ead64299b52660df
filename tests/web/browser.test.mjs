// The browser build in a real browser: Debian's Chromium, headless, confined to 127.0.0.1, loading
// the page from a server of our own on this machine. The game is played by taps on the canvas, as a
// player's finger would.
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import {createRequire} from "node:module";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");

const site = process.env.BINGO_WEB_SITE;
const nativeHome = process.env.BINGO_NATIVE_HOME;
const tmp = process.env.BINGO_TEST_TMP;
// The home screen may differ from the desktop's in this share of its pixels at most (a channel off
// by more than 24 of 255): the guide's pointing hand moves, and the clocks of the two runs differ.
const kHomeTolerance = 0.02;

let server, base, browser;
const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png"};

before(async () => {
    server = http.createServer((req, res) => {
        const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
        const file = name === "/native-home.png" ? nativeHome : path.join(site, path.normalize(name));
        if (!file.startsWith(site) && file !== nativeHome) return res.writeHead(403).end();
        fs.readFile(file, (err, data) => {
            if (err) return res.writeHead(404).end();
            res.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream"});
            res.end(data);
        });
    });
    await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
    base = `http://127.0.0.1:${server.address().port}`;
    browser = await puppeteer.launch({
        executablePath: "/usr/bin/chromium",
        headless: true,
        userDataDir: path.join(tmp, "chromium"),
        args: [
            "--no-sandbox",
            // Nothing but this machine's loopback: every name resolves to nothing, and the browser's
            // own services (updates, sync, safe browsing) stay off.
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
            "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=127.0.0.1",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-default-apps", "--no-pings", "--safebrowsing-disable-auto-update",
            "--autoplay-policy=no-user-gesture-required",
            // The pages speak English whatever this machine's locale (one test asks for Chinese).
            "--lang=en-US",
        ],
    });
});

after(async () => {
    await browser?.close();
    server?.close();
});

// languages: what the page's navigator says the reader's languages are, when given.
async function open(context, languages) {
    const page = await (context || browser).newPage();
    if (languages)
        await page.evaluateOnNewDocument((l) => {
            Object.defineProperty(navigator, "languages", {get: () => l});
            Object.defineProperty(navigator, "language", {get: () => l[0]});
        }, languages);
    await page.setViewport({width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true});
    await page.setRequestInterception(true);
    page.on("request", (r) => (new URL(r.url()).hostname === "127.0.0.1" ? r.continue() : r.abort()));
    page.errors = [];
    page.on("pageerror", (e) => page.errors.push(e.message));
    if (process.env.BINGO_WEB_TRACE) page.on("console", (m) => console.log(`console: ${m.text()}`));
    await page.goto(`${base}/bingo.html`);
    return page;
}

// The probe's view of an object: its centre in CSS pixels when it shows, else null.
async function where(page, objectPath) {
    return page.evaluate((p) => {
        if (!window.Module || !Module.calledRun) return null;
        const buf = Module._malloc(8);
        const ok = Module.ccall("bingo_probe_locate", "number", ["string", "number"], [p, buf]);
        const xy = [Module.getValue(buf, "float"), Module.getValue(buf + 4, "float")];
        Module._free(buf);
        const dpr = window.devicePixelRatio || 1;
        return ok ? {x: xy[0] / dpr, y: xy[1] / dpr} : null;
    }, objectPath);
}
// The card's cells that may be daubed now (ringed), as CSS pixel points.
async function readyCells(page) {
    return page.evaluate(() => {
        const buf = Module._malloc(8), out = [], dpr = window.devicePixelRatio || 1;
        for (let i = 1; i <= 25; i++) {
            const cell = `layer:2/GamePanel/Cards/Group1/card/Grid/Cell${i}`;
            if (!Module.ccall("bingo_probe_locate", "number", ["string", "number"], [cell + "/Ready", buf])) continue;
            Module.ccall("bingo_probe_locate", "number", ["string", "number"], [cell, buf]);
            out.push({x: Module.getValue(buf, "float") / dpr, y: Module.getValue(buf + 4, "float") / dpr});
        }
        Module._free(buf);
        return out;
    });
}
const text = (page, p) => page.evaluate((q) => Module.ccall("bingo_probe_text", "string", ["string"], [q]), p);
const probe = (page, fn) => page.evaluate((f) => Module.ccall(f, "number", [], []), fn);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function waitFor(page, objectPath, ms = 20000) {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(100))
        if (await where(page, objectPath)) return true;
    return false;
}

async function tap(page, objectPath) {
    const at = await where(page, objectPath);
    if (!at) return false;
    if (process.env.BINGO_WEB_TRACE) console.log(`tap ${objectPath} at ${at.x.toFixed(0)},${at.y.toFixed(0)}`);
    // A finger rests on the glass for a moment: down and up land in different frames.
    await page.touchscreen.touchStart(at.x, at.y);
    await sleep(60);
    await page.touchscreen.touchEnd();
    return true;
}

// The top bar's balances once they have stopped counting up.
async function balances(page) {
    const read = async () => ({gold: await text(page, "Top/GoldBtn/GoldTxt"), cash: await text(page, "Top/DlBtn/DlTxt")});
    let last = await read();
    for (let i = 0; i < 40; i++) {
        await sleep(500);
        const now = await read();
        if (now.gold === last.gold && now.cash === last.cash) return now;
        last = now;
    }
    return last;
}

// Every copy of the store to IndexedDB that was started has finished.
async function settled(page) {
    for (let i = 0; i < 100 && (await probe(page, "bingo_probe_flushing")); i++) await sleep(50);
}

test("the home screen looks as the desktop's headless one does", async () => {
    const context = await browser.createBrowserContext();
    const page = await open(context);
    assert.ok(await waitFor(page, "HomePanel"), "the home screen shows");
    await sleep(3000);
    const share = await page.evaluate(async () => {
        const c = document.getElementById("canvas");
        const mine = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        const img = new Image();
        img.src = "/native-home.png";
        await img.decode();
        const o = new OffscreenCanvas(img.width, img.height).getContext("2d");
        o.drawImage(img, 0, 0);
        if (img.width !== c.width || img.height !== c.height) return 1;
        const theirs = o.getImageData(0, 0, img.width, img.height).data;
        let off = 0;
        for (let i = 0; i < mine.length; i += 4)
            if (Math.abs(mine[i] - theirs[i]) > 24 || Math.abs(mine[i + 1] - theirs[i + 1]) > 24 ||
                Math.abs(mine[i + 2] - theirs[i + 2]) > 24)
                off++;
        return off / (mine.length / 4);
    });
    console.log(`home screen: ${(share * 100).toFixed(2)}% of the pixels differ from the desktop's`);
    assert.ok(share <= kHomeTolerance, `${(share * 100).toFixed(2)}% of the pixels differ`);
    assert.deepEqual(page.errors, []);
    await context.close();
});

test("a first start follows the browser's language", async () => {
    for (const [languages, shop] of [[["zh-CN", "en"], "商店"], [["en-GB", "zh-CN"], "Shop"]]) {
        const context = await browser.createBrowserContext();
        const page = await open(context, languages);
        assert.ok(await waitFor(page, "HomePanel"), "the home screen shows");
        assert.equal(await text(page, "layer:1/HomePanel/Bottom/ShopBtn/Label"), shop, languages.join(","));
        assert.deepEqual(page.errors, []);
        await context.close();
    }
});

test("a one-card game played by taps, then a reload keeps the balances; a second tab is refused", async () => {
    const page = await open();
    assert.ok(await waitFor(page, "HomePanel"), "the home screen shows");
    await sleep(1500);
    // From the first launch's guides into a one-card game and through its calls to the end panel.
    let ended = false;
    for (let step = 0; step < (Number(process.env.BINGO_WEB_STEPS) || 300) && !ended; step++) {
        if (await where(page, "layer:5/EndPanel")) {
            ended = true;
            break;
        }
        const ready = await readyCells(page);
        if (ready.length) {
            for (const at of ready) {
                await page.touchscreen.touchStart(at.x, at.y);
                await sleep(60);
                await page.touchscreen.touchEnd();
            }
        } else if (await where(page, "layer:5/AddBallPanel")) {
            await page.keyboard.press("Escape");  // no more balls
        } else if (await where(page, "layer:5/ScratchPanel")) {
            // A scratch card after a bingo: its award collected when it showed one, else left as it
            // came, which costs nothing.
            if (!(await tap(page, "CollectBtn"))) await page.keyboard.press("Escape");
        } else if (await where(page, "layer:10/TreasureBoxPanel")) {
            // The treasure box: a chest for each key, then its close button once that shows.
            if (!(await tap(page, "layer:10/TreasureBoxPanel/CloseBtn")))
                await tap(page, `layer:10/TreasureBoxPanel/Boxes/Box${step % 4}/TreasureBox`);
        } else {
            // The guides, the help page, awards to collect, the slot machine and wheels a paid line
            // leads to, else the next call; at home, the one-card game.
            const next = ["layer:10/GuidePanel/Shade", "layer:5/HelpPanel/Box/CloseBtn", "CollectBtn", "SpinBtn",
                          "layer:2/GamePanel/Rack/CallBallBtn", "HomePanel/PlayBtn1"];
            for (const p of next)
                if (await tap(page, p)) break;
        }
        await sleep(400);
    }
    if (!ended) await page.screenshot({path: path.join(tmp, "..", "bingo-web-stuck.png")});
    assert.ok(ended, "the game reached its end panel");
    const won = Number(await text(page, "layer:5/EndPanel/Box/Gold/GoldTxt"));
    assert.ok(won > 0, "the game paid coins");
    assert.ok(await tap(page, "layer:5/EndPanel/Box/HomeBtn"));
    assert.ok(await waitFor(page, "HomePanel"), "home again");
    const before = await balances(page);
    assert.notEqual(before.gold, "0");
    await settled(page);

    // A second tab of the same store is told the game is open elsewhere, and starts nothing.
    const second = await browser.newPage();
    await second.goto(`${base}/bingo.html`);
    await second.waitForFunction(() => !document.getElementById("message").hidden, {timeout: 20000});
    assert.match(await second.$eval("#message", (m) => m.textContent), /open in another tab/);
    await second.close();

    await page.reload();
    assert.ok(await waitFor(page, "HomePanel"), "the home screen shows after the reload");
    const after = await balances(page);
    assert.deepEqual(after, before);
    assert.deepEqual(page.errors, []);
    await page.close();
});
