// The game's sounds, made with Web Audio (no files): a move, a capture, a check and the game's
// end. Silent until switched on; the audio starts on the first sound after that.

// Each sound: its tones as [frequency in Hz, start in s, length in s].
const TONES = {
  move: [[520, 0, 0.06]],
  capture: [[330, 0, 0.05], [250, 0.05, 0.08]],
  check: [[660, 0, 0.08], [880, 0.09, 0.1]],
  end: [[523, 0, 0.15], [659, 0.15, 0.15], [784, 0.3, 0.3]],
};

export class Sounds {
  constructor() {
    this.enabled = false;
    this.context = null;
  }

  // Plays a sound by name when sounds are on; does nothing where the browser has no Web Audio.
  play(name) {
    if (!this.enabled || !TONES[name]) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      this.context ??= new Context();
      const now = this.context.currentTime;
      for (const [frequency, start, length] of TONES[name]) {
        const oscillator = this.context.createOscillator();
        const gain = this.context.createGain();
        oscillator.type = 'triangle';
        oscillator.frequency.value = frequency;
        gain.gain.setValueAtTime(0.0001, now + start);
        gain.gain.exponentialRampToValueAtTime(0.25, now + start + 0.01);
        gain.gain.exponentialRampToValueAtTime(0.0001, now + start + length);
        oscillator.connect(gain).connect(this.context.destination);
        oscillator.start(now + start);
        oscillator.stop(now + start + length + 0.02);
      }
      this.played = (this.played || 0) + 1;
    } catch {
      // No sound this time: the game goes on.
    }
  }
}
