// The zip writer, read back by Python's zipfile (an independent reader): names, bytes, CRCs
// and directories survive; a file larger than one slice streams whole; the Zip64 records
// appear where the count outgrows the classic field; a cancel stops it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { crc32, writeZip } from '../src/zip.js';

function fileItem(path, bytes) {
  return { path, size: bytes.length, read: async (offset, length) => bytes.subarray(offset, offset + length) };
}

async function zipOf(items, options) {
  const chunks = [];
  const length = await writeZip(items, (chunk) => { chunks.push(chunk); }, options);
  const zip = Buffer.concat(chunks);
  assert.equal(zip.length, length);
  return zip;
}

// What Python's zipfile reads in a zip: each member's name, whether it is a directory, its
// bytes as hex, and its CRC; testzip checks every CRC.
function readBack(zip) {
  const path = join(mkdtempSync(join(tmpdir(), 'morvik-zip-test-')), 'test.zip');
  writeFileSync(path, zip);
  const script = `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([[i.filename, i.is_dir(), z.read(i).hex(), i.CRC] for i in z.infolist()]))`;
  return JSON.parse(execFileSync('python3', ['-c', script, path], { maxBuffer: 1 << 28 }).toString());
}

// The CRC a bit at a time, as the format defines it.
function bitwiseCrc(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) {
    c ^= byte;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return ~c >>> 0;
}

test('crc32 of known strings', () => {
  assert.equal(crc32(new TextEncoder().encode('123456789')), 0xcbf43926);
  assert.equal(crc32(new Uint8Array(0)), 0);
  const whole = new TextEncoder().encode('The quick brown fox');
  assert.equal(crc32(whole.subarray(9), crc32(whole.subarray(0, 9))), crc32(whole));
});

test('crc32 agrees with the bitwise CRC about the steps of 16 bytes and the blocks of a MiB', () => {
  const block = 1 << 20;
  const bytes = new Uint8Array(2 * block + 40).map((_, i) => (i * 2654435761) >>> 24);
  for (const [from, length] of [[0, 1], [0, 15], [0, 16], [0, 17], [3, 33], [7, 255],
    [0, block - 1], [0, block], [1, block], [5, 2 * block + 35]]) {
    const part = bytes.subarray(from, from + length);
    assert.equal(crc32(part), bitwiseCrc(part), `${length} bytes from ${from}`);
  }
  // Continued across a cut that falls inside a step.
  const part = bytes.subarray(0, block + 21);
  assert.equal(crc32(part.subarray(19), crc32(part.subarray(0, 19))), bitwiseCrc(part));
});

test('names, bytes and directories read back as written', async () => {
  const big = new Uint8Array((1 << 20) * 2 + 123).map((_, i) => (i * 7) & 0xff);
  const items = [
    { path: 'media', directory: true },
    fileItem('media/title.bmp', new TextEncoder().encode('BM image')),
    fileItem('empty.dat', new Uint8Array(0)),
    fileItem('Привет/Игра.txt', new TextEncoder().encode('text\r\n')),
    fileItem('big.bin', big),
  ];
  const seen = [];
  const members = readBack(await zipOf(items, { progress: (done, total) => seen.push([done, total]) }));
  assert.deepEqual(members.map(([name, dir]) => [name, dir]), [
    ['media/', true], ['media/title.bmp', false], ['empty.dat', false], ['Привет/Игра.txt', false],
    ['big.bin', false]]);
  assert.equal(members[1][2], Buffer.from('BM image').toString('hex'));
  assert.equal(members[4][2], Buffer.from(big).toString('hex'));
  assert.equal(members[4][3], crc32(big));
  const total = 8 + 6 + big.length;
  assert.deepEqual(seen.at(-1), [total, total]);
});

test('more files than the classic count holds take the Zip64 records', async () => {
  const items = Array.from({ length: 70000 }, (_, i) => fileItem(`d/${i}.txt`, new Uint8Array([i & 0xff])));
  const zip = await zipOf(items);
  assert.ok(zip.includes(Buffer.from([0x50, 0x4b, 0x06, 0x06])));
  const members = readBack(zip);
  assert.equal(members.length, 70000);
  assert.deepEqual(members[69999], ['d/69999.txt', false, '6f', crc32(new Uint8Array([0x6f]))]);
});

test('a cancel ends the zip with an error', async () => {
  const items = [fileItem('a.bin', new Uint8Array(3 << 20))];
  let asked = 0;
  await assert.rejects(zipOf(items, { cancelled: () => ++asked > 1 }), /cancelled/);
});

test('a writer that takes the buffers it is given still gets a whole zip', async () => {
  const chunks = [];
  const items = [fileItem('a.txt', new TextEncoder().encode('abc'))];
  await writeZip(items, (chunk) => {
    chunks.push(chunk.slice());
    structuredClone(chunk, { transfer: [chunk.buffer] });
  });
  assert.deepEqual(readBack(Buffer.concat(chunks)).map(([name, , hex]) => [name, hex]), [['a.txt', '616263']]);
});
