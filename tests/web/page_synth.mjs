// The page's synthesiser in Node, as the page runs it: the worklet module the page serves
// (site/synth.js) loaded into a stand-in for the AudioWorklet's global scope, its processor
// driven through a port by the page's own MIDI output (midi_synth.js). The ports deliver each
// message at once, in order, as a worklet's do between two render quanta.
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {runInThisContext} from 'node:vm';

const require = createRequire(import.meta.url);
const {MidiOut, LoadSoundfont} = require('../../platform/web/midi_synth.js');

// Two ends of a channel; what one posts, the other's onmessage gets at once.
function PortPair() {
  const a = {onmessage: null}, b = {onmessage: null};
  a.postMessage = (data) => b.onmessage && b.onmessage({data});
  b.postMessage = (data) => a.onmessage && a.onmessage({data});
  return [a, b];
}

// Loads the module at `path` for one sample rate. Create(soundfont) gives {midi, Render(left,
// right)}: the page's MidiOut on a fresh processor with the soundfont loaded, and the processor
// rendering into the given channels in quanta of 128 frames, as a worklet asks for them.
export async function PageSynth(path, rate) {
  const processors = new Map();
  let nextPort = null;
  globalThis.sampleRate = rate;
  globalThis.AudioWorkletProcessor = class {
    constructor() {
      this.port = nextPort;
    }
  };
  globalThis.registerProcessor = (name, processor) => processors.set(name, processor);
  runInThisContext(readFileSync(path, 'utf8'), {filename: path});
  for (const name of ['plumvane-synth', 'plumvane-limiter']) {
    if (!processors.has(name)) throw new Error(`${path} registers no ${name}`);
  }
  const Processor = processors.get('plumvane-synth');

  async function Create(soundfont) {
    const [main, worklet] = PortPair();
    nextPort = worklet;
    const processor = new Processor();
    nextPort = null;
    const buffer =
        soundfont.buffer.slice(soundfont.byteOffset, soundfont.byteOffset + soundfont.byteLength);
    await LoadSoundfont(main, buffer);
    const midi = new MidiOut({});
    midi.synth = main;
    function Render(left, right) {
      for (let from = 0; from < left.length; from += 128) {
        const to = Math.min(from + 128, left.length);
        processor.process([], [[left.subarray(from, to), right.subarray(from, to)]]);
      }
    }
    return {midi, processor, Render};
  }

  return {Create, processors};
}
