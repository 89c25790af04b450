// The page's side of the browser layer, linked into the program as an Emscripten library: the
// canvas and its input (keys, mouse buttons, touches, gamepad buttons), the title, the yield in
// Sleep, the 2D-canvas text behind the gdi32 calls, the MIDI output, and the OpenGL 1.1 entry
// points, which hand their work to PlumvaneGl.GlSubset. The page (index.html) provides the
// canvas with the id "canvas" and PlumvaneShell (shell.js), which sizes it and shows reports.

mergeInto(LibraryManager.library, {
  $PlumvanePage: {
    canvas: null,
    input: [],  // [message, wParam, lParam] gathered since the program last looked
    gl: null,   // the WebGL context and the subset drawing on it
    subset: null,
    current: false,
    fonts: [],  // by number: {family, weight, italic, css}
    scratch: null,
    midi: null,
    gamepads: null,  // a Map: index -> the buttons held at the last look

    // Keys a page would act on (scrolling, for one) that the game takes as flaps. Shortcuts
    // with Ctrl or Meta are left to the browser.
    kKeptKeys: [
      ' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End',
      'Enter', 'Tab', 'Backspace', 'Alt', 'F10'
    ],

    Post: function(message, wParam, lParam) {
      PlumvanePage.input.push([message, wParam, lParam]);
    },

    // WM_KEYDOWN / WM_KEYUP, or the WM_SYS... pair while Alt is held and for F10, with the
    // browser's key code (the Win32 virtual-key code) and the Win32 lParam bits.
    OnKey: function(event) {
      const released = event.type === 'keyup';
      const system = event.altKey || event.key === 'F10' || event.key === 'Alt';
      const message = system ? (released ? 0x0105 : 0x0104) : (released ? 0x0101 : 0x0100);
      let lParam = 1;  // repeat count
      if (event.altKey) lParam |= 1 << 29;
      if (released || event.repeat) lParam |= 1 << 30;
      if (released) lParam |= 1 << 31;
      PlumvanePage.Post(message, event.keyCode & 0xff, lParam);
      if (!event.ctrlKey && !event.metaKey && PlumvanePage.kKeptKeys.includes(event.key)) {
        event.preventDefault();
      }
      if (!released) PlumvanePage.Gesture();
    },

    // Presses anywhere on the page flap (the letterbox too: on a phone held upright the canvas
    // is a small part of the screen), but not those on the page's own buttons.
    OnPage: function(event) {
      return !(event.target instanceof Element && event.target.closest('button'));
    },

    // Button presses and touches, at canvas pixel coordinates.
    Position: function(clientX, clientY) {
      const canvas = PlumvanePage.canvas;
      const box = canvas.getBoundingClientRect();
      const x = Math.floor((clientX - box.left) * canvas.width / Math.max(box.width, 1));
      const y = Math.floor((clientY - box.top) * canvas.height / Math.max(box.height, 1));
      return (x & 0xffff) | ((y & 0xffff) << 16);
    },

    OnMouseDown: function(event) {
      if (!PlumvanePage.OnPage(event)) return;
      const messages = [0x0201, 0x0207, 0x0204];  // left, middle, right
      if (event.button > 2) return;
      const held = event.buttons;
      const keys = (held & 1 ? 0x0001 : 0) | (held & 2 ? 0x0002 : 0) | (held & 4 ? 0x0010 : 0);
      PlumvanePage.Post(
          messages[event.button], keys, PlumvanePage.Position(event.clientX, event.clientY));
      PlumvanePage.Gesture();
    },

    // Each finger put down is a left press. The browser would follow a tap with mouse events
    // of its own (a second flap) and scroll or zoom on the page: neither happens.
    OnTouchStart: function(event) {
      if (!PlumvanePage.OnPage(event)) return;
      event.preventDefault();
      for (const touch of event.changedTouches) {
        PlumvanePage.Post(0x0201, 0x0001, PlumvanePage.Position(touch.clientX, touch.clientY));
      }
      PlumvanePage.Gesture();
    },

    Gesture: function() {
      PlumvaneShell.Playing();
      if (PlumvanePage.midi !== null) PlumvanePage.midi.Start();
    },

    // A standard gamepad's buttons: each press is a key press (the space bar's code), each
    // release a key release. The Gamepad API has no events for buttons: it is read each frame.
    PollGamepads: function() {
      if (!navigator.getGamepads) return;
      if (PlumvanePage.gamepads === null) PlumvanePage.gamepads = new Map();
      for (const pad of navigator.getGamepads()) {
        if (!pad) continue;
        const before = PlumvanePage.gamepads.get(pad.index) || [];
        const now = pad.buttons.map((button) => button.pressed);
        now.forEach((pressed, i) => {
          if (pressed === Boolean(before[i])) return;
          PlumvanePage.Post(pressed ? 0x0100 : 0x0101, 0x20, pressed ? 1 : 0xc0000001 | 0);
          if (pressed) PlumvanePage.Gesture();
        });
        PlumvanePage.gamepads.set(pad.index, now);
      }
    },

    // A lost WebGL context (phones drop those of background tabs) is given back by the browser
    // when it can; the subset then rebuilds what it had made from what it kept.
    WatchContext: function(canvas) {
      canvas.addEventListener('webglcontextlost', (event) => event.preventDefault());
      canvas.addEventListener('webglcontextrestored', () => {
        if (PlumvanePage.subset !== null) PlumvanePage.subset.Restore();
      });
    },

    // The canvas used for measuring and drawing characters.
    Scratch: function() {
      if (PlumvanePage.scratch === null) {
        const canvas = document.createElement('canvas');
        PlumvanePage.scratch = canvas.getContext('2d', {willReadFrequently: true});
      }
      return PlumvanePage.scratch;
    },

    Css: function(font, pixelsPerEm) {
      // The family as given, then the browser's own sans-serif where it has no such face.
      const family = '"' + font.family.replace(/["\\]/g, '') + '", sans-serif';
      return (font.italic ? 'italic ' : '') + font.weight + ' ' + pixelsPerEm + 'px ' + family;
    },

    Subset: function() {
      return PlumvanePage.current ? PlumvanePage.subset : null;
    },

    // Calls the subset's method with the arguments on the current context; without one the
    // call does nothing and gives 0.
    Gl: function(method, ...args) {
      const subset = PlumvanePage.Subset();
      return subset ? subset[method](...args) : 0;
    },
  },

  plumvane_page_open__deps: ['$PlumvanePage'],
  plumvane_page_open: function() {
    const canvas = document.getElementById('canvas');
    if (canvas === null) return 0;
    PlumvanePage.canvas = canvas;
    // The shell fits the canvas to the screen; each new size is a resized window (WM_SIZE).
    PlumvaneShell.OnResize((width, height) => {
      PlumvanePage.Post(0x0005, 0, (width & 0xffff) | ((height & 0xffff) << 16));
    });
    window.addEventListener('keydown', PlumvanePage.OnKey);
    window.addEventListener('keyup', PlumvanePage.OnKey);
    document.addEventListener('mousedown', PlumvanePage.OnMouseDown);
    document.addEventListener('touchstart', PlumvanePage.OnTouchStart, {passive: false});
    document.addEventListener('contextmenu', (event) => event.preventDefault());
    window.addEventListener('pagehide', () => PlumvanePage.Post(0x0010, 0, 0));
    return 1;
  },

  plumvane_page_client_width__deps: ['$PlumvanePage'],
  plumvane_page_client_width: function() {
    return PlumvanePage.canvas === null ? 0 : PlumvanePage.canvas.width;
  },

  plumvane_page_client_height__deps: ['$PlumvanePage'],
  plumvane_page_client_height: function() {
    return PlumvanePage.canvas === null ? 0 : PlumvanePage.canvas.height;
  },

  plumvane_page_title__deps: ['$PlumvanePage'],
  plumvane_page_title: function(text) {
    document.title = UTF8ToString(text);
  },

  plumvane_page_width: function() {
    return window.innerWidth | 0;
  },

  plumvane_page_height: function() {
    return window.innerHeight | 0;
  },

  plumvane_page_next_input__deps: ['$PlumvanePage'],
  plumvane_page_next_input: function(message, wParam, lParam) {
    if (PlumvanePage.input.length === 0) PlumvanePage.PollGamepads();
    const next = PlumvanePage.input.shift();
    if (next === undefined) return 0;
    HEAPU32[message >> 2] = next[0];
    HEAPU32[wParam >> 2] = next[1];
    HEAP32[lParam >> 2] = next[2];
    return 1;
  },

  // Where the page has already said why nothing plays, the program's report of it stays out of
  // the page and out of the errors.
  plumvane_page_report: function(text) {
    const message = UTF8ToString(text);
    if (PlumvaneShell.Stopped()) {
      console.debug(message);
      return;
    }
    console.error(message);
    PlumvaneShell.Report(message);
  },

  // The loop's one yield. Waking on an animation frame lets the frame drawn before it be shown
  // and paces the game by the display; a hidden page gets no animation frames, so there a
  // timer wakes it.
  plumvane_sleep__deps: ['$Asyncify'],
  plumvane_sleep: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) {
      const due = performance.now() + milliseconds;
      const check = function() {
        if (performance.now() >= due)
          wakeUp();
        else
          wait();
      };
      const wait = function() {
        if (document.hidden)
          setTimeout(check, Math.max(1, due - performance.now()));
        else
          requestAnimationFrame(check);
      };
      wait();
    });
  },

  plumvane_gl_create__deps: ['$PlumvanePage'],
  plumvane_gl_create: function(reason, size) {
    const fail = function(text) {
      stringToUTF8(text, reason, size);
      return 0;
    };
    if (PlumvanePage.canvas === null) return fail('no canvas');
    const gl = PlumvanePage.canvas.getContext('webgl', PlumvaneGl.kContextAttributes);
    if (gl === null) {
      // WebGL turned off or blocked: the player hears it in the page's words, not the desktop's.
      const line = 'This browser gives the page no WebGL, which Plumvane needs to draw.';
      console.error(line);
      PlumvaneShell.Stop(line);
      return fail('the browser gives the canvas no WebGL context');
    }
    try {
      PlumvanePage.subset = new PlumvaneGl.GlSubset(gl);
    } catch (error) {
      return fail(String(error.message || error));
    }
    PlumvanePage.gl = gl;
    PlumvanePage.WatchContext(PlumvanePage.canvas);
    Module['plumvaneGl'] = PlumvanePage.subset;
    return 1;
  },

  plumvane_gl_current__deps: ['$PlumvanePage'],
  plumvane_gl_current: function(current) {
    PlumvanePage.current = current !== 0 && PlumvanePage.subset !== null;
  },

  plumvane_gl_delete__deps: ['$PlumvanePage'],
  plumvane_gl_delete: function() {
    PlumvanePage.current = false;
    PlumvanePage.subset = null;
  },

  plumvane_font_open__deps: ['$PlumvanePage'],
  plumvane_font_open: function(family, weight, italic, ascent, descent) {
    const font = {family: UTF8ToString(family), weight: weight, italic: italic !== 0, css: ''};
    // The face's own ascent and descent (its line metrics), measured at a large size.
    const context = PlumvanePage.Scratch();
    context.font = PlumvanePage.Css(font, 100);
    const metrics = context.measureText('H');
    HEAPF64[ascent >> 3] = metrics.fontBoundingBoxAscent / 100;
    HEAPF64[descent >> 3] = metrics.fontBoundingBoxDescent / 100;
    PlumvanePage.fonts.push(font);
    return PlumvanePage.fonts.length - 1;
  },

  plumvane_font_size__deps: ['$PlumvanePage'],
  plumvane_font_size: function(font, pixelsPerEm) {
    const entry = PlumvanePage.fonts[font];
    entry.css = PlumvanePage.Css(entry, pixelsPerEm);
  },

  plumvane_font_close__deps: ['$PlumvanePage'],
  plumvane_font_close: function(font) {
    PlumvanePage.fonts[font] = null;
  },

  plumvane_font_advance__deps: ['$PlumvanePage'],
  plumvane_font_advance: function(font, codePoint) {
    const context = PlumvanePage.Scratch();
    context.font = PlumvanePage.fonts[font].css;
    return context.measureText(String.fromCodePoint(codePoint)).width;
  },

  // White text on a transparent canvas: its alpha is the coverage, and the browser keeps to
  // greyscale antialiasing there.
  plumvane_font_coverage__deps: ['$PlumvanePage'],
  plumvane_font_coverage: function(font, codePoint, coverage, width, height, originX, baselineY) {
    if (width <= 0 || height <= 0) return;
    const context = PlumvanePage.Scratch();
    const canvas = context.canvas;
    if (canvas.width < width || canvas.height < height) {
      canvas.width = Math.max(canvas.width, width);
      canvas.height = Math.max(canvas.height, height);
    }
    context.clearRect(0, 0, width, height);
    context.font = PlumvanePage.fonts[font].css;
    context.textBaseline = 'alphabetic';
    context.textAlign = 'left';
    context.fillStyle = '#fff';
    context.fillText(String.fromCodePoint(codePoint), originX, baselineY);
    const pixels = context.getImageData(0, 0, width, height).data;
    for (let i = 0; i < width * height; ++i) HEAPU8[coverage + i] = pixels[i * 4 + 3];
  },

  plumvane_midi_open__deps: ['$PlumvanePage'],
  plumvane_midi_open: function() {
    if (PlumvanePage.midi === null) {
      const midi = new PlumvaneMidi.MidiOut({
        soundfont: Module['soundfont'],
        synth: 'synth.js',
      });
      midi.onFailure = (why) => PlumvaneShell.Report('Plumvane plays without sound: ' + why);
      PlumvanePage.midi = midi;
      Module['plumvaneMidi'] = midi;
      document.addEventListener('visibilitychange', () => midi.SetHidden(document.hidden));
      // Built once the first frame is up, so that neither the first frame nor the first flap
      // waits for it; the first gesture then only resumes the audio.
      requestAnimationFrame(() => requestAnimationFrame(() => {
                              midi.Prepare().then(() => PlumvaneShell.Install());
                            }));
    }
    return 1;
  },

  plumvane_midi_send__deps: ['$PlumvanePage'],
  plumvane_midi_send: function(message) {
    PlumvanePage.midi.Send(message >>> 0);
  },

  plumvane_midi_reset__deps: ['$PlumvanePage'],
  plumvane_midi_reset: function() {
    PlumvanePage.midi.Reset();
  },
});

// ---- OpenGL 1.1: the calls of platform/gl_api.h, on the current context ----------------------

var PlumvaneGlCalls = {
  glViewport: function(x, y, width, height) {
    PlumvanePage.Gl('Viewport', x, y, width, height);
  },
  glClearColor: function(r, g, b, a) {
    PlumvanePage.Gl('ClearColor', r, g, b, a);
  },
  glClear: function(mask) {
    PlumvanePage.Gl('Clear', mask);
  },
  glEnable: function(capability) {
    PlumvanePage.Gl('SetCapability', capability, true);
  },
  glDisable: function(capability) {
    PlumvanePage.Gl('SetCapability', capability, false);
  },
  glBlendFunc: function(source, destination) {
    PlumvanePage.Gl('BlendFunc', source, destination);
  },
  glMatrixMode: function(mode) {
    PlumvanePage.Gl('MatrixMode', mode);
  },
  glLoadMatrixf: function(values) {
    PlumvanePage.Gl('LoadMatrix', HEAPF32.subarray(values >> 2, (values >> 2) + 16));
  },
  glBegin: function(mode) {
    PlumvanePage.Gl('Begin', mode);
  },
  glEnd: function() {
    PlumvanePage.Gl('End');
  },
  glColor4fv: function(values) {
    const i = values >> 2;
    PlumvanePage.Gl('Color4f', HEAPF32[i], HEAPF32[i + 1], HEAPF32[i + 2], HEAPF32[i + 3]);
  },
  glTexCoord2f: function(s, t) {
    PlumvanePage.Gl('TexCoord2f', s, t);
  },
  glVertex2f: function(x, y) {
    PlumvanePage.Gl('Vertex2f', x, y);
  },
  glPixelStorei: function(name, value) {
    PlumvanePage.Gl('PixelStorei', name, value);
  },
  glGenTextures: function(count, names) {
    const made = PlumvanePage.Gl('GenTextures', count) || [];
    made.forEach((name, i) => {
      HEAPU32[(names >> 2) + i] = name;
    });
  },
  glDeleteTextures: function(count, names) {
    if (count <= 0) return;
    PlumvanePage.Gl(
        'DeleteTextures', Array.from(HEAPU32.subarray(names >> 2, (names >> 2) + count)));
  },
  glBindTexture: function(target, name) {
    PlumvanePage.Gl('BindTexture', target, name >>> 0);
  },
  glTexImage2D: function(
      target, level, internalFormat, width, height, border, format, type, pixels) {
    const bytes = pixels !== 0 && width > 0 && height > 0 ?
        HEAPU8.subarray(pixels, pixels + width * height * 4) :
        null;
    PlumvanePage.Gl(
        'TexImage2D', target, level, internalFormat, width, height, border, format, type, bytes);
  },
  glTexParameteri: function(target, name, value) {
    PlumvanePage.Gl('TexParameteri', target, name, value);
  },
  glGetError: function() {
    return PlumvanePage.Gl('GetError');
  },
};
autoAddDeps(PlumvaneGlCalls, '$PlumvanePage');
mergeInto(LibraryManager.library, PlumvaneGlCalls);
