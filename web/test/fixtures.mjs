// The games the tests run on, made by the native build's make_sample into a fresh directory.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const root = resolve(new URL('../..', import.meta.url).pathname);
export const native = process.env.MORVIK_NATIVE || join(root, 'build/morvik');
export const makeSample = process.env.MORVIK_MAKE_SAMPLE || join(root, 'build/tests/make_sample');
export const wasmBuild = process.env.MORVIK_WASM_BUILD || join(root, 'build-wasm');

/// Writes the fixtures into `dir` and returns it: the bundled sample; names in Windows-1251
/// (read as Windows-1252 they are the hint's case); names that differ only in letter case and
/// so merge into one folder; two entries of one name (a problem for --test); a file that is no
/// game.
export function makeFixtures(dir = mkdtempSync(join(tmpdir(), 'morvik-web-'))) {
  copyFileSync(join(root, 'sample/GAME.EXE'), join(dir, 'GAME.EXE'));
  execFileSync(makeSample, [join(dir, 'RU.EXE'), '\\xcf\\xf0\\xe8\\xe2\\xe5\\xf2.txt',
    'data\\\\xc8\\xe3\\xf0\\xe0.txt']);
  execFileSync(makeSample, [join(dir, 'CASE.EXE'), 'Data\\a.txt', 'DATA\\b.txt',
    'data\\Sub\\c.txt', 'DATA\\SUB\\d.txt']);
  execFileSync(makeSample, [join(dir, 'DUP.EXE'), 'readme.txt', 'README.TXT', 'x\\..\\y.txt']);
  copyFileSync(join(root, 'LICENSE'), join(dir, 'NOTGAME.EXE'));
  return dir;
}

/// Every file and directory below `dir`, as sorted relative paths mapped to their bytes (null
/// for a directory).
export function treeOf(dir) {
  const found = new Map();
  const walk = (at, prefix) => {
    for (const name of readdirSync(at).sort()) {
      const path = join(at, name);
      const relative = prefix + name;
      if (statSync(path).isDirectory()) {
        found.set(relative + '/', null);
        walk(path, relative + '/');
      } else {
        found.set(relative, readFileSync(path));
      }
    }
  };
  walk(dir, '');
  return found;
}
