// The page's room (platform/web/room.js) against the desktop's (Room in platform/linux/synth.cpp):
// the same input through both, the desktop's through `mix --room`, must come out the same.
//   PLUMVANE_MIX=build/tools/mix/mix node --test room_test.mjs
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

const require = createRequire(import.meta.url);
const {Room} = require('../../platform/web/room.js');
const kRate = 44100;

// An impulse on the left, a click on the right, a second of noise and two seconds for the tail.
function Input() {
  const frames = 3 * kRate;
  const stereo = new Float32Array(2 * frames);
  stereo[0] = 1;
  stereo[2 * 1000 + 1] = -0.5;
  let seed = 1;
  for (let f = kRate / 10; f < kRate + kRate / 10; ++f) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    stereo[2 * f] = (seed / 2 ** 32 - 0.5) * 0.8;
    stereo[2 * f + 1] = stereo[2 * f] * 0.5;
  }
  return stereo;
}

test('the page\'s room adds what the desktop\'s adds', (t) => {
  const mix = process.env.PLUMVANE_MIX;
  if (!mix) return t.skip('PLUMVANE_MIX does not name the mix tool');
  const input = Input();
  const dir = mkdtempSync(join(tmpdir(), 'plumvane-room-'));
  try {
    writeFileSync(join(dir, 'in.f32'), Buffer.from(input.buffer));
    execFileSync(mix, ['--room', join(dir, 'in.f32'), join(dir, 'out.f32')]);
    const bytes = readFileSync(join(dir, 'out.f32'));
    const desktop = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
    assert.equal(desktop.length, input.length);

    const frames = input.length / 2;
    const left = new Float32Array(frames), right = new Float32Array(frames);
    for (let f = 0; f < frames; ++f) [left[f], right[f]] = [input[2 * f], input[2 * f + 1]];
    // In blocks of an AudioWorklet's 128 frames: the room keeps its state between them.
    const room = new Room(kRate);
    for (let at = 0; at < frames; at += 128)
      room.Process(left.subarray(at, at + 128), right.subarray(at, at + 128));

    let worst = 0, added = 0, side = 0;
    for (let f = 0; f < frames; ++f) {
      worst = Math.max(
          worst, Math.abs(left[f] - desktop[2 * f]), Math.abs(right[f] - desktop[2 * f + 1]));
      if (f > 1.2 * kRate) added += left[f] * left[f] + right[f] * right[f];
      side += (left[f] - input[2 * f] - right[f] + input[2 * f + 1]) ** 2;
    }
    assert.ok(worst <= 1e-6, `the rooms differ by up to ${worst}`);
    // The room rings on after the noise, and differently on each side.
    assert.ok(added > 1e-6, 'no tail after the noise');
    assert.ok(side > 1e-6, 'the two sides ring alike');
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
});
