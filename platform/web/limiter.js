// The page's output limiter: the Linux layer's look-ahead peak limiter (platform/linux/synth.cpp),
// the same algorithm in single precision, so that whatever the synthesiser gives (a tab that wakes
// after a minute sends that minute of song at once) no sample reaches full scale, and below the
// limit the sound is left alone. It delays the sound by kLookahead frames.
//
// Runs as an AudioWorklet processor named 'plumvane-limiter' (stereo in, stereo out) between the
// synthesiser and the speakers, and in Node for the mix measurement.
var PlumvaneLimiter = (function() {
  'use strict';

  const f = Math.fround;
  const kLimit = f(0.89);  // -1 dBFS
  const kLookahead = 64;   // 1.5 ms at 44.1 kHz
  const kSlots = kLookahead + 1;

  class Limiter {
    constructor(sampleRate) {
      this.release = f(1 - Math.exp(-1 / (0.05 * sampleRate)));
      this.gain = 1;
      this.lowest = 1;
      this.head = 0;                                   // the slot the next frame goes into
      this.wanted = new Float32Array(kSlots).fill(1);  // the gain each held frame needs
      this.held = new Float32Array(2 * kSlots);
    }

    // Limits one stereo frame in place through left[i], right[i].
    Frame(left, right, i) {
      const peak = Math.max(Math.abs(left[i]), Math.abs(right[i]));
      this.wanted[this.head] = peak > kLimit ? f(kLimit / peak) : 1;
      this.held[2 * this.head] = left[i];
      this.held[2 * this.head + 1] = right[i];

      // The gain moves towards each coming frame's need in a straight line that reaches it by
      // the time that frame goes out: no step in the gain, and no frame above the limit.
      const gain = this.gain;
      let next = f(gain + f(f(1 - gain) * this.release));
      for (let k = 0; k < kSlots; ++k) {
        const need = this.wanted[(this.head + 1 + k) % kSlots];
        next = Math.min(next, f(gain + f(f(need - gain) / (k + 1))));
      }
      this.gain = next;
      this.lowest = Math.min(this.lowest, next);

      const oldest = (this.head + 1) % kSlots;
      left[i] = f(this.held[2 * oldest] * next);
      right[i] = f(this.held[2 * oldest + 1] * next);
      this.head = oldest;
    }

    // Limits whole channels in place.
    Process(left, right) {
      for (let i = 0; i < left.length; ++i) this.Frame(left, right, i);
    }

    // The lowest gain applied since the last call, 1 when the limiter never acted.
    TakeLowestGain() {
      const lowest = this.lowest;
      this.lowest = 1;
      return lowest;
    }
  }

  if (typeof registerProcessor === 'function') {
    registerProcessor('plumvane-limiter', class extends AudioWorkletProcessor {
      constructor() {
        super();
        this.limiter = new Limiter(sampleRate);
      }

      process(inputs, outputs) {
        const input = inputs[0], output = outputs[0];
        const left = output[0], right = output[1] || output[0];
        // No input connected (yet) is silence, held frames still to come out.
        left.set(input.length > 0 ? input[0] : new Float32Array(left.length));
        if (right !== left) right.set(input.length > 1 ? input[1] : left);
        this.limiter.Process(left, right);
        return true;
      }
    });
  }

  return {Limiter, kLimit, kLookahead};
})();

if (typeof module === 'object' && module.exports) module.exports = PlumvaneLimiter;
