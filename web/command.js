// The five commands of the script language and the texts around them.
import { lowerQt } from './lowercase.js';
import { overflowError } from './runtimeerror.js';
import { CountSeparators, INT16_MAX } from './textf.js';

export const COMMAND_GO_TO = 'goTo'; // "%": GoToRoom(n)
export const COMMAND_MESSAGE = 'message'; // "msg": a message box with the argument
export const COMMAND_RANDOM_ROOM = 'randomRoom'; // "rndm": room 1 or 2 by a draw
export const COMMAND_RANDOM_BRANCH = 'randomBranch'; // "rand": one of two alternatives
export const COMMAND_END = 'end'; // "end": GoToRoom(n), then the ended state
export const COMMAND_UNRECOGNISED = 'unrecognised';

// The number of statements that a script runs through at most: its semicolons, quoted ones
// included, and one; raises 6 (overflow) from 32,767 semicolons on, the number being a 16-bit
// value too.
export function statementCount(script) {
  const separators = CountSeparators(script);
  if (separators === INT16_MAX) {
    throw overflowError();
  }
  return separators + 1;
}

// The text without its leading and trailing spaces (U+0020 only).
export function trimSpaces(text) {
  let begin = 0;
  let end = text.length;
  while (begin < end && text.charCodeAt(begin) === 0x20) {
    begin++;
  }
  while (end > begin && text.charCodeAt(end - 1) === 0x20) {
    end--;
  }
  return begin === 0 && end === text.length ? text : text.slice(begin, end);
}

const COMMANDS = new Map([
  ['%', COMMAND_GO_TO],
  ['msg', COMMAND_MESSAGE],
  ['rndm', COMMAND_RANDOM_ROOM],
  ['rand', COMMAND_RANDOM_BRANCH],
  ['end', COMMAND_END],
]);

// The command of a trimmed command text, compared after lower-casing.
export function commandOf(trimmedCommand) {
  return COMMANDS.get(lowerQt(trimmedCommand)) ?? COMMAND_UNRECOGNISED;
}

// The message of an unrecognised command, which names the command as written.
export function unrecognisedCommandMessage(trimmedCommand) {
  return `Комманда ${trimmedCommand} неверна! Проверьте базу данных`;
}

// The statement handler's message around an error's description.
export function statementErrorMessage(description) {
  return `Произошла ошибка :${description} проверьте значение передаваемое функции`;
}

// "rand" runs its first alternative for a draw up to 0.5 (included), else the second.
export function takesFirstAlternative(r) {
  return r <= 0.5;
}

// "rndm" moves from room 1 by its draw rounded half to even: 0 up to 0.5, 1 above.
export function randomRoomStep(r) {
  return r > 0.5 ? 1 : 0;
}
