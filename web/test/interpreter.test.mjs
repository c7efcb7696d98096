import assert from 'node:assert/strict';
import { beforeEach, describe, test } from 'node:test';
import { numberedRooms, room, wiredGame } from './questdata.mjs';

const handler = (description) => `Произошла ошибка :${description} проверьте значение передаваемое функции`;
const TYPE_MISMATCH = handler('Несоответствие типа');
const OVERFLOW = handler('Переполнение');
const NO_CURRENT_RECORD = handler('Либо BOF, либо EOF имеет значение True, либо текущая запись была удалена. ' +
  'Для запрошенной операции требуется текущая запись.');

describe('RunScript', () => {
  let f;
  beforeEach(() => {
    f = wiredGame(numberedRooms());
    f.game.StartGame();
    f.game.display.GoToRoom(2);
    f.view.calls.length = 0;
  });
  const run = (script) => f.game.interpreter.RunScript(script);

  test('worked example, first alternative for a draw of 0.5', async () => {
    f.random.draws = [0.5];
    await run('msg "хахаха"; rand "% 7,% 5";');
    assert.deepEqual(f.view.messages, ['хахаха']);
    assert.equal(f.view.story, 'История 7');
    assert.equal(f.random.reseeds, 1);
    assert.deepEqual(f.random.drawArguments, [1]);
  });

  test('worked example, second alternative shows its room twice', async () => {
    f.random.draws = [0.51];
    await run('msg "хахаха"; rand "% 7,% 5";');
    assert.equal(f.view.calls.filter((c) => c === 'SetStory(История 5)').length, 2);
  });

  test('a message holds the script until it is closed', async () => {
    let close;
    f.view.onMessage = () => new Promise((resolve) => { close = resolve; });
    const running = run('msg "подождите"; % 3');
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(f.view.story, 'История 2', 'the move waits for the message');
    close();
    await running;
    assert.equal(f.view.story, 'История 3');
  });

  test('the handler reports a bad argument and stops the script, the window unchanged', async () => {
    for (const [script, message] of [['% ', TYPE_MISMATCH], ['% слово', TYPE_MISMATCH],
      ['% 32768', OVERFLOW], ['end 2,5,', TYPE_MISMATCH], ['rndm +', TYPE_MISMATCH]]) {
      f.view.calls.length = 0;
      f.view.messages.length = 0;
      await run(`${script}; msg после`);
      assert.deepEqual(f.view.calls, [`ShowMessage(${message})`], script);
      assert.equal(f.view.story, 'История 2');
    }
  });

  test('a move to room 0 leaves the cursor before the first room', async () => {
    await run('% 0; msg после');
    assert.deepEqual(f.view.messages, [NO_CURRENT_RECORD]);
    assert.equal(f.view.story, 'История 2');
    assert.ok(f.game.store.Bof());
    f.view.calls.length = 0;
    await f.game.SubmitAction();
    assert.deepEqual(f.view.calls, [], 'Go does nothing off the rooms');
  });

  test('a move beyond the last room shows nothing and the script goes on', async () => {
    await run('% 99; msg после');
    assert.deepEqual(f.view.calls, ['ShowMessage(после)']);
    assert.ok(f.game.store.Eof());
  });

  test('an unrecognised command is named as written and stops the script', async () => {
    await run('  %3 ; msg после');
    assert.deepEqual(f.view.messages, ['Комманда %3 неверна! Проверьте базу данных']);
  });

  test('commands in any case, the message trimmed, an empty statement ends the script', async () => {
    await run('MsG "  Тест  ";; msg никогда');
    assert.deepEqual(f.view.messages, ['Тест']);
  });

  test('end: the ended state, choice 4 left as the room has it, later statements run', async () => {
    await run('end 4; msg после');
    assert.deepEqual(f.view.calls.slice(-11), [
      'SelectChoice(1)', 'GetChoiceCaption(1)', 'SetActionText(Выбор 4)', 'SetGoEnabled(false)',
      'SetChoiceVisible(1:false)', 'SetChoiceVisible(2:false)', 'SetChoiceVisible(3:false)',
      'SetActionVisible(false)', 'GetTitle()', 'SetTitle(Virn 1.0b-Комната 4 (end))', 'ShowMessage(после)',
    ]);
    assert.equal(f.view.title, 'Virn 1.0b-Комната 4 (end)');
    assert.equal(f.view.choiceVisible[3], true);
    assert.equal(f.view.goEnabled, false);
    assert.deepEqual(f.view.messages, ['после']);
    assert.equal(f.game.ended, true);
  });

  test('end beyond the last room ends the game at the room shown', async () => {
    await run('end 99');
    assert.equal(f.view.title, 'Virn 1.0b-Комната 2 (end)');
    assert.equal(f.game.ended, true);
  });

  test('end 0 fails in the handler and does not end the game', async () => {
    await run('end 0');
    assert.deepEqual(f.view.messages, [NO_CURRENT_RECORD]);
    assert.equal(f.game.ended, false);
    assert.equal(f.view.goEnabled, true);
  });

  test('rand whose second alternative ends: shown again, Go stays disabled', async () => {
    f.random.draws = [0.75];
    await run('rand "% 1,end 3"');
    assert.equal(f.view.title, 'Virn 1.0b-Комната 3');
    assert.equal(f.view.choiceVisible[0], true);
    assert.equal(f.view.goEnabled, false);
    assert.equal(f.view.actionVisible, false);
    assert.equal(f.game.ended, true);
  });

  test('rand: a failing alternative stops itself, not the script around it', async () => {
    f.random.draws = [0.25];
    await run('rand "% 0,% 1"; msg дальше');
    assert.deepEqual(f.view.messages, [NO_CURRENT_RECORD, 'дальше']);
  });

  test('errors that no handler catches leave the script', async () => {
    await assert.rejects(run('msg a; rand "% 1,% 2,% 3"; msg b'), { number: 9 });
    assert.deepEqual(f.view.messages, ['a']);
    f.random.draws = [0.9];
    await assert.rejects(run('rand "% 1,% 0"'), { number: 3021 }, 'the ShowRoom after the second alternative');
    await assert.rejects(run('msg a' + ';'.repeat(32767)), { number: 6 });
  });

  test('rndm: room 1 or 2 by the draw, its argument drawn with', async () => {
    f.random.draws = [0.5, 0.51];
    await run('rndm 5');
    assert.equal(f.view.story, 'История 1');
    await run('rndm -3');
    assert.equal(f.view.story, 'История 2');
    assert.deepEqual(f.random.drawArguments, [5, -3]);
  });

  test('the decimal separator of the game reads the argument', async () => {
    await run('% 3,5');
    assert.equal(f.view.story, 'История 4');
    const point = wiredGame(numberedRooms(), { separator: '.' });
    point.game.StartGame();
    await point.game.interpreter.RunScript('% 3,5');
    assert.deepEqual(point.view.messages, [TYPE_MISMATCH]);
    await point.game.interpreter.RunScript('% 2.5');
    assert.equal(point.view.story, 'История 2');
  });
});

describe('A room with one room only', () => {
  test('rndm above 0.5 leaves the cursor after the last room and shows nothing', async () => {
    const f = wiredGame([room()], { draws: [0.9] });
    f.game.StartGame();
    f.view.calls.length = 0;
    await f.game.interpreter.RunScript('rndm 1');
    assert.deepEqual(f.view.calls, []);
    assert.ok(f.game.store.Eof());
  });
});
