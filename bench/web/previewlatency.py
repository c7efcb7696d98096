#!/usr/bin/python3
"""The live preview measured in one run: the time from a save of the quest text (a new file
renamed over it) to the new story shown in the open page, in headless Chromium, against the
time that the same page takes to load afresh to its first room, and against the 500 ms goal.

Usage: bench/web/previewlatency.py VIRNQUEST QUEST.yaml [RUNS]   (RUNS default 20)
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

STORY = 'return document.getElementById("story").textContent'


def main():
    virnquest, source = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    work = tempfile.mkdtemp(prefix='virn-previewbench-')
    quest = os.path.join(work, 'quest.yaml')
    with open(source, encoding='utf-8') as file:
        text = file.read()
    marker = text.split('hist: ', 1)[1].split('\n', 1)[0]
    shutil.copy(source, quest)
    os.makedirs(os.path.join(work, 'bin'))
    with open(os.path.join(work, 'bin', 'xdg-open'), 'w') as file:
        file.write('#!/bin/sh\n')
    os.chmod(os.path.join(work, 'bin', 'xdg-open'), 0o755)
    env = dict(os.environ, PATH=os.path.join(work, 'bin') + os.pathsep + os.environ['PATH'],
               XDG_RUNTIME_DIR=work)
    preview = subprocess.Popen([virnquest, 'preview', '--watch', quest], env=env,
                               stdout=subprocess.PIPE, text=True)
    address = preview.stdout.readline().split(': ', 1)[1].strip()
    options = Options()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    for argument in ('--headless', '--disable-gpu', '--no-first-run', '--no-sandbox',
                     '--user-data-dir=' + os.path.join(work, 'profile')):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)
    wait = WebDriverWait(driver, 30, poll_frequency=0.002)
    loads, saves = [], []
    try:
        for run in range(runs):
            began = time.monotonic()
            driver.get(address)
            wait.until(lambda d: d.execute_script(STORY) != '')
            loads.append(time.monotonic() - began)
            story = 'Правка %d.' % run
            with open(quest + '.new', 'w', encoding='utf-8') as file:
                file.write(text.replace('hist: ' + marker, 'hist: ' + story, 1))
            began = time.monotonic()
            os.replace(quest + '.new', quest)
            wait.until(lambda d: d.execute_script(STORY).startswith(story))
            saves.append(time.monotonic() - began)
    finally:
        driver.quit()
        preview.send_signal(signal.SIGINT)
        preview.wait()
        shutil.rmtree(work, ignore_errors=True)
    save, load = statistics.median(saves), statistics.median(loads)
    print('save to page shown: median %.0f ms over %d saves' % (save * 1000, runs))
    print('page load to first room: median %.0f ms' % (load * 1000))
    print('ratio save/load: %.2f; against the 500 ms goal: %.2f' % (save / load, save / 0.5))
    print('load average: %s' % ' '.join('%.2f' % x for x in os.getloadavg()))


if __name__ == '__main__':
    main()
