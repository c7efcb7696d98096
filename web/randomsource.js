// The classic 24-bit linear congruential generator of the desktop player, with its single
// precision arithmetic, so that a quest draws in the browser exactly what it draws there.

const STATE_MASK = 0xffffff;
const STATE_RANGE = 16777216;
const INITIAL_STATE = 327680;

// The bits of a number as a single precision float.
function float32Bits(x) {
  const view = new DataView(new ArrayBuffer(4));
  view.setFloat32(0, x);
  return view.getUint32(0);
}

// The clock reading that the desktop player reseeds from: milliseconds since midnight as a
// float, divided by 1000 in float.
export function secondsSinceMidnightOf(date) {
  const midnight = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  return Math.fround(Math.fround(date.getTime() - midnight.getTime()) / 1000);
}

export class ClassicRandom {
  // `clock` gives the seconds since midnight that Reseed takes its seed from.
  constructor(clock) {
    this.clock = clock;
    this.state = INITIAL_STATE;
  }

  // Takes a new seed from the clock.
  Reseed() {
    this.reseedFrom(this.clock());
  }

  reseedFrom(seconds) {
    const h = float32Bits(Math.fround(seconds));
    this.state = ((this.state & 0xff0000ff) | ((((h & 0xffff) ^ (h >>> 16)) & 0xffff) << 8)) >>> 0;
  }

  // A number r, 0 <= r < 1: the next one for x > 0, the current one again for x = 0, and for
  // x < 0 one fixed by x alone, from which the sequence goes on.
  Draw(x) {
    if (x < 0) {
      const b = float32Bits(x);
      this.state = ((b + (b >>> 24)) >>> 0) & STATE_MASK;
    }
    if (x !== 0) {
      this.state = (Math.imul(this.state, 0x43fd43fd) + 0xc39ec3) & STATE_MASK;
    }
    return this.state / STATE_RANGE;
  }
}
