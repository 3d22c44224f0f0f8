// The same work as text_bench in node, on the same input files:
//   unescape: the reply evaluated as the body of a single-quoted literal, then unescape()
//   between:  the text between two markers (indexOf + slice)
//   decode:   code page 936 to a JS string (TextDecoder 'gbk')
// Prints one line per workload: <name> <MB/s>, throughput measured against the input's byte size.
'use strict';
const fs = require('fs');

// Throughput over CPU time (user + system), as Google Benchmark counts ours, so that a machine busy
// with other work skews neither side.
const cpuSeconds = () => {
  const usage = process.cpuUsage();
  return (usage.user + usage.system) / 1e6;
};
const measure = (bytes, work) => {
  let runs = 0;
  const begin = cpuSeconds();
  while (cpuSeconds() - begin < 0.5 || runs < 3) work(runs++);
  return (bytes * runs) / (cpuSeconds() - begin) / 1e6;
};

// Each run compiles its own script (a new comment defeats V8's compilation cache), as a script
// control compiles every statement it is given.
const unescapeLiteral = (text) => (run) =>
  (0, eval)("(function xx(){var x='" + text + "';return unescape(x);})//" + run)();

const [, , escaped, catalogue, mixed, left, right] = process.argv;
const escapedText = fs.readFileSync(escaped, 'latin1');
const catalogueText = fs.readFileSync(catalogue, 'latin1');
const mixedBytes = fs.readFileSync(mixed);

console.log('unescape_2k', measure(escapedText.length, unescapeLiteral(escapedText)).toFixed(1));
console.log('unescape_1m', measure(catalogueText.length, unescapeLiteral(catalogueText)).toFixed(1));
console.log('between_1m', measure(catalogueText.length, () => {
  const at = catalogueText.indexOf(left);
  const end = catalogueText.indexOf(right, at + left.length);
  return catalogueText.slice(at + left.length, end);
}).toFixed(1));
const decoder = new TextDecoder('gbk');
console.log('decode_1m', measure(mixedBytes.length, () => decoder.decode(mixedBytes)).toFixed(1));
