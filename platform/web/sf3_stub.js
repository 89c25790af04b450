// Stands in for spessasynth_core's Ogg Vorbis decoder in the page's bundle: the page's soundfont
// is SF2, and the decoder would more than double what the page fetches before sound. A
// compressed (SF3) soundfont is refused when it is loaded (synth_worklet.js), so this is never
// asked to decode.
export const StbVorbis = {
  ready: Promise.resolve(),
  decode() {
    throw new Error('this synthesiser does not decode compressed (SF3) samples');
  },
};
