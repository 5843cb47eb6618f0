// The trees the page deals in: an edited folder picked by the user, as the paths below its
// top; and an extraction, as the files and directories it makes with where each file's bytes
// lie in the game.

/// The files of a folder picked with <input webkitdirectory> (each with webkitRelativePath
/// "top/a/b.txt") or gathered by walking a directory handle (each given as { path, file }),
/// as { path, file } below the folder's top, "/" between the parts.
export function editedTree(picked) {
  const items = [...picked].map((item) =>
    item.file ? item : { path: item.webkitRelativePath || item.name, file: item });
  const tops = new Set(items.map(({ path }) => path.split('/')[0]));
  const strip = tops.size === 1 && items.every(({ path }) => path.includes('/'));
  return items
    .map(({ path, file }) => ({ path: strip ? path.slice(path.indexOf('/') + 1) : path, file }))
    .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

/// Walks a directory handle of the File System Access API: every file below it, as
/// { path, file }, "/" between the parts.
export async function walkDirectory(handle, prefix = '') {
  const found = [];
  for await (const [name, child] of handle.entries()) {
    if (child.kind === 'directory') found.push(...await walkDirectory(child, prefix + name + '/'));
    else found.push({ path: prefix + name, file: await child.getFile() });
  }
  return found;
}

/// What an extraction made, for a zip or a folder: `placed` lists the files and directories
/// that it left below its output directory ({ path, directory } or { path, size }), and
/// `lines` its JSON report, whose written entries tell where each file's bytes lie in the
/// game (a later entry of a name takes the place of an earlier one; bytes that an entry cut
/// short lacks read as zeros). `readGame(offset, length)` gives a slice of the game, which an
/// item's read gives on as it is where the entry holds all of it. Returns the items of
/// writeZip: the directories in the order of `placed`, then the files in the order their
/// bytes lie in the game, so that the game is read straight on.
export function extractionItems(placed, lines, readGame) {
  const source = new Map();
  for (const line of lines) {
    if (line.type === 'entry' && line.written && line.path !== undefined) {
      source.set(line.path.replaceAll('\\', '/'), line);
    }
  }
  const items = placed.map((item) => {
    if (item.directory) return item;
    const entry = source.get(item.path);
    if (!entry) throw new Error(`no entry was written to ${item.path}`);
    const present = entry.size - (entry.missing || 0);
    return {
      path: item.path,
      size: entry.size,
      async read(offset, length) {
        const have = Math.max(0, Math.min(length, present - offset));
        if (have === length) return readGame(entry.offset + offset, length);
        const bytes = new Uint8Array(length);
        if (have > 0) bytes.set(await readGame(entry.offset + offset, have));
        return bytes;
      },
      offset: entry.offset,
    };
  });
  const directories = items.filter((item) => item.directory);
  const files = items.filter((item) => !item.directory).sort((a, b) => a.offset - b.offset);
  return [...directories, ...files];
}

/// Reads a file straight on, from start to end, given `readRange(start, end)` that resolves to
/// a Uint8Array of its own holding those bytes, and `size` the file's length. Gives
/// `read(offset, length)`, whose Uint8Array holds until the next read.
///
/// Small reads come from a window of `windowSize` bytes (files of a few KiB lie one after the
/// other: one read a window, not one a file); a read of `ownSize` bytes or more is a buffer of
/// its own, that a consumer may keep or transfer. Meanwhile the window that follows is read
/// ahead, so that the file is read while the last window's bytes are used. A window that was
/// read for small reads is let go as soon as the next replaces it (a buffer transferred to a
/// closed port is freed on the spot), rather than when the collector comes round to it; one
/// handed out whole is the consumer's.
export function readAhead(size, readRange, { windowSize = 4 << 20, ownSize = 1 << 20 } = {}) {
  const drop = new MessageChannel();
  drop.port2.close();
  const none = { start: 0, bytes: new Uint8Array(0), lent: true };
  let current = none;
  let ahead = null;
  const range = (start, length, own) => {
    const end = Math.min(size, start + length);
    return { start, end, bytes: readRange(start, end), own };
  };
  return async (offset, length) => {
    const { start, bytes } = current;
    if (offset >= start && offset + length <= start + bytes.length) {
      return bytes.subarray(offset - start, offset - start + length);
    }
    if (!current.lent) drop.port1.postMessage(null, [bytes.buffer]);
    current = none;
    const own = length >= ownSize;
    let next = ahead;
    const holds = next && offset >= next.start && offset + length <= next.end;
    if (!holds || (own && !(next.own && next.start === offset))) {
      // What was read ahead is of no use.
      next?.bytes.then((unused) => drop.port1.postMessage(null, [unused.buffer]), () => {});
      next = range(offset, own ? length : Math.max(length, windowSize), own);
    }
    ahead = next.end < size ? range(next.end, next.end - next.start, next.own) : null;
    const got = await next.bytes;
    const at = offset - next.start;
    current = { start: next.start, bytes: got, lent: at === 0 && length === got.length };
    return got.subarray(at, at + length);
  };
}
