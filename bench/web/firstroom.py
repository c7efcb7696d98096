#!/usr/bin/python3
"""Sizes of published pages and the time from navigation to the first room shown in headless
Chromium, against a page of the same size that shows only a static text, taken in turns.

Usage: firstroom.py RUNS NAME=PAGE.html[:YAML] ...
"""
import os
import re
import shutil
import statistics
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

DATA = re.compile(rb'(<script type="application/json" id="quest"[^>]*>)(.*?)(</script>)', re.S)

# From the start of the navigation: the end of the document's parsing, by which the page's
# script (at the end of its body) has shown the first room; and the first paint of any text,
# which on a large page comes before the script has run.
SHOWN = '''
const paint = performance.getEntriesByName('first-contentful-paint')[0];
const nav = performance.getEntriesByType('navigation')[0];
return [nav.domContentLoadedEventEnd, paint ? paint.startTime : nav.domContentLoadedEventEnd];
'''


def browser(profile):
    options = Options()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    for argument in ('--headless', '--disable-gpu', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--user-data-dir=' + profile, '--window-size=1024,768'):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    return webdriver.Chrome(service=Service(shutil.which('chromedriver') or
                                            '/usr/bin/chromedriver'), options=options)


def static_page(size, folder, name):
    """A page of `size` bytes that shows one line of text; the rest is inert data."""
    head = ('<!DOCTYPE html><html lang="ru"><head><meta charset="utf-8"><title>Текст</title>'
            '</head><body><p>Статический текст страницы.</p>'
            '<script type="application/json" id="data">').encode()
    tail = b'</script></body></html>\n'
    path = os.path.join(folder, name + '-static.html')
    with open(path, 'wb') as file:
        file.write(head + b'[' + b'"x",' * ((size - len(head) - len(tail)) // 4) + b'0]' + tail)
    return path


def time_to_shown(driver, path, runs):
    times = []
    for _ in range(runs):
        driver.get('about:blank')
        driver.get('file://' + path)
        times.append(driver.execute_script(SHOWN))
    return times


def main():
    runs = int(sys.argv[1])
    profile = tempfile.mkdtemp(prefix='virn-bench-')
    driver = browser(profile)
    try:
        for argument in sys.argv[2:]:
            name, _, paths = argument.partition('=')
            page_path, _, yaml_path = paths.partition(':')
            with open(page_path, 'rb') as file:
                page = file.read()
            match = DATA.search(page)
            runtime = len(page) - len(match.group(2))
            print(f'{name}: page {len(page)} bytes, runtime without the quest data {runtime} '
                  f'bytes = {runtime / 30720:.2f} of the 30 KB goal')
            if yaml_path:
                yaml_size = os.path.getsize(yaml_path)
                print(f'{name}: page / YAML export = {len(page)} / {yaml_size} = '
                      f'{len(page) / yaml_size:.2f}')
            baseline = static_page(len(page), profile, name)
            pages, statics = [], []
            for _ in range(runs):  # in turns, so that a slow moment of the machine hits both
                pages += time_to_shown(driver, os.path.abspath(page_path), 1)
                statics += time_to_shown(driver, baseline, 1)
            for index, what in ((0, 'document parsed, its script run'), (1, 'first paint')):
                page_ms = statistics.median(t[index] for t in pages)
                static_ms = statistics.median(t[index] for t in statics)
                print(f'{name}: {what}: first room {page_ms:.1f} ms, static page of the same '
                      f'size {static_ms:.1f} ms (medians of {runs}); ratio '
                      f'{page_ms / static_ms:.2f} (goal at most 1.5)')
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    main()
