// A field's text that may be null, as the quest's tables hold it.
import { invalidUseOfNullError } from './runtimeerror.js';

// A field's value read as text; raises 94 (invalid use of null) on a null.
export function asText(value) {
  if (value === null) {
    throw invalidUseOfNullError();
  }
  return value;
}

// `text` with the value appended; a null counts as the empty text.
export function appendTo(text, value) {
  return value === null ? text : text + value;
}
