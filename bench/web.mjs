// The measurements of bench/web: node bench/web.mjs WORK NATIVE WASM_BUILD RUNS [ROWS]
// (ROWS: the groups of rows to measure, some of list,zip,repack,node; default all of them)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { chromium } from '../web/node_modules/playwright-core/index.mjs';
import { serve } from '../web/test/server.mjs';

const [work, native, wasmBuild, runsText, rowsText = 'list,zip,repack,node'] = process.argv.slice(2);
const runs = Number(runsText);
const wanted = new Set(rowsText.split(','));
const nodeMorvik = join(wasmBuild, 'npm/bin/morvik.js');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const seconds = (value) => value.toFixed(3);
const mib = (kib) => (kib / 1024).toFixed(0);

/// The median time in seconds of `runs` runs of a command (after one that is not counted),
/// each after `prepare`.
function timeCommand(command, args, prepare = () => {}) {
  const times = [];
  for (let i = 0; i <= runs; i++) {
    prepare();
    const start = process.hrtime.bigint();
    const run = spawnSync(command, args, { cwd: work, stdio: 'ignore' });
    const took = Number(process.hrtime.bigint() - start) / 1e9;
    if (run.status === 2) throw new Error(`${command} ${args.join(' ')}: status 2`);
    if (i > 0) times.push(took);
  }
  return median(times);
}

/// The resident memory of all the descendants of a process, in KiB.
function treeKib(pid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone meanwhile */ }
  }
  let kib = 0;
  for (const [process] of parents) {
    if (process === pid) continue;
    let at = process;
    while (at && at !== pid) at = parents.get(at);
    if (at !== pid) continue;
    try {
      const rss = readFileSync(`/proc/${process}/status`, 'utf8').match(/VmRSS:\s+(\d+)/);
      if (rss) kib += Number(rss[1]);
    } catch { /* gone meanwhile */ }
  }
  return kib;
}

/// Runs `work` while sampling the browser's memory; gives its time in seconds and how far the
/// memory grew above what it was before, at its peak, in KiB.
async function watched(pid, work) {
  const before = treeKib(pid);
  let peak = before;
  const timer = setInterval(() => { peak = Math.max(peak, treeKib(pid)); }, 50);
  const start = process.hrtime.bigint();
  await work();
  const took = Number(process.hrtime.bigint() - start) / 1e9;
  clearInterval(timer);
  peak = Math.max(peak, treeKib(pid));
  return { took, grew: peak - before };
}

const site = await serve(join(wasmBuild, 'site'));
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium' });
// The browser runs as a child of this process: its memory is that of this process's
// descendants.
const pid = process.pid;

/// A page in a context of its own; `onDisk` gives it a profile on disk, as a normal window
/// has (a fresh context is a private one, whose origin-private file system Chromium keeps in
/// memory).
async function freshPage({ onDisk = false } = {}) {
  const context = onDisk
    ? await chromium.launchPersistentContext(mkdtempSync(join(work, 'profile-')), {
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium', acceptDownloads: true })
    : await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(site.url, { waitUntil: 'networkidle' });
  await page.evaluate(() => navigator.serviceWorker.ready);
  return { context, page };
}

/// The page opening `game`: the time until its report shows, and until its check is done too,
/// with the memory it grew by.
async function pageOpen(game) {
  const times = [];
  const checked = [];
  let grew = 0;
  for (let i = 0; i <= runs; i++) {
    const { context, page } = await freshPage();
    let shown = 0;
    const result = await watched(pid, async () => {
      const start = process.hrtime.bigint();
      await page.getByLabel('Game file').setInputFiles(join(work, game));
      await page.waitForFunction(() => document.getElementById('report').textContent.includes('files'),
        null, { timeout: 600000, polling: 10 });
      shown = Number(process.hrtime.bigint() - start) / 1e9;
      await page.waitForFunction(() => document.getElementById('verdict').textContent !== '' &&
        document.getElementById('busy').hidden, null, { timeout: 600000, polling: 10 });
    });
    if (i > 0) {
      times.push(shown);
      checked.push(result.took);
      grew = Math.max(grew, result.grew);
    }
    await context.close();
  }
  return { shown: median(times), checked: median(checked), grew };
}

/// The page opening `game`: the time from the pick until its table of entries is filled, and
/// from then until the next frame is drawn, the one that lays out the table and the report.
async function pageTable(game) {
  const shown = [];
  const drawn = [];
  for (let i = 0; i <= runs; i++) {
    const { context, page } = await freshPage();
    await page.evaluate(() => {
      window.times = { start: performance.now() };
      new MutationObserver((_, observer) => {
        observer.disconnect();
        window.times.shown = performance.now();
        requestAnimationFrame(() => setTimeout(() => { window.times.drawn = performance.now(); }));
      }).observe(document.querySelector('#entries tbody'), { childList: true });
    });
    await page.getByLabel('Game file').setInputFiles(join(work, game));
    await page.waitForFunction(() => window.times.drawn, null, { timeout: 600000, polling: 10 });
    const times = await page.evaluate(() => window.times);
    if (i > 0) {
      shown.push((times.shown - times.start) / 1000);
      drawn.push((times.drawn - times.shown) / 1000);
    }
    await context.close();
  }
  return { shown: median(shown), drawn: median(drawn) };
}

/// The page zipping `game`: the time from the click until the download is whole on disk, and
/// the memory it grew by.
async function pageZip(game) {
  return timedDownload(game, 'download-all', {});
}

/// The page repacking `game` with the folder `tree`, in a normal window: the time from the
/// click until the new game is whole on disk, and the memory it grew by.
async function pageRepack(game, tree) {
  return timedDownload(game, 'repack', {
    onDisk: true,
    prepare: async (page) => {
      await page.getByLabel('Edited folder').setInputFiles(join(work, tree));
      await page.waitForFunction(() => document.getElementById('dry-run').textContent.includes('(replaced)') &&
        document.getElementById('busy').hidden, null, { timeout: 600000 });
    },
  });
}

/// `game` opened in a fresh page (a normal window's profile where `onDisk`), `prepare` done,
/// then the button of id `button` clicked: the median time, over the runs after the first,
/// until its download is whole on disk, and the most memory one of them grew by. (Finding a
/// button by its accessible name goes through every control of the page, 40,000 in a table
/// of 20,000 entries, and takes Playwright half a second: the button is found by its id.)
async function timedDownload(game, button, { onDisk = false, prepare = async () => {} }) {
  const times = [];
  let grew = 0;
  for (let i = 0; i <= runs; i++) {
    const { context, page } = await freshPage({ onDisk });
    await page.getByLabel('Game file').setInputFiles(join(work, game));
    await page.waitForFunction(() => document.getElementById('verdict').textContent !== '' &&
      document.getElementById('busy').hidden, null, { timeout: 600000 });
    await prepare(page);
    // The click waits until the page has drawn what the opening showed: the first layout of a
    // table of 20,000 entries takes a second or more, which is the opening's, not the zip's.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const result = await watched(pid, async () => {
      const [download] = await Promise.all([page.waitForEvent('download', { timeout: 600000 }),
        page.locator(`#${button}`).click()]);
      const path = await download.path();
      if (!path || statSync(path).size === 0) throw new Error(`no download of ${button} for ${game}`);
      await download.delete();
    });
    if (i > 0) {
      times.push(result.took);
      grew = Math.max(grew, result.grew);
    }
    await context.close();
  }
  return { took: median(times), grew };
}

const rows = [];
const row = (what, nativeTime, otherTime, note = '') =>
  rows.push(`| ${what} | ${seconds(nativeTime)} | ${seconds(otherTime)} | ${(otherTime / nativeTime).toFixed(2)}x | ${note} |`);

const out = join(work, 'out');
const fresh = () => rmSync(out, { recursive: true, force: true });
// The native times that two groups of rows compare with are measured once.
const nativeTimes = new Map();
const timeNative = (args, prepare) => {
  const key = args.join(' ');
  if (!nativeTimes.has(key)) nativeTimes.set(key, timeCommand(native, args, prepare));
  return nativeTimes.get(key);
};

if (wanted.has('list')) {
  console.error('listing ...');
  const listNative = timeNative(['--list', 'LIST1G.EXE']);
  const list1g = await pageOpen('LIST1G.EXE');
  const list1m = await pageOpen('LIST1M.EXE');
  row('list 1 GiB (1,024 entries): page, until the report shows', listNative, list1g.shown);
  row('the same, until its check has read all 1 GiB too', timeCommand(native, ['--test', 'LIST1G.EXE']),
    list1g.checked, 'beside native --test');
  rows.push(`| the browser's memory while it opened and checked a game of 1 MiB / 1 GiB | | | | ` +
    `grew by ${mib(list1m.grew)} / ${mib(list1g.grew)} MiB |`);
}

if (wanted.has('zip')) {
  console.error('zipping ...');
  const tableSmall = await pageTable('SMALL.EXE');
  rows.push(`| 20,000 small entries: page, from the pick until its table is filled | | ${seconds(tableSmall.shown)} | | ` +
    `the next frame, which lays it out, ${seconds(tableSmall.drawn)} s after |`);
  const extractSmall = timeNative(['--output-dir', out, 'SMALL.EXE'], fresh);
  const zipSmall = await pageZip('SMALL.EXE');
  row('20,000 small entries: page zip, beside native --output-dir', extractSmall, zipSmall.took);
  const extractBig = timeCommand(native, ['--output-dir', out, 'BIG.EXE'], fresh);
  const zipBig = await pageZip('BIG.EXE');
  const zipMid = await pageZip('MID.EXE');
  row('one entry of 1 GiB: page zip, beside native --output-dir', extractBig, zipBig.took,
    `the browser grew by ${mib(zipMid.grew)} MiB for 1 MiB, ${mib(zipBig.grew)} MiB for 1 GiB`);
}

if (wanted.has('repack')) {
  console.error('repacking ...');
  const repackNative = timeCommand(native, ['--repack', 'EDIT1G', '--output', join(work, 'NEW.EXE'), 'EDIT1G.EXE'],
    () => rmSync(join(work, 'NEW.EXE'), { force: true }));
  const repackBig = await pageRepack('EDIT1G.EXE', 'EDIT1G');
  const repackMid = await pageRepack('EDIT1M.EXE', 'EDIT1M');
  row('a game of 1 GiB, one small file changed: page repack, beside native --repack', repackNative,
    repackBig.took, `the browser grew by ${mib(repackMid.grew)} MiB for 1 MiB, ${mib(repackBig.grew)} MiB for 1 GiB`);
}

if (wanted.has('node')) {
  console.error('node ...');
  row('list 1 GiB: npm package under Node', timeNative(['--list', 'LIST1G.EXE']),
    timeCommand(process.execPath, [nodeMorvik, '--list', 'LIST1G.EXE']));
  row('20,000 small entries: npm package --output-dir', timeNative(['--output-dir', out, 'SMALL.EXE'], fresh),
    timeCommand(process.execPath, [nodeMorvik, '--output-dir', out, 'SMALL.EXE'], fresh));
}

await browser.close();
await site.close();

const siteDir = join(wasmBuild, 'site');
let raw = 0;
let packed = 0;
for (const name of readdirSync(siteDir)) {
  const bytes = readFileSync(join(siteDir, name));
  raw += bytes.length;
  packed += gzipSync(bytes, { level: 9 }).length;
}

console.log(`| what | native s | WebAssembly s | ratio | note |`);
console.log(`| --- | ---: | ---: | ---: | --- |`);
for (const line of rows) console.log(line);
console.log(`\nThe page's first load: ${(raw / 1024).toFixed(0)} KiB, ${(packed / 1024).toFixed(0)} KiB gzipped (-9), ` +
  `all its files (HTML, CSS, JS, WebAssembly).`);
