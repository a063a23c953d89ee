// The page's Backups panel: a history of snapshots in the device's folder of
// the backup directory (the folder a watch of that device fills), each kept
// beside the earlier ones. Back up now, what
// changed from one snapshot to the next, a snapshot's files and their check,
// its restore after its plan was shown and confirmed, and its files as a
// .zip. The jobs it starts show in the page's job panel like any other.

import {
  $, attachmentName, byteCount, durationText, refreshList, request, requestJson, run, saveBlob, showMessage,
} from '/app.js';

const snapshotUrl = (name) => `/api/backups/${encodeURIComponent(name)}`;
const plural = (n, one, many = `${one}s`) => `${byteCount(n)} ${n === 1 ? one : many}`;

// At most this many names of a change are shown in the history; the
// snapshot's files show them all.
const NAMES_SHOWN = 3;

// The snapshot on show below the history, if one.
let shownSnapshot = null;

function namesText(names) {
  const shown = names.slice(0, NAMES_SHOWN).join(', ');
  return names.length > NAMES_SHOWN ? `${shown} and ${names.length - NAMES_SHOWN} more` : shown;
}

// "added NEW.TXT · changed MEMO.TXT · removed DATA.BIN", one part a kind.
function changesCell(snapshot) {
  const cell = document.createElement('td');
  cell.className = 'changes';
  if (snapshot.problem) {
    cell.textContent = '—';
    return cell;
  }
  if (!snapshot.compared_with) {
    cell.textContent = 'the first snapshot';
    return cell;
  }
  const kinds = ['added', 'changed', 'removed'].filter((kind) => snapshot[kind].length > 0);
  if (kinds.length === 0)
    cell.textContent = 'no change';
  for (const kind of kinds) {
    const part = document.createElement('span');
    part.className = `change ${kind}`;
    part.dataset.kind = kind;
    part.textContent = `${kind} ${namesText(snapshot[kind])}`;
    cell.append(part);
  }
  return cell;
}

function madeCell(snapshot) {
  const cell = document.createElement('td');
  cell.className = 'made';
  // The day and the time each kept whole when the column is narrow.
  const time = document.createElement('span');
  time.className = 'time';
  const parts = snapshot.made ? snapshot.made.replace('Z', '').split('T') : [snapshot.name];
  time.append(...parts.flatMap((part, i) => {
    const piece = document.createElement('span');
    piece.textContent = part;
    return i === 0 ? [piece] : [' ', piece];
  }));
  cell.append(time);
  const note = snapshot.problem ? `unreadable: ${snapshot.problem}` : snapshot.marked ? `marked: ${snapshot.mark}` : '';
  if (note) {
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.textContent = note;
    cell.append(mark);
  }
  return cell;
}

function countCell(value) {
  const cell = document.createElement('td');
  cell.className = 'count';
  cell.textContent = value === undefined ? '—' : byteCount(value);
  return cell;
}

function snapshotRow(snapshot, newestGood) {
  const row = document.createElement('tr');
  row.dataset.name = snapshot.name;
  row.classList.toggle('marked', Boolean(snapshot.marked || snapshot.problem));
  row.classList.toggle('newest-good', snapshot.name === newestGood);
  const actions = document.createElement('td');
  actions.className = 'actions';
  const show = document.createElement('button');
  show.type = 'button';
  show.textContent = 'Files';
  show.setAttribute('aria-label', `Show the files of ${snapshot.name}`);
  show.addEventListener('click', () => showSnapshot(snapshot.name));
  actions.append(show);
  row.append(madeCell(snapshot), countCell(snapshot.file_count), countCell(snapshot.bytes), changesCell(snapshot),
    actions);
  return row;
}

function showHistory({ base, device, directory, layout, advice, snapshots, newest_good: newestGood }) {
  const field = $('backup-dir');
  if (document.activeElement !== field)
    field.value = base;
  field.dataset.shown = base;
  $('backups-where').hidden = directory === base;
  $('backups-device').textContent = device;
  $('backups-folder').textContent = directory;
  $('backups-advice').hidden = !advice;
  $('backups-advice').textContent = advice;
  $('snapshots-body').replaceChildren(...snapshots.map((snapshot) => snapshotRow(snapshot, newestGood)));
  const caption = $('snapshots-caption');
  if (layout === 'loose')
    caption.textContent = 'This directory holds files of an older backup, not snapshots.';
  else if (snapshots.length === 0)
    caption.textContent = 'No snapshot yet: "Back up now" makes the first.';
  else
    caption.textContent = `${plural(snapshots.length, 'snapshot')}, the newest first`;
  if (shownSnapshot && !snapshots.some((s) => s.name === shownSnapshot))
    hideSnapshot();
}

async function readHistory() {
  const history = await run('Reading the backups', () => requestJson('GET', '/api/backups'));
  if (history)
    showHistory(history);
  return history;
}

function hideSnapshot() {
  shownSnapshot = null;
  $('snapshot').hidden = true;
}

// FIRST: the snapshot is the oldest, against which nothing changed.
function fileRow(file, first) {
  const row = document.createElement('tr');
  row.dataset.name = file.name;
  const cells = [file.name, byteCount(file.size), first ? '—' : file.change, file.state || '—'];
  const classes = ['name', 'count', 'change', `state ${file.state || ''}`];
  row.append(...cells.map((content, i) => {
    const cell = document.createElement('td');
    cell.className = classes[i];
    cell.textContent = content;
    if (i === 3 && file.detail)
      cell.title = file.detail;
    return cell;
  }));
  return row;
}

async function showSnapshot(name) {
  const snapshot = await run(`Reading snapshot ${name}`, () => requestJson('GET', snapshotUrl(name)));
  if (!snapshot)
    return;
  shownSnapshot = name;
  $('snapshot').hidden = false;
  $('snapshot-title').textContent = `Snapshot ${name}`;
  const note = snapshot.problem ? `Its manifest cannot be read: ${snapshot.problem}`
    : snapshot.marked ? `Marked: ${snapshot.mark}` : '';
  $('snapshot-mark').hidden = !note;
  $('snapshot-mark').textContent = note;
  const files = snapshot.files || [];
  $('snapshot-body').replaceChildren(...files.map((file) => fileRow(file, !snapshot.compared_with)));
  const damaged = files.filter((file) => file.state && file.state !== 'intact').length;
  $('snapshot-caption').textContent = `${plural(files.length, 'file')}, ${plural(snapshot.bytes ?? 0, 'byte')}` +
    (damaged ? `; ${plural(damaged, 'file')} damaged or missing` : '; every file checked against its manifest');
  // At the top of the window: the dock at its foot may cover what is lower.
  $('snapshot').scrollIntoView({ block: 'start' });
}

async function backUpNow() {
  const made = await run('Backing up', () => requestJson('POST', '/api/backups'));
  if (!made)
    return;
  const changes = ['added', 'changed', 'removed'].filter((kind) => made[kind].length > 0)
    .map((kind) => `${kind} ${made[kind].join(', ')}`);
  const summary = `Backed up ${plural(made.file_count, 'file')} (${plural(made.bytes, 'byte')}) into snapshot ` +
    `${made.snapshot}${changes.length ? `: ${changes.join('; ')}` : ''}.`;
  if (made.marked)
    showMessage(`${summary} It is marked: ${made.mark}`,
      'look at the handheld before anything else; an earlier snapshot restores its files', true);
  else if (made.warning)
    showMessage(`${summary} But: ${made.warning}`, 'check the backup directory', true);
  else
    showMessage(summary);
  await readHistory();
}

function confirmRestore(plan) {
  const dialog = $('restore-plan');
  $('restore-plan-title').textContent = `Restore snapshot ${plan.snapshot}?`;
  $('restore-plan-summary').textContent = `${plural(plan.files.length, 'file')}, ${plural(plan.bytes, 'byte')}: ` +
    `about ${durationText(plan.seconds)} at ${byteCount(plan.baud)} bit/s. Each replaces the file of its name on ` +
    'the handheld; the handheld\'s other files stay.';
  $('restore-plan-files').replaceChildren(...plan.files.map(({ name, size }) => {
    const item = document.createElement('li');
    item.textContent = `${name} (${plural(size, 'byte')})`;
    return item;
  }));
  const damaged = plan.damaged.map(({ name, detail }) => `${name} (${detail})`);
  $('restore-plan-damaged').hidden = damaged.length === 0;
  $('restore-plan-damaged').textContent = damaged.length
    ? `Not restorable: damaged since the backup: ${damaged.join(', ')}.` : '';
  $('restore-plan-go').disabled = damaged.length > 0;
  dialog.returnValue = '';
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'restore'), { once: true });
    dialog.showModal();
  });
}

async function restoreSnapshot() {
  const name = shownSnapshot;
  const plan = await run(`Planning the restore of ${name}`, () => requestJson('GET', `${snapshotUrl(name)}/plan`));
  if (!plan || !(await confirmRestore(plan)))
    return;
  const done = await run(`Restoring ${name}`, () => requestJson('POST', `${snapshotUrl(name)}/restore`));
  if (!done)
    return;
  showMessage(`Restored snapshot ${name}: sent ${plural(done.sent.length, 'file')} (${plural(done.bytes, 'byte')}).`);
  await refreshList();
}

async function downloadSnapshot() {
  const name = shownSnapshot;
  await run(`Fetching snapshot ${name}`, async () => {
    const response = await request('GET', `${snapshotUrl(name)}.zip`);
    const blob = await response.blob();
    saveBlob(blob, attachmentName(response, `backup-${name}.zip`));
    showMessage(`Saved snapshot ${name} as one .zip (${plural(blob.size, 'byte')}).`);
  });
}

// An empty field goes back to the default directory.
async function useDirectory(event) {
  event.preventDefault();
  const value = $('backup-dir').value.trim();
  if (value === $('backup-dir').dataset.shown)
    return;
  const saved = await run('Saving the backup directory', () =>
    requestJson('PUT', '/api/settings', { body: JSON.stringify({ 'backup-dir': value }), type: 'application/json' }));
  if (!saved)
    return;
  hideSnapshot();
  $('backup-dir').blur();
  await readHistory();
}

function wire() {
  // Each device keeps its own snapshots: another device, another history.
  document.addEventListener('settings-saved', () => {
    hideSnapshot();
    readHistory();
  });
  $('backup-now').addEventListener('click', backUpNow);
  $('snapshot-restore').addEventListener('click', restoreSnapshot);
  $('snapshot-zip').addEventListener('click', downloadSnapshot);
  $('backups-place').addEventListener('submit', useDirectory);
  $('restore-plan-keep').addEventListener('click', () => $('restore-plan').close('keep'));
  $('restore-plan-go').addEventListener('click', () => $('restore-plan').close('restore'));
}

wire();
readHistory();
