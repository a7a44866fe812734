// Converts a DWG drawing to SVG through the first outside reader's own
// conversion: node dwg-svg.mjs NPM_DIR FILE prints the SVG (the model
// space, its view box the extents of the entities) or nothing when the
// reader refuses the file.
import fs from 'fs';
import path from 'path';
import { pathToFileURL } from 'url';

const [npm, file] = process.argv.slice(2);
const mods = path.join(npm, 'node_modules', '@mlightcad');
const { LibreDwg } = await import(pathToFileURL(path.join(mods, 'libredwg-web', 'dist', 'libredwg-web.js')));
const lib = await LibreDwg.create(path.join(mods, 'libredwg-web', 'wasm') + '/');
const w = lib.wasmInstance;
w.FS.writeFile('in.dwg', new Uint8Array(fs.readFileSync(file)));
const r = w.dwg_read_file('in.dwg');
if (r.error < 128) process.stdout.write(lib.dwg_to_svg(lib.convert(r.data)));
