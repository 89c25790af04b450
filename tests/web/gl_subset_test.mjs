// The browser layer's OpenGL subset on a recording WebGL stand-in: how begin/end blocks become
// vertex arrays and draw calls, what state each draw carries, and the errors GL would raise.
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import {test} from 'node:test';

import {CallsNamed, FakeWebGl} from './fake_webgl.mjs';

const require = createRequire(import.meta.url);
const {GlSubset, kFloatsPerVertex} = require('../../platform/web/gl_subset.js');

const GL_QUADS = 0x0007, GL_TRIANGLES = 0x0004;
const GL_BLEND = 0x0be2, GL_TEXTURE_2D = 0x0de1, GL_LIGHTING = 0x0b50;
const GL_MODELVIEW = 0x1700, GL_PROJECTION = 0x1701;
const GL_RGBA = 0x1908, GL_UNSIGNED_BYTE = 0x1401, GL_RGB = 0x1907;
const GL_INVALID_ENUM = 0x0500, GL_INVALID_OPERATION = 0x0502;

function Make() {
  const gl = FakeWebGl();
  return {gl, subset: new GlSubset(gl), mark: gl.calls.length};
}

// The vertices of the last upload, as [x, y, r, g, b, a, s, t] rows.
function Uploaded(gl, since) {
  const uploads = CallsNamed(gl, 'bufferData', since);
  const data = uploads[uploads.length - 1][1];
  const rows = [];
  for (let i = 0; i < data.length; i += kFloatsPerVertex)
    rows.push(data.slice(i, i + kFloatsPerVertex));
  return rows;
}

test('a block of quads is drawn with one upload and one call, two triangles a quad', () => {
  const {gl, subset, mark} = Make();
  subset.Begin(GL_QUADS);
  // Each vertex keeps the colour and texture coordinate current when it was given.
  const corners = [];
  for (let v = 0; v < 8; ++v) {
    subset.Color4f(v / 8, 0.5, 0.25, 1 - v / 16);
    subset.TexCoord2f(v, -v);
    subset.Vertex2f(10 * v, 100 + v);
    corners.push([10 * v, 100 + v, v / 8, 0.5, 0.25, 1 - v / 16, v, -v].map(Math.fround));
  }
  assert.equal(CallsNamed(gl, 'drawArrays', mark).length, 0, 'nothing is drawn before glEnd');
  subset.End();
  assert.deepEqual(CallsNamed(gl, 'drawArrays', mark), [[GL_TRIANGLES, 0, 12]]);
  assert.equal(CallsNamed(gl, 'bufferData', mark).length, 1);
  const order = [0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7];
  assert.deepEqual(Uploaded(gl, mark), order.map((i) => corners[i]));
});

test(
    'a trailing incomplete quad is dropped, and a block without a whole quad draws nothing', () => {
      for (const [vertices, triangles] of [[0, 0], [3, 0], [5, 6], [11, 12]]) {
        const {gl, subset, mark} = Make();
        subset.Begin(GL_QUADS);
        for (let v = 0; v < vertices; ++v) subset.Vertex2f(v, v);
        subset.End();
        const draws = CallsNamed(gl, 'drawArrays', mark);
        assert.deepEqual(
            draws, triangles ? [[GL_TRIANGLES, 0, triangles]] : [], `${vertices} vertices`);
        if (triangles) assert.equal(Uploaded(gl, mark).length, triangles);
      }
    });

test('a block far larger than the first buffer keeps every vertex', () => {
  const {gl, subset, mark} = Make();
  const quads = 5000;
  subset.Begin(GL_QUADS);
  for (let v = 0; v < quads * 4; ++v) subset.Vertex2f(v, -v);
  subset.End();
  const rows = Uploaded(gl, mark);
  assert.equal(rows.length, quads * 6);
  // The last quad's triangles: 0-1-2 and 0-2-3 of its own corners.
  const last = (quads - 1) * 4;
  assert.deepEqual(rows.slice(-6).map((r) => r[0]), [0, 1, 2, 0, 2, 3].map((c) => last + c));
});

test('each draw carries the matrices loaded for its mode', () => {
  const {gl, subset, mark} = Make();
  const modelView = Array.from({length: 16}, (_, i) => i + 1);
  const projection = Array.from({length: 16}, (_, i) => -(i + 1) / 4);
  subset.MatrixMode(GL_MODELVIEW);
  subset.LoadMatrix(new Float32Array(modelView));
  subset.MatrixMode(GL_PROJECTION);
  subset.LoadMatrix(new Float32Array(projection));
  subset.Begin(GL_QUADS);
  for (let v = 0; v < 4; ++v) subset.Vertex2f(v, v);
  subset.End();
  const uniforms = new Map(CallsNamed(gl, 'uniformMatrix4fv', mark).map((a) => [a[0], a[2]]));
  assert.deepEqual(uniforms.get('modelView'), modelView);
  assert.deepEqual(uniforms.get('projection'), projection);
});

test('texturing applies only when enabled and the bound texture has an image', () => {
  const pixels = new Uint8Array(4 * 4 * 4);
  const cases = [
    {name: 'enabled, image', enable: true, image: true, bind: true, textured: true},
    {name: 'disabled, image', enable: false, image: true, bind: true, textured: false},
    {name: 'enabled, no image', enable: true, image: false, bind: true, textured: false},
    {name: 'enabled, texture 0', enable: true, image: true, bind: false, textured: false},
  ];
  for (const c of cases) {
    const {gl, subset, mark} = Make();
    const [name] = subset.GenTextures(1);
    subset.BindTexture(GL_TEXTURE_2D, name);
    if (c.image)
      subset.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (!c.bind) subset.BindTexture(GL_TEXTURE_2D, 0);
    subset.SetCapability(GL_TEXTURE_2D, c.enable);
    subset.Begin(GL_QUADS);
    for (let v = 0; v < 4; ++v) subset.Vertex2f(v, v);
    subset.End();
    const flags = CallsNamed(gl, 'uniform1i', mark).filter((a) => a[0] === 'textured');
    assert.deepEqual(flags, [['textured', c.textured]], c.name);
    assert.equal(subset.GetError(), 0, c.name);
  }
});

test('a deleted texture is unbound and its WebGL texture freed', () => {
  const {gl, subset, mark} = Make();
  const names = subset.GenTextures(2);
  assert.deepEqual(names, [1, 2]);
  subset.BindTexture(GL_TEXTURE_2D, names[1]);
  subset.DeleteTextures([names[1], 99, 0]);
  assert.equal(subset.boundTexture, 0);
  assert.equal(CallsNamed(gl, 'deleteTexture', mark).length, 1);
  subset.TexImage2D(
      GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, new Uint8Array(4));
  assert.equal(subset.GetError(), GL_INVALID_OPERATION, 'an image for texture 0');
});

test('blending is switched on the WebGL context; texturing stays the subset\'s own', () => {
  const {gl, subset, mark} = Make();
  subset.SetCapability(GL_BLEND, true);
  subset.SetCapability(GL_TEXTURE_2D, true);
  subset.SetCapability(GL_BLEND, false);
  assert.deepEqual(CallsNamed(gl, 'enable', mark), [[GL_BLEND]]);
  assert.deepEqual(CallsNamed(gl, 'disable', mark), [[GL_BLEND]]);
  assert.equal(subset.texturing, true);
});

test('misuse raises the error GL raises, the first kept until read, and changes nothing', () => {
  const cases = [
    {name: 'glEnd without glBegin', run: (s) => s.End(), error: GL_INVALID_OPERATION},
    {
      name: 'a primitive other than quads',
      run: (s) => s.Begin(GL_TRIANGLES),
      error: GL_INVALID_ENUM
    },
    {
      name: 'glBegin inside a block',
      run: (s) => {
        s.Begin(GL_QUADS);
        s.Begin(GL_QUADS);
        s.End();
      },
      error: GL_INVALID_OPERATION
    },
    {
      name: 'an unknown capability',
      run: (s) => s.SetCapability(GL_LIGHTING, true),
      error: GL_INVALID_ENUM
    },
    {name: 'an unknown matrix mode', run: (s) => s.MatrixMode(0x1702), error: GL_INVALID_ENUM},
    {
      name: 'a format other than RGBA',
      error: GL_INVALID_ENUM,
      run: (s) => {
        s.BindTexture(GL_TEXTURE_2D, s.GenTextures(1)[0]);
        s.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, null);
      }
    },
    {
      name: 'a matrix change inside a block',
      error: GL_INVALID_OPERATION,
      run: (s) => {
        s.Begin(GL_QUADS);
        s.MatrixMode(GL_PROJECTION);
        s.End();
      }
    },
    {
      name: 'two errors: the first is kept',
      error: GL_INVALID_ENUM,
      run: (s) => {
        s.MatrixMode(0x1702);
        s.End();
      }
    },
  ];
  for (const c of cases) {
    const {gl, subset, mark} = Make();
    c.run(subset);
    assert.equal(subset.GetError(), c.error, c.name);
    assert.equal(subset.GetError(), 0, `${c.name}: read once`);
    assert.equal(subset.matrixMode, GL_MODELVIEW, `${c.name}: matrix mode unchanged`);
    assert.deepEqual(CallsNamed(gl, 'drawArrays', mark), [], `${c.name}: nothing drawn`);
  }
});

test('a restored context gets back the program, every texture\'s images and the state set', () => {
  const {gl, subset} = Make();
  const GL_TEXTURE_MIN_FILTER = 0x2801, GL_NEAREST = 0x2600, GL_UNPACK_ALIGNMENT = 0x0cf5;
  subset.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  subset.SetCapability(GL_BLEND, true);
  subset.BlendFunc(0x0302, 0x0303);
  subset.ClearColor(0.25, 0.5, 0.75, 1);
  subset.Viewport(0, 0, 1800, 1040);
  const [atlas, other] = subset.GenTextures(2);
  const memory = new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]);
  subset.BindTexture(GL_TEXTURE_2D, atlas);
  subset.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  subset.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, memory);
  memory.fill(0);  // the program reuses its memory after the upload
  subset.BindTexture(GL_TEXTURE_2D, other);

  const mark = gl.calls.length;
  subset.Restore();
  assert.equal(CallsNamed(gl, 'createProgram', mark).length, 1);
  assert.deepEqual(CallsNamed(gl, 'pixelStorei', mark), [[GL_UNPACK_ALIGNMENT, 1]]);
  assert.deepEqual(CallsNamed(gl, 'enable', mark), [[GL_BLEND]]);
  assert.deepEqual(CallsNamed(gl, 'blendFunc', mark), [[0x0302, 0x0303]]);
  assert.deepEqual(CallsNamed(gl, 'clearColor', mark), [[0.25, 0.5, 0.75, 1]]);
  assert.deepEqual(CallsNamed(gl, 'viewport', mark), [[0, 0, 1800, 1040]]);
  assert.deepEqual(
      CallsNamed(gl, 'texParameteri', mark), [[GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST]]);
  const images = CallsNamed(gl, 'texImage2D', mark);
  assert.equal(images.length, 1);
  assert.deepEqual(images[0].slice(1, 5), [0, GL_RGBA, 2, 1]);
  assert.deepEqual(images[0][8], [1, 2, 3, 4, 5, 6, 7, 8]);
  // The texture bound before the loss is bound again, as a new WebGL texture.
  const binds = CallsNamed(gl, 'bindTexture', mark);
  assert.equal(binds.length, 3);
  assert.deepEqual(binds[2], binds[1]);
  assert.notDeepEqual(binds[1], binds[0]);
});

test('the lost context\'s own error is not the game\'s', () => {
  const {gl, subset} = Make();
  gl.answers.getError = () => 0x9242;  // CONTEXT_LOST_WEBGL
  assert.equal(subset.GetError(), 0);
  gl.answers.getError = () => 0x0505;  // GL_OUT_OF_MEMORY still comes through
  assert.equal(subset.GetError(), 0x0505);
});
