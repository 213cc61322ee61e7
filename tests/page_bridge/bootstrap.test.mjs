// The page bootstrap script in a fresh V8 context per case, with the native send function played in JavaScript.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const bootstrap = readFileSync(new URL('../../page_bridge/bootstrap.js', import.meta.url), 'utf8');
const usage = 'qor.emit(name, data)';

function page() {
  const sent = [];
  const errors = [];
  const sandbox = {
    console: { error: (e) => errors.push(e) },
    // As the native function: exactly two strings, or it throws.
    __qorSend(...args) {
      if (args.length !== 2 || typeof args[0] !== 'string' || typeof args[1] !== 'string') throw new Error(usage);
      sent.push(args);
    },
  };
  sandbox.window = sandbox;
  const context = vm.createContext(sandbox);
  vm.runInContext(bootstrap, context, { filename: 'qor://bootstrap' });
  const run = (code) => vm.runInContext(code, context);
  // Values of the page's realm, copied into ours.
  const value = (code) => JSON.parse(run(`JSON.stringify(${code})`));
  return { sent, errors, run, value, qor: sandbox.qor };
}

test('the bootstrap is ASCII and on lines of its own', () => {
  assert.match(bootstrap, /^\n[\x00-\x7f]*\n$/);
});

test('the native function is gone and window.qor is frozen before page code runs', () => {
  const p = page();
  assert.equal(p.run("'__qorSend' in window"), false);
  assert.equal(p.run('Object.isFrozen(window.qor)'), true);
  p.run('window.qor.emit = function () {}; delete window.qor.on;');
  assert.equal(typeof p.qor.on, 'function');
  p.run("qor.emit('still', 1)");
  assert.deepEqual(p.sent, [['still', '1']]);
  assert.throws(() => p.run("'use strict'; window.qor.emit = null;"), (e) => e.name === 'TypeError');
  // The window property itself stays an ordinary one.
  p.run('window.qor = 5');
  assert.equal(p.run('window.qor'), 5);
});

test('emit sends the name as text and the data as JSON text', () => {
  const p = page();
  p.run('qor.emit(42)');
  p.run("qor.emit('obj', {a: [1, 'x'], b: null})");
  p.run("qor.emit('undef', undefined)");
  assert.deepEqual(p.sent, [
    ['42', 'null'],
    ['obj', '{"a":[1,"x"],"b":null}'],
    ['undef', 'null'],
  ]);
});

test('data that JSON cannot carry throws and sends nothing', () => {
  const p = page();
  assert.throws(() => p.run("var o = {}; o.self = o; qor.emit('cycle', o)"), (e) => e.name === 'TypeError');
  assert.throws(() => p.run("qor.emit('big', 10n)"), (e) => e.name === 'TypeError');
  assert.throws(() => p.run("qor.emit('fn', function () {})"), { message: usage });
  assert.throws(() => p.run("qor.emit('sym', Symbol('s'))"), { message: usage });
  assert.deepEqual(p.sent, []);
});

test('_dispatch parses once and calls every handler in order, past a throwing one', () => {
  const p = page();
  p.run(`
    var calls = [];
    function second(v) { calls.push(['second', v]); }
    qor.on('e', function (v) { calls.push(['first', v]); throw new Error('boom'); });
    qor.on('e', second);
    qor.on('e', second);
    qor._dispatch('e', '{"n":1}');
    qor._dispatch('nobody', '1');
  `);
  assert.deepEqual(p.value('calls'), [['first', { n: 1 }], ['second', { n: 1 }], ['second', { n: 1 }]]);
  assert.equal(p.run('calls[0][1] === calls[1][1] && calls[1][1] === calls[2][1]'), true, 'one parsed value for all');
  assert.equal(p.errors.length, 1);
  assert.equal(p.errors[0].message, 'boom');
});

test('_dispatch with text that is not JSON throws and runs no handler', () => {
  const p = page();
  p.run("var ran = 0; qor.on('e', function () { ran++; });");
  assert.throws(() => p.run("qor._dispatch('e', '{nope')"), (e) => e.name === 'SyntaxError');
  assert.equal(p.run('ran'), 0);
});

test('event names that are properties of plain objects are ordinary names', () => {
  const p = page();
  p.run(`
    var got = [];
    qor._dispatch('constructor', '1');
    qor._dispatch('__proto__', '1');
    ['constructor', '__proto__', 'toString', 'hasOwnProperty'].forEach(function (n) {
      qor.on(n, function (v) { got.push(n + '=' + v); });
      qor._dispatch(n, '7');
    });
  `);
  assert.deepEqual(p.value('got'), ['constructor=7', '__proto__=7', 'toString=7', 'hasOwnProperty=7']);
  assert.deepEqual(p.errors, []);
});

test('a handler added during a dispatch waits for the next one', () => {
  const p = page();
  p.run(`
    var n = 0;
    qor.on('e', function () { n++; qor.on('e', function () { n += 10; }); });
    qor._dispatch('e', '0');
  `);
  assert.equal(p.run('n'), 1);
});
