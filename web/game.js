// The engine state of one game and the entries that the page calls, as the player's main
// window calls them: StartGame, NewGame, PickChoice, SubmitAction.
import { Interpreter } from './interpreter.js';
import { NO_ACTION, actionFor, scriptFieldOf } from './actionmatch.js';
import { asText } from './nullabletext.js';
import { QuestStore } from './queststore.js';
import { RoomDisplay } from './roomdisplay.js';
import { RuntimeError } from './runtimeerror.js';

// Version 2 keeps the action text as the number of the choice whose caption it equals, so that
// each text is kept once; version 1 kept it as a text always, and is still read.
const GAME_STATE_VERSION = 2;

// The view as the engine sees it, with what was last set on it remembered (what the view
// cannot be asked for), so that a saved game can put the window back exactly as it was.
class RememberingView {
  constructor(view) {
    this.view = view;
    this.window = {
      story: '',
      visible: [true, true, true, true],
      selected: 0,
      actionVisible: true,
      goEnabled: true,
    };
  }

  SetStory(text) {
    this.window.story = text;
    this.view.SetStory(text);
  }

  SetChoiceVisible(n, visible) {
    this.window.visible[n - 1] = visible;
    this.view.SetChoiceVisible(n, visible);
  }

  SelectChoice(n) {
    this.window.selected = n;
    this.view.SelectChoice(n);
  }

  SetActionVisible(visible) {
    this.window.actionVisible = visible;
    this.view.SetActionVisible(visible);
  }

  SetGoEnabled(enabled) {
    this.window.goEnabled = enabled;
    this.view.SetGoEnabled(enabled);
  }
}

// The calls whose effect the view itself can be asked for (the title, the captions, the action
// text), and messages, which are no part of the window, go to the view as they are.
for (const name of ['SetTitle', 'GetTitle', 'SetChoiceCaption', 'GetChoiceCaption',
                    'SetActionText', 'GetActionText', 'ShowMessage']) {
  RememberingView.prototype[name] = function passOn(...args) {
    return this.view[name](...args);
  };
}

function isSavedWindowState(w, version) {
  const isText = (t) => typeof t === 'string';
  const isFlag = (b) => typeof b === 'boolean';
  const isChoice = (n) => Number.isInteger(n) && n >= 0 && n <= 4;
  const action = version === 1 ? isText(w?.actionText)
    : isChoice(w?.actionOf) && (w.actionOf > 0 ? w.actionText === null : isText(w.actionText));
  return w !== null && typeof w === 'object' && isText(w.story) && isText(w.title) &&
    Array.isArray(w.captions) && w.captions.length === 4 && w.captions.every(isText) &&
    Array.isArray(w.visible) && w.visible.length === 4 && w.visible.every(isFlag) &&
    isChoice(w.selected) && action && isFlag(w.actionVisible) && isFlag(w.goEnabled);
}

export class Game {
  // `questData` is the quest as published: {v, start, rooms: [[ID, capt, hist, ...], ...]}.
  constructor(questData, view, random, options = {}) {
    this.quest = questData;
    this.random = random;
    this.ended = false;
    this.start = Number.isInteger(questData.start) && questData.start > 1 ? questData.start : 1;
    this.view = new RememberingView(view);
    this.store = new QuestStore(questData.rooms);
    this.display = new RoomDisplay(this.store, this.view);
    this.interpreter = new Interpreter(this.store, this.view, this.display, random,
      options.decimalSeparator ?? '.', () => {
        this.ended = true;
      });
  }

  get curThing() {
    return this.display.curThing;
  }

  // Opens the quest and shows its first room; a page that starts elsewhere goes there as a
  // script's move would. As the player, which tries a second provider after any error of the
  // first, a failed first display is made once more: what it showed stays until overwritten.
  StartGame() {
    try {
      this.openAndShow();
    } catch (error) {
      if (!(error instanceof RuntimeError)) {
        throw error;
      }
      this.openAndShow();
    }
  }

  openAndShow() {
    this.store.Open();
    if (this.start === 1) {
      this.display.FirstDisplay();
    } else if (!this.store.Eof()) {
      this.display.GoToRoom(this.start);
    }
  }

  // Back to the first room, out of the ended state. Raises on an empty quest.
  NewGame() {
    this.store.MoveFirst();
    if (this.start > 1) {
      this.store.Move(this.start - 1);
    }
    this.ended = false;
    this.view.SetGoEnabled(true);
    for (let n = 1; n <= 3; n++) {
      this.view.SetChoiceVisible(n, true); // choice 4 is left to ShowRoom
    }
    this.view.SetActionVisible(true);
    this.display.ShowRoom();
  }

  // Copies choice n's caption into the action box.
  PickChoice(n) {
    this.view.window.selected = n;
    this.view.SetActionText(this.view.GetChoiceCaption(n));
  }

  // Runs the script of the choice or secret action that the action text names (actionFor).
  async SubmitAction() {
    if (this.store.Eof() || this.store.Bof()) {
      return;
    }
    const action = actionFor(this.view.GetActionText(), (n) => this.view.GetChoiceCaption(n),
      this.curThing);
    if (action !== NO_ACTION) {
      await this.interpreter.RunScript(asText(this.store.FieldValue(scriptFieldOf(action))));
      return;
    }
    await this.view.ShowMessage('Введите корректную комманду!');
  }

  // The game as a plain object that JSON keeps: the cursor, the secret action, the generator
  // and what the window shows.
  saveState() {
    const w = this.view.window;
    const captions = [1, 2, 3, 4].map((n) => this.view.GetChoiceCaption(n));
    const actionText = this.view.GetActionText();
    const actionOf = captions.indexOf(actionText) + 1;
    return {
      v: GAME_STATE_VERSION,
      position: this.store.position,
      ended: this.ended,
      curThing: this.display.curThing,
      random: this.random.state,
      window: {
        story: w.story,
        title: this.view.GetTitle(),
        captions,
        visible: [...w.visible],
        selected: w.selected,
        actionOf,
        actionText: actionOf > 0 ? null : actionText,
        actionVisible: w.actionVisible,
        goEnabled: w.goEnabled,
      },
    };
  }

  // Puts a saved game back on the view. Throws an Error, and changes nothing, for a state
  // that does not fit this quest or this runtime.
  loadState(state) {
    const rooms = this.store.rooms.length;
    const fits = state !== null && typeof state === 'object' &&
      (state.v === 1 || state.v === GAME_STATE_VERSION) &&
      Number.isInteger(state.position) && state.position >= -1 && state.position <= rooms &&
      typeof state.ended === 'boolean' && typeof state.curThing === 'string' &&
      Number.isInteger(state.random) && state.random >= 0 && state.random <= 0xffffffff &&
      isSavedWindowState(state.window, state.v);
    if (!fits) {
      throw new Error('Сохранённая игра не подходит к этому квесту.');
    }
    const w = state.window;
    const view = this.view;
    this.store.position = state.position;
    this.ended = state.ended;
    this.display.curThing = state.curThing;
    this.random.state = state.random;
    view.SetStory(w.story);
    view.SetTitle(w.title);
    for (let n = 1; n <= 4; n++) {
      view.SetChoiceCaption(n, w.captions[n - 1]);
      view.SetChoiceVisible(n, w.visible[n - 1]);
    }
    if (w.selected > 0) {
      view.SelectChoice(w.selected);
    }
    view.SetActionText(state.v > 1 && w.actionOf > 0 ? w.captions[w.actionOf - 1] : w.actionText);
    view.SetActionVisible(w.actionVisible);
    view.SetGoEnabled(w.goEnabled);
  }
}
