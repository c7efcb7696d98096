#!/usr/bin/python3
"""Sizes of published pages and the time from navigation to the first room shown in headless
Chromium, against the same file with its script removed (its data and style kept), the two
pages taken in turns.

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
RUNTIME = re.compile(rb'<script>.*?</script>', re.S)

# From the start of the navigation: the end of the document's parsing, by which the page's
# script has shown the first room (the script runs as the parser reaches it); the first paint
# of any text, as the browser reports it once the paint is shown (which may come after the
# document is loaded: it is waited for); and, on the page, the moment its whole quest is read
# (0 on the page without script).
SHOWN = '''
const done = arguments[arguments.length - 1];
const read = () => {
  const paint = performance.getEntriesByName('first-contentful-paint')[0];
  const nav = performance.getEntriesByType('navigation')[0];
  const quest = performance.getEntriesByName('virn-quest-read')[0];
  done([nav.domContentLoadedEventEnd, paint.startTime, quest ? quest.startTime : 0]);
};
const wait = () => {
  const scripted = [...document.scripts].some((script) => !script.type);
  if (document.readyState === 'complete' &&
      performance.getEntriesByName('first-contentful-paint').length &&
      (!scripted || performance.getEntriesByName('virn-quest-read').length))
    setTimeout(read, 0);
  else
    setTimeout(wait, 20);
};
wait();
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
    driver = webdriver.Chrome(service=Service(shutil.which('chromedriver') or
                                              '/usr/bin/chromedriver'), options=options)
    driver.set_script_timeout(120)
    return driver


def without_script(page, folder, name):
    """The page's file with its script removed: the same bytes to parse, no room shown."""
    path = os.path.join(folder, name + '-without-script.html')
    with open(path, 'wb') as file:
        file.write(RUNTIME.sub(b'', page, count=1))
    return path


def time_to_shown(driver, path):
    driver.get('about:blank')
    driver.get('file://' + path)
    times = driver.execute_async_script(SHOWN)
    driver.execute_script('localStorage.clear()')  # the next run starts a new game again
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
            baseline = without_script(page, profile, name)
            pages, bases = [], []
            for _ in range(runs):  # in turns, so that a slow moment of the machine hits both
                pages.append(time_to_shown(driver, os.path.abspath(page_path)))
                bases.append(time_to_shown(driver, baseline))
            for index, what in ((0, 'document parsed, first room shown'), (1, 'first paint')):
                page_ms = statistics.median(t[index] for t in pages)
                base_ms = statistics.median(t[index] for t in bases)
                print(f'{name}: {what}: page {page_ms:.1f} ms, the same file without its script '
                      f'{base_ms:.1f} ms (medians of {runs}); ratio {page_ms / base_ms:.2f} '
                      f'(goal at most 1.5)')
            read_ms = statistics.median(t[2] for t in pages)
            base_ms = statistics.median(t[0] for t in bases)
            print(f'{name}: whole quest read, any step possible: {read_ms:.1f} ms = '
                  f'{read_ms / base_ms:.2f} of the file without its script parsed')
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    main()
