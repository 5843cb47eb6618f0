// The folder walk and the extraction's items: the paths below an edited folder's top, where
// each placed file's bytes come from in the game, and the reader that reads the game ahead.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { editedTree, extractionItems, readAhead, walkDirectory } from '../src/tree.js';

const picked = (path) => ({ webkitRelativePath: path, name: path.split('/').pop() });

test('an edited folder is its files below its top, sorted', () => {
  const tree = editedTree([picked('GAME/readme.txt'), picked('GAME/media/title.bmp'), picked('GAME/GAME/x')]);
  assert.deepEqual(tree.map(({ path }) => path), ['GAME/x', 'media/title.bmp', 'readme.txt']);
  // Files given without a common top keep their paths.
  assert.deepEqual(editedTree([picked('a.txt'), picked('b/c.txt')]).map(({ path }) => path), ['a.txt', 'b/c.txt']);
});

test('a directory handle is walked to every file below it', async () => {
  const file = (name) => ({ kind: 'file', getFile: async () => name });
  const dir = (entries) => ({ kind: 'directory', async *entries() { yield* Object.entries(entries); } });
  const found = await walkDirectory(dir({ 'a.txt': file('A'), sub: dir({ 'b.txt': file('B'), deep: dir({}) }) }));
  assert.deepEqual(found, [{ path: 'a.txt', file: 'A' }, { path: 'sub/b.txt', file: 'B' }]);
});

test('placed files read their entry from the game, in its order; the later of one name wins; missing bytes are zeros', async () => {
  const game = new Uint8Array(100).map((_, i) => i);
  const readGame = async (offset, length) => game.slice(offset, offset + length);
  const lines = [
    { type: 'entry', name: 'b.txt', size: 2, offset: 5, written: true, path: 'b.txt' },
    { type: 'entry', name: 'a.txt', size: 4, offset: 10, written: true, path: 'a.txt' },
    { type: 'entry', name: 'A.TXT', size: 3, offset: 20, written: true, path: 'a.txt', replaces_earlier: true },
    { type: 'entry', name: 'x\\..\\y', size: 3, offset: 30, written: false, reason: 'unsafe name' },
    { type: 'entry', name: 'd\\cut.bin', size: 6, offset: 96, written: true, path: 'd/cut.bin', missing: 2 },
    { type: 'summary' },
  ];
  const placed = [{ path: 'a.txt', size: 3 }, { path: 'b.txt', size: 2 }, { path: 'd', directory: true },
    { path: 'd/cut.bin', size: 6 }];
  const items = extractionItems(placed, lines, readGame);
  assert.deepEqual(items.map((item) => item.path), ['d', 'b.txt', 'a.txt', 'd/cut.bin']);
  assert.deepEqual(items[0], { path: 'd', directory: true });
  assert.deepEqual([...await items[2].read(0, 3)], [20, 21, 22]);
  assert.deepEqual([...await items[3].read(0, 6)], [96, 97, 98, 99, 0, 0]);
  assert.deepEqual([...await items[3].read(3, 3)], [99, 0, 0]);
  assert.throws(() => extractionItems([{ path: 'other', size: 1 }], lines, readGame), /other/);
});

test('the game is read in windows, the next one ahead; large reads are buffers of their own', async () => {
  const game = new Uint8Array(100).map((_, i) => i);
  const asked = [];
  const read = readAhead(game.length, async (start, end) => {
    asked.push([start, end]);
    return game.slice(start, end);
  }, { windowSize: 16, ownSize: 8 });
  const first = await read(0, 3);
  assert.deepEqual([...first], [0, 1, 2]);
  assert.deepEqual(asked, [[0, 16], [16, 32]]);
  assert.deepEqual([...await read(3, 7)], [3, 4, 5, 6, 7, 8, 9]);
  // Across the window's end: the window read ahead does not hold it all, so it is read afresh.
  assert.deepEqual([...await read(14, 4)], [14, 15, 16, 17]);
  assert.deepEqual(asked.slice(2), [[14, 30], [30, 46]]);
  // The window let go is freed.
  assert.equal(first.byteLength, 0);
  const small = await read(30, 2);
  assert.deepEqual(asked.slice(4), [[46, 62]]);
  // A read of ownSize or more is a buffer of its own, kept when the next read comes.
  // A read of ownSize or more is a buffer of its own, kept when the next read comes; the one
  // after it is read ahead as large.
  const own = await read(46, 10);
  assert.deepEqual([own.byteOffset, own.buffer.byteLength], [0, 10]);
  assert.equal(small.byteLength, 0);
  assert.deepEqual([...await read(56, 10)], [...game.slice(56, 66)]);
  assert.deepEqual([...own], [...game.slice(46, 56)]);
  assert.deepEqual(asked.slice(5), [[46, 56], [56, 66], [66, 76]]);
  // Backwards, and up to the end: nothing is asked past the file.
  assert.deepEqual([...await read(2, 2)], [2, 3]);
  assert.deepEqual([...await read(90, 10)], [...game.slice(90)]);
  assert.ok(asked.every(([start, end]) => start < end && end <= game.length));
});
