// The notices every artefact carries (tools/notices, from packaging/third-party.list), held
// against what they describe:
// - each licence named agrees with the package's own metadata where it has one: an npm
//   package's package.json `license`, a Debian package's machine-readable copyright file
//   (the License field of the stanza for the files named);
// - each npm package bundled into the page's synth.js is a part of the page's notices;
// - the notices point to no file the reader does not have (a system's common licences, a
//   Debian source tree), and each part's texts are there;
// - the page's notices name no part it no longer carries.
//   node notices_test.mjs SOURCE_DIR NODE_MODULES SYNTH_PACKAGES
// NODE_MODULES is the page's npm packages (build-wasm/npm/node_modules), SYNTH_PACKAGES what
// build_synth.mjs wrote beside synth.js; either missing is said, and those checks skipped.
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

const [source, modules, synthPackages] = process.argv.slice(2);
if (!synthPackages) {
  console.error('usage: node notices_test.mjs SOURCE_DIR NODE_MODULES SYNTH_PACKAGES');
  process.exit(2);
}

let failures = 0, checks = 0;
function Check(holds, text) {
  checks += 1;
  console.log(`${holds ? 'ok' : 'FAIL'}: ${text}`);
  if (!holds) failures += 1;
}
function Skip(text) {
  console.log(`skipped: ${text}`);
}

// Debian's licence names, as its copyright files spell them, in SPDX's words.
const kDebianToSpdx = new Map([
  ['expat', 'MIT'],
  ['ncsa~mozilla', 'NCSA'],
  ['ncsa~llvm', 'NCSA'],
  ['apache-2.0 with llvm exception', 'Apache-2.0 WITH LLVM-exception'],
  ['public-domain', 'public domain'],
  ['zpl-2.1', 'ZPL-2.1'],
  ['lucent', 'Lucent'],
  ['bsd-3-clause-lockless', 'BSD-3-Clause'],
]);

// A Debian licence expression ("Expat or NCSA~Mozilla") as the SPDX names it is made of.
function SpdxNames(debian) {
  return debian.split(/ (?:or|and) /i).map((name) => {
    const spdx = kDebianToSpdx.get(name.trim().toLowerCase());
    if (spdx === undefined) throw new Error(`no SPDX name known for Debian's "${name}"`);
    return spdx;
  });
}

// The License field of the stanza whose Files field names `files`, in a machine-readable
// copyright file; null when the file is not machine-readable or has no such stanza.
function DebianLicence(copyright, files) {
  const text = readFileSync(copyright, 'utf8');
  if (!text.startsWith('Format: ')) return null;
  for (const stanza of text.split(/\n\s*\n/)) {
    const fields = stanza.match(/^Files:((?:.*)(?:\n[ \t].*)*)/m);
    if (fields === null) continue;
    if (!fields[1].trim().split(/\s+/).includes(files)) continue;
    const licence = stanza.match(/^License: *(.*)$/m);
    return licence === null ? null : licence[1].trim();
  }
  return null;
}

function Rows(artefact) {
  const out = execFileSync(join(source, 'tools/notices'), ['--rows', artefact], {encoding: 'utf8'});
  return out.trim().split('\n').map((line) => {
    const [part, what, licence, texts, metadata] = line.split('|');
    return {part, what, licence, texts: texts.split(/\s+/), metadata};
  });
}

// ---- Each licence against the package's own metadata ------------------------------------------
const kArtefacts = ['deb', 'windows', 'web'];
for (const artefact of kArtefacts) {
  for (const row of Rows(artefact)) {
    const named = row.licence.toLowerCase();
    if (row.metadata.startsWith('-')) {
      Skip(`${artefact}: ${row.part}: no metadata to hold its licence against ${
          row.metadata.slice(1).trim()}`);
      continue;
    }
    for (const source of row.metadata.split(';').map((s) => s.trim())) {
      const [kind, name, ...rest] = source.split(/\s+/);
      if (kind === 'npm') {
        const manifest = join(modules, name, 'package.json');
        if (!existsSync(manifest)) {
          Skip(`${artefact}: ${row.part}: ${
              manifest} is not there (tools/setup web-npm installs it)`);
          continue;
        }
        const {license} = JSON.parse(readFileSync(manifest, 'utf8'));
        Check(
            license !== undefined && named === license.toLowerCase(),
            `${artefact}: ${row.part} is "${row.licence}"; npm's ${name} says "${license}"`);
      } else if (kind === 'deb') {
        const files = rest.join(' ');
        const copyright = `/usr/share/doc/${name}/copyright`;
        if (!existsSync(copyright)) {
          Skip(`${artefact}: ${row.part}: Debian's ${name} is not installed here`);
          continue;
        }
        const licence = DebianLicence(copyright, files);
        if (licence === null) {
          Check(
              false,
              `${artefact}: ${row.part}: ${name}'s copyright file has no stanza for ${files}`);
          continue;
        }
        const missing = SpdxNames(licence).filter((spdx) => !named.includes(spdx.toLowerCase()));
        Check(
            missing.length === 0,
            `${artefact}: ${row.part} is "${row.licence}"; Debian's ${name} says "${licence}" ` +
                `for ${files}${missing.length ? ` (not named: ${missing.join(', ')})` : ''}`);
      } else {
        Check(false, `${artefact}: ${row.part}: metadata "${source}" is neither npm nor deb`);
      }
    }
  }
}

// ---- What the page's bundle pulls in ------------------------------------------------------------
const webRows = Rows('web');
if (existsSync(synthPackages)) {
  const listed = new Set(webRows.flatMap((row) => row.metadata.split(';'))
                             .map((s) => s.trim().split(/\s+/))
                             .filter(([kind]) => kind === 'npm')
                             .map(([, name]) => name));
  for (const line of readFileSync(synthPackages, 'utf8').trim().split('\n')) {
    const [name, version] = line.split(' ');
    const row = webRows.find((r) => r.metadata.split(';').some((s) => s.trim() === `npm ${name}`));
    Check(
        listed.has(name) && row.part.includes(version),
        `synth.js bundles ${name} ${version}: the page's notices name it` +
            (row ? ` ("${row.part}")` : ''));
  }
} else {
  Skip(
      `${synthPackages} is not there (./build-web makes it): what synth.js bundles is not checked`);
}

// ---- The notices themselves ---------------------------------------------------------------------
const work = mkdtempSync(join(tmpdir(), 'notices-'));
try {
  for (const artefact of kArtefacts) {
    const rows = Rows(artefact);
    const missing =
        rows.flatMap((row) => row.texts).filter((file) => !existsSync(join(source, file)));
    Check(
        missing.length === 0,
        `${artefact}: every part's texts are there${
            missing.length ? `: ${missing.join(', ')} missing` : ''}`);
    const out = join(work, `${artefact}.txt`);
    execFileSync(join(source, 'tools/notices'), [artefact, out]);
    const notices = readFileSync(out, 'utf8');
    const unnamed = rows.filter((row) => !notices.includes(`${row.part}: `)).map((row) => row.part);
    Check(
        unnamed.length === 0,
        `${artefact}: the notices name each of its ${rows.length} parts${
            unnamed.length ? `, but not ${unnamed.join(', ')}` : ''}`);
    const pointers =
        notices.match(/\/usr\/share\/[^\s)]*|debian\/copyright|common-licenses/g) ?? [];
    Check(
        pointers.length === 0,
        `${artefact}: the notices point to no file the reader lacks${
            pointers.length ? ` (${[...new Set(pointers)].join(', ')})` : ''}`);
  }
  const page = readFileSync(join(work, 'web.txt'), 'utf8');
  const gone =
      ['js-synthesizer', 'libfluidsynth', 'FluidSynth ('].filter((name) => page.includes(name));
  Check(
      gone.length === 0,
      `web: the notices name no part the page no longer carries${
          gone.length ? ` (${gone.join(', ')})` : ''}`);
} finally {
  rmSync(work, {recursive: true, force: true});
}

console.log(`${checks - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
