#!/usr/bin/python3
"""The saves of the published page in headless Chromium: two tabs of one quest, a full local
storage, the size of a save and the saves of earlier versions of a quest.
"""
import json
import os
import tempfile
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from pagebrowser import PageTestCase, make_quest, publish, room

# Three rooms; the third has a story longer than the others, so its save is the largest.
def rooms_yaml(mark='', long_story=''):
    return room(1, 'Двор' + mark, 'Первая комната.',
                [('Вперёд', '% 2'), ('Сообщение', 'msg "Сообщение"')]) \
        + room(2, 'Сад', 'Вторая комната.', [('Вперёд', '% 3'), ('Назад', '% 1')]) \
        + room(3, 'Дом', 'Третья комната. ' + long_story, [('Назад', '% 1')])


SAVE_KEYS = 'return Object.keys(localStorage).filter((k) => k.startsWith("virn-save-")).sort()'

# Fills the local storage until it takes not one more character.
FILL = '''
let size = 1 << 20;
for (let i = 0; size > 0; i++) {
  try { localStorage.setItem('fill-' + i, 'x'.repeat(size)); } catch (e) { size >>= 1; }
}
'''

# Run before the page's own script: each read or write of the storage made by the page notes
# whether the browser had shown the first paint by then.
NOTE_STORAGE = '''
window.storageCalls = [];
for (const name of ['getItem', 'setItem', 'removeItem', 'key', 'clear']) {
  const original = Storage.prototype[name];
  Storage.prototype[name] = function noted(...args) {
    if ((new Error().stack || '').includes(location.pathname))
      window.storageCalls.push(performance.getEntriesByName('first-contentful-paint').length > 0);
    return original.apply(this, args);
  };
}
'''


class SavesTest(PageTestCase):
    folder_prefix = 'virn-saves-'

    @classmethod
    def publish_pages(cls):
        quest = make_quest(cls.folder, 'Усадьба', rooms_yaml(long_story='Длинная. ' * 2000))
        cls.page = publish(quest, os.path.join(cls.folder, 'manor.html'))
        return cls.page

    def step(self, caption, heading):
        b = self.browser
        b.choose(caption)
        b.go()
        return b.wait_for(lambda s: heading in s['heading'] and not s['busy'], heading)

    def test_two_tabs_offer_each_others_save(self):
        b = self.browser
        driver = b.driver
        b.open(self.page)
        first = driver.current_window_handle
        driver.switch_to.new_window('tab')
        b.open(self.page)
        b.keys(Keys.ENTER)  # «Продолжить»
        self.step('Вперёд', 'Сад')

        # The first tab is asked, and takes the second one's game.
        driver.switch_to.window(first)
        offer = b.wait_for(lambda s: s['dialog'] == 'other-tab', 'the offer of the other save')
        self.assertIn('другая вкладка', offer['dialogText'])
        self.assertIn('Двор', offer['heading'])
        b.shot('other-tab-1024')
        b.shot('other-tab-320-dark', 320, 568, dark=True)
        driver.find_element(By.ID, 'take-other').click()
        state = b.wait_for(lambda s: s['dialog'] is None and 'Сад' in s['heading'])
        self.assertEqual(state['focus'], '1')

        # The second tab moves on; the first keeps its own game, which the second is offered.
        driver.switch_to.window(driver.window_handles[1])
        self.step('Назад', 'Двор')
        driver.switch_to.window(first)
        b.wait_for(lambda s: s['dialog'] == 'other-tab')
        b.keys(Keys.ENTER)  # «Оставить свою» has the focus
        b.wait_for(lambda s: s['dialog'] is None and 'Сад' in s['heading'])
        saved = json.loads(driver.execute_script(
            'return localStorage.getItem(arguments[0][0])', driver.execute_script(SAVE_KEYS)))
        self.assertIn('Сад', saved['game']['window']['title'])
        driver.switch_to.window(driver.window_handles[1])
        b.wait_for(lambda s: s['dialog'] == 'other-tab')
        driver.close()
        driver.switch_to.window(first)
        self.assertEqual(b.console_errors(), [])

    def test_the_storage_waits_for_the_first_room_and_escape_keeps_the_saved_game(self):
        b = self.browser
        driver = b.driver
        noting = driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                        {'source': NOTE_STORAGE})
        try:
            b.open(self.page)
            self.step('Вперёд', 'Сад')
            driver.refresh()
            # The saved game is offered over the first room, which was shown before any read.
            offer = b.wait_for(lambda s: s['resumeShown'] and s['focus'] == 'resume')
            calls = driver.execute_script('return window.storageCalls')
            self.assertTrue(calls, 'the page reads its save')
            self.assertNotIn(False, calls, 'a storage call before the first paint')
            self.assertEqual(offer['heading'], 'Virn 1.0-Двор')
            b.keys(Keys.ESCAPE)
            state = b.wait_for(lambda s: not s['resumeShown'] and 'Сад' in s['heading'])
            self.assertEqual(state['focus'], '1')
        finally:
            driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument',
                                   {'identifier': noting['identifier']})

    def test_a_full_storage_keeps_the_save_readable_and_says_why_saving_fails(self):
        b = self.browser
        driver = b.driver
        b.open(self.page)
        self.step('Вперёд', 'Сад')
        driver.execute_script(FILL)
        driver.refresh()
        b.wait_for(lambda s: s['resumeShown'] and 'заполнено' in s['storage'],
                   'the offer to continue, and why the game is not saved')
        b.keys(Keys.ENTER)
        b.wait_for(lambda s: 'Сад' in s['heading'])
        # The room of the long story does not fit: the page says so and plays on.
        state = self.step('Вперёд', 'Дом')
        self.assertIn('ходы не сохраняются', state['storage'])
        b.shot('storage-full-1024')
        b.shot('storage-full-320', 320, 568)
        driver.execute_script('Object.keys(localStorage).filter((k) => k.startsWith("fill-"))'
                              '.forEach((k) => localStorage.removeItem(k))')
        state = self.step('Назад', 'Двор')
        self.assertEqual(state['storage'], '')
        driver.refresh()
        b.wait_for(lambda s: s['resumeShown'])
        b.keys(Keys.ENTER)
        b.wait_for(lambda s: 'Двор' in s['heading'])

    def test_a_save_keeps_each_text_once(self):
        b = self.browser
        folder = tempfile.mkdtemp(prefix='virn-saves-', dir=self.folder)
        story = 'Очень длинная история. ' * 52000  # 1.2 M characters
        page = publish(make_quest(folder, 'Длинная', rooms_yaml(long_story=story)),
                       os.path.join(folder, 'long.html'))
        b.open(page)
        self.step('Вперёд', 'Сад')
        self.step('Вперёд', 'Дом')
        size = b.driver.execute_script(
            'return localStorage.getItem(arguments[0][0]).length',
            b.driver.execute_script(SAVE_KEYS))
        self.assertGreater(size, len(story))
        self.assertLess(size, len(story) + 2000)

    def test_only_the_latest_versions_of_a_quest_keep_their_saves(self):
        b = self.browser
        versions = []
        for mark in ('', ' 2', ' 3', ' 4'):
            folder = tempfile.mkdtemp(prefix='virn-saves-', dir=self.folder)
            versions.append(publish(make_quest(folder, 'Усадьба', rooms_yaml(mark)),
                                    os.path.join(folder, 'manor.html')))
        b.open(self.page)
        for page in versions:
            b.open(page)
            b.wait_for(lambda s: 'Двор' in s['heading'])
        keys = b.driver.execute_script(SAVE_KEYS)
        self.assertEqual(len(keys), 3, keys)
        # The oldest version starts anew; the three latest continue.
        b.open(self.page)
        self.assertFalse(b.state()['resumeShown'])
        for page in versions[2:]:
            b.open(page)
            self.assertTrue(b.state()['resumeShown'], page)


if __name__ == '__main__':
    unittest.main(verbosity=2)
