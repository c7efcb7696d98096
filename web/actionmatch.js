// Which script Go runs for the action text: choice 1 to 4, the secret action, or nothing.
import { lowerQt } from './lowercase.js';

export const SECRET_ACTION = 0;
export const NO_ACTION = -1;

// Whole texts compared after lower-casing, nothing trimmed; hidden choices take part, the
// lowest number wins and any choice wins over the secret action. `caption(n)` is asked only
// as the comparison reaches choice n, as Go reads the window's buttons.
export function actionFor(actionText, caption, thing) {
  const action = lowerQt(actionText);
  for (let n = 1; n <= 4; n++) {
    if (lowerQt(caption(n)) === action) {
      return n;
    }
  }
  return lowerQt(thing) === action ? SECRET_ACTION : NO_ACTION;
}

const SCRIPT_FIELDS = ['dthing', 'd1', 'd2', 'd3', 'd4'];

// The script field of an action: "d1" to "d4", or "dthing" for the secret action.
export function scriptFieldOf(action) {
  return SCRIPT_FIELDS[action];
}
