// The browser build in a real browser: Debian's Chromium, headless, confined to 127.0.0.1, loading
// the page from a server of our own on this machine. The game is played by taps on the canvas, as a
// player's finger would. The server speaks HTTPS with a certificate made for the run, which this
// browser alone trusts (by its key): the redeem request goes only to an https address, and the page
// posts it to the same server.
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import https from "node:https";
import path from "node:path";
import {createRequire} from "node:module";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");

const site = process.env.BINGO_WEB_SITE;
const nativeHome = process.env.BINGO_NATIVE_HOME;
const desktopBingo = process.env.BINGO_DESKTOP;
const tmp = process.env.BINGO_TEST_TMP;
// The home screen may differ from the desktop's in this share of its pixels at most (a channel off
// by more than 24 of 255): the guide's pointing hand moves, and the clocks of the two runs differ.
const kHomeTolerance = 0.02;

let server, base, browser;
const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png"};
// What the server gives as settings.json (null: none, as a page without settings), and the redeem
// endpoint's requests (their multipart fields) and the statuses it answers them with, in turn.
const served = {settings: null, posts: [], answers: [], onPost: null};

// A form the page posted (multipart/form-data) as {name: value}.
function formFields(type, body) {
    const boundary = /boundary=(.+)$/.exec(type || "")?.[1];
    const fields = {};
    if (!boundary) return fields;
    for (const part of body.toString("utf8").split(`--${boundary}`).slice(1, -1)) {
        const split = part.indexOf("\r\n\r\n");
        const name = /name="([^"]*)"/.exec(part.slice(0, split))?.[1];
        if (name !== undefined) fields[name] = part.slice(split + 4, -2);
    }
    return fields;
}

before(async () => {
    // A certificate for 127.0.0.1, good for this run only.
    const key = path.join(tmp, "key.pem"), cert = path.join(tmp, "cert.pem");
    execFileSync("openssl", ["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                             "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                             "-addext", "subjectAltName=IP:127.0.0.1"], {stdio: "ignore"});
    const spki = crypto.createHash("sha256")
                     .update(new crypto.X509Certificate(fs.readFileSync(cert)).publicKey.export({type: "spki", format: "der"}))
                     .digest("base64");
    server = https.createServer({key: fs.readFileSync(key), cert: fs.readFileSync(cert)}, (req, res) => {
        const name = decodeURIComponent(new URL(req.url, "https://x").pathname);
        if (name === "/settings.json") {
            if (served.settings === null) return res.writeHead(404).end();
            return res.writeHead(200, {"Content-Type": "application/json"}).end(JSON.stringify(served.settings));
        }
        if (name === "/redeem" && req.method === "POST") {
            const chunks = [];
            req.on("data", (c) => chunks.push(c));
            req.on("end", () => {
                const fields = formFields(req.headers["content-type"], Buffer.concat(chunks));
                served.posts.push(fields);
                Promise.resolve(served.onPost?.(fields)).finally(() =>
                    res.writeHead(served.answers.shift() || 200, {"Content-Type": "text/plain"}).end("ok"));
            });
            return;
        }
        const file = name === "/native-home.png" ? nativeHome : path.join(site, path.normalize(name));
        if (!file.startsWith(site) && file !== nativeHome) return res.writeHead(403).end();
        fs.readFile(file, (err, data) => {
            // A page of this origin all the same (the seeding takes the store's lock from one).
            if (err) return res.writeHead(404, {"Content-Type": "text/html"}).end("<!doctype html><title>None</title>");
            res.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream"});
            res.end(data);
        });
    });
    await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
    base = `https://127.0.0.1:${server.address().port}`;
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
            // The run's own certificate, and no other that fails the checks.
            `--ignore-certificate-errors-spki-list=${spki}`,
        ],
    });
});

after(async () => {
    await browser?.close();
    server?.close();
});

// languages: what the page's navigator says the reader's languages are, when given.
async function open(context, viewport = {width: 540, height: 960, deviceScaleFactor: 1}, languages) {
    const page = await (context || browser).newPage();
    if (languages)
        await page.evaluateOnNewDocument((l) => {
            Object.defineProperty(navigator, "languages", {get: () => l});
            Object.defineProperty(navigator, "language", {get: () => l[0]});
        }, languages);
    await page.setViewport({...viewport, hasTouch: true});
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
        const page = await open(context, undefined, languages);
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

// ---- redeem requests ----

const kStore = "/data/Bingo";  // the page's data folder (src/app/web/main.cpp)
// A phone's viewport: the form must fit and take taps there too.
const kPhone = {width: 360, height: 740, deviceScaleFactor: 3, isMobile: true};

const prefs = (dir, ...words) => execFileSync(desktopBingo, ["prefs", ...words, "--data-dir", dir], {encoding: "utf8"});

// A new browser profile whose page starts on a store made by the desktop's `bingo prefs set`, as the
// desktop tests make theirs: entries are [key, type, value]. The page is held off the store (another
// tab has its lock) while the file goes into its IndexedDB, then loaded for real.
async function seeded(entries) {
    const dir = fs.mkdtempSync(path.join(tmp, "store-"));
    for (const [key, type, value] of entries) prefs(dir, "set", key, type, String(value));
    const file = fs.readFileSync(path.join(dir, "prefs.sqlite3"));
    // The desktop's store keeps a WAL journal, folded back in when it closed; the page's SQLite has
    // none, so the header says "rollback journal" (bytes 18 and 19 of the file).
    file[18] = file[19] = 1;
    const context = await browser.createBrowserContext();
    const holder = await context.newPage();
    await holder.goto(`${base}/none`);
    await holder.evaluate((name) => new Promise((held) => navigator.locks.request(name, () => {
        held();
        return new Promise((done) => (window.release = done));
    })), `bingo-store:${kStore}`);
    const page = await open(context, kPhone);
    await page.waitForFunction(() => !document.getElementById("message").hidden, {timeout: 20000});
    await page.evaluate((dir, bytes) => new Promise((ok, fail) => {
        FS.mkdirTree(dir);
        FS.mount(IDBFS, {}, dir);
        FS.writeFile(`${dir}/prefs.sqlite3`, Uint8Array.from(bytes), {mode: 0o600});
        FS.syncfs(false, (err) => (err ? fail(String(err)) : ok()));
    }), kStore, Array.from(file));
    await holder.evaluate(() => window.release());
    await holder.close();
    await page.reload();
    assert.ok(await waitFor(page, "HomePanel"), "the home screen shows on the seeded store");
    return {context, page};
}

// A store file (its bytes) as `bingo prefs list` reads it: {key: value}.
function prefsIn(bytes) {
    const dir = fs.mkdtempSync(path.join(tmp, "read-"));
    fs.writeFileSync(path.join(dir, "prefs.sqlite3"), Buffer.from(bytes));
    const out = {};
    for (const line of prefs(dir, "list").split("\n").filter(Boolean)) {
        const [key, , value] = line.split("\t");
        out[key] = value;
    }
    return out;
}
// The page's store as the game has it now.
async function storeOf(page) {
    await settled(page);
    return prefsIn(await page.evaluate((f) => Array.from(FS.readFile(f)), `${kStore}/prefs.sqlite3`));
}
// The page's store as its IndexedDB holds it (what a tab closed now would find again).
async function storedOf(page) {
    return prefsIn(await page.evaluate((dir) => new Promise((ok, fail) => {
        const open = indexedDB.open(dir);
        open.onerror = () => fail(String(open.error));
        open.onsuccess = () => {
            const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(`${dir}/prefs.sqlite3`);
            get.onerror = () => fail(String(get.error));
            get.onsuccess = () => {
                open.result.close();
                ok(Array.from(get.result.contents));
            };
        };
    }), kStore));
}
const outbox = (store) => Object.keys(store).filter((k) => k.startsWith("REDEEM_OUTBOX_")).map((k) => k.slice(14));

const kForm = "layer:10/EmailPanel/";
const tips = (page) => text(page, "layer:10/TipsPanel/Tips/Text");

async function waitUntil(what, ms = 15000) {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(100))
        if (await what()) return true;
    return false;
}

// From the home screen by taps: the settings, their cash-out, the dollars' redeem button; the form
// gets the address typed into its field through the page's keyboard box, which the tap on the field
// focused (a phone shows its keyboard for it), a slip put right with the backspace.
async function openForm(page, address) {
    for (const p of ["layer:1/HomePanel/Top/SetBtn", "layer:5/SettingPanel/Box/Dollars/CashoutDLBtn",
                     "layer:5/RedeemPanel/Box/Dollars/RedeemBtn"]) {
        assert.ok(await waitFor(page, p, 5000), `${p} shows`);
        await sleep(300);  // the panel's opening move
        assert.ok(await tap(page, p), `tap ${p}`);
    }
    assert.ok(await waitFor(page, `${kForm}Reward/Input`, 5000), "the request form shows");
    await sleep(300);
    await tap(page, `${kForm}Reward/Input`);
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.inputMode]),
                     ["bingo-keys", "email"]);
    await page.keyboard.type(`${address}x`);
    await page.keyboard.press("Backspace");
    await sleep(200);  // the field takes the keys on the next frame
    assert.equal(await text(page, `${kForm}Reward/Input/Text`), address);
}

// The redeem form where the page names no endpoint: it says so, and nothing is held or taken.
test("a redeem request with no endpoint set is refused by the form, and takes nothing", async () => {
    served.settings = null;
    const {context, page} = await seeded([["Guide_1", "int", 1], ["Guide_2", "int", 1], ["Guide_3", "int", 1],
                                          ["dl", "float", 350]]);
    const before = await balances(page);
    assert.equal(Number(before.cash), 350);
    await openForm(page, "player@example.com");
    await tap(page, `${kForm}Reward/GoBtn`);
    assert.ok(await waitUntil(async () => (await tips(page)) === "Requests cannot be sent from this copy of the game."));
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "bingo-keys", "the keyboard goes");
    await page.reload();
    assert.ok(await waitFor(page, "HomePanel"));
    assert.deepEqual(await balances(page), before);
    assert.deepEqual(outbox(await storeOf(page)), []);
    assert.deepEqual(page.errors, []);
    await context.close();
});

// The endpoint named: each request is one POST there, carrying the outbox's identifier; the answer
// decides. Refused (4xx): the amount stays. No answer to go by (5xx): held, and sent again, the same
// request, at the next start. Accepted (2xx): taken once, and never sent again.
test("redeem requests posted to the endpoint: refused, unknown then resent, accepted", async () => {
    served.settings = {mail_web_endpoint: `${base}/redeem`};
    served.posts = [];
    const {context, page} = await seeded([["Guide_1", "int", 1], ["Guide_2", "int", 1], ["Guide_3", "int", 1],
                                          ["dl", "float", 650]]);
    const cash = async () => Number((await balances(page)).cash.replace(/,/g, ""));
    const posted = (n) => waitUntil(async () => served.posts.length >= n);
    const formAt = (part) => where(page, `${kForm}${part}`);
    assert.equal(await cash(), 650);
    await openForm(page, "player@example.com");

    served.answers = [400];
    await tap(page, `${kForm}Reward/GoBtn`);
    assert.ok(await posted(1), "the request is posted");
    assert.ok(await waitUntil(async () => (await tips(page)) === "Request failed !"));
    const refused = served.posts[0];
    assert.match(refused.message_id, /^<[0-9a-f]{32}@[^>]+>$/);
    assert.match(refused.body, /player@example\.com/);
    assert.equal(await cash(), 650);
    assert.deepEqual(outbox(await storeOf(page)), []);
    assert.ok(await formAt("Reward/GoBtn"), "the form stays for another try");

    // Storage is slow on this phone: a copy to IndexedDB takes a second and a half. The request still
    // leaves only once its record is there: a tab closed as the desk receives it loses no hold.
    await page.evaluate(() => {
        const real = FS.syncfs;
        FS.syncfs = (populate, done) => setTimeout(() => real.call(FS, populate, done), 1500);
    });
    let storedAtArrival;
    served.onPost = async () => (storedAtArrival = outbox(await storedOf(page)));
    served.answers = [503];
    await tap(page, `${kForm}Reward/GoBtn`);
    assert.ok(await posted(2));
    served.onPost = null;
    assert.ok(await waitUntil(async () => !(await formAt("Reward"))), "the form closes on an unknown outcome");
    const held = outbox(await storeOf(page));
    assert.equal(held.length, 1, "the request waits in the outbox");
    assert.equal(served.posts[1].message_id.slice(1, 33), held[0], "message_id is the outbox's identifier");
    assert.deepEqual(storedAtArrival, held, "the request's record was in IndexedDB when it arrived");
    assert.notEqual(served.posts[1].message_id, refused.message_id);
    assert.equal(await cash(), 350, "the amount is held");

    // The next start sends it again, as it was, and the acceptance settles it.
    served.answers = [200];
    await page.reload();
    assert.ok(await waitFor(page, "HomePanel"));
    assert.ok(await posted(3), "the held request is sent again at the start");
    assert.deepEqual(served.posts[2], served.posts[1]);
    assert.ok(await waitUntil(async () => outbox(await storeOf(page)).length === 0), "accepted, it leaves the outbox");
    assert.equal(await cash(), 350);

    await openForm(page, "player@example.com");
    served.answers = [200];
    await tap(page, `${kForm}Reward/GoBtn`);
    assert.ok(await posted(4));
    assert.ok(await waitFor(page, `${kForm}Fourth/OkBtn`, 5000), "the form confirms the acceptance");
    assert.notEqual(served.posts[3].message_id, served.posts[1].message_id);
    assert.equal(await cash(), 50);
    assert.deepEqual(outbox(await storeOf(page)), []);

    await page.reload();
    assert.ok(await waitFor(page, "HomePanel"));
    assert.equal(await cash(), 50);
    await settled(page);
    await sleep(1000);
    assert.equal(served.posts.length, 4, "nothing is sent again after a reload");
    assert.deepEqual(page.errors, []);
    await context.close();
});
