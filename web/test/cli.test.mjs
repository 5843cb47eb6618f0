// The npm package's morvik against the native program: the same command lines in twin
// directories give the same standard output and error, byte for byte, the same exit status
// and the same files left behind.
import assert from 'node:assert/strict';
import { spawnSync, execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, writeFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { makeFixtures, makeSample, native, treeOf, wasmBuild } from './fixtures.mjs';

const packageDir = join(wasmBuild, 'npm');
const wasmMorvik = join(packageDir, 'bin/morvik.js');
const fixtures = makeFixtures();

// An edited extraction of the sample: one file changed, one gone, one new.
const edited = join(fixtures, 'edited');
execFileSync(native, ['--output-dir', edited, join(fixtures, 'GAME.EXE')]);
writeFileSync(join(edited, 'readme.txt'), 'edited\r\n');
writeFileSync(join(edited, 'media/new.bmp'), 'BM new');
execFileSync('rm', [join(edited, 'saves/scores.dat')]);
// RU.EXE extracted in the default code page, to go back in under another.
execFileSync(native, ['--output-dir', join(fixtures, 'ru'), join(fixtures, 'RU.EXE')]);
writeFileSync(join(fixtures, 'ru/new.txt'), 'new');

const cases = [
  ['plain mode listing', ['-L', 'GAME.EXE']],
  ['plain mode extraction', ['GAME.EXE']],
  ['plain mode, a name in lower case', ['-L', 'game.exe']],
  ['option mode listing as JSON', ['--list', '--json', 'GAME.EXE', 'RU.EXE']],
  ['a code page asked for', ['--list', '--charset', 'windows-1251', 'RU.EXE']],
  ['the code page hint', ['--output-dir', 'out', 'RU.EXE']],
  ['names merged by letter case', ['--output-dir', 'out', 'CASE.EXE']],
  ['extracting twice keeps what is there', ['--output-dir', 'out', 'GAME.EXE', 'GAME.EXE']],
  ['an --include pattern', ['--output-dir', 'out', '--include', 'media/*', 'GAME.EXE']],
  ['a pattern that matches nothing', ['--list', '--include', '*.none', 'GAME.EXE']],
  ['--test without problems', ['--test', 'GAME.EXE']],
  ['--test with problems', ['--test', 'DUP.EXE']],
  ['--test as JSON', ['--test', '--json', 'DUP.EXE']],
  ['entries to standard output', ['--stdout', 'GAME.EXE']],
  ['a file that is no game', ['-L', 'NOTGAME.EXE']],
  ['a refusal in option mode', ['--list', '--json', 'NOTGAME.EXE']],
  ['a missing input', ['--list', 'NONE.EXE']],
  ['a usage error', ['--list', '--repack']],
  ['repack', ['--repack', 'edited', '--output', 'new.exe', 'GAME.EXE']],
  ['repack in place', ['--repack', 'edited', '--output', 'GAME.EXE', 'GAME.EXE']],
  ['repack dry run, pruned', ['--repack', 'edited', '--output', 'new.exe', '--dry-run',
    '--prune', 'GAME.EXE']],
  ['repack with --remove and --no-new', ['--repack', 'edited', '--output', 'new.exe',
    '--remove', 'media/*', '--no-new', 'GAME.EXE']],
  ['repack from a tree of another code page', ['--repack', 'ru', '--output', 'new.exe',
    '--charset', 'windows-1251', 'RU.EXE']],
  ['the same, forced', ['--repack', 'ru', '--output', 'new.exe', '--charset', 'windows-1251',
    '--force', 'RU.EXE']],
];

// Every byte from 0x80 up in names, read in each code page: the WebAssembly build's tables must
// be the native program's to the byte.
const highBytes = Array.from({ length: 8 }, (_, row) =>
  Array.from({ length: 16 }, (_, column) => '\\x' + (0x80 + row * 16 + column).toString(16)).join('') + '.txt');
execFileSync(makeSample, [join(fixtures, 'HIGH.EXE'), ...highBytes]);
// Pairs of bytes, each lead of a few with every second byte, 32 pairs a name: what the East
// Asian code pages read as one character, or refuse.
const hex = (byte) => '\\x' + byte.toString(16).padStart(2, '0');
const pairNames = [];
for (const lead of [0x81, 0x82, 0x87, 0x88, 0x89, 0xa1, 0xa4, 0xb0, 0xc8, 0xc9, 0xe0, 0xed, 0xf9, 0xfa, 0xfc, 0xfe]) {
  for (let trail = 0; trail < 256; trail += 32) {
    pairNames.push(Array.from({ length: 32 }, (_, i) => hex(lead) + hex(trail + i)).join('').replaceAll('\\x5c', '_'));
  }
}
execFileSync(makeSample, [join(fixtures, 'PAIRS.EXE'), ...pairNames.map((name) => name.replaceAll('\\x00', '_'))]);
for (const charset of ['windows-1250', 'windows-1251', 'windows-1252', 'windows-1253', 'windows-1254',
  'windows-1255', 'windows-1256', 'windows-1257', 'windows-1258', 'cp874', 'cp932', 'cp936', 'cp949', 'cp950', 'utf-8', 'raw']) {
  cases.push([`every high byte in ${charset}`, ['--list', '--json', '--charset', charset, 'HIGH.EXE']]);
}
for (const charset of ['cp932', 'cp936', 'cp949', 'cp950']) {
  cases.push([`pairs of bytes in ${charset}`, ['--list', '--json', '--charset', charset, 'PAIRS.EXE']]);
}
// Names written back: a tree of Japanese names, with a new one, into a game in CP932.
execFileSync(makeSample, [join(fixtures, 'JP.EXE'), '\\x83\\x65\\x83\\x58\\x83\\x67.txt', 'dir\\\\x95\\x5c.txt']);
execFileSync(native, ['--output-dir', join(fixtures, 'jp'), '--charset', 'cp932', join(fixtures, 'JP.EXE')]);
writeFileSync(join(fixtures, 'jp/新しい.txt'), 'new');
writeFileSync(join(fixtures, 'jp/¥.txt'), 'yen');
cases.push(['extraction in cp932', ['--output-dir', 'out', '--charset', 'cp932', 'JP.EXE']]);
cases.push(['repack with new names in cp932', ['--repack', 'jp', '--output', 'new.exe', '--charset', 'cp932', 'JP.EXE']]);
// Letters and the marks after them, which Windows-1255 and Windows-1258 read as one character
// where one exists: a shin with its dot, and with a dagesh before or after the dot; an alef with
// patah; in Vietnamese an A with a tilde, an O with its acute from one byte or from two and then
// a tilde, which compose only in the first case, an e with its dot below and an acute, and an
// A with breve from one byte with its acute. A name that does not write back as read is kept
// apart, as the native program keeps it.
execFileSync(makeSample, [join(fixtures, 'HE.EXE'), '\\xf9\\xd1.txt', '\\xf9\\xcc\\xd1.txt',
  '\\xf9\\xd1\\xcc.txt', 'd\\\\xe0\\xc7.txt']);
execFileSync(makeSample, [join(fixtures, 'VI.EXE'), 'A\\xde.txt', 'O\\xec\\xde.txt', '\\xd3\\xde.txt',
  'e\\xf2\\xec.txt', '\\xc3\\xec.txt']);
execFileSync(native, ['--output-dir', join(fixtures, 'he'), '--charset', 'windows-1255', join(fixtures, 'HE.EXE')]);
writeFileSync(join(fixtures, 'he/\uFB2C.txt'), 'new');
for (const [charset, game] of [['windows-1255', 'HE.EXE'], ['windows-1258', 'VI.EXE']]) {
  cases.push([`composed names in ${charset}`, ['--list', '--json', '--charset', charset, game]]);
  cases.push([`extraction in ${charset}`, ['--output-dir', 'out', '--charset', charset, game]]);
}
cases.push(['repack with a new composed name in windows-1255', ['--repack', 'he', '--output', 'new.exe',
  '--charset', 'windows-1255', 'HE.EXE']]);

function runIn(dir, command, args) {
  const run = spawnSync(command[0], [...command.slice(1), ...args], { cwd: dir });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr.toString() };
}

for (const [name, args] of cases) {
  test(name, () => {
    const twins = mkdtempSync(join(tmpdir(), 'morvik-twins-'));
    const results = [];
    for (const [side, command] of [['native', [native]], ['wasm', [process.execPath, wasmMorvik]]]) {
      const dir = join(twins, side);
      cpSync(fixtures, dir, { recursive: true });
      results.push({ ...runIn(dir, command, args), tree: treeOf(dir) });
    }
    const [want, got] = results;
    assert.equal(got.stderr, want.stderr);
    assert.deepEqual(got.stdout, want.stdout);
    assert.equal(got.status, want.status);
    assert.deepEqual([...got.tree.keys()], [...want.tree.keys()]);
    for (const [path, bytes] of want.tree) assert.deepEqual(got.tree.get(path), bytes, path);
  });
}

test('the package packs and runs from a fresh install', () => {
  const scratch = mkdtempSync(join(tmpdir(), 'morvik-npm-'));
  const packed = execFileSync('npm', ['pack', '--pack-destination', scratch, '--silent'],
    { cwd: packageDir }).toString().trim().split('\n').pop();
  const fresh = join(scratch, 'fresh');
  mkdirSync(fresh);
  writeFileSync(join(fresh, 'package.json'), '{"name": "fresh", "private": true}');
  execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', join(scratch, packed)],
    { cwd: fresh, stdio: 'ignore' });
  const bin = join(fresh, 'node_modules/.bin/morvik');
  assert.deepEqual(readdirSync(join(fresh, 'node_modules/morvik')).sort(),
    ['LICENSE', 'README.md', 'bin', 'lib', 'package.json']);
  const want = runIn(fixtures, [native], ['-L', 'GAME.EXE']);
  const got = runIn(fixtures, [bin], ['-L', 'GAME.EXE']);
  assert.deepEqual(got, want);
});
