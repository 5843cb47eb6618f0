// Saves what the page makes as a download that streams to disk: the page hands over a port,
// and the answer to a request for /download/ID pulls the bytes through it one chunk at a
// time, so that no more than a chunk waits in memory however large the file grows.
'use strict';

const waiting = new Map();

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
  const stream = new ReadableStream({
    pull(controller) {
      return new Promise((resolve) => {
        port.onmessage = ({ data }) => {
          if (data.chunk) controller.enqueue(data.chunk);
          else if (data.error) controller.error(new Error(data.error));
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
