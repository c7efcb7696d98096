import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { NO_ACTION, SECRET_ACTION, actionFor, scriptFieldOf } from '../actionmatch.js';

describe('actionFor', () => {
  it('picks the lowest matching choice, then the secret action, texts whole', () => {
    const cases = [
      // action, captions 1 to 4, secret action, expected
      ['Идти', ['Идти', 'Ждать', 'Идти', 'Открыть'], 'Открыть', 1],
      ['ОТКРЫТЬ', ['Идти', 'Ждать', 'Идти', 'Открыть'], 'Открыть', 4],
      ['ключ', ['non', 'non', 'non', 'non'], 'Ключ', SECRET_ACTION],
      ['non', ['non', 'a', 'b', 'c'], 'x', 1],
      [' ключ', ['a', 'b', 'c', 'd'], 'ключ', NO_ACTION],
      ['открыть\nдверь', ['Открыть\nдверь', 'b', 'c', 'd'], '', 1],
      ['открыть\r\nдверь', ['a', 'Открыть\nдверь', 'c', 'Открыть\r\nДверь'], '', 4],
      ['открытьдверь', ['Открыть\nдверь', 'b', 'c', 'd'], '', NO_ACTION],
      ['', ['a', 'b', 'c', 'd'], '', SECRET_ACTION],
    ];
    for (const [action, captions, thing, expected] of cases) {
      assert.equal(actionFor(action, (n) => captions[n - 1], thing), expected, action);
    }
  });

  it('reads no caption after the one that matches', () => {
    const asked = [];
    actionFor('b', (n) => {
      asked.push(n);
      return ['a', 'b', 'c', 'd'][n - 1];
    }, 'x');
    assert.deepEqual(asked, [1, 2]);
  });

  it('names the script field of each action', () => {
    assert.deepEqual([SECRET_ACTION, 1, 2, 3, 4].map(scriptFieldOf), ['dthing', 'd1', 'd2', 'd3', 'd4']);
  });
});
