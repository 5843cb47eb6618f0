// Saves what the page makes as a download that streams to disk: the page hands over a port,
// and the answer to a request for /download/ID pulls the bytes through it one chunk at a
// time, so that no more than a few chunks wait in memory however large the file grows.
'use strict';

const waiting = new Map();

// The chunks come as buffers transferred from the page. Once the download has copied one, it
// is garbage, and the collector of a service worker comes round to it late: a download of
// 1 GiB in chunks of a MiB left some 150 MiB of them resident. A buffer transferred to a
// closed port is freed on the spot instead.
const drop = new MessageChannel();
drop.port2.close();
const free = (chunk) => drop.port1.postMessage(null, [chunk.buffer]);

// The stream asks for a chunk only when its queue is empty, that is when the response's
// reader has taken every chunk given so far; it takes the next only once it has copied the
// one before. So at each pull all the chunks but the newest are copied: those older than the
// newest two (one more than needed, should a reader hold one besides) are freed.
const KEPT = 2;

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('message', (event) => {
  const { id, name, type } = event.data;
  const port = event.ports[0];
  waiting.set(id, { name, type, port });
  port.postMessage({ ready: true });
});

self.addEventListener('fetch', (event) => {
  const match = new URL(event.request.url).pathname.match(/\/download\/([^/]+)$/);
  if (!match || !waiting.has(match[1])) return;
  const { name, type, port } = waiting.get(match[1]);
  waiting.delete(match[1]);
  const given = [];
  const stream = new ReadableStream({
    pull(controller) {
      while (given.length > KEPT) free(given.shift());
      return new Promise((resolve) => {
        port.onmessage = ({ data }) => {
          if (data.chunk) {
            controller.enqueue(data.chunk);
            given.push(data.chunk);
          } else if (data.error) controller.error(new Error(data.error));
          else controller.close();
          resolve();
        };
        port.postMessage({ pull: true });
      });
    },
    cancel() { port.postMessage({ cancelled: true }); },
  }, { highWaterMark: 1 });
  event.respondWith(new Response(stream, { headers: {
    'Content-Type': type,
    'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(name)}`,
  } }));
});
