// The quest's map in the live page. The SVG that `map` draws holds the quest's texts, which
// are untrusted: it is parsed as XML and drawn again element by element from an allow-list,
// every text through textContent, so that nothing of it can act as markup or load anything.

const SVG = 'http://www.w3.org/2000/svg';
const XLINK = 'http://www.w3.org/1999/xlink';

// The elements of a Graphviz drawing and the attributes kept on each; an <a> (what a tooltip
// makes) becomes a <g> with the tooltip as its <title>.
const SHAPE = ['fill', 'stroke', 'stroke-width', 'stroke-dasharray', 'fill-opacity',
  'stroke-opacity', 'transform'];
const ALLOWED = {
  svg: ['width', 'height', 'viewBox'],
  g: ['class', ...SHAPE],
  a: [],
  title: [],
  polygon: ['points', ...SHAPE],
  polyline: ['points', ...SHAPE],
  path: ['d', ...SHAPE],
  ellipse: ['cx', 'cy', 'rx', 'ry', ...SHAPE],
  text: ['x', 'y', 'text-anchor', 'font-family', 'font-size', 'font-weight', 'font-style',
    'fill'],
};
const TEXT_ELEMENTS = new Set(['title', 'text']);
// Numbers, names of colours and fonts, path data and transforms: nothing that names a
// resource or a script.
const SAFE_VALUE = /^[A-Za-z0-9 .,#%()+-]*$/;
const CLASSES = new Set(['graph', 'node', 'edge', 'cluster']);

function safeValue(name, value) {
  if (!SAFE_VALUE.test(value) || /url\s*\(/i.test(value))
    return false;
  return name !== 'class' || CLASSES.has(value);
}

function rebuilt(source) {
  const name = source.localName;
  if (source.namespaceURI !== SVG || !(name in ALLOWED))
    return null;
  const element = document.createElementNS(SVG, name === 'a' ? 'g' : name);
  for (const attribute of ALLOWED[name]) {
    const value = source.getAttribute(attribute);
    if (value !== null && safeValue(attribute, value))
      element.setAttribute(attribute, value);
  }
  if (TEXT_ELEMENTS.has(name)) {
    element.textContent = source.textContent;
    return element;
  }
  if (name === 'a') {
    const tooltip = source.getAttributeNS(XLINK, 'title') ?? source.getAttribute('title');
    if (tooltip !== null) {
      const title = document.createElementNS(SVG, 'title');
      title.textContent = tooltip;
      element.append(title);
    }
  }
  for (const child of source.children) {
    const copy = rebuilt(child);
    if (copy !== null)
      element.append(copy);
  }
  return element;
}

/// The drawing of the SVG text `svgText` rebuilt from the allow-list, each room's group marked
/// with its number (data-room); null when the text is no SVG drawing.
export function mapDrawing(svgText) {
  const parsed = new DOMParser().parseFromString(svgText, 'image/svg+xml');
  const root = parsed.documentElement;
  if (parsed.querySelector('parsererror') !== null || root.localName !== 'svg')
    return null;
  const svg = rebuilt(root);
  if (svg === null)
    return null;
  svg.removeAttribute('width');
  svg.removeAttribute('height');
  svg.setAttribute('role', 'group');
  for (const node of svg.querySelectorAll('g.node')) {
    // Graphviz names a room's node "rN" (its first <title>); its label is "N. caption".
    const match = /^r([0-9]+)$/.exec(node.querySelector('title')?.textContent ?? '');
    if (match === null)
      continue;
    node.dataset.room = match[1];
    node.setAttribute('tabindex', '0');
    node.setAttribute('role', 'button');
    const label = node.querySelector('text')?.textContent ?? match[1];
    node.setAttribute('aria-label', `Играть с комнаты ${label}`);
  }
  return svg;
}

/// Marks room `number` (from 1) as the current one in `svg`, and it alone.
export function markRoom(svg, number) {
  for (const node of svg.querySelectorAll('g.node.current')) {
    node.classList.remove('current');
    node.removeAttribute('aria-current');
  }
  const node = svg.querySelector(`g.node[data-room="${Number(number)}"]`);
  if (node === null)
    return;
  node.classList.add('current');
  node.setAttribute('aria-current', 'true');
}
