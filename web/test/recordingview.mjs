// A view that behaves like the player's window controls and records every call, with the
// same texts as the desktop tests' recording view (reads of the window included).

export class RecordingView {
  constructor() {
    this.onClick = null;
    this.onMessage = null;
    this.story = '';
    this.title = 'Virn';
    this.captions = ['Вопрос1', 'Вопрос2', 'Вопрос3', 'Вопрос4'];
    this.choiceVisible = [true, true, true, true];
    this.selected = 0;
    this.action = '';
    this.actionVisible = true;
    this.goEnabled = true;
    this.calls = [];
    this.messages = [];
  }

  static index(n) {
    if (!Number.isInteger(n) || n < 1 || n > 4) {
      throw new RangeError('choice number');
    }
    return n - 1;
  }

  SetStory(text) {
    this.calls.push(`SetStory(${text})`);
    this.story = text;
  }

  SetTitle(text) {
    this.calls.push(`SetTitle(${text})`);
    this.title = text;
  }

  GetTitle() {
    this.calls.push('GetTitle()');
    return this.title;
  }

  SetChoiceCaption(n, text) {
    this.calls.push(`SetChoiceCaption(${n}:${text})`);
    this.captions[RecordingView.index(n)] = text;
  }

  GetChoiceCaption(n) {
    this.calls.push(`GetChoiceCaption(${n})`);
    return this.captions[RecordingView.index(n)];
  }

  SetChoiceVisible(n, visible) {
    this.calls.push(`SetChoiceVisible(${n}:${visible})`);
    this.choiceVisible[RecordingView.index(n)] = visible;
  }

  SelectChoice(n) {
    this.calls.push(`SelectChoice(${n})`);
    this.selected = n;
    if (this.onClick) {
      this.onClick(n);
    }
  }

  SetActionText(text) {
    this.calls.push(`SetActionText(${text})`);
    this.action = text;
  }

  GetActionText() {
    this.calls.push('GetActionText()');
    return this.action;
  }

  SetActionVisible(visible) {
    this.calls.push(`SetActionVisible(${visible})`);
    this.actionVisible = visible;
  }

  SetGoEnabled(enabled) {
    this.calls.push(`SetGoEnabled(${enabled})`);
    this.goEnabled = enabled;
  }

  // Resolves when the message counts as closed: at once, or when onMessage's promise does.
  async ShowMessage(text) {
    this.calls.push(`ShowMessage(${text})`);
    this.messages.push(text);
    if (this.onMessage) {
      await this.onMessage(text);
    }
  }
}
