// page_test.mjs TESSALINK TESSALINK_HANDHELD MODE OUTDIR: the page of
// `tessalink ui` in headless Chromium, against the tool and the emulated
// handheld as processes on a pseudo-terminal, the way a person uses it: the
// list, the serial ports offered for the device, a drag-and-drop upload, a
// download, delete with its confirmation, the backup .zip and its restore,
// text both ways, Cancel during a slow transfer, a mode that does not answer,
// the Backups panel's snapshots (two backups with their differences, a
// restore after its plan, a snapshot as a .zip), the keyboard and a narrow
// window. Every byte is compared with the emulator's directory. Screenshots go
// to OUTDIR.
//
// Exits 77 (skipped) when Chromium or the test's npm packages are missing,
// unless TESSALINK_REQUIRE_BROWSER=1.

import { spawn, execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const CHROMIUM = '/usr/bin/chromium';
const here = path.dirname(fileURLToPath(import.meta.url));
const [cli, emulator, mode, outdir] = process.argv.slice(2);
if (!outdir || !['0', '1', '2'].includes(mode)) {
  console.error('usage: node page_test.mjs TESSALINK TESSALINK_HANDHELD MODE(0|1|2) OUTDIR');
  process.exit(2);
}

function skip(why) {
  if (process.env.TESSALINK_REQUIRE_BROWSER === '1') {
    console.error(`FAILED: ${why} (TESSALINK_REQUIRE_BROWSER=1; scripts/install-deps all installs it)`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${why}`);
  process.exit(77);
}
if (!fs.existsSync(CHROMIUM))
  skip(`${CHROMIUM} is missing (Debian's chromium)`);
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core')))
  skip(`${path.join(here, 'node_modules')} is missing (npm ci --prefix tests/tools/ui/page)`);
const { chromium } = await import('playwright-core');

// ---------------------------------------------------------------- checks

let checks = 0;
let failures = 0;
function check(description, ok, detail = '') {
  checks += 1;
  if (!ok) {
    failures += 1;
    console.log(`FAILED: ${description}${detail ? `\n  ${detail}` : ''}`);
  }
}

// What fails outside a scenario (a program that does not start) ends the run.
process.on('uncaughtException', (error) => {
  check(error.message, false);
  console.log(`${checks - failures} passed, ${failures} failed`);
  process.exit(1);
});

// A scenario that throws (a time-out waiting for the page) counts as one
// failed check; the next scenario still runs.
async function scenario(name, body) {
  const started = Date.now();
  try {
    await body();
  } catch (error) {
    check(`${name}: ${error.message.split('\n')[0]}`, false, error.stack?.split('\n').slice(1, 4).join('\n  '));
  }
  console.log(`-- ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until PROBE() returns a truthy value, and returns it; on a time-out
// the error tells what SHOWN() gives then.
async function until(what, probe, timeoutMs = 10000, shown = null) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const last = await probe();
    if (last)
      return last;
    if (Date.now() > deadline)
      throw new Error(`timed out waiting for ${what}${shown ? `; shown: ${JSON.stringify(await shown())}` : ''}`);
    await sleep(50);
  }
}

// ---------------------------------------------------------------- processes

const work = fs.mkdtempSync(path.join(os.tmpdir(), `tessalink-ui-page-${mode}-`));
fs.mkdirSync(outdir, { recursive: true });
const children = [];
let browser = null;

function cleanUp() {
  for (const child of children)
    if (child.exitCode === null && child.signalCode === null)
      child.kill(child.stopSignal);
  fs.rmSync(work, { recursive: true, force: true });
}
process.on('exit', cleanUp);
for (const signal of ['SIGINT', 'SIGTERM'])
  process.on(signal, () => process.exit(1));

// The programs see only what the test sets: their own configuration, none of
// the user's TESSALINK_* variables.
const childEnv = Object.fromEntries(Object.entries(process.env).filter(([key]) => !key.startsWith('TESSALINK_')));
childEnv.XDG_CONFIG_HOME = path.join(work, 'config');
// The Backups panel's default directory lies under the data directory.
childEnv.XDG_DATA_HOME = path.join(work, 'data');

function startProcess(name, program, args, stopSignal) {
  const log = fs.openSync(path.join(work, `${name}.log`), 'w');
  const child = spawn(program, args, { env: childEnv, stdio: ['ignore', name === 'ui' ? 'pipe' : log, log] });
  child.stopSignal = stopSignal;
  child.logPath = path.join(work, `${name}.log`);
  children.push(child);
  return child;
}

async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null)
    return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill(child.stopSignal);
  await exited;
}

// An emulated handheld serving DIR; returns its device once it is ready.
async function startHandheld(name, dir, ...options) {
  const envFile = path.join(work, `${name}.env`);
  const child = startProcess(name, emulator,
    ['--mode', mode, '--dir', dir, '--print-env-file', envFile, ...options], 'SIGTERM');
  const line = await until(`the emulator ${name} to start`, () =>
    fs.existsSync(envFile) && fs.readFileSync(envFile, 'utf8').trim(), 10000);
  return { child, device: line.split('=')[1] };
}

// `tessalink ui` on a free port; its first line of output is the page's address.
async function startUi(device) {
  const child = startProcess('ui', cli,
    ['ui', '--listen', '127.0.0.1:0', '--no-browser', '--mode', mode, '--device', device], 'SIGINT');
  let output = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => { output += chunk; });
  const url = await until('the address from tessalink ui', () => {
    if (child.exitCode !== null)
      throw new Error(`tessalink ui exited with ${child.exitCode}: ${fs.readFileSync(child.logPath, 'utf8')}`);
    return output.includes('\n') && output.split('\n')[0].trim();
  }, 10000);
  return { child, url };
}

// ---------------------------------------------------------------- the handheld's files

const dir = path.join(work, 'dir');
fs.mkdirSync(dir);
const originals = {
  'HELLO.TXT': Buffer.from('Hello from the handheld.\r\n'),
  'MEMO.TXT': Buffer.from('Buy rice and tea.\r\n'),
  'DATA.BIN': randomBytes(3000),
};
for (const [name, bytes] of Object.entries(originals))
  fs.writeFileSync(path.join(dir, name), bytes);

// Text both ways, in the handheld's Shift-JIS, written here from the JIS
// table: お茶 is 82 A8 92 83; 今日は晴れ。 is 8D A1 93 FA 82 CD 90 B0 82 EA 81 42.
const typedText = 'Buy rice and お茶.\nTomorrow 9:00';
const typedTextOnWire = Buffer.concat([Buffer.from('Buy rice and '), Buffer.from('82a89283', 'hex'),
  Buffer.from('.\r\nTomorrow 9:00')]);
const handheldText = Buffer.concat([Buffer.from('8da193fa82cd90b082ea8142', 'hex'), Buffer.from('\r\nMEMO 2\r\n')]);
const handheldTextShown = '今日は晴れ。\nMEMO 2\n';
fs.writeFileSync(path.join(work, 'text-in.txt'), handheldText);
const textOut = path.join(work, 'text-out.txt');

const dirNames = () => fs.readdirSync(dir).sort();
const sameBytes = (file, expected) => fs.existsSync(file) && fs.readFileSync(file).equals(expected);

// ---------------------------------------------------------------- the page

// -v: its log traces every packet, among them each release ("C LE").
const handheld = await startHandheld('emulator', dir, '--text-out', textOut,
  '--text-in', path.join(work, 'text-in.txt'), '-v');
const releasesSeen = () => (fs.readFileSync(handheld.child.logPath, 'utf8').match(/<- #1 C LE/g) || []).length;
const ui = await startUi(handheld.device);

browser = await chromium.launch({
  executablePath: CHROMIUM,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
const page = await context.newPage();
const refusals = [];
page.on('console', (message) => {
  if (/Content Security Policy|Refused to/i.test(message.text()))
    refusals.push(message.text());
});
page.on('pageerror', (error) => refusals.push(`script error: ${error.message}`));

const text = async (selector) => ((await page.textContent(selector)) ?? '').trim();
const listedNames = () => page.$$eval('#files-body tr', (rows) => rows.map((row) => row.dataset.name).sort());
const rowCells = (name) => page.$$eval('#files-body tr', (rows, wanted) => {
  const row = rows.find((r) => r.dataset.name === wanted);
  // the first cell is the checkbox that chooses the file
  return row ? [...row.cells].slice(1).map((cell) => cell.textContent.trim()) : null;
}, name);
const sizeText = (n) => n.toLocaleString('en');

async function listShows(names) {
  const wanted = [...names].sort().join(' ');
  await until(`the list to show ${wanted}`, async () => (await listedNames()).join(' ') === wanted);
}

async function messageSays(pattern, timeoutMs = 10000) {
  const shown = async () => await page.isVisible('#message') && await text('#message');
  return until(`the message to say ${pattern}`, async () => {
    const message = await shown();
    return message && pattern.test(message) && message;
  }, timeoutMs, async () => [await shown(), await text('#job')]);
}

// How the job on show ended: its outcome, problem and next step once shown.
async function jobEnd(timeoutMs = 10000) {
  await until('the job to end', () => page.isVisible('#job-outcome'), timeoutMs, () => text('#job'));
  return { title: await text('#job-title'), outcome: await text('#job-outcome'),
    problem: await text('#job-problem'), next: await text('#job-next') };
}

// Empties the list on show, so that the next list shown is read afresh.
const forgetList = () => page.evaluate(() => { document.getElementById('files-body').replaceChildren(); });

// Clears the message, so that the next one is this action's.
const clearMessage = () => page.evaluate(() => { document.getElementById('message').hidden = true; });

// Hides the last job's outcome, so that the next one shown is this action's.
// A list read by a click starts no panel of its own until it fails, so the
// panel would otherwise still show the job before it.
const forgetJobEnd = () => page.evaluate(() => { document.getElementById('job-outcome').hidden = true; });

async function download(click) {
  const [saved] = await Promise.all([page.waitForEvent('download', { timeout: 15000 }), click()]);
  const file = path.join(work, `download-${saved.suggestedFilename()}`);
  await saved.saveAs(file);
  return { name: saved.suggestedFilename(), bytes: fs.readFileSync(file), file };
}

// Sets the settings panel's fields and saves them.
async function saveSettings(values) {
  for (const [key, value] of Object.entries(values)) {
    const field = `[data-key="${key}"]`;
    if (key === 'mode')
      await page.selectOption(field, value);
    else
      await page.fill(field, value);
  }
  await page.evaluate(() => { document.getElementById('settings-outcome').textContent = ''; });
  await page.click('#settings-save');
  await until('the settings to be saved', async () => (await text('#settings-outcome')) === 'Saved.');
}

await scenario('the address, the token and the list', async () => {
  await page.goto(ui.url);
  check('the token does not stay in the address bar', !page.url().includes('token'), page.url());
  await listShows(Object.keys(originals));
  for (const [name, bytes] of Object.entries(originals)) {
    const cells = await rowCells(name);
    check(`the list shows the size of ${name}`, cells?.[1] === sizeText(bytes.length), JSON.stringify(cells));
  }
  check('the header names the mode and device', (await text('#where')) === `mode ${mode} on ${handheld.device}`,
    await text('#where'));
  check('nothing is busy after the list', (await text('#busy')) === 'idle', await text('#busy'));
});

// The settings panel offers the machine's serial ports for the device. The
// real list (often none on a test machine) is checked against the answer of
// GET /api/ports; then a list of two, as the server gives it, for the way
// the page shows ports and fills the field.
await scenario('the settings offer the serial ports', async () => {
  const { origin, hash } = new URL(ui.url);
  const token = hash.replace('#token=', '');
  const refused = await fetch(`${origin}/api/ports`);
  check('the ports need the token', refused.status === 401, `${refused.status}`);
  const answer = await fetch(`${origin}/api/ports`, { headers: { Authorization: `Bearer ${token}` } });
  const ports = await answer.json();
  check('GET /api/ports answers an array', answer.ok && Array.isArray(ports), JSON.stringify(ports));
  const types = { path: 'string', byId: 'string', bus: 'string', driver: 'string', vendorId: 'string',
    productId: 'string', maker: 'string', product: 'string', serial: 'string', group: 'string',
    mayOpen: 'boolean', whyNot: 'string', holdersHidden: 'boolean' };
  for (const port of ports) {
    const wrong = Object.entries(types).filter(([key, type]) => typeof port[key] !== type).map(([key]) => key);
    check(`${port.path} has every key with its type`, wrong.length === 0 && Array.isArray(port.heldBy),
      `${wrong.join(', ')} in ${JSON.stringify(port)}`);
  }
  const hint = () => text('#ports-hint');
  await until('the ports to be looked for', async () => !/^Looking/.test(await hint()), 10000, hint);
  const offered = () => page.$$eval('#device-ports option', (options) => options.map((o) => o.value));
  check('the device field offers each port by its stable name', (await offered()).join(' ') ===
    ports.map((port) => port.byId || port.path).join(' '), JSON.stringify(await offered()));
  if (ports.length === 0)
    check('the panel says no port was found and what to do', /^No serial port found: plug in/.test(await hint()),
      await hint());
  else
    check('the panel says how many ports it found', (await hint()).startsWith(
      ports.length === 1 ? 'One serial port found' : `${ports.length} serial ports found`), await hint());

  const adapter = { path: '/dev/ttyUSB0', byId: '/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0',
    bus: 'usb', driver: 'ftdi_sio', vendorId: '0403', productId: '6001', maker: 'FTDI', product: 'FT232R USB UART',
    serial: 'A50285BI', group: 'dialout', mayOpen: true, whyNot: '', heldBy: [{ pid: 4321, name: 'minicom' }],
    holdersHidden: false };
  const builtIn = { ...adapter, path: '/dev/ttyS0', byId: '', bus: 'pnp', driver: 'serial', vendorId: '',
    productId: '', maker: '', product: '', serial: '', mayOpen: false, whyNot: 'Permission denied', heldBy: [] };
  let answered = [];
  await page.route('**/api/ports', (route) => route.fulfill({ json: answered }));
  await page.click('#ports-refresh');
  await until('the hint for no port', async () => /^No serial port found: plug in/.test(await hint()), 10000, hint);
  check('no port: nothing is offered', (await offered()).length === 0 &&
    (await page.$$('.port-choice')).length === 0);
  answered = [adapter, builtIn];
  await page.click('#ports-refresh');
  await until('the two ports', async () => /^2 serial ports found/.test(await hint()), 10000, hint);
  const choices = await page.$$eval('.port-choice', (buttons) => buttons.map((b) => b.textContent));
  check('each port is shown by what it is, with its device and what stands in the way',
    choices[0] === 'FTDI FT232R USB UART/dev/ttyUSB0 · serial A50285BI · held by 4321 (minicom)' &&
    choices[1] === 'Port on the motherboard/dev/ttyS0 · you may not open it (permission denied)',
    JSON.stringify(choices));
  await page.screenshot({ path: path.join(outdir, 'ui-page-ports.png'), fullPage: true });
  const device = await page.inputValue('#setting-device');
  await page.click('.port-choice >> nth=0');
  check('choosing the adapter fills in its stable name', await page.inputValue('#setting-device') === adapter.byId,
    await page.inputValue('#setting-device'));
  await page.click('.port-choice >> nth=1');
  check('a port without one fills in its device', await page.inputValue('#setting-device') === builtIn.path);
  await page.fill('#setting-device', device);
  await page.unroute('**/api/ports');
  await page.click('#ports-refresh');
  await until('the real ports again', async () => (await offered()).length === ports.length &&
    !/^Looking/.test(await hint()), 10000, hint);
});

// Another program's server on another port of 127.0.0.1, which the same
// browser visits after the page: it must receive no credential of ours
// (cookies are not kept apart by port; the fragment and the bearer are).
await scenario('another server on 127.0.0.1 receives no credential of ours', async () => {
  const seen = [];
  const other = http.createServer((request, response) => {
    seen.push({ url: request.url, headers: request.headers });
    response.end('<!doctype html><title>another server</title>');
  });
  await new Promise((resolve) => other.listen(0, '127.0.0.1', resolve));
  try {
    const token = new URL(ui.url).hash.replace('#token=', '');
    check('the address carries the token in its fragment', /^[0-9a-f]{64}$/.test(token), ui.url);
    const visit = await context.newPage();
    await visit.goto(`http://127.0.0.1:${other.address().port}/`);
    await visit.close();
    check('the other server was visited', seen.length > 0);
    for (const { url, headers } of seen) {
      check(`no cookie reaches the other server (${url})`, headers.cookie === undefined, headers.cookie);
      check(`no authorization reaches the other server (${url})`, headers.authorization === undefined);
      check(`the token is nowhere in what the other server got (${url})`,
        !JSON.stringify({ url, headers }).includes(token), JSON.stringify(headers));
    }
    check('the browser holds no cookie of the page', (await context.cookies()).length === 0,
      JSON.stringify(await context.cookies()));
  } finally {
    other.close();
  }
});

await scenario('drag and drop of two files', async () => {
  const dropped = { 'DROP1.BIN': randomBytes(9000), 'DROP2.TXT': Buffer.from('second dropped file\r\n') };
  if (mode === '2')
    await page.check('#variant-2');
  // Every figure the progress line shows, as it shows it.
  await page.evaluate(() => {
    window.figuresSeen = [];
    const figures = document.getElementById('job-figures');
    new MutationObserver(() => window.figuresSeen.push(figures.textContent))
      .observe(figures, { childList: true, characterData: true, subtree: true });
  });
  const dataTransfer = await page.evaluateHandle((files) => {
    const transfer = new DataTransfer();
    for (const [name, hex] of files) {
      const bytes = new Uint8Array(hex.match(/../g).map((pair) => parseInt(pair, 16)));
      transfer.items.add(new File([bytes], name, { type: 'application/octet-stream' }));
    }
    return transfer;
  }, Object.entries(dropped).map(([name, bytes]) => [name, bytes.toString('hex')]));
  await clearMessage();
  await forgetJobEnd();
  const releasesBefore = releasesSeen();
  for (const type of ['dragenter', 'dragover', 'drop'])
    await page.dispatchEvent('#drop-zone', type, { dataTransfer });
  await messageSays(/^Sent 2 files/);
  await listShows([...Object.keys(originals), ...Object.keys(dropped)]);
  for (const [name, bytes] of Object.entries(dropped)) {
    check(`${name} is on the handheld byte for byte`, sameBytes(path.join(dir, name), bytes));
    check(`the list shows the size of ${name}`, (await rowCells(name))?.[1] === sizeText(bytes.length));
  }
  const figures = await page.evaluate(() => window.figuresSeen);
  check('the progress line showed the bytes sent', figures.some((f) => /^[\d,]+ (of [\d,]+ )?bytes/.test(f)),
    JSON.stringify(figures));
  // The answer and the job's end come on two connections, in either order.
  const end = await jobEnd();
  check('the job ended done', end.outcome === 'done', JSON.stringify(end));
  const bar = await page.$eval('#job-bar', (b) => ({ value: b.value, max: b.max }));
  check('the progress bar ended full', bar.value === bar.max && bar.max > 0, JSON.stringify(bar));
  check('one release followed both files', releasesSeen() - releasesBefore === 1, `${releasesSeen() - releasesBefore}`);
  if (mode === '2')
    await page.check('input[name="variant"][value="1"]');
  Object.assign(originals, dropped);
  await page.screenshot({ path: path.join(outdir, 'ui-page.png'), fullPage: true });
});

await scenario('the upload input works from its first use', async () => {
  const first = path.join(work, 'FIRST.TXT');
  fs.writeFileSync(first, 'sent through the input itself\r\n');
  await clearMessage();
  await page.setInputFiles('#upload-input', first);
  await messageSays(/^Sent FIRST\.TXT/);
  check('the file given to the input is on the handheld', sameBytes(path.join(dir, 'FIRST.TXT'),
    fs.readFileSync(first)));
  originals['FIRST.TXT'] = fs.readFileSync(first);
  await listShows(Object.keys(originals));
});

await scenario('a file chosen with the button, without the release; then the release', async () => {
  const chosen = path.join(work, 'CHOSEN.TXT');
  fs.writeFileSync(chosen, 'chosen with the button\r\n');
  await page.uncheck('#release-after');
  const releasesBefore = releasesSeen();
  await clearMessage();
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#upload')]);
  await chooser.setFiles(chosen);
  await messageSays(/^Sent CHOSEN\.TXT \(24 bytes\)/);
  check('the chosen file is on the handheld byte for byte', sameBytes(path.join(dir, 'CHOSEN.TXT'),
    fs.readFileSync(chosen)));
  check('no release followed it', releasesSeen() === releasesBefore, `${releasesSeen() - releasesBefore}`);
  await clearMessage();
  await page.click('#release');
  await messageSays(/^Sent the release/);
  check('the release button sent one release', releasesSeen() - releasesBefore === 1,
    `${releasesSeen() - releasesBefore}`);
  await page.check('#release-after');
  originals['CHOSEN.TXT'] = fs.readFileSync(chosen);
  await listShows(Object.keys(originals));
});

await scenario('download', async () => {
  const got = await download(() => page.click('button[aria-label="Download DATA.BIN"]'));
  check('the download is named as on the handheld', got.name === 'DATA.BIN', got.name);
  check('the download is the handheld\'s file byte for byte', got.bytes.equals(originals['DATA.BIN']));
});

await scenario('delete, kept with Escape, then confirmed', async () => {
  await page.focus('button[aria-label="Delete HELLO.TXT"]');
  await page.keyboard.press('Enter');
  await until('the confirmation', () => page.isVisible('#confirm'));
  check('the confirmation names the file', (await text('#confirm-text')).includes('HELLO.TXT'));
  await page.keyboard.press('Escape');
  await until('the confirmation to close', async () => !(await page.isVisible('#confirm')));
  await sleep(300);
  check('Escape keeps the file', fs.existsSync(path.join(dir, 'HELLO.TXT')));
  await clearMessage();
  await page.click('button[aria-label="Delete HELLO.TXT"]');
  await page.click('#confirm-delete');
  await messageSays(/^Deleted HELLO\.TXT/);
  delete originals['HELLO.TXT'];
  await listShows(Object.keys(originals));
  check('the file is gone from the handheld', !fs.existsSync(path.join(dir, 'HELLO.TXT')));
});

await scenario('backup .zip and its restore', async () => {
  const zip = await download(() => page.click('#backup'));
  check('the backup is a .zip', zip.name.endsWith('.zip'), zip.name);
  const entries = execFileSync('unzip', ['-Z1', zip.file], { encoding: 'utf8' }).trim().split('\n').sort();
  check('the .zip holds every file of the handheld', entries.join(' ') === dirNames().join(' '),
    `${entries} against ${dirNames()}`);
  for (const name of dirNames()) {
    const inZip = execFileSync('unzip', ['-p', zip.file, name]);
    check(`${name} in the .zip is byte for byte the handheld's`, inZip.equals(originals[name]));
  }
  fs.rmSync(path.join(dir, 'DATA.BIN'));
  fs.writeFileSync(path.join(dir, 'MEMO.TXT'), 'changed since the backup\r\n');
  await clearMessage();
  await forgetList();
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#restore')]);
  await chooser.setFiles(zip.file);
  await messageSays(new RegExp(`^Sent ${entries.length} files`));
  for (const name of entries)
    check(`${name} is restored byte for byte`, sameBytes(path.join(dir, name), originals[name]));
  await listShows(Object.keys(originals));
});

await scenario('several files chosen: one .zip named after the device and the day, then deleted', async () => {
  const chosen = ['DROP1.BIN', 'DROP2.TXT'];
  check('nothing chosen, nothing to download or delete', await page.isDisabled('#download-selected') &&
    await page.isDisabled('#delete-selected'));
  for (const name of chosen)
    await page.check(`input[aria-label="Select ${name}"]`);
  const zip = await download(() => page.click('#download-selected'));
  const day = new Date();
  const today = [day.getFullYear(), day.getMonth() + 1, day.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
  const stem = handheld.device.replace(/^\/dev\//, '').replace(/[^A-Za-z0-9_.-]/g, '-');
  check('the .zip is named after the device and the day', zip.name === `${stem}-${today}.zip`, zip.name);
  const entries = execFileSync('unzip', ['-Z1', zip.file], { encoding: 'utf8' }).trim().split('\n').sort();
  check('the .zip holds the files chosen, and only those', entries.join(' ') === chosen.join(' '), `${entries}`);
  for (const name of chosen)
    check(`${name} in the .zip is byte for byte the handheld's`,
      execFileSync('unzip', ['-p', zip.file, name]).equals(originals[name]));
  await clearMessage();
  await page.click('#delete-selected');
  await until('the confirmation', () => page.isVisible('#confirm'));
  check('one confirmation names both files', (await text('#confirm-text')).includes('DROP1.BIN, DROP2.TXT'),
    await text('#confirm-text'));
  await page.click('#confirm-delete');
  await messageSays(/^Deleted DROP1\.BIN, DROP2\.TXT/);
  for (const name of chosen) {
    check(`${name} is gone from the handheld`, !fs.existsSync(path.join(dir, name)));
    delete originals[name];
  }
  await listShows(Object.keys(originals));
  check('nothing is chosen once they are gone', await page.isDisabled('#delete-selected'));
});

await scenario('text both ways', async () => {
  fs.rmSync(textOut, { force: true });
  await page.fill('#text-out', typedText);
  await clearMessage();
  await page.click('#text-send');
  await messageSays(/^Sent the text/);
  await until('the emulator to store the text', () => fs.existsSync(textOut), 5000);
  check('the handheld got the text in Shift-JIS with its CR LF', sameBytes(textOut, typedTextOnWire),
    fs.existsSync(textOut) ? fs.readFileSync(textOut).toString('hex') : 'no text');
  await clearMessage();
  await page.click('#text-recv');
  await messageSays(/^Received a text/);
  const received = await page.inputValue('#text-in');
  check('the handheld\'s text is shown', received === handheldTextShown, JSON.stringify(received));
});

// Two backups with a file added, one changed and one removed between them;
// the older snapshot restored after its plan, and downloaded as a .zip.
await scenario('backups: two snapshots, their differences, a restore after its plan, a .zip', async () => {
  // The device's own folder under the default backup directory, the one a
  // watch of it fills: the pseudo-terminal has no stable link.
  const base = path.join(work, 'data', 'tessalink', 'backups');
  const backups = path.join(base, handheld.device.replace(/^\//, '').replace(/\//g, '_'));
  const snapshotRows = () => page.$$eval('#snapshots-body tr', (rows) => rows.map((row) => ({
    name: row.dataset.name, cells: [...row.cells].map((cell) => cell.textContent.trim()),
    changes: Object.fromEntries([...row.querySelectorAll('.change')].map((c) => [c.dataset.kind, c.textContent])),
  })));
  const backUp = async (count) => {
    await clearMessage();
    await page.click('#backup-now');
    const said = await messageSays(new RegExp(`^Backed up ${count} files .* into snapshot (\\S+?)[.:]`));
    const made = said.match(/into snapshot (\S+?)[.:]/)[1];
    check(`the snapshot ${made} is in the backup directory`, fs.existsSync(path.join(backups, made)));
    // The history is read again after the message: the new snapshot first.
    return until('the history to show the new snapshot', async () => {
      const rows = await snapshotRows();
      return rows.length > 0 && rows[0].name === made && rows;
    }, 10000, snapshotRows);
  };
  check('the panel names the default directory under the data directory',
    (await page.inputValue('#backup-dir')) === base, await page.inputValue('#backup-dir'));
  check('and the device\'s folder in it', (await text('#backups-device')) === handheld.device &&
    (await text('#backups-folder')) === backups, await text('#backups-where'));
  const first = Object.fromEntries(dirNames().map((name) => [name, fs.readFileSync(path.join(dir, name))]));
  const older = (await backUp(Object.keys(first).length))[0].name;

  fs.writeFileSync(path.join(dir, 'NEW.TXT'), 'added between the backups\r\n');
  fs.writeFileSync(path.join(dir, 'MEMO.TXT'), 'Buy rice, tea and bread.\r\n');
  fs.rmSync(path.join(dir, 'DATA.BIN'));
  const rows = await backUp(Object.keys(first).length);
  check('the history holds both snapshots, the newest first', rows.length === 2 && rows[1].name === older,
    JSON.stringify(rows));
  check('the newest shows one file added, one changed, one removed', rows[0].changes.added === 'added NEW.TXT' &&
    rows[0].changes.changed === 'changed MEMO.TXT' && rows[0].changes.removed === 'removed DATA.BIN',
  JSON.stringify(rows[0]));
  check('the older is the first snapshot', rows[1].cells[3] === 'the first snapshot', JSON.stringify(rows[1]));
  const firstBytes = Object.values(first).reduce((sum, bytes) => sum + bytes.length, 0);
  check('the older shows its files and bytes', rows[1].cells[1] === String(Object.keys(first).length) &&
    rows[1].cells[2] === sizeText(firstBytes), JSON.stringify(rows[1]));

  await page.click(`button[aria-label="Show the files of ${older}"]`);
  await until('the older snapshot\'s files', async () => (await text('#snapshot-title')) === `Snapshot ${older}`);
  const files = await page.$$eval('#snapshot-body tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
  check('its files are listed, each checked intact', files.map((f) => f[0]).sort().join(' ') ===
    Object.keys(first).join(' ') && files.every((f) => f[3] === 'intact'), JSON.stringify(files));
  await page.evaluate(() => { document.getElementById('job').hidden = true; });
  await clearMessage();
  await page.locator('#backups-section').screenshot({ path: path.join(outdir, 'ui-page-backups.png') });

  await page.click('#snapshot-restore');
  await until('the restore\'s plan', () => page.isVisible('#restore-plan'));
  const summary = await text('#restore-plan-summary');
  check('the plan tells the files, bytes and time at the line\'s speed', new RegExp(
    `^${Object.keys(first).length} files, ${sizeText(firstBytes)} bytes: about \\d+ (s|min)`).test(summary) &&
    /at [\d,]+ bit\/s/.test(summary), summary);
  await page.screenshot({ path: path.join(outdir, 'ui-page-restore-plan.png') });
  await page.keyboard.press('Escape');
  await until('the plan to close', async () => !(await page.isVisible('#restore-plan')));
  check('Escape restores nothing', !fs.existsSync(path.join(dir, 'DATA.BIN')));
  await page.click('#snapshot-restore');
  await until('the restore\'s plan', () => page.isVisible('#restore-plan'));
  await clearMessage();
  await page.click('#restore-plan-go');
  await messageSays(/^Restored snapshot/);
  for (const [name, bytes] of Object.entries(first))
    check(`${name} is restored byte for byte`, sameBytes(path.join(dir, name), bytes));

  const zip = await download(() => page.click('#snapshot-zip'));
  check('the .zip is named after the snapshot', zip.name === `backup-${older}.zip`, zip.name);
  const entries = execFileSync('unzip', ['-Z1', zip.file], { encoding: 'utf8' }).trim().split('\n').sort();
  check('the .zip holds the snapshot\'s files', entries.join(' ') === Object.keys(first).join(' '), `${entries}`);
  for (const name of entries)
    check(`${name} in the snapshot's .zip is byte for byte the first backup's`,
      execFileSync('unzip', ['-p', zip.file, name]).equals(first[name]));
  Object.assign(originals, first, { 'NEW.TXT': fs.readFileSync(path.join(dir, 'NEW.TXT')) });
  await listShows(Object.keys(originals));
});

await scenario('the keyboard', async () => {
  await page.focus('#refresh');
  const reached = [];
  for (let i = 0; i < 60; i += 1) {
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const el = document.activeElement;
      if (el === document.body || el === null)
        return null;
      const style = getComputedStyle(el);
      return { label: el.getAttribute('aria-label') || el.id || el.textContent.trim(),
        outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
    });
    if (!focused || reached.some((r) => r.label === focused.label))
      break;
    reached.push(focused);
  }
  const labels = reached.map((r) => r.label);
  for (const wanted of ['upload', 'backup', 'restore', 'release', 'Download MEMO.TXT', 'Delete MEMO.TXT',
    'text-send', 'text-recv', 'settings-save', 'backup-dir', 'backup-now', 'snapshot-restore', 'snapshot-zip'])
    check(`Tab reaches ${wanted}`, labels.includes(wanted), labels.join(', '));
  check('the focus is visible on each', reached.every((r) => r.outline),
    reached.filter((r) => !r.outline).map((r) => r.label).join(', '));
});

await scenario('a narrow window', async () => {
  await page.setViewportSize({ width: 400, height: 900 });
  await sleep(100);
  const widths = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
  check('nothing overflows a 400 px window', widths[0] <= widths[1], `${widths[0]} > ${widths[1]}`);
  await page.screenshot({ path: path.join(outdir, 'ui-page-narrow.png'), fullPage: true });
  await page.evaluate(() => { document.getElementById('job').hidden = true; });
  await clearMessage();
  await page.locator('#backups-section').screenshot({ path: path.join(outdir, 'ui-page-backups-narrow.png') });
  await page.setViewportSize({ width: 1280, height: 900 });
});

// A file that takes seconds on a slow line: a second job meets 409, Cancel
// ends the transfer, and the link serves the next request.
const slowDir = path.join(work, 'slow');
fs.mkdirSync(slowDir);
const slowFile = randomBytes(20000);
fs.writeFileSync(path.join(slowDir, 'SLOW.BIN'), slowFile);
const slow = await startHandheld('slow', slowDir, '--pace', '9600');

await scenario('the list follows the device the settings name', async () => {
  await saveSettings({ device: slow.device });
  await listShows(['SLOW.BIN']);
  // Each device keeps its own snapshots: the Backups panel follows too.
  await until('the Backups panel to show the other device\'s history', async () =>
    (await text('#backups-device')) === slow.device && /^No snapshot yet/.test(await text('#snapshots-caption')),
  10000, () => text('#backups-section'));
  await page.screenshot({ path: path.join(outdir, 'ui-page-other-device.png') });
});

// The actions that start a job, as the page shows them while one runs.
const jobActions = ['#refresh', '#upload', '#backup', '#restore', '#release', '#text-send', '#text-recv',
  '#backup-now', '#snapshot-restore', 'button[aria-label="Download SLOW.BIN"]', 'button[aria-label="Delete SLOW.BIN"]'];

await scenario('Cancel during a slow transfer', async () => {
  await listShows(['SLOW.BIN']);
  await page.evaluate(() => { document.getElementById('job').hidden = true; });
  await clearMessage();
  // Where the list stands in the page, whatever the scrolling.
  const listTop = () => page.$eval('#files-body', (e) => e.getBoundingClientRect().top + window.scrollY);
  await page.evaluate(() => window.scrollTo(0, 0));
  const topBefore = await listTop();
  const downloads = [];
  page.on('download', (d) => downloads.push(d));
  await page.click('button[aria-label="Download SLOW.BIN"]');
  await until('the progress line to show the rate and time left',
    async () => /of 20,000 bytes · .*B\/s · .* left/.test(await text('#job-figures')), 10000,
    () => text('#job'));
  check('the list did not move when the job appeared', (await listTop()) === topBefore,
    `${topBefore} -> ${await listTop()}`);
  check('the busy line names the job', (await text('#busy')) === 'busy: fetching SLOW.BIN', await text('#busy'));
  for (const action of jobActions) {
    check(`${action} waits while the job runs`, await page.isDisabled(action));
    const title = await page.getAttribute(action, 'title');
    check(`${action} says who is busy`, title === 'wait: busy: fetching SLOW.BIN', title);
  }
  check('Cancel and the settings stay usable', !(await page.isDisabled('#cancel')) &&
    !(await page.isDisabled('#settings-save')));
  await page.screenshot({ path: path.join(outdir, 'ui-page-busy.png') });
  await clearMessage();
  await page.click('#cancel');
  const end = await jobEnd();
  check('the page says the transfer was cancelled', end.title === 'Fetching SLOW.BIN' &&
    end.outcome === 'cancelled' && /^cancelled \(result 999\)/.test(end.problem), JSON.stringify(end));
  check('the Cancel button is gone once the job ended', !(await page.isVisible('#cancel')));
  await page.screenshot({ path: path.join(outdir, 'ui-page-cancelled.png') });
  check('no download came of the cancelled transfer', downloads.length === 0);
  await until('the busy line to say idle', async () => (await text('#busy')) === 'idle');
  for (const action of jobActions)
    check(`${action} is usable again once the job ended`, !(await page.isDisabled(action)));
  await forgetList();
  await page.click('#refresh');
  await listShows(['SLOW.BIN']);
});

await scenario('a send that ends part way reads the list again', async () => {
  const big = path.join(work, 'BIG.BIN');
  fs.writeFileSync(big, randomBytes(20000));
  await clearMessage();
  await page.setInputFiles('#upload-input', big);
  // The cancelled fetch before it had as many bytes: its figures stay on
  // show until this send's panel replaces them.
  await until('the send to be under way', async () => (await text('#job-title')) === 'Sending BIG.BIN' &&
    /^[\d,]+ of 20,000 bytes/.test(await text('#job-figures')), 10000, () => text('#job'));
  // A change the page cannot know of: only a list read afresh shows it.
  fs.writeFileSync(path.join(slowDir, 'EXTRA.TXT'), 'put there meanwhile\r\n');
  await page.click('#cancel');
  const end = await jobEnd();
  check('the send was cancelled', end.outcome === 'cancelled', JSON.stringify(end));
  await until('the list read again', async () => (await listedNames()).includes('EXTRA.TXT'), 10000, listedNames);
});

// The port doctor's words when the port cannot be opened: another program
// holds it locked, as the library would.
await scenario('a port another program holds names that program', async () => {
  const holder = startProcess('holder', 'flock', ['--no-fork', '-x', slow.device, 'sleep', '60'], 'SIGTERM');
  // flock takes the lock, then becomes sleep.
  await until('the other program to hold the port', async () => {
    try { return fs.readlinkSync(`/proc/${holder.pid}/exe`).endsWith('/sleep'); } catch { return false; }
  });
  await clearMessage();
  await forgetJobEnd();
  await page.click('#refresh');
  const end = await jobEnd();
  check('the failure names the program that holds the port', end.outcome === 'failed' &&
    end.problem.includes(`no connection: ${slow.device}: busy: held by ${holder.pid} (sleep) (result -999)`),
  JSON.stringify(end));
  check('and says what to do', /^Next step: end that program/.test(end.next), end.next);
  await page.screenshot({ path: path.join(outdir, 'ui-page-port-held.png') });
  await stopProcess(holder);
  await forgetList();
  await page.click('#refresh');
  await until('the list read again', async () => (await listedNames()).includes('SLOW.BIN'), 10000, listedNames);
});

await scenario('a mode that does not answer', async () => {
  const wrongMode = mode === '0' ? '2' : '0';
  await saveSettings({ mode: wrongMode, timeout: '3' });
  const config = fs.readFileSync(path.join(work, 'config', 'tessalink', 'config'), 'utf8');
  check('the settings are saved in the configuration', /^timeout = 3$/m.test(config) &&
    new RegExp(`^mode = ${wrongMode}$`, 'm').test(config), config);
  // Saving reads the list again, in the mode that does not answer.
  const waiting = await until('the waiting line', async () =>
    (await page.isVisible('#job-waiting')) && await text('#job-waiting'), 6000, () => text('.dock'));
  await page.screenshot({ path: path.join(outdir, 'ui-page-waiting.png') });
  check('the waiting line asks whether the handheld is in link mode',
    /^waiting \d+ s.*handheld in link mode\? mode \d, \/dev\//.test(waiting), waiting);
  const end = await jobEnd(8000);
  check('the time-out says what happened and what to check next', end.outcome === 'failed' &&
    /^no answer came in time/.test(end.problem) && /^Next step: is the handheld in link mode/.test(end.next),
  JSON.stringify(end));
  check('the advice names the page\'s settings, not a command line',
    /Link mode in the settings/.test(end.next) && !/tessalink |--|TESSALINK_/.test(end.next), end.next);
  check('the Cancel button is gone once the list gave up', !(await page.isVisible('#cancel')));
  await page.screenshot({ path: path.join(outdir, 'ui-page-timed-out.png') });
  await saveSettings({ mode: '', timeout: '' });
});

check('the page ran without a script error or a refusal of its policy', refusals.length === 0, refusals.join('\n  '));
await browser.close();
const stopped = await Promise.race([stopProcess(ui.child).then(() => true), sleep(5000).then(() => false)]);
check('tessalink ui stops on Ctrl-C', stopped, 'still running 5 s after SIGINT');
if (failures > 0)
  for (const child of children) {
    const lines = fs.readFileSync(child.logPath, 'utf8').trimEnd().split('\n');
    console.log(`== the last lines of ${path.basename(child.logPath)}\n${lines.slice(-15).join('\n')}`);
  }
console.log(`${checks - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
