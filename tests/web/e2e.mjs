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
// Prints the figures it measured (download size, time to the first frame, frame times).
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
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
fs.mkdirSync(outDir, { recursive: true });

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// ---- the page's server ----
function startServer() {
  return new Promise((resolve, reject) => {
    const p = spawn(path.join(top, 'scripts/web-serve'), ['--root', pageDir, '--port', '0'],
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
  await page.waitForTimeout(4000);
  await page.screenshot({ path: path.join(outDir, 'run-start.png') });
  const x0 = 180, y0 = 590;
  await page.mouse.move(x0, y0);
  await page.mouse.down();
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
  await ctx.close();
  fs.writeFileSync(path.join(outDir, 'console.txt'), log.concat(['--- reload ---'], log2).join('\n'));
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
