// Runs action scripts: "%" moves to a room, "msg" shows a message, "rndm" moves to room 1 or
// 2 by a draw, "rand" runs one of two alternatives, "end" moves and ends the game.
import { COMMAND_END, COMMAND_GO_TO, COMMAND_MESSAGE, COMMAND_RANDOM_BRANCH, COMMAND_RANDOM_ROOM, commandOf, randomRoomStep, statementCount, statementErrorMessage, takesFirstAlternative, trimSpaces, unrecognisedCommandMessage } from './command.js';
import { textToInteger } from './numbertext.js';
import { RuntimeError } from './runtimeerror.js';
import { SplitAlternatives, nextStatementStart, statementAt } from './textf.js';

export class Interpreter {
  // `onEnded` is told when "end" has put the window into the ended state.
  constructor(store, view, display, random, decimalSeparator, onEnded) {
    this.store = store;
    this.view = view;
    this.display = display;
    this.random = random;
    this.decimalSeparator = decimalSeparator;
    this.onEnded = onEnded;
  }

  // Runs the statements in order until an empty one, an unrecognised command or a failed
  // statement. Errors that no statement handler catches leave as RuntimeError.
  async RunScript(script) {
    const statements = statementCount(script);
    let start = 0;
    for (let i = 1; i <= statements; i++) {
      if (i > 1) {
        start = nextStatementStart(script, start);
      }
      const parts = statementAt(script, start);
      if (parts[0] === '') {
        return;
      }
      if (!(await this.RunStatement(parts))) {
        return;
      }
    }
  }

  // Carries out one statement; trims both parts in place. Gives keepGoing.
  async RunStatement(parts) {
    parts[0] = trimSpaces(parts[0]);
    parts[1] = trimSpaces(parts[1]);
    const argument = parts[1];
    switch (commandOf(parts[0])) {
      case COMMAND_GO_TO:
        return this.handled(() => {
          this.display.GoToRoom(this.number(argument));
        });
      case COMMAND_MESSAGE:
        await this.view.ShowMessage(argument);
        return true;
      case COMMAND_RANDOM_ROOM:
        return this.handled(() => {
          const x = this.number(argument);
          this.store.MoveFirst();
          this.random.Reseed();
          const r = this.random.Draw(x);
          this.store.Move(randomRoomStep(r));
          this.display.ShowRoom();
        });
      case COMMAND_RANDOM_BRANCH: {
        const alternatives = SplitAlternatives(argument);
        this.random.Reseed();
        const r = this.random.Draw(1);
        if (takesFirstAlternative(r)) {
          await this.RunScript(alternatives[0]);
        } else {
          await this.RunScript(alternatives[1]);
          this.display.ShowRoom();
        }
        return true;
      }
      case COMMAND_END:
        return this.handled(() => {
          this.display.GoToRoom(this.number(argument));
          this.view.SetGoEnabled(false);
          for (let n = 1; n <= 3; n++) {
            this.view.SetChoiceVisible(n, false); // choice 4 stays as the room left it
          }
          this.view.SetActionVisible(false);
          this.view.SetTitle(this.view.GetTitle() + ' (end)');
          this.onEnded();
        });
      default:
        await this.view.ShowMessage(unrecognisedCommandMessage(parts[0]));
        return false;
    }
  }

  number(text) {
    return textToInteger(text, this.decimalSeparator);
  }

  // Runs a statement under its error handler: an error is reported in a message and stops
  // the script. Gives keepGoing.
  async handled(statement) {
    try {
      statement();
      return true;
    } catch (error) {
      if (!(error instanceof RuntimeError)) {
        throw error;
      }
      await this.view.ShowMessage(statementErrorMessage(error.description));
      return false;
    }
  }
}
