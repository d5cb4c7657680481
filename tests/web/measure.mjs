// Figures of the browser build in headless Chromium, for the README and issue notes: the time
// from the page load to the first menu frame, frames per second in a race, the renderer
// process's resident memory, and screenshots of the menu and of a race.
// Usage: node tests/web/measure.mjs OUT_DIR [SEED]   (DD_WEB_DIR, CHROMIUM as for the test)
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const out = process.argv[2] ?? 'web-figures';
const seed = process.argv[3] ?? '7';
const webDir = process.env.DD_WEB_DIR ?? new URL('../../build/web', import.meta.url).pathname;
mkdirSync(out, { recursive: true });
const server = await serve(webDir);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});

const status = async (page) => JSON.parse(await page.textContent('#game-status'));
async function waitFor(page, accept, seconds) {
  for (const until = Date.now() + seconds * 1000; Date.now() < until; await page.waitForTimeout(100))
    if (accept(await status(page))) return;
  throw new Error(`timed out; last status ${JSON.stringify(await status(page))}`);
}
// Resident memory of the browser's renderer processes (the page's), in MB.
function rendererMegabytes() {
  const rows = execFileSync('ps', ['-eo', 'pid=,ppid=,rss=,args='], { encoding: 'utf8' }).trim().split('\n');
  const procs = rows.map((r) => r.trim().match(/^(\d+)\s+(\d+)\s+(\d+)\s+(.*)$/)).filter(Boolean)
    .map(([, pid, ppid, rss, args]) => ({ pid: +pid, ppid: +ppid, rss: +rss, args }));
  const mine = new Set([process.pid]);  // the browser is this program's child
  for (let grew = true; grew;) {
    grew = false;
    for (const p of procs) if (!mine.has(p.pid) && mine.has(p.ppid)) { mine.add(p.pid); grew = true; }
  }
  const renderers = procs.filter((p) => mine.has(p.pid) && p.args.includes('--type=renderer'));
  return renderers.map((p) => Math.round(p.rss / 1024));
}
async function framesPerSecond(page, seconds) {
  return page.evaluate((s) => new Promise((done) => {
    let frames = 0;
    const start = performance.now();
    const count = () => {
      frames++;
      if (performance.now() - start < s * 1000) requestAnimationFrame(count);
      else done(frames / ((performance.now() - start) / 1000));
    };
    requestAnimationFrame(count);
  }), seconds);
}

const figures = {};
{
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch: true });
  const page = await context.newPage();
  await page.goto(`${origin}/?seed=${seed}`);
  await waitFor(page, (s) => s.state === 'menu', 60);
  figures.first_menu_frame_ms = Math.round(await page.evaluate(() => Module.ddTimings.firstMenu));
  figures.load_event_ms = Math.round(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
  await page.waitForTimeout(1500);
  await page.locator('#canvas').screenshot({ path: join(out, 'web-consent.png') });
  await page.touchscreen.tap(270, 685);
  await page.waitForTimeout(1500);
  await page.locator('#canvas').screenshot({ path: join(out, 'web-menu.png') });
  figures.menu_fps = Math.round(await framesPerSecond(page, 5) * 10) / 10;
  figures.menu_renderer_rss_mb = rendererMegabytes();
  await context.close();
}
{
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch: true });
  const page = await context.newPage();
  await page.goto(`${origin}/?autoplay&seed=${seed}`);
  await waitFor(page, (s) => s.state === 'race', 120);
  await page.waitForTimeout(15000);
  figures.race_fps = Math.round(await framesPerSecond(page, 10) * 10) / 10;
  await page.locator('#canvas').screenshot({ path: join(out, 'web-race.png') });
  figures.race_renderer_rss_mb = rendererMegabytes();
  await context.close();
}
console.log(JSON.stringify(figures));
await browser.close();
server.close();
