// A .zip written as a stream: each file's bytes are stored as they are (the games' files are
// mostly compressed already), read one slice at a time, so that memory holds one slice
// whatever the sizes. A file's CRC is known only after its bytes, so it follows them in a
// data descriptor. Where an offset, the count of files or the directory's size outgrow the
// classic fields, the Zip64 records carry them.

const SLICE = 1 << 20;
const CHUNK = 1 << 20;
const MAX16 = 0xffff;
const MAX32 = 0xffffffff;

// The CRC-32 of the files runs as a small WebAssembly function, at over twice the speed of
// the same loop in JavaScript (which took half the zip's time of a large file). Slicing by 16:
// table k gives the CRC of a byte followed by k zero bytes, so that sixteen bytes are folded
// in at each step. The tables lie at the start of its memory, then the bytes to fold in, a
// block at a time.
const TABLES = 16 * 256 * 4;
const BLOCK = 1 << 20;

function crcTables() {
  const tables = Array.from({ length: 16 }, () => new Uint32Array(256));
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    tables[0][n] = c >>> 0;
  }
  for (let n = 0; n < 256; n++) {
    for (let k = 1; k < 16; k++) tables[k][n] = (tables[k - 1][n] >>> 8) ^ tables[0][tables[k - 1][n] & 0xff];
  }
  return tables;
}

// The encodings of the module's numbers: unsigned and signed LEB128.
const leb = (n) => {
  const out = [];
  do {
    const low = n & 0x7f;
    n >>>= 7;
    out.push(n ? low | 0x80 : low);
  } while (n);
  return out;
};
const sleb = (n) => {
  const out = [];
  for (;;) {
    const low = n & 0x7f;
    n >>= 7;
    if ((n === 0 && !(low & 0x40)) || (n === -1 && low & 0x40)) return [...out, low];
    out.push(low | 0x80);
  }
};
const section = (id, bytes) => [id, ...leb(bytes.length), ...bytes];
const name = (text) => [text.length, ...new TextEncoder().encode(text)];

/// The module's binary. Its one function, crc(c, n), gives the CRC-32 `c` continued over the
/// `n` bytes at TABLES in its memory, which it exports.
function crcModule() {
  const I32 = 0x7f;
  const [block, loop, br, brIf, end] = [[0x02, 0x40], [0x03, 0x40], 0x0c, 0x0d, 0x0b];
  const get = (i) => [0x20, i];
  const set = (i) => [0x21, i];
  const i32 = (n) => [0x41, ...sleb(n)];
  const load = (offset) => [0x28, 2, ...leb(offset)];
  const [load8, add, sub, and, xor, shl, shrU, ltU, geU] =
    [[0x2d, 0, 0], 0x6a, 0x6b, 0x71, 0x73, 0x74, 0x76, 0x49, 0x4f];
  // Locals: the CRC, the count, the address, the end, then the four words of a step.
  const [c, n, p, stop] = [0, 1, 2, 3];
  // The entry of table k for byte `shift / 8` of the word in local `w`.
  const term = (w, shift, k) => [...get(w), ...(shift ? [...i32(shift), shrU] : []),
    ...(shift < 24 ? [...i32(0xff), and] : []), ...i32(2), shl, ...load(k * 1024)];
  const step = [];
  for (let byte = 0; byte < 16; byte++) {
    step.push(...term(4 + (byte >> 2), (byte & 3) * 8, 15 - byte));
    if (byte) step.push(xor);
  }
  const code = [
    ...get(c), ...i32(-1), xor, ...set(c),
    ...i32(TABLES), ...set(p),
    ...get(n), ...i32(TABLES), add, ...set(stop),
    // Sixteen bytes at a time while sixteen are left (the words load little-endian).
    ...block, ...loop,
    ...get(stop), ...get(p), sub, ...i32(16), ltU, brIf, 1,
    ...get(p), ...load(0), ...get(c), xor, ...set(4),
    ...get(p), ...load(4), ...set(5),
    ...get(p), ...load(8), ...set(6),
    ...get(p), ...load(12), ...set(7),
    ...step, ...set(c),
    ...get(p), ...i32(16), add, ...set(p),
    br, 0, end, end,
    // Then a byte at a time.
    ...block, ...loop,
    ...get(p), ...get(stop), geU, brIf, 1,
    ...get(c), ...get(p), ...load8, xor, ...i32(0xff), and, ...i32(2), shl, ...load(0),
    ...get(c), ...i32(8), shrU, xor, ...set(c),
    ...get(p), ...i32(1), add, ...set(p),
    br, 0, end, end,
    ...get(c), ...i32(-1), xor, end,
  ];
  const body = [1, 6, I32, ...code];
  const pages = Math.ceil((TABLES + BLOCK) / 65536);
  return new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    ...section(1, [1, 0x60, 2, I32, I32, 1, I32]),
    ...section(3, [1, 0]),
    ...section(5, [1, 0, ...leb(pages)]),
    ...section(7, [2, ...name('memory'), 2, 0, ...name('crc'), 0, 0]),
    ...section(10, [1, ...leb(body.length), ...body]),
  ]);
}

const crcRun = (() => {
  const { exports } = new WebAssembly.Instance(new WebAssembly.Module(crcModule()));
  const view = new DataView(exports.memory.buffer);
  crcTables().forEach((table, k) => table.forEach((entry, n) => view.setUint32((k * 256 + n) * 4, entry, true)));
  return { crc: exports.crc, data: new Uint8Array(exports.memory.buffer, TABLES, BLOCK) };
})();

/// The CRC-32 of `bytes`, continued from `crc` (0 to start).
export function crc32(bytes, crc = 0) {
  let c = crc;
  for (let at = 0; at < bytes.length; at += BLOCK) {
    const part = bytes.subarray(at, at + BLOCK);
    crcRun.data.set(part);
    c = crcRun.crc(c, part.length);
  }
  return c >>> 0;
}

class Record {
  constructor(size) {
    this.bytes = new Uint8Array(size);
    this.view = new DataView(this.bytes.buffer);
    this.at = 0;
  }
  u16(v) { this.view.setUint16(this.at, v, true); this.at += 2; return this; }
  u32(v) { this.view.setUint32(this.at, v >>> 0, true); this.at += 4; return this; }
  u64(v) { this.view.setBigUint64(this.at, BigInt(v), true); this.at += 8; return this; }
  raw(b) { this.bytes.set(b, this.at); this.at += b.length; return this; }
  get written() { return this.bytes.subarray(0, this.at); }
}

// A zip of many small files is mostly records of a few dozen bytes and files of a few KiB:
// they are copied into chunks of 1 MiB, each a buffer of its own that the writer may keep,
// so that the writer is called once a MiB rather than three times a file. A slice of a MiB
// or more goes to the writer as it is where it is a whole buffer, else as a copy: a slice
// may be a view of a window that the reader lets go at the next read.
class Chunks {
  constructor(write) {
    this.write = write;
    this.offset = 0;
    this.scratch = new Record(1024);
    this.fresh();
  }
  fresh() {
    this.bytes = new Uint8Array(CHUNK);
    this.at = 0;
  }
  /// A record of at most `size` bytes to fill and then put().
  record(size) {
    if (size > this.scratch.bytes.length) return new Record(size);
    this.scratch.at = 0;
    return this.scratch;
  }
  async put(bytes) {
    if (bytes.length >= CHUNK) {
      await this.flush();
      // The writer may take the bytes' buffer, so their length is read first.
      const length = bytes.length;
      await this.write(bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice());
      this.offset += length;
      return;
    }
    let from = 0;
    while (from < bytes.length) {
      const size = Math.min(bytes.length - from, CHUNK - this.at);
      this.bytes.set(bytes.subarray(from, from + size), this.at);
      this.at += size;
      from += size;
      if (this.at === CHUNK) await this.flush();
    }
    this.offset += bytes.length;
  }
  async flush() {
    if (!this.at) return;
    const full = this.at === CHUNK ? this.bytes : this.bytes.subarray(0, this.at);
    this.fresh();
    await this.write(full);
  }
}

// 1980-01-01 00:00, the earliest time the format holds: the same tree gives the same zip.
const DOS_TIME = 0;
const DOS_DATE = (0 << 9) | (1 << 5) | 1;
const UTF8_NAMES = 1 << 11;
const DESCRIPTOR = 1 << 3;

/// Writes a zip of `items` to `write` (called with each chunk of bytes in turn, and awaited).
/// Each item is { path, directory: true } or { path, size, read(offset, length) } whose read
/// gives a Uint8Array of that slice, good until the next read (zeros past what the source
/// holds are the caller's to give); paths use "/" and are written as UTF-8.
/// `progress(done, total)` follows the bytes of the files; `cancelled()` is asked between
/// slices, and ends the zip with an Error when true.
export async function writeZip(items, write, { progress = () => {}, cancelled = () => false } = {}) {
  const encoder = new TextEncoder();
  const total = items.reduce((sum, item) => sum + (item.directory ? 0 : item.size), 0);
  const central = [];
  const out = new Chunks(write);
  let done = 0;

  for (const item of items) {
    const name = encoder.encode(item.directory ? item.path.replace(/\/?$/, '/') : item.path);
    const start = out.offset;
    const flags = UTF8_NAMES | (item.directory ? 0 : DESCRIPTOR);
    await out.put(out.record(30 + name.length)
      .u32(0x04034b50).u16(20).u16(flags).u16(0).u16(DOS_TIME).u16(DOS_DATE)
      .u32(0).u32(0).u32(0).u16(name.length).u16(0).raw(name).written);
    let crc = 0;
    const size = item.directory ? 0 : item.size;
    for (let at = 0; at < size; at += SLICE) {
      if (cancelled()) throw new Error('cancelled');
      const slice = await item.read(at, Math.min(SLICE, size - at));
      crc = crc32(slice, crc);
      done += slice.length;
      await out.put(slice);
      progress(done, total);
    }
    if (!item.directory) {
      await out.put(out.record(16).u32(0x08074b50).u32(crc).u32(size).u32(size).written);
    }
    central.push({ name, flags, crc, size, start, directory: !!item.directory });
  }

  const directoryStart = out.offset;
  for (const entry of central) {
    const far = entry.start > MAX32;
    const extra = far ? new Record(12).u16(1).u16(8).u64(entry.start).bytes : new Uint8Array(0);
    await out.put(out.record(46 + entry.name.length + extra.length)
      .u32(0x02014b50).u16(far ? 45 : 20).u16(far ? 45 : 20).u16(entry.flags).u16(0)
      .u16(DOS_TIME).u16(DOS_DATE).u32(entry.crc).u32(entry.size).u32(entry.size)
      .u16(entry.name.length).u16(extra.length).u16(0).u16(0).u16(0)
      .u32(entry.directory ? 0x10 : 0).u32(far ? MAX32 : entry.start)
      .raw(entry.name).raw(extra).written);
  }
  const directorySize = out.offset - directoryStart;
  const count = central.length;
  if (count >= MAX16 || directoryStart >= MAX32 || directorySize >= MAX32) {
    const zip64End = out.offset;
    await out.put(out.record(56).u32(0x06064b50).u64(44).u16(45).u16(45).u32(0).u32(0)
      .u64(count).u64(count).u64(directorySize).u64(directoryStart).written);
    await out.put(out.record(20).u32(0x07064b50).u32(0).u64(zip64End).u32(1).written);
  }
  await out.put(out.record(22).u32(0x06054b50).u16(0).u16(0)
    .u16(Math.min(count, MAX16)).u16(Math.min(count, MAX16))
    .u32(Math.min(directorySize, MAX32)).u32(Math.min(directoryStart, MAX32)).u16(0).written);
  await out.flush();
  return out.offset;
}
