import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { ClassicRandom, secondsSinceMidnightOf } from '../randomsource.js';

const fixedClock = () => 0;

describe('ClassicRandom', () => {
  test('the reference sequence from the start, and 0 repeats without stepping', () => {
    const random = new ClassicRandom(fixedClock);
    for (const expected of [0.7055475, 0.533424, 0.5795186, 0.2895625, 0.301948]) {
      assert.ok(Math.abs(random.Draw(1) - expected) < 5e-7);
    }
    const current = random.Draw(0);
    assert.equal(random.Draw(0), current);
  });

  test('negative arguments fix the draw whatever came before', () => {
    assert.equal(new ClassicRandom(fixedClock).Draw(0), 0.01953125);
    for (const [x, expected] of [[-1, 0.224007], [-2, 0.7133257], [-10, 0.3276443], [-32768, null]]) {
      const fresh = new ClassicRandom(fixedClock);
      fresh.Draw(1);
      const r = fresh.Draw(x);
      const again = new ClassicRandom(fixedClock).Draw(x);
      assert.equal(r, again, `x = ${x}`);
      if (expected !== null) {
        assert.ok(Math.abs(r - expected) < 5e-7, `x = ${x}`);
      }
    }
  });

  test('reseeds from the clock\'s seconds as a float', () => {
    const random = new ClassicRandom(() => 45296.789);
    random.Reseed();
    assert.equal(random.state, 0xb7fa00);
    assert.equal(random.Draw(1), 241859 / 16777216);

    const later = new ClassicRandom(() => 45296.789);
    later.Draw(1);
    const before = later.state;
    later.Reseed();
    assert.equal(later.state, ((before & 0xff0000ff) | 0xb7fa00) >>> 0);
  });

  test('every draw is a float below 1, the state 24 bits', () => {
    const random = new ClassicRandom(fixedClock);
    for (let i = 0; i < 1000; i++) {
      const r = random.Draw(1);
      assert.ok(r >= 0 && r < 1 && Math.fround(r) === r);
      assert.ok(random.state >= 0 && random.state <= 0xffffff);
    }
  });
});

describe('secondsSinceMidnightOf', () => {
  test('milliseconds since local midnight as a float divided in float', () => {
    const seconds = secondsSinceMidnightOf(new Date(2026, 11, 17, 12, 34, 56, 789));
    assert.equal(seconds, Math.fround(45296.789));
    assert.equal(secondsSinceMidnightOf(new Date(2026, 0, 1, 0, 0, 0, 0)), 0);
    assert.equal(secondsSinceMidnightOf(new Date(2026, 0, 1, 23, 59, 59, 999)), Math.fround(86399.999));
  });
});
