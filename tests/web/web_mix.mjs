// The page's sound measured as the desktop's is (tools/mix), side by side in one run: the MIDI
// the mix tool sent, step by step, goes through the page's own MIDI output (midi_synth.js) into
// FluidSynth with the page's settings (js-synthesizer, which runs in Node too) and through the
// page's limiter (limiter.js). The figures must hold as the desktop's do: no sample at full
// scale (at every pace, through stalls, and through 6,000 ticks falling due at once), the effects
// at least 3 dB over the music, no more than two holes a second at rest, and the loudness at rest
// within 2 dB of the desktop's.
//   node web_mix.mjs STREAM_JSON SOUNDFONT NODE_MODULES
// STREAM_JSON is what `mix --stream` wrote, rendered on the desktop from the same soundfont.
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {join, resolve} from 'node:path';

const [streamPath, soundfontPath, modules] = process.argv.slice(2);
if (!modules) {
  console.error('usage: node web_mix.mjs STREAM_JSON SOUNDFONT NODE_MODULES');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const load = createRequire(join(resolve(modules), 'package.json'));
const JSSynth = load('js-synthesizer');
// The build the page serves (platform/web/CMakeLists.txt), not the package's default, which
// also reads what the page's cannot.
JSSynth.Synthesizer.initializeWithFluidSynthModule(
    load('js-synthesizer/externals/libfluidsynth-2.4.6.js'));
await JSSynth.waitForReady();
// Only what would stop the measurement: a soundfont read from memory makes FluidSynth complain of
// its file stubs, and a stall of a minute of song of the voices it cannot take.
JSSynth.disableLogging(JSSynth.LogLevel.Error);
const {MidiOut, kSettings} = require('../../platform/web/midi_synth.js');
const {Limiter} = require('../../platform/web/limiter.js');

const mix = JSON.parse(readFileSync(streamPath, 'utf8'));
const soundfont = readFileSync(soundfontPath);
const kWindowFrames = mix.rate / 50;        // 20 ms
const kEffectFrames = mix.rate * 15 / 100;  // 150 ms

// One stream rendered as the page plays it: {raw, limited} as left and right channels.
async function Render(name) {
  const stream = mix.streams[name];
  const synth = new JSSynth.Synthesizer();
  synth.init(mix.rate, kSettings);
  await synth.loadSFont(
      soundfont.buffer.slice(soundfont.byteOffset, soundfont.byteOffset + soundfont.byteLength));
  const out = new MidiOut({});
  out.synth = synth;
  const frames = stream.steps * mix.stepFrames;
  const left = new Float32Array(frames), right = new Float32Array(frames);
  let next = 0;
  for (let step = 0; step < stream.steps; ++step) {
    for (; next < stream.events.length && stream.events[next][0] === step; ++next) {
      const message = stream.events[next][1];
      if (message < 0)
        out.Reset();
      else
        out.Send(message);
    }
    const from = step * mix.stepFrames, to = from + mix.stepFrames;
    synth.render([left.subarray(from, to), right.subarray(from, to)]);
  }
  synth.close();
  const limited = [left.slice(), right.slice()];
  new Limiter(mix.rate).Process(limited[0], limited[1]);
  return {raw: [left, right], limited};
}

const Rms = ([left, right], from = 0, to = left.length) => {
  let sum = 0;
  for (let i = from; i < to; ++i) sum += left[i] * left[i] + right[i] * right[i];
  return to > from ? Math.sqrt(sum / (2 * (to - from))) : 0;
};
const Db = (level) => 20 * Math.log10(Math.max(level, 1e-10));
const Peak = ([left, right]) => {
  let peak = 0;
  for (let i = 0; i < left.length; ++i)
    peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
  return peak;
};

let failures = 0;
function Check(holds, text) {
  console.log(`${holds ? 'ok' : 'FAIL'}: ${text}`);
  if (!holds) failures += 1;
}

// ---- At rest: loudness against the desktop's, and holes ---------------------------------------
const rest = await Render('rest');
const restDb = Db(Rms(rest.limited));
Check(
    Math.abs(restDb - mix.restDb) <= 2,
    `at rest the page plays at ${restDb.toFixed(1)} dBFS RMS, the desktop at ` +
        `${mix.restDb.toFixed(1)} (within 2 dB)`);
const windows = Math.floor(rest.limited[0].length / kWindowFrames);
let quiet = 0;
for (let w = 0; w < windows; ++w) {
  if (Db(Rms(rest.limited, w * kWindowFrames, (w + 1) * kWindowFrames)) < -45) quiet += 1;
}
const seconds = rest.limited[0].length / mix.rate;
Check(
    quiet / seconds <= 2,
    `${(quiet / seconds).toFixed(2)} windows of 20 ms a second below ` +
        '-45 dBFS at rest (at most 2)');

// ---- The effects over the music -----------------------------------------------------------------
const music = await Render('music');
for (const effect of ['flap', 'crash', 'round start']) {
  const stream = mix.streams[effect];
  const played = await Render(effect);
  const margins =
      stream.effectSteps
          .map((step) => {
            const from = step * mix.stepFrames, to = from + kEffectFrames;
            const alone = [0, 1].map(
                (c) => played.raw[c].slice(from, to).map((v, i) => v - music.raw[c][from + i]));
            return Db(Rms(alone)) - Db(Rms(music.raw, from, to));
          })
          .sort((a, b) => a - b);
  const median = margins[Math.floor(margins.length / 2)];
  Check(median >= 3, `the ${effect} stands ${median.toFixed(1)} dB over the music (at least 3)`);
}

// ---- Full scale ---------------------------------------------------------------------------------
for (const name of ['pace 100', 'pace 200', 'pace 300', 'stall 6000']) {
  const rendered = await Render(name);
  const peak = Peak(rendered.limited);
  Check(
      peak < 1,
      `${name}: peak ${Peak(rendered.raw).toFixed(2)} from the synthesiser, ` +
          `${peak.toFixed(2)} at the speakers (below 1.0)`);
}

console.log(failures ? `web mix: ${failures} figure(s) missed` : 'web mix: every figure holds');
process.exit(failures ? 1 : 0);
