// The quest as the page carries it: the start room in a small element read at once, the whole
// quest in a large one read afterwards in pieces, so that the first room is shown before the
// browser has read the rest and the page answers input while it reads.

// A piece of the rooms' text parsed at a time, in UTF-16 units.
const PIECE = 1 << 19;

/// The start element's data: {v, start, name, count, room}, room being the fields of the
/// start room or null.
export function readStartData(text) {
  const data = JSON.parse(text);
  const fits = data !== null && typeof data === 'object' && Number.isInteger(data.start) &&
    Number.isInteger(data.count) && data.count >= 0 &&
    (data.room === null || Array.isArray(data.room));
  if (!fits) {
    throw new Error('page data of another shape');
  }
  return data;
}

/// The rooms of the start data as a list of its length with the start room in place; the
/// others are filled in by readRoomsInto.
export function startRooms(startData) {
  const rooms = new Array(startData.count);
  const start = startData.start > 1 ? startData.start : 1;
  if (startData.room !== null && start <= rooms.length) {
    rooms[start - 1] = startData.room;
  }
  return rooms;
}

/// The rooms of the whole quest's text, parsed in pieces of whole rooms: each room after the
/// first stands on a line of its own, and a line break stands nowhere else. `pause()` is
/// awaited between pieces of about `piece` units. A text of another layout is parsed whole.
export async function parseRooms(text, pause = () => Promise.resolve(), piece = PIECE) {
  const head = text.indexOf('"rooms":[');
  const tail = '}';
  if (head < 0 || !text.endsWith(']' + tail)) {
    return JSON.parse(text).rooms;
  }
  const from = head + '"rooms":['.length;
  const to = text.length - 1 - tail.length; // the closing bracket of the rooms
  const rooms = [];
  for (let at = from; at < to;) {
    let end = at + piece >= to ? to : text.indexOf(',\n', at + piece);
    if (end < 0 || end > to) {
      end = to;
    }
    for (const room of JSON.parse('[' + text.slice(at, end) + ']')) {
      rooms.push(room);
    }
    at = end + 2;
    if (at < to) {
      await pause();
    }
  }
  return rooms;
}

/// Fills `rooms` (from startRooms) with the quest's rooms, parsed from `text` in pieces.
/// Throws when the whole quest does not agree with the start data in its number of rooms.
export async function readRoomsInto(rooms, text, pause) {
  const all = await parseRooms(text, pause);
  if (all.length !== rooms.length) {
    throw new Error('page data of another shape');
  }
  for (let i = 0; i < all.length; i++) {
    rooms[i] = all[i];
  }
}
