// The page that plays a quest: the player's window on the elements of page.html, the engine's
// entries run one at a time from the user's events, the game saved after every step.
import { Game } from './game.js';
import { ClassicRandom, secondsSinceMidnightOf } from './randomsource.js';
import { RuntimeError, fatalErrorText } from './runtimeerror.js';
import { decimalSeparatorOf } from './numbertext.js';
import { SaveSlot, SaveRefused, SAVE_TEXTS, questSaveKey } from './saves.js';

// Six lines, each ended by CR LF; the spaces at the ends of lines 1 to 5 belong to the text.
const HOW_TO_PLAY =
  'Для игры вы должны выбрать 1 из перечисленных ниже \r\n' +
  'ответов. + Составитель карты квеста может спрятать 1 \r\n' +
  'секретное действие, оно не отображается на экране, но \r\n' +
  'его можно ввести с клавиатуры. Поэтому я рекомендую \r\n' +
  'внимателно следить за текстом истории. \r\n' +
  '-'.repeat(99) + '\r\n';

const WINDOW_TITLE = 'Virn';

/// A text as an element shows it: a line break of any kind as one, null as nothing.
function shownText(text) {
  return text === null || text === undefined ? '' : String(text).replace(/\r\n?/g, '\n');
}

function pageElement(id) {
  return document.getElementById(id);
}

/// Shows `dialog` modal with `text` (when given); resolves when the user closes it.
function showPageDialog(dialog, text) {
  if (text !== undefined)
    dialog.querySelector('.text').textContent = shownText(text);
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(), { once: true });
    dialog.showModal();
  });
}

/// The player's window on the page's elements (the PlayerView of the engine).
class PageView {
  constructor() {
    this.story = pageElement('story');
    this.heading = pageElement('title');
    this.choices = [1, 2, 3, 4].map((n) => pageElement('choice-' + n));
    this.radios = this.choices.map((label) => label.querySelector('input'));
    this.captionTexts = this.choices.map((label) => label.querySelector('span'));
    this.actionLabel = document.querySelector('label[for="action"]');
    this.action = pageElement('action');
    this.go = pageElement('go');
    this.message = pageElement('message');
    this.game = null;
    this.scrollReset = null;
    this.reset();
  }

  /// The window as the player creates it, before StartGame.
  reset() {
    this.SetStory('');
    this.SetTitle(WINDOW_TITLE);
    for (let n = 1; n <= 4; n++) {
      this.SetChoiceCaption(n, 'Вопрос' + n);
      this.SetChoiceVisible(n, true);
      this.radios[n - 1].checked = false;
    }
    this.SetActionText('');
    this.SetActionVisible(true);
    this.SetGoEnabled(true);
  }

  SetStory(text) {
    this.storyText = text;
    this.story.textContent = shownText(text);
    // Back to the top before the next frame is drawn: set here, the scroll position would
    // make the browser lay the page out in the middle of the script, once for every story.
    this.scrollReset ??= requestAnimationFrame(() => {
      this.scrollReset = null;
      this.story.scrollTop = 0;
    });
  }

  SetTitle(text) {
    this.title = text;
    document.title = shownText(text);
    this.heading.textContent = shownText(text);
  }

  GetTitle() {
    return this.title;
  }

  SetChoiceCaption(n, text) {
    this.captions ??= [];
    this.captions[n - 1] = text;
    this.captionTexts[n - 1].textContent = shownText(text);
  }

  GetChoiceCaption(n) {
    return this.captions[n - 1];
  }

  SetChoiceVisible(n, visible) {
    this.choices[n - 1].hidden = !visible;
  }

  SelectChoice(n) {
    this.radios[n - 1].checked = true;
    this.game.PickChoice(n);
  }

  SetActionText(text) {
    // The box drops line breaks from its value; the engine reads back exactly what it set.
    this.actionText = text;
    this.action.value = shownText(text);
  }

  GetActionText() {
    // What the box shows, unless it still shows the text set last (which may hold line breaks).
    return this.action.value === shownText(this.actionText) ? this.actionText : this.action.value;
  }

  SetActionVisible(visible) {
    // The box goes with its label; «Идти» stays where it is, as in the player.
    this.action.hidden = !visible;
    this.actionLabel.hidden = !visible;
  }

  SetGoEnabled(enabled) {
    this.go.disabled = !enabled;
  }

  ShowMessage(text) {
    return showPageDialog(this.message, text);
  }

  /// What the window shows, for a save.
  shown() {
    return {
      story: this.storyText,
      title: this.title,
      captions: this.captions.slice(),
      visible: this.choices.map((label) => !label.hidden),
      selected: this.radios.findIndex((radio) => radio.checked) + 1,
      action: this.GetActionText(),
      actionVisible: !this.action.hidden,
      goEnabled: !this.go.disabled,
    };
  }

  /// Shows a saved window again; throws on a record of another shape.
  showSaved(saved) {
    const text = (value) => value === null || typeof value === 'string';
    const flags = (list) => Array.isArray(list) && list.length === 4 &&
      list.every((flag) => typeof flag === 'boolean');
    if (!text(saved.story) || !text(saved.title) || !text(saved.action) ||
        !Array.isArray(saved.captions) || saved.captions.length !== 4 ||
        !saved.captions.every(text) || !flags(saved.visible) ||
        !Number.isInteger(saved.selected) || saved.selected < 0 || saved.selected > 4 ||
        typeof saved.actionVisible !== 'boolean' || typeof saved.goEnabled !== 'boolean')
      throw new SaveRefused('unfit');
    this.SetStory(saved.story);
    this.SetTitle(saved.title);
    for (let n = 1; n <= 4; n++) {
      this.SetChoiceCaption(n, saved.captions[n - 1]);
      this.SetChoiceVisible(n, saved.visible[n - 1]);
      this.radios[n - 1].checked = saved.selected === n;
    }
    this.SetActionText(saved.action);
    this.SetActionVisible(saved.actionVisible);
    this.SetGoEnabled(saved.goEnabled);
  }
}

/// The page: one game of the quest, its menu, its saves.
class QuestPage {
  constructor(questElement) {
    const questText = questElement.textContent;
    this.questData = JSON.parse(questText);
    this.view = new PageView();
    this.slot = new SaveSlot(questSaveKey(questText, questElement.dataset.sha256));
    this.game = null;
    this.busy = false;   // an engine entry is running (it may wait for a message)
    this.stopped = false; // a run-time error ended the game: only «Новая игра» is taken
    this.notice = pageElement('notice');
    this.gameBox = pageElement('game');
    this.resumeButton = pageElement('resume');
    this.newGameButton = pageElement('new-game');
    this.menuButtons = [pageElement('show-howto'), pageElement('show-about')];
    this.toldUnsaved = false;
    this.wire();
  }

  wire() {
    const view = this.view;
    view.radios.forEach((radio, i) => {
      // A click, the space bar and the arrow keys all select a choice through a click.
      radio.addEventListener('click', () => this.run(() => this.game.PickChoice(i + 1)));
    });
    view.go.addEventListener('click', () => this.pressGo());
    document.addEventListener('keydown', (event) => this.keyDown(event));
    this.newGameButton.addEventListener('click', () => this.newGame());
    this.resumeButton.addEventListener('click', () => this.resume());
    pageElement('show-howto').addEventListener('click', () => {
      showPageDialog(pageElement('howto'), HOW_TO_PLAY);
    });
    pageElement('show-about').addEventListener('click', () => {
      showPageDialog(pageElement('about'));
    });
    for (const dialog of document.querySelectorAll('dialog'))
      dialog.querySelector('.close').addEventListener('click', () => dialog.close());
  }

  start() {
    if (!this.slot.available)
      this.tellUnsaved();
    if (this.slot.has()) {
      this.say(SAVE_TEXTS.offer);
      this.gameBox.hidden = true;
      this.resumeButton.hidden = false;
      this.resumeButton.focus();
      return;
    }
    this.freshGame();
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

  // A game as a fresh start of the player: a new window, StartGame.
  freshGame() {
    this.stopped = false;
    this.setTakingInput(true);
    this.resumeButton.hidden = true;
    this.gameBox.hidden = false;
    this.view.reset();
    this.makeGame();
    this.run(() => this.game.StartGame());
  }

  newGame() {
    if (this.busy)
      return;
    if (this.game === null || this.stopped) {
      if (this.notice.textContent === SAVE_TEXTS.offer)
        this.say('');
      this.freshGame();
      return;
    }
    this.run(() => this.game.NewGame());
  }

  resume() {
    this.resumeButton.hidden = true;
    this.say('');
    let record;
    try {
      record = this.slot.read();
      this.makeGame();
      this.view.showSaved(record.view);
      this.game.loadState(record.game);
    } catch (error) {
      // A record that this page cannot read back, or a game that the quest refuses.
      this.slot.remove();
      this.freshGame();
      this.say(error instanceof SaveRefused && error.reason === 'newer' ? SAVE_TEXTS.newer
                                                                         : SAVE_TEXTS.unfit);
      return;
    }
    this.gameBox.hidden = false;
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
  // and puts the focus where the next action is. A run-time error ends the game.
  async run(entry) {
    if (this.busy || this.stopped)
      return;
    this.busy = true;
    this.gameBox.setAttribute('aria-busy', 'true');
    try {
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
    this.save();
    this.placeFocus();
  }

  save() {
    if (!this.slot.available)
      return;
    if (!this.slot.write(this.game.saveState(), this.view.shown()))
      this.tellUnsaved();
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

  placeFocus() {
    const view = this.view;
    if (this.game.ended || this.stopped) {
      this.newGameButton.focus();
      this.newGameButton.scrollIntoView({ block: 'nearest' });
      return;
    }
    const offered = view.radios.filter((radio, i) => !view.choices[i].hidden);
    const target = offered.find((radio) => radio.checked) ?? offered[0] ??
      (view.action.hidden ? null : view.action) ?? (view.go.disabled ? null : view.go);
    (target ?? this.newGameButton).focus();
  }
}

/// Starts the page on the quest in its data element.
function startQuestPage() {
  const page = new QuestPage(pageElement('quest'));
  page.start();
}

// The live preview's page (live.js) builds on this one and starts itself.
export { QuestPage, pageElement };
if (!pageElement('live'))
  startQuestPage();
