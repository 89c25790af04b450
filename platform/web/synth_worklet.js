// The page's synthesiser: an AudioWorklet processor named 'plumvane-synth' (no input, one stereo
// output) that plays General MIDI short messages with the soundfont the page hands it, and the
// output limiter (limiter.js, 'plumvane-limiter') in the same module. ./build-web bundles this
// file with spessasynth_core into synth.js, the one worklet module the page loads.
//
// Its port takes, in order:
//   an ArrayBuffer       the soundfont (SF2); answered with {ready: true} or {failure: text}
//   a number >= 0        a short message in winmm's packing (status, data1 << 8, data2 << 16)
//   -1                   every note off on every channel
// Messages that come before the soundfont are played on the synthesiser's defaults, silent.
//
// The settings follow the Linux layer's (platform/linux/synth.cpp): no reverb, chorus or other
// effect inside the synthesiser but the small room of our own after it (room.js, the desktop's
// Room), 64 voices, and a gain calibrated so that the page plays at the desktop's level
// (tests/web/web_mix.mjs measures both side by side).
//
// In Node the tests supply registerProcessor, sampleRate and AudioWorkletProcessor themselves
// (tests/web/page_synth.mjs) and drive the processor as a worklet would.
import './limiter.js';

import {SoundBankLoader, SpessaLog, SpessaSynthProcessor} from 'spessasynth_core';

import room from './room.js';

const kSettings = {
  // The Linux layer's FluidSynth plays at a gain of 2.0. For the same soundfont, notes and gain,
  // spessasynth_core's voices come out 4.3 dB quieter than FluidSynth's, alike at every velocity,
  // on every instrument (once its filter is the desktop's, build_synth.mjs): 2.0 raised by 4.3 dB.
  gain: 3.3,
  voiceCap: 64,
};

// spessasynth_core renders at most this many frames a call; a worklet asks for 128.
const kQuantum = 128;

const kAllNotesOff = -1;

// A synthesiser with the page's settings at this sample rate.
function CreateSynth(rate) {
  const synth = new SpessaSynthProcessor(rate, {
    effectsEnabled: false,
    eventsEnabled: false,
    maxBufferSize: kQuantum,
  });
  synth.setSystemParameter('voiceCap', kSettings.voiceCap);
  synth.setSystemParameter('gain', kSettings.gain);
  return synth;
}

// Loads a soundfont into the synthesiser; throws with a sentence a player can read.
function LoadSoundfont(synth, buffer) {
  let bank;
  try {
    bank = SoundBankLoader.fromArrayBuffer(buffer);
  } catch (error) {
    throw new Error(`the soundfont cannot be read (${error && error.message || error})`);
  }
  if (bank.samples.some((sample) => sample.isCompressed)) {
    throw new Error('the soundfont is compressed (SF3), and the page plays only SF2 soundfonts');
  }
  synth.soundBankManager.addSoundBank(bank, 'plumvane');
}

// Plays one packed short message, as the Linux layer's PlayShortMessage does; -1 silences all.
function Play(synth, message) {
  if (message === kAllNotesOff) {
    synth.stopAllChannels(false);
    return;
  }
  const status = message & 0xff;
  const channel = status & 0x0f;
  const data1 = (message >> 8) & 0x7f;
  const data2 = (message >> 16) & 0x7f;
  switch (status & 0xf0) {
    case 0x80:
      return synth.noteOff(channel, data1);
    case 0x90:
      return data2 === 0 ? synth.noteOff(channel, data1) : synth.noteOn(channel, data1, data2);
    case 0xa0:
      return synth.polyPressure(channel, data1, data2);
    case 0xb0:
      return synth.controllerChange(channel, data1, data2);
    case 0xc0:
      return synth.programChange(channel, data1);
    case 0xd0:
      return synth.channelPressure(channel, data1);
    case 0xe0:
      return synth.pitchWheel(channel, data1 | (data2 << 7));
    default:
      return undefined;  // running status or a system message: not played
  }
}

// Renders any number of frames in the synthesiser's quanta.
function Render(synth, left, right) {
  for (let from = 0; from < left.length; from += kQuantum) {
    const count = Math.min(kQuantum, left.length - from);
    synth.process(left, right, from, count);
  }
}

// The synthesiser's own messages go nowhere in play: a soundfont that fails says why through the
// port, once, and the page reports it in its own words.
SpessaLog.setLogLevel(false, false, false);

if (typeof registerProcessor === 'function') {
  registerProcessor('plumvane-synth', class extends AudioWorkletProcessor {
    constructor() {
      super();
      this.synth = CreateSynth(sampleRate);
      this.room = new room.Room(sampleRate);
      this.port.onmessage = ({data}) => {
        if (typeof data === 'number') {
          Play(this.synth, data);
          return;
        }
        try {
          LoadSoundfont(this.synth, data);
          this.port.postMessage({ready: true});
        } catch (error) {
          this.port.postMessage({failure: error.message});
        }
      };
    }

    process(inputs, outputs) {
      const output = outputs[0];
      const left = output[0], right = output[1] || new Float32Array(left.length);
      // The voices add themselves in.
      left.fill(0);
      right.fill(0);
      Render(this.synth, left, right);
      this.room.Process(left, right);
      return true;
    }
  });
}
