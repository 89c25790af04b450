// Bundles the page's synthesiser: synth_worklet.js with what it uses of spessasynth_core, the room
// and the limiter, into one minified AudioWorklet module. Run by the build
// (platform/web/CMakeLists.txt) with the npm packages ./build-web installed:
//   node build_synth.mjs NODE_MODULES OUTPUT
// Beside OUTPUT it writes OUTPUT.packages: the npm packages in the bundle, NAME VERSION a line,
// which the notices test holds against packaging/third-party.list.
// What the bundle changes in spessasynth_core, for the page's size and the desktop's sound:
// - its Ogg Vorbis decoder (stb-vorbis, for SF3 soundfonts) is left out for a stub (sf3_stub.js);
//   the page's soundfont is SF2.
// - its voices' low-pass filter is the desktop synthesiser's: the soundfont's resonance
//   (initialFilterQ) in dB less 3.01 as the filter's Q, the pass band raised by 1/sqrt(Q), and
//   that gain kept where the filter is open (cutoff at its maximum, no resonance), which
//   spessasynth_core skips but the desktop filters at 0.45 times the sample rate. As published,
//   an instrument with resonance (the melody's guitar) played up to 2.5 dB louder against the
//   rest of the song than on the desktop, and the effects 1.5 dB quieter.
// - a note-off releases every voice of its key on its channel, and a note is heard for 10 ms at
//   least, as on the desktop. As published, a note-off paired with note-ons by count, so that a
//   key struck again before its note-off (the song does) left a note ringing for seconds.
// The output depends on nothing but these files and the packages' versions in the lock file.
import {readFileSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const [modules, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node build_synth.mjs NODE_MODULES OUTPUT');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const esbuild = createRequire(join(resolve(modules), 'noop.js'))('esbuild');

// Each change: what spessasynth_core 4.3.22 has, and what the bundle has instead.
const kChanges = [
  {
    what: 'the filter\'s Q and pass band gain',
    published: `		const resonanceGain = cbAttenuationToGain(-(qCb - 3.01));
		const qGain = 1 / Math.sqrt(cbAttenuationToGain(-qCb));`,
    desktop:
        `		const resonanceGain = Math.pow(10, (Math.min(Math.max(qCb / 10, 0), 96) - 3.01) / 20);
		const qGain = 1 / Math.sqrt(resonanceGain);`,
  },
  {
    what: 'the open filter\'s pass band gain',
    published:
        `		if (f.currentInitialFc > 13499 && targetCutoff > 13499 && modulatedResonance === 0) {
			f.currentInitialFc = 13500;
			for (let i = 0; i < sampleCount; i++) {
				buffer[i] *= gain;
				gain += gainInc;`,
    desktop:
        `		if (f.currentInitialFc > 13499 && targetCutoff > 13499 && modulatedResonance === 0) {
			f.currentInitialFc = 13500;
			const openGain = Math.pow(10, 3.01 / 40);
			for (let i = 0; i < sampleCount; i++) {
				buffer[i] *= gain * openGain;
				gain += gainInc;`,
  },
  {
    what: 'the shortest note',
    published: 'const MIN_NOTE_LENGTH = .03;',
    desktop: 'const MIN_NOTE_LENGTH = .01;',
  },
  {
    what: 'a note-off releasing every voice of its key',
    published: 'v.midiNote === midiNote && v.noteID === noteID && !v.isInRelease',
    desktop: 'v.midiNote === midiNote && !v.isInRelease',
  },
];

const desktopFilter = {
  name: 'desktop-filter',
  setup(build) {
    build.onLoad({filter: /spessasynth_core[\\/]dist[\\/]index\.js$/}, ({path}) => {
      let source = readFileSync(path, 'utf8');
      for (const change of kChanges) {
        if (source.split(change.published).length !== 2) {
          return {
            errors: [{
              text: `spessasynth_core is not the one build_synth.mjs changes (${change.what}): ` +
                  'compare its sound with the desktop\'s again (web_mix) before updating it',
            }],
          };
        }
        source = source.replace(change.published, change.desktop);
      }
      return {contents: source, loader: 'js'};
    });
  },
};

let result;
try {
  result = await esbuild.build({
    metafile: true,
    entryPoints: [join(here, 'synth_worklet.js')],
    outfile: output,
    bundle: true,
    minify: true,
    format: 'iife',
    target: 'es2022',
    legalComments: 'none',  // the notices are in NOTICES.txt
    nodePaths: [resolve(modules)],
    alias: {'stb-vorbis': join(here, 'sf3_stub.js')},
    plugins: [desktopFilter],
    logLevel: 'warning',
  });
} catch (error) {
  // esbuild has printed what failed.
  process.exit(1);
}

const packages = new Set();
for (const input of Object.keys(result.metafile.inputs)) {
  const found = /node_modules[\\/]((?:@[^\\/]+[\\/])?[^\\/]+)[\\/]/.exec(input);
  if (found === null) continue;
  const name = found[1].replace('\\', '/');
  const {version} = JSON.parse(readFileSync(join(resolve(modules), name, 'package.json'), 'utf8'));
  packages.add(`${name} ${version}`);
}
writeFileSync(`${output}.packages`, [...packages].sort().map((line) => line + '\n').join(''));
