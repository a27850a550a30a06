// Frame times of the web build in headless Chromium (software WebGL through SwiftShader):
// the bot plays song 1004 in a 720 x 1560 canvas (a 360 x 780 page at a pixel ratio of 2)
// in real time; prints the session's "frames" block (intervals between animation frames)
// and the time from opening the page to its first frame. Compare with the native build's
// software-rendered run frame: bench_screen_frames --benchmark_filter=BM_RunFrame.
//   node bench/web/frames.mjs [--page build/web/bin] [--seconds 45]
import { spawn } from 'node:child_process';
import path from 'node:path';
import { createRequire } from 'node:module';

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const { chromium } = createRequire(path.join(top, 'tests/web/package.json'))('playwright-core');
const arg = (n, d) => (process.argv.indexOf(n) > 0 ? process.argv[process.argv.indexOf(n) + 1] : d);
const pageDir = path.resolve(arg('--page', path.join(top, 'build/web/bin')));
const seconds = arg('--seconds', '45');

const server = spawn(path.join(top, 'scripts/web-serve'), ['--root', pageDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((resolve) => server.stdout.on('data', (d) => {
  const m = /listening on 127\.0\.0\.1:(\d+)/.exec(String(d));
  if (m) resolve(`http://127.0.0.1:${m[1]}`);
}));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required', '--no-sandbox'] });
try {
  const ctx = await browser.newContext({ viewport: { width: 360, height: 780 }, deviceScaleFactor: 2 });
  const page = await ctx.newPage();
  const args = ['--seed', '7', '--autoplay', 'perfect', '--until', seconds, '--report', '/tmp/frames.json'];
  await page.goto(`${base}/zimvora.html?${args.map((a) => 'arg=' + encodeURIComponent(a)).join('&')}`);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.FS && Module.FS.analyzePath('/tmp/frames.json').exists,
                             null, { timeout: (Number(seconds) + 60) * 1000, polling: 250 });
  const r = JSON.parse(await page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/tmp/frames.json'))));
  const first = await page.evaluate(() => Module.zvFirstFrame);
  console.log(JSON.stringify({ firstFrameMs: Math.round(first), frames: r.frames, audio: r.audio,
                               tilesLanded: r.runs.map((x) => x.tilesLanded) }, null, 2));
} finally {
  await browser.close();
  server.kill();
}
