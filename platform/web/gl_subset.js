// OpenGL 1.1 immediate mode over WebGL 1: exactly the calls the game makes.
//
// Implemented: glBegin(GL_QUADS) ... glEnd with glColor4fv, glTexCoord2f and glVertex2f (each
// block gathered into one vertex array, two triangles a quad, one draw call); glEnable /
// glDisable of GL_BLEND and GL_TEXTURE_2D; glBlendFunc; glMatrixMode and glLoadMatrixf for
// GL_MODELVIEW and GL_PROJECTION; glGenTextures, glDeleteTextures, glBindTexture,
// glTexImage2D (GL_RGBA, GL_UNSIGNED_BYTE), glTexParameteri, glPixelStorei; glClearColor,
// glClear; glViewport; glGetError. Texturing modulates the vertex colour (GL_MODULATE, the
// fixed-function default); a texture without an image draws as if texturing were off.
// A lost WebGL context is rebuilt by Restore from what the subset keeps: each texture's images
// and parameters, and the state the game set (blending, clear colour, viewport, pixel storage).
// While the context is lost the calls do nothing and GetError reports no error.
// Not implemented: other primitives, z and w coordinates, the matrix stack and its arithmetic
// (only loading), lighting, depth, texture environments, other formats.
//
// Runs in the page (loaded before the program, as PlumvaneGl) and in Node for the tests: the
// WebGL context is passed in, so a recording stand-in can take its place.
var PlumvaneGl = (function() {
  'use strict';

  const GL_QUADS = 0x0007;
  const GL_NO_ERROR = 0;
  const GL_INVALID_ENUM = 0x0500;
  const GL_INVALID_VALUE = 0x0501;
  const GL_INVALID_OPERATION = 0x0502;
  const GL_BLEND = 0x0be2;
  const GL_TEXTURE_2D = 0x0de1;
  const GL_MODELVIEW = 0x1700;
  const GL_PROJECTION = 0x1701;
  const GL_RGBA = 0x1908;
  const GL_UNSIGNED_BYTE = 0x1401;
  const GL_COLOR_BUFFER_BIT = 0x4000;
  const CONTEXT_LOST_WEBGL = 0x9242;

  // Per vertex: x, y, then r, g, b, a, then s, t.
  const kFloatsPerVertex = 8;

  const kVertexShader = `
    attribute vec2 position;
    attribute vec4 color;
    attribute vec2 texCoord;
    uniform mat4 modelView;
    uniform mat4 projection;
    varying vec4 vColor;
    varying vec2 vTexCoord;
    void main() {
      vColor = color;
      vTexCoord = texCoord;
      gl_Position = projection * (modelView * vec4(position, 0.0, 1.0));
    }`;
  const kFragmentShader = `
    precision mediump float;
    uniform sampler2D texture;
    uniform bool textured;
    varying vec4 vColor;
    varying vec2 vTexCoord;
    void main() {
      gl_FragColor = textured ? vColor * texture2D(texture, vTexCoord) : vColor;
    }`;

  // The context the subset draws into. Opaque: the game's blending leaves alpha below 1, which
  // must not let the page through.
  const kContextAttributes = {
    alpha: false,
    depth: false,
    stencil: false,
    antialias: false,
    premultipliedAlpha: false,
    preserveDrawingBuffer: false,
  };

  function Identity() {
    return new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
  }

  class GlSubset {
    constructor(gl) {
      this.gl = gl;
      this.error = GL_NO_ERROR;
      this.matrixMode = GL_MODELVIEW;
      this.modelView = Identity();
      this.projection = Identity();
      this.texturing = false;
      this.textures = new Map();  // name -> {texture, hasImage, images, parameters}
      this.nextTextureName = 1;
      this.boundTexture = 0;
      this.inBlock = false;
      this.color = [1, 1, 1, 1];
      this.texCoord = [0, 0];
      // The open block's vertices as given (4 per quad); grown as needed, reused between blocks.
      this.quadVertices = new Float32Array(1024 * kFloatsPerVertex);
      this.vertexCount = 0;
      this.triangles = new Float32Array(0);
      this.draws = 0;  // draw calls made, for the tests and the frame counter
      // What a lost context takes with it, to set again on its restoration.
      this.kept =
          {blend: false, blendFunc: null, clearColor: null, viewport: null, pixelStore: new Map()};
      this.Setup();
    }

    NewTexture() {
      return {
        texture: this.gl.createTexture(),
        hasImage: false,
        images: new Map(),
        parameters: new Map()
      };
    }

    // The context came back empty: the program, the buffer, every texture and the state again.
    Restore() {
      const gl = this.gl;
      this.Setup();
      const kept = this.kept;
      kept.pixelStore.forEach((value, name) => gl.pixelStorei(name, value));
      if (kept.blend) gl.enable(gl.BLEND);
      if (kept.blendFunc) gl.blendFunc(kept.blendFunc[0], kept.blendFunc[1]);
      if (kept.clearColor) gl.clearColor(...kept.clearColor);
      if (kept.viewport) gl.viewport(...kept.viewport);
      this.textures.forEach((entry) => {
        entry.texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, entry.texture);
        entry.parameters.forEach((value, name) => gl.texParameteri(gl.TEXTURE_2D, name, value));
        entry.images.forEach((image, level) => {
          gl.texImage2D(
              gl.TEXTURE_2D, level, gl.RGBA, image.width, image.height, 0, gl.RGBA,
              gl.UNSIGNED_BYTE, image.pixels);
        });
      });
      const bound = this.textures.get(this.boundTexture);
      gl.bindTexture(gl.TEXTURE_2D, bound ? bound.texture : null);
    }

    Setup() {
      const gl = this.gl;
      const program = gl.createProgram();
      // (No destructuring in for-of here: Emscripten's optimiser mangles it.)
      const stages = [
        {type: gl.VERTEX_SHADER, source: kVertexShader},
        {type: gl.FRAGMENT_SHADER, source: kFragmentShader}
      ];
      for (const stage of stages) {
        const type = stage.type, source = stage.source;
        const shader = gl.createShader(type);
        gl.shaderSource(shader, source);
        gl.compileShader(shader);
        if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
          throw new Error('shader: ' + gl.getShaderInfoLog(shader));
        }
        gl.attachShader(program, shader);
      }
      gl.bindAttribLocation(program, 0, 'position');
      gl.bindAttribLocation(program, 1, 'color');
      gl.bindAttribLocation(program, 2, 'texCoord');
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
        throw new Error('program: ' + gl.getProgramInfoLog(program));
      }
      gl.useProgram(program);
      this.uniforms = {
        modelView: gl.getUniformLocation(program, 'modelView'),
        projection: gl.getUniformLocation(program, 'projection'),
        texture: gl.getUniformLocation(program, 'texture'),
        textured: gl.getUniformLocation(program, 'textured'),
      };
      gl.uniform1i(this.uniforms.texture, 0);
      this.buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
      const stride = kFloatsPerVertex * 4;
      gl.enableVertexAttribArray(0);
      gl.enableVertexAttribArray(1);
      gl.enableVertexAttribArray(2);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, stride, 0);
      gl.vertexAttribPointer(1, 4, gl.FLOAT, false, stride, 8);
      gl.vertexAttribPointer(2, 2, gl.FLOAT, false, stride, 24);
    }

    // GL keeps the first error until it is read.
    Fail(code) {
      if (this.error === GL_NO_ERROR) this.error = code;
    }

    // Between glBegin and glEnd only the vertex calls are allowed.
    Outside() {
      if (this.inBlock) this.Fail(GL_INVALID_OPERATION);
      return !this.inBlock;
    }

    GetError() {
      if (this.inBlock) return GL_INVALID_OPERATION;  // and the flag stays as it is
      let code = this.error;
      this.error = GL_NO_ERROR;
      if (code === GL_NO_ERROR) code = this.gl.getError();
      // The loss is the browser's doing, not the game's: Restore mends it.
      return code === CONTEXT_LOST_WEBGL ? GL_NO_ERROR : code;
    }

    ClearColor(r, g, b, a) {
      if (!this.Outside()) return;
      this.kept.clearColor = [r, g, b, a];
      this.gl.clearColor(r, g, b, a);
    }

    Clear(mask) {
      if (!this.Outside()) return;
      // Depth, accumulation and stencil bits are accepted; there are no such buffers to clear.
      if (mask & ~(GL_COLOR_BUFFER_BIT | 0x0700)) return this.Fail(GL_INVALID_VALUE);
      if (mask & GL_COLOR_BUFFER_BIT) this.gl.clear(this.gl.COLOR_BUFFER_BIT);
    }

    Viewport(x, y, width, height) {
      if (!this.Outside()) return;
      if (width < 0 || height < 0) return this.Fail(GL_INVALID_VALUE);
      this.kept.viewport = [x, y, width, height];
      this.gl.viewport(x, y, width, height);
    }

    SetCapability(capability, on) {
      if (!this.Outside()) return;
      if (capability === GL_TEXTURE_2D) {
        this.texturing = on;
      } else if (capability === GL_BLEND) {
        this.kept.blend = on;
        if (on)
          this.gl.enable(this.gl.BLEND);
        else
          this.gl.disable(this.gl.BLEND);
      } else {
        this.Fail(GL_INVALID_ENUM);
      }
    }

    BlendFunc(source, destination) {
      // The factors' values are the same in both APIs.
      if (!this.Outside()) return;
      this.kept.blendFunc = [source, destination];
      this.gl.blendFunc(source, destination);
    }

    MatrixMode(mode) {
      if (!this.Outside()) return;
      if (mode !== GL_MODELVIEW && mode !== GL_PROJECTION) return this.Fail(GL_INVALID_ENUM);
      this.matrixMode = mode;
    }

    // Sixteen floats, column by column, as glLoadMatrixf takes them.
    LoadMatrix(values) {
      if (!this.Outside()) return;
      (this.matrixMode === GL_MODELVIEW ? this.modelView : this.projection).set(values);
    }

    GenTextures(count) {
      const names = [];
      if (!this.Outside()) return names;
      if (count < 0) {
        this.Fail(GL_INVALID_VALUE);
        return names;
      }
      for (let i = 0; i < count; ++i) {
        const name = this.nextTextureName++;
        this.textures.set(name, this.NewTexture());
        names.push(name);
      }
      return names;
    }

    DeleteTextures(names) {
      if (!this.Outside()) return;
      for (const name of names) {
        const entry = this.textures.get(name);
        if (entry === undefined) continue;  // unknown names and 0 are ignored
        this.gl.deleteTexture(entry.texture);
        this.textures.delete(name);
        if (this.boundTexture === name) this.boundTexture = 0;
      }
    }

    BindTexture(target, name) {
      if (!this.Outside()) return;
      if (target !== GL_TEXTURE_2D) return this.Fail(GL_INVALID_ENUM);
      if (name !== 0 && !this.textures.has(name)) {
        // A name never generated comes into being on its first bind, as in GL 1.1.
        this.textures.set(name, this.NewTexture());
      }
      this.boundTexture = name;
      const entry = this.textures.get(name);
      this.gl.bindTexture(this.gl.TEXTURE_2D, entry ? entry.texture : null);
    }

    // pixels: a Uint8Array of width * height * 4 bytes, or null for an image left undefined.
    TexImage2D(target, level, internalFormat, width, height, border, format, type, pixels) {
      if (!this.Outside()) return;
      if (target !== GL_TEXTURE_2D) return this.Fail(GL_INVALID_ENUM);
      if (internalFormat !== GL_RGBA || format !== GL_RGBA || type !== GL_UNSIGNED_BYTE) {
        return this.Fail(GL_INVALID_ENUM);
      }
      if (level < 0 || width < 0 || height < 0 || border !== 0) return this.Fail(GL_INVALID_VALUE);
      if (this.boundTexture === 0) return this.Fail(GL_INVALID_OPERATION);
      const gl = this.gl;
      gl.texImage2D(
          gl.TEXTURE_2D, level, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      const entry = this.textures.get(this.boundTexture);
      // A copy: the pixels given may be a view of memory the program goes on to reuse.
      entry.images.set(level, {width, height, pixels: pixels === null ? null : pixels.slice()});
      if (level === 0) entry.hasImage = width > 0 && height > 0;
    }

    TexParameteri(target, name, value) {
      if (!this.Outside()) return;
      if (target !== GL_TEXTURE_2D) return this.Fail(GL_INVALID_ENUM);
      const entry = this.textures.get(this.boundTexture);
      if (entry) entry.parameters.set(name, value);
      this.gl.texParameteri(this.gl.TEXTURE_2D, name, value);
    }

    PixelStorei(name, value) {
      if (!this.Outside()) return;
      this.kept.pixelStore.set(name, value);
      this.gl.pixelStorei(name, value);
    }

    Begin(mode) {
      if (this.inBlock) return this.Fail(GL_INVALID_OPERATION);
      if (mode !== GL_QUADS) return this.Fail(GL_INVALID_ENUM);
      this.inBlock = true;
      this.vertexCount = 0;
    }

    // The current colour and texture coordinate may be set inside or outside a block.
    Color4f(r, g, b, a) {
      this.color[0] = r;
      this.color[1] = g;
      this.color[2] = b;
      this.color[3] = a;
    }

    TexCoord2f(s, t) {
      this.texCoord[0] = s;
      this.texCoord[1] = t;
    }

    Vertex2f(x, y) {
      // Outside a block a vertex has no effect.
      if (!this.inBlock) return;
      if ((this.vertexCount + 1) * kFloatsPerVertex > this.quadVertices.length) {
        const grown = new Float32Array(this.quadVertices.length * 2);
        grown.set(this.quadVertices);
        this.quadVertices = grown;
      }
      const v = this.quadVertices;
      let i = this.vertexCount * kFloatsPerVertex;
      v[i++] = x;
      v[i++] = y;
      v[i++] = this.color[0];
      v[i++] = this.color[1];
      v[i++] = this.color[2];
      v[i++] = this.color[3];
      v[i++] = this.texCoord[0];
      v[i] = this.texCoord[1];
      this.vertexCount += 1;
    }

    // Turns the block's quads (a trailing incomplete one is dropped, as GL does) into two
    // triangles each, 0-1-2 and 0-2-3, and draws them with one call.
    End() {
      if (!this.inBlock) return this.Fail(GL_INVALID_OPERATION);
      this.inBlock = false;
      const quads = Math.floor(this.vertexCount / 4);
      if (quads === 0) return;
      const needed = quads * 6 * kFloatsPerVertex;
      if (this.triangles.length < needed) this.triangles = new Float32Array(needed);
      const source = this.quadVertices;
      const target = this.triangles;
      const n = kFloatsPerVertex;
      let out = 0;
      for (let q = 0; q < quads; ++q) {
        const base = q * 4 * n;
        for (const corner of [0, 1, 2, 0, 2, 3]) {
          target.set(source.subarray(base + corner * n, base + corner * n + n), out);
          out += n;
        }
      }
      const gl = this.gl;
      const entry = this.textures.get(this.boundTexture);
      gl.uniform1i(this.uniforms.textured, this.texturing && entry !== undefined && entry.hasImage);
      gl.uniformMatrix4fv(this.uniforms.modelView, false, this.modelView);
      gl.uniformMatrix4fv(this.uniforms.projection, false, this.projection);
      gl.bufferData(gl.ARRAY_BUFFER, target.subarray(0, out), gl.STREAM_DRAW);
      gl.drawArrays(gl.TRIANGLES, 0, quads * 6);
      this.draws += 1;
    }
  }

  return {GlSubset, kContextAttributes, kFloatsPerVertex};
})();

if (typeof module === 'object' && module.exports) module.exports = PlumvaneGl;
