#!/usr/bin/env node
// morvik, the WebAssembly build, on Node's own files: the same command line, output and exit
// status as the native program.
'use strict';
require('../lib/morvik.js');
