// The two score panes as SVG, drawn from the engine's geometry (pane points, gridline
// columns, caption), and the 560 x 350 composite of both as PNG or SVG. Pixel rules: a
// 1-pixel line on row y covers that row; a 2-pixel line covers its row and the one before.
const SVG = 'http://www.w3.org/2000/svg';
export const PANE_WIDTH = 545;
export const PANE_HEIGHT = 174;
const HALF = PANE_HEIGHT >> 1;
const BLUE = 'rgb(0,0,255)';
const GREEN = 'rgb(0,128,0)';
const FONT = 'Tahoma, "DejaVu Sans", sans-serif';

function el(parent, name, attrs, text) {
  const node = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
  if (text !== undefined) node.textContent = text;
  parent.appendChild(node);
  return node;
}

// Round half to even, as the engine rounds pixel positions.
function roundEven(v) {
  const r = Math.round(v);
  return Math.abs(v % 1) === 0.5 && r % 2 !== 0 ? r - 1 : r;
}

function hline(svg, x0, x1, y, width, dash) {
  const yc = width === 2 ? y : y + 0.5;
  el(svg, 'line', { x1: x0, y1: yc, x2: x1, y2: yc, stroke: '#000', 'stroke-width': width,
                    'stroke-dasharray': dash || 'none' });
}

function vline(svg, x, y0, y1, width, dash) {
  const xc = width === 2 ? x : x + 0.5;
  el(svg, 'line', { x1: xc, y1: y0, x2: xc, y2: y1, stroke: '#000', 'stroke-width': width,
                    'stroke-dasharray': dash || 'none' });
}

// A text on an opaque white cell whose top-left corner is (x, y).
function label(svg, x, y, px, text) {
  const g = el(svg, 'g', {});
  const cell = el(g, 'rect', { x, y, height: px + 1, width: 1, fill: '#fff' });
  const t = el(g, 'text', { x, y: y + px * 0.8, 'font-family': FONT, 'font-size': `${px}px`,
                            fill: '#000' }, text);
  const width = t.getComputedTextLength ? t.getComputedTextLength() : text.length * px * 0.6;
  cell.setAttribute('width', Math.ceil(width) + 1);
}

// Empty axes of a pane; `tag` is the score on the centre line (0 strand, 6 hairpin).
export function drawAxes(svg, tag) {
  svg.replaceChildren();
  el(svg, 'rect', { x: 0, y: 0, width: PANE_WIDTH, height: PANE_HEIGHT, fill: '#fff' });
  hline(svg, 5, PANE_WIDTH, 3, 2);
  hline(svg, 5, PANE_WIDTH, 2 * HALF - 3, 2);
  vline(svg, PANE_WIDTH - 1, 3, 2 * HALF - 3, 2);
  hline(svg, 5, PANE_WIDTH, HALF + roundEven(tag * 8.7), 1);
  vline(svg, 5, 4, 2 * HALF - 4, 1);
  label(svg, 4, HALF - 5, 9, String(tag));
  label(svg, 4, roundEven(HALF - 5 + 52.2), 9, String(tag - 6));
  label(svg, 4, roundEven(HALF - 5 - 52.2), 9, String(tag + 6));
  if (tag === 0) {
    hline(svg, 9, PANE_WIDTH, HALF - 18, 1, '6 3 1 3');
    label(svg, 4, HALF - 22, 9, '2');
    label(svg, 427, 6, 16, '\u03B2-strand Score');
  } else {
    hline(svg, 9, PANE_WIDTH, HALF, 1, '6 3 1 3');
    label(svg, 427, 6, 16, '\u03B2-hairpin Score');
  }
}

export function drawGrid(svg, columns) {
  columns.forEach((x, k) => {
    vline(svg, x, 0, PANE_HEIGHT, 1, '1 1');
    label(svg, x - 5, PANE_HEIGHT - 10, 9, String(50 * (k + 1)));
  });
}

export function drawCurve(svg, flatPoints, colour) {
  if (flatPoints.length < 4) return;
  const pairs = [];
  for (let i = 0; i < flatPoints.length; i += 2) pairs.push(`${flatPoints[i]},${flatPoints[i + 1]}`);
  el(svg, 'polyline', { points: pairs.join(' '), fill: 'none', stroke: colour, 'stroke-width': 2,
                        'stroke-linejoin': 'round' });
}

export function drawAnalysis(strandPane, hairpinPane, result) {
  drawCurve(strandPane, result.strandPoints, BLUE);
  drawCurve(hairpinPane, result.hairpinPoints, GREEN);
  label(hairpinPane, 10, 6, 16, result.caption);
}

export const COLOURS = { strand: BLUE, hairpin: GREEN };

function standalone(svg) {
  const copy = svg.cloneNode(true);
  copy.setAttribute('xmlns', SVG);
  copy.removeAttribute('id');
  return copy;
}

// The composite as an SVG document: pane pixels 1..544 x 1..173 at the same places, the
// hairpin pane 174 rows lower, the rest white.
export function compositeSvg(strandPane, hairpinPane) {
  const doc = document.createElementNS(SVG, 'svg');
  doc.setAttribute('xmlns', SVG);
  doc.setAttribute('width', 560);
  doc.setAttribute('height', 350);
  el(doc, 'rect', { x: 0, y: 0, width: 560, height: 350, fill: '#fff' });
  [[strandPane, 0], [hairpinPane, 174]].forEach(([pane, dy], i) => {
    const clip = el(doc, 'clipPath', { id: `pane${i}` });
    el(clip, 'rect', { x: 1, y: dy + 1, width: 544, height: 173 });
    const g = el(doc, 'g', { 'clip-path': `url(#pane${i})` });
    const inner = standalone(pane);
    inner.setAttribute('x', 0);
    inner.setAttribute('y', dy);
    g.appendChild(inner);
  });
  return new XMLSerializer().serializeToString(doc);
}

export async function compositePng(strandPane, hairpinPane) {
  const text = compositeSvg(strandPane, hairpinPane);
  const url = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 560;
    canvas.height = 350;
    const context = canvas.getContext('2d');
    context.fillStyle = '#fff';
    context.fillRect(0, 0, 560, 350);
    context.drawImage(image, 0, 0);
    return await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  } finally {
    URL.revokeObjectURL(url);
  }
}
