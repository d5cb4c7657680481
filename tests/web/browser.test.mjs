// The browser build in a real browser: Debian's Chromium, headless, with its software WebGL 2,
// loads build/web/ from a loopback server and plays the game through touches and the page's
// #game-status. DD_WEB_DIR names the folder; CHROMIUM the browser (else `chromium` on PATH).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';
import { readPng } from './png.mjs';

const webDir = process.env.DD_WEB_DIR ?? new URL('../../build/web', import.meta.url).pathname;
const size = { width: 540, height: 960 };
// The long autoplay session draws fewer pixels: the software WebGL's drawing is most of a frame.
const smallSize = { width: 270, height: 480 };
// Where the consent dialog's Accept and the menu's "Tap to play" sit, as fractions of the screen.
const acceptButton = { x: 0.5, y: 0.713 };
const playButton = { x: 0.5, y: 0.828 };
// The left end of the red "progress is not being saved" strip, clear of its text.
const saveWarning = { x: 0.01, y: 0.93 };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (scripts/setup web installs it), and CHROMIUM is not set');
}

let server;
let origin;
const profiles = [];
const executablePath = findChromium();

before(async () => {
  server = await serve(webDir);
  origin = `http://127.0.0.1:${server.address().port}`;
});

after(() => {
  server?.close();
  for (const dir of profiles) rmSync(dir, { recursive: true, force: true });
});

function newProfile() {
  const dir = mkdtempSync(join(tmpdir(), 'dd-web-profile-'));
  profiles.push(dir);
  return dir;
}

const launchOptions = {
  executablePath,
  headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run'],
};

// One browser start on `profile`: the page at `query`, its console kept for failure messages.
async function open(profile, query, viewport = size) {
  const context = await chromium.launchPersistentContext(profile, { ...launchOptions, viewport, hasTouch: true, isMobile: false });
  return openPage(context, query, viewport);
}

// The page at `query` in a tab of `context`.
async function openPage(context, query, viewport) {
  const page = context.pages()[0] ?? (await context.newPage());
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push(`page error: ${e.message}`));
  await page.goto(`${origin}/${query}`);
  return { context, page, log, viewport };
}

async function status(page) {
  return JSON.parse(await page.textContent('#game-status'));
}

// Waits until `accept(status)` holds; fails with the last status and the page's log.
async function waitFor(session, what, accept, seconds) {
  const until = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < until) {
    last = await status(session.page);
    if (accept(last)) return last;
    await session.page.waitForTimeout(250);
  }
  assert.fail(`${what} within ${seconds} s: last status ${JSON.stringify(last)}\n${session.log.slice(-30).join('\n')}`);
}

async function tap(session, at) {
  await session.page.touchscreen.tap(at.x * session.viewport.width, at.y * session.viewport.height);
}

async function canvasPicture(page) {
  return readPng(await page.locator('#canvas').screenshot());
}

// The colour at a fraction of the picture, averaged over a 5x5 square.
function colourAt(picture, at) {
  const cx = Math.round(at.x * picture.width), cy = Math.round(at.y * picture.height);
  const sum = [0, 0, 0];
  for (let y = cy - 2; y <= cy + 2; y++)
    for (let x = cx - 2; x <= cx + 2; x++)
      for (let c = 0; c < 3; c++) sum[c] += picture.pixels[(y * picture.width + x) * 4 + c];
  return sum.map((v) => v / 25);
}

function distinctColours(picture) {
  const seen = new Set();
  for (let i = 0; i < picture.pixels.length; i += 4 * 97)
    seen.add((picture.pixels[i] << 16) | (picture.pixels[i + 1] << 8) | picture.pixels[i + 2]);
  return seen.size;
}

test('the menu appears with its layout and a tap on "Tap to play" starts a race', async () => {
  const session = await open(newProfile(), '?seed=7');
  try {
    await waitFor(session, 'the menu', (s) => s.state === 'menu' && s.level === 1, 60);
    await session.page.waitForTimeout(1500);
    const consent = await canvasPicture(session.page);
    assert.equal(consent.width, size.width);
    assert.ok(distinctColours(consent) > 50, 'the canvas is not blank');
    // A fresh install: the white consent panel over the menu, its green Accept button.
    const panel = colourAt(consent, { x: 0.1, y: 0.55 });
    assert.ok(panel.every((c) => c > 230), `the consent panel is white, not ${panel}`);
    const [r, g, b] = colourAt(consent, acceptButton);
    assert.ok(g > 150 && r < 120 && b < 150, `the Accept button is green, not ${[r, g, b]}`);

    await tap(session, acceptButton);
    await session.page.waitForTimeout(1500);
    const menu = await canvasPicture(session.page);
    const afterAccept = colourAt(menu, { x: 0.1, y: 0.55 });
    assert.ok(!afterAccept.every((c) => c > 230), 'the consent panel closed');
    // The dark "Tap to play" pill over the light floor.
    const pill = colourAt(menu, { x: 0.25, y: playButton.y });
    const floor = colourAt(menu, { x: 0.25, y: playButton.y - 0.06 });
    assert.ok(pill.every((c, i) => c < floor[i] - 60), `the "Tap to play" pill ${pill} is darker than the floor ${floor}`);

    await tap(session, playButton);
    await waitFor(session, 'a race', (s) => s.state === 'race', 30);
  } finally {
    await session.context.close();
  }
});

test('a browser storage that refuses the data folder counts nothing as saved until a copy gets through', async () => {
  // A private window, its quota cut to nothing before the page opens its storage.
  const browser = await chromium.launch(launchOptions);
  try {
    const context = await browser.newContext({ viewport: size, hasTouch: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    let session = await openPage(context, '?seed=7', size);
    // The game plays on, says that progress is not saved, and shows no stored player.
    const full = await waitFor(session, 'the menu, not saved', (s) => s.state === 'menu' && !s.saved, 60);
    assert.equal(full.level, null);
    await session.page.waitForTimeout(1500);
    // The consent accepted while the storage is full is saved by the first copy that gets through;
    // meanwhile the menu warns the player.
    await tap(session, acceptButton);
    await session.page.waitForTimeout(2500);
    assert.equal((await status(session.page)).saved, false);
    const [r, g, b] = colourAt(await canvasPicture(session.page), saveWarning);
    assert.ok(r > 150 && g < 90 && b < 100, `the warning strip is red, not ${[r, g, b]}`);
    await cdp.send('Storage.overrideQuotaForOrigin', { origin });
    await waitFor(session, 'progress saved again', (s) => s.saved && s.level === 1, 15);
    await session.page.waitForTimeout(1000);
    const [r2, g2] = colourAt(await canvasPicture(session.page), saveWarning);
    assert.ok(!(r2 > 150 && g2 < 90), 'the warning strip is gone');
    await session.page.close({ runBeforeUnload: false });

    // The tab opened again finds the consent in storage: no consent panel over the menu.
    session = await openPage(context, '?seed=8', size);
    await waitFor(session, 'the menu', (s) => s.state === 'menu' && s.level === 1 && s.saved, 60);
    await session.page.waitForTimeout(1500);
    const panel = colourAt(await canvasPicture(session.page), { x: 0.1, y: 0.55 });
    assert.ok(!panel.every((c) => c > 230), 'the consent was stored: no consent panel');
  } finally {
    await browser.close();
  }
});

test('autoplay finishes a race, and its progress survives a page closed mid-race and a reload', async () => {
  const profile = newProfile();
  let session = await open(profile, '?autoplay&seed=7&seconds=240', smallSize);
  let played;
  try {
    await waitFor(session, 'a finished race and its end dialog', (s) => s.races_finished >= 1 && s.state === 'end', 400);
    // The bot taps through the end screens into the next race; mid-race the saved player holds still.
    await waitFor(session, 'the next race', (s) => s.races_finished >= 1 && s.state === 'race', 200);
    let previous = {};
    played = await waitFor(session, 'the saved progress', (s) => {
      const same = s.state === 'race' && s.level === previous.level && s.coins === previous.coins;
      previous = s;
      return same;
    }, 60);
    assert.ok(played.level > 1 || played.coins > 150, `the race brought progress: ${JSON.stringify(played)}`);
    await session.page.close({ runBeforeUnload: false });
  } finally {
    await session.context.close();
  }

  // The tab closed mid-race reopens with the last saved progress and a game that plays.
  session = await open(profile, '?seed=8', smallSize);
  try {
    const reopened = await waitFor(session, 'the menu', (s) => s.state === 'menu' && s.level !== null, 60);
    assert.deepEqual([reopened.level, reopened.coins], [played.level, played.coins]);
    await session.page.waitForTimeout(1500);
    await tap(session, playButton);
    await waitFor(session, 'a race after the reopening', (s) => s.state === 'race', 30);
  } finally {
    await session.context.close();
  }

  // A second browser start on the same profile: the same level and coins again.
  session = await open(profile, '?seed=9', smallSize);
  try {
    const reloaded = await waitFor(session, 'the menu', (s) => s.state === 'menu' && s.level !== null, 60);
    assert.deepEqual([reloaded.level, reloaded.coins], [played.level, played.coins]);
  } finally {
    await session.context.close();
  }
});
