// The review's drawings: the evaluation graph, White's win chance over the game (White above,
// the judged moves marked in their colours, the position shown as a line; a tap goes to the
// position under it, or to a mark near it), and arrows on the board.

const WIDTH = 320, HEIGHT = 80, PAD = 4;
const MARK_REACH_PX = 14; // a tap this close across to a mark takes it

function svg(name, attributes, parent) {
  const node = document.createElementNS('http://www.w3.org/2000/svg', name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  parent?.append(node);
  return node;
}

export class Graph {
  // Makes the graph in container; onPick(ply) goes to a position.
  constructor(container, onPick) {
    this.svg = svg('svg', { viewBox: `0 0 ${WIDTH} ${HEIGHT}`, class: 'graph', role: 'img' }, container);
    this.plies = 1;
    this.marks = [];
    this.svg.addEventListener('click', (event) => {
      const box = this.svg.getBoundingClientRect();
      const scale = box.width / WIDTH, x = (event.clientX - box.left) / scale;
      const near = this.marks.map((m) => [Math.abs(this.x(m.ply) - x) * scale, m.ply]).sort((a, b) => a[0] - b[0])[0];
      const ply = near?.[0] <= MARK_REACH_PX ? near[1] : Math.round(((x - PAD) / (WIDTH - 2 * PAD)) * this.plies);
      onPick(Math.max(0, Math.min(this.plies, ply)));
    });
  }

  x(ply) {
    return PAD + (ply / this.plies) * (WIDTH - 2 * PAD);
  }

  y(chance) {
    return PAD + (1 - chance) * (HEIGHT - 2 * PAD);
  }

  // Draws White's chance in each position, the marks [{ply, kind}], the position shown and the
  // graph's name for a screen reader.
  draw({ chances, marks, current, label }) {
    this.plies = Math.max(1, chances.length - 1);
    this.marks = marks;
    this.svg.replaceChildren();
    this.svg.setAttribute('aria-label', label);
    svg('rect', { width: WIDTH, height: HEIGHT, class: 'graph-black' }, this.svg);
    const line = chances.map((c, ply) => `${this.x(ply).toFixed(1)},${this.y(c).toFixed(1)}`).join(' ');
    svg('polygon', { points: `${this.x(0)},${this.y(0)} ${line} ${this.x(this.plies)},${this.y(0)}`, class: 'graph-white' }, this.svg);
    svg('polyline', { points: line, class: 'graph-line' }, this.svg);
    svg('line', { x1: 0, x2: WIDTH, y1: this.y(0.5), y2: this.y(0.5), class: 'graph-middle' }, this.svg);
    svg('line', { x1: this.x(current), x2: this.x(current), y1: 0, y2: HEIGHT, class: 'graph-current' }, this.svg);
    for (const { ply, kind } of marks) {
      svg('circle', { cx: this.x(ply), cy: this.y(chances[ply]), r: ply === current ? 5 : 3.5, class: `graph-mark ${kind}`, 'data-ply': ply }, this.svg);
    }
  }
}

// Draws arrows [{uci, kind}] on the board (a BoardView), above its own layers; none for [].
export function drawArrows(board, arrows) {
  board.arrows ??= svg('g', { class: 'arrows', 'aria-hidden': 'true', 'pointer-events': 'none' });
  board.svg.append(board.arrows);
  board.arrows.replaceChildren();
  const centre = (name) => {
    const file = name.charCodeAt(0) - 97, rank = Number(name[1]);
    return board.flipped ? [7.5 - file, rank - 0.5] : [file + 0.5, 8.5 - rank];
  };
  for (const { uci, kind } of arrows) {
    const [x1, y1] = centre(uci.slice(0, 2)), [x2, y2] = centre(uci.slice(2, 4));
    const length = Math.hypot(x2 - x1, y2 - y1), ux = (x2 - x1) / length, uy = (y2 - y1) / length;
    const bx = x2 - ux * 0.38, by = y2 - uy * 0.38, w = 0.32;
    svg('line', { x1, y1, x2: bx, y2: by, class: `arrow ${kind}`, 'data-arrow': `${kind} ${uci.slice(0, 4)}` }, board.arrows);
    svg('polygon', { points: `${x2},${y2} ${bx - uy * w},${by + ux * w} ${bx + uy * w},${by - ux * w}`, class: `arrow ${kind}` }, board.arrows);
  }
}
