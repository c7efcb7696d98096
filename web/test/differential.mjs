// The web side of the differential test: plays every game that the desktop engine played
// (tests/web/webdifferential.cpp) with the same inputs and clock readings, and compares the
// traces. Usage: node differential.mjs CASES.jsonl [DESKTOP_STEPS_PER_SECOND]
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { Game } from '../game.js';
import { ClassicRandom } from '../randomsource.js';
import { RuntimeError } from '../runtimeerror.js';
import { ActionBox } from '../pageview.js';
import { RecordingView } from './recordingview.mjs';

// An input element's value as a browser keeps it: line breaks dropped.
class InputValue {
  constructor() {
    this.kept = '';
  }

  get value() {
    return this.kept;
  }

  set value(text) {
    this.kept = String(text).replace(/[\r\n]/g, '');
  }
}

// The recording view with the page's action box in place of a plain text, so that the box's
// dropped line breaks are played as the page plays them.
class PageBoxView extends RecordingView {
  constructor() {
    super();
    this.box = new ActionBox(new InputValue());
  }

  SetActionText(text) {
    super.SetActionText(text);
    this.box.set(text);
  }

  GetActionText() {
    super.GetActionText();
    return this.box.get();
  }

  type(text) {
    this.box.input.value = text;
    this.box.edited();
  }
}

// The classic generator reseeded from the game's clock readings in turn, its draws recorded.
class ClockedRandom extends ClassicRandom {
  constructor(readings, trace) {
    let next = 0;
    super(() => readings[next++ % readings.length]);
    this.trace = trace;
    this.readings = readings;
  }

  reseedFrom(seconds) {
    this.trace.push(`Reseed(${formatFloat(seconds)})`);
    super.reseedFrom(seconds);
  }

  Draw(x) {
    const r = super.Draw(x);
    this.trace.push(`Draw(${x})=${r * 16777216}`);
    return r;
  }
}

// A float as C's "%.9g" writes it, for the clock readings in the trace.
function formatFloat(x) {
  const text = Number(Math.fround(x).toPrecision(9)).toString();
  return text;
}

// `later`: each message is closed only after the events already waiting, as a dialog is.
async function playGame(quest, separator, game, later) {
  const view = new PageBoxView();
  view.onMessage = async () => {
    if (later) {
      await new Promise((resolve) => setImmediate(resolve));
    }
    view.calls.push('MessageClosed()');
  };
  const trace = view.calls;
  const random = new ClockedRandom(game.clock.map(Math.fround), trace);
  const engine = new Game(quest, view, random, { decimalSeparator: separator });
  view.onClick = (n) => engine.PickChoice(n);
  const step = async (action) => {
    let failed = false;
    try {
      await action();
    } catch (error) {
      if (!(error instanceof RuntimeError)) {
        throw error;
      }
      trace.push(`Error(${error.number}:${error.description})`);
      failed = true;
    }
    const store = engine.store;
    trace.push(`State(${engine.curThing}|${random.state}|${store.Eof() ? 1 : 0}|${store.Bof() ? 1 : 0})`);
    return !failed;
  };
  let alive = await step(() => engine.StartGame());
  for (let i = 0; alive && i < game.inputs.length; i++) {
    const [kind, value] = game.inputs[i];
    trace.push(`Step(${i + 1})`);
    alive = await step(async () => {
      if (kind === 'click') {
        engine.PickChoice(value);
      } else if (kind === 'type') {
        view.type(value);
      } else if (kind === 'go') {
        await engine.SubmitAction();
      } else if (kind === 'new') {
        engine.NewGame();
      }
    });
  }
  return { trace, steps: 1 + game.inputs.length };
}

function firstDifference(expected, actual) {
  const length = Math.max(expected.length, actual.length);
  for (let i = 0; i < length; i++) {
    if (expected[i] !== actual[i]) {
      return i;
    }
  }
  return -1;
}

function report(testCase, game, g, expected, actual, at) {
  const show = (x) => (x === undefined ? '(нет)' : JSON.stringify(x));
  console.error(`РАЗЛИЧИЕ: ${testCase.name}, игра ${g + 1}, операция ${at + 1}`);
  console.error(`  движок:  ${show(expected[at])}`);
  console.error(`  веб:     ${show(actual[at])}`);
  console.error(`  перед ней: ${JSON.stringify(expected.slice(Math.max(0, at - 8), at))}`);
  console.error(`  разделитель: ${JSON.stringify(testCase.separator)}, часы: ${JSON.stringify(game.clock)}`);
  console.error(`  ввод: ${JSON.stringify(game.inputs)}`);
  const quest = JSON.stringify(testCase.quest);
  console.error(`  квест: ${quest.length > 20000 ? quest.slice(0, 20000) + '…' : quest}`);
}

async function main() {
  const [casesPath, desktopRate] = process.argv.slice(2);
  const lines = readFileSync(casesPath, 'utf8').split('\n').filter((line) => line !== '');
  let games = 0;
  let steps = 0;
  let operations = 0;
  let failures = 0;
  let elapsed = 0;
  let timedSteps = 0;
  for (const line of lines) {
    const testCase = JSON.parse(line);
    for (let g = 0; g < testCase.games.length; g++) {
      const game = testCase.games[g];
      // Every fourth game closes its messages later; the others count for the speed.
      const later = games % 4 === 3;
      const started = performance.now();
      const played = await playGame(testCase.quest, testCase.separator, game, later);
      if (!later) {
        elapsed += performance.now() - started;
        timedSteps += played.steps;
      }
      games++;
      steps += played.steps;
      operations += played.trace.length;
      const at = firstDifference(game.trace, played.trace);
      if (at >= 0) {
        failures++;
        if (failures <= 3) {
          report(testCase, game, g, game.trace, played.trace, at);
        }
      }
    }
  }
  const rate = elapsed > 0 ? timedSteps / (elapsed / 1000) : 0;
  console.log(`веб: ${lines.length} квестов, ${games} игр, ${steps} шагов, ${operations} операций окна сравнено; ` +
    `${rate.toFixed(0)} шагов/с`);
  if (desktopRate && Number(desktopRate) > 0) {
    console.log(`шагов/с веб/движок: ${(rate / Number(desktopRate)).toFixed(2)}`);
  }
  if (failures > 0) {
    console.error(`различий: ${failures} игр`);
    process.exitCode = 1;
  }
}

await main();
