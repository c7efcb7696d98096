// Quests and games for the unit tests: rooms with every field a text or null, "non" and empty
// scripts by default, and a game wired to a recording view as the page wires it.
import { Game } from '../game.js';
import { RecordingView } from './recordingview.mjs';

// One room: [ID, capt, hist, q1..q4, d1..d4, thing, dthing], from named fields.
export function room(fields = {}) {
  const q = fields.q ?? [];
  const d = fields.d ?? [];
  const or = (value, fallback) => (value === undefined ? fallback : value);
  return [
    or(fields.id, '1'), or(fields.capt, 'Комната'), or(fields.hist, 'История'),
    or(q[0], 'non'), or(q[1], 'non'), or(q[2], 'non'), or(q[3], 'non'),
    or(d[0], ''), or(d[1], ''), or(d[2], ''), or(d[3], ''),
    or(fields.thing, 'non'), or(fields.dthing, ''),
  ];
}

export function quest(rooms, start = 1) {
  return { v: 1, start, rooms };
}

// A generator whose draws the test gives; an unscripted draw gives 0.
export class ScriptedRandom {
  constructor(draws = []) {
    this.draws = [...draws];
    this.drawArguments = [];
    this.reseeds = 0;
    this.state = 0;
  }

  Reseed() {
    this.reseeds++;
  }

  Draw(x) {
    this.drawArguments.push(x);
    return this.draws.length > 0 ? this.draws.shift() : 0;
  }
}

// A game on the rooms with a recording view whose click comes back as PickChoice.
export function wiredGame(rooms, { draws = [], separator = ',', start = 1 } = {}) {
  const view = new RecordingView();
  const random = new ScriptedRandom(draws);
  const game = new Game(quest(rooms, start), view, random, { decimalSeparator: separator });
  view.onClick = (n) => game.PickChoice(n);
  return { view, random, game };
}

// Seven rooms named after their numbers; room 4 offers its fourth choice.
export function numberedRooms(count = 7) {
  return Array.from({ length: count }, (_, i) => room({
    id: String(i + 1), capt: `Комната ${i + 1}`, hist: `История ${i + 1}`,
    q: [`Выбор ${i + 1}`, 'b', 'non', i === 3 ? 'Четвёртый' : 'non'], thing: 'x',
  }));
}
