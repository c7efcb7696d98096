import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { numberedRooms, room, wiredGame } from './questdata.mjs';

const NULL_USE = { number: 94, description: 'Недопустимое использование Null' };

describe('StartGame and NewGame', () => {
  test('the first display: prefix "Virn 1.0-", hidden choices keep their captions', () => {
    const f = wiredGame([room({ capt: 'Дорога', hist: 'Ночь.\r\nДом.', q: ['non', 'Дом', null, 'non'], thing: 'оглядеться' })]);
    f.game.StartGame();
    assert.deepEqual(f.view.calls, ['SetStory(Ночь.\r\nДом.)', 'SetTitle(Virn 1.0-Дорога)',
      'SetChoiceCaption(1:non)', 'SetChoiceCaption(2:Дом)', 'SetChoiceVisible(3:false)', 'SetChoiceVisible(4:false)']);
    assert.equal(f.view.captions[3], 'Вопрос4');
    assert.equal(f.view.action, '');
    assert.equal(f.game.curThing, 'оглядеться');
  });

  test('NewGame: out of the ended state, prefix "Virn 1.0b-", choice 1 selected and copied', () => {
    const f = wiredGame(numberedRooms());
    f.game.StartGame();
    f.view.calls.length = 0;
    f.game.NewGame();
    assert.deepEqual(f.view.calls, ['SetGoEnabled(true)', 'SetChoiceVisible(1:true)', 'SetChoiceVisible(2:true)',
      'SetChoiceVisible(3:true)', 'SetActionVisible(true)', 'SetStory(История 1)', 'SetTitle(Virn 1.0b-Комната 1)',
      'SetChoiceCaption(1:Выбор 1)', 'GetChoiceCaption(1)', 'SetChoiceVisible(1:true)',
      'SetChoiceCaption(2:b)', 'GetChoiceCaption(2)', 'SetChoiceVisible(2:true)',
      'SetChoiceCaption(3:non)', 'GetChoiceCaption(3)', 'SetChoiceVisible(3:false)',
      'SetChoiceCaption(4:non)', 'GetChoiceCaption(4)', 'SetChoiceVisible(4:false)',
      'GetChoiceCaption(1)', 'SetActionText(Выбор 1)', 'SelectChoice(1)', 'GetChoiceCaption(1)', 'SetActionText(Выбор 1)']);
    assert.equal(f.game.ended, false);
  });

  test('a null title is the prefix alone; a null story fails after a second attempt', () => {
    const titled = wiredGame([room({ capt: null })]);
    titled.game.StartGame();
    assert.equal(titled.view.title, 'Virn 1.0-');

    const f = wiredGame([room({ thing: null })]);
    assert.throws(() => f.game.StartGame(), NULL_USE);
    assert.equal(f.view.calls.filter((c) => c.startsWith('SetStory')).length, 2,
      'the player tries its second provider after the first fails');
  });

  test('an empty quest shows nothing, Go does nothing, NewGame fails', async () => {
    const f = wiredGame([]);
    f.game.StartGame();
    await f.game.SubmitAction();
    assert.deepEqual(f.view.calls, []);
    assert.throws(() => f.game.NewGame(), { number: 3021 });
  });

  test('a page that starts at room N shows it as a move does, and a new game goes back there', () => {
    const f = wiredGame(numberedRooms(), { start: 5 });
    f.game.StartGame();
    assert.equal(f.view.title, 'Virn 1.0b-Комната 5');
    f.game.display.GoToRoom(2);
    f.game.NewGame();
    assert.equal(f.view.story, 'История 5');
  });
});

describe('SubmitAction', () => {
  const rooms = [
    room({ q: ['Идти', 'Ждать', 'идти', 'Открыть'], d: ['msg d1', 'msg d2', 'msg d3', 'msg d4'], thing: 'Открыть', dthing: 'msg dthing' }),
    room({ q: ['non', 'Ёлка', 'non', 'Дверь'], d: ['msg d1', 'msg d2', 'msg d3', 'msg d4'], thing: 'ΟΔΟΣ', dthing: 'msg dthing' }),
    room({ q: ['Один', 'Два', 'Три', 'Четыре'], d: [null, 'msg d2', null, null], thing: 'ключ', dthing: null }),
  ];
  const cases = [
    ['a caption in capitals', 0, 'ИДТИ', ['d1']],
    ['the lowest equal choice wins', 0, 'идти', ['d1']],
    ['a choice wins over the secret action', 0, 'открыть', ['d4']],
    ['blanks count', 0, ' Идти', ['Введите корректную комманду!']],
    ['Ё in other case', 1, 'ёЛКА', ['d2']],
    ['a hidden choice\'s "non" still matches', 1, 'NoN', ['d1']],
    ['the secret action with a final sigma', 1, 'οδοσ', ['dthing']],
    ['a null in other choices does no harm', 2, 'два', ['d2']],
    ['nothing matches', 2, 'пять', ['Введите корректную комманду!']],
  ];
  for (const [name, n, action, messages] of cases) {
    test(name, async () => {
      const f = wiredGame(rooms);
      f.game.StartGame();
      f.game.display.GoToRoom(n + 1);
      f.view.action = action;
      await f.game.SubmitAction();
      assert.deepEqual(f.view.messages, messages);
    });
  }

  test('a null script of the matching choice or secret action escapes', async () => {
    const f = wiredGame(rooms);
    f.game.StartGame();
    f.game.display.GoToRoom(3);
    f.view.action = 'Один';
    await assert.rejects(f.game.SubmitAction(), NULL_USE);
    f.view.action = 'КЛЮЧ';
    await assert.rejects(f.game.SubmitAction(), NULL_USE);
  });

  test('clicking a choice replaces a typed text', () => {
    const f = wiredGame(rooms);
    f.game.StartGame();
    f.view.action = 'что-то';
    f.game.PickChoice(2);
    assert.equal(f.view.action, 'Ждать');
  });
});

describe('saveState and loadState', () => {
  const rooms = [
    room({ capt: 'Первая', q: ['Вперёд', 'non', 'non', 'Назад'], d: ['% 2', '', '', 'end 9'] }),
    room({ capt: 'Вторая', hist: 'Вторая история', q: ['Дальше', 'b', 'non', 'non'], d: ['rand "% 1,% 2"', '', '', ''] }),
  ];

  async function played() {
    const f = wiredGame(rooms, { draws: [0.9] });
    f.game.StartGame();
    f.view.action = 'вперёд';
    await f.game.SubmitAction();
    f.random.state = 0x123456;
    f.view.action = 'набранный текст';
    return f;
  }

  test('a saved game comes back on a new page as it was, and plays on the same', async () => {
    const original = await played();
    const state = JSON.parse(JSON.stringify(original.game.saveState()));
    const restored = wiredGame(rooms, { draws: [0.9] });
    restored.game.loadState(state);
    for (const key of ['story', 'title', 'captions', 'choiceVisible', 'selected', 'action', 'actionVisible', 'goEnabled']) {
      assert.deepEqual(restored.view[key], original.view[key], key);
    }
    assert.equal(restored.random.state, 0x123456);
    assert.equal(restored.game.curThing, original.game.curThing);
    for (const f of [original, restored]) {
      f.view.calls.length = 0;
      f.view.action = 'ДАЛЬШЕ';
      await f.game.SubmitAction();
    }
    assert.deepEqual(restored.view.calls, original.view.calls);
  });

  test('each text is kept once: a long story, and an action text that is a caption', async () => {
    const story = 'История. '.repeat(120000);
    const long = [room({ hist: story, q: ['Вперёд', 'Вперёд', 'non', 'non'], d: ['% 1', '', '', ''] })];
    const f = wiredGame(long);
    f.game.StartGame();
    f.game.PickChoice(2);
    const saved = JSON.stringify(f.game.saveState());
    assert.ok(saved.length < story.length + 1000, saved.length);
    assert.equal(saved.split('Вперёд').length - 1, 2);
    const restored = wiredGame(long);
    restored.game.loadState(JSON.parse(saved));
    assert.equal(restored.view.action, 'Вперёд');
    assert.equal(restored.view.story, story);
    // A state of the first version, which kept the action as a text, is read as before.
    const first = { ...JSON.parse(saved), v: 1 };
    first.window = { ...first.window, actionText: 'набранное' };
    delete first.window.actionOf;
    restored.game.loadState(first);
    assert.equal(restored.view.action, 'набранное');
  });

  test('the ended state and a cursor off the rooms are kept', async () => {
    const f = wiredGame(rooms);
    f.game.StartGame();
    f.view.action = 'назад';
    await f.game.SubmitAction();
    const restored = wiredGame(rooms);
    restored.game.loadState(f.game.saveState());
    assert.equal(restored.game.ended, true);
    assert.equal(restored.view.goEnabled, false);
    assert.equal(restored.view.title, 'Virn 1.0-Первая (end)');
    assert.ok(restored.game.store.Eof());
  });

  test('a state that does not fit is refused and changes nothing', async () => {
    const good = (await played()).game.saveState();
    const bad = [
      null, 'текст', { ...good, v: 3 }, { ...good, position: 3 }, { ...good, position: 1.5 },
      { ...good, random: -1 }, { ...good, ended: 'да' }, { ...good, window: undefined },
      { ...good, window: { ...good.window, captions: ['a', 'b', 'c'] } },
      { ...good, window: { ...good.window, selected: 5 } },
      { ...good, window: { ...good.window, actionOf: 5 } },
      { ...good, window: { ...good.window, actionOf: 1, actionText: 'вперёд' } },
      { ...good, window: { ...good.window, actionOf: 0, actionText: null } },
      { ...good, v: 1, window: { ...good.window, actionText: null } },
    ];
    for (const state of bad) {
      const f = wiredGame(rooms);
      f.game.StartGame();
      f.view.calls.length = 0;
      assert.throws(() => f.game.loadState(state), /не подходит/, JSON.stringify(state));
      assert.deepEqual(f.view.calls, []);
      assert.equal(f.game.store.position, 0);
    }
  });
});
