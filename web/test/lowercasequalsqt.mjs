// Compares lowerQt with Qt's lower case of every code point, as the program given on the
// command line (tests/web/qtlowercase.cpp) prints it, and lists where a plain toLowerCase
// of this JavaScript engine would differ from Qt.
import { execFileSync } from 'node:child_process';
import { lowerQt } from '../lowercase.js';

const qtProgram = process.argv[2];
const qt = new Map();
const listing = execFileSync(qtProgram, { encoding: 'utf8', maxBuffer: 1 << 24 });
for (const line of listing.trim().split('\n')) {
  const [cp, ...units] = line.split(' ').map((h) => parseInt(h, 16));
  qt.set(cp, String.fromCharCode(...units));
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
