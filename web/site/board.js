// The board: an SVG of 8 × 8 squares with Unicode chess glyphs, played by tap-tap or by drag.
// Squares are numbered as in the engine, 0 = a8 … 63 = h1.

const SVG = 'http://www.w3.org/2000/svg';
// Solid glyphs for both colours (white ones are filled white), each forced to text
// presentation so that no phone draws an emoji pawn.
const GLYPHS = { k: '\u265a', q: '\u265b', r: '\u265c', b: '\u265d', n: '\u265e', p: '\u265f' };
const NAMES = { k: 'king', q: 'queen', r: 'rook', b: 'bishop', n: 'knight', p: 'pawn' };
const DRAG_THRESHOLD = 0.15; // in squares: less is a tap

// Returns the name of square s, e.g. "e4".
export function squareName(s) {
  return 'abcdefgh'[s % 8] + (8 - Math.floor(s / 8));
}

// Returns the number of a square named like "e4".
export function squareNumber(name) {
  return name.charCodeAt(0) - 97 + 8 * (8 - Number(name[1]));
}

// Returns a new SVG element with attributes, appended to parent when given.
function element(name, attributes, parent) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (parent) parent.appendChild(node);
  return node;
}

export class BoardView {
  // hooks: canPick(s) says whether the player may move the piece on s now, targetsOf(s) lists
  // its legal target squares, onMove(from, to) plays a move.
  constructor(container, hooks) {
    this.hooks = hooks;
    this.flipped = false;
    this.squares = Array(64).fill('.');
    this.picked = null;
    this.drag = null;
    // The board takes the focus too: arrow keys move a cursor, Enter or Space acts as a tap.
    this.svg = element('svg', { viewBox: '0 0 8 8', role: 'application', 'aria-label': 'Board', tabindex: '0',
      'aria-roledescription': 'chess board' }, container);
    this.cursor = 52; // e2
    this.focused = false;
    this.announcer = document.createElement('p');
    this.announcer.className = 'visually-hidden';
    this.announcer.setAttribute('aria-live', 'polite');
    this.announcer.id = `${container.id}-cursor`;
    container.appendChild(this.announcer);
    this.svg.setAttribute('aria-describedby', this.announcer.id);
    this.squareLayer = element('g', {}, this.svg);
    this.markLayer = element('g', {}, this.svg);
    this.pieceLayer = element('g', {}, this.svg);
    this.svg.addEventListener('pointerdown', (e) => this.pointerDown(e));
    this.svg.addEventListener('pointermove', (e) => this.pointerMove(e));
    this.svg.addEventListener('pointerup', (e) => this.pointerUp(e));
    this.svg.addEventListener('pointercancel', () => this.endDrag());
    this.svg.addEventListener('keydown', (e) => this.keyDown(e));
    // The cursor shows only when the focus came from the keyboard, not from a click.
    this.svg.addEventListener('focus', () => {
      this.focused = this.svg.matches(':focus-visible');
      if (!this.focused) return;
      this.draw();
      this.announce();
    });
    this.svg.addEventListener('blur', () => {
      if (!this.focused) return;
      this.focused = false;
      this.draw();
    });
  }

  // Says what is on the cursor's square, for screen readers.
  announce() {
    const piece = this.squares[this.cursor];
    const what = piece === '.' ? 'empty' : `${piece === piece.toLowerCase() ? 'black' : 'white'} ${NAMES[piece.toLowerCase()]}`;
    const picked = this.picked === null ? '' : `, ${squareName(this.picked)} picked`;
    this.announcer.textContent = `${squareName(this.cursor)}, ${what}${picked}`;
  }

  // Moves the cursor with the arrow keys; Enter or Space taps its square, Escape drops the pick.
  keyDown(event) {
    const steps = { ArrowUp: [0, -1], ArrowDown: [0, 1], ArrowLeft: [-1, 0], ArrowRight: [1, 0] };
    if (steps[event.key]) {
      event.preventDefault();
      let [x, y] = this.place(this.cursor);
      x = Math.min(7, Math.max(0, x + steps[event.key][0]));
      y = Math.min(7, Math.max(0, y + steps[event.key][1]));
      this.cursor = this.flipped ? (7 - y) * 8 + (7 - x) : y * 8 + x;
      this.draw();
      this.announce();
    } else if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      this.choose(this.cursor);
      this.announce();
    } else if (event.key === 'Escape' && this.picked !== null) {
      this.pick(null);
      this.announce();
    }
  }

  // Acts on a tap of square s: plays the picked piece there, or picks the piece on s.
  // Returns true when s was picked (or was already).
  choose(s) {
    if (this.picked !== null && this.picked !== s && this.hooks.targetsOf(this.picked).includes(s)) {
      const from = this.picked;
      this.pick(null);
      this.hooks.onMove(from, s);
      return false;
    }
    if (this.picked === s) {
      this.pick(null);
      return false;
    }
    if (!this.hooks.canPick(s)) {
      this.pick(null);
      return false;
    }
    this.pick(s);
    return true;
  }

  // Returns the board column and row at which square s is drawn.
  place(s) {
    const file = s % 8, row = Math.floor(s / 8);
    return this.flipped ? [7 - file, 7 - row] : [file, row];
  }

  // Returns the board coordinates of a pointer event.
  pointOf(event) {
    const box = this.svg.getBoundingClientRect();
    return [((event.clientX - box.left) / box.width) * 8, ((event.clientY - box.top) / box.height) * 8];
  }

  // Returns the square under a pointer event, or null off the board.
  squareAt(event) {
    const [x, y] = this.pointOf(event);
    if (x < 0 || y < 0 || x >= 8 || y >= 8) return null;
    let file = Math.floor(x), row = Math.floor(y);
    if (this.flipped) [file, row] = [7 - file, 7 - row];
    return row * 8 + file;
  }

  // Draws a position: squares[64], flipped, lastMove [from, to] or null, check (a square) or null.
  render({ squares, flipped, lastMove, check, description }) {
    this.squares = squares;
    this.flipped = flipped;
    this.lastMove = lastMove;
    this.check = check;
    this.picked = null;
    this.svg.setAttribute('aria-label', description || 'Board');
    this.draw();
  }

  // Draws the squares, the marks (last move, check, pick, targets, cursor) and the pieces.
  draw() {
    this.squareLayer.replaceChildren();
    this.markLayer.replaceChildren();
    this.pieceLayer.replaceChildren();
    const targets = this.picked === null ? [] : this.hooks.targetsOf(this.picked);
    for (let s = 0; s < 64; s++) {
      const [x, y] = this.place(s);
      const light = (Math.floor(s / 8) + (s % 8)) % 2 === 0;
      element('rect', { x, y, width: 1, height: 1, class: light ? 'light' : 'dark', 'data-square': squareName(s) },
        this.squareLayer);
      let mark = null;
      if (this.lastMove && this.lastMove.includes(s)) mark = 'last';
      if (this.check === s) mark = 'check';
      if (this.picked === s) mark = 'picked';
      if (mark) element('rect', { x, y, width: 1, height: 1, class: mark, 'pointer-events': 'none' }, this.markLayer);
      if (this.focused && this.cursor === s) {
        element('rect', { x: x + 0.04, y: y + 0.04, width: 0.92, height: 0.92, class: 'cursor', 'pointer-events': 'none' },
          this.markLayer);
      }
      if (targets.includes(s)) {
        const occupied = this.squares[s] !== '.';
        element('circle', {
          cx: x + 0.5, cy: y + 0.5, r: occupied ? 0.46 : 0.16, class: 'target', 'pointer-events': 'none',
          'fill-opacity': occupied ? 0.3 : 0.55, 'data-target': squareName(s),
        }, this.markLayer);
      }
      // File letters on the bottom row, rank numbers on the left column.
      if (y === 7) element('text', { x: x + 0.04, y: y + 0.96, class: 'coordinate' }, this.markLayer)
        .textContent = 'abcdefgh'[s % 8];
      if (x === 0) element('text', { x: x + 0.04, y: y + 0.22, class: 'coordinate' }, this.markLayer)
        .textContent = String(8 - Math.floor(s / 8));
      const piece = this.squares[s];
      if (piece !== '.') {
        const lower = piece.toLowerCase();
        const white = piece !== lower;
        const text = element('text', {
          x: x + 0.5, y: y + 0.54, 'text-anchor': 'middle', 'dominant-baseline': 'middle',
          class: `piece ${white ? 'white' : 'black'}`, 'data-piece': squareName(s),
          'aria-label': `${white ? 'white' : 'black'} ${NAMES[lower]}`,
        }, this.pieceLayer);
        text.textContent = GLYPHS[lower] + '\ufe0e';
      }
    }
  }

  // Picks the piece on s (null to drop the pick) and shows its targets.
  pick(s) {
    this.picked = s;
    this.draw();
  }

  // Taps a square: plays the picked piece there or picks the piece, which may then be dragged.
  pointerDown(event) {
    if (event.button !== 0) return;
    const s = this.squareAt(event);
    if (s === null) return;
    this.cursor = s;
    const wasPicked = this.picked === s;
    // A tap on the picked piece may start a drag: it is put down only if the pointer stays.
    if (!wasPicked && !this.choose(s)) return;
    this.svg.setPointerCapture(event.pointerId);
    const [x, y] = this.pointOf(event);
    this.drag = { from: s, x, y, moved: false, wasPicked };
  }

  // Moves a dragged piece with the pointer once it has left its place.
  pointerMove(event) {
    if (!this.drag) return;
    const [x, y] = this.pointOf(event);
    const dx = x - this.drag.x, dy = y - this.drag.y;
    if (!this.drag.moved && Math.hypot(dx, dy) < DRAG_THRESHOLD) return;
    this.drag.moved = true;
    const glyph = this.pieceLayer.querySelector(`[data-piece="${squareName(this.drag.from)}"]`);
    if (glyph) {
      glyph.setAttribute('transform', `translate(${dx} ${dy})`);
      glyph.classList.add('dragging');
    }
  }

  // Drops a dragged piece (played on a target, else put back); a tap on the picked piece puts it down.
  pointerUp(event) {
    if (!this.drag) return;
    const { from, moved, wasPicked } = this.drag;
    this.endDrag();
    const s = this.squareAt(event);
    if (moved) {
      if (s !== null && s !== from && this.hooks.targetsOf(from).includes(s)) {
        this.pick(null);
        this.hooks.onMove(from, s);
      } else {
        this.draw();
      }
    } else if (wasPicked && s === from) {
      this.pick(null); // a second tap on the picked piece puts it down
    }
  }

  // Puts a dragged piece back in its place and ends the drag.
  endDrag() {
    if (this.drag) {
      const glyph = this.pieceLayer.querySelector(`[data-piece="${squareName(this.drag.from)}"]`);
      glyph?.removeAttribute('transform');
      glyph?.classList.remove('dragging');
    }
    this.drag = null;
  }
}
