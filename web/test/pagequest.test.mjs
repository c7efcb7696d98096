import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { parseRooms, readRoomsInto, readStartData, startRooms } from '../pagequest.js';

// The quest's text as publish writes it: each room after the first on a line of its own.
function questText(rooms) {
  return '{"v":1,"start":1,"rooms":[' + rooms.map((room) => JSON.stringify(room)).join(',\n') + ']}';
}

const ROOMS = [
  ['1', 'Комната', 'Строка\r\nстрока', 'a,\nb', null, 'non', '],\n[', '', '', '', '', '', ''],
  ['2', null, '"]}"', ',', 'x', 'non', 'non', '% 1', '', '', '', 'тайна', 'msg "!"'],
  ['3', '\u2028', '😀', 'q', 'w', 'e', 'r', '', '', '', '', '', ''],
];

describe('parseRooms', () => {
  it('gives the rooms of a text read in pieces of any size, or whole', async () => {
    for (const rooms of [[], ROOMS.slice(0, 1), ROOMS]) {
      for (const piece of [1, 40, 1 << 19]) {
        let pauses = 0;
        const parsed = await parseRooms(questText(rooms), async () => { pauses++; }, piece);
        assert.deepEqual(parsed, rooms, `${rooms.length} rooms, pieces of ${piece}`);
        assert.ok(pauses < Math.max(rooms.length, 1), 'a pause only between pieces');
      }
      // A text on one line, as an older page or a hand-made one has it.
      assert.deepEqual(await parseRooms(JSON.stringify({ v: 1, start: 1, rooms })), rooms);
    }
  });

  it('fills the start rooms in place and refuses a quest of another length', async () => {
    const start = readStartData(JSON.stringify({ v: 1, start: 2, name: 'Квест', count: 3, room: ROOMS[1] }));
    const rooms = startRooms(start);
    assert.equal(rooms.length, 3);
    assert.deepEqual(rooms[1], ROOMS[1]);
    await readRoomsInto(rooms, questText(ROOMS));
    assert.deepEqual(rooms, ROOMS);
    await assert.rejects(readRoomsInto(startRooms(start), questText(ROOMS.slice(1))));
    assert.throws(() => readStartData('{"v":1,"start":1,"count":-1,"room":null}'));
  });
});
