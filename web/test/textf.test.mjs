import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { CountSeparators, ParseStatement, SplitAlternatives } from '../textf.js';

const statements = [
  ['single statement without semicolon', '% 3', 0, '%', '3'],
  ['worked example, statement 0', 'msg "хахаха"; rand "% 7,% 5";', 0, 'msg', 'хахаха'],
  ['worked example, space after semicolon skipped', 'msg "хахаха"; rand "% 7,% 5";', 1, 'rand', '% 7,% 5'],
  ['worked example, after the last semicolon', 'msg "хахаха"; rand "% 7,% 5";', 2, '', ''],
  ['beyond the last semicolon', '% 1;% 2', 5, '', ''],
  ['negative statement number', '% 1;% 2', -1, '', ''],
  ['spaces only', '    ', 0, '', ''],
  ['two spaces end the statement', '%  3', 0, '%', ''],
  ['command against its argument', '%3', 0, '%3', ''],
  ['word after the argument ignored', '% 3 и дальше', 0, '%', '3'],
  ['quoted text joined with the letters around it', 'msg ab"c d"ef', 0, 'msg', 'abc def'],
  ['empty pair of quotes runs on to the next quote', 'msg ""x y" z', 0, 'msg', '"x y'],
  ['quoted semicolon is text in its statement', 'msg "a;b"; % 2', 0, 'msg', 'a;b'],
  ['quoted semicolon still counts for later statements', 'msg "a;b"; % 2', 1, 'b; % 2', ''],
  ['unclosed quote runs to the end', 'msg "a; b', 0, 'msg', 'a; b'],
  ['line break after a semicolon is part of the command', '% 1;\r\n% 2', 1, '\r\n%', '2'],
  ['tab and no-break space are ordinary characters', '\t%\u00a01', 0, '\t%\u00a01', ''],
  ['trailing spaces not trimmed here', '  msg"  x  "', 0, 'msg  x  ', ''],
  ['a pair of surrogates stays whole', 'msg "\u{1F5DD}"', 0, 'msg', '\u{1F5DD}'],
];

describe('ParseStatement', () => {
  for (const [name, script, n, command, argument] of statements) {
    test(name, () => {
      assert.deepEqual(ParseStatement(n, script), [command, argument]);
    });
  }
});

describe('CountSeparators', () => {
  test('counts quoted semicolons too', () => {
    assert.equal(CountSeparators('msg "a;b"; % 2;'), 3);
    assert.equal(CountSeparators(''), 0);
  });

  test('overflows at the 32,768th semicolon, not before', () => {
    assert.equal(CountSeparators(';'.repeat(32767)), 32767);
    assert.throws(() => CountSeparators(';'.repeat(32768)), { number: 6, description: 'Переполнение' });
  });
});

describe('SplitAlternatives', () => {
  const cases = [
    ['two alternatives', '% 2,% 3', '% 2', '% 3'],
    ['space after the comma kept', '% 2, % 3', '% 2', ' % 3'],
    ['no comma', '% 2', '% 2', ''],
    ['commas at the end dropped', 'a,b,,,', 'a', 'b'],
    ['empty text', '', '', ''],
  ];
  for (const [name, text, first, second] of cases) {
    test(name, () => {
      assert.deepEqual(SplitAlternatives(text), [first, second]);
    });
  }

  test('a third alternative is subscript out of range', () => {
    assert.throws(() => SplitAlternatives('% 1,% 2,% 3'), { number: 9, description: 'Индекс вне диапазона' });
  });

  test('the 32,768th comma overflows', () => {
    assert.deepEqual(SplitAlternatives('a,b' + ','.repeat(32765)), ['a', 'b']);
    assert.throws(() => SplitAlternatives(','.repeat(32768)), { number: 6 });
  });
});
