// The service worker that streams a download, run here against Node's own MessageChannel,
// ReadableStream and Response: the page is asked for a chunk only once the reader has taken
// the one before, the bytes read are the bytes sent, and the chunks the reader is done with
// are freed rather than left to the collector.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

const source = readFileSync(new URL('../src/download_worker.js', import.meta.url), 'utf8');

/// Waits until `ready()` holds, for the messages between the worker and the page to arrive.
async function until(ready) {
  for (let waited = 0; !ready(); waited++) {
    if (waited === 5000) throw new Error('the message never came');
    await sleep(1);
  }
}

/// The worker loaded with a fake `self`, a download of `chunks` announced to it by a page
/// that answers each pull with the next chunk and then the end, and its request made. Gives
/// the response and what the page has been told.
async function download(chunks) {
  const listeners = {};
  new Function('self', source)({ addEventListener: (type, listener) => { listeners[type] = listener; } });
  const channel = new MessageChannel();
  const page = { pulls: 0, cancelled: false };
  let next = 0;
  channel.port1.onmessage = ({ data }) => {
    if (data.cancelled) page.cancelled = true;
    if (!data.pull) return;
    page.pulls++;
    if (next === chunks.length) return channel.port1.postMessage({ done: true });
    const chunk = chunks[next++].slice();
    return channel.port1.postMessage({ chunk }, [chunk.buffer]);
  };
  listeners.message({ data: { id: 'abc', name: 'Игра 1.zip', type: 'application/zip' }, ports: [channel.port2] });
  let response;
  listeners.fetch({ request: { url: 'http://127.0.0.1/download/abc' }, respondWith: (r) => { response = r; } });
  return { response, page, close: () => channel.port1.close() };
}

test('a download streams the bytes sent, asks for each chunk only when the last is taken, and frees the chunks read', async () => {
  const chunks = Array.from({ length: 8 }, (_, i) => new Uint8Array(1000 + i).fill(i + 1));
  const { response, page, close } = await download(chunks);
  try {
    assert.equal(response.headers.get('content-disposition'),
      "attachment; filename*=UTF-8''%D0%98%D0%B3%D1%80%D0%B0%201.zip");
    const reader = response.body.getReader();
    await until(() => page.pulls === 1);
    // The stream has one chunk waiting and asks for no more until it is read.
    await sleep(20);
    assert.equal(page.pulls, 1);
    const taken = [];
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      // What the reader takes is whole when it takes it, and so is the chunk before it.
      assert.deepEqual(value, chunks[taken.length]);
      if (taken.length) assert.equal(taken.at(-1).byteLength, chunks[taken.length - 1].length);
      taken.push(value);
      await until(() => page.pulls === taken.length + 1);
    }
    // The chunks older than the newest two at the last pull are freed.
    assert.deepEqual(taken.map((chunk) => chunk.byteLength),
      chunks.map((chunk, i) => (i < chunks.length - 2 ? 0 : chunk.length)));
  } finally {
    close();
  }
});

test('a download cancelled by its reader tells the page', async () => {
  const { response, page, close } = await download([new Uint8Array(10), new Uint8Array(10)]);
  try {
    const reader = response.body.getReader();
    await reader.read();
    assert.equal(page.cancelled, false);
    await reader.cancel();
    await until(() => page.cancelled);
  } finally {
    close();
  }
});
