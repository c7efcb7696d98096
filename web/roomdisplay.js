// The display of the room under the cursor: the first display at start and ShowRoom, with the
// player's two title prefixes.
import { appendTo, asText } from './nullabletext.js';
import { FIELD_INDEX } from './queststore.js';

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
