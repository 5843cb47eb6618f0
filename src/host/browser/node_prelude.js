// Node's fetch takes no file paths: the WebAssembly beside this script is read from disk.
Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'morvik.wasm'));
