// A stand-in for a WebGL 1 context that records every call, for the GL subset's tests. Its
// constants have their WebGL values where the subset's behaviour depends on them.
const kConstants = {
  VERTEX_SHADER: 0x8b31,
  FRAGMENT_SHADER: 0x8b30,
  COMPILE_STATUS: 0x8b81,
  LINK_STATUS: 0x8b82,
  ARRAY_BUFFER: 0x8892,
  STREAM_DRAW: 0x88e0,
  FLOAT: 0x1406,
  TRIANGLES: 0x0004,
  BLEND: 0x0be2,
  TEXTURE_2D: 0x0de1,
  RGBA: 0x1908,
  UNSIGNED_BYTE: 0x1401,
  COLOR_BUFFER_BIT: 0x4000,
};

export function FakeWebGl() {
  const calls = [];
  let objects = 0;
  const answers = {
    getShaderParameter: () => true,
    getProgramParameter: () => true,
    getError: () => 0,
    getUniformLocation: (program, name) => name,
  };
  const gl = new Proxy({}, {
    get(target, name) {
      if (name === 'calls') return calls;
      if (name === 'answers') return answers;  // for a test to change what a call returns
      if (name in kConstants) return kConstants[name];
      if (typeof name !== 'string') return undefined;
      return (...args) => {
        // Typed arrays are copied: the subset reuses its buffers.
        calls.push([name, args.map((a) => (ArrayBuffer.isView(a) ? Array.from(a) : a))]);
        if (name in answers) return answers[name](...args);
        if (name.startsWith('create')) return {object: ++objects};
        return undefined;
      };
    },
  });
  return gl;
}

// The calls made since the mark, by name.
export function CallsNamed(gl, name, since = 0) {
  return gl.calls.slice(since).filter((call) => call[0] === name).map((call) => call[1]);
}
