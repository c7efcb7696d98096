// Compares lowerQt with Qt's lower case of every code point, as the program given on the
// command line (tests/web/qtlowercase.cpp) prints it, and lists where a plain toLowerCase
// of this JavaScript engine would differ from Qt. With --table it prints instead the runs of
// the table in lowercase.js for the Qt at hand.
// Usage: node lowercasequalsqt.mjs QTLOWERCASE [--table]
import { execFileSync } from 'node:child_process';
import { lowerQt } from '../lowercase.js';

const qtProgram = process.argv[2];
const qt = new Map();
const listing = execFileSync(qtProgram, { encoding: 'utf8', maxBuffer: 1 << 24 });
for (const line of listing.trim().split('\n')) {
  const [cp, ...units] = line.split(' ').map((h) => parseInt(h, 16));
  qt.set(cp, String.fromCharCode(...units));
}

// The runs [first, count, step, delta] of the code points that lower to one code point.
function lowerCaseRuns() {
  const single = [...qt].filter(([, lower]) => [...lower].length === 1)
    .map(([cp, lower]) => [cp, lower.codePointAt(0) - cp]);
  const runs = [];
  for (let i = 0; i < single.length;) {
    const [first, delta] = single[i];
    const next = single[i + 1];
    const step = next && next[1] === delta && next[0] - first <= 2 ? next[0] - first : 1;
    let count = 1;
    while (i + count < single.length && single[i + count][1] === delta &&
      single[i + count][0] === first + count * step) {
      count++;
    }
    runs.push(`0x${first.toString(16)}, ${count}, ${step}, ${delta},`);
    i += count;
  }
  return runs;
}

if (process.argv[3] === '--table') {
  console.log(lowerCaseRuns().join(' '));
  process.exit(0);
}

const hex = (text) => [...text].map((c) => c.codePointAt(0).toString(16).toUpperCase()).join(' ');
const wrong = [];
const browserDiffers = [];
for (let cp = 0; cp <= 0x10ffff; cp++) {
  if (cp >= 0xd800 && cp <= 0xdfff) {
    continue;
  }
  const text = String.fromCodePoint(cp);
  const expected = qt.get(cp) ?? text;
  if (lowerQt(text) !== expected) {
    wrong.push(`U+${hex(text)}: Qt ${hex(expected)}, lowerQt ${hex(lowerQt(text))}`);
  }
  if (text.toLowerCase() !== expected) {
    browserDiffers.push(`U+${hex(text)}`);
  }
}
// The one context rule of toLowerCase: a capital sigma at the end of a word.
if ('ΑΣ'.toLowerCase() !== qt.get(0x391) + qt.get(0x3a3)) {
  browserDiffers.push('U+3A3 at the end of a word');
}
if (lowerQt('ΑΣ') !== 'ασ') {
  wrong.push('U+3A3 at the end of a word');
}

console.log(`Qt lowers ${qt.size} code points; toLowerCase of node ${process.versions.node} ` +
  `(Unicode ${process.versions.unicode}) differs at ${browserDiffers.length}: ${browserDiffers.join(', ')}`);
if (wrong.length > 0) {
  console.error(`lowerQt differs from Qt at ${wrong.length} code points:\n${wrong.slice(0, 50).join('\n')}`);
  process.exitCode = 1;
}
