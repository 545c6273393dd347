'use strict';
// Formula typesetter of Tarno: reads one JSON request per line on stdin,
// {"id": n, "latex": "...", "display": true|false, "color": "#rrggbb"},
// and answers one JSON line per request on stdout,
// {"id": n, "svg": "<svg ...>"} or {"id": n, "error": "..."}.
//
// The SVG is reshaped for Qt's SVG renderer, which ignores nested <svg>
// viewports and clip paths and draws currentColor black unless the root
// names a colour.
//
// Usage: node --max-old-space-size=256 helper.js <folder holding node_modules>

const path = require('path');
const readline = require('readline');

const root = process.argv[2] || path.join(__dirname, '..', '..', '..', '..');
const js = path.join(root, 'node_modules', 'mathjax-full', 'js');
const load = (name) => require(path.join(js, name));

const {mathjax} = load('mathjax.js');
const {TeX} = load('input/tex.js');
const {SVG} = load('output/svg.js');
const {liteAdaptor} = load('adaptors/liteAdaptor.js');
const {RegisterHTMLHandler} = load('handlers/html.js');
const {AbstractTags, TagsFactory} = load('input/tex/Tags.js');

// No autoload and no noundefined: an unknown macro must be an error.
const PACKAGES = ['base', 'ams', 'newcommand', 'boldsymbol', 'color', 'cancel', 'braket', 'mathtools',
                  'textmacros'];
const CONFIGURATIONS = {
  base: 'Base', ams: 'Ams', newcommand: 'Newcommand', boldsymbol: 'Boldsymbol', color: 'Color',
  cancel: 'Cancel', braket: 'Braket', mathtools: 'Mathtools', textmacros: 'TextMacros',
};
for (const name of PACKAGES)
  load(`input/tex/${name}/${CONFIGURATIONS[name]}Configuration.js`);

// Equation tags would make a full-width table without a viewBox. ES5 style
// on purpose: mathtools constructs tags with Parent.call(this).
function UntaggedTags() {
  return AbstractTags.apply(this, arguments) || this;
}
UntaggedTags.prototype = Object.create(AbstractTags.prototype);
UntaggedTags.prototype.constructor = UntaggedTags;
UntaggedTags.prototype.autoTag = function () {};
UntaggedTags.prototype.getTag = function () { return null; };
UntaggedTags.prototype.finalize = function (node) { return node; };
TagsFactory.add('tarnoUntagged', UntaggedTags);

const MAX_LATEX = 4096;

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
const svgOutput = new SVG({fontCache: 'none'});

function numbers(text) {
  return (String(text || '').match(/-?\d*\.?\d+(?:e[-+]?\d+)?/gi) || []).map(Number);
}

// Coordinates of a glyph path (absolute commands only, as MathJax's fonts
// use), control points included: along x when axis is 0, y when 1.
function pathRange(d, axis) {
  const tokens = String(d).match(/[A-Za-z]|-?\d*\.?\d+(?:e[-+]?\d+)?/gi) || [];
  const arity = {M: 2, L: 2, T: 2, Q: 4, C: 6, S: 4, H: 1, V: 1, Z: 0};
  let command = 'M';
  let min = Infinity;
  let max = -Infinity;
  let i = 0;
  while (i < tokens.length) {
    if (/[A-Za-z]/.test(tokens[i])) {
      command = tokens[i].toUpperCase();
      i += 1;
      continue;
    }
    const count = arity[command];
    if (!count) { i += 1; continue; }
    const args = tokens.slice(i, i + count).map(Number);
    i += count;
    let values = [];
    if (command === 'H') values = axis === 0 ? args : [];
    else if (command === 'V') values = axis === 1 ? args : [];
    else values = args.filter((_, k) => k % 2 === axis);
    for (const v of values) {
      if (v < min) min = v;
      if (v > max) max = v;
    }
  }
  return min <= max ? [min, max] : null;
}

// An extender is drawn 1.5 times too long and clipped to its viewport; with
// no clipping it must be scaled to span exactly that viewport.
function fitExtender(child, viewBox) {
  if (adaptor.kind(child) !== 'path') return;
  const match = /^\s*scale\(\s*([-\d.e]+)\s*,\s*([-\d.e]+)\s*\)\s*$/i.exec(adaptor.getAttribute(child, 'transform') || '');
  if (!match) return;
  const sx = Number(match[1]);
  const sy = Number(match[2]);
  const axis = sx !== 1 ? 0 : sy !== 1 ? 1 : -1;
  if (axis < 0) return;
  const range = pathRange(adaptor.getAttribute(child, 'd'), axis);
  if (!range || range[1] - range[0] <= 0) return;
  const [vx, vy, vw, vh] = viewBox;
  const from = axis === 0 ? vx : vy;
  const to = from + (axis === 0 ? vw : vh);
  const k = (to - from) / (range[1] - range[0]);
  const t = from - range[0] * k;
  adaptor.setAttribute(child, 'transform',
                       axis === 0 ? `translate(${t},0) scale(${k},${sy})` : `translate(0,${t}) scale(${sx},${k})`);
}

// Nested <svg> viewports become groups with the same mapping.
function flattenNested(node) {
  for (const child of [...(node.children || [])]) {
    if (adaptor.kind(child) === '#text' || adaptor.kind(child) === '#comment') continue;
    flattenNested(child);
    if (adaptor.kind(child) !== 'svg') continue;
    const viewBox = numbers(adaptor.getAttribute(child, 'viewBox'));
    const x = Number(adaptor.getAttribute(child, 'x') || 0);
    const y = Number(adaptor.getAttribute(child, 'y') || 0);
    const w = Number(adaptor.getAttribute(child, 'width'));
    const h = Number(adaptor.getAttribute(child, 'height'));
    let transform = `translate(${x},${y})`;
    if (viewBox.length === 4 && viewBox[2] > 0 && viewBox[3] > 0 && w > 0 && h > 0) {
      transform += ` scale(${w / viewBox[2]},${h / viewBox[3]}) translate(${-viewBox[0]},${-viewBox[1]})`;
      const drawn = (child.children || []).filter((c) => adaptor.kind(c) !== '#text');
      if (drawn.length === 1) fitExtender(drawn[0], viewBox);
    }
    const group = adaptor.node('g', {transform});
    for (const grandChild of [...child.children]) adaptor.append(group, grandChild);
    adaptor.replace(group, child);
  }
}

function render(request) {
  const latex = String(request.latex || '');
  if (!latex.trim()) throw new Error('empty formula');
  if (latex.length > MAX_LATEX) throw new Error('formula too long');
  // A fresh input and document per formula: \def and \newcommand must not
  // leak from one formula into the next.
  const tex = new TeX({packages: PACKAGES, tags: 'tarnoUntagged', formatError: (jax, error) => { throw error; }});
  const document = mathjax.document('', {InputJax: tex, OutputJax: svgOutput});
  const container = document.convert(latex, {display: !!request.display});
  const svg = adaptor.firstChild(container);
  if (!svg || adaptor.kind(svg) !== 'svg') throw new Error('no svg');
  const viewBox = numbers(adaptor.getAttribute(svg, 'viewBox'));
  if (viewBox.length !== 4 || !(viewBox[2] > 0) || !(viewBox[3] > 0)) throw new Error('no viewBox');
  flattenNested(svg);
  const color = /^#[0-9a-fA-F]{6}$/.test(request.color || '') ? request.color : '#000000';
  adaptor.setAttribute(svg, 'color', color);
  return adaptor.outerHTML(svg);
}

const input = readline.createInterface({input: process.stdin, crlfDelay: Infinity});
input.on('line', (line) => {
  let id = null;
  let reply;
  try {
    const request = JSON.parse(line);
    id = request.id === undefined ? null : request.id;
    reply = {id, svg: render(request)};
  } catch (error) {
    reply = {id, error: String((error && error.message) || error)};
  }
  process.stdout.write(JSON.stringify(reply) + '\n');
});
input.on('close', () => process.exit(0));
process.stdout.write(JSON.stringify({ready: true}) + '\n');
