// The rooms of a quest under a cursor, as the player's store keeps them, and their display:
// the first display at start and ShowRoom, with the player's two title prefixes.
import { invalidUseOfNullError, noCurrentRecordError } from './runtimeerror.js';

// The fields of a room in the quest data, in the table's order.
export const ROOM_FIELDS = ['ID', 'capt', 'hist', 'q1', 'q2', 'q3', 'q4',
  'd1', 'd2', 'd3', 'd4', 'thing', 'dthing'];

const FIELD_INDEX = new Map(ROOM_FIELDS.map((name, index) => [name, index]));

// The marker that hides a choice; compared exactly.
export const NO_CHOICE = 'non';

// Whether a choice of this caption is shown: any text but "non"; a null never differs from
// "non" either.
export function isChoiceShown(caption) {
  return caption !== null && caption !== NO_CHOICE;
}

// The secret action of a room, the text that its "thing" field holds; raises 94 on a null.
export function secretActionOf(room) {
  return asText(room[FIELD_INDEX.get('thing')]);
}

// Room 1 reads "Virn 1.0-" at start and "Virn 1.0b-" after a new game.
const FIRST_TITLE_PREFIX = 'Virn 1.0-';
const TITLE_PREFIX = 'Virn 1.0b-';

// A field's value read as text; raises 94 (invalid use of null) on a null.
export function asText(value) {
  if (value === null) {
    throw invalidUseOfNullError();
  }
  return value;
}

// `text` with the value appended; a null counts as the empty text.
export function appendTo(text, value) {
  return value === null ? text : text + value;
}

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

// Puts the room under the cursor on the view. Nothing here catches an error: a failed read
// stops the display at that step and the steps before it stay done.
export class RoomDisplay {
  constructor(store, view) {
    this.store = store;
    this.view = view;
    this.curThing = '';
  }

  // The first display at start: nothing at BOF or EOF; choices 2 to 4 that are "non" or null
  // are hidden and keep their caption; action text and selection untouched.
  FirstDisplay() {
    if (this.store.Eof() || this.store.Bof()) {
      return;
    }
    const room = this.store.currentRoom();
    const view = this.view;
    view.SetStory(asText(room[2]));
    view.SetTitle(appendTo(FIRST_TITLE_PREFIX, room[1]));
    // Choice 1 is never hidden here, even when it is "non".
    view.SetChoiceCaption(1, asText(room[3]));
    for (let n = 2; n <= 4; n++) {
      // A null is hidden without an error.
      const caption = room[2 + n];
      if (isChoiceShown(caption)) {
        view.SetChoiceCaption(n, caption);
      } else {
        view.SetChoiceVisible(n, false);
      }
    }
    this.curThing = secretActionOf(room);
  }

  // Shows the room under the cursor: nothing at EOF (BOF is not tested, so the read fails
  // there); every choice set and shown or hidden; the action text set to choice 1's caption
  // and choice 1 selected.
  ShowRoom() {
    if (this.store.Eof()) {
      return;
    }
    const room = this.store.currentRoom();
    const view = this.view;
    view.SetStory(asText(room[2]));
    view.SetTitle(appendTo(TITLE_PREFIX, room[1]));
    for (let n = 1; n <= 4; n++) {
      view.SetChoiceCaption(n, asText(room[2 + n]));
      view.SetChoiceVisible(n, isChoiceShown(view.GetChoiceCaption(n)));
    }
    this.curThing = secretActionOf(room);
    // Also when choice 1 is hidden: the action box then holds "non".
    view.SetActionText(view.GetChoiceCaption(1));
    view.SelectChoice(1);
  }

  // MoveFirst, Move by n - 1, ShowRoom.
  GoToRoom(n) {
    this.store.MoveFirst();
    this.store.Move(n - 1);
    this.ShowRoom();
  }
}
