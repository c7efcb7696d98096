// A script's number argument as a 16-bit whole number, as the desktop player converts it.
import { overflowError, typeMismatchError } from './runtimeerror.js';

const DIGIT_0 = 0x30;
const DIGIT_9 = 0x39;

function isNumberDigit(code) {
  return code >= DIGIT_0 && code <= DIGIT_9;
}

// Accepted: spaces (U+0020) around the number, one sign ("+" or "-"), decimal digits with at
// most one decimal separator (`separator`, or "."), at least one digit in all; a fraction is
// rounded to the nearest whole number, a half to the even neighbour. Raises 13 for anything
// else, the empty text included, and 6 when the rounded value lies outside -32768..32767.
export function textToInteger(text, separator) {
  let i = 0;
  let end = text.length;
  while (i < end && text.charCodeAt(i) === 0x20) {
    i++;
  }
  while (end > i && text.charCodeAt(end - 1) === 0x20) {
    end--;
  }

  // Most arguments are a room number alone: up to five digits that are their own value.
  if (end > i && end - i <= 5) {
    let plain = 0;
    let k = i;
    for (; k < end && isNumberDigit(text.charCodeAt(k)); k++) {
      plain = plain * 10 + (text.charCodeAt(k) - DIGIT_0);
    }
    if (k === end && plain <= 32767) {
      return plain;
    }
  }

  let negative = false;
  if (i < end && (text[i] === '+' || text[i] === '-')) {
    negative = text[i++] === '-';
  }

  // The whole part as its value and its digits from the first non-zero one; of the fraction
  // only its first digit and whether any later digit is not zero matter.
  let value = 0;
  let wholeDigits = 0;
  let significantDigits = 0;
  let fractionDigits = 0;
  let first = 0;
  let more = false;
  let inFraction = false;
  for (; i < end; i++) {
    const code = text.charCodeAt(i);
    if (isNumberDigit(code)) {
      const digit = code - DIGIT_0;
      if (inFraction) {
        if (fractionDigits++ === 0) {
          first = digit;
        } else {
          more = more || digit !== 0;
        }
      } else {
        wholeDigits++;
        if ((significantDigits > 0 || digit !== 0) && ++significantDigits <= 5) {
          value = value * 10 + digit;
        }
      }
      continue;
    }
    const ch = text[i];
    if (!inFraction && (ch === '.' || text.startsWith(separator, i))) {
      inFraction = true;
      if (ch !== '.') {
        i += separator.length - 1;
      }
    } else {
      throw typeMismatchError();
    }
  }
  if (wholeDigits === 0 && fractionDigits === 0) {
    throw typeMismatchError();
  }
  if (significantDigits > 5) {
    throw overflowError();
  }
  if (fractionDigits > 0 && (first > 5 || (first === 5 && (more || value % 2 === 1)))) {
    value++;
  }
  if (negative) {
    value = -value;
  }
  if (value < -32768 || value > 32767) {
    throw overflowError();
  }
  return value === 0 ? 0 : value;
}

// The decimal separator of a language (a BCP 47 tag such as "ru-RU"), "." when it is unknown.
export function decimalSeparatorOf(locale) {
  try {
    const part = new Intl.NumberFormat(locale).formatToParts(1.5).find((p) => p.type === 'decimal');
    return part ? part.value : '.';
  } catch {
    return '.';
  }
}
