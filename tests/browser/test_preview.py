#!/usr/bin/python3
"""The live page of `virnquest preview --watch` in a real browser: the real program serves a
quest text from a temporary folder, headless Chromium plays it while the test saves new texts.

Environment: VIRNQUEST (the program), VIRN_SHOTS (a folder for screenshots; optional), VIRN_AXE
(axe.min.js of axe-core); the browser machinery is that of test_page.py.
"""
import functools
import http.client
import http.server
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import unittest
import urllib.parse

from selenium.webdriver.common.by import By

from pagebrowser import SHOTS, VIRNQUEST, WAIT, Browser
from test_page import AXE


def room(number, caption, story, choices=(), thing='non', secret=''):
    """A room of the text form; `choices` are pairs of caption and script."""
    lines = ['- ID: %d' % number, '  capt: %s' % caption, '  hist: %s' % story]
    choices = list(choices) + [('non', '')] * (4 - len(choices))
    lines += ['  q%d: %s' % (n + 1, c) for n, (c, _) in enumerate(choices)]
    lines += ['  d%d: %s' % (n + 1, json.dumps(s, ensure_ascii=False))
              for n, (_, s) in enumerate(choices)]
    lines += ['  thing: %s' % thing, '  dthing: %s' % json.dumps(secret, ensure_ascii=False)]
    return '\n'.join(lines) + '\n'


# A fork, a corridor, a hall; a room of dice that the reader throws by "rand" three times;
# a garden that only the map leads to.
ROOMS = [
    (1, 'Развилка', 'Вы у развилки.', [('Налево', '% 2'), ('К костям', '% 5')]),
    (2, 'Коридор', 'Длинный коридор.', [('Дальше', '% 3'), ('Назад', '% 1')]),
    (3, 'Зал', 'Большой зал.', [('Назад', '% 1')]),
    (4, 'Сад', '<b>Сад</b> за <script>alert(1)</script> оградой.', [('В дом', '% 1')]),
    (5, 'Кости', 'Бросьте кости.', [('Бросить', 'rand "% 6,% 7"')]),
    (6, 'Чёт', 'Выпал чёт.', [('Ещё', 'rand "% 6,% 7"'), ('Домой', '% 1')]),
    (7, 'Нечет', 'Выпал нечет.', [('Ещё', 'rand "% 6,% 7"'), ('Домой', '% 1')]),
]


def quest_text(rooms, story=None):
    story = story or {}
    return ''.join(room(n, c, story.get(n, s), ch) for n, c, s, ch in rooms)


LIVE_SCRIPT = '''
const fault = document.getElementById('live-fault');
const current = document.querySelector('#live-map g.node.current');
return {
  title: document.getElementById('title').textContent,
  story: document.getElementById('story').textContent,
  gameShown: !document.getElementById('game').hidden,
  notice: document.getElementById('notice').textContent,
  fault: fault && !fault.hidden ? fault.querySelector('.text').textContent : null,
  mapRooms: document.querySelectorAll('#live-map g.node[data-room]').length,
  current: current ? Number(current.dataset.room) : null,
  mapScripts: document.querySelectorAll('#live-map script, #live-map foreignObject').length,
  dialog: document.querySelector('dialog[open]')?.id ?? null,
  busy: document.getElementById('game').getAttribute('aria-busy') === 'true',
};
'''


class Preview:
    """The real `virnquest preview --watch` on a quest text, with xdg-open replaced by a script
    that hands the address it is given to the test."""

    def __init__(self, folder, text, *extra):
        self.folder = folder
        self.quest = os.path.join(folder, 'квест.yaml')
        self.write(text)
        self.runtime = os.path.join(folder, 'runtime')
        os.mkdir(self.runtime, 0o700)
        bin_folder = os.path.join(folder, 'bin')
        os.mkdir(bin_folder)
        self.fifo = os.path.join(folder, 'opened')
        os.mkfifo(self.fifo)
        opener = os.path.join(bin_folder, 'xdg-open')
        with open(opener, 'w') as file:
            file.write('#!/bin/sh\nprintf "%%s\\n" "$1" > %s\n' % self.fifo)
        os.chmod(opener, 0o755)
        env = dict(os.environ, PATH=bin_folder + os.pathsep + os.environ['PATH'],
                   XDG_RUNTIME_DIR=self.runtime)
        opened = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.process = subprocess.Popen([VIRNQUEST, 'preview', '--watch', self.quest, *extra],
                                        env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        printed = self.line(self.process.stdout)
        self.address = printed.split(': ', 1)[1].strip()
        with os.fdopen(opened) as fifo:
            self.opened = self.line(fifo)

    @staticmethod
    def line(stream):
        """The next line of `stream`, waited for at most WAIT seconds."""
        readable, _, _ = select.select([stream], [], [], WAIT)
        assert readable, 'waited in vain for a line from virnquest preview'
        return stream.readline().strip()

    def write(self, text, in_place=False):
        """Saves the quest text as editors do: a new file renamed over the old one, or over
        the old file's content."""
        if in_place:
            with open(self.quest, 'w', encoding='utf-8') as file:
                file.write(text)
            return
        temporary = self.quest + '.new'
        with open(temporary, 'w', encoding='utf-8') as file:
            file.write(text)
        os.replace(temporary, self.quest)

    def ended(self):
        """What the program said, when it has ended before its time."""
        if self.process.poll() is None:
            return ''
        return '; virnquest ended with %d:\n%s' % (self.process.returncode,
                                                     self.process.stderr.read())

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        return self.process.wait(timeout=WAIT)

    def request(self, path, host=None):
        url = urllib.parse.urlsplit(self.address)
        connection = http.client.HTTPConnection('127.0.0.1', url.port, timeout=WAIT)
        connection.request('GET', path, headers={'Host': host or url.netloc})
        status = connection.getresponse().status
        connection.close()
        return status


class PreviewTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='virn-preview-')
        self.preview = None
        # The last test's page would go on asking its stopped server for events.
        self.browser.driver.get('about:blank')
        self.browser.requests()  # what came before this test

    def tearDown(self):
        if self.preview is not None:
            ended = self.preview.ended()
            status = self.preview.stop()
            errors = ended or self.preview.process.stderr.read()
            self.preview.process.stdout.close()
            self.preview.process.stderr.close()
            shutil.rmtree(self.folder, ignore_errors=True)
            # Ctrl+C ends it normally (a sanitizer's finding would not).
            self.assertEqual(status, 0, errors)
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, text, *extra):
        self.preview = Preview(self.folder, text, *extra)
        return self.preview

    def shot(self, name, dark=False):
        self.browser.shot(name, width=1280, height=800, dark=dark)

    def live(self):
        return self.browser.driver.execute_script(LIVE_SCRIPT)

    def wait_live(self, condition, what):
        from selenium.common.exceptions import TimeoutException
        from selenium.webdriver.support.ui import WebDriverWait
        try:
            WebDriverWait(self.browser.driver, WAIT).until(lambda _: condition(self.live()))
        except TimeoutException:
            raise AssertionError('waited in vain for %s; the page shows %s%s' %
                                 (what, json.dumps(self.live(), ensure_ascii=False),
                                  self.preview.ended() if self.preview else ''))
        return self.live()

    def open(self, address):
        self.browser.driver.get(address)
        return self.wait_live(lambda s: s['title'] != 'Virn' and s['mapRooms'] > 0 and
                              not s['busy'], 'the game and its map')

    def step(self, caption, room_caption):
        self.browser.choose(caption)
        self.browser.go()
        return self.wait_live(lambda s: room_caption in s['title'] and not s['busy'],
                              'room «%s»' % room_caption)

    def test_page_follows_each_save_and_stays_where_the_reader_is(self):
        p = self.start(quest_text(ROOMS))
        self.assertEqual(p.opened, p.address)
        self.open(p.address)
        self.step('Налево', 'Коридор')
        state = self.step('Дальше', 'Зал')
        self.assertEqual(state['current'], 3)

        # A new story of the reader's room, saved by rename: shown in the same room.
        p.write(quest_text(ROOMS, {3: 'Зал с колоннами.'}))
        state = self.wait_live(lambda s: s['story'] == 'Зал с колоннами.', 'the new story')
        self.assertIn('Зал', state['title'])
        self.assertEqual((state['notice'], state['current']), ('Квест обновлён.', 3))

        # A damaged text shows its line instead of the game; saved in place this time.
        broken = quest_text(ROOMS).replace('capt: Коридор', 'capt: "Коридор')
        line = broken.splitlines().index('  capt: "Коридор') + 1
        p.write(broken, in_place=True)
        state = self.wait_live(lambda s: s['fault'] is not None, 'the text error')
        self.assertTrue(state['fault'].startswith('Строка %d: кавычка не закрыта' % line),
                        state['fault'])
        self.assertFalse(state['gameShown'])
        self.shot('preview-fault')

        # Mended: the game is back where it was.
        p.write(quest_text(ROOMS, {3: 'Зал снова.'}))
        state = self.wait_live(lambda s: s['fault'] is None and s['story'] == 'Зал снова.',
                               'the game back')
        self.assertTrue(state['gameShown'])
        self.assertIn('Зал', state['title'])

        # The reader's room gone: the page says so and stops at the step before.
        without_hall = [r for r in ROOMS if r[0] != 3]
        p.write(quest_text(without_hall))
        state = self.wait_live(lambda s: 'больше нет' in s['notice'], 'the notice')
        self.assertEqual(state['notice'], 'Комнаты, куда вёл шаг 2, в квесте больше нет: игра '
                                          'остановлена на шаге 1, последнем, что ещё совпадает.')
        self.assertIn('Коридор', state['title'])
        self.assertEqual(state['current'], 2)

    def test_text_damaged_from_the_start_shows_its_fault_then_the_game(self):
        p = self.start(quest_text(ROOMS).replace('  q1: Налево', '  q9: Налево'))
        self.assertIn('строка 4: неизвестное поле «q9»', p.process.stderr.readline())
        self.browser.driver.get(p.address)
        state = self.wait_live(lambda s: s['fault'] is not None, 'the text error')
        self.assertTrue(state['fault'].startswith('Строка 4: неизвестное поле «q9»'), state)
        p.write(quest_text(ROOMS))
        self.wait_live(lambda s: s['fault'] is None and 'Развилка' in s['title'], 'the game')

    def test_random_draws_are_replayed_and_a_changed_script_is_told(self):
        p = self.start(quest_text(ROOMS))
        self.open(p.address)
        self.step('К костям', 'Кости')
        self.browser.choose('Бросить')
        self.browser.go()
        for _ in range(4):
            state = self.wait_live(lambda s: s['title'].endswith(('Чёт', 'Нечет')) and
                                   not s['busy'], 'a throw')
            self.browser.choose('Ещё')
            self.browser.go()
        state = self.wait_live(lambda s: not s['busy'], 'the last throw')
        thrown = state['title']
        # Each throw drew from the clock; played again, each draw must fall as it fell.
        p.write(quest_text(ROOMS, {1: 'Развилка дорог.'}))
        state = self.wait_live(lambda s: s['notice'] == 'Квест обновлён.', 'the update')
        self.assertEqual(state['title'], thrown)

        # A script that now leads elsewhere: stopped at the step before it.
        changed = [r if r[0] != 5 else (5, 'Кости', 'Бросьте кости.', [('Бросить', '% 3')])
                   for r in ROOMS]
        p.write(quest_text(changed))
        state = self.wait_live(lambda s: 'другую комнату' in s['notice'], 'the notice')
        self.assertEqual(state['notice'], 'Шаг 2 теперь ведёт в другую комнату: игра '
                                          'остановлена на шаге 1, последнем, что ещё совпадает.')
        self.assertIn('Кости', state['title'])

    def test_map_plays_from_a_room_and_the_address_of_a_room_too(self):
        p = self.start(quest_text(ROOMS))
        state = self.open(p.address)
        self.assertEqual((state['mapRooms'], state['current'], state['mapScripts']), (7, 1, 0))
        self.browser.driver.find_element(By.CSS_SELECTOR, '#live-map g.node[data-room="4"]').click()
        state = self.wait_live(lambda s: 'Сад' in s['title'] and s['current'] == 4, 'the garden')
        # The quest's texts on the map and in the game are text.
        self.assertEqual(state['story'], '<b>Сад</b> за <script>alert(1)</script> оградой.')
        self.assertEqual(self.browser.driver.execute_script(
            'return document.querySelectorAll("b, #story script, img").length'), 0)
        self.shot('preview-map')
        self.shot('preview-map-dark', dark=True)
        # The map's rooms are buttons with names, the page as accessible as the quest page.
        self.assertTrue(AXE and os.path.exists(AXE),
                        'axe-core is missing: run npm ci in tests/browser')
        with open(AXE, encoding='utf-8') as file:
            self.browser.driver.execute_script(file.read())
        result = self.browser.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'axe.run(document, {resultTypes: ["violations"]})'
            '.then((r) => done(r.violations.map((v) => '
            '[v.id, v.help, v.nodes.map((n) => n.html.slice(0, 200))])));')
        self.assertEqual(result, [])

        # What the editor opens for «Играть с этой комнаты»: the address in the runtime
        # folder, with ?room=N.
        [name] = os.listdir(os.path.join(p.runtime, 'virn'))
        with open(os.path.join(p.runtime, 'virn', name)) as file:
            self.assertEqual(file.readline().strip(), p.address)
        self.browser.driver.get(p.address + '?room=6')
        self.wait_live(lambda s: 'Чёт' in s['title'] and s['current'] == 6, 'room 6')

    def test_only_its_own_host_path_and_token_are_served_and_nothing_else_is_asked(self):
        p = self.start(quest_text(ROOMS))
        url = urllib.parse.urlsplit(p.address)
        token = url.path.strip('/')
        self.assertRegex(token, r'^[A-Za-z0-9]{16,}$')
        cases = [
            (url.path, None, 200),
            (url.path + 'events?x', 'localhost:%d' % url.port, 200),
            (url.path, 'evil.example:%d' % url.port, 403),
            (url.path, '127.0.0.1.evil.example:%d' % url.port, 403),
            (url.path, '127.0.0.1', 403),
            ('/', None, 404),
            ('/' + token[:-1] + 'x/', None, 404),
            ('/' + token, None, 404),
            (url.path + '../etc/passwd', None, 404),
            (url.path + 'page.js', None, 404),
        ]
        for path, host, status in cases:
            if path.endswith('events?x'):
                continue  # a stream that stays open; the browser reads it below
            self.assertEqual(p.request(path, host), status, (path, host))

        # Bound to the loopback address alone.
        with open('/proc/net/tcp') as file:
            listening = [line.split()[1] for line in file.readlines()[1:]
                         if line.split()[3] == '0A']
        self.assertIn('0100007F:%04X' % url.port, listening)
        self.assertEqual([a for a in listening if a.endswith(':%04X' % url.port)],
                         ['0100007F:%04X' % url.port])

        self.open(p.address)
        self.step('Налево', 'Коридор')
        p.write(quest_text(ROOMS, {2: 'Коридор пуст.'}))
        self.wait_live(lambda s: s['story'] == 'Коридор пуст.', 'the update')
        origin = '%s://%s' % (url.scheme, url.netloc)
        asked = self.browser.requests()
        self.assertIn(p.address + 'events', asked)
        self.assertEqual([u for u in asked if not u.startswith(origin + '/')], [])

        # A few pages may follow the quest at once (the browser's is one), then 503; the page
        # itself is still served.
        streams = []
        for expected in (200, 200, 200, 503):
            connection = http.client.HTTPConnection('127.0.0.1', url.port, timeout=WAIT)
            connection.request('GET', url.path + 'events', headers={'Host': url.netloc})
            self.assertEqual(connection.getresponse().status, expected)
            streams.append(connection)
        self.assertEqual(p.request(url.path), 200)

        # Ctrl+C, with streams open: status 0, its address gone; the page says it is no longer
        # followed.
        self.assertEqual(p.stop(), 0)
        self.assertEqual(os.listdir(os.path.join(p.runtime, 'virn')), [])
        self.wait_live(lambda s: True, 'the page')
        state = self.wait_live(
            lambda s: self.browser.driver.execute_script(
                'return document.getElementById("live-status").textContent') != '',
            'the page to tell it is offline')
        self.assertFalse(state['busy'])
        for connection in streams:
            connection.close()


HOSTILE_SVG = '''<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     viewBox="0 0 100 100" onload="window.hit=1">
<script>window.hit=2</script>
<g id="node1" class="node" style="background:url(http://evil.example/)">
<title>r1</title>
<g id="a_node1"><a xlink:href="javascript:window.hit=3" xlink:title="&lt;b&gt;подсказка&lt;/b&gt;">
<path fill="url(http://evil.example/p)" stroke="black" d="M1,1L9,9" onclick="window.hit=4"/>
<text x="5" y="5" font-size="14.00">1. &lt;img src=x onerror=window.hit=5&gt;</text>
</a></g>
<image href="http://evil.example/i.png" width="9" height="9"/>
<foreignObject width="9" height="9"><div xmlns="http://www.w3.org/1999/xhtml">x</div></foreignObject>
<use href="#node1"/>
</g>
</svg>'''

CHECK_DRAWING = '''
const done = arguments[arguments.length - 1];
import('./livemap.js').then(({ mapDrawing }) => {
  const svg = mapDrawing(arguments[0]);
  document.body.append(svg);
  const names = [...svg.querySelectorAll('*')].map((e) => e.localName);
  const attributes = [svg, ...svg.querySelectorAll('*')].flatMap(
    (e) => [...e.attributes].map((a) => a.name + '=' + a.value));
  done({ names, attributes, text: svg.querySelector('text').textContent,
         tip: svg.querySelector('g.node g > title').textContent,
         room: svg.querySelector('g.node').dataset.room, hit: window.hit ?? null });
}, (error) => done({ error: String(error) }));
'''


class CommandLineTest(unittest.TestCase):
    """What --watch refuses before it serves anything: status 2 and the reason in Russian."""

    def test_refusals(self):
        folder = tempfile.mkdtemp(prefix='virn-preview-')
        try:
            quest = os.path.join(folder, 'квест.yaml')
            with open(quest, 'w', encoding='utf-8') as file:
                file.write(quest_text(ROOMS))
            env = dict(os.environ, XDG_RUNTIME_DIR=folder)
            cases = [
                ([], 'с --watch укажите текстовый файл квеста'),
                ([os.path.join(folder, 'нет.yaml')], 'нет.yaml» нет'),
                ([quest, '--start', '8'], 'комнаты 8 в квесте нет: номера комнат от 1 до 7'),
                ([quest, '--start', '0'], '--start'),
            ]
            for arguments, message in cases:
                result = subprocess.run([VIRNQUEST, 'preview', '--watch', *arguments], env=env,
                                        capture_output=True, text=True, timeout=WAIT)
                self.assertEqual(result.returncode, 2, (arguments, result.stderr))
                self.assertIn(message, result.stderr, arguments)
                self.assertEqual(result.stdout, '', arguments)
            self.assertEqual(os.listdir(os.path.join(folder, 'virn'))
                             if os.path.isdir(os.path.join(folder, 'virn')) else [], [])
        finally:
            shutil.rmtree(folder, ignore_errors=True)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class MapDrawingTest(unittest.TestCase):
    """The map's allow-list, on an SVG no drawing program would make: the module as it is,
    from a static server of web/ on 127.0.0.1."""

    def test_hostile_svg_is_drawn_as_shapes_and_text_alone(self):
        web = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'web')
        handler = functools.partial(QuietHandler, directory=web)
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        browser = Browser()
        try:
            browser.driver.get('http://127.0.0.1:%d/page.html' % server.server_port)
            result = browser.driver.execute_async_script(CHECK_DRAWING, HOSTILE_SVG)
        finally:
            browser.close()
            server.shutdown()
            server.server_close()
        self.assertNotIn('error', result)
        self.assertEqual(set(result['names']), {'g', 'title', 'path', 'text'})
        for attribute in result['attributes']:
            self.assertNotRegex(attribute, r'^(on|style|href|xlink|id=)|url\(|javascript')
        self.assertEqual(result['text'], '1. <img src=x onerror=window.hit=5>')
        self.assertEqual(result['tip'], '<b>подсказка</b>')
        self.assertEqual((result['room'], result['hit']), ('1', None))


if __name__ == '__main__':
    unittest.main()
