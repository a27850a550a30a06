// End-to-end test of the web build in Debian's headless Chromium (software WebGL through
// SwiftShader), driven with playwright-core.
//
//   node tests/web/e2e.mjs --page DIR --native BIN --out DIR
//
//  1. The same headless bot run as the native build (same seed, song and bot): the run
//     reports (landings, score, stars, ...) must be identical.
//  2. A new player's session in a window: the loading screen, the first run started and
//     steered with a real press and drags of the mouse, the death, the results screen,
//     each captured from the browser; the run must have landed tiles.
//     A song that is not packaged is downloaded through the browser's fetch and played.
//  3. A reload of the page: the save record written by that session is read back from
//     IndexedDB.
//  4. Downloads that fail, in that player's page: a 404, a refused connection, a body over
//     --max-download-mb and a time-out each end in the game's notice, with no crash, no
//     song stored, and the save record as it was.
//  5. A new player's first run steered by touch events (the DevTools protocol's
//     Input.dispatchTouchEvent): the run must have landed tiles.
// Prints the figures it measured (download size, time to the first frame, frame times).
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const pageDir = path.resolve(arg('--page', path.join(top, 'build/web/bin')));
const nativeBin = path.resolve(arg('--native', path.join(top, 'build/dev/bin/zimvora')));
const outDir = path.resolve(arg('--out', path.join(top, 'build/web/e2e')));
const browserPath = arg('--browser', '/usr/bin/chromium');
// The downloadable songs the content server offers: the native build's content folder.
const contentDir = path.resolve(arg('--content', path.join(path.dirname(nativeBin), '..', 'content')));
fs.mkdirSync(outDir, { recursive: true });

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// ---- the page's server ----
function startServer() {
  return new Promise((resolve, reject) => {
    const p = spawn(path.join(top, 'scripts/web-serve'), ['--root', pageDir, '--content', contentDir, '--port', '0'],
                    { stdio: ['ignore', 'pipe', 'inherit'] });
    p.stdout.on('data', (d) => {
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(String(d));
      if (m) resolve({ proc: p, base: `http://127.0.0.1:${m[1]}` });
    });
    p.on('exit', (code) => reject(new Error(`web-serve exited with ${code}`)));
  });
}

function query(args) { return args.map((a) => 'arg=' + encodeURIComponent(a)).join('&'); }

async function openGame(context, base, args, log) {
  const page = await context.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  await page.goto(`${base}/zimvora.html?${query(args)}`);
  return page;
}

// The session has ended when its report is in the page's file system.
// Whether the game's analytics log (in the page's data folder) holds `event`: the page shows
// through it what it has reached, "start_enter" once a run is readied under the HUD and
// "rookie_firstsong" once a new player's press has started it.
function tracked(page, event) {
  return page.evaluate((e) => {
    const f = '/home/web_user/.local/share/zimvora/analytics/tracking.jsonl';
    return typeof Module !== 'undefined' && !!Module.FS && Module.FS.analyzePath(f).exists &&
           new TextDecoder().decode(Module.FS.readFile(f)).includes(`"event":"${e}"`);
  }, event);
}

async function waitForEvent(page, event, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (!(await tracked(page, event))) {
    if (Date.now() > end) return false;
    await page.waitForTimeout(50);
  }
  return true;
}

// Waits for the run to be readied, then presses (`down`) until the press starts it: a press
// that came while the HUD was still settling in is let go (`up`) and made again. Fixed waits
// after the first frame lost the press whenever loading took longer.
async function pressUntilTheRunStarts(page, down, up) {
  if (!(await waitForEvent(page, 'start_enter', 120000))) return false;
  for (let attempt = 0; attempt < 12; ++attempt) {
    await down();
    if (await waitForEvent(page, 'rookie_firstsong', 3000)) return true;
    await up();
  }
  return false;
}

async function waitForReport(page, file, timeoutMs) {
  await page.waitForFunction((f) => typeof Module !== 'undefined' && Module.FS && Module.FS.analyzePath(f).exists,
                             file, { timeout: timeoutMs, polling: 250 });
  return JSON.parse(await page.evaluate((f) => new TextDecoder().decode(Module.FS.readFile(f)), file));
}

function screens(report) {
  return report.screens.map((s) => (s.open ? '+' + s.open : '-' + s.close));
}

// The run figures that must not depend on the platform (frame times do).
function runFacts(report) {
  return report.runs.map(({ frames, ...rest }) => rest);
}

const browser = await chromium.launch({
  executablePath: browserPath,
  headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
         '--no-sandbox'],
});
const server = await startServer();
const figures = {};
try {
  // ---- download size ----
  let raw = 0, gz = 0;
  for (const f of fs.readdirSync(pageDir).filter((f) => f.startsWith('zimvora.'))) {
    const bytes = fs.readFileSync(path.join(pageDir, f));
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  figures.downloadBytes = raw;
  figures.downloadGzipBytes = gz;
  // Fetched when first needed: each packaged song when it is readied, the font when a text
  // first asks for it.
  const gzipOf = (dir) => fs.readdirSync(dir, { recursive: true }).map((f) => path.join(dir, f))
    .filter((f) => fs.statSync(f).isFile()).reduce((n, f) => n + zlib.gzipSync(fs.readFileSync(f), { level: 9 }).length, 0);
  figures.fetchedLaterGzipBytes = { songs: gzipOf(path.join(pageDir, 'streaming')), font: gzipOf(path.join(pageDir, 'fonts')) };

  // ---- 1. the same bot run as the native build ----
  const botArgs = ['--headless', '--seed', '7', '--autoplay', 'perfect', '--until', '70'];
  const nativeDir = fs.mkdtempSync(path.join(outDir, 'native-'));
  const nativeReport = path.join(nativeDir, 'report.json');
  const n = spawnSync(nativeBin, [...botArgs, '--data-dir', path.join(nativeDir, 'data'), '--report', nativeReport],
                      { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' } });
  check(n.status === 0, `native headless run exits with 0 (got ${n.status})`);
  const native = JSON.parse(fs.readFileSync(nativeReport, 'utf8'));
  {
    const ctx = await browser.newContext({ viewport: { width: 360, height: 780 }, deviceScaleFactor: 2 });
    const log = [];
    const page = await openGame(ctx, server.base, [...botArgs, '--report', '/tmp/report.json'], log);
    const t0 = Date.now();
    const web = await waitForReport(page, '/tmp/report.json', 240000);
    figures.headlessRunSeconds = { web: (Date.now() - t0) / 1000 };
    fs.writeFileSync(path.join(outDir, 'bot-web.json'), JSON.stringify(web, null, 2));
    check(native.runs.length > 0 && native.runs[0].tilesLanded > 20, 'the native bot run landed tiles');
    check(JSON.stringify(runFacts(web)) === JSON.stringify(runFacts(native)),
          'the browser run report equals the native one (landings, score, stars, ...)');
    // The rest of the session too (screens, analytics, ads, the save, start-up, frames
    // drawn), but the measured frame times.
    const session = (r) => JSON.stringify({ ...r, runs: runFacts(r), frames: null });
    const differ = Object.keys(web).filter((k) => JSON.stringify({ [k]: web[k] }) !== JSON.stringify({ [k]: native[k] }) &&
                                                 !['runs', 'frames'].includes(k));
    check(session(web) === session(native), `the rest of the session report is the same too (differing: ${differ.join(', ') || 'none'})`);
    await ctx.close();
  }

  // ---- 1b. a downloadable song comes through the browser's fetch ----
  {
    const ctx = await browser.newContext({ viewport: { width: 360, height: 780 } });
    const log = [];
    const page = await openGame(ctx, server.base, ['--headless', '--seed', '7', '--content-url', `${server.base}/content`,
                                                   '--song', '1009', '--autoplay', 'perfect', '--until', '20',
                                                   '--report', '/tmp/download.json'], log);
    const r = await waitForReport(page, '/tmp/download.json', 120000);
    const stored = await page.evaluate(
      () => Module.FS.analyzePath('/home/web_user/.local/share/zimvora/mp3/1009.mp3').exists);
    check(r.errors.length === 0 && r.runs.length > 0 && r.runs[0].song === 1009 && r.runs[0].tilesLanded > 0 && stored,
          'song 1009 downloaded from the content folder, stored in the data folder and played');
    await ctx.close();
  }

  // ---- 2. a new player's session in a window, steered by the mouse ----
  const ctx = await browser.newContext({ viewport: { width: 360, height: 780 }, deviceScaleFactor: 2 });
  const log = [];
  const until = 40;
  const page = await openGame(ctx, server.base, ['--seed', '3', '--until', String(until), '--report', '/tmp/window.json'],
                              log);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.zvFirstFrame, null,
                             { timeout: 60000, polling: 50 });
  figures.firstFrameMs = Math.round(await page.evaluate(() => Module.zvFirstFrame));
  await page.waitForTimeout(1200);
  await page.screenshot({ path: path.join(outDir, 'loading.png') });
  // The run waits for a hold on the start area once the loading screen has gone.
  await waitForEvent(page, 'start_enter', 120000);
  await page.screenshot({ path: path.join(outDir, 'run-start.png') });
  const x0 = 180, y0 = 590;
  await page.mouse.move(x0, y0);
  check(await pressUntilTheRunStarts(page, () => page.mouse.down(), () => page.mouse.up()),
        'a mouse press on the start area started the run');
  for (let i = 0; i < 40; ++i) {  // sway for about two seconds, then stay far right
    await page.mouse.move(x0 + 60 * Math.sin(i / 4), y0, { steps: 2 });
    await page.waitForTimeout(50);
    if (i === 20) await page.screenshot({ path: path.join(outDir, 'run.png') });
  }
  await page.mouse.move(x0 + 170, y0, { steps: 4 });
  await page.waitForTimeout(3000);
  await page.mouse.up();
  await page.screenshot({ path: path.join(outDir, 'died.png') });
  const win = await waitForReport(page, '/tmp/window.json', (until + 60) * 1000);
  await page.screenshot({ path: path.join(outDir, 'results.png') });
  fs.writeFileSync(path.join(outDir, 'window-web.json'), JSON.stringify(win, null, 2));
  const seen = screens(win);
  console.log('  screens: ' + seen.join(' '));
  check(seen.includes('+LoadingPanel') && seen.includes('+GamePanel'), 'the loading screen, then the run');
  check(win.runs.length > 0 && win.runs[0].tilesLanded > 0,
        `the mouse's press and drags steered the run (${win.runs.length ? win.runs[0].tilesLanded : 0} tiles landed)`);
  check(seen.includes('+CelebratePanel') && seen.lastIndexOf('+CelebratePanel') > seen.lastIndexOf('-CelebratePanel'),
        'the results screen was showing at the end');
  check(win.errors.length === 0, `no error lines (${win.errors.join(' | ')})`);
  figures.windowFrames = win.frames;
  figures.audio = win.audio;

  // The save record reaches IndexedDB: wait for two write-backs after the session's end.
  const saveFile = '/home/web_user/.local/share/zimvora/json/userData.json';
  const before = await page.evaluate((f) => new TextDecoder().decode(Module.FS.readFile(f)), saveFile);
  const syncs = await page.evaluate(() => Module.zvSync.done);
  await page.waitForFunction((s) => Module.zvSync.done >= s + 2 && !Module.zvSync.busy, syncs, { timeout: 10000 });

  // ---- 3. the save is still there after a reload ----
  const log2 = [];
  await page.close();
  const again = await openGame(ctx, server.base, ['--headless', '--until', '1', '--report', '/tmp/reload.json'], log2);
  const reload = await waitForReport(again, '/tmp/reload.json', 60000);
  const after = await again.evaluate((f) => new TextDecoder().decode(Module.FS.readFile(f)), saveFile);
  fs.writeFileSync(path.join(outDir, 'save-before.json'), before);
  fs.writeFileSync(path.join(outDir, 'save-after.json'), after);
  check(reload.errors.length === 0, 'the reloaded page starts without errors');
  // Start-up's data check resets two counters of the record and writes it (as on the desktop).
  const comparable = (text) => {
    const { playGameCount, starCount, ...rest } = JSON.parse(text);
    return JSON.stringify(rest);
  };
  check(comparable(after) === comparable(before),
        `the save record read back after the reload is the one written (${before.length} bytes)`);
  check(JSON.parse(before).totalGameNum >= 1 && JSON.parse(before).lastSongID === 1004,
        'the save record holds the first run (song 1004)');
  await again.close();

  // ---- 4. downloads that fail: the game's notice, no crash, nothing stored, the save intact ----
  const log3 = [];
  {
    // A server that takes connections and never answers, and a port nobody listens on.
    const stall = net.createServer(() => {});
    await new Promise((r) => stall.listen(0, '127.0.0.1', r));
    const closed = net.createServer();
    await new Promise((r) => closed.listen(0, '127.0.0.1', r));
    const closedPort = closed.address().port;
    await new Promise((r) => closed.close(r));
    const dataDir = '/home/web_user/.local/share/zimvora';
    const cases = [
      { name: 'a 404', args: ['--content-url', `${server.base}/content/missing`], says: '404' },
      { name: 'a refused connection', args: ['--content-url', `http://127.0.0.1:${closedPort}/`], says: 'connect' },
      { name: 'a body over --max-download-mb', args: ['--content-url', `${server.base}/content`, '--max-download-mb', '1'],
        says: 'too large' },
      // The loading screen shows the time-out and stays until its close button (top right).
      { name: 'a time-out', args: ['--content-url', `http://127.0.0.1:${stall.address().port}/`,
                                   '--script', `${dataDir}/close.txt`], timeOut: true },
    ];
    for (const c of cases) {
      const report = '/tmp/fail.json';
      // The session ends by itself once the failure is told (the bot waits for no press).
      const ends = c.timeOut ? [] : ['--autoplay', 'perfect', '--until', '600'];
      const page = await openGame(ctx, server.base, ['--headless', '--song', '1009', ...ends, ...c.args, '--report', report],
                                  log3);
      let r = null;
      try {
        r = await waitForReport(page, report, 120000);
      } catch (e) {
        log3.push(`${c.name}: ${e.message}`);
      }
      const stored = await page.evaluate((f) => Module.FS.analyzePath(f).exists, `${dataDir}/mp3/1009.mp3`).catch(() => null);
      const tag = c.name.replace(/[^a-z0-9]+/gi, '-');
      if (r) fs.writeFileSync(path.join(outDir, `fail${tag}.json`), JSON.stringify(r, null, 2));
      await page.evaluate((f) => new TextDecoder().decode(Module.FS.readFile(f)), saveFile)
        .then((t) => fs.writeFileSync(path.join(outDir, `save-after${tag}.json`), t)).catch(() => {});
      const crashed = log3.some((l) => l.startsWith('pageerror'));
      const tip = r && r.screens.some((e) => e.open === 'TipPanel');
      const told = c.timeOut ? r && r.loadingTips && r.loadingTips[0].text === 39 && r.loadingTips[0].t < 600 && !tip
                             : tip && r.errors.some((e) => e.includes(c.says));
      check(r && !crashed && told && r.runs.length === 0 && stored === false,
            `${c.name} ends in the game's notice, with no crash and no song stored (${r ? r.errors.join(' | ') : 'no report'})`);
      await page.close();
      if (c.timeOut === undefined && cases[cases.indexOf(c) + 1].timeOut) {
        // The time-out case's settings: a transfer gives up after a tenth of a second of
        // silence, and the close button is pressed long after, at 600 game seconds (a
        // headless page runs some 50 game seconds per wall second or more).
        const setup = await openGame(ctx, server.base, ['--headless', '--until', '1', '--report', '/tmp/setup.json'], log3);
        await waitForReport(setup, '/tmp/setup.json', 60000);
        await setup.evaluate((d) => {
          Module.FS.writeFile(d + '/config.json', '{"downloadTimeout": 0.1}');
          Module.FS.writeFile(d + '/close.txt', 'at 600 tap 648 72\nat 602 quit\n');
        }, dataDir);
        const n = await setup.evaluate(() => Module.zvSync.done);
        await setup.evaluate(() => Module.zvPersist());
        await setup.waitForFunction((k) => Module.zvSync.done > k && !Module.zvSync.busy, n, { timeout: 10000 });
        await setup.close();
      }
    }
    stall.close();
    // The save record after all of them.
    const last = await openGame(ctx, server.base, ['--headless', '--until', '1', '--report', '/tmp/last.json'], log3);
    await waitForReport(last, '/tmp/last.json', 60000);
    const kept = await last.evaluate((f) => new TextDecoder().decode(Module.FS.readFile(f)), saveFile);
    fs.writeFileSync(path.join(outDir, 'save-after-failures.json'), kept);
    // The sessions asked for song 1009 (--song), which picks its scene as the current one;
    // everything else of the record, the first run's progress included, must be as it was.
    const progress = (text) => {
      const { sceneID, sceneList, ...rest } = JSON.parse(comparable(text));
      return rest;
    };
    const [a, b] = [progress(before), progress(kept)];
    const changed = Object.keys({ ...a, ...b }).filter((k) => JSON.stringify(a[k]) !== JSON.stringify(b[k]));
    check(changed.length === 0 && b.totalGameNum >= 1 && b.lastSongID === 1004,
          `the save record is intact after the failed downloads (changed: ${changed.join(', ') || 'none'})`);
    await last.close();
  }
  await ctx.close();

  // ---- 5. a new player's first run steered by touch (DevTools protocol touch events) ----
  const log4 = [];
  {
    const tctx = await browser.newContext({ viewport: { width: 360, height: 780 }, deviceScaleFactor: 2, hasTouch: true });
    const tuntil = 25;
    const page = await openGame(tctx, server.base, ['--seed', '3', '--until', String(tuntil), '--report', '/tmp/touch.json'],
                                log4);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.zvFirstFrame, null,
                               { timeout: 60000, polling: 50 });
    const cdp = await tctx.newCDPSession(page);
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
                                           { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
    const x0 = 180, y0 = 590;
    check(await pressUntilTheRunStarts(page, () => touch('touchStart', x0, y0), () => touch('touchEnd')),
          'a touch on the start area started the run');
    for (let i = 0; i < 40; ++i) {
      await touch('touchMove', x0 + 60 * Math.sin(i / 4), y0);
      await page.waitForTimeout(50);
      if (i === 20) await page.screenshot({ path: path.join(outDir, 'run-touch.png') });
    }
    await touch('touchMove', x0 + 170, y0);
    await page.waitForTimeout(3000);
    await touch('touchEnd');
    const t = await waitForReport(page, '/tmp/touch.json', (tuntil + 60) * 1000);
    fs.writeFileSync(path.join(outDir, 'touch-web.json'), JSON.stringify(t, null, 2));
    check(t.runs.length > 0 && t.runs[0].tilesLanded > 0,
          `the touches steered the run (${t.runs.length ? t.runs[0].tilesLanded : 0} tiles landed)`);
    check(t.errors.length === 0 && !log4.some((l) => l.startsWith('pageerror')), `no error lines (${t.errors.join(' | ')})`);
    await tctx.close();
  }
  fs.writeFileSync(path.join(outDir, 'console.txt'),
                   log.concat(['--- reload ---'], log2, ['--- failed downloads ---'], log3, ['--- touch ---'], log4).join('\n'));
} finally {
  console.log('figures: ' + JSON.stringify(figures));
  fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2));
  server.proc.kill();
  await browser.close();
}
if (failures.length) {
  console.log(`${failures.length} check(s) failed; screenshots and reports in ${outDir}`);
  process.exit(1);
}
console.log(`all checks passed; screenshots and reports in ${outDir}`);
