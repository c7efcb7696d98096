#!/usr/bin/python3
"""The page of `virnquest publish` in a real browser: Debian's headless Chromium, driven over
WebDriver by Debian's python3-selenium and chromium-driver.

Environment: VIRNQUEST (the program), VIRN_DEMO_QUEST (the demo's data.mdb), VIRN_AXE (axe.min.js
of axe-core), VIRN_SHOTS (a folder for screenshots; optional).
"""
import functools
import http.server
import json
import os
import shutil
import tempfile
import threading
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from pagebrowser import WAIT, Browser, PageTestCase, make_quest, publish, room

DEMO_QUEST = os.environ['VIRN_DEMO_QUEST']
AXE = os.environ.get('VIRN_AXE', '')

# A quest of the script's features and of texts that look like markup. Room 1 offers a message,
# "rand", "rndm" and an error that the statement's handler reports; its secret action "сбой" is
# a "rand" of three alternatives, an error that ends the game.
FEATURES_YAML = '''\
- ID: 1
  capt: "<b>Проверка</b>"
  hist: "<script>alert(1)</script> &amp; &lt;i&gt; </script><!-- \\\"«'`»\\u2028ё😀"
  q1: Сообщение
  q2: Случай
  q3: Наугад
  q4: Ошибка
  d1: msg "Первое <img src=x onerror=alert(1)>"; msg "Второе &amp;"
  d2: rand "% 2,% 3"
  d3: rndm 2
  d4: "% слово"
  thing: сбой
  dthing: rand "% 2,% 3,% 1"
''' + room(2, '<img src=x onerror=alert(2)>', 'Вторая комната.', [('Назад', '% 1')]) \
    + room(3, 'Третья', 'Третья комната.', [('Назад', '% 1')])


class PageTest(PageTestCase):
    @classmethod
    def publish_pages(cls):
        cls.demo = publish(DEMO_QUEST, os.path.join(cls.folder, 'demo.html'))
        cls.features_quest = make_quest(cls.folder, 'features', FEATURES_YAML)
        cls.features = publish(cls.features_quest, os.path.join(cls.folder, 'features.html'))
        return cls.demo

    def open(self, url):
        self.browser.open(url)
        return self.browser

    # The demo, by keyboard alone, to each of its three endings.
    def play_to_ending(self, steps, ending):
        b = self.open(self.demo)
        self.assertIn('Ночная дорога', b.state()['documentTitle'])
        for kind, text in steps:
            if kind == 'choose':
                b.choose(text)
                b.go()
            elif kind == 'type':
                b.type_action(text)
                b.go()
            elif kind == 'message':
                b.close_dialog(text)
            elif kind == 'until':
                # The engine may stall by chance: choose `retry` until the room `text` is shown.
                target, retry = text
                for _ in range(200):
                    state = b.wait_for(lambda s: s['dialog'] is None)
                    if target in state['heading']:
                        break
                    b.choose(retry)
                    b.go()
                self.assertIn(target, b.state()['heading'])
            b.wait_for(lambda s: not s['busy'] or s['dialog'] is not None, 'the step')
        # The focus on the story, so that one more Enter does not start again.
        state = b.wait_for(lambda s: ending in s['heading'] and s['focus'] == 'story',
                           'the ending ' + ending)
        self.assertIn(ending, state['documentTitle'])
        self.assertEqual(state['documentTitle'], state['heading'])
        b.keys(Keys.ENTER)
        state = b.wait_for(lambda s: not s['busy'])
        self.assertIn(ending, state['heading'])
        self.assertEqual(state['focus'], 'story')
        return b

    def test_demo_to_the_ending_on_the_road(self):
        b = self.play_to_ending([('choose', 'Осмотреть машину'), ('choose', 'Завести машину'),
                                 ('until', ('Мотор завёлся', 'Попробовать ещё раз')),
                                 ('choose', 'Уехать')], 'Дорога домой')
        b.shot('ending-1024')
        b.shot('ending-360-dark', 360, 740, dark=True)

    def test_demo_to_the_morning(self):
        self.play_to_ending([('choose', 'Подойти к дому'), ('choose', 'Заглянуть в окно'),
                             ('choose', 'Поднять коврик'), ('message', 'Под ковриком ключ!'),
                             ('choose', 'Поговорить со стариком'),
                             ('choose', 'Остаться до утра')], 'Утро')

    def test_demo_to_the_treasure_by_secret_actions(self):
        b = self.play_to_ending([('choose', 'Подойти к дому'), ('type', 'открыть дверь'),
                                 ('choose', 'Подняться на чердак'), ('type', 'ПИСЬМА'),
                                 ('message', 'Под письмами золотая монета!')], 'Клад')
        # «Новая игра», pressed, starts again at the first room.
        b.driver.find_element(By.ID, 'new-game').click()
        b.wait_for(lambda s: 'Ночная дорога' in s['heading'] and not s['goDisabled'])

    def test_each_story_is_shown_from_its_top(self):
        b = self.open(self.demo)
        story = 'document.getElementById("story")'
        # A box lower than its texts, scrolled to the end of the first one.
        scrolled = b.driver.execute_script(
            f'const s = {story}; s.style.minHeight = "0"; s.style.maxHeight = "4em";'
            's.scrollTop = s.scrollHeight; return s.scrollTop;')
        self.assertGreater(scrolled, 0)
        first = b.state()['story']
        b.choose('Подойти к дому')
        b.go()
        b.wait_for(lambda s: s['story'] != first and not s['busy'], 'the next room')
        # Read after the next frame, by which the box is back at its top.
        top, overflow = b.driver.execute_async_script(
            'const done = arguments[0]; requestAnimationFrame(() => '
            f'done([{story}.scrollTop, {story}.scrollHeight - {story}.clientHeight]));')
        self.assertGreater(overflow, 0, 'the next story overflows the box too')
        self.assertEqual(top, 0)

    def test_quest_texts_are_text_and_scripts_show_what_the_player_shows(self):
        b = self.open(self.features)
        state = b.state()
        self.assertIn('<b>Проверка</b>', state['heading'])
        self.assertEqual(state['story'],
                         '<script>alert(1)</script> &amp; &lt;i&gt; </script><!-- "«\'`»\u2028ё😀')
        b.shot('start-1024')
        b.shot('start-360', 360, 740)
        b.shot('start-1024-dark', dark=True)
        b.shot('start-360-dark', 360, 740, dark=True)

        # Two messages, the second only after the first is closed.
        b.choose('Сообщение')
        b.go()
        first = b.wait_for(lambda s: s['dialog'] == 'message')
        self.assertEqual(first['dialogText'], 'Первое <img src=x onerror=alert(1)>')
        b.shot('message-1024')
        b.shot('message-360', 360, 740)
        b.close_dialog()
        second = b.wait_for(lambda s: s['dialog'] == 'message')
        self.assertEqual(second['dialogText'], 'Второе &amp;')
        b.close_dialog()
        self.assertEqual(b.state()['images'], 0)

        # The handler's message on a bad number; the room stays.
        b.choose('Ошибка')
        b.go()
        b.close_dialog('Произошла ошибка :Несоответствие типа проверьте значение '
                       'передаваемое функции')
        self.assertIn('Проверка', b.state()['heading'])

        # "rand" and "rndm" land in one of their rooms.
        for caption, rooms in (('Случай', ('<img', 'Третья')), ('Наугад', ('<img', 'Проверка'))):
            b.choose(caption)
            b.go()
            state = b.wait_for(lambda s: s['dialog'] is None and not s['busy'])
            self.assertTrue(any(room in state['heading'] for room in rooms), state)
            if 'Проверка' not in state['heading']:
                b.choose('Назад')
                b.go()
                b.wait_for(lambda s: 'Проверка' in s['heading'] and not s['busy'])
        self.assertEqual(b.state()['images'], 0)

        # The error that ends the game: the player's report, then only «Новая игра».
        b.type_action('сбой')
        b.go()
        report = b.wait_for(lambda s: s['dialog'] == 'fatal')
        self.assertEqual(report['dialogText'], "Ошибка выполнения '9':\n\nИндекс вне диапазона")
        b.shot('fatal-1024')
        b.close_dialog()
        state = b.wait_for(lambda s: s['focus'] == 'new-game')
        self.assertTrue(all(c['disabled'] for c in state['choices']))
        self.assertTrue(state['goDisabled'])
        takes = b.driver.execute_script(
            'return [...document.querySelectorAll("button, input")]'
            '.filter((e) => !e.matches(":disabled") && !e.closest("dialog") && !e.closest("[hidden]"))'
            '.map((e) => e.id)')
        self.assertEqual(takes, ['new-game'])
        b.keys(Keys.ENTER)
        b.wait_for(lambda s: 'Проверка' in s['heading'] and not s['goDisabled'] and
                   not s['choices'][0]['disabled'], 'a new game after the report')
        self.assertEqual(b.console_errors(), [])

    def test_save_resumes_after_a_reload_and_bad_saves_are_refused(self):
        b = self.open(self.demo)
        b.choose('Подойти к дому')
        b.go()
        b.wait_for(lambda s: 'Крыльцо' in s['heading'])
        b.choose('Заглянуть в окно')
        before = b.state()
        b.driver.refresh()
        offer = b.wait_for(lambda s: s['resumeShown'] and s['focus'] == 'resume')
        self.assertIn('Продолжить', offer['dialogText'])
        b.keys(Keys.ENTER)
        after = b.wait_for(lambda s: not s['resumeShown'])
        for key in ('heading', 'story', 'choices', 'action', 'documentTitle'):
            self.assertEqual(after[key], before[key], key)
        b.go()
        b.wait_for(lambda s: 'Окно' in s['heading'])

        # «Новая игра» offered beside «Продолжить» starts at the first room.
        b.driver.refresh()
        b.wait_for(lambda s: s['resumeShown'])
        b.driver.find_element(By.ID, 'resume-new').click()
        b.wait_for(lambda s: 'Ночная дорога' in s['heading'] and not s['resumeShown'])

        key = b.driver.execute_script('return Object.keys(localStorage).find((k) => '
                                      'k.startsWith("virn-save-"))')
        for name, record, says in (
                ('damaged', '{"format": 1, "game": [', 'не подходит'),
                ('other', None, 'не подходит'),
                ('newer', None, 'более новой версией')):
            saved = json.loads(b.driver.execute_script('return localStorage.getItem(arguments[0])',
                                                       key))
            if name == 'other':
                saved['game']['position'] = 999
                record = json.dumps(saved)
            elif name == 'newer':
                saved['format'] = 99
                record = json.dumps(saved)
            b.driver.execute_script('localStorage.setItem(arguments[0], arguments[1])', key,
                                    record)
            b.driver.refresh()
            b.wait_for(lambda s: s['resumeShown'])
            b.keys(Keys.ENTER)
            state = b.wait_for(lambda s: 'Ночная дорога' in s['heading'] and not s['resumeShown'],
                               'a new game instead of the ' + name + ' save')
            self.assertIn(says, state['notice'], name)
        self.assertEqual(b.console_errors(), [])

    def test_two_quests_keep_separate_saves(self):
        b = self.open(self.demo)
        b.choose('Подойти к дому')
        b.go()
        b.wait_for(lambda s: 'Крыльцо' in s['heading'])
        b.open(self.features)
        self.assertFalse(b.state()['resumeShown'])
        b.choose('Ошибка')
        b.open(self.demo)
        b.wait_for(lambda s: s['resumeShown'])
        b.keys(Keys.ENTER)
        b.wait_for(lambda s: 'Крыльцо' in s['heading'])
        b.open(self.features)
        b.wait_for(lambda s: s['resumeShown'])
        b.keys(Keys.ENTER)
        b.wait_for(lambda s: s['action'] == 'Ошибка' and 'Проверка' in s['heading'])

    def test_no_request_and_no_console_message(self):
        b = self.browser
        b.requests()
        b.console_errors()
        b.open(self.features)
        b.choose('Сообщение')
        b.go()
        b.close_dialog()
        b.close_dialog()
        b.driver.find_element(By.ID, 'show-about').click()
        b.close_dialog()
        urls = b.requests()
        self.assertEqual(urls, [self.features])
        self.assertEqual(b.driver.execute_script(
            'return performance.getEntriesByType("resource").length'), 0)
        self.assertEqual(b.console_errors(), [])

    def test_plays_from_a_static_web_server(self):
        handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=self.folder)
        handler.log_message = lambda *args: None
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            b = self.browser
            b.requests()
            b.console_errors()
            url = 'http://127.0.0.1:%d/demo.html' % server.server_address[1]
            b.open(url)
            b.choose('Подойти к дому')
            b.go()
            b.wait_for(lambda s: 'Крыльцо' in s['heading'])
            self.assertEqual(b.requests(), [url])
            self.assertEqual(b.console_errors(), [])
        finally:
            server.shutdown()
            server.server_close()
            thread.join(WAIT)

    def test_help_and_about_show_the_players_texts(self):
        b = self.open(self.demo)
        b.driver.find_element(By.ID, 'show-howto').click()
        state = b.wait_for(lambda s: s['dialog'] == 'howto')
        lines = state['dialogText'].split('\n')
        self.assertEqual(lines[0], 'Для игры вы должны выбрать 1 из перечисленных ниже ')
        self.assertEqual(lines[5], '-' * 99)
        b.shot('howto-1024')
        b.close_dialog()
        b.driver.find_element(By.ID, 'show-about').click()
        b.wait_for(lambda s: s['dialog'] == 'about')
        text = b.driver.execute_script('return document.getElementById("about").innerText')
        self.assertIn('Версия 1.1.0', text)
        self.assertIn('Распространение данной программы будет всячески поощрятся ;).', text)
        b.shot('about-360', 360, 740)
        b.close_dialog()

    def test_accessibility_scan_finds_no_violation(self):
        self.assertTrue(AXE and os.path.exists(AXE),
                        'axe-core is missing: run npm ci in tests/browser')
        with open(AXE, encoding='utf-8') as file:
            axe = file.read()
        b = self.open(self.features)
        for dark in (False, True):
            b.emulate(1024, 768, dark)
            for situation in ('room', 'how to play', 'message'):
                if situation == 'how to play':
                    b.driver.find_element(By.ID, 'show-howto').click()
                    b.wait_for(lambda s: s['dialog'] == 'howto')
                if situation == 'message':
                    b.close_dialog()
                    b.choose('Сообщение')
                    b.go()
                    b.wait_for(lambda s: s['dialog'] == 'message')
                b.driver.execute_script(axe)
                result = b.driver.execute_async_script(
                    'const done = arguments[arguments.length - 1];'
                    'axe.run(document, {resultTypes: ["violations"]})'
                    '.then((r) => done(r.violations.map((v) => '
                    '[v.id, v.help, v.nodes.map((n) => n.html)])));')
                self.assertEqual(result, [], ('dark' if dark else 'light', situation))
            b.close_dialog()
            b.close_dialog()
        b.emulate(1024, 768, False)

    def test_phone_viewport_has_no_horizontal_scroll_and_large_targets(self):
        b = self.open(self.demo)
        b.emulate(360, 740)
        for step in range(3):
            sizes = b.driver.execute_script(
                'return {scroll: document.documentElement.scrollWidth, width: innerWidth,'
                ' small: [...document.querySelectorAll("button, .choice, #action")]'
                '.filter((e) => e.getClientRects().length && !e.closest("dialog"))'
                '.map((e) => [e.id || e.textContent, e.getBoundingClientRect().height,'
                ' e.getBoundingClientRect().width])'
                '.filter(([, h, w]) => h < 44 || w < 44)}')
            self.assertLessEqual(sizes['scroll'], 360, step)
            self.assertEqual(sizes['width'], 360)
            self.assertEqual(sizes['small'], [], step)
            if step == 0:
                b.choose('Подойти к дому')
            elif step == 1:
                b.choose('Постучать')
            b.go()
            b.wait_for(lambda s: not s['busy'] or s['dialog'] is not None)
            if b.state()['dialog']:
                b.close_dialog()
        b.emulate(1024, 768)


class StorageTest(unittest.TestCase):
    def test_page_without_storage_plays_and_says_so_once(self):
        folder = tempfile.mkdtemp(prefix='virn-page-')
        browser = Browser(block_storage=True)
        try:
            b = browser
            b.open(publish(DEMO_QUEST, os.path.join(folder, 'demo.html')))
            state = b.state()
            self.assertIn('без сохранений', state['notice'])
            b.choose('Подойти к дому')
            b.go()
            state = b.wait_for(lambda s: 'Крыльцо' in s['heading'])
            self.assertEqual(state['notice'].count('без сохранений'), 1)
            b.driver.refresh()
            state = b.wait_for(lambda s: 'Ночная дорога' in s['heading'])
            self.assertFalse(state['resumeShown'])
            self.assertEqual(b.console_errors(), [])
        finally:
            browser.close()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    unittest.main(verbosity=2)
