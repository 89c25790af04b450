// The page's sound measured beside the desktop's, in one run. The MIDI the mix tool sent, step by
// step, goes through the page's own MIDI output (midi_synth.js) into the synthesiser module the
// page serves (site/synth.js, run here as its AudioWorklet processor) and the page's limiter, and
// the same messages through the desktop's (desktop_play, the Linux layer's MIDI out offline).
// What must hold:
// - as on the desktop: no sample at full scale (at every pace, through stalls, and through 6,000
//   ticks falling due at once), the effects at least 3 dB over the music, no more than two holes
//   a second at rest;
// - beside the desktop: the loudness at rest, and each effect's own level, within 1 dB;
// - part by part (melody, countermelody, bass, drums, each alone): the level within 1 dB, and
//   each note as long on the page as on the desktop, within kLengthTolerance.
//   node web_mix.mjs STREAM_JSON SOUNDFONT SYNTH_JS DESKTOP_PLAY WORK_PREFIX
// STREAM_JSON is what `mix --stream` wrote, rendered on the desktop from the same soundfont.
import {execFileSync} from 'node:child_process';
import {readFileSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';

import {PageSynth} from './page_synth.mjs';

const [streamPath, soundfontPath, synthPath, desktopPlay, work] = process.argv.slice(2);
if (!work) {
  console.error('usage: node web_mix.mjs STREAM_JSON SOUNDFONT SYNTH_JS DESKTOP_PLAY WORK_PREFIX');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const {Limiter} = require('../../platform/web/limiter.js');

const mix = JSON.parse(readFileSync(streamPath, 'utf8'));
const soundfont = readFileSync(soundfontPath);
const kWindowFrames = mix.rate / 50;        // 20 ms
const kEffectFrames = mix.rate * 15 / 100;  // 150 ms
// A note's length is where 95% of the sound between its note-on and the channel's next note-on
// has been heard: the end of its body, whatever the level, and not where a slow tail happens to
// cross a threshold. It is read in windows of 5 ms, and messages fall on the mix's steps of
// 10 ms on both sides: a note that ends one window later on one side than on the other is as
// long, to the ear and to the steps the game plays in. Two windows apart is a note that rings
// longer.
const kLengthWindow = Math.floor(mix.rate / 200);
const kLengthTolerance = 2 * kLengthWindow;
const kLengthShare = 0.95;
const page = await PageSynth(synthPath, mix.rate);

// A stream's messages, with the note-ons of every channel but `only` left out when it is given.
function Messages(stream, only = null) {
  return stream.events.filter(
      ([, message]) =>
          only === null || message < 0 || (message & 0xf0) !== 0x90 || (message & 0x0f) === only);
}

// One stream as the page plays it: {raw, limited} as [left, right].
async function RenderPage(stream, only = null) {
  const synth = await page.Create(soundfont);
  const frames = stream.steps * mix.stepFrames;
  const left = new Float32Array(frames), right = new Float32Array(frames);
  const events = Messages(stream, only);
  let next = 0;
  for (let step = 0; step < stream.steps; ++step) {
    for (; next < events.length && events[next][0] === step; ++next) {
      const message = events[next][1];
      if (message < 0)
        synth.midi.Reset();
      else
        synth.midi.Send(message);
    }
    const from = step * mix.stepFrames, to = from + mix.stepFrames;
    synth.Render(left.subarray(from, to), right.subarray(from, to));
  }
  const limited = [left.slice(), right.slice()];
  new Limiter(mix.rate).Process(limited[0], limited[1]);
  return {raw: [left, right], limited};
}

// The same stream through the desktop's MIDI out: its raw output as [left, right].
function RenderDesktop(stream, only = null) {
  const input = Messages(stream, only).map(([step, message]) => `${step} ${message}\n`).join('');
  const output = `${work}.desktop.raw`;
  execFileSync(desktopPlay, [mix.rate, mix.stepFrames, stream.steps, output], {
    input,
    env: {...process.env, PLUMVANE_SOUNDFONT: soundfontPath},
    stdio: ['pipe', 'inherit', 'inherit'],
  });
  const bytes = readFileSync(output);
  const interleaved = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
  const frames = interleaved.length / 2;
  const left = new Float32Array(frames), right = new Float32Array(frames);
  for (let i = 0; i < frames; ++i) {
    left[i] = interleaved[2 * i];
    right[i] = interleaved[2 * i + 1];
  }
  return [left, right];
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
const Minus =
    (a, b, from, to) => [0, 1].map((c) => a[c].slice(from, to).map((v, i) => v - b[c][from + i]));

let failures = 0;
function Check(holds, text) {
  console.log(`${holds ? 'ok' : 'FAIL'}: ${text}`);
  if (!holds) failures += 1;
}

// ---- Soundfonts the page cannot play: refused in words, before a note is asked for ------------
// A compressed (SF3) soundfont: ours with each sample marked Vorbis-compressed (bit 4 of the
// sample type in the sample headers), and a file that is no soundfont.
function Compressed(bytes) {
  const marked = Buffer.from(bytes);
  const shdr = marked.indexOf('shdr');
  const size = marked.readUInt32LE(shdr + 4);
  for (let at = shdr + 8; at + 46 <= shdr + 8 + size; at += 46) {
    marked.writeUInt16LE(marked.readUInt16LE(at + 44) | 0x10, at + 44);
  }
  return marked;
}
for (const [what, bytes, reason] of [
         ['a compressed (SF3) soundfont', Compressed(soundfont), /compressed \(SF3\)/],
         ['a file that is no soundfont', Buffer.from('<html>not found</html>'), /cannot be read/],
]) {
  let refused = null;
  await page.Create(bytes).catch((error) => refused = error.message);
  Check(reason.test(refused ?? ''), `${what} is refused: "${refused}"`);
}

// ---- At rest: loudness against the desktop's, and holes ---------------------------------------
const rest = await RenderPage(mix.streams.rest);
const restDb = Db(Rms(rest.limited));
Check(
    Math.abs(restDb - mix.restDb) <= 1,
    `at rest the page plays at ${restDb.toFixed(1)} dBFS RMS, the desktop at ` +
        `${mix.restDb.toFixed(1)} (within 1 dB)`);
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

// ---- The effects over the music, and beside the desktop's ---------------------------------------
const music = await RenderPage(mix.streams.music);
const desktopMusic = RenderDesktop(mix.streams.music);
for (const effect of ['flap', 'crash', 'round start']) {
  const stream = mix.streams[effect];
  const played = await RenderPage(stream);
  const desktop = RenderDesktop(stream);
  const margins = [];
  let pageSum = 0, desktopSum = 0;
  for (const step of stream.effectSteps) {
    const from = step * mix.stepFrames, to = from + kEffectFrames;
    const alone = Minus(played.raw, music.raw, from, to);
    margins.push(Db(Rms(alone)) - Db(Rms(music.raw, from, to)));
    pageSum += Rms(alone) ** 2;
    desktopSum += Rms(Minus(desktop, desktopMusic, from, to)) ** 2;
  }
  margins.sort((a, b) => a - b);
  const median = margins[Math.floor(margins.length / 2)];
  Check(median >= 3, `the ${effect} stands ${median.toFixed(1)} dB over the music (at least 3)`);
  const pageDb = Db(Math.sqrt(pageSum / margins.length));
  const desktopDb = Db(Math.sqrt(desktopSum / margins.length));
  Check(
      Math.abs(pageDb - desktopDb) <= 1,
      `the ${effect} alone plays at ${pageDb.toFixed(1)} dBFS RMS on the page, ` +
          `${desktopDb.toFixed(1)} on the desktop (within 1 dB)`);
}

// ---- Full scale ---------------------------------------------------------------------------------
for (const name of ['pace 100', 'pace 200', 'pace 300', 'stall 6000']) {
  const rendered = await RenderPage(mix.streams[name]);
  const peak = Peak(rendered.limited);
  Check(
      peak < 1,
      `${name}: peak ${Peak(rendered.raw).toFixed(2)} from the synthesiser, ` +
          `${peak.toFixed(2)} at the speakers (below 1.0)`);
}

// ---- Part by part: the same notes through both --------------------------------------------------

// Each note-on of a channel with its length read from a rendering (kLengthShare), looking no
// further than the channel's next note-on, two seconds, or the end.
function NoteLengths(sound, stream, channel) {
  const starts =
      stream.events.filter(([, m]) => m >= 0 && (m & 0xff) === (0x90 | channel) && (m >> 16) & 0x7f)
          .map(([step]) => step * mix.stepFrames);
  const unique = [...new Set(starts)];
  return unique.map((from, i) => {
    const to = Math.min(unique[i + 1] ?? Infinity, from + 2 * mix.rate, sound[0].length);
    const energies = [];
    for (let at = from; at + kLengthWindow <= to; at += kLengthWindow) {
      energies.push(Rms(sound, at, at + kLengthWindow) ** 2);
    }
    const total = energies.reduce((sum, energy) => sum + energy, 0);
    let heard = 0, windows = 0;
    while (windows < energies.length && heard < kLengthShare * total) heard += energies[windows++];
    return {from, frames: windows * kLengthWindow};
  });
}

const kParts = [['melody', 0], ['countermelody', 1], ['bass', 2], ['drums', 9]];
for (const [part, channel] of kParts) {
  const stream = mix.streams.rest;
  const onPage = (await RenderPage(stream, channel)).raw;
  const onDesktop = RenderDesktop(stream, channel);
  const pageDb = Db(Rms(onPage)), desktopDb = Db(Rms(onDesktop));
  Check(
      Math.abs(pageDb - desktopDb) <= 1,
      `the ${part} alone plays at ${pageDb.toFixed(1)} dBFS RMS on the page, ` +
          `${desktopDb.toFixed(1)} on the desktop (within 1 dB)`);
  const pageNotes = NoteLengths(onPage, stream, channel);
  const desktopNotes = NoteLengths(onDesktop, stream, channel);
  let worst = 0, worstAt = 0, off = 0;
  pageNotes.forEach((note, i) => {
    const apart = Math.abs(note.frames - desktopNotes[i].frames);
    if (apart > kLengthTolerance) off += 1;
    if (apart > worst) [worst, worstAt] = [apart, note.from];
  });
  const ms = (frames) => (1000 * frames / mix.rate).toFixed(0);
  Check(
      off === 0,
      `the ${part}'s ${pageNotes.length} notes: ${off} differ in length by more than ` +
          `${ms(kLengthTolerance)} ms (the most ${ms(worst)} ms, at ${
              (worstAt / mix.rate).toFixed(2)} s)`);
}

console.log(failures ? `web mix: ${failures} figure(s) missed` : 'web mix: every figure holds');
process.exit(failures ? 1 : 0);
