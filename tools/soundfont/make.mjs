// Makes Plumvane's soundfont from FluidR3Mono_GM: only the presets the game selects, only the
// keys and velocities it plays, each sample shortened (and all but the hi-hats' and cymbals'
// brought to a lower rate), and envelopes that fall as the source's notes do, so that the whole
// fits in the page's budget (800 KB). spessasynth_core reads, trims and writes the file; the
// sample edits are ours, since its own resampler takes the nearest sample (and so aliases).
//
//   node make.mjs SOURCE.sf3 OUTPUT.sf2
import fs from 'node:fs';
import {BasicSoundBank, Modulator, SoundBankLoader} from 'spessasynth_core';

const [source, output] = process.argv.slice(2);
if (!source || !output) {
  console.error('usage: node make.mjs SOURCE.sf3 OUTPUT.sf2');
  process.exit(2);
}

const range = (low, high) => Array.from({length: high - low + 1}, (_, i) => low + i);
const everyVelocity = range(1, 127);

// What the game plays. Channel 0 takes the song's program (26) and the effect programs; the
// merged stream gives program changes on channel 0 only, so channels 1 and 2 keep the piano.
// The piano (countermelody and bass) is kept for C2-A5 and the guitar (melody) for G3-E6, a
// little wider than the song's parts; each effect at the one velocity the game sends it with,
// over the notes its pitch moves through.
//
// The pitched parts are played from the middle (`centred`). The round start's bird is soft and
// its velocity (80) makes it softer still, so it is played at full level whatever its velocity
// (`fullLevel`), less `quieter` centibels (FluidSynth counts 0.4 dB for each) so that with the
// music it stays under the limiter.
const kPresets = [
  {bank: 0, program: 0, keys: range(36, 81), velocities: everyVelocity, centred: true},
  {bank: 0, program: 26, keys: range(55, 88), velocities: everyVelocity, centred: true},
  {bank: 0, program: 120, keys: range(60, 80), velocities: [100]},  // flap
  {bank: 0, program: 123, keys: range(50, 69), velocities: [80], fullLevel: true, quieter: 60},
  {bank: 0, program: 127, keys: range(51, 60), velocities: [85]},  // crash
  {
    // The kit's kicks, snares, hi-hats and first crash and ride: what the song plays and what
    // a groove on this kit reasonably adds. Toms, the ride's bell, second cymbals and the Latin
    // and effect notes are left out: they would cost as much again.
    bank: 128,
    program: 0,
    keys: [35, 36, 37, 38, 40, 42, 44, 46, 49, 51],
    velocities: everyVelocity,
  },
];

// The rate samples are brought down to: 22,050 Hz keeps everything below 11 kHz, which at the
// game's soft levels is all of the guitar, piano, kick and snare one hears.
const kRate = 22050;

await BasicSoundBank.isSF3DecoderReady;
const bank = SoundBankLoader.fromArrayBuffer(fs.readFileSync(source).buffer);

// ---- Keep what is played --------------------------------------------------------------------

const wanted = new Map();
const chosen = [];
for (const want of kPresets) {
  const preset = bank.presets.find(
      (p) => p.program === want.program &&
          (want.bank === 128 ? p.isGMGSDrum : !p.isGMGSDrum && p.bankMSB === want.bank),
  );
  if (!preset) throw new Error(`${source} has no preset ${want.bank}:${want.program}`);
  wanted.set(preset, new Map(want.keys.map((key) => [key, new Set(want.velocities)])));
  chosen.push({preset, want});
}
bank.trim(wanted);

// ---- The voicing ----------------------------------------------------------------------------

const kPan = 17;
const kAttenuation = 48;
for (const {preset, want} of chosen) {
  // A zone's own attenuation replaces the preset's, so each is changed where it is set.
  for (const zone of [preset.globalZone, ...preset.zones]) {
    const own = zone.getGenerator(kAttenuation, null);
    if (!want.quieter || (own === null && zone !== preset.globalZone)) continue;
    zone.setGenerator(kAttenuation, (own ?? 0) + want.quieter);
  }
  // An instrument's modulator like a default one replaces it: velocity then takes nothing off.
  if (want.fullLevel) {
    const velocity = bank.defaultModulators.find(
        (m) =>
            m.destination === kAttenuation && m.primarySource.index === 2 && !m.primarySource.isCC,
    );
    for (const zone of preset.zones) {
      const quiet = Modulator.copyFrom(velocity);
      quiet.transformAmount = 0;
      for (const z of zone.instrument.zones) z.addModulators(Modulator.copyFrom(quiet));
    }
  }
  // The mono source pans some zones of its pitched instruments hard to one side (the guitar's
  // top notes to the left): the parts are played from the middle.
  if (want.centred) {
    for (const zone of preset.zones) {
      const instrument = zone.instrument;
      for (const z of [instrument.globalZone, ...instrument.zones]) z.setGenerator(kPan, null);
    }
  }
}

// ---- The samples ----------------------------------------------------------------------------

// Low-passes below the new Nyquist frequency and resamples (a windowed sinc, 32 taps a side).
function resample(data, from, to) {
  if (from <= to) return data;
  const ratio = from / to;
  const cutoff = 0.95 / ratio;  // of the source's Nyquist frequency
  const taps = 32;
  const out = new Float32Array(Math.floor(data.length / ratio));
  for (let i = 0; i < out.length; i++) {
    const centre = i * ratio;
    const first = Math.ceil(centre - taps * ratio);
    const last = Math.floor(centre + taps * ratio);
    let sum = 0;
    for (let j = Math.max(first, 0); j <= Math.min(last, data.length - 1); j++) {
      const x = (j - centre) * cutoff;
      const sinc = x === 0 ? 1 : Math.sin(Math.PI * x) / (Math.PI * x);
      const w = (j - centre) / (taps * ratio);
      const window = 0.5 + 0.5 * Math.cos(Math.PI * w);
      sum += data[j] * sinc * window * cutoff;
    }
    out[i] = sum;
  }
  return out;
}

function rms(data, from, count) {
  let sum = 0;
  for (let i = from; i < from + count; i++) sum += data[i] * data[i];
  return Math.sqrt(sum / count);
}

// A sample that plays once: its tail cut where it has fallen 60 dB below its loudest 10 ms and
// faded over its last 10 ms; or, where that is later than `longest` seconds, cut there and faded
// over its last third, so that a cymbal dies away rather than stops.
function shortenOneShot(data, rate, longest) {
  const window = Math.round(rate / 100);
  let loudest = 0;
  for (let at = 0; at + window <= data.length; at += window) {
    loudest = Math.max(loudest, rms(data, at, window));
  }
  let end = data.length;
  while (end - window > 0 && rms(data, end - window, window) < loudest / 1000) end -= window;
  const fade = end > Math.round(longest * rate) ? Math.round((longest * rate) / 3) : window;
  end = Math.min(end, Math.round(longest * rate));
  const out = data.slice(0, end);
  for (let i = 0; i < fade && i < end; i++) out[end - 1 - i] *= i / fade;
  return out;
}

// The level (dB, 10 ms windows) of a sample as it plays held: through to its loop's end, then
// its loop over and over; a sample that plays once is silent after its end.
function levelsHeld(data, rate, loop, seconds) {
  const window = Math.round(rate / 100);
  const db = (from, count) => 20 * Math.log10(rms(data, from, count) + 1e-10);
  const played = loop ? loop.end : data.length;
  const looping = loop ? db(loop.start, loop.end - loop.start) : -200;
  const levels = [];
  for (let at = 0; levels.length < seconds * 100; at += window) {
    levels.push(at + window <= played ? db(at, window) : looping);
  }
  return levels;
}

// A looped sample: the first `keep` seconds, with a new loop at their end, of the length from 60
// to 150 ms whose last 30 ms best match the 30 ms before its start, cross-faded over those so
// that the seam neither clicks nor dips.
function shortenLooped(sample, data, rate, keep) {
  const end = Math.round(keep * rate);
  if (sample.loopEnd <= end || sample.loopStart < end / 2) {
    return {data, loopStart: sample.loopStart, loopEnd: sample.loopEnd};
  }
  const fade = Math.round(0.03 * rate);
  let length = 0;
  let best = -Infinity;
  for (let l = Math.round(0.06 * rate); l <= Math.round(0.15 * rate); l++) {
    let cross = 0;
    let a = 0;
    let b = 0;
    for (let i = end - fade; i < end; i++) {
      cross += data[i] * data[i - l];
      a += data[i] * data[i];
      b += data[i - l] * data[i - l];
    }
    const match = cross / Math.sqrt(a * b + 1e-20);
    if (match > best) {
      best = match;
      length = l;
    }
  }
  return {data: loopAt(data, end, length, fade, false), loopStart: end - length, loopEnd: end};
}

// The first `end` samples, looped over their last `length`, the loop's end cross-faded over
// `fade` into what comes before its start: in amplitude for a tone (the two sides match), in
// power for noise (they do not, and an amplitude cross-fade would dip). Eight samples past the
// end repeat the loop's start, for the synthesiser's interpolation.
function loopAt(data, end, length, fade, noise) {
  const out = data.slice(0, end + 8);
  for (let i = 0; i < fade; i++) {
    const t = (i + 1) / fade;
    const at = end - fade + i;
    const [keep, take] =
        noise ? [Math.cos(t * Math.PI / 2), Math.sin(t * Math.PI / 2)] : [1 - t, t];
    out[at] = keep * data[at] + take * data[at - length];
  }
  for (let i = 0; i < 8; i++) out[end + i] = out[end - length + i];
  return out;
}

// How long each sample may last, in seconds: the looped ones to their new loop's end, the others
// to where their tail is cut. The hi-hats and cymbals keep the source's 44.1 kHz (at 22,050 Hz
// their highs above 11 kHz would go, and the synthesiser's interpolation would mirror what is
// left into them); the cymbals ring on through a loop of their tail (`kCymbalTails`: where the
// loop ends and how long it is), the envelope taking on the source's long fall.
const kLoopedKeep = 0.35;
const kOneShotLongest = new Map([
  ['Hi Hats Treb', 0.6], ['Std Snare 1', 0.6],
  ['Misc. Percussion', 1.2],  // the side stick rings about a second
]);
const kEffectLongest = 1.5;
const kFullRate = new Set(['Hi Hats Treb', 'Crashes & Rides']);
const kCymbalTails = {
  end: 0.8,
  length: 0.3
};

const looped = new Set();
for (const instrument of bank.instruments) {
  const mode = instrument.globalZone.getGenerator(54, 0);
  for (const zone of instrument.zones) {
    if (zone.getGenerator(54, mode) & 1) looped.add(zone.sample);
  }
}
// Each sample's level as the source holds it, and where ours holds its loop instead.
const shapes = new Map();
const kHeard = 60;  // seconds of a held note that are compared
for (const sample of bank.samples) {
  const owner = sample.linkedTo[0].name;
  const rate = Math.min(sample.sampleRate, kFullRate.has(owner) ? 44100 : kRate);
  let data = resample(sample.getAudioData(), sample.sampleRate, rate);
  const scale = rate / sample.sampleRate;
  sample.loopStart = Math.round(sample.loopStart * scale);
  sample.loopEnd = Math.round(sample.loopEnd * scale);
  let loopStart = sample.loopStart;
  let loopEnd = sample.loopEnd;
  const isLooped = looped.has(sample);
  const held = levelsHeld(data, rate, isLooped ? {start: loopStart, end: loopEnd} : null, kHeard);
  if (isLooped) {
    ({data, loopStart, loopEnd} = shortenLooped(sample, data, rate, kLoopedKeep));
  } else if (owner === 'Crashes & Rides') {
    const end = Math.round(kCymbalTails.end * rate);
    const length = Math.round(kCymbalTails.length * rate);
    data = loopAt(data, end, length, Math.round(0.05 * rate), true);
    loopStart = end - length;
    loopEnd = end;
  } else {
    const longest = kOneShotLongest.get(owner) ?? kEffectLongest;
    data = shortenOneShot(data, rate, longest);
    loopStart = Math.min(loopStart, data.length - 1);
    loopEnd = Math.min(loopEnd, data.length);
  }
  if (isLooped || owner === 'Crashes & Rides') {
    const loop = {start: loopStart, end: loopEnd};
    shapes.set(sample, {held, ours: levelsHeld(data, rate, loop, kHeard)});
  }
  sample.setAudioData(data, rate);
  sample.loopStart = loopStart;
  sample.loopEnd = loopEnd;
}

// ---- The envelopes ----------------------------------------------------------------------------

// The source holds its notes at full level for a second or more and lets the sample's own decay
// sound meanwhile, then its volume envelope falls; ours loop early, so their samples stop
// falling there. Each zone's hold and decay are chosen so that our note falls as the source's
// does: through the same level 10 dB under our loop's and to the same -60 dB at the same time.
// FluidSynth's envelope falls 96 dB in the decay time, at an even number of dB a second.
const kHold = 35;
const kDecay = 36;
const kSustain = 37;
const kRelease = 38;
const kMode = 54;
const timecents = (seconds) => Math.round(1200 * Math.log2(seconds));
const kDrumNoteLength = 0.24;  // s: a sixteenth at rest, as the song writes its drum hits
const seconds = (cents) => 2 ** (cents / 1200);

// The level (dB under the loudest) of a note held `levels` long, shaped by the envelope.
function envelope(levels, hold, decay, sustain) {
  const rate = 96 / decay;
  const floor = -sustain / 10;
  return levels.map((db, i) => db + Math.max(floor, Math.min(0, -rate * (i / 100 - hold))));
}

// The first time (s) after which the level stays under `under` dB.
function timeUnder(curve, under) {
  let last = curve.length;
  while (last > 0 && curve[last - 1] < under) last--;
  return last / 100;
}

for (const instrument of bank.instruments) {
  const global = instrument.globalZone;
  for (const zone of instrument.zones) {
    const shape = shapes.get(zone.sample);
    if (!shape) continue;
    const cymbal = instrument.name === 'Crashes & Rides';
    const gen = (type, fallback) => zone.getGenerator(type, global.getGenerator(type, fallback));
    const loudest = Math.max(...shape.held);
    const held = shape.held.map((db) => db - loudest);
    const ours = shape.ours.map((db) => db - loudest);
    const target =
        envelope(held, seconds(gen(kHold, -12000)), seconds(gen(kDecay, -12000)), gen(kSustain, 0));
    const t60 = timeUnder(target, -60);
    if (t60 >= kHeard) continue;  // it holds: so does ours
    const loopLevel = ours[ours.length - 1];
    // Through the source's level 10 dB under our loop's, then to -60 dB with it; where that
    // would need the fall to start before the note does (and always for a cymbal, whose
    // note-off comes at once), falling from the start to -60 dB with it.
    const at = timeUnder(target, loopLevel - 10);
    const through = target[Math.round(at * 100)];
    let rate = (through + 60) / (t60 - at);
    let hold = at - (loopLevel - through) / rate;
    if (cymbal || hold < 0.001) {
      hold = 0.001;
      rate = (60 + loopLevel) / t60;
    }
    zone.setGenerator(kHold, timecents(hold));
    zone.setGenerator(kDecay, timecents(96 / rate));
    zone.setGenerator(kSustain, 1000);
    if (cymbal) {
      // A cymbal's loop plays on, and the song ends each hit after a sixteenth: from its note-off
      // the source's release adds to the sample's own fall, and ours falls at the rate that
      // reaches -60 dB when the source's does then.
      const off = kDrumNoteLength;
      const releasing = seconds(gen(kRelease, -12000));
      const released = target.map((db, i) => db - Math.max(0, i / 100 - off) * 96 / releasing);
      const t60Released = timeUnder(released, -60);
      const fall = (60 + loopLevel - rate * off) / (t60Released - off);
      zone.setGenerator(kMode, 1);
      zone.setGenerator(kRelease, timecents(96 / fall));
    }
  }
}

// The effect notes share channel 0 with the melody, and FluidSynth releases every voice of a key
// on a note-on or note-off of that key: a flap on a key the melody then plays or ends would be
// cut. Their release is made the longest there is, so that they play out their samples.
for (const {preset, want} of chosen) {
  if (![120, 123, 127].includes(want.program)) continue;
  for (const zone of preset.zones) {
    for (const z of zone.instrument.zones) z.setGenerator(kRelease, 8000);
  }
}

// The kit's cymbals to the sides of the stage (pan in tenths of a percent, right positive): the
// hi-hats to the right, the ride and the crash to the left; the kick and snare stay in the
// middle.
const kCymbalPans = new Map([[42, 250], [44, 250], [46, 250], [49, -250], [51, -250]]);
const kit = chosen.find(({want}) => want.bank === 128).preset;
for (const zone of kit.zones) {
  for (const z of zone.instrument.zones) {
    const pan = kCymbalPans.get(z.keyRange.min);
    if (pan !== undefined && z.keyRange.min === z.keyRange.max) z.setGenerator(kPan, pan);
  }
}

// ---- Written the same each time -------------------------------------------------------------

bank.soundBankInfo.name = 'Plumvane';
// Its samples are plain PCM: a 2.x file, which FluidSynth builds without Ogg Vorbis (the page's)
// load; the source's 3.x would make them refuse it.
bank.soundBankInfo.version = {
  major: 2,
  minor: 1
};
bank.soundBankInfo.creationDate = new Date(Date.UTC(2026, 0, 1));
bank.soundBankInfo.engineer = 'Plumvane, from FluidR3Mono_GM';
bank.soundBankInfo.copyright =
    'FluidR3 GM (MIT): Copyright 2000-2002, 2008 Frank Wen; mono version Copyright 2014-2017 ' +
    'Michael Cowgill';
bank.soundBankInfo.comment =
    'The presets, keys and samples Plumvane plays, trimmed from FluidR3Mono_GM. MIT licence.';
const bytes = bank.writeSF2({software: 'tools/soundfont/make.mjs', writeDefaultModulators: true});
fs.writeFileSync(output, Buffer.from(bytes));
console.log(
    `${output}: ${bytes.byteLength} bytes, ${bank.presets.length} presets, ` +
    `${bank.samples.length} samples`);
