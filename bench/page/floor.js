// The page's floor: the game's captured GL calls (plumvane_capture's file) replayed through the
// page's own GL subset on a canvas laid out as the game's, one frame each animation frame, with
// nothing of the game computed. floor.html?SECTION replays that section ("waiting" or "play")
// after the start-up's. ops.json names the capture's operations in their order (the GL list).
(function() {
'use strict';

const GL_TEXTURE_2D = 0x0de1, GL_RGBA = 0x1908, GL_UNSIGNED_BYTE = 0x1401;

// The file bench/gl_capture.cpp writes: named sections of calls, matrices and images.
function Parse(buffer) {
  const view = new DataView(buffer);
  let at = 0;
  const u32 = () => (at += 4, view.getUint32(at - 4, true));
  const magic = new TextDecoder().decode(new Uint8Array(buffer, 0, 8));
  if (magic !== 'PVGLCAP2') throw new Error('not a capture');
  at = 8;
  const sections = new Map();
  for (let s = u32(); s > 0; --s) {
    const nameLength = u32();
    const name = new TextDecoder().decode(new Uint8Array(buffer, at, nameLength));
    at += nameLength;
    const calls = [];
    for (let n = u32(); n > 0; --n) {
      const op = u32(), arg = u32();
      const v = [0, 1, 2, 3].map((i) => view.getFloat32(at + 4 * i, true));
      at += 16;
      calls.push({op, arg, v});
    }
    const matrices = [];
    for (let n = u32(); n > 0; --n) {
      matrices.push(new Float32Array(buffer.slice(at, at + 64)));
      at += 64;
    }
    const images = [];
    for (let n = u32(); n > 0; --n) {
      const width = view.getInt32(at, true), height = view.getInt32(at + 4, true);
      at += 8;
      const size = u32();
      images.push(
          {width, height, rgba: size > 0 ? new Uint8Array(buffer.slice(at, at + size)) : null});
      at += size;
    }
    sections.set(name, {calls, matrices, images});
  }
  return sections;
}

// One function per operation, by its name in the GL list; the viewport is the canvas's, as the
// game's window's client size is in the page.
function Player(subset, canvas) {
  const names = [];
  const name = (captured) => names[captured] || 0;
  return {
    glViewport: () => subset.Viewport(0, 0, canvas.width, canvas.height),
    glClearColor: (c) => subset.ClearColor(c.v[0], c.v[1], c.v[2], c.v[3]),
    glClear: (c) => subset.Clear(c.arg),
    glEnable: (c) => subset.SetCapability(c.arg, true),
    glDisable: (c) => subset.SetCapability(c.arg, false),
    glBlendFunc: (c) => subset.BlendFunc(c.arg, c.v[0]),
    glMatrixMode: (c) => subset.MatrixMode(c.arg),
    glLoadMatrixf: (c, s) => subset.LoadMatrix(s.matrices[c.arg]),
    glBegin: (c) => subset.Begin(c.arg),
    glEnd: () => subset.End(),
    glColor4fv: (c) => subset.Color4f(c.v[0], c.v[1], c.v[2], c.v[3]),
    glTexCoord2f: (c) => subset.TexCoord2f(c.v[0], c.v[1]),
    glVertex2f: (c) => subset.Vertex2f(c.v[0], c.v[1]),
    glPixelStorei: (c) => subset.PixelStorei(c.arg, c.v[0]),
    glGenTextures: (c) => (names[c.arg] = subset.GenTextures(1)[0]),
    glDeleteTextures: (c) => {
      subset.DeleteTextures([name(c.arg)]);
      names[c.arg] = 0;
    },
    glBindTexture: (c) => subset.BindTexture(GL_TEXTURE_2D, name(c.arg)),
    glTexImage2D: (c, s) => {
      const image = s.images[c.arg];
      const whole = image.rgba !== null && image.rgba.length === image.width * image.height * 4;
      subset.TexImage2D(
          GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
          whole ? image.rgba : null);
    },
    glTexParameteri: (c) => subset.TexParameteri(GL_TEXTURE_2D, c.arg, c.v[0]),
    glGetError: () => {},
  };
}

async function Start() {
  const [ops, capture] = await Promise.all([
    fetch('ops.json').then((r) => r.json()),
    fetch('capture.bin').then((r) => r.arrayBuffer()),
  ]);
  const sections = Parse(capture);
  const canvas = document.getElementById('canvas');
  const gl = canvas.getContext('webgl', PlumvaneGl.kContextAttributes);
  const subset = new PlumvaneGl.GlSubset(gl);
  const player = Player(subset, canvas);
  const calls = ops.map((op) => player[op]);
  const Play = (section) => {
    for (const call of section.calls) calls[call.op](call, section);
  };
  Play(sections.get('startup'));
  const frame = sections.get(location.search.slice(1) || 'waiting');
  window.plumvaneFloor = {frames: 0, draws: () => subset.draws};
  const tick = () => {
    Play(frame);
    window.plumvaneFloor.frames += 1;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

Start().catch((error) => {
  console.error('floor: ' + error.message);
  window.plumvaneFloor = {failure: error.message};
});
})();
