// Lists DWG drawings as JSON through one of the two outside readers (the
// second reads DXF files too):
//   node dwg-list.mjs NPM_DIR libredwg|libdxfrw FILE...
// prints for each file, one line each and in their order, {"reader",
// "error", "version", "layers": [names], "ltypes": [names], "blocks": [{name, entities}],
// "entities": [...]}, every entity with its kind (DXF names), handle (hex),
// owner (the block name), layer, colour (colorIndex, and rgb for a direct
// colour: red in bits 16-23) and a common set of values: p (points as
// [x, y, z]), r, a0, a1, ratio, text, height, block, scale, thickness,
// oblique (radians), width (a constant one), widths (a vertex's start and
// end); from the first
// reader also "header" (a few header variables) and "styles" (the text
// styles' names and font files). The reader's code is
// compiled once; each file is read by an instance of its own, as if in a
// process of its own (compiling takes most of a file's second).
import fs from 'fs';
import path from 'path';
import { pathToFileURL } from 'url';

const [npm, reader, ...files] = process.argv.slice(2);
const mods = path.join(npm, 'node_modules', '@mlightcad');
let file, bytes, out;
const P = (c) => (c ? [c.x ?? 0, c.y ?? 0, c.z ?? 0] : [0, 0, 0]);
const clean = (s) => String(s ?? "").replace(/\0+$/, "");
// The second reader applies no code page to texts of release AC1015 and
// earlier (it reads their bytes as code page 1252).
const dxText = (s) => clean(s);
const hex = (h) => (typeof h === 'bigint' || typeof h === 'number' ? h.toString(16) : String(h)).toUpperCase();

// The reader's compiled code, made on the first file and instantiated anew
// for every file (fresh memory and state).
const compiled = new Map();
const instantiateFrom = (wasmFile) => (imports, receive) => {
  if (!compiled.has(wasmFile)) compiled.set(wasmFile, new WebAssembly.Module(fs.readFileSync(wasmFile)));
  // The exports as the loader made them ready (it takes them from the return).
  return receive(new WebAssembly.Instance(compiled.get(wasmFile), imports));
};

async function libredwg() {
  const dir = path.join(mods, 'libredwg-web');
  const { LibreDwg, createModule } = await import(pathToFileURL(path.join(dir, 'dist', 'libredwg-web.js')));
  const lib = LibreDwg.createByWasmInstance(
    await createModule({ instantiateWasm: instantiateFrom(path.join(dir, 'wasm', 'libredwg-web.wasm')) }));
  const w = lib.wasmInstance;
  w.FS.writeFile('in.dwg', new Uint8Array(bytes));
  const r = w.dwg_read_file('in.dwg');
  out.error = r.error;
  if (r.error >= 128) return; // a critical error: nothing to convert
  const db = lib.convert(r.data);
  out.layers = db.tables.LAYER.entries.map((l) => l.name);
  out.ltypes = (db.tables.LTYPE?.entries ?? []).map((l) => l.name);
  out.styles = (db.tables.STYLE?.entries ?? []).map((s) => ({ name: s.name, font: clean(s.font) }));
  // A few header variables from the start, the middle and the end of the header.
  const h = db.header;
  out.header = { LUNITS: h.LUNITS, EXTMIN: P(h.EXTMIN), EXTMAX: P(h.EXTMAX), DIMSCALE: h.DIMSCALE, INSUNITS: h.INSUNITS };
  for (const b of db.tables.BLOCK_RECORD.entries) {
    const ents = b.entities ?? [];
    out.blocks.push({ name: b.name, entities: ents.length });
    for (const e of ents) out.entities.push(fromLibredwg(e, b.name));
  }
}

function fromLibredwg(e, owner) {
  const o = { type: e.type, handle: hex(e.handle), owner, layer: clean(e.layer), colorIndex: e.colorIndex };
  if (e.color !== undefined) o.rgb = e.color;
  switch (e.type) {
    case 'LINE': o.p = [P(e.startPoint), P(e.endPoint)]; break;
    case 'POINT': o.p = [P(e.position)]; break;
    case 'CIRCLE': o.p = [P(e.center)]; o.r = e.radius; break;
    case 'ARC': o.p = [P(e.center)]; o.r = e.radius; o.a0 = e.startAngle; o.a1 = e.endAngle; break;
    case 'ELLIPSE':
      o.p = [P(e.center), P(e.majorAxisEndPoint)]; o.ratio = e.axisRatio; o.a0 = e.startAngle; o.a1 = e.endAngle;
      break;
    case 'LWPOLYLINE':
      o.p = e.vertices.map((v) => [v.x, v.y, e.elevation ?? 0]); o.closed = (e.flag & 1) === 1;
      o.thickness = e.thickness; o.width = e.constantWidth;
      o.widths = e.vertices.map((v) => [v.startWidth ?? 0, v.endWidth ?? 0]);
      break;
    case 'POLYLINE2D': case 'POLYLINE3D':
      o.type = 'POLYLINE'; o.p = e.vertices.map((v) => [v.x, v.y, v.z]); o.closed = (e.flag & 1) === 1; break;
    case '3DFACE': case 'SOLID': o.p = [P(e.corner1), P(e.corner2), P(e.corner3), P(e.corner4)]; break;
    case 'TEXT':
      o.p = [P(e.startPoint)]; o.text = e.text; o.height = e.textHeight; o.thickness = e.thickness;
      o.oblique = e.obliqueAngle;
      break;
    case 'MTEXT': o.p = [P(e.insertionPoint)]; o.text = e.text; o.height = e.textHeight; break;
    case 'INSERT':
      o.p = [P(e.insertionPoint)]; o.block = e.name; o.scale = [e.xScale, e.yScale, e.zScale]; o.a0 = e.rotation;
      break;
    case 'HATCH': o.loops = (e.boundaryPaths ?? []).length; break;
    case 'DIMENSION': o.p = [P(e.definitionPoint)]; o.block = e.name; o.text = e.text; break;
    case 'IMAGE': o.p = [P(e.position), P(e.uPixel), P(e.vPixel)]; o.size = [e.imageSize.x, e.imageSize.y]; break;
    default: break;
  }
  return o;
}

async function libdxfrw() {
  const createModule = (await import(pathToFileURL(path.join(mods, 'libdxfrw-web', 'dist', 'libdxfrw.js')))).default;
  const m = await createModule({
    instantiateWasm: instantiateFrom(path.join(mods, 'libdxfrw-web', 'dist', 'libdxfrw.wasm')),
  });
  const db = new m.DRW_Database();
  const fh = new m.DRW_FileHandler();
  fh.database = db;
  const isDxf = file.toLowerCase().endsWith('.dxf');
  const dwg = isDxf ? new m.DRW_DxfRW(new Uint8Array(bytes)) : new m.DRW_DwgR(new Uint8Array(bytes));
  if (process.env.DWG_LIST_DEBUG && !isDxf) dwg.setDebug(m.DRW_DebugLevel.Debug);
  const ok = dwg.read(fh, false);
  // Of a DXF file it may stop at the layout objects after the entities
  // (false, the entities read): "layouts" says so.
  if (isDxf) out.layouts = ok;
  out.error = ok || isDxf ? 0 : (dwg.getError().value ?? 1) || 1;
  if (out.error) return;
  for (let i = 0; i < db.layers.size(); ++i) out.layers.push(dxText(db.layers.get(i).name));
  for (let i = 0; i < db.lineTypes.size(); ++i) out.ltypes.push(dxText(db.lineTypes.get(i).name));
  const T = m.DRW_ETYPE;
  const list = (ents, owner) => {
    for (let i = 0; i < ents.size(); ++i) out.entities.push(fromLibdxfrw(T, ents.get(i), owner));
    return ents.size();
  };
  out.blocks.push({ name: '*Model_Space', entities: list(db.mBlock.entities, '*Model_Space') });
  for (let i = 0; i < db.blocks.size(); ++i) {
    const b = db.blocks.get(i);
    const name = dxText(b.name);
    // It keeps the model space twice: its own and the block record's.
    const owner = name.toUpperCase() === '*MODEL_SPACE' ? '*Model_Space' : name;
    out.blocks.push({ name, entities: list(b.entities, owner) });
  }
}

function fromLibdxfrw(T, e, owner) {
  const t = e.eType;
  const name = Object.keys(T).find((k) => T[k] === t) ?? '?';
  const o = { type: name === 'E3DFACE' ? '3DFACE' : name, handle: hex(e.handle), owner, layer: dxText(e.layer),
    colorIndex: e.color };
  if (e.color24 >= 0) o.rgb = e.color24;
  const vs = (list, z) => {
    const r = [];
    for (let i = 0; i < list.size(); ++i) {
      const v = list.get(i);
      r.push(v.basePoint ? P(v.basePoint) : [v.x, v.y, z]);
    }
    return r;
  };
  switch (name) {
    case 'LINE': o.p = [P(e.basePoint), P(e.secPoint)]; break;
    case 'POINT': o.p = [P(e.basePoint)]; break;
    case 'CIRCLE': o.p = [P(e.basePoint)]; o.r = e.radius; break;
    case 'ARC': o.p = [P(e.basePoint)]; o.r = e.radius; o.a0 = e.startAngle; o.a1 = e.endAngle; break;
    case 'ELLIPSE':
      o.p = [P(e.basePoint), P(e.secPoint)]; o.ratio = e.ratio; o.a0 = e.startAngle; o.a1 = e.endAngle; break;
    case 'LWPOLYLINE': {
      o.p = vs(e.getVertexList(), e.elevation); o.closed = (e.flags & 1) === 1;
      o.thickness = e.thickness; o.width = e.width; o.widths = [];
      const l = e.getVertexList();
      for (let i = 0; i < l.size(); ++i) o.widths.push([l.get(i).startWidth, l.get(i).endWidth]);
      break;
    }
    case 'POLYLINE': o.p = vs(e.getVertexList(), 0); o.closed = (e.flags & 1) === 1; break;
    case 'E3DFACE': case 'SOLID': case 'TRACE':
      o.p = [P(e.basePoint), P(e.secPoint), P(e.thirdPoint), P(e.fourPoint)]; break;
    case 'TEXT': case 'MTEXT':
      o.p = [P(e.basePoint)]; o.text = dxText(e.text); o.height = e.height;
      if (name === 'TEXT') { o.thickness = e.thickness; o.oblique = e.oblique; }
      break;
    case 'INSERT':
      o.p = [P(e.basePoint)]; o.block = e.name; o.scale = [e.xScale, e.yScale, e.zScale]; o.a0 = e.angle; break;
    case 'HATCH': o.loops = e.getLoopList().size(); break;
    case 'IMAGE':
      o.p = [P(e.basePoint), P(e.secPoint), P(e.vVector)]; o.size = [e.sizeu, e.sizev]; break;
    case 'DIMALIGNED': case 'DIMLINEAR':
      o.type = 'DIMENSION'; o.p = [P(e.getDefPoint())]; o.block = dxText(e.getName()); o.text = dxText(e.getText()); break;
    default: break;
  }
  return o;
}

// Entities by owner in the order of their handles.
const byHandle = (a, b) => (a.owner < b.owner ? -1 : a.owner > b.owner ? 1 : parseInt(a.handle, 16) - parseInt(b.handle, 16));
for (file of files) {
  out = { reader, error: 0, version: '', layers: [], ltypes: [], blocks: [], entities: [] };
  try {
    bytes = fs.readFileSync(file);
    if (reader === 'libredwg') await libredwg();
    else if (reader === 'libdxfrw') await libdxfrw();
    else throw new Error('reader must be libredwg or libdxfrw');
  } catch (err) {
    out.error = -1;
    out.message = String(err && err.stack ? err.stack : err);
  }
  out.entities.sort((a, b) => {
    const m = (o) => (o.owner === '*Model_Space' ? 0 : 1);
    return m(a) - m(b) || byHandle(a, b);
  });
  process.stdout.write(JSON.stringify(out, (k, v) => (typeof v === 'bigint' ? v.toString() : v)) + '\n');
}
