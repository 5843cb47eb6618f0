// The page: a game picked or dropped is handed to the WebAssembly morvik in a worker, whose
// reports fill the page; the zip, the folder and the single files are read from the game
// itself, where the extraction's report says each file's bytes lie.
import { editedTree, extractionItems, readAhead, walkDirectory } from './tree.js';
import { writeZip } from './zip.js';

const $ = (id) => document.getElementById(id);
const text = new TextDecoder();

// Everything the worker needs is fetched once, now; a worker started again after a cancel
// is made from the same bytes.
const loaded = (async () => {
  const [glue, worker, wasm] = await Promise.all([
    fetch('morvik_web.js').then((r) => r.text()),
    fetch('worker.js').then((r) => r.text()),
    WebAssembly.compileStreaming(fetch('morvik_web.wasm')),
  ]);
  return { url: URL.createObjectURL(new Blob([glue, '\n', worker], { type: 'text/javascript' })), wasm };
})();

// Each run has a worker of its own, so that runs can go side by side; a cancel ends them all.
const running = new Set();
let cancelled = false;

/// Runs morvik with `args` (the game's name as the last one, the current directory being the
/// game's), and gives { status, stdout, stderr, out, err } and what `options` asks for besides.
async function morvik(args, options = {}) {
  const { url, wasm } = await loaded;
  const worker = new Worker(url);
  return new Promise((resolve, reject) => {
    const run = { worker, reject };
    running.add(run);
    worker.onmessage = ({ data }) => {
      running.delete(run);
      worker.terminate();
      if (data.error) reject(new Error(data.error));
      else resolve({ ...data.result, out: text.decode(data.result.stdout), err: text.decode(data.result.stderr) });
    };
    worker.postMessage({ wasm, args, game: state.game, ...options });
  });
}

function cancel() {
  cancelled = true;
  for (const run of running) {
    run.worker.terminate();
    run.reject(new Error('cancelled'));
  }
  running.clear();
}

const state = { game: null, charset: '', entries: [], shown: [], sort: { key: null, up: true }, tree: [], repacked: null };

function charsetArgs() { return state.charset ? ['--charset', state.charset] : []; }

function showError(message) {
  $('error').textContent = message;
  $('error').hidden = !message;
}

async function busy(label, work) {
  cancelled = false;
  $('busy-label').textContent = label;
  $('progress').removeAttribute('value');
  $('busy').hidden = false;
  try {
    return await work();
  } catch (e) {
    showError(e.message === 'cancelled' ? `${label.replace(/…$/, '')}: cancelled.` : e.message);
    return undefined;
  } finally {
    $('busy').hidden = true;
  }
}

// A zip of many small files reports after each: the bar follows at most every 50 ms, and at
// the end.
let progressShown = 0;
function progress(done, total) {
  const now = performance.now();
  if (done < total && now - progressShown < 50) return;
  progressShown = now;
  $('progress').max = total || 1;
  $('progress').value = done;
}

function jsonLines(out) {
  return out.split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line));
}

/// The cause of a refusal or an error, in the program's words: its standard error, or the
/// reason of its JSON refusal.
function troubleOf(result, lines = []) {
  const refusal = lines.find((line) => line.type === 'refusal');
  if (refusal) return `${state.game.name}: ${refusal.reason} (${refusal.cause})`;
  return result.err.trim();
}

async function openGame(file) {
  state.game = file;
  state.tree = [];
  $('dry-run').textContent = '';
  $('repack').disabled = true;
  await readGame();
}

async function readGame() {
  showError('');
  const name = state.game.name;
  await busy(`Reading ${name}…`, async () => {
    // The report as -L prints it (with a code page asked for, as --list does), beside the
    // listing as JSON; then the check, which reads every entry's data.
    const [listing, report] = await Promise.all([
      morvik(['--list', '--json', ...charsetArgs(), name]),
      state.charset ? morvik(['--list', ...charsetArgs(), name]) : morvik(['-L', name]),
    ]);
    const lines = jsonLines(listing.out);
    const summary = lines.find((line) => line.type === 'summary');
    if (!summary) {
      $('game-view').hidden = true;
      $('edits').hidden = true;
      $('hint').hidden = true;
      showError(troubleOf(listing, lines) || `${name} could not be read`);
      return;
    }
    showReport(report.out);
    state.entries = lines.filter((line) => line.type === 'entry');
    $('summary').textContent = `${summary.files} entries, ${summary.total_bytes} bytes; the data starts at ` +
      `${summary.data_start.toString(16).toUpperCase().padStart(8, '0')}h.`;
    const hint = summary.charset_hint;
    $('hint').hidden = !hint;
    if (hint) {
      $('hint-text').textContent = `The names look like ${hint}.`;
      $('hint-use').textContent = `Use ${hint}`;
      $('hint-use').dataset.charset = hint;
    }
    const check = await morvik(['--test', ...charsetArgs(), name]);
    // The verdict is the check's last line; each problem is shown under its entry's line.
    const checked = check.out.split('\n').filter(Boolean);
    $('verdict').textContent = checked.at(-1) || check.err.trim();
    const problems = [];
    checked.forEach((line, at) => {
      if (/^\s+\(problem: /.test(line)) problems.push(checked[at - 1], line);
    });
    $('problem-text').textContent = [check.err.trim(), ...problems].filter(Boolean).join('\n');
    $('problem-text').hidden = !$('problem-text').textContent;
    $('filter').value = '';
    $('filter-note').textContent = '';
    showEntries(state.entries);
    $('game-view').hidden = false;
    $('edits').hidden = false;
    $('preview').hidden = true;
  });
}

/// Puts the report in its block as it is; a long one in parts of a few hundred lines, each laid
/// out only when it comes near the screen (content-visibility), so that the report of a game of
/// 20,000 entries costs what a screenful of it does. A part holds its lines without the last
/// one's newline, which stands between it and the next as text of the block: parts that are
/// inline-blocks add nothing to the text, so the block's text, read or copied, is the report's
/// byte for byte. A report of one part is the block's text alone.
const REPORT_PART = 256;
function showReport(report) {
  const parts = [];
  let start = 0;
  for (;;) {
    let cut = start - 1;
    let lines = 0;
    for (let next; lines < REPORT_PART && (next = report.indexOf('\n', cut + 1)) >= 0; lines++) cut = next;
    if (!lines) break;
    const part = document.createElement('span');
    part.textContent = report.slice(start, cut);
    part.style.containIntrinsicHeight = `auto ${lines}lh`;
    parts.push(part, '\n');
    start = cut + 1;
  }
  if (start < report.length) parts.push(report.slice(start));
  if (parts.length <= 3) $('report').textContent = report;
  else $('report').replaceChildren(...parts);
}

const folderOf = (name) => (name.includes('\\') ? name.slice(0, name.lastIndexOf('\\')) : '');
const leafOf = (name) => name.slice(name.lastIndexOf('\\') + 1);

// The table of entries lays out only the rows in and near the part of it that shows, so that
// a game of tens of thousands of entries costs what a screenful does: the rows above and
// below are two spacer rows of their height, which keep the scroll bar the whole table's, and
// aria-rowcount and aria-rowindex tell a screen reader how many rows there are and where each
// one stands. A short table has all its rows.
const WHOLE = 200;
// Rows laid out beyond each edge of what shows, so that a scroll of a few lines or a Tab to
// the next button finds its row there.
const AROUND = 40;
// `pitch` is the rows' height in pixels, a guess until rows are there to measure.
const table = { entries: [], first: 0, rows: [], pitch: 36, queued: false, top: spacer(), bottom: spacer() };

function spacer() {
  const row = document.createElement('tr');
  row.className = 'spacer';
  row.setAttribute('aria-hidden', 'true');
  // A cell for each column, as a row of entries has: the phone's layout hides the third.
  for (let column = 0; column < 4; column++) row.append(document.createElement('td'));
  return row;
}

function showEntries(entries) {
  state.shown = entries;
  const { key, up } = state.sort;
  table.entries = key ? [...entries].sort((a, b) => {
    const [x, y] = key === 'size' ? [a.size, b.size]
      : key === 'folder' ? [folderOf(a.name), folderOf(b.name)] : [leafOf(a.name), leafOf(b.name)];
    return (x < y ? -1 : x > y ? 1 : 0) * (up ? 1 : -1);
  }) : entries;
  for (const th of document.querySelectorAll('#entries th[aria-sort]')) {
    th.setAttribute('aria-sort', th.firstElementChild.dataset.key === key ? (up ? 'ascending' : 'descending') : 'none');
  }
  $('entries').setAttribute('aria-rowcount', String(table.entries.length + 1));
  document.querySelector('#entries tbody').replaceChildren();
  table.rows = [];
  table.first = 0;
  $('entries-wrap').scrollTop = 0;
  // The rows that show from the top; the next frame, with the table's size known, sets them
  // right.
  const count = table.entries.length;
  placeRows(0, count <= WHOLE ? count : Math.min(count, 2 * AROUND));
  queuePlacing();
}

function entryRow(entry, at) {
  const row = document.createElement('tr');
  row.setAttribute('aria-rowindex', String(at + 2));
  for (const [value, cls] of [[leafOf(entry.name), ''], [String(entry.size), 'size'], [folderOf(entry.name), '']]) {
    const cell = document.createElement('td');
    cell.textContent = value;
    if (cls) cell.className = cls;
    else cell.title = value;
    row.append(cell);
  }
  const actions = document.createElement('td');
  const download = document.createElement('button');
  download.type = 'button';
  download.textContent = 'Download';
  download.setAttribute('aria-label', `Download ${entry.name}`);
  download.onclick = () => save(entryBlob(entry), leafOf(entry.name));
  actions.append(download);
  if (previewKind(entry.name)) {
    const look = document.createElement('button');
    look.type = 'button';
    look.textContent = 'Preview';
    look.setAttribute('aria-label', `Preview ${entry.name}`);
    look.onclick = () => preview(entry);
    actions.append(look);
  }
  row.append(actions);
  return row;
}

/// Lays out the rows of entries first to end (not included). The rows already there that stay
/// are kept as they are, so that a button keeps its focus while the table scrolls.
function placeRows(first, end) {
  const body = document.querySelector('#entries tbody');
  const last = table.first + table.rows.length;
  const from = Math.max(first, table.first);
  const to = Math.min(end, last);
  if (from < to) {
    for (const row of table.rows.slice(0, from - table.first)) row.remove();
    for (const row of table.rows.slice(to - table.first)) row.remove();
    table.rows = table.rows.slice(from - table.first, to - table.first);
  } else {
    for (const row of table.rows) row.remove();
    table.rows = [];
  }
  const made = (start, stop) => table.entries.slice(start, stop).map((entry, at) => entryRow(entry, start + at));
  const above = made(first, table.rows.length ? from : end);
  const below = table.rows.length ? made(to, end) : [];
  if (table.rows.length) {
    table.rows[0].before(...above);
    table.rows.at(-1).after(...below);
  } else {
    body.append(...above);
  }
  table.rows = [...above, ...table.rows, ...below];
  table.first = first;
  const { pitch } = table;
  for (const [row, rows, put] of [[table.top, first, () => body.prepend(table.top)],
    [table.bottom, table.entries.length - end, () => body.append(table.bottom)]]) {
    row.style.height = `${rows * pitch}px`;
    if (rows) put();
    else row.remove();
  }
}

function queuePlacing() {
  if (table.queued) return;
  table.queued = true;
  requestAnimationFrame(() => {
    table.queued = false;
    placeVisibleRows();
  });
}

/// Lays out the rows that show in the table's box as it is scrolled now, and those around
/// them.
function placeVisibleRows() {
  const count = table.entries.length;
  if (count <= WHOLE) return;
  const wrap = $('entries-wrap');
  if (!wrap.clientHeight) return;
  // The rows are all of one height, which the spacers are made of: measured on the rows there.
  const placed = table.pitch;
  if (table.rows.length > 1) {
    const pitch = (table.rows.at(-1).getBoundingClientRect().top - table.rows[0].getBoundingClientRect().top) /
      (table.rows.length - 1);
    if (pitch > 0) table.pitch = pitch;
  }
  const { pitch } = table;
  const body = document.querySelector('#entries tbody');
  const start = body.getBoundingClientRect().top - wrap.getBoundingClientRect().top + wrap.scrollTop;
  const top = wrap.scrollTop - start;
  const first = Math.min(count, Math.max(0, Math.floor(top / pitch) - AROUND));
  const end = Math.min(count, Math.max(first, Math.ceil((top + wrap.clientHeight) / pitch) + AROUND));
  if (first !== table.first || end !== table.first + table.rows.length || pitch !== placed) placeRows(first, end);
}

/// An entry's bytes as the extraction writes them: what the game holds of them, then zeros
/// for what an entry cut short lacks.
function entryBlob(entry) {
  const present = entry.size - (entry.missing || 0);
  const parts = [state.game.slice(entry.offset, entry.offset + present)];
  if (entry.missing) parts.push(new Uint8Array(entry.missing));
  return new Blob(parts);
}

function previewKind(name) {
  const extension = name.toLowerCase().split('.').pop();
  if (['bmp', 'png', 'jpg', 'jpeg'].includes(extension)) return 'image';
  if (['txt', 'dba', 'ini'].includes(extension)) return 'text';
  if (['wav', 'ogg', 'mp3'].includes(extension)) return 'audio';
  return null;
}

const mimeOf = { bmp: 'image/bmp', png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg',
  wav: 'audio/wav', ogg: 'audio/ogg', mp3: 'audio/mpeg' };

async function preview(entry) {
  const kind = previewKind(entry.name);
  const extension = entry.name.toLowerCase().split('.').pop();
  const blob = new Blob([entryBlob(entry)], { type: mimeOf[extension] || 'text/plain' });
  const body = $('preview-body');
  let shown;
  if (kind === 'text') {
    shown = document.createElement('pre');
    // Text files of these games are in the code page of their time; Windows-1252 reads most.
    shown.textContent = new TextDecoder('windows-1252').decode(await blob.arrayBuffer());
  } else {
    shown = document.createElement(kind === 'image' ? 'img' : 'audio');
    shown.src = URL.createObjectURL(blob);
    if (kind === 'image') shown.alt = entry.name;
    else shown.controls = true;
  }
  shown.setAttribute('aria-label', `Preview of ${entry.name}`);
  body.replaceChildren(shown);
  $('preview-heading').textContent = `Preview: ${entry.name}`;
  $('preview').hidden = false;
}

function save(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

const baseName = (name) => name.replace(/\.[^.]*$/, '') || name;

/// The files and directories that --output-dir would write, with where their bytes lie.
async function extractionPlan() {
  // The run keeps names and sizes alone and reads no entry's data: the files are read from
  // the game.
  const result = await morvik(['--json', '--output-dir', '/out', ...charsetArgs(), state.game.name],
    { namesOnly: true });
  const lines = jsonLines(result.out);
  if (result.status === 2) throw new Error(troubleOf(result, lines));
  const readGame = readAhead(state.game.size,
    async (start, end) => new Uint8Array(await state.game.slice(start, end).arrayBuffer()));
  return extractionItems(result.placed, lines, readGame);
}

async function downloadAll() {
  await busy('Zipping…', async () => {
    const items = await extractionPlan();
    const out = await downloadStream(`${baseName(state.game.name)}.zip`, 'application/zip');
    try {
      await writeZip(items, (chunk) => out.write(chunk), { progress, cancelled: () => cancelled });
      await out.close();
    } catch (e) {
      out.abort(e);
      throw e;
    }
  });
}

// Downloads stream through a service worker where one can run (see download_worker.js): the
// bytes go to disk as they are made.
const downloader = 'serviceWorker' in navigator
  ? navigator.serviceWorker.register('download_worker.js')
    .then(() => navigator.serviceWorker.ready).then((registration) => registration.active, () => null)
  : Promise.resolve(null);

/// A download of `name` written in chunks: { write(bytes), close(), abort(error) }, each
/// write awaited before the next. Without a service worker the chunks gather in a Blob, which
/// the browser keeps on disk as it grows, and are saved at the close.
async function downloadStream(name, type) {
  const worker = await downloader;
  if (!worker) {
    const parts = [];
    return {
      write: (chunk) => { parts.push(chunk); },
      close: () => save(new Blob(parts, { type }), name),
      abort: () => {},
    };
  }
  const channel = new MessageChannel();
  const port = channel.port1;
  const pulls = [];
  let credit = 0;
  let stopped = false;
  let ready;
  const isReady = new Promise((resolve) => { ready = resolve; });
  port.onmessage = ({ data }) => {
    if (data.ready) ready();
    if (data.cancelled) stopped = true;
    if (data.pull || data.cancelled) {
      const waiting = pulls.shift();
      if (waiting) waiting();
      else credit++;
    }
  };
  const pulled = () => (credit > 0 ? (credit--, Promise.resolve()) : new Promise((resolve) => pulls.push(resolve)));
  const id = crypto.randomUUID();
  worker.postMessage({ id, name, type }, [channel.port2]);
  await isReady;
  const frame = document.createElement('iframe');
  frame.hidden = true;
  frame.src = `download/${id}`;
  document.body.append(frame);
  setTimeout(() => frame.remove(), 60000);
  // Small chunks gather into one of 1 MiB before they go, for one trip each.
  const STAGE = 1 << 20;
  let stage = new Uint8Array(STAGE);
  let staged = 0;
  const send = async (bytes) => {
    await pulled();
    if (stopped) throw new Error('cancelled');
    const own = bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
    port.postMessage({ chunk: own }, [own.buffer]);
  };
  const flush = async () => {
    if (!staged) return;
    const full = stage.subarray(0, staged);
    stage = new Uint8Array(STAGE);
    staged = 0;
    await send(full);
  };
  return {
    async write(chunk) {
      if (staged + chunk.length > STAGE) await flush();
      if (chunk.length >= STAGE) return send(chunk);
      stage.set(chunk, staged);
      staged += chunk.length;
    },
    async close() {
      await flush();
      await pulled();
      port.postMessage({ done: true });
    },
    abort(error) { port.postMessage({ error: String(error && error.message || error) }); },
  };
}

async function extractToFolder() {
  let top;
  try {
    top = await window.showDirectoryPicker({ mode: 'readwrite' });
  } catch {
    return;
  }
  await busy('Extracting…', async () => {
    const items = await extractionPlan();
    const total = items.reduce((sum, item) => sum + (item.size || 0), 0);
    let done = 0;
    const dirs = new Map([['', top]]);
    const dirOf = async (path) => {
      if (dirs.has(path)) return dirs.get(path);
      const cut = path.lastIndexOf('/');
      const parent = await dirOf(cut < 0 ? '' : path.slice(0, cut));
      const handle = await parent.getDirectoryHandle(path.slice(cut + 1), { create: true });
      dirs.set(path, handle);
      return handle;
    };
    for (const item of items) {
      if (item.directory) { await dirOf(item.path); continue; }
      const cut = item.path.lastIndexOf('/');
      const dir = await dirOf(cut < 0 ? '' : item.path.slice(0, cut));
      const file = await dir.getFileHandle(item.path.slice(cut + 1), { create: true });
      const out = await file.createWritable();
      for (let at = 0; at < item.size; at += 1 << 20) {
        if (cancelled) { await out.abort(); throw new Error('cancelled'); }
        const slice = await item.read(at, Math.min(1 << 20, item.size - at));
        await out.write(slice);
        done += slice.length;
        progress(done, total);
      }
      await out.close();
    }
  });
}

function repackArgs(dryRun) {
  const args = ['--repack', '/tree', '--output', `/out/${state.game.name}`];
  for (const pattern of $('remove').value.split(/\s+/).filter(Boolean)) args.push('--remove', pattern);
  if ($('prune').checked) args.push('--prune');
  if ($('force').checked) args.push('--force');
  if (dryRun) args.push('--dry-run');
  return [...args, ...charsetArgs(), state.game.name];
}

async function dryRun() {
  if (!state.tree.length) return;
  await busy('Planning the repack…', async () => {
    const result = await morvik(repackArgs(true), { tree: state.tree });
    $('dry-run').textContent = result.err + result.out;
    $('repack').disabled = result.status === 2;
  });
}

/// Removes from the origin-private file system what repacks left there (a run cancelled, a
/// page closed before), but the last new game, which may still be downloading.
async function sweepRepacked() {
  if (!navigator.storage?.getDirectory) return;
  const top = await navigator.storage.getDirectory();
  for await (const name of top.keys()) {
    if (name.startsWith('made-') && name !== state.repacked) await top.removeEntry(name).catch(() => {});
  }
}

async function repack() {
  await busy('Repacking…', async () => {
    await sweepRepacked();
    const path = `/out/${state.game.name}`;
    const result = await morvik(repackArgs(false), { tree: state.tree, take: [path] });
    $('dry-run').textContent = result.err + result.out;
    if (result.status === 2 || !result.files.length) throw new Error(result.err.trim() || 'nothing was written');
    const [made] = result.files;
    if (!made.spill) return save(made.blob, state.game.name);
    // Read from disk as it downloads; the one before it goes now, its download long done.
    const top = await navigator.storage.getDirectory();
    if (state.repacked && state.repacked !== made.spill) await top.removeEntry(state.repacked).catch(() => {});
    state.repacked = made.spill;
    return save(await (await top.getFileHandle(made.spill)).getFile(), state.game.name);
  });
}

let filterTimer = null;
let filterTurn = 0;
async function filter() {
  // A pattern typed meanwhile makes this one's answer stale.
  const turn = ++filterTurn;
  const pattern = $('filter').value.trim();
  if (!pattern) {
    $('filter-note').textContent = '';
    return showEntries(state.entries);
  }
  const result = await morvik(['--list', '--json', '--include', pattern, ...charsetArgs(), state.game.name]);
  if (turn !== filterTurn) return undefined;
  const entries = jsonLines(result.out).filter((line) => line.type === 'entry');
  $('filter-note').textContent = entries.length ? `${entries.length} of ${state.entries.length} entries` : result.err.trim();
  showEntries(entries);
}

$('game').addEventListener('change', () => $('game').files[0] && openGame($('game').files[0]));
$('charset').addEventListener('change', () => { state.charset = $('charset').value; if (state.game) readGame(); });
$('hint-use').addEventListener('click', () => {
  $('charset').value = $('hint-use').dataset.charset;
  state.charset = $('charset').value;
  readGame();
});
$('cancel').addEventListener('click', cancel);
$('download-all').addEventListener('click', downloadAll);
$('extract-folder').addEventListener('click', extractToFolder);
$('extract-folder').hidden = !('showDirectoryPicker' in window);
$('edited').addEventListener('change', () => { state.tree = editedTree($('edited').files); dryRun(); });
for (const id of ['remove', 'prune', 'force']) $(id).addEventListener('change', dryRun);
$('repack').addEventListener('click', repack);
$('filter').addEventListener('input', () => { clearTimeout(filterTimer); filterTimer = setTimeout(filter, 200); });
$('entries-wrap').addEventListener('scroll', queuePlacing, { passive: true });
new ResizeObserver(queuePlacing).observe($('entries-wrap'));
for (const button of document.querySelectorAll('#entries th button')) {
  button.addEventListener('click', () => {
    const key = button.dataset.key;
    state.sort = { key, up: state.sort.key === key ? !state.sort.up : true };
    showEntries(state.shown);
  });
}

// A game dropped anywhere on the page opens as one picked.
window.addEventListener('dragover', (event) => { event.preventDefault(); $('drop').classList.add('dragging'); });
window.addEventListener('dragleave', () => $('drop').classList.remove('dragging'));
window.addEventListener('drop', (event) => {
  event.preventDefault();
  $('drop').classList.remove('dragging');
  const file = event.dataTransfer.files[0];
  if (file) openGame(file);
});
