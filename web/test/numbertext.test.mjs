import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { decimalSeparatorOf, textToInteger } from '../numbertext.js';

// [text, value with "," as the locale's separator, value with "."]; a number is an error.
const cases = [
  ['7', 7, 7],
  ['  7  ', 7, 7],
  ['+7', 7, 7],
  ['-7', -7, -7],
  ['-0', 0, 0],
  ['00007', 7, 7],
  ['0000032767', 32767, 32767],
  ['2,5', 2, { error: 13 }],
  ['3,5', 4, { error: 13 }],
  ['2.5', 2, 2],
  ['3.5', 4, 4],
  ['2.51', 3, 3],
  ['2.500001', 3, 3],
  ['-2.5', -2, -2],
  ['-3,5', -4, { error: 13 }],
  [',5', 0, { error: 13 }],
  ['.6', 1, 1],
  ['5.', 5, 5],
  ['32767', 32767, 32767],
  ['32767.4', 32767, 32767],
  ['32767.5', { error: 6 }, { error: 6 }],
  ['-32768', -32768, -32768],
  ['-32768.5', -32768, -32768],
  ['-32769', { error: 6 }, { error: 6 }],
  ['123456', { error: 6 }, { error: 6 }],
  ['', { error: 13 }, { error: 13 }],
  ['   ', { error: 13 }, { error: 13 }],
  ['+', { error: 13 }, { error: 13 }],
  ['.', { error: 13 }, { error: 13 }],
  ['1.2.3', { error: 13 }, { error: 13 }],
  ['1,2.3', { error: 13 }, { error: 13 }],
  ['1 2', { error: 13 }, { error: 13 }],
  ['+-1', { error: 13 }, { error: 13 }],
  ['1e2', { error: 13 }, { error: 13 }],
  ['\u0661', { error: 13 }, { error: 13 }],
  ['\t1', { error: 13 }, { error: 13 }],
  ['слово', { error: 13 }, { error: 13 }],
];

describe('textToInteger', () => {
  for (const [text, withComma, withPoint] of cases) {
    for (const [separator, expected] of [[',', withComma], ['.', withPoint]]) {
      test(`${JSON.stringify(text)} with "${separator}"`, () => {
        if (typeof expected === 'number') {
          assert.equal(textToInteger(text, separator), expected);
        } else {
          assert.throws(() => textToInteger(text, separator), { number: expected.error });
        }
      });
    }
  }

  test('a separator of more than one character is taken whole', () => {
    assert.equal(textToInteger('2٫5', '٫'), 2);
    assert.equal(textToInteger('3::5', '::'), 4);
    assert.throws(() => textToInteger('3:5', '::'), { number: 13 });
  });
});

describe('decimalSeparatorOf', () => {
  test('the separator of the language', () => {
    assert.equal(decimalSeparatorOf('ru-RU'), ',');
    assert.equal(decimalSeparatorOf('de'), ',');
    assert.equal(decimalSeparatorOf('en-US'), '.');
  });

  test('a point for a tag that is no language', () => {
    assert.equal(decimalSeparatorOf('не язык!'), '.');
  });
});
