// The page that plays a quest: the player's window on the elements of page.html, the engine's
// entries run one at a time from the user's events, the game saved after every step.
import { Game } from './game.js';
import { ClassicRandom, secondsSinceMidnightOf } from './randomsource.js';
import { RuntimeError, fatalErrorText } from './runtimeerror.js';
import { decimalSeparatorOf } from './numbertext.js';
import { SaveSlot, SaveRefused, SAVE_TEXTS, questSaveKey } from './saves.js';
import { readRoomsInto, readStartData, startRooms } from './pagequest.js';
import { PageView, WINDOW_TITLE, pageElement, showPageDialog } from './pageview.js';

// Six lines, each ended by CR LF; the spaces at the ends of lines 1 to 5 belong to the text.
const HOW_TO_PLAY =
  'Для игры вы должны выбрать 1 из перечисленных ниже \r\n' +
  'ответов. + Составитель карты квеста может спрятать 1 \r\n' +
  'секретное действие, оно не отображается на экране, но \r\n' +
  'его можно ввести с клавиатуры. Поэтому я рекомендую \r\n' +
  'внимателно следить за текстом истории. \r\n' +
  '-'.repeat(99) + '\r\n';

// When the quest's rooms on the page cannot be read (the file was changed by hand, or cut).
const BROKEN_PAGE = 'Страница квеста повреждена: его комнаты не прочитать. Опубликуйте квест ' +
  'заново (virnquest publish).';

/// Resolves after the browser has painted what the page shows now.
function afterPaint() {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

// The first paint shown (firstPaintShown): one watch for the whole page.
let firstPaint = null;

/// Resolves once the browser has shown the page's first paint, as its paint timing tells (work
/// begun before then delays the showing); where paint timing is not told, after the first
/// frame, and at the latest a second after it. In a tab not shown, not before it is shown.
function firstPaintShown() {
  firstPaint ??= watchFirstPaint();
  return firstPaint;
}

function watchFirstPaint() {
  if (typeof PerformanceObserver === 'undefined' ||
      !PerformanceObserver.supportedEntryTypes?.includes('paint'))
    return afterPaint();
  return new Promise((resolve) => {
    const observer = new PerformanceObserver((entries) => {
      if (entries.getEntriesByName('first-contentful-paint').length > 0)
        shown();
    });
    const shown = () => {
      observer.disconnect();
      setTimeout(resolve, 0);
    };
    observer.observe({ type: 'paint', buffered: true });
    afterPaint().then(() => setTimeout(shown, 1000));
  });
}

/// Resolves once the document is parsed, the quest's element included.
function documentParsed() {
  if (document.readyState !== 'loading')
    return Promise.resolve();
  return new Promise((resolve) => {
    document.addEventListener('DOMContentLoaded', () => resolve(), { once: true });
  });
}

/// The page: one game of the quest, its menu, its saves.
class QuestPage {
  constructor(startElement) {
    const sha256 = startElement.dataset.sha256;
    if (sha256) {
      // A published page: the start room now, the whole quest read after the first paint.
      const startData = readStartData(startElement.textContent);
      this.questData = { v: startData.v, start: startData.start, rooms: startRooms(startData) };
      this.name = startData.name;
      this.slot = new SaveSlot(questSaveKey('', sha256), this.name);
      this.roomsBroken = false;
      this.roomsRead = this.readRooms(this.questData.rooms).catch(() => {
        this.roomsBroken = true;
      });
    } else {
      // The page opened from the source folder: its quest is read whole, it is small.
      const questText = pageElement('quest').textContent;
      this.questData = JSON.parse(questText);
      this.name = '';
      this.slot = new SaveSlot(questSaveKey(questText), this.name);
      this.roomsRead = Promise.resolve();
      this.roomsBroken = false;
    }
    this.view = new PageView();
    this.game = null;
    this.busy = false;   // an engine entry is running (it may wait for a message)
    this.stopped = false; // a run-time error ended the game: only «Новая игра» is taken
    this.offering = false; // the page asks whether to take the save of another tab
    this.offeringSaved = false; // the page asks whether to continue the saved game
    this.otherSaved = false; // another tab saved while an entry ran
    this.notice = pageElement('notice');
    this.storageNotice = pageElement('storage-notice');
    this.gameBox = pageElement('game');
    this.savedGame = pageElement('saved-game');
    this.newGameButton = pageElement('new-game');
    this.menuButtons = [pageElement('show-howto'), pageElement('show-about')];
    this.otherTab = pageElement('other-tab');
    this.toldUnsaved = false;
    this.wire();
  }

  async readRooms(rooms) {
    await documentParsed();
    await firstPaintShown();
    await readRoomsInto(rooms, pageElement('quest').textContent,
                        () => new Promise((resolve) => setTimeout(resolve, 0)));
    // For measurements (bench/web): when the page could take any step.
    performance.mark('virn-quest-read');
  }

  wire() {
    const view = this.view;
    view.radios.forEach((radio, i) => {
      // A click, the space bar and the arrow keys all select a choice through a click; it
      // copies a caption and reads no room.
      radio.addEventListener('click', () => this.run(() => this.game.PickChoice(i + 1), false));
    });
    view.go.addEventListener('click', () => this.pressGo());
    document.addEventListener('keydown', (event) => this.keyDown(event));
    this.newGameButton.addEventListener('click', () => this.newGame());
    pageElement('resume').addEventListener('click', () => this.answerSaved(true));
    pageElement('resume-new').addEventListener('click', () => this.answerSaved(false));
    // Escape keeps the saved game: nothing is lost by leaving the question.
    this.savedGame.addEventListener('cancel', (event) => {
      event.preventDefault();
      this.answerSaved(true);
    });
    pageElement('show-howto').addEventListener('click', () => {
      showPageDialog(pageElement('howto'), HOW_TO_PLAY);
    });
    pageElement('show-about').addEventListener('click', () => {
      showPageDialog(pageElement('about'));
    });
    for (const close of document.querySelectorAll('dialog .close'))
      close.addEventListener('click', () => close.closest('dialog').close());
    pageElement('take-other').addEventListener('click', () => this.answerOtherTab(true));
    pageElement('keep-own').addEventListener('click', () => this.answerOtherTab(false));
    this.otherTab.addEventListener('cancel', () => this.answerOtherTab(false));
  }

  // The first room at once; the saves after it is painted, since the browser's first read of
  // its storage takes longer than all the rest of the start. A saved game is then offered over
  // the first room, which is the new game the player may choose instead.
  start() {
    document.querySelector('.menu').hidden = false;
    this.freshGame(true);
    firstPaintShown().then(() => this.openSaves());
  }

  openSaves() {
    this.slot.open();
    window.addEventListener('storage', (event) => this.storageChanged(event));
    this.slot.probe();
    if (!this.slot.available)
      this.tellUnsaved();
    if (this.slot.full)
      this.storageNotice.textContent = SAVE_TEXTS.full;
    if (this.slot.has() && !this.stopped) {
      this.offeringSaved = true;
      pageElement('saved-game-name').textContent = this.name || WINDOW_TITLE;
      this.savedGame.showModal();
    } else if (!this.stopped) {
      this.save();
    }
    // For measurements and tests: the page has read its saves.
    performance.mark('virn-saves-read');
  }

  answerSaved(resume) {
    if (!this.offeringSaved)
      return;
    this.offeringSaved = false;
    this.savedGame.close();
    // The first room under the question is the new game; its first save replaces the old one.
    if (!resume || this.loadSaved())
      this.save();
    this.placeFocus();
  }

  say(text) {
    this.notice.textContent = text;
  }

  tellUnsaved() {
    if (this.toldUnsaved)
      return;
    this.toldUnsaved = true;
    this.say(SAVE_TEXTS.unavailable);
  }

  makeGame() {
    const random = new ClassicRandom(() => secondsSinceMidnightOf(new Date()));
    this.game = new Game(this.questData, this.view, random,
                         { decimalSeparator: decimalSeparatorOf(navigator.language) });
    this.view.game = this.game;
  }

  // A new game on a window as the player's start shows it, taking input; not yet started.
  newWindowGame() {
    this.stopped = false;
    this.setTakingInput(true);
    this.gameBox.hidden = false;
    this.view.reset();
    this.makeGame();
  }

  // A game as a fresh start of the player: a new window, StartGame, which reads the start
  // room alone and so need not wait for the rest of the quest.
  freshGame(focusInFrame = false) {
    this.newWindowGame();
    this.run(() => this.game.StartGame(), false, true, focusInFrame);
  }

  newGame() {
    if (this.busy)
      return;
    if (this.game === null || this.stopped) {
      this.freshGame();
      return;
    }
    this.run(() => this.game.NewGame());
  }

  // Puts the saved game on the page; a record that this page cannot read back, or a game
  // that the quest refuses, is removed and a new game begun. Gives whether it was taken.
  loadSaved() {
    try {
      const record = this.slot.read();
      this.stopped = false;
      this.setTakingInput(true);
      this.makeGame();
      this.game.loadState(record.game);
      this.view.newStory = true;
      return true;
    } catch (error) {
      this.slot.remove();
      this.freshGame();
      this.say(error instanceof SaveRefused && error.reason === 'newer' ? SAVE_TEXTS.newer
                                                                         : SAVE_TEXTS.unfit);
      return false;
    }
  }

  // Another tab or window of this quest wrote its save: offer to take it or keep this game.
  storageChanged(event) {
    // While the saved game is offered, the answer reads the latest save anyway.
    if (event.key !== this.slot.key || event.newValue === null ||
        event.newValue === this.slot.written || this.game === null || this.offeringSaved)
      return;
    if (this.busy) {
      this.otherSaved = true;
      return;
    }
    this.offerOtherTab();
  }

  offerOtherTab() {
    this.otherSaved = false;
    if (this.offering)
      return;
    this.offering = true;
    this.otherTab.showModal();
  }

  answerOtherTab(take) {
    if (!this.offering)
      return;
    this.offering = false;
    if (this.otherTab.open)
      this.otherTab.close();
    if (take && this.slot.has()) {
      this.say('');
      if (this.loadSaved()) {
        this.gameBox.hidden = false;
        this.placeFocus();
      }
      return;
    }
    // This game stays and replaces the other one's save.
    if (this.game !== null && !this.stopped)
      this.save();
    this.placeFocus();
  }

  pressGo() {
    if (this.view.go.disabled || this.view.go.hidden)
      return;
    this.run(() => this.game.SubmitAction());
  }

  keyDown(event) {
    if (event.key !== 'Enter' || event.isComposing || event.altKey || event.ctrlKey ||
        event.metaKey || document.querySelector('dialog[open]'))
      return;
    const target = event.target;
    // Another button takes Enter as its own press; everywhere else Enter means «Идти».
    if (target instanceof HTMLButtonElement && target !== this.view.go)
      return;
    event.preventDefault();
    if (!this.stopped && !this.gameBox.hidden)
      this.pressGo();
  }

  // Runs one engine entry to its end (through any message it waits for), then saves the game
  // and puts the focus where the next action is. A run-time error ends the game. An entry
  // that may read any room waits until the whole quest is read; a start saves after the
  // first paint. The focus lays the page out: on the page's first room it waits for the first
  // frame, so that the document is parsed without a layout in the middle.
  async run(entry, needsRooms = true, saveLater = false, focusInFrame = false) {
    if (this.busy || this.stopped)
      return;
    this.busy = true;
    this.gameBox.setAttribute('aria-busy', 'true');
    try {
      if (needsRooms) {
        await this.roomsRead;
        if (this.roomsBroken) {
          await this.view.ShowMessage(BROKEN_PAGE);
          return;
        }
      }
      await entry();
    } catch (error) {
      if (!(error instanceof RuntimeError))
        throw error;
      await this.stop(error);
      return;
    } finally {
      this.busy = false;
      this.gameBox.setAttribute('aria-busy', 'false');
    }
    if (saveLater)
      afterPaint().then(() => this.stopped || this.save());
    else
      this.save();
    if (focusInFrame)
      requestAnimationFrame(() => this.placeFocus());
    else
      this.placeFocus();
    if (this.otherSaved)
      this.offerOtherTab();
  }

  save() {
    if (!this.slot.available || this.offering || this.offeringSaved)
      return;
    if (this.slot.write(this.game.saveState())) {
      this.storageNotice.textContent = '';
    } else if (this.slot.full) {
      this.storageNotice.textContent = SAVE_TEXTS.full;
    } else {
      this.tellUnsaved();
    }
  }

  // The player's fatal report; afterwards the page takes no input but «Новая игра».
  async stop(error) {
    this.stopped = true;
    this.slot.remove();
    this.setTakingInput(false);
    await showPageDialog(pageElement('fatal'), fatalErrorText(error));
    this.newGameButton.focus();
  }

  setTakingInput(taking) {
    pageElement('choices').disabled = !taking;
    this.view.action.disabled = !taking;
    if (!taking)
      this.view.go.disabled = true;
    for (const button of this.menuButtons)
      button.disabled = !taking;
  }

  // The focus goes where the next action is, or to the story at an ending (so that one more
  // Enter does not start again). A new room is shown from its start: the focus does not
  // scroll the page down to the choices.
  placeFocus() {
    const view = this.view;
    const newRoom = view.newStory;
    view.newStory = false;
    let target;
    if (this.stopped) {
      target = this.newGameButton;
    } else if (this.game.ended) {
      target = view.story;
    } else {
      const offered = view.radios.filter((radio, i) => !view.choices[i].hidden);
      target = offered.find((radio) => radio.checked) ?? offered[0] ??
        (view.action.hidden ? null : view.action) ?? (view.go.disabled ? null : view.go) ??
        view.story;
    }
    target.focus({ preventScroll: newRoom });
    if (newRoom) {
      // At the top of the page the story is in view; no layout is forced there.
      const top = scrollY > 0 ? view.story.getBoundingClientRect().top : 0;
      if (top < 0 || top > innerHeight / 2)
        view.story.scrollIntoView({ block: 'start' });
    } else if (!this.stopped) {
      target.scrollIntoView({ block: 'nearest' });
    }
  }
}

/// Starts the page on the quest in its data elements.
function startQuestPage() {
  const page = new QuestPage(pageElement('quest-start'));
  page.start();
  // For measurements (bench/web): the first room, or the offer to continue, is on the page.
  performance.mark('virn-first-room');
}

// The live preview's page (live.js) builds on this one and starts itself.
export { QuestPage, pageElement };
if (!pageElement('live'))
  startQuestPage();
