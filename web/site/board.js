// The board: an SVG grid of 8 × 8 squares with the project's own drawn pieces, played by tap-tap,
// by drag or by the keyboard. Squares are numbered as in the engine, 0 = a8 … 63 = h1. For screen
// readers the board is a grid of ranks, each square a cell named with its piece ("e4, white
// pawn"); the cells take the focus one at a time (a roving grid: the arrow keys move it), so that
// each is read as it is reached. A promotion's choices stand over the file it happens on.

const SVG = 'http://www.w3.org/2000/svg';
export const PIECE_NAMES = { k: 'king', q: 'queen', r: 'rook', b: 'bishop', n: 'knight', p: 'pawn' };
const DRAG_THRESHOLD = 0.15; // in squares: less is a tap
const PROMOTION_CHOICES = [['q', 'Queen'], ['n', 'Knight'], ['r', 'Rook'], ['b', 'Bishop']];
export const GLIDE_MS = 200; // a piece's move from square to square, unless the system asks for less motion
const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

// The pieces, drawn on a 100 × 100 square: outlines filled with the piece's colour, and detail
// lines drawn in the other colour.
const SHAPES = {
  p: { body: 'M50 18a13 13 0 0 1 9 22.4q5 3 5 8.6h-28q0-5.6 5-8.6A13 13 0 0 1 50 18zM38 53h24q2 16 12 25H26q10-9 12-25z' },
  r: { body: 'M28 20h9v8h8v-8h10v8h8v-8h9v20l-6 6 3 32H31l3-32-6-6z', detail: 'M34 46h32M31 78h38' },
  n: {
    body: 'M30 80q0-16 10-26 6-6 6-12-5 7-12 8l-6 4q-6 0-7-5l4-12q3-10 13-17l2-9 6 6q20 2 26 26 4 20-2 37z',
    detail: 'M38 30a3 3 0 1 0 .1 0zM56 22q14 8 15 34',
  },
  b: {
    body: 'M50 10a6 6 0 1 1-.1 0zM50 22q16 12 14 28-2 8-6 10H42q-4-2-6-10-2-16 14-28zM40 63h20l10 17H30z',
    detail: 'M50 30v18M42 39h16M40 63h20',
  },
  q: {
    body: 'M16 30a5 5 0 1 1 0 .1zM33 22a5 5 0 1 1 0 .1zM50 18a5 5 0 1 1 0 .1zM67 22a5 5 0 1 1 0 .1zM84 30a5 5 0 1 1 0 .1z' +
      'M20 36l12 28h36l12-28-14 16-6-24-10 24-10-24-6 24zM32 66h36l4 14H28z',
    detail: 'M32 66h36',
  },
  k: {
    body: 'M46 8h8v7h7v8h-7v9h-8v-9h-7v-8h7zM50 40q6-10 16-10 12 0 12 12 0 10-10 22H32Q22 52 22 42q0-12 12-12 10 0 16 10zM32 66h36l4 14H28z',
    detail: 'M50 40v24M32 66h36',
  },
};

// Returns the name of square s, e.g. "e4".
export function squareName(s) {
  return 'abcdefgh'[s % 8] + (8 - Math.floor(s / 8));
}

// Returns the number of a square named like "e4".
export function squareNumber(name) {
  return name.charCodeAt(0) - 97 + 8 * (8 - Number(name[1]));
}

// Returns what a screen reader says for a piece letter: "white pawn", "black king", or "empty".
export function pieceName(letter) {
  if (!letter || letter === '.') return 'empty';
  const lower = letter.toLowerCase();
  return `${letter === lower ? 'black' : 'white'} ${PIECE_NAMES[lower]}`;
}

// Returns a new SVG element with attributes, appended to parent when given.
function element(name, attributes, parent) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (parent) parent.appendChild(node);
  return node;
}

// Draws the piece of letter (upper case white) in parent on the 100 × 100 square at (x, y), scaled by size/100.
function drawPiece(parent, letter, x, y, size, attributes = {}) {
  const lower = letter.toLowerCase();
  const white = letter !== lower;
  const group = element('g', {
    transform: `translate(${x} ${y}) scale(${size / 100})`, class: `piece ${white ? 'white' : 'black'}`, ...attributes,
  }, parent);
  element('path', { d: SHAPES[lower].body, class: 'outline' }, group);
  if (SHAPES[lower].detail) element('path', { d: SHAPES[lower].detail, class: 'detail' }, group);
  return group;
}

// Returns a small SVG picture of a piece letter (upper case white), for the promotion choices
// and the captured material.
export function pieceImage(letter, className = 'piece-image') {
  const svg = element('svg', { viewBox: '0 0 100 100', class: className, 'aria-hidden': 'true', focusable: 'false' });
  drawPiece(svg, letter, 0, 0, 100);
  return svg;
}

export class BoardView {
  // hooks: canPick(s) says whether the player may move the piece on s now, targetsOf(s) lists
  // its target squares (a castling king's own rook among them), onMove(from, to) plays a move.
  constructor(container, hooks) {
    this.hooks = hooks;
    this.flipped = false;
    this.squares = Array(64).fill('.');
    this.picked = null;
    this.drag = null;
    this.hint = null;
    this.dropped = null; // the square a drag has just put a piece on
    this.svg = element('svg', { viewBox: '0 0 8 8', role: 'grid', 'aria-label': 'Board', 'aria-roledescription': 'chess board' },
      container);
    this.cursor = 52; // e2: the square whose cell takes the focus
    this.focused = false; // the focus came from the keyboard: the cursor shows
    // The cells, by the place they are drawn at (row by row from the top), made once so that the
    // focus stays on its cell while the board is drawn again.
    this.gridLayer = element('g', {}, this.svg);
    this.rows = [];
    this.cells = [];
    for (let y = 0; y < 8; y++) {
      const row = element('g', { role: 'row' }, this.gridLayer);
      this.rows.push(row);
      for (let x = 0; x < 8; x++) this.cells.push(element('rect', { x, y, width: 1, height: 1, role: 'gridcell' }, row));
    }
    this.markLayer = element('g', { 'aria-hidden': 'true' }, this.svg);
    this.pieceLayer = element('g', { 'aria-hidden': 'true' }, this.svg);
    this.promotion = null; // the choices of a promotion being asked: {box, resolve}
    this.svg.addEventListener('pointerdown', (e) => this.pointerDown(e));
    this.svg.addEventListener('pointermove', (e) => this.pointerMove(e));
    this.svg.addEventListener('pointerup', (e) => this.pointerUp(e));
    this.svg.addEventListener('pointercancel', () => {
      this.endDrag();
      this.draw();
    });
    this.svg.addEventListener('keydown', (e) => this.keyDown(e));
    // The cursor shows only when the focus came from the keyboard, not from a click.
    this.svg.addEventListener('focusin', (event) => {
      const focused = event.target.matches(':focus-visible');
      if (focused === this.focused) return;
      this.focused = focused;
      this.draw();
    });
    this.svg.addEventListener('focusout', (event) => {
      if (!this.focused || this.svg.contains(event.relatedTarget)) return;
      this.focused = false;
      this.draw();
    });
  }

  // Returns the cell at which square s is drawn.
  cellOf(s) {
    const [x, y] = this.place(s);
    return this.cells[y * 8 + x];
  }

  // Moves the cursor with the arrow keys (Home and End: the row's ends), the focus with it; Enter
  // or Space taps its square, Escape drops the pick.
  keyDown(event) {
    const steps = { ArrowUp: [0, -1], ArrowDown: [0, 1], ArrowLeft: [-1, 0], ArrowRight: [1, 0], Home: [-7, 0], End: [7, 0] };
    if (steps[event.key]) {
      event.preventDefault();
      event.stopPropagation(); // the arrows step through the game elsewhere on the page
      let [x, y] = this.place(this.cursor);
      x = Math.min(7, Math.max(0, x + steps[event.key][0]));
      y = Math.min(7, Math.max(0, y + steps[event.key][1]));
      this.cursor = this.flipped ? (7 - y) * 8 + (7 - x) : y * 8 + x;
      this.draw();
      this.cellOf(this.cursor).focus();
    } else if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      this.choose(this.cursor);
    } else if (event.key === 'Escape' && this.picked !== null) {
      this.pick(null);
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

  // Draws a position: squares[64], flipped, lastMove [from, to] or null, check (a square) or
  // null, hint [from, to] or null, and the board's name.
  render({ squares, flipped, lastMove, check, hint = null, description }) {
    this.cancelPromotion();
    const glides = flipped === this.flipped ? this.glidesTo(squares) : [];
    this.squares = squares;
    this.flipped = flipped;
    this.lastMove = lastMove;
    this.check = check;
    this.hint = hint;
    this.picked = null;
    this.svg.setAttribute('aria-label', description || 'Board');
    this.draw();
    this.glide(glides);
  }

  // Returns the pieces that move between the position drawn and squares, as [from, to]: each
  // piece that comes to a square, from the nearest square that one of its kind has left (a piece
  // just dropped there by a drag has arrived already).
  glidesTo(squares) {
    const left = [];
    for (let s = 0; s < 64; s++) if (this.squares[s] !== '.' && squares[s] !== this.squares[s]) left.push(s);
    const glides = [];
    for (let s = 0; s < 64; s++) {
      if (squares[s] === '.' || squares[s] === this.squares[s] || s === this.dropped) continue;
      const distance = (from) => Math.hypot((from % 8) - (s % 8), Math.floor(from / 8) - Math.floor(s / 8));
      const from = left.filter((f) => this.squares[f] === squares[s]).sort((a, b) => distance(a) - distance(b))[0];
      if (from === undefined) continue;
      left.splice(left.indexOf(from), 1);
      glides.push([from, s]);
    }
    this.dropped = null;
    return glides;
  }

  // Moves the drawn pieces of glides from their old squares to their new ones.
  glide(glides) {
    if (reducedMotion.matches) return;
    const transform = (s) => {
      const [x, y] = this.place(s);
      return `translate(${x + 0.04}px, ${y + 0.04}px) scale(0.0092)`;
    };
    for (const [from, to] of glides) {
      this.pieceNode(to)?.animate([{ transform: transform(from) }, { transform: transform(to) }], { duration: GLIDE_MS, easing: 'ease-out' });
    }
  }

  // Draws the squares as a grid of named cells, the marks (last move, check, hint, pick, targets,
  // cursor), the coordinates and the pieces.
  draw() {
    this.markLayer.replaceChildren();
    this.pieceLayer.replaceChildren();
    const targets = this.picked === null ? [] : this.hooks.targetsOf(this.picked);
    // The ranks in the order they are drawn, top row first; the cursor's cell is the one in the
    // page's tab order, and keeps the focus when the board turns.
    const hadFocus = this.svg.contains(document.activeElement);
    for (let y = 0; y < 8; y++) this.rows[y].setAttribute('aria-label', `rank ${this.flipped ? y + 1 : 8 - y}`);
    for (let s = 0; s < 64; s++) {
      const cell = this.cellOf(s);
      const name = squareName(s);
      const light = (Math.floor(s / 8) + (s % 8)) % 2 === 0;
      cell.setAttribute('class', light ? 'light' : 'dark');
      cell.dataset.square = name;
      cell.setAttribute('aria-label', `${name}, ${pieceName(this.squares[s])}`);
      cell.setAttribute('aria-selected', String(this.picked === s));
      cell.setAttribute('tabindex', s === this.cursor ? '0' : '-1');
    }
    if (hadFocus && document.activeElement !== this.cellOf(this.cursor)) this.cellOf(this.cursor).focus();
    for (let s = 0; s < 64; s++) {
      const [x, y] = this.place(s);
      const marks = [];
      if (this.lastMove && this.lastMove.includes(s)) marks.push('last');
      if (this.hint && this.hint.includes(s)) marks.push('hinted');
      if (this.check === s) marks.push('check');
      if (this.picked === s) marks.push('picked');
      for (const mark of marks) element('rect', { x, y, width: 1, height: 1, class: mark, 'pointer-events': 'none' }, this.markLayer);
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
      // File letters on the bottom row, rank numbers on the left column: the cells' names say them.
      const on = (Math.floor(s / 8) + (s % 8)) % 2 === 0 ? 'coordinate on-light' : 'coordinate on-dark';
      if (y === 7) element('text', { x: x + 0.04, y: y + 0.96, class: on }, this.markLayer).textContent = 'abcdefgh'[s % 8];
      if (x === 0) element('text', { x: x + 0.04, y: y + 0.22, class: on }, this.markLayer).textContent = String(8 - Math.floor(s / 8));
      const piece = this.squares[s];
      if (piece !== '.') {
        drawPiece(this.pieceLayer, piece, x + 0.04, y + 0.04, 0.92, { 'data-piece': squareName(s), 'data-name': pieceName(piece) });
      }
    }
  }

  // Picks the piece on s (null to drop the pick) and shows its targets.
  pick(s) {
    this.picked = s;
    this.draw();
  }

  // Asks which piece a pawn of colour ('w' or 'b') becomes on square s: the choices stand over its
  // file from the last rank inwards, as a small dialog (the arrow keys go through them; Escape, or
  // a tap beside them, cancels). Resolves with the letter chosen, or '' when cancelled.
  choosePromotion(s, colour) {
    this.cancelPromotion();
    return new Promise((resolve) => {
      const [x, y] = this.place(s);
      const down = y < 4; // from the top row down, or from the bottom row up
      const box = document.createElement('div');
      box.className = 'promotion';
      box.setAttribute('role', 'dialog');
      box.setAttribute('aria-label', 'Promote to');
      const buttons = [...PROMOTION_CHOICES, ['', 'Cancel']].map(([letter, name], i) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.value = letter;
        button.setAttribute('aria-label', name);
        button.className = letter ? 'choice' : 'choice cancel';
        if (letter) button.append(pieceImage(colour === 'w' ? letter.toUpperCase() : letter));
        else button.textContent = '×';
        // A square each, but never less than a finger's width: centred on the file, stacked from the last rank.
        button.style.left = `calc(${x * 12.5 + 6.25}% - max(6.25%, 22px))`;
        button.style.top = down ? `calc(${y * 12.5}% + ${i} * max(12.5%, 44px))` : `calc(${(y + 1) * 12.5}% - ${i + 1} * max(12.5%, 44px))`;
        return button;
      });
      box.append(...buttons);
      // The focus goes back where it was: the move field for a typed move, else the board.
      const before = document.activeElement;
      const done = (letter) => {
        if (this.promotion?.box !== box) return;
        this.promotion = null;
        const had = box.contains(document.activeElement);
        box.remove();
        resolve(letter);
        if (had) (before && before !== document.body && before.isConnected ? before : this.cellOf(this.cursor)).focus();
      };
      // Only a press that began on the choices counts (or the keyboard's, which has no press): the
      // click that ends the tap which played the pawn lands here too, where its target was.
      let pressed = false;
      box.addEventListener('pointerdown', () => {
        pressed = true;
      });
      box.addEventListener('click', (event) => {
        if (!pressed && event.detail !== 0) return;
        const button = event.target.closest('button');
        done(button ? button.value : '');
      });
      box.addEventListener('keydown', (event) => {
        const i = buttons.indexOf(document.activeElement);
        const step = { ArrowDown: down ? 1 : -1, ArrowUp: down ? -1 : 1 }[event.key];
        if (event.key === 'Escape') done('');
        else if (step && i >= 0) buttons[(i + step + buttons.length) % buttons.length].focus();
        else if (event.key === 'Tab') buttons[(i + (event.shiftKey ? -1 : 1) + buttons.length) % buttons.length].focus();
        else return;
        event.preventDefault();
        event.stopPropagation();
      });
      this.promotion = { box, resolve: done };
      this.svg.parentElement.append(box);
      buttons[0].focus();
    });
  }

  // Takes a promotion's choices away, as cancelled.
  cancelPromotion() {
    this.promotion?.resolve('');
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

  // Returns the drawn piece on square s, or null.
  pieceNode(s) {
    return this.pieceLayer.querySelector(`[data-piece="${squareName(s)}"]`);
  }

  // Moves a dragged piece with the pointer once it has left its place.
  pointerMove(event) {
    if (!this.drag) return;
    const [x, y] = this.pointOf(event);
    const dx = x - this.drag.x, dy = y - this.drag.y;
    if (!this.drag.moved && Math.hypot(dx, dy) < DRAG_THRESHOLD) return;
    this.drag.moved = true;
    const node = this.pieceNode(this.drag.from);
    if (node) {
      const [px, py] = this.place(this.drag.from);
      node.setAttribute('transform', `translate(${px + 0.04 + dx} ${py + 0.04 + dy}) scale(0.0092)`);
      node.classList.add('dragging');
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
        this.dropped = s;
        this.hooks.onMove(from, s);
      } else {
        this.draw();
      }
    } else if (wasPicked && s === from) {
      this.pick(null); // a second tap on the picked piece puts it down
    }
  }

  // Ends a drag; the next drawing puts the piece back in its place.
  endDrag() {
    this.drag = null;
  }
}
