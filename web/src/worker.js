// Runs the WebAssembly morvik for the page, one command line at a time, each in a fresh
// instance: the game is mounted read-only at /in (read in slices as the program asks for
// them, never copied whole), an edited folder at /tree, and what the program writes goes to
// /out in memory, or for a run asked only where each file goes, to the host's tree of names
// and sizes. Standard output and error come back as bytes, as the program wrote them.
// The page runs this after Emscripten's morvik_web.js, in one script, and hands over the
// WebAssembly compiled once, so that a worker started anew fetches nothing.
'use strict';

/// Appends bytes as they come, one at a time, as Emscripten hands them over.
class ByteSink {
  constructor() { this.bytes = new Uint8Array(1024); this.length = 0; }
  push(byte) {
    if (this.length === this.bytes.length) {
      const grown = new Uint8Array(this.bytes.length * 2);
      grown.set(this.bytes);
      this.bytes = grown;
    }
    this.bytes[this.length++] = byte;
  }
  take() { return this.bytes.slice(0, this.length); }
}

// Each read of a dropped file costs a trip to the browser for its bytes, whatever their
// number: a file read straight on is read ahead, twice as far each time up to 8 MiB, and one
// read far from the last (a record between two entries' data) takes at least 64 KiB, so that
// the next few records come with it.
//
// The bytes of a read are let go as soon as the next read replaces them: a run is one long
// call into WebAssembly that makes almost no garbage on the JavaScript heap, so the
// collector, left to itself, would free what was read only long after, and the worker would
// grow with the game (by 128 MiB checking one of 1 GiB). A buffer transferred into a message
// to a closed port is freed on the spot.
function readAhead(WORKERFS) {
  const reader = new FileReaderSync();
  const drop = new MessageChannel();
  drop.port2.close();
  const release = (bytes) => drop.port1.postMessage(null, [bytes.buffer]);
  WORKERFS.stream_ops.read = (stream, buffer, offset, length, position) => {
    const node = stream.node;
    if (position >= node.size) return 0;
    let held = node.held;
    if (!held || position < held.start || position + Math.min(length, node.size - position) > held.start + held.bytes.length) {
      // Straight on: at the end of what was read, or past it by no more than that again (a
      // run of small entries, their data skipped).
      const heldEnd = held ? held.start + held.bytes.length : 0;
      const straightOn = held && position >= heldEnd && position <= heldEnd + held.bytes.length;
      const reach = Math.min(Math.max(length, straightOn ? held.bytes.length * 2 : 65536), 8 << 20);
      const end = Math.min(node.size, position + Math.max(length, reach));
      if (held) release(held.bytes);
      held = node.held = { start: position, bytes: new Uint8Array(reader.readAsArrayBuffer(node.contents.slice(position, end))) };
    }
    const from = position - held.start;
    const size = Math.min(length, held.bytes.length - from);
    buffer.set(held.bytes.subarray(from, from + size), offset);
    return size;
  };
}

// A game repacked may be near the size WebAssembly's memory can hold at all: the files the
// program makes go to the origin-private file system instead, each to one of `count` files
// opened there beforehand (a write cannot wait for one to open), and are read and written in
// place through their synchronous handles. Gives the files opened, or none where the browser
// has no such handles.
async function spillFiles(count) {
  if (!count || !self.navigator?.storage?.getDirectory) return [];
  try {
    const top = await navigator.storage.getDirectory();
    const files = [];
    for (let i = 0; i < count; i++) {
      const name = `made-${crypto.randomUUID()}`;
      const handle = await top.getFileHandle(name, { create: true });
      files.push({ name, access: await handle.createSyncAccessHandle() });
    }
    return files;
  } catch {
    return [];
  }
}

/// Files made in memory from now on take the next of `spills` at their first write, and are
/// read, written and cut short there; once none is left, they stay in memory.
function writeToSpills(FS, spills) {
  const probe = '/.probe';
  FS.writeFile(probe, '');
  const node = FS.lookupPath(probe).node;
  const fileOps = node.stream_ops;
  const { read, write } = fileOps;
  const setattr = node.node_ops.setattr;
  FS.unlink(probe);
  fileOps.write = (stream, buffer, offset, length, position) => {
    const file = stream.node;
    if (!file.spill && spills.length) {
      file.spill = spills.shift();
      if (file.usedBytes) file.spill.access.write(file.contents.subarray(0, file.usedBytes), { at: 0 });
      file.contents = null;
    }
    if (!file.spill) return write(stream, buffer, offset, length, position);
    // A write cut short is a full disk or the origin's quota spent: the program hears ENOSPC.
    let written = 0;
    try {
      written = file.spill.access.write(buffer.subarray(offset, offset + length), { at: position });
    } catch {
      written = 0;
    }
    if (written < length) throw new FS.ErrnoError(28);
    file.usedBytes = Math.max(file.usedBytes, position + length);
    file.timestamp = Date.now();
    return length;
  };
  fileOps.read = (stream, buffer, offset, length, position) => {
    const file = stream.node;
    if (!file.spill) return read(stream, buffer, offset, length, position);
    const size = Math.min(length, file.usedBytes - position);
    if (size <= 0) return 0;
    return file.spill.access.read(buffer.subarray(offset, offset + size), { at: position });
  };
  node.node_ops.setattr = (file, attr) => {
    if (attr.size === undefined || !file.spill) return setattr(file, attr);
    file.spill.access.truncate(attr.size);
    file.usedBytes = attr.size;
    const rest = { ...attr };
    delete rest.size;
    return setattr(file, rest);
  };
}

// With `namesOnly`, the run's output tree holds names and sizes alone (the host keeps it for
// a module whose placeOnly is set), and its files and directories come back as `placed`, each
// { path, directory: true } or { path, size }, every directory before what it holds.
async function run({ wasm, args, game, tree = [], namesOnly = false, take = [] }) {
  const spills = await spillFiles(take.length);
  const unused = [...spills];
  const stdout = new ByteSink();
  const stderr = new ByteSink();
  const module = await createMorvik({
    noInitialRun: true,
    placeOnly: namesOnly,
    placed: [],
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(wasm, imports).then((instance) => done(instance));
      return {};
    },
    preRun: [(m) => m.FS.init(null, (b) => stdout.push(b & 0xff), (b) => stderr.push(b & 0xff))],
  });
  const { FS, WORKERFS } = module;
  readAhead(WORKERFS);
  FS.mkdir('/in');
  if (game) FS.mount(WORKERFS, { files: [game] }, '/in');
  FS.mkdir('/tree');
  if (tree.length) FS.mount(WORKERFS, { blobs: tree.map(({ path, file }) => ({ name: path, data: file })) }, '/tree');
  FS.mkdir('/out');
  if (!namesOnly) writeToSpills(FS, unused);
  FS.chdir('/in');
  let status;
  try {
    status = module.callMain(args);
  } catch (e) {
    status = e && typeof e.status === 'number' ? e.status : 2;
  }
  const result = { status, stdout: stdout.take(), stderr: stderr.take() };
  // What the run made is the page's now, whatever modes the run gave it.
  FS.ignorePermissions = true;
  if (namesOnly) result.placed = module.placed;
  // A file in the origin-private file system is named for the page to read from there; one
  // made in memory goes into a Blob straight from there, not through a copy first.
  result.files = take.filter((path) => FS.analyzePath(path).exists).map((path) => {
    const node = FS.lookupPath(path).node;
    if (node.spill) return { path, spill: node.spill.name };
    const blob = new Blob([node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0)]);
    FS.unlink(path);
    return { path, blob };
  });
  for (const { access } of spills) access.close();
  const kept = new Set(result.files.map((file) => file.spill));
  const top = spills.length ? await navigator.storage.getDirectory() : null;
  for (const { name } of spills) if (!kept.has(name)) await top.removeEntry(name);
  return result;
}

self.onmessage = async ({ data }) => {
  try {
    self.postMessage({ id: data.id, result: await run(data) });
  } catch (e) {
    self.postMessage({ id: data.id, error: String(e && e.message || e) });
  }
};
