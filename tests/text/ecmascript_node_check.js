// Reference side of ecmascript_node_check: reads cases (one per line, "L " or "P " followed by the
// UTF-16 code units in hex, comma-separated) and prints, per case, what a script engine makes of them.
//   L <body>: the literal '<body>' evaluated, then unescape()        -> hex units, or ERR
//   P <text>: the whole reply pipeline of UnescapeUnicode up to the
//             code page conversion                                    -> S <hex> or F <prepared hex>
'use strict';
const fs = require('fs');

const toText = (hex) => (hex === '' ? '' : String.fromCharCode(...hex.split(',').map((h) => parseInt(h, 16))));
const toHex = (text) => Array.from({length: text.length}, (_, i) => text.charCodeAt(i).toString(16)).join(',');

// Indirect eval: global, non-strict code, as the statement of a script control.
const evaluate = (body) => {
  try {
    return (0, eval)("(function xx(){var x='" + body + "';return unescape(x);})")();
  } catch (e) {
    if (e instanceof SyntaxError) return null;
    throw e;
  }
};

const prepare = (text) => {
  let t = text.split('\r\n').join('{$}');
  if (t.startsWith('\r')) t = t.slice(1);
  if (t.includes('\\u')) t = t.split('\\u').join('%u');
  return t.split("'").join('\u2019');
};
const finish = (text) => text.split('\u2019').join("'").split('{$}').join('\r\n');

const out = [];
for (const line of fs.readFileSync(process.argv[2], 'latin1').split('\n')) {
  if (line === '') continue;
  const text = toText(line.slice(2));
  if (line[0] === 'L') {
    const result = evaluate(text);
    out.push(result === null ? 'ERR' : toHex(result));
  } else {
    const prepared = prepare(text);
    const result = evaluate(prepared);
    out.push(result === null || result === '' ? 'F ' + toHex(prepared) : 'S ' + toHex(finish(result)));
  }
}
fs.writeFileSync(process.argv[3], out.join('\n') + '\n');
