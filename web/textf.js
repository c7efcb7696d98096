// The script functions: the separators of a script, its statements and the alternatives of
// "rand". Counters are 16-bit, as in the desktop engine: the 32,768th separator overflows.
import { overflowError, subscriptOutOfRangeError } from './runtimeerror.js';

export const INT16_MAX = 32767;

const SCRIPT_SEMICOLON = 0x3b;
const SCRIPT_SPACE = 0x20;
const SCRIPT_QUOTE = 0x22;
const SCRIPT_COMMA = 0x2c;

// The number of semicolons in the script, quoted ones included; raises 6 at the 32,768th.
export function CountSeparators(script) {
  let count = 0;
  for (let i = 0; i < script.length; i++) {
    if (script.charCodeAt(i) === SCRIPT_SEMICOLON) {
      if (count === INT16_MAX) {
        throw overflowError();
      }
      count++;
    }
  }
  return count;
}

// The index just behind the n-th semicolon (n > 0), or the script's length when there are fewer.
function startOfStatement(script, n) {
  let seen = 0;
  for (let i = 0; i < script.length; i++) {
    if (script.charCodeAt(i) === SCRIPT_SEMICOLON && ++seen === n) {
      return i + 1;
    }
  }
  return script.length;
}

// Statement n (from 0) of the script, untrimmed, as [command, argument]:
//   statement -> spaces* command [' ' argument [' ' ignored*]] (';' | end)
//   part      -> (plain-char | '"' any-char quoted-char* ['"'])*
// The start of statement n is found by counting semicolons from the start, quoted or not.
export function ParseStatement(n, script) {
  let start = 0;
  if (n < 0) {
    start = script.length;
  } else if (n > 0 && script.length > 0) {
    start = startOfStatement(script, n);
  }
  return statementAt(script, start);
}

// The statement that ParseStatement gives for the statement that starts at index `start`.
export function statementAt(script, start) {
  const parts = ['', ''];
  const size = script.length;
  let i = Math.min(Math.max(start, 0), size);
  while (i < size && script.charCodeAt(i) === SCRIPT_SPACE) {
    i++;
  }
  let k = 0;
  while (i < size) {
    const ch = script.charCodeAt(i);
    if (ch === SCRIPT_SEMICOLON) {
      break;
    }
    if (ch === SCRIPT_SPACE) {
      if (++k === 2) {
        break;
      }
      i++;
      continue;
    }
    if (ch !== SCRIPT_QUOTE) {
      const begin = i;
      while (i < size) {
        const c = script.charCodeAt(i);
        if (c === SCRIPT_SEMICOLON || c === SCRIPT_SPACE || c === SCRIPT_QUOTE) {
          break;
        }
        i++;
      }
      parts[k] += script.slice(begin, i);
      continue;
    }
    // A quoted text: the character after the opening quote is taken whatever it is, then
    // everything up to the closing quote.
    i++;
    const begin = i;
    if (i < size) {
      i++;
    }
    while (i < size && script.charCodeAt(i) !== SCRIPT_QUOTE) {
      i++;
    }
    parts[k] += script.slice(begin, i);
    if (i >= size) {
      break;
    }
    i++;
  }
  return parts;
}

// The start of the statement after the one that starts at `start`.
export function nextStatementStart(script, start) {
  const semicolon = script.indexOf(';', Math.min(Math.max(start, 0), script.length));
  return semicolon < 0 ? script.length : semicolon + 1;
}

// The text before the first comma and the text between the first and the second comma.
// Raises 9 at a character other than a comma after the second comma and 6 at the 32,768th
// comma; nothing is trimmed.
export function SplitAlternatives(text) {
  const alternatives = ['', ''];
  let commas = 0;
  let from = 0;
  for (let i = 0; i < text.length; i++) {
    if (text.charCodeAt(i) !== SCRIPT_COMMA) {
      if (commas >= 2) {
        throw subscriptOutOfRangeError();
      }
      continue;
    }
    if (commas < 2) {
      alternatives[commas] += text.slice(from, i);
    }
    if (commas === INT16_MAX) {
      throw overflowError();
    }
    commas++;
    from = i + 1;
  }
  if (commas < 2) {
    alternatives[commas] += text.slice(from);
  }
  return alternatives;
}
