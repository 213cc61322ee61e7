// The page bootstrap script in Debian's headless Chromium, driven over the DevTools protocol. Pages are served
// from memory under the private origin; the native send function is played by a protocol binding in the main
// frame only, as the page bridge gives it to main frames only; `_dispatch` calls come from the layer's encoder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';

const root = new URL('../..', import.meta.url).pathname;
const nodeModules = process.env.QOR_NODE_MODULES || path.join(root, '.deps/node/node_modules');
const CDP = createRequire(path.join(nodeModules, 'index.js'))('chrome-remote-interface');
const printer = process.env.QOR_DISPATCH_PRINTER || path.join(root, 'build/native/tests/page_bridge/qor_dispatch_printer');
const chromiumPath = process.env.QOR_CHROMIUM || '/usr/bin/chromium';
const startTimeoutMs = Number(process.env.QOR_CHROMIUM_START_TIMEOUT_MS || 30000);
const settleTimeoutMs = Number(process.env.QOR_CHROMIUM_SETTLE_TIMEOUT_MS || 10000);

const origin = 'https://pages.qor.invalid/';
const bootstrap = readFileSync(path.join(root, 'page_bridge/bootstrap.js'), 'utf8');
const usage = 'qor.emit(name, data)';

const files = {
  'hud/index.html': `<!doctype html><html><head><script>
    window.firstLine = { qor: typeof window.qor, send: typeof window.__qorSend, frozen: Object.isFrozen(window.qor) };
  </script></head><body><iframe src="frame.html"></iframe></body></html>`,
  'hud/frame.html': `<!doctype html><script>window.frameSaw = typeof window.qor;</script>`,
};

// Main frame only, like the page bridge: the native function, then the bootstrap.
const prelude = `if (window === window.top) {
  window.__qorSend = function (name, data) {
    if (arguments.length !== 2 || typeof name !== 'string' || typeof data !== 'string') throw new Error('${usage}');
    window.qorTestBinding(JSON.stringify([name, data]));
  };
${bootstrap}}
`;

let chromium;
let profile;
let client;
const sent = [];
const consoleErrors = [];

function startChromium() {
  profile = mkdtempSync(path.join(tmpdir(), 'qor-chromium-'));
  chromium = spawn(chromiumPath, [
    '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic', `--user-data-dir=${profile}`,
    '--remote-debugging-port=0', 'about:blank',
  ], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  return new Promise((resolve, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error(`Chromium did not start:\n${output}`)), startTimeoutMs);
    chromium.stderr.on('data', (chunk) => {
      output += chunk;
      const match = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    chromium.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`Chromium exited with ${code}:\n${output}`));
    });
  });
}

async function evaluate(expression) {
  const { result, exceptionDetails } = await client.Runtime.evaluate({ expression, returnByValue: true });
  if (exceptionDetails) {
    const e = new Error(exceptionDetails.exception?.description || exceptionDetails.text);
    e.className = exceptionDetails.exception?.className;
    throw e;
  }
  return result.value;
}

// Every binding call made before this marker has arrived once it arrives.
async function settle() {
  const mark = `mark-${Math.random()}`;
  await evaluate(`qor.emit(${JSON.stringify(mark)}, null)`);
  const deadline = Date.now() + settleTimeoutMs;
  while (!sent.some(([name]) => name === mark)) {
    if (Date.now() > deadline) throw new Error('the page\'s sends did not arrive');
    await new Promise((r) => setTimeout(r, 5));
  }
  const index = sent.findIndex(([name]) => name === mark);
  return sent.splice(0, index + 1).slice(0, index);
}

async function load(url) {
  const loaded = client.Page.loadEventFired();
  await client.Page.navigate({ url });
  await loaded;
}

before(async () => {
  const port = await startChromium();
  client = await CDP({ port });
  const { Page, Runtime, Fetch } = client;
  Fetch.requestPaused(({ requestId, request }) => {
    const file = files[request.url.slice(origin.length).split(/[?#]/)[0]];
    const body = Buffer.from(file ?? 'Not found').toString('base64');
    const type = file === undefined ? 'text/plain' : 'text/html';
    Fetch.fulfillRequest({ requestId, responseCode: file === undefined ? 404 : 200, body,
      responseHeaders: [{ name: 'Content-Type', value: type }] });
  });
  Runtime.bindingCalled(({ name, payload }) => {
    if (name === 'qorTestBinding') sent.push(JSON.parse(payload));
  });
  Runtime.consoleAPICalled(({ type, args }) => {
    if (type === 'error') consoleErrors.push(args.map((a) => a.description ?? a.value).join(' '));
  });
  await Fetch.enable({ patterns: [{ urlPattern: `${origin}*` }] });
  await Runtime.enable();
  await Runtime.addBinding({ name: 'qorTestBinding' });
  await Page.enable();
  await Page.addScriptToEvaluateOnNewDocument({ source: prelude });
  await load(`${origin}hud/index.html`);
});

after(async () => {
  if (client) await client.close();
  if (chromium && chromium.exitCode === null) {
    const exited = new Promise((r) => chromium.once('exit', r));
    // Chromium leads a process group of its own; its helpers still write to the profile after it exits.
    const signalGroup = (signal) => {
      try {
        process.kill(-chromium.pid, signal);
      } catch {}
    };
    signalGroup('SIGTERM');
    const hard = setTimeout(() => signalGroup('SIGKILL'), 5000);
    await exited;
    clearTimeout(hard);
  }
  if (profile) rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

test('window.qor is there and frozen, and the native function gone, before the page\'s first line', async () => {
  assert.deepEqual(await evaluate('window.firstLine'), { qor: 'object', send: 'undefined', frozen: true });
  await evaluate("window.qor.emit = function () {}; delete window.qor.on;");
  assert.equal(await evaluate('typeof window.qor.on'), 'function');
  await assert.rejects(evaluate("'use strict'; window.qor.emit = null;"), /read only/);
});

test('an iframe gets no window.qor', async () => {
  assert.equal(await evaluate("document.querySelector('iframe').contentWindow.frameSaw"), 'undefined');
});

test('emit sends the name as text and the data as JSON text', async () => {
  await evaluate("qor.emit(42); qor.emit('obj', {a: [1, 'x']}); qor.emit('u', undefined)");
  assert.deepEqual(await settle(), [['42', 'null'], ['obj', '{"a":[1,"x"]}'], ['u', 'null']]);
});

test('data that JSON cannot carry throws and sends nothing', async () => {
  await assert.rejects(evaluate("var o = {}; o.o = o; qor.emit('cycle', o)"), /TypeError/);
  await assert.rejects(evaluate("qor.emit('big', 10n)"), /TypeError/);
  await assert.rejects(evaluate("qor.emit('fn', function () {})"), new RegExp(usage.replace(/[()]/g, '\\$&')));
  assert.deepEqual(await settle(), []);
});

test('_dispatch runs every handler past a throwing one, and bad JSON runs none', async () => {
  consoleErrors.length = 0;
  await evaluate(`window.calls = [];
    qor.on('e', function () { calls.push('first'); throw new Error('boom'); });
    qor.on('e', function (v) { calls.push('second:' + v.n); });
    qor._dispatch('e', '{"n":1}');`);
  assert.deepEqual(await evaluate('calls'), ['first', 'second:1']);
  assert.equal(consoleErrors.length, 1);
  assert.match(consoleErrors[0], /boom/);
  await assert.rejects(evaluate("qor._dispatch('e', '{nope')"), /SyntaxError/);
  assert.deepEqual(await evaluate('calls'), ['first', 'second:1']);
});

test('what the layer\'s encoder sends arrives as it was given', async () => {
  const cases = JSON.parse(execFileSync(printer, { encoding: 'utf8' }));
  assert.ok(cases.length >= 8);
  await evaluate('window.got = []; window.__injected = 0;');
  for (const { event, json, script } of cases) {
    await evaluate(`qor.on(${JSON.stringify(event)}, function (v) { got.push([${JSON.stringify(event)}, v]); })`);
    await evaluate(script);
  }
  const got = await evaluate('got');
  assert.deepEqual(got, cases.map(({ event, json }) => [event, JSON.parse(json)]));
  assert.equal(await evaluate('window.__injected'), 0);
});

test('a new document starts with no handlers', async () => {
  await evaluate("qor.on('r', function () { window.ran = true; })");
  await load(`${origin}hud/index.html?again`);
  await evaluate("qor._dispatch('r', 'null')");
  assert.equal(await evaluate('window.ran'), undefined);
});
