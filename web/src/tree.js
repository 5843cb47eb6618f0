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
/// short lacks read as zeros). `readGame(offset, length)` gives a slice of the game. Returns
/// the items of writeZip: the directories in the order of `placed`, then the files in the
/// order their bytes lie in the game, so that the game is read straight on.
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
        const bytes = new Uint8Array(length);
        const have = Math.max(0, Math.min(length, present - offset));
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
