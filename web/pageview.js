// The player's window on the elements of page.html: what the engine sets on it, shown as text.

export const WINDOW_TITLE = 'Virn';

/// A text as an element shows it: a line break of any kind as one, null as nothing.
export function shownText(text) {
  return text === null || text === undefined ? '' : String(text).replace(/\r\n?/g, '\n');
}

/// The action box's text: an input element drops line breaks from its value, so the text set
/// last is kept beside it and read back exactly until the user edits the box (`edited`, on
/// its input event); from then on the text is what the box holds.
export class ActionBox {
  constructor(input) {
    this.input = input;
    this.text = input.value;
    this.typed = false;
  }

  set(text) {
    this.text = text;
    this.input.value = shownText(text);
    this.typed = false;
  }

  edited() {
    this.typed = true;
  }

  get() {
    return this.typed ? this.input.value : this.text;
  }
}

export function pageElement(id) {
  return document.getElementById(id);
}

/// Shows `dialog` modal with `text` (when given); resolves when the user closes it.
export function showPageDialog(dialog, text) {
  const textElement = dialog.querySelector('.text');
  if (text !== undefined)
    textElement.textContent = shownText(text);
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(), { once: true });
    dialog.showModal();
    // A long text opens at its start, whatever the focused button scrolled into view.
    textElement.scrollTop = 0;
    dialog.scrollTop = 0;
  });
}

/// The player's window on the page's elements (the PlayerView of the engine).
export class PageView {
  constructor() {
    this.story = pageElement('story');
    this.heading = pageElement('title');
    this.choices = [1, 2, 3, 4].map((n) => pageElement('choice-' + n));
    this.radios = this.choices.map((label) => label.querySelector('input'));
    this.captionTexts = this.choices.map((label) => label.querySelector('span'));
    this.actionLabel = document.querySelector('label[for="action"]');
    this.action = pageElement('action');
    this.actionBox = new ActionBox(this.action);
    this.action.addEventListener('input', () => this.actionBox.edited());
    this.go = pageElement('go');
    this.message = pageElement('message');
    this.game = null;
    this.scrollReset = null;
    this.reset();
  }

  /// The window as the player creates it, before StartGame.
  reset() {
    this.SetStory('');
    this.SetTitle(WINDOW_TITLE);
    for (let n = 1; n <= 4; n++) {
      this.SetChoiceCaption(n, 'Вопрос' + n);
      this.SetChoiceVisible(n, true);
      this.radios[n - 1].checked = false;
    }
    this.SetActionText('');
    this.SetActionVisible(true);
    this.SetGoEnabled(true);
  }

  SetStory(text) {
    this.storyText = text;
    this.newStory = true;
    this.story.textContent = shownText(text);
    // Back to the top before the next frame is drawn: set here, the scroll position would
    // make the browser lay the page out in the middle of the script, once for every story.
    this.scrollReset ??= requestAnimationFrame(() => {
      this.scrollReset = null;
      this.story.scrollTop = 0;
    });
  }

  SetTitle(text) {
    this.title = text;
    document.title = shownText(text);
    this.heading.textContent = shownText(text);
  }

  GetTitle() {
    return this.title;
  }

  SetChoiceCaption(n, text) {
    this.captions ??= [];
    this.captions[n - 1] = text;
    this.captionTexts[n - 1].textContent = shownText(text);
  }

  GetChoiceCaption(n) {
    return this.captions[n - 1];
  }

  SetChoiceVisible(n, visible) {
    this.choices[n - 1].hidden = !visible;
  }

  SelectChoice(n) {
    this.radios[n - 1].checked = true;
    this.game.PickChoice(n);
  }

  SetActionText(text) {
    this.actionBox.set(text);
  }

  GetActionText() {
    return this.actionBox.get();
  }

  SetActionVisible(visible) {
    // The box goes with its label; «Идти» stays where it is, as in the player.
    this.action.hidden = !visible;
    this.actionLabel.hidden = !visible;
  }

  SetGoEnabled(enabled) {
    this.go.disabled = !enabled;
  }

  ShowMessage(text) {
    return showPageDialog(this.message, text);
  }
}
