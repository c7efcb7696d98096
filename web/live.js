// The live preview's page (`virnquest preview --watch`): the quest page, following the quest's
// text. Each save of the text reaches it as a server-sent event; the page plays the reader's
// steps again on the new text and stays where the reader is, or says where the steps stopped
// fitting. Beside the game, the quest's map; a click on a room plays from there.
import { QuestPage, pageElement } from './page.js';
import { Game } from './game.js';
import { ClassicRandom } from './randomsource.js';
import { RuntimeError } from './runtimeerror.js';
import { decimalSeparatorOf } from './numbertext.js';
import { ReplayClock, goStep, misfitText, roomKey } from './livereplay.js';
import { mapDrawing, markRoom } from './livemap.js';

const TEXTS = {
  mapName: 'Карта квеста',
  mapHint: 'Щёлкните комнату, чтобы играть с неё.',
  noMap: 'Карту этого квеста нарисовать не удалось.',
  faultName: 'Ошибка в тексте квеста',
  faultLine: (line, text) => `Строка ${line}: ${text}`,
  faultHint: 'Исправьте файл и сохраните его: игра продолжится с того же места.',
  offline: 'Нет связи с virnquest preview: страница обновится, когда он снова запущен.',
  updated: 'Квест обновлён.',
  noRoom: (n, count) => `Комнаты ${n} в квесте нет (номера от 1 до ${count}): игра начата с начала.`,
};

function element(tag, attributes = {}, text = null) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes))
    made.setAttribute(name, value);
  if (text !== null)
    made.textContent = text;
  return made;
}

class LivePage extends QuestPage {
  constructor(questElement) {
    super(questElement);
    this.serial = Number(pageElement('live').dataset.v) || 0;
    this.clock = new ReplayClock();
    this.pending = null; // a quest that came while a step was running
    this.replaying = false;
    this.drawing = null;
    this.journal = { start: 1, steps: [] };
    this.build();
    // Messages of the steps played again are not shown again.
    const showMessage = this.view.ShowMessage.bind(this.view);
    this.view.ShowMessage = (text) => (this.replaying ? Promise.resolve() : showMessage(text));
  }

  build() {
    document.body.classList.add('live');
    const main = document.querySelector('main');
    const layout = element('div', { class: 'live-layout' });
    main.replaceWith(layout);
    this.status = element('p', { id: 'live-status', role: 'status' });
    this.fault = element('section', { id: 'live-fault', role: 'alert', hidden: '' });
    this.fault.append(element('h2', {}, TEXTS.faultName), element('p', { class: 'text' }),
                      element('p', { class: 'hint' }, TEXTS.faultHint));
    main.prepend(this.status);
    this.gameBox.before(this.fault);
    const panel = element('aside', { id: 'live-map-panel', 'aria-labelledby': 'live-map-name' });
    this.map = element('div', { id: 'live-map' });
    panel.append(element('h2', { id: 'live-map-name' }, TEXTS.mapName),
                 element('p', { class: 'hint' }, TEXTS.mapHint), this.map);
    layout.append(main, panel);
    this.map.addEventListener('click', (event) => this.mapPicked(event));
    this.map.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' && event.key !== ' ')
        return;
      // Not «Идти», which the page takes Enter for everywhere else.
      event.stopPropagation();
      if (this.mapPicked(event))
        event.preventDefault();
    });
  }

  start() {
    const count = this.questData.rooms.length;
    const asked = new URLSearchParams(location.search).get('room');
    let room = Number.isInteger(this.questData.start) ? this.questData.start : 1;
    if (asked !== null) {
      const n = Number(asked);
      if (Number.isInteger(n) && n >= 1 && n <= count)
        room = n;
      else
        this.say(TEXTS.noRoom(asked, count));
    }
    this.connect();
    this.playFrom(room);
  }

  connect() {
    const events = new EventSource('events');
    const take = (handler) => (event) => {
      this.status.textContent = '';
      handler(JSON.parse(event.data));
    };
    events.addEventListener('quest', take((data) => this.questCame(data)));
    events.addEventListener('fault', take((data) => this.faultCame(data)));
    events.addEventListener('map', take((data) => this.mapCame(data)));
    events.addEventListener('open', () => {
      this.status.textContent = '';
    });
    events.addEventListener('error', () => {
      this.status.textContent = TEXTS.offline;
    });
  }

  // No saves in the browser: the text changes under the game, which the journal follows.
  save() {}

  tellUnsaved() {}

  makeGame() {
    const random = new ClassicRandom(() => this.clock.read());
    this.game = new Game(this.questData, this.view, random,
                         { decimalSeparator: decimalSeparatorOf(navigator.language) });
    this.view.game = this.game;
  }

  async playFrom(room) {
    if (this.busy)
      return;
    this.journal = { start: room, steps: [] };
    this.questData.start = room;
    this.newWindowGame();
    await this.run(() => this.game.StartGame());
    this.showCurrentRoom();
    this.takePending();
  }

  newGame() {
    // While the text is damaged there is no quest to play.
    if (this.busy || !this.fault.hidden)
      return;
    if (this.game === null || this.stopped) {
      this.playFrom(this.journal.start);
      return;
    }
    this.say('');
    this.record({ kind: 'new' }, () => this.game.NewGame());
  }

  pressGo() {
    if (this.view.go.disabled || this.view.go.hidden || this.busy || this.stopped)
      return;
    const step = goStep(this.game, this.view);
    step.shown = step.choice > 0 && !this.view.choices[step.choice - 1].hidden;
    this.record(step, () => this.game.SubmitAction());
  }

  async record(step, entry) {
    step.draws ??= [];
    this.clock.record(step.draws);
    await this.run(entry);
    this.clock.idle();
    step.errored = this.stopped;
    step.room = roomKey(this.questData, this.game.store.position);
    step.ended = this.game.ended;
    this.journal.steps.push(step);
    this.showCurrentRoom();
    this.takePending();
  }

  placeFocus() {
    super.placeFocus();
    this.showCurrentRoom();
  }

  questCame(data) {
    if (!(data.v > this.serial))
      return;
    this.serial = data.v;
    this.pending = data.quest;
    this.takePending();
  }

  takePending() {
    if (this.busy || this.pending === null)
      return;
    this.questData = this.pending;
    this.pending = null;
    this.fault.hidden = true;
    this.replay();
  }

  faultCame(data) {
    if (!(data.v > this.serial))
      return;
    this.serial = data.v;
    this.pending = null;
    this.say('');
    const { line, text } = data.fault;
    this.fault.querySelector('.text').textContent = line > 0 ? TEXTS.faultLine(line, text) : text;
    this.fault.hidden = false;
    this.gameBox.hidden = true;
  }

  mapCame(data) {
    if (data.v < this.serial)
      return;
    this.drawing = data.svg === '' ? null : mapDrawing(data.svg);
    if (this.drawing === null)
      this.map.replaceChildren(element('p', {}, TEXTS.noMap));
    else
      this.map.replaceChildren(this.drawing);
    this.showCurrentRoom();
  }

  mapPicked(event) {
    const node = event.target.closest?.('g.node[data-room]');
    if (!node || !this.map.contains(node) || this.busy || !this.fault.hidden)
      return false;
    this.say('');
    this.playFrom(Number(node.dataset.room));
    return true;
  }

  showCurrentRoom() {
    if (this.drawing !== null && this.game !== null)
      markRoom(this.drawing, this.game.store.position + 1);
  }

  // Plays the journal again on the new quest; where a step no longer fits, goes back to the
  // step before it and says so.
  async replay() {
    this.busy = true;
    this.replaying = true;
    let note = TEXTS.updated;
    try {
      const steps = this.journal.steps;
      this.stopped = false;
      this.setTakingInput(true);
      this.gameBox.hidden = false;
      if (this.journal.start > this.questData.rooms.length) {
        note = misfitText('start', 0);
        this.journal = { start: 1, steps: [] };
      }
      this.questData.start = this.journal.start;
      this.view.reset();
      this.makeGame();
      let fatal = null;
      try {
        this.game.StartGame();
      } catch (error) {
        if (!(error instanceof RuntimeError))
          throw error;
        fatal = error;
        steps.length = 0;
      }
      for (let i = 0; fatal === null && i < steps.length; i++) {
        // The game's state holds what the window shows, so it puts both back.
        const before = this.game.saveState();
        const outcome = await this.replayStep(steps[i]);
        if (outcome.error !== undefined && steps[i].errored) {
          fatal = outcome.error;
          steps.length = i + 1;
        } else if (outcome.misfit !== undefined) {
          this.makeGame();
          this.game.loadState(before);
          steps.length = i;
          note = misfitText(outcome.misfit, i + 1);
        }
      }
      this.say(note);
      this.busy = false;
      this.replaying = false;
      if (fatal !== null)
        await this.stop(fatal);
      else
        this.placeFocus();
    } finally {
      this.busy = false;
      this.replaying = false;
      this.clock.idle();
    }
    this.showCurrentRoom();
    this.takePending();
  }

  // Plays one step again: {} when it leads where it led, {misfit: reason} when not, {error}
  // when it ends in a run-time error as it did before.
  async replayStep(step) {
    const game = this.game;
    let error = null;
    if (step.kind === 'go') {
      if (step.choice > 0) {
        if (step.shown && this.view.choices[step.choice - 1].hidden)
          return { misfit: 'choice' };
        game.PickChoice(step.choice);
      } else {
        this.view.SetActionText(step.text);
      }
    }
    this.clock.replay(step.draws);
    try {
      if (step.kind === 'go')
        await game.SubmitAction();
      else
        game.NewGame();
    } catch (caught) {
      if (!(caught instanceof RuntimeError))
        throw caught;
      error = caught;
    } finally {
      this.clock.idle();
    }
    if ((error !== null) !== step.errored)
      return { misfit: error !== null ? 'error' : 'elsewhere' };
    if (error !== null)
      return { error };
    const room = roomKey(this.questData, game.store.position);
    if (room !== step.room) {
      const known = this.questData.rooms.some((_, n) => roomKey(this.questData, n) === step.room);
      return { misfit: known || step.room === null ? 'elsewhere' : 'gone' };
    }
    return game.ended === step.ended ? {} : { misfit: 'elsewhere' };
  }
}

// The whole quest's element comes after this script: the page starts from the start room's
// element and reads the rest once it is parsed, as the published page does.
new LivePage(pageElement('quest-start')).start();
