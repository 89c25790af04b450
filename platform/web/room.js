// The page's small room: the Linux layer's room (Room in platform/linux/synth.cpp), the same
// network and constants in single precision, so that both add the same reverberation to the
// synthesiser's stereo mix before the limiter. Four damped feedback combs in parallel on the mono
// sum, then two all-passes for each side with their own lengths, so that the reflections differ
// left and right.
//
// A plain class with no imports: an AudioWorklet processor can hold one, and Node runs it for the
// measurements.
var PlumvaneRoom = (function() {
  'use strict';

  const f = Math.fround;
  // For 44.1 kHz; the lengths scale with the rate. Change them together with synth.cpp's.
  const kCombLengths = [1116, 1188, 1277, 1356];
  const kPassLengths = [[556, 441], [579, 464]];
  const kRoomInput = f(0.5);  // the mono sum's share of each side
  const kFeedback = f(0.72);  // a small room: about 0.6 s to fall 60 dB
  const kDamp = f(0.4);       // how much each reflection loses of its highs
  const kKeep = f(1 - kDamp);
  const kPass = f(0.5);
  const kWet = f(0.028);
  // Added and taken away again, so that a dying comb's state becomes 0 instead of a denormal.
  const kTiny = f(1e-18);

  const Scaled = (length, sampleRate) => Math.max(1, Math.round(length * sampleRate / 44100));

  class Line {
    constructor(length) {
      this.buffer = new Float32Array(length);
      this.at = 0;
    }
  }

  class Room {
    constructor(sampleRate) {
      this.combs = kCombLengths.map((length) => new Line(Scaled(length, sampleRate)));
      this.stored = new Float32Array(kCombLengths.length);  // each comb's damping filter
      this.passes =
          kPassLengths.map((side) => side.map((length) => new Line(Scaled(length, sampleRate))));
    }

    // Adds the room to one stereo frame in place through left[i], right[i].
    Frame(left, right, i) {
      const input = f(f(left[i] + right[i]) * kRoomInput);
      let sum = 0;
      for (let c = 0; c < this.combs.length; ++c) {
        const line = this.combs[c];
        const out = line.buffer[line.at];
        this.stored[c] = f(f(f(f(out * kKeep) + f(this.stored[c] * kDamp)) + kTiny) - kTiny);
        line.buffer[line.at] = f(input + f(this.stored[c] * kFeedback));
        if (++line.at === line.buffer.length) line.at = 0;
        sum = f(sum + out);
      }
      const sides = [left, right];
      for (let side = 0; side < 2; ++side) {
        let x = sum;
        for (const line of this.passes[side]) {
          const held = line.buffer[line.at];
          line.buffer[line.at] = f(x + f(held * kPass));
          if (++line.at === line.buffer.length) line.at = 0;
          x = f(held - x);
        }
        sides[side][i] = f(sides[side][i] + f(x * kWet));
      }
    }

    // Adds the room to whole channels in place.
    Process(left, right) {
      for (let i = 0; i < left.length; ++i) this.Frame(left, right, i);
    }
  }

  return {Room};
})();

if (typeof module === 'object' && module.exports) module.exports = PlumvaneRoom;
