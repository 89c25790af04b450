// What a headed browser needs on a machine without a desktop: a private virtual display, and a
// sound server whose one output goes nowhere (Firefox starts no audio without a server).
import {spawn, spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

const Pause = (ms) => new Promise((done) => setTimeout(done, ms));

function Found(program) {
  return spawnSync('sh', ['-c', `command -v ${program}`]).status === 0;
}

// Ends a process that this file started, and waits for it.
async function End(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((done) => child.once('exit', done));
  child.kill('SIGTERM');
  await Promise.race([ended, Pause(3000)]);
  if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
}

// A private Xvfb (the screen given as WIDTHxHEIGHT, large enough for every window the tests
// open): {display: ':N', Stop()}. Throws, saying why, where there is none.
export async function StartDisplay(screen = '2600x1600') {
  if (!Found('Xvfb')) throw new Error('Xvfb is not installed (tools/setup test installs it)');
  const child = spawn(
      'Xvfb', ['-displayfd', '3', '-screen', '0', `${screen}x24`, '-nolisten', 'tcp'],
      {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  let log = '';
  child.stderr.on('data', (data) => log += data);
  // Xvfb writes its display's number once it takes connections.
  const number = await new Promise((done, fail) => {
    let text = '';
    child.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) done(text.trim());
    });
    child.once('exit', () => fail(new Error(`Xvfb did not start: ${log.trim()}`)));
    setTimeout(() => fail(new Error(`Xvfb did not start within 10 s: ${log.trim()}`)), 10000);
  });
  return {display: `:${number}`, Stop: () => End(child)};
}

// A PulseAudio server of our own with a null output, reached at `server` (for PULSE_SERVER):
// {server, Stop()}, or null with the reason in `why` where it cannot start.
export async function StartSound() {
  if (!Found('pulseaudio')) {
    return {server: null, why: 'pulseaudio is not installed (tools/setup test installs it)'};
  }
  const folder = mkdtempSync(join(tmpdir(), 'plumvane-pulse-'));
  const socket = join(folder, 'native');
  const child = spawn(
      'pulseaudio',
      [
        '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '--log-target=stderr',
        '--load=module-null-sink sink_name=plumvane',
        `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`
      ],
      {
        stdio: ['ignore', 'ignore', 'pipe'],
        // Its settings and runtime files in the folder, apart from any desktop's server.
        env: {...process.env, HOME: folder, PULSE_RUNTIME_PATH: folder, XDG_RUNTIME_DIR: folder},
      });
  let log = '';
  child.stderr.on('data', (data) => log += data);
  const Stop = async () => {
    await End(child);
    rmSync(folder, {recursive: true, force: true});
  };
  for (let i = 0; i < 100; ++i) {
    if (child.exitCode !== null) break;
    if (spawnSync('test', ['-S', socket]).status === 0) return {server: `unix:${socket}`, Stop};
    await Pause(50);
  }
  await Stop();
  const errors = log.split('\n').filter((line) => /^E:/.test(line)).join('; ');
  return {server: null, why: `pulseaudio did not start: ${errors || 'no socket within 5 s'}`};
}
