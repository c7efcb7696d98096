"""The page in a real browser for the browser tests: Debian's headless Chromium, driven over
WebDriver by Debian's python3-selenium and chromium-driver, the quests' pages made by
`virnquest` from rooms of the text form, and the test case of a class's pages in one browser.

Environment: VIRNQUEST (the program), VIRN_SHOTS (a folder for screenshots; optional).
"""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

VIRNQUEST = os.environ['VIRNQUEST']
SHOTS = os.environ.get('VIRN_SHOTS', '')
WAIT = 15  # seconds for anything the page does in answer to an input

STATE_SCRIPT = '''
const shown = (e) => !e.closest('[hidden]');
const dialog = document.querySelector('dialog[open]');
return {
  documentTitle: document.title,
  heading: document.getElementById('title').textContent,
  story: document.getElementById('story').textContent,
  choices: [...document.querySelectorAll('#choices .choice')].map((c) => ({
    caption: c.textContent, shown: shown(c), checked: c.querySelector('input').checked,
    disabled: c.querySelector('input').matches(':disabled') })),
  action: document.getElementById('action').value,
  actionShown: shown(document.getElementById('action')),
  goDisabled: document.getElementById('go').disabled,
  focus: document.activeElement && (document.activeElement.id ||
         document.activeElement.getAttribute('value') || document.activeElement.tagName),
  dialog: dialog ? dialog.id : null,
  dialogName: dialog ? dialog.querySelector('h2').textContent : null,
  dialogText: dialog ? dialog.querySelector('.text').textContent : null,
  notice: document.getElementById('notice').textContent,
  storage: document.getElementById('storage-notice').textContent,
  resumeShown: document.getElementById('saved-game').open,
  savesRead: performance.getEntriesByName('virn-saves-read').length > 0,
  busy: document.getElementById('game').getAttribute('aria-busy') === 'true',
  saved: (() => {
    try {
      const start = document.getElementById('quest-start');
      return start !== null && localStorage.getItem('virn-save-' + start.dataset.sha256) !== null;
    } catch (e) { return false; }
  })(),
  images: document.images.length,
  scripts: document.scripts.length,
};
'''


def room(number, caption, story, choices=(), thing='non', secret=''):
    """A room of the text form; `choices` are pairs of caption and script, the rest "non"."""
    def text(value):
        return json.dumps(value, ensure_ascii=False)
    choices = list(choices) + [('non', '')] * (4 - len(choices))
    lines = ['- ID: %d' % number, '  capt: ' + text(caption), '  hist: ' + text(story)]
    lines += ['  q%d: %s' % (n + 1, text(c)) for n, (c, _) in enumerate(choices)]
    lines += ['  d%d: %s' % (n + 1, text(s)) for n, (_, s) in enumerate(choices)]
    lines += ['  thing: ' + text(thing), '  dthing: ' + text(secret)]
    return '\n'.join(lines) + '\n'


def run(*arguments):
    return subprocess.run([VIRNQUEST, *arguments], check=True, timeout=120,
                          capture_output=True, text=True)


def make_quest(folder, name, yaml_text):
    source = os.path.join(folder, name + '.yaml')
    with open(source, 'w', encoding='utf-8') as file:
        file.write(yaml_text)
    quest = os.path.join(folder, name + '.mdb')
    run('import', source, '-o', quest, '--force')
    return quest


def publish(quest, page, *extra):
    run('publish', quest, '-o', page, '--force', *extra)
    return 'file://' + page


class Browser:
    """One headless Chromium with a fresh profile."""

    def __init__(self, block_storage=False, javascript=True):
        self.profile = tempfile.mkdtemp(prefix='virn-chromium-')
        options = Options()
        options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
        for argument in ('--headless', '--disable-gpu', '--no-first-run',
                         '--disable-background-networking', '--disable-component-update',
                         '--disable-sync', '--user-data-dir=' + self.profile,
                         '--window-size=1024,768', '--lang=ru', '--hide-scrollbars'):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        prefs = {}
        if block_storage:
            # The setting that takes local storage from pages, as a strict browser does.
            prefs['profile.default_content_setting_values.cookies'] = 2
        if not javascript:
            prefs['profile.managed_default_content_settings.javascript'] = 2
        if prefs:
            options.add_experimental_option('prefs', prefs)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
        service = Service(shutil.which('chromedriver') or '/usr/bin/chromedriver')
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_page_load_timeout(WAIT * 2)
        self.driver.set_script_timeout(WAIT * 2)

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, url):
        self.driver.get(url)
        self.wait_for(lambda s: s['savesRead'] and
                      (s['heading'] != '' and s['dialog'] is None or s['resumeShown']))

    def state(self):
        return self.driver.execute_script(STATE_SCRIPT)

    def wait_for(self, condition, what='the page to answer'):
        try:
            WebDriverWait(self.driver, WAIT).until(lambda _: condition(self.state()))
            return self.state()
        except TimeoutException:
            state = {key: value[:200] + '…' if isinstance(value, str) and len(value) > 200
                     else value for key, value in self.state().items()}
            raise AssertionError('waited in vain for %s; the page shows %s' %
                                 (what, json.dumps(state, ensure_ascii=False)))

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def choose(self, caption):
        """Selects the choice with `caption` by the arrow keys from where the focus is."""
        for _ in range(12):
            state = self.state()
            index = next((i for i, c in enumerate(state['choices'])
                          if c['caption'] == caption and c['shown']), None)
            assert index is not None, (caption, state)
            if state['focus'] == str(index + 1):
                if not state['choices'][index]['checked']:
                    self.keys(Keys.SPACE)
                break
            # Tab into the group first when the focus is elsewhere.
            self.keys(Keys.ARROW_DOWN if state['focus'] in {'1', '2', '3', '4'} else Keys.TAB)
        self.wait_for(lambda s: s['action'] == caption, 'the choice in the action box')

    def type_action(self, text):
        """Goes to the action box by Tab and types `text` over what it holds."""
        for _ in range(8):
            if self.state()['focus'] == 'action':
                break
            self.keys(Keys.TAB)
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys('a').key_up(Keys.CONTROL) \
            .send_keys(text).perform()

    def go(self):
        """Presses Enter where the focus is, which is «Идти» outside a dialog."""
        self.keys(Keys.ENTER)

    def close_dialog(self, expected_text=None):
        state = self.wait_for(lambda s: s['dialog'] is not None, 'a dialog')
        if expected_text is not None:
            assert state['dialogText'] == expected_text, state
        self.keys(Keys.ENTER)
        self.wait_for(lambda s: (s['dialog'], s['dialogText']) !=
                      (state['dialog'], state['dialogText']), 'the dialog to close')
        return state

    def shot(self, name, width=1024, height=768, dark=False):
        if not SHOTS:
            return
        self.emulate(width, height, dark)
        os.makedirs(SHOTS, exist_ok=True)
        self.driver.save_screenshot(os.path.join(SHOTS, name + '.png'))
        self.emulate(1024, 768, False)

    def emulate(self, width, height, dark=False):
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': width < 600})
        self.driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {
            'features': [{'name': 'prefers-color-scheme', 'value': 'dark' if dark else 'light'}]})

    def console_errors(self):
        return [entry for entry in self.driver.get_log('browser')
                if entry['level'] in ('SEVERE', 'WARNING')]

    def requests(self):
        """The URLs of every request the browser began since the last call."""
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                urls.append(message['params']['request']['url'])
        return urls


class PageTestCase(unittest.TestCase):
    """Tests of published pages in one browser for the class, with a folder of their own for
    its quests and pages. Each test begins on the page that `publish_pages` names, with an
    empty local storage."""

    folder_prefix = 'virn-page-'

    @classmethod
    def publish_pages(cls):
        """Publishes the class's pages in cls.folder; returns the URL each test begins on."""
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix=cls.folder_prefix)
        cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)
        cls.start = cls.publish_pages()
        cls.browser = Browser()
        cls.addClassCleanup(cls.browser.close)

    def setUp(self):
        self.browser.driver.get(self.start)
        # The page writes its first save once its first room is shown: cleared after that.
        self.browser.wait_for(lambda s: s['savesRead'], 'the page to read its saves')
        self.browser.driver.execute_script('localStorage.clear()')
