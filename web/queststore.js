// The rooms of a quest under a cursor, as the player's store keeps them.
import { noCurrentRecordError } from './runtimeerror.js';

// The fields of a room in the quest data, in the table's order.
export const ROOM_FIELDS = ['ID', 'capt', 'hist', 'q1', 'q2', 'q3', 'q4',
  'd1', 'd2', 'd3', 'd4', 'thing', 'dthing'];

export const FIELD_INDEX = new Map(ROOM_FIELDS.map((name, index) => [name, index]));

// The read-only cursor over the rooms: position -1 is BOF, the number of rooms is EOF.
export class QuestStore {
  constructor(rooms) {
    this.rooms = rooms;
    this.position = 0;
  }

  // Puts the cursor on room 1, as opening the store does.
  Open() {
    this.position = 0;
  }

  Eof() {
    return this.position >= this.rooms.length;
  }

  Bof() {
    return this.rooms.length === 0 || this.position < 0;
  }

  // Raises 3021 on an empty table.
  MoveFirst() {
    if (this.rooms.length === 0) {
      throw noCurrentRecordError();
    }
    this.position = 0;
  }

  // Moves n rooms; passing either end leaves EOF or BOF. Raises 3021 for a move forward at
  // EOF or backward at BOF, and for no move at either.
  Move(n) {
    if ((n > 0 && this.Eof()) || (n < 0 && this.Bof()) || (n === 0 && (this.Eof() || this.Bof()))) {
      throw noCurrentRecordError();
    }
    this.position = Math.min(Math.max(this.position + n, -1), this.rooms.length);
  }

  // The fields of the current room; raises 3021 without one.
  currentRoom() {
    if (this.Eof() || this.Bof()) {
      throw noCurrentRecordError();
    }
    return this.rooms[this.position];
  }

  FieldValue(name) {
    return this.currentRoom()[FIELD_INDEX.get(name)];
  }
}
