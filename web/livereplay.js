// What the reader did in the live preview, kept so that the game can be played again on a new
// text of the quest: each press of «Идти» (the choice it named, or the text typed), «Новая
// игра», and the clock readings that its random draws were seeded from.
import { lowerQt } from './lowercase.js';
import { secondsSinceMidnightOf } from './randomsource.js';

/// The clock of the live page's generator: live readings, each written down while a step is
/// recorded; while a step is replayed, the readings that it took then, in order.
export class ReplayClock {
  constructor() {
    this.recording = null;
    this.replaying = null;
    this.ranOut = false;
  }

  read() {
    if (this.replaying !== null) {
      if (this.replaying.length > 0)
        return this.replaying.shift();
      this.ranOut = true;
    }
    const seconds = secondsSinceMidnightOf(new Date());
    this.recording?.push(seconds);
    return seconds;
  }

  record(draws) {
    this.replaying = null;
    this.recording = draws;
  }

  replay(draws) {
    this.recording = null;
    this.replaying = draws.slice();
    this.ranOut = false;
  }

  idle() {
    this.recording = null;
    this.replaying = null;
  }
}

/// A room as the journal names it: its ID where it has one, otherwise its number.
export function roomKey(questData, position) {
  const room = questData.rooms[position];
  if (room === undefined)
    return null;
  return room[0] !== null && room[0] !== '' ? 'id:' + room[0] : 'n:' + (position + 1);
}

/// The press of «Идти» about to be made on `game`: the choice whose caption the action box
/// holds (the lowest), or else the text as typed.
export function goStep(game, view) {
  const action = view.GetActionText();
  const lowered = lowerQt(action);
  for (let n = 1; n <= 4; n++) {
    if (lowerQt(view.GetChoiceCaption(n)) === lowered)
      return { kind: 'go', choice: n, text: action, draws: [] };
  }
  return { kind: 'go', choice: 0, text: action, draws: [] };
}

/// Why step `n` (from 1) no longer fits the new text, as the page says it.
export function misfitText(reason, n) {
  const kept = n > 1 ? `игра остановлена на шаге ${n - 1}, последнем, что ещё совпадает`
                     : 'игра остановлена в начале';
  switch (reason) {
    case 'gone':
      return `Комнаты, куда вёл шаг ${n}, в квесте больше нет: ${kept}.`;
    case 'choice':
      return `Варианта, выбранного на шаге ${n}, в комнате больше нет: ${kept}.`;
    case 'error':
      return `Шаг ${n} теперь кончается ошибкой выполнения: ${kept}.`;
    case 'start':
      return 'Комнаты, с которой началась игра, в квесте больше нет: игра начата заново.';
    default:
      return `Шаг ${n} теперь ведёт в другую комнату: ${kept}.`;
  }
}
