// The page in a real browser (Debian's Chromium, headless) against the native program on the
// same fixtures: the report block, the zip, the repacked game, a refusal, the code-page hint,
// the check, the previews; and that nothing is fetched once the page has loaded.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';

import { makeFixtures, makeSample, native, root, treeOf, wasmBuild } from './fixtures.mjs';
import { serve } from './server.mjs';

const fixtures = makeFixtures();
const shots = process.env.MORVIK_SCREENSHOTS;
let site;
let browser;

before(async () => {
  site = await serve(join(wasmBuild, 'site'));
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium' });
});
after(async () => {
  await browser?.close();
  await site?.close();
});

function nativeRun(args, cwd = fixtures) {
  const run = spawnSync(native, args, { cwd });
  return { status: run.status, out: run.stdout.toString(), err: run.stderr.toString() };
}

/// A fresh page, with every request it makes after its load recorded in `late`: those that
/// reached the server, and those to anywhere else. A download streams through the page's
/// service worker, which answers its request without the network.
async function openPage() {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.url, { waitUntil: 'networkidle' });
  await page.evaluate(() => navigator.serviceWorker.ready);
  const late = { elsewhere: [], served: site.requests.length };
  page.on('request', (request) => {
    const url = request.url();
    // A blob: or data: URL is the page's own bytes.
    if (!url.startsWith(site.url) && !/^(blob|data):/.test(url)) late.elsewhere.push(url);
  });
  return { page, late, errors };
}

/// Nothing the page asked for after its load reached the server or left for anywhere else.
function assertNoRequestAfterLoad(late) {
  assert.deepEqual(late.elsewhere, []);
  assert.deepEqual(site.requests.slice(late.served), []);
}

async function openGame(page, name) {
  await page.getByLabel('Game file').setInputFiles(join(fixtures, name));
}

const report = (page) => page.getByRole('region', { name: 'Report' }).locator('pre');

async function reportShown(page, wanted) {
  await page.waitForFunction((text) => document.getElementById('report').textContent === text, wanted,
    { timeout: 20000 }).catch(() => {});
  return report(page).textContent();
}

async function downloaded(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  const path = join(mkdtempSync(join(tmpdir(), 'morvik-download-')), download.suggestedFilename());
  await download.saveAs(path);
  return path;
}

test('the report, the table, the check and the zip of the sample', async () => {
  const { page, late, errors } = await openPage();
  await openGame(page, 'GAME.EXE');
  const wanted = nativeRun(['-L', 'GAME.EXE']).out;
  assert.equal(await reportShown(page, wanted), wanted);

  const table = page.getByRole('table');
  for (const header of ['Name', 'Size', 'Folder']) {
    await assert.doesNotReject(table.getByRole('columnheader', { name: header }).waitFor());
  }
  assert.equal(await table.locator('tbody tr').count(), 5);
  await table.getByRole('button', { name: 'Size' }).click();
  await table.getByRole('button', { name: 'Size' }).click();
  assert.deepEqual(await table.locator('tbody td.size').allTextContents(), ['70', '52', '39', '38', '0']);
  assert.match(await page.locator('#summary').textContent(), /5 entries, 199 bytes; the data starts at 00000200h/);
  assert.equal(await page.getByRole('region', { name: 'Problems' }).locator('#verdict').textContent(),
    'No problems found in 5 entries.');

  await page.getByLabel(/Filter/).fill('media/*');
  await page.waitForFunction(() => document.querySelectorAll('#entries tbody tr').length === 2);
  await page.getByLabel(/Filter/).fill('*.none');
  await page.waitForFunction(() => /matched nothing|no entry/i.test(document.getElementById('filter-note').textContent));
  await page.getByLabel(/Filter/).fill('');
  await page.waitForFunction(() => document.querySelectorAll('#entries tbody tr').length === 5 &&
    document.getElementById('filter-note').textContent === '');

  if (shots) {
    await page.screenshot({ path: join(shots, 'web-page.png'), fullPage: true });
    await page.setViewportSize({ width: 390, height: 844 });
    await page.screenshot({ path: join(shots, 'web-phone.png') });
    await page.setViewportSize({ width: 1000, height: 900 });
  }
  const zip = await downloaded(page, () => page.getByRole('button', { name: 'Download all' }).click());
  assert.ok(zip.endsWith('GAME.zip'));
  await assertZipIsExtraction(zip, 'GAME.EXE');
  assertNoRequestAfterLoad(late);
  assert.deepEqual(errors, []);
});

async function assertZipIsExtraction(zip, game, args = []) {
  const scratch = mkdtempSync(join(tmpdir(), 'morvik-zip-'));
  execFileSync('python3', ['-m', 'zipfile', '-e', zip, join(scratch, 'zip')]);
  mkdirSync(join(scratch, 'zip'), { recursive: true });
  execFileSync(native, ['--output-dir', join(scratch, 'cli'), ...args, join(fixtures, game)]);
  const got = treeOf(join(scratch, 'zip'));
  const want = treeOf(join(scratch, 'cli'));
  assert.deepEqual([...got.keys()], [...want.keys()]);
  for (const [path, bytes] of want) assert.deepEqual(got.get(path), bytes, path);
}

test('names merged by letter case zip as the extraction places them', async () => {
  const { page } = await openPage();
  await openGame(page, 'CASE.EXE');
  await reportShown(page, nativeRun(['-L', 'CASE.EXE']).out);
  const zip = await downloaded(page, () => page.getByRole('button', { name: 'Download all' }).click());
  await assertZipIsExtraction(zip, 'CASE.EXE');
});

/// Every file and directory below a directory of the origin-private file system, as treeOf
/// gives them for a directory on disk.
async function privateTree(page, dir) {
  const entries = await page.evaluate(async (dir) => {
    const found = [];
    const walk = async (handle, prefix) => {
      const children = [];
      for await (const child of handle.values()) children.push(child);
      children.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
      for (const child of children) {
        if (child.kind === 'directory') {
          found.push([prefix + child.name + '/', null]);
          await walk(child, prefix + child.name + '/');
        } else {
          found.push([prefix + child.name, [...new Uint8Array(await (await child.getFile()).arrayBuffer())]]);
        }
      }
    };
    await walk(await (await navigator.storage.getDirectory()).getDirectoryHandle(dir), '');
    return found;
  }, dir);
  return new Map(entries.map(([path, bytes]) => [path, bytes && Buffer.from(bytes)]));
}

test('extract to a folder writes the tree that --output-dir writes', async () => {
  const { page } = await openPage();
  // A folder of the origin-private file system stands in for the one a person would pick.
  await page.evaluate(() => {
    window.showDirectoryPicker = async () => {
      const picked = await (await navigator.storage.getDirectory()).getDirectoryHandle('picked', { create: true });
      window.picked = true;
      return picked;
    };
  });
  for (const game of ['GAME.EXE', 'CASE.EXE']) {
    await page.evaluate(async () => (await navigator.storage.getDirectory()).removeEntry('picked', { recursive: true }).catch(() => {}));
    await openGame(page, game);
    await reportShown(page, nativeRun(['-L', game]).out);
    await page.getByRole('button', { name: 'Extract to a folder' }).click();
    await page.waitForFunction(() => window.picked && document.getElementById('busy').hidden);
    await page.evaluate(() => { window.picked = false; });
    assert.equal(await page.locator('#error').isHidden(), true);
    const scratch = mkdtempSync(join(tmpdir(), 'morvik-folder-'));
    execFileSync(native, ['--output-dir', join(scratch, 'cli'), join(fixtures, game)]);
    const want = treeOf(join(scratch, 'cli'));
    const got = await privateTree(page, 'picked');
    assert.deepEqual([...got.keys()], [...want.keys()], game);
    for (const [path, bytes] of want) assert.deepEqual(got.get(path), bytes, `${game}: ${path}`);
  }
});

test('a cancel ends a long read or zip, and the page goes on', async () => {
  // A game with an entry of 256 MiB (zeros) takes the page a second or more to check or zip.
  const scratch = mkdtempSync(join(tmpdir(), 'morvik-cancel-'));
  const tree = join(scratch, 'tree');
  execFileSync(native, ['--output-dir', tree, join(fixtures, 'GAME.EXE')]);
  writeFileSync(join(tree, 'big.bin'), '');
  truncateSync(join(tree, 'big.bin'), 256 << 20);
  cpSync(join(fixtures, 'GAME.EXE'), join(scratch, 'GAME.EXE'));
  execFileSync(native, ['--repack', tree, '--output', join(scratch, 'BIG.EXE'), join(scratch, 'GAME.EXE')]);

  const { page, errors } = await openPage();
  const cancelWhile = async (label) => {
    await page.locator('#busy').filter({ hasText: label }).waitFor({ timeout: 20000 });
    await page.getByRole('button', { name: 'Cancel' }).click();
    await page.getByRole('alert').filter({ hasText: 'cancelled.' }).waitFor({ timeout: 20000 });
    assert.equal(await page.locator('#busy').isHidden(), true);
  };
  await page.getByLabel('Game file').setInputFiles(join(scratch, 'BIG.EXE'));
  await cancelWhile('Reading BIG.EXE');
  assert.match(await page.getByRole('alert').textContent(), /^Reading BIG\.EXE: cancelled\.$/);

  await page.getByLabel('Game file').setInputFiles(join(scratch, 'GAME.EXE'));
  await page.waitForFunction(() => document.getElementById('verdict').textContent !== '' &&
    document.getElementById('busy').hidden, null, { timeout: 20000 });
  await page.getByLabel('Game file').setInputFiles(join(scratch, 'BIG.EXE'));
  await page.waitForFunction(() => document.getElementById('verdict').textContent !== '' &&
    document.getElementById('busy').hidden, null, { timeout: 60000 });
  await page.getByRole('button', { name: 'Download all' }).click();
  await page.waitForFunction(() => document.getElementById('progress').value > 0, null, { timeout: 20000 });
  await cancelWhile('Zipping');
  assert.equal(await page.getByRole('alert').textContent(), 'Zipping: cancelled.');

  // The runs after a cancel work as before it.
  const zip = await downloaded(page, () => page.getByRole('button', { name: 'Download all' }).click());
  const listed = execFileSync('python3', ['-m', 'zipfile', '-l', zip]).toString();
  assert.match(listed, /big\.bin\s+\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\s+268435456/);
  assert.deepEqual(errors, []);
  rmSync(scratch, { recursive: true, force: true });
  rmSync(zip, { force: true });
});

test('a game of thousands of entries: its whole report; a table of a few rows that scrolls to the last and sorts them all', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'morvik-many-'));
  const names = Array.from({ length: 3000 }, (_, at) => `data${at % 7}\\f${at + 1}.txt`);
  const onDisk = (name) => join(scratch, 'tree', name.replace('\\', '/'));
  execFileSync(makeSample, [join(scratch, 'THIN.EXE'), ...names]);
  execFileSync(native, ['--output-dir', join(scratch, 'tree'), join(scratch, 'THIN.EXE')]);
  // One entry in the middle, far from the rows shown first, is made the largest.
  const largest = names[1500];
  writeFileSync(onDisk(largest), 'x'.repeat(5000));
  execFileSync(native, ['--repack', join(scratch, 'tree'), '--output', join(scratch, 'MANY.EXE'), join(scratch, 'THIN.EXE')]);

  const { page, errors } = await openPage();
  await page.getByLabel('Game file').setInputFiles(join(scratch, 'MANY.EXE'));
  await page.waitForFunction(() => document.getElementById('verdict').textContent !== '' &&
    document.getElementById('busy').hidden, null, { timeout: 20000 });
  const wanted = nativeRun(['-L', 'MANY.EXE'], scratch).out;
  assert.equal(await reportShown(page, wanted), wanted);
  const table = page.getByRole('table');
  const rows = table.locator('tbody tr[aria-rowindex]');
  const laidOut = async () => {
    const count = await rows.count();
    assert.ok(count > 0 && count < 300, `${count} rows laid out`);
  };
  assert.equal(await table.getAttribute('aria-rowcount'), '3001');
  await laidOut();
  assert.equal(await rows.first().getAttribute('aria-rowindex'), '2');

  await page.locator('#entries-wrap').evaluate((wrap) => { wrap.scrollTop = wrap.scrollHeight; });
  const last = table.getByRole('button', { name: `Download ${names.at(-1)}`, exact: true });
  await last.waitFor({ timeout: 5000 });
  await laidOut();
  assert.equal(await rows.last().getAttribute('aria-rowindex'), '3001');
  const file = await downloaded(page, () => last.click());
  assert.deepEqual(readFileSync(file), readFileSync(onDisk(names.at(-1))));

  await table.getByRole('button', { name: 'Size' }).click();
  await table.getByRole('button', { name: 'Size' }).click();
  assert.equal(await table.getByRole('columnheader', { name: 'Size' }).getAttribute('aria-sort'), 'descending');
  const leaf = largest.slice(largest.indexOf('\\') + 1);
  assert.deepEqual((await rows.first().locator('td').allTextContents()).slice(0, 3), [leaf, '5000', largest.split('\\')[0]]);
  await laidOut();
  assert.deepEqual(errors, []);
  rmSync(scratch, { recursive: true, force: true });
});

test('a file that is no game is refused in words', async () => {
  const { page } = await openPage();
  await openGame(page, 'NOTGAME.EXE');
  await page.getByRole('alert').filter({ hasText: 'not created by DarkBasic' }).waitFor({ timeout: 20000 });
  assert.equal(await page.locator('#game-view').isHidden(), true);
});

test('the code-page hint offers the code page, and the report follows it', async () => {
  const { page, late } = await openPage();
  await openGame(page, 'RU.EXE');
  await page.getByText('The names look like windows-1251.').waitFor({ timeout: 20000 });
  await page.getByRole('button', { name: 'Use windows-1251' }).click();
  const wanted = nativeRun(['--list', '--charset', 'windows-1251', 'RU.EXE']).out;
  assert.equal(await reportShown(page, wanted), wanted);
  assert.equal(await page.getByLabel('Code page of the names').inputValue(), 'windows-1251');
  const zip = await downloaded(page, () => page.getByRole('button', { name: 'Download all' }).click());
  await assertZipIsExtraction(zip, 'RU.EXE', ['--charset', 'windows-1251']);
  assertNoRequestAfterLoad(late);
});

test('the check tells the problems in the words of --test', async () => {
  const { page } = await openPage();
  await openGame(page, 'DUP.EXE');
  const problems = page.getByRole('region', { name: 'Problems' });
  await problems.getByText('2 problems found.').waitFor({ timeout: 20000 });
  const cli = nativeRun(['--test', 'DUP.EXE']);
  assert.equal(cli.status, 1);
  const lines = cli.out.split('\n');
  const wanted = lines.flatMap((line, at) => (/\(problem: /.test(line) ? [lines[at - 1], line] : []));
  assert.equal(wanted.length, 4);
  assert.equal(await problems.locator('pre').textContent(), wanted.join('\n'));
});

test('previews of an image, a text and a sound; a single file downloaded', async () => {
  const { page } = await openPage();
  await openGame(page, 'GAME.EXE');
  await reportShown(page, nativeRun(['-L', 'GAME.EXE']).out);
  await page.getByRole('button', { name: 'Preview readme.txt' }).click();
  const text = readFileSync(join(fixtures, 'GAME.EXE')).subarray(856, 856 + 39).toString('latin1');
  assert.equal(await page.getByLabel('Preview of readme.txt').textContent(), text);
  await page.getByRole('button', { name: 'Preview media\\title.bmp' }).click();
  const image = page.getByLabel('Preview of media\\title.bmp');
  await page.waitForFunction(() => document.querySelector('#preview-body img')?.complete);
  assert.ok(await image.evaluate((img) => img.naturalWidth) > 0);
  await page.getByRole('button', { name: 'Preview media\\sounds\\click.wav' }).click();
  assert.equal(await page.getByLabel('Preview of media\\sounds\\click.wav').evaluate((audio) => audio.tagName), 'AUDIO');
  const single = await downloaded(page, () => page.getByRole('button', { name: 'Download readme.txt' }).click());
  assert.equal(readFileSync(single).toString('latin1'), text);
});

test('repack: the dry run, then the game the CLI writes from the same tree', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'morvik-repack-'));
  const edited = join(scratch, 'GAME');
  execFileSync(native, ['--output-dir', edited, join(fixtures, 'GAME.EXE')]);
  writeFileSync(join(edited, 'readme.txt'), 'edited\r\n');
  writeFileSync(join(edited, 'media/new.bmp'), 'BM new');
  execFileSync('rm', [join(edited, 'scripts/level one.dba')]);

  const { page, late } = await openPage();
  await openGame(page, 'GAME.EXE');
  await reportShown(page, nativeRun(['-L', 'GAME.EXE']).out);
  await page.getByLabel('Edited folder').setInputFiles(edited);
  await page.getByLabel('Take out entries whose file is gone').check();
  const dry = page.getByRole('region', { name: 'Dry run' });
  await dry.getByText('(removed)').waitFor({ timeout: 20000 });
  for (const word of ['(replaced)', '(added)', '(removed)']) assert.ok((await dry.textContent()).includes(word));
  if (shots) await page.screenshot({ path: join(shots, 'web-repack.png'), fullPage: true });

  const game = await downloaded(page, () => page.getByRole('button', { name: 'Repack' }).click());
  const cli = join(scratch, 'cli');
  mkdirSync(cli);
  cpSync(join(fixtures, 'GAME.EXE'), join(cli, 'GAME.EXE'));
  execFileSync(native, ['--repack', edited, '--output', join(cli, 'NEW.EXE'), '--prune', join(cli, 'GAME.EXE')]);
  assert.deepEqual(readFileSync(game), readFileSync(join(cli, 'NEW.EXE')));
  // The new game was made on disk, in the origin-private file system, not in memory; nothing
  // else the run made is left there.
  const made = await page.evaluate(async () => {
    const sizes = [];
    for await (const handle of (await navigator.storage.getDirectory()).values()) sizes.push((await handle.getFile()).size);
    return sizes;
  });
  assert.deepEqual(made, [readFileSync(game).length]);
  assertNoRequestAfterLoad(late);
});

test('the code-page guard holds for an edited folder', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'morvik-guard-'));
  const edited = join(scratch, 'RU');
  execFileSync(native, ['--output-dir', edited, join(fixtures, 'RU.EXE')]);
  writeFileSync(join(edited, 'new.txt'), 'new');
  const { page } = await openPage();
  await openGame(page, 'RU.EXE');
  await page.getByRole('button', { name: 'Use windows-1251' }).click();
  await reportShown(page, nativeRun(['--list', '--charset', 'windows-1251', 'RU.EXE']).out);
  await page.getByLabel('Edited folder').setInputFiles(edited);
  const cli = nativeRun(['--repack', edited, '--output', join(scratch, 'x.exe'), '--charset', 'windows-1251',
    '--dry-run', join(fixtures, 'RU.EXE')]);
  assert.equal(cli.status, 2);
  const cause = cli.err.split('\n')[0].replace(/^morvik: [^:]*: /, '');
  await page.getByRole('region', { name: 'Dry run' }).getByText(cause, { exact: false }).waitFor({ timeout: 20000 });
  assert.equal(await page.getByRole('button', { name: 'Repack' }).isDisabled(), true);
});
