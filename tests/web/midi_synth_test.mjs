// The page's MIDI output before and after its synthesiser runs: what is forwarded, what is kept
// while the page is still silent, and how the kept settings are handed over.
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import {test} from 'node:test';

const require = createRequire(import.meta.url);
const {MidiOut, LoadSoundfont} = require('../../platform/web/midi_synth.js');

// A synthesiser's port that records what it is sent.
function FakePort() {
  return {
    sent: [],
    postMessage(data) {
      this.sent.push(data);
    }
  };
}

function Pack(status, data1 = 0, data2 = 0) {
  return status | (data1 << 8) | (data2 << 16);
}

function Running() {
  const out = new MidiOut({});
  out.synth = FakePort();
  return out;
}

test('once the synthesiser runs, each channel message reaches it as sent, in order', () => {
  const out = Running();
  const messages = [
    Pack(0x93, 60, 100),
    Pack(0x93, 60, 0),
    Pack(0x80, 61, 64),
    Pack(0xa1, 62, 5),
    Pack(0xb9, 7, 90),
    Pack(0xcf, 73),
    Pack(0xd2, 33),
    Pack(0xe4, 0x7f, 0x7f),
  ];
  for (const message of messages) out.Send(message);
  // Bits above the second data byte (winmm leaves them to the caller) do not reach it.
  out.Send(Pack(0x90, 64, 1) | 0x7f000000);
  assert.deepEqual(out.synth.sent, [...messages, Pack(0x90, 64, 1)]);
});

test('running status and system messages are not sent', () => {
  const out = Running();
  for (const message of [Pack(0x3c, 100), Pack(0xf0), Pack(0xf8), Pack(0xff)]) out.Send(message);
  assert.deepEqual(out.synth.sent, []);
});

test('before the synthesiser runs, notes are dropped and the channels\' settings are kept', () => {
  const out = new MidiOut({});
  out.Send(Pack(0xb1, 7, 100));   // volume, later changed
  out.Send(Pack(0xc1, 40));       // program, later changed
  out.Send(Pack(0x91, 60, 100));  // a note: dropped
  out.Send(Pack(0xb1, 10, 20));   // pan
  out.Send(Pack(0xb1, 0, 1));     // bank select, after the program change
  out.Send(Pack(0xc1, 41));
  out.Send(Pack(0xb1, 7, 110));
  out.Send(Pack(0xe1, 0x05, 0x50));
  out.Send(Pack(0xd1, 9));
  out.Send(Pack(0xc9, 0));       // the drums
  out.Send(Pack(0xb5, 91, 40));  // reverb on a channel then reset
  out.Send(Pack(0xb5, 121, 0));
  out.Reset();  // nothing sounds yet: nothing to silence
  const port = FakePort();
  out.Replay(port);
  assert.deepEqual(port.sent, [
    Pack(0xb1, 0, 1),    // bank first,
    Pack(0xc1, 41),      // then the program,
    Pack(0xb1, 10, 20),  // then the other controllers in the order last set
    Pack(0xb1, 7, 110),
    Pack(0xe1, 0x05, 0x50),
    Pack(0xd1, 9),
    Pack(0xc9, 0),
  ]);
  // Handed over once: a second replay has nothing left.
  const again = FakePort();
  out.Replay(again);
  assert.deepEqual(again.sent, []);
});

test('a reset silences every channel once the synthesiser runs', () => {
  const out = Running();
  out.Reset();
  assert.deepEqual(out.synth.sent, [-1]);
});

test('the soundfont is handed over, not copied, and the synthesiser\'s answer kept', async () => {
  const cases = [
    [{ready: true}, null],
    [{failure: 'the soundfont is compressed (SF3)'}, /plumvane.sf3: the soundfont is compressed/],
    [undefined, /did not start/],
  ];
  for (const [answer, failure] of cases) {
    const port = {
      posted: [],
      postMessage(data, transfer) {
        this.posted.push([data, transfer]);
        queueMicrotask(() => this.onmessage({data: answer}));
      },
    };
    const buffer = new ArrayBuffer(8);
    const loaded = LoadSoundfont(port, buffer, 'plumvane.sf3: ');
    if (failure === null) {
      await loaded;
    } else {
      await assert.rejects(loaded, failure);
    }
    assert.deepEqual(port.posted, [[buffer, [buffer]]]);
    assert.equal(port.onmessage, null, 'the answer is taken once');
  }
});

test('without Web Audio the page stays silent and says why, once', async () => {
  const warnings = [];
  const warn = console.warn;
  console.warn = (text) => warnings.push(text);
  try {
    const out = new MidiOut({});
    await out.Start();
    await out.Start();
    out.Send(Pack(0x90, 60, 100));
    assert.equal(out.synth, null);
    assert.equal(warnings.length, 1);
    assert.match(warnings[0], /without sound: this browser has no Web Audio/);
  } finally {
    console.warn = warn;
  }
});

test('a hidden page is silent, and shown again starts with every note off', () => {
  const out = Running();
  const context = {
    calls: [],
    suspend() {
      this.calls.push('suspend');
      return Promise.resolve();
    },
    resume() {
      this.calls.push('resume');
      return Promise.resolve();
    }
  };
  out.context = context;
  out.SetHidden(true);
  assert.deepEqual(context.calls, ['suspend']);
  assert.deepEqual(out.synth.sent, []);
  out.SetHidden(false);
  assert.deepEqual(context.calls, ['suspend', 'resume']);
  assert.deepEqual(out.synth.sent, [-1]);
});
