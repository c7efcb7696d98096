import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { lowerQt } from '../lowercase.js';

describe('lowerQt', () => {
  const cases = [
    ['ASCII', 'Go North 2', 'go north 2'],
    ['Cyrillic with Ё', 'ЁЛКА И ДВЕРЬ', 'ёлка и дверь'],
    ['a final capital sigma lowers as any sigma, without context', 'ΟΔΟΣ Σ', 'οδοσ σ'],
    ['dotted capital I becomes i and a combining dot', 'İSTANBUL', 'i\u0307stanbul'],
    ['titlecase digraph', '\u01c5', '\u01c6'],
    ['Kelvin and ohm signs', '\u212a\u2126', 'kω'],
    ['letters beyond the first plane', '\u{10400}\u{10401}', '\u{10428}\u{10429}'],
    ['letters newer than the desktop\'s tables stay', '\u1c89\ua7cb\u{10d50}\u{16ea0}', '\u1c89\ua7cb\u{10d50}\u{16ea0}'],
    ['a lone surrogate stays', 'A\ud801B\udc00', 'a\ud801b\udc00'],
    ['empty', '', ''],
  ];
  for (const [name, text, expected] of cases) {
    test(name, () => {
      assert.equal(lowerQt(text), expected);
    });
  }
});
