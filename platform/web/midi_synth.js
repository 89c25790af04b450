// The page's General MIDI output: short messages in winmm's packing, played by a FluidSynth
// synthesiser in an AudioWorklet (js-synthesizer) with the soundfont served beside the page.
//
// The synthesiser is built in the background once the page's first frame is up (Prepare): the
// audio context, the worklet modules, the soundfont. Browsers start audio only from a user
// gesture, so the context waits suspended, and each gesture only resumes it (Start). Until the
// synthesiser is ready the game plays silent: notes are dropped, but what a channel is set to
// (bank, program, controllers, pitch bend, channel pressure) is kept and handed to the
// synthesiser once it runs, so the song sounds with its own instruments from the first note.
// The output goes through the Linux layer's limiter (limiter.js) to the speakers, with the Linux
// layer's gain, effects and voices (kSettings). Files that fail to load leave the game silent
// with one report (onFailure); the next visit tries again. A hidden page is silent (SetHidden).
// Handled: note-off, note-on (velocity 0 as note-off), key pressure, controller, program change,
// channel pressure, pitch bend. Ignored: running status, system messages.
//
// Runs in the page (loaded before the program, as PlumvaneMidi) and in Node for the tests.
var PlumvaneMidi = (function() {
  'use strict';

  // As the Linux layer sets its synthesiser (platform/linux/synth.cpp): the song is written
  // quiet so the effect notes stand out, and the gain brings the whole back up; no reverb or
  // chorus; the voices the game needs at most, with headroom.
  const kSettings = {initialGain: 2.0, reverbActive: false, chorusActive: false, polyphony: 64};
  const kBankSelect = [0, 32];
  const kResetAllControllers = 121;

  function ChannelState() {
    return {program: null, controllers: new Map(), bend: null, pressure: null};
  }

  class MidiOut {
    // files: {soundfont, library, fluidsynth, worklet, limiter} as URLs beside the page.
    constructor(files) {
      this.files = files;
      this.synth = null;  // set once the synthesiser can take messages
      this.starting = null;
      this.failure = null;
      this.onFailure = null;  // called with the reason, once
      this.channels = Array.from({length: 16}, ChannelState);
      this.context = null;
      this.analyser = null;
    }

    // Sends to the synthesiser when it runs; before that keeps the channel's settings.
    Send(message) {
      const status = message & 0xff;
      const data1 = (message >> 8) & 0x7f;
      const data2 = (message >> 16) & 0x7f;
      if (status < 0x80 || status >= 0xf0) return;
      const channel = status & 0x0f;
      const kind = status & 0xf0;
      if (this.synth !== null) {
        Forward(this.synth, kind, channel, data1, data2);
        return;
      }
      const state = this.channels[channel];
      switch (kind) {
        case 0xb0:
          if (data1 === kResetAllControllers) {
            state.controllers.clear();
            state.bend = null;
            state.pressure = null;
          } else if (data1 < 120) {
            // Re-inserted so that the replay keeps the order of the last writes.
            state.controllers.delete(data1);
            state.controllers.set(data1, data2);
          }
          break;
        case 0xc0:
          state.program = data1;
          break;
        case 0xd0:
          state.pressure = data1;
          break;
        case 0xe0:
          state.bend = data1 | (data2 << 7);
          break;
        default:
          break;  // notes: nothing sounds yet
      }
    }

    // Every note off on every channel.
    Reset() {
      if (this.synth !== null) this.synth.midiAllNotesOff();
    }

    // The channels' kept settings as the messages that recreate them, bank before program.
    Replay(synth) {
      this.channels.forEach((state, channel) => {
        for (const controller of kBankSelect) {
          if (state.controllers.has(controller)) {
            synth.midiControl(channel, controller, state.controllers.get(controller));
          }
        }
        if (state.program !== null) synth.midiProgramChange(channel, state.program);
        state.controllers.forEach((value, controller) => {
          if (!kBankSelect.includes(controller)) synth.midiControl(channel, controller, value);
        });
        if (state.bend !== null) synth.midiPitchBend(channel, state.bend);
        if (state.pressure !== null) synth.midiChannelPressure(channel, state.pressure);
      });
      this.channels = Array.from({length: 16}, ChannelState);
    }

    // Builds the synthesiser, once, in the background. Resolves when it runs, or with the
    // failure kept (the game stays silent).
    Prepare() {
      if (this.starting === null) {
        this.starting = this.Build().catch((error) => {
          this.failure = String(error && error.message ? error.message : error);
          if (this.onFailure !== null)
            this.onFailure(this.failure);
          else
            console.warn('Plumvane plays without sound: ' + this.failure);
        });
      }
      return this.starting;
    }

    // Called from each user gesture: resumes the audio. The synthesiser is normally being
    // built already; should the gesture come first, it starts that too.
    Start() {
      if (this.context !== null && this.context.state === 'suspended') {
        this.context.resume().catch(() => {});
      }
      return this.Prepare();
    }

    // A hidden page gets a frame a second at most, which would play the song in bursts: it is
    // silent until shown again, and then starts with no note left hanging.
    SetHidden(hidden) {
      if (this.context === null) return;
      if (hidden) {
        this.context.suspend().catch(() => {});
      } else {
        this.Reset();
        this.context.resume().catch(() => {});
      }
    }

    // A file beside the page, or a failure naming it.
    async Fetch(url) {
      let response;
      try {
        response = await fetch(url);
      } catch (error) {
        throw new Error(`${url} could not be fetched (offline?)`);
      }
      if (!response.ok) throw new Error(`${url} did not load (HTTP ${response.status})`);
      return response;
    }

    // The synthesiser's main-thread half, a script of its own: the page loads it only now.
    async Library() {
      if (globalThis.JSSynth !== undefined) return;
      const text = await (await this.Fetch(this.files.library)).text();
      const script = document.createElement('script');
      script.textContent = text;
      document.head.appendChild(script);
      if (globalThis.JSSynth === undefined) throw new Error(`${this.files.library} did not run`);
    }

    // A worklet module, fetched first so that a missing file is named as such.
    async Module(context, url) {
      const text = await (await this.Fetch(url)).text();
      const blob = URL.createObjectURL(new Blob([text], {type: 'text/javascript'}));
      try {
        await context.audioWorklet.addModule(blob);
      } finally {
        URL.revokeObjectURL(blob);
      }
    }

    async Build() {
      const AudioContextClass = globalThis.AudioContext || globalThis.webkitAudioContext;
      if (AudioContextClass === undefined) throw new Error('this browser has no Web Audio');
      const context = new AudioContextClass();
      this.context = context;
      if (context.audioWorklet === undefined) {
        throw new Error('this browser has no AudioWorklet (or the page is not served securely)');
      }
      const soundfont = this.Fetch(this.files.soundfont).then((response) => response.arrayBuffer());
      soundfont.catch(() => {});  // reported where it is awaited
      await this.Library();
      await this.Module(context, this.files.fluidsynth);
      await this.Module(context, this.files.worklet);
      await this.Module(context, this.files.limiter);
      const synth = new globalThis.JSSynth.AudioWorkletNodeSynthesizer();
      synth.init(context.sampleRate);
      const node = synth.createAudioNode(context, kSettings);
      const limiter = new AudioWorkletNode(context, 'plumvane-limiter', {
        numberOfInputs: 1,
        numberOfOutputs: 1,
        outputChannelCount: [2],
      });
      // The analyser only watches what reaches the speakers: the tests read the level from it.
      this.analyser = context.createAnalyser();
      this.analyser.fftSize = 2048;
      node.connect(limiter);
      limiter.connect(this.analyser);
      this.analyser.connect(context.destination);
      await synth.loadSFont(await soundfont);
      this.Replay(synth);
      this.synth = synth;
    }

    // The largest sample magnitude in the analyser's last window; 0 before audio runs.
    Level() {
      if (this.analyser === null) return 0;
      const samples = new Float32Array(this.analyser.fftSize);
      this.analyser.getFloatTimeDomainData(samples);
      let peak = 0;
      for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
      return peak;
    }
  }

  function Forward(synth, kind, channel, data1, data2) {
    switch (kind) {
      case 0x80:
        return synth.midiNoteOff(channel, data1);
      case 0x90:
        return data2 === 0 ? synth.midiNoteOff(channel, data1) :
                             synth.midiNoteOn(channel, data1, data2);
      case 0xa0:
        return synth.midiKeyPressure(channel, data1, data2);
      case 0xb0:
        return synth.midiControl(channel, data1, data2);
      case 0xc0:
        return synth.midiProgramChange(channel, data1);
      case 0xd0:
        return synth.midiChannelPressure(channel, data1);
      case 0xe0:
        return synth.midiPitchBend(channel, data1 | (data2 << 7));
      default:
        return undefined;
    }
  }

  return {MidiOut, Forward, kSettings};
})();

if (typeof module === 'object' && module.exports) module.exports = PlumvaneMidi;
