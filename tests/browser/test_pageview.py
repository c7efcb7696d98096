#!/usr/bin/python3
"""What the published page shows in headless Chromium, beyond the plays of test_page.py: captions
with line breaks, long texts opened at their start, the quest's name before the game, and the
page without JavaScript.
"""
import os
import shutil
import tempfile
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from pagebrowser import Browser, PageTestCase, make_quest, publish, room

LONG_STORY = 'Длинная история, строка за строкой. ' * 400
LONG_MESSAGE = 'Длинное сообщение. ' * 600

# Captions with a line break of each kind, and rooms and a message longer than any screen.
TEXTS_YAML = room(1, 'Подъезд', LONG_STORY,
                  [('Открыть\nдверь', 'msg "Открыто"'), ('Два\r\nслова', 'msg "Два слова"'),
                   ('Дальше', '% 2'), ('Письмо', f'msg "{LONG_MESSAGE}"')],
                  thing='тайный\nход', secret='msg "Ход найден"') \
    + room(2, 'Лестница', LONG_STORY, [('Назад', '% 1')])

# Where the page is scrolled to, and the tops of the story and of the open dialog's text.
WHERE = '''(() => {
const text = document.querySelector('dialog[open] .text');
const button = document.querySelector('dialog[open] button');
const story = document.getElementById('story');
return {window: scrollY, story: story.getBoundingClientRect().top, storyScroll: story.scrollTop,
        dialogScroll: text ? text.closest('dialog').scrollTop + text.scrollTop : null,
        textOverflows: text ? text.scrollHeight > text.clientHeight : null,
        buttonInView: button ? button.getBoundingClientRect().bottom <= innerHeight : null};
})()'''
SCROLL = 'return ' + WHERE
# The same after the next frame, by which the page has put the story back at its top.
SCROLL_NEXT_FRAME = 'const done = arguments[0]; requestAnimationFrame(() => done(' + WHERE + '));'


class PageViewTest(PageTestCase):
    folder_prefix = 'virn-view-'

    @classmethod
    def publish_pages(cls):
        cls.texts = publish(make_quest(cls.folder, 'Подъезд и лестница', TEXTS_YAML),
                            os.path.join(cls.folder, 'texts.html'))
        return cls.texts

    def setUp(self):
        super().setUp()
        self.browser.emulate(1024, 768)

    def test_captions_with_line_breaks_run_their_scripts(self):
        b = self.browser
        b.open(self.texts)
        for index, message in ((1, 'Открыто'), (2, 'Два слова')):
            b.driver.find_element(By.CSS_SELECTOR, f'#choice-{index} input').click()
            b.wait_for(lambda s: s['choices'][index - 1]['checked'] and not s['busy'])
            b.go()
            b.close_dialog(message)
        # A secret action with a line break, typed as the box takes it, is no action.
        b.type_action('тайный ход')
        b.go()
        b.close_dialog('Введите корректную комманду!')

    def test_long_texts_open_at_their_start(self):
        b = self.browser
        for width, height, dark in ((1024, 768, False), (320, 568, False), (320, 568, True)):
            b.emulate(width, height, dark)
            b.driver.execute_script('localStorage.clear()')
            b.open(self.texts)
            where = b.driver.execute_script(SCROLL)
            self.assertEqual(where['window'], 0, width)
            self.assertGreaterEqual(where['story'], 0, width)
            b.shot(f'long-story-{width}' + ('-dark' if dark else ''), width, height, dark)
            b.emulate(width, height, dark)

            b.choose('Письмо')
            b.go()
            b.wait_for(lambda s: s['dialog'] == 'message')
            where = b.driver.execute_script(SCROLL)
            self.assertTrue(where['textOverflows'], width)
            self.assertEqual(where['dialogScroll'], 0, width)
            self.assertTrue(where['buttonInView'], width)
            b.shot(f'long-message-{width}' + ('-dark' if dark else ''), width, height, dark)
            b.emulate(width, height, dark)
            b.close_dialog()

            # The next room, reached from the bottom of the page, opens at its start too.
            b.driver.execute_script('scrollTo(0, document.body.scrollHeight)')
            b.choose('Дальше')
            b.go()
            b.wait_for(lambda s: 'Лестница' in s['heading'] and not s['busy'])
            where = b.driver.execute_async_script(SCROLL_NEXT_FRAME)
            self.assertGreaterEqual(where['story'], 0, width)
            self.assertLess(where['story'], height / 2, width)
            self.assertEqual(where['storyScroll'], 0, width)
        b.emulate(1024, 768)

    def test_a_page_that_starts_elsewhere_shows_that_room_first_and_plays_on(self):
        b = self.browser
        page = publish(make_quest(self.folder, 'Подъезд и лестница', TEXTS_YAML),
                       os.path.join(self.folder, 'start-2.html'), '--start', '2')
        b.open(page)
        self.assertEqual(b.state()['heading'], 'Virn 1.0b-Лестница')
        b.go()
        b.wait_for(lambda s: s['heading'] == 'Virn 1.0b-Подъезд' and not s['busy'])

    def test_a_page_whose_rooms_were_cut_says_so_at_the_first_step(self):
        b = self.browser
        path = os.path.join(self.folder, 'cut.html')
        publish(make_quest(self.folder, 'Подъезд и лестница', TEXTS_YAML), path)
        with open(path, encoding='utf-8') as file:
            page = file.read()
        start = page.index(',\n["2"')
        with open(path, 'w', encoding='utf-8') as file:
            file.write(page[:start] + page[page.index(']]}', start) + 1:])
        b.open('file://' + path)
        self.assertEqual(b.state()['heading'], 'Virn 1.0-Подъезд')
        b.choose('Дальше')
        b.go()
        state = b.close_dialog()
        self.assertIn('Страница квеста повреждена', state['dialogText'])
        self.assertEqual(b.console_errors(), [])

    def test_the_quests_name_before_the_game(self):
        b = self.browser
        b.open(self.texts)
        self.assertEqual(b.state()['heading'], 'Virn 1.0-Подъезд')
        # The first save is written after the first paint: reloaded before it, there is none.
        b.wait_for(lambda s: s['saved'], 'the first save')
        b.driver.refresh()
        state = b.wait_for(lambda s: s['resumeShown'])
        self.assertEqual(state['dialogName'], 'Подъезд и лестница')
        b.shot('resume-1024')
        b.shot('resume-320-dark', 320, 568, dark=True)
        b.keys(Keys.ENTER)
        state = b.wait_for(lambda s: not s['resumeShown'])
        self.assertEqual(state['heading'], 'Virn 1.0-Подъезд')


class NoScriptTest(unittest.TestCase):
    def test_without_javascript_the_page_says_so_and_shows_no_dead_button(self):
        folder = tempfile.mkdtemp(prefix='virn-view-')
        browser = Browser(javascript=False)
        try:
            browser.driver.get(publish(make_quest(folder, 'Подъезд', TEXTS_YAML),
                                       os.path.join(folder, 'texts.html')))
            shown = [e.text for e in browser.driver.find_elements(By.CSS_SELECTOR, 'main p')
                     if e.is_displayed()]
            self.assertEqual(shown, ['Для игры нужен JavaScript: включите его в настройках '
                                     'браузера и откройте страницу снова.'])
            buttons = [e.text for e in browser.driver.find_elements(By.CSS_SELECTOR, 'button')
                       if e.is_displayed()]
            self.assertEqual(buttons, [])
            self.assertEqual(browser.driver.title, 'Подъезд')
            self.assertEqual(browser.driver.find_element(By.ID, 'title').text, 'Подъезд')
            browser.shot('noscript-360', 360, 740)
        finally:
            browser.close()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    unittest.main(verbosity=2)
