/*
 * Synthesizes a fixed set of named mono sound clips in memory and hands them out by name. Each
 * recipe function builds a Mix, layers tones, filtered noise and ringing partials into it at
 * chosen times, and ends with Finish, which sets the peak and moves the buffer out, so nothing may
 * be mixed in after it. The bank's constructor runs the recipes once and wraps each result in an
 * immutable AudioClip; after that the lookups just search the list. Noise comes from seeds fixed
 * in the recipes, so changing a seed or the order of draws changes the sound.
 */
#include "engine/audio/audio_clip_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr double kRate = AudioClipBank::kFrequency;
constexpr double kTwoPi = 6.283185307179586;
// Below this an envelope is inaudible (-80 dB) and the voice stops.
constexpr double kSilence = 1e-4;

// Deterministic white noise: the bank sounds the same on every run and leaves the game's
// random generator alone.
class Noise {
  public:
    // A zero state would stay zero through every shift and xor, giving a constant -1, so seed 0 is
    // swapped for a nonzero constant.
    explicit Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9e3779b9u) {}
    // Xorshift step: the 32-bit state divided by 2^31 spans 0 to 2, and subtracting 1 centres it
    // on zero.
    float Next() {  // -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }
    float Uniform() { return 0.5f * (Next() + 1.0f); }  // 0..1

  private:
    std::uint32_t state_;
};

// Zero-delay state-variable filter: stable at any cutoff below Nyquist, cheap to sweep.
class Filter {
  public:
    enum Kind { Low, Band, High };
    // k_ is the damping, the inverse of q. The Band output is not normalised, so its gain at the
    // cutoff is about q: a higher q is both narrower and louder.
    Filter(Kind kind, double q) : kind_(kind), k_(1.0 / q) {}
    // Must be called before Process, because the coefficients start at zero. Only the coefficients
    // change here; the integrator state carries on, so a cutoff can be swept mid-sound without a
    // restart.
    void SetCutoff(double hz) {
        // The upper clamp keeps the tangent's argument at or below 0.45 pi, short of the pole at
        // pi/2 where g would blow up.
        const double g = std::tan(kTwoPi * 0.5 * std::clamp(hz, 20.0, kRate * 0.45) / kRate);
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    // Advances the filter by one sample, so each input sample must go through exactly once and in
    // order. One pass yields band (v1) and low (v2); high is what remains of the input after both
    // are taken out.
    double Process(double v0) {
        const double v3 = v0 - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        // The two integrator states are updated by the trapezoidal rule from this sample's
        // outputs, so they must change after v1 and v2 are computed.
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        switch (kind_) {
            case Low:
                return v2;
            case Band:
                return v1;
            case High:
                return v0 - k_ * v1 - v2;
        }
        return v2;
    }

  private:
    Kind kind_;
    double k_;
    double a1_ = 0, a2_ = 0, a3_ = 0;
    double ic1_ = 0, ic2_ = 0;
};

enum class Wave { Sine, Triangle, Saw, Square };

// A parabola-based sine (error about 0.1 %): inaudible, and many times cheaper than std::sin.
double FastSine(double cycles) {          // cycles in [0, 1)
    const double u = 2.0 * cycles - 1.0;  // sin(2πc) = -sin(πu)
    // The parabola matches sine at its zeros and peaks; the next line bends it closer in between.
    // For cycles = 0.25, u = -0.5 and y = -1, the correction is 0, and the result is 1, as for sin
    // 90°.
    double y = 4.0 * u * (1.0 - std::fabs(u));
    y += 0.225 * (y * std::fabs(y) - y);
    return -y;
}

// Takes an unbounded phase and wraps it first, since FastSine needs [0, 1). Each wave stays within
// -1..1; the triangle, for instance, runs from -1 at p = 0 to 1 at p = 0.5.
double Oscillate(Wave w, double phase) {  // phase in cycles
    const double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return FastSine(p);
        case Wave::Triangle:
            return 1.0 - 4.0 * std::fabs(p - 0.5);
        case Wave::Saw:
            return 2.0 * p - 1.0;
        case Wave::Square:
            return p < 0.5 ? 1.0 : -1.0;
    }
    return 0;
}

// Equal temperament with note 69 at 440 Hz and 12 notes to the octave: note 45 is 24 below, so 440
// / 4 = 110 Hz.
double MidiToHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A mono buffer the clip recipes mix into. Looping buffers wrap what runs past the end to
// the start, so tails ring across the seam.
class Mix {
  public:
    // The buffer has at least one sample, which keeps the modulo in Add from dividing by zero.
    Mix(double seconds, bool loop)
        : samples_(static_cast<std::size_t>(std::max(1.0, seconds * kRate)), 0.0f), loop_(loop) {}

    double seconds() const { return static_cast<double>(samples_.size()) / kRate; }

    void Add(long index, double value) {
        const long n = static_cast<long>(samples_.size());
        // The second modulo handles negative indices, as C++ remainders keep the sign: with n =
        // 10, index -3 gives -3, then 7. A one-shot buffer skips this and drops out-of-range
        // samples on the next line.
        if (loop_ && (index < 0 || index >= n)) index = ((index % n) + n) % n;
        if (index < 0 || index >= n) return;
        samples_[static_cast<std::size_t>(index)] += static_cast<float>(value);
    }

    // A tone sweeping exponentially from f0 to f1 over `duration`.
    void Tone(double start, double duration, Wave wave, double f0, double f1, double attack,
              double tau, double gain, double vibratoHz = 0, double vibratoDepth = 0) {
        const long first = static_cast<long>(start * kRate);
        const long count = static_cast<long>(duration * kRate);
        if (count <= 0) return;
        // Per-sample frequency ratio that carries f0 to f1 over count samples. Both frequencies
        // must be nonzero and of the same sign.
        const double sweep = std::pow(f1 / f0, 1.0 / static_cast<double>(count));
        const long attackSamples = static_cast<long>(attack * kRate);
        // The level falls to 1/e every tau seconds. It crosses kSilence after about 9.2 tau, so a
        // tau of 0.02 ends the loop near 0.18 s and duration is merely an upper limit.
        const double decay = std::exp(-1.0 / (tau * kRate));
        double f = f0;
        double phase = 0;
        double level = 1;
        for (long i = 0; i < count; ++i) {
            double env;
            // Linear rise, with the decay starting once it is over. An attack of 0 gives zero
            // attackSamples, so this branch and its division are never reached.
            if (i < attackSamples) {
                env = static_cast<double>(i) / static_cast<double>(attackSamples);
            } else {
                env = level;
                level *= decay;
                if (level < kSilence) break;
            }
            // Vibrato bends a copy of the frequency, so the wobble does not build up in f and
            // disturb the sweep.
            double hz = f;
            if (vibratoDepth > 0) {
                const double cycles = vibratoHz * (i / kRate);
                hz *= 1.0 + vibratoDepth * FastSine(cycles - std::floor(cycles));
            }
            // Phase is accumulated instead of computed as frequency times time; otherwise a
            // changing frequency would make the waveform jump.
            phase += hz / kRate;
            f *= sweep;
            Add(first + i, gain * env * Oscillate(wave, phase));
        }
    }

    // Filtered noise; the cutoff sweeps exponentially from c0 to c1.
    void NoiseBurst(double start, double duration, Filter::Kind kind, double c0, double c1,
                    double q, double attack, double tau, double gain, std::uint32_t seed) {
        Noise noise(seed);
        Filter filter(kind, q);
        const long first = static_cast<long>(start * kRate);
        const long count = static_cast<long>(duration * kRate);
        if (count <= 0) return;
        // Cutoff ratio per 8 samples, matching the update interval below. Both c0 and c1 must be
        // nonzero and of the same sign.
        const double sweep8 = std::pow(c1 / c0, 8.0 / static_cast<double>(count));
        const long attackSamples = static_cast<long>(attack * kRate);
        const double decay = std::exp(-1.0 / (tau * kRate));
        double cutoff = c0;
        double level = 1;
        for (long i = 0; i < count; ++i) {
            // SetCutoff needs a tangent, so the sweep moves in steps of 8 samples rather than on
            // every one.
            if (i % 8 == 0) {
                filter.SetCutoff(cutoff);
                cutoff *= sweep8;
            }
            double env;
            if (i < attackSamples) {
                env = static_cast<double>(i) / static_cast<double>(attackSamples);
            } else {
                env = level;
                level *= decay;
                if (level < kSilence) break;
            }
            // The envelope is applied after the filter, so the filter runs on full-level noise
            // through the attack too.
            Add(first + i, gain * env * filter.Process(noise.Next()));
        }
    }

    // A struck metal or glass body: inharmonic partials, higher ones dying faster.
    void Ring(double start, double duration, std::initializer_list<double> partials, double tau,
              double gain) {
        int k = 0;
        for (double f : partials) {
            // Each partial decays faster and starts quieter than the one before, so the order of
            // the list matters. For the fourth partial (k = 3) with tau 0.15 and gain 1, tau
            // becomes 0.15 / 2.8 = 0.054 and gain 1 / 2.5 = 0.4.
            const double partialTau = tau / (1.0 + 0.6 * k);
            Tone(start, duration, Wave::Sine, f, f * 0.998, 0.0005, partialTau,
                 gain / (1.0 + 0.5 * k));
            ++k;
        }
    }

    // A body thump: a sine dropping in pitch.
    void Thump(double start, double f0, double f1, double tau, double gain) {
        // Lasts six tau, when the level is down to about 0.25 %, or to the end of the buffer if
        // that comes first, so a thump does not wrap round a loop. The pitch drop is spread over
        // that duration, and a start past the end gives a negative duration, which Tone ignores.
        Tone(start, std::min(seconds() - start, tau * 6), Wave::Sine, f0, f1, 0.001, tau, gain);
    }

    // Adds one delayed copy of the buffer to itself. It does not wrap in looping buffers, and a
    // delay longer than the buffer does nothing.
    void Echo(double delay, double gain) {
        const long d = static_cast<long>(delay * kRate);
        // Runs backwards so that sample i - d is still dry when read; going forwards would feed
        // echoes into later echoes.
        for (long i = static_cast<long>(samples_.size()) - 1; i >= d; --i) {
            samples_[static_cast<std::size_t>(i)] +=
                static_cast<float>(gain) * samples_[static_cast<std::size_t>(i - d)];
        }
    }

    // Squashes peaks with tanh, scaled so that an input of 1 stays 1. With drive 2, an input of
    // 0.5 becomes 0.76 / 0.96 = 0.79. The result depends on the level going in, so layer gains
    // also set the amount of distortion. Drive must not be 0.
    void SoftClip(double drive) {
        const double norm = std::tanh(drive);
        for (float& s : samples_) s = static_cast<float>(std::tanh(drive * s) / norm);
    }

    // Scales to the given peak, then fades the last few milliseconds of a one-shot to silence.
    std::vector<float> Finish(double peak) {
        float max = 0;
        for (float s : samples_) max = std::max(max, std::fabs(s));
        // The loudest sample lands on peak whatever the layers added up to, so without SoftClip
        // the gains in a recipe set only the balance between layers. A silent buffer gets scale 0
        // instead of a division by zero.
        const float scale = max > 0 ? static_cast<float>(peak) / max : 0.0f;
        for (float& s : samples_) s *= scale;
        // A one-shot cut off at a nonzero sample would click, so the last 4 ms ramp down to
        // exactly 0 on the final sample. Loops are left alone, as a fade would leave a gap at the
        // seam.
        if (!loop_) {
            const std::size_t fade =
                std::min<std::size_t>(samples_.size(), static_cast<std::size_t>(0.004 * kRate));
            for (std::size_t i = 0; i < fade; ++i) {
                samples_[samples_.size() - 1 - i] *=
                    static_cast<float>(i) / static_cast<float>(fade);
            }
        }
        // The buffer is moved out, so the Mix is spent after this call.
        return std::move(samples_);
    }

  private:
    std::vector<float> samples_;
    bool loop_;
};

// ---- recipes ----

std::vector<float> Gunshot(double length, double crackTau, double crackHz, double bodyHz,
                           double bodyTau, double tailTau, double drive, std::uint32_t seed) {
    // Three layers: a bright crack whose cutoff falls to 500 Hz, a body thump dropping to 35 % of
    // bodyHz (190 to 66.5 Hz for the pistol), and a duller tail 4 ms later. The tail has its own
    // seed, so it is not a filtered copy of the crack's noise.
    Mix m(length, false);
    m.NoiseBurst(0, length, Filter::Low, crackHz, 500, 0.8, 0.0005, crackTau, 1.0, seed);
    m.Thump(0, bodyHz, bodyHz * 0.35, bodyTau, 0.9);
    m.NoiseBurst(0.004, length - 0.004, Filter::Low, 1800, 250, 0.7, 0.002, tailTau, 0.35,
                 seed + 1);
    // Comes before Finish because it works on the raw sum of the layers, where the overlap at the
    // start is loudest and saturates most.
    m.SoftClip(drive);
    return m.Finish(0.9);
}

std::vector<float> RocketShot() {
    Mix m(1.2, false);
    m.Thump(0, 90, 35, 0.09, 1.0);
    // The main layer sweeps upwards after a 60 ms swell; the short low-pass burst below supplies
    // the sharp onset that this swell lacks.
    m.NoiseBurst(0, 1.2, Filter::Band, 350, 2600, 1.4, 0.06, 0.45, 1.6, 71);
    m.NoiseBurst(0, 0.05, Filter::Low, 5000, 900, 0.8, 0.0005, 0.012, 0.7, 72);
    m.SoftClip(1.5);
    return m.Finish(0.9);
}

// Mixes a mechanical click into an existing buffer, so recipes can place several at different
// times: a 20 ms noise tick plus a short two-partial ring at half its gain.
void Click(Mix& m, double at, double pingHz, double gain, std::uint32_t seed) {
    m.NoiseBurst(at, 0.02, Filter::High, 2500, 2500, 0.7, 0.0002, 0.003, gain, seed);
    m.Ring(at, 0.12, {pingHz, pingHz * 1.61}, 0.025, gain * 0.5);
}

std::vector<float> Reload() {
    Mix m(0.8, false);
    Click(m, 0.04, 2300, 0.8, 11);                                                 // magazine out
    m.NoiseBurst(0.12, 0.25, Filter::Band, 900, 1500, 1.0, 0.08, 0.06, 0.15, 12);  // hand
    Click(m, 0.42, 2000, 1.0, 13);                                                 // magazine in
    m.Thump(0.42, 160, 90, 0.02, 0.4);
    Click(m, 0.64, 2900, 0.9, 14);  // slide
    return m.Finish(0.75);
}

std::vector<float> EmptyClick() {
    Mix m(0.12, false);
    Click(m, 0.002, 3300, 1.0, 21);
    return m.Finish(0.6);
}

std::vector<float> WeaponSwitch() {
    Mix m(0.35, false);
    m.NoiseBurst(0, 0.25, Filter::Band, 700, 1800, 0.9, 0.09, 0.05, 0.5, 31);
    Click(m, 0.22, 2500, 0.8, 32);
    return m.Finish(0.6);
}

std::vector<float> WeaponReady() {
    Mix m(0.4, false);
    m.NoiseBurst(0.02, 0.2, Filter::Band, 1200, 3000, 2.0, 0.05, 0.05, 0.6, 41);  // slide back
    Click(m, 0.2, 2700, 1.0, 42);                                                 // and home
    m.Thump(0.2, 180, 110, 0.015, 0.4);
    return m.Finish(0.7);
}

std::vector<float> Whoosh(double length, double c0, double c1, std::uint32_t seed) {
    Mix m(length, false);
    // The swell takes 40 % of the length and the decay follows it: a 0.35 s whoosh peaks at 0.14
    // s, then falls with a tau of about 0.09 s.
    const double peak = length * 0.4;
    m.NoiseBurst(0, length, Filter::Band, c0, c1, 1.8, peak, length * 0.25, 1.0, seed);
    return m.Finish(0.6);
}

// pitch scales the ring partials but not the noise tick, so variants differ in note while keeping
// the same attack. The second ring, with fewer partials, is the weaker bounce.
std::vector<float> Shell(double pitch, std::uint32_t seed) {
    Mix m(0.3, false);
    m.Ring(0.0, 0.3, {4200 * pitch, 6100 * pitch, 7300 * pitch}, 0.05, 1.0);
    m.Ring(0.12, 0.18, {4200 * pitch, 6100 * pitch}, 0.03, 0.45);  // bounce
    m.NoiseBurst(0, 0.01, Filter::High, 4000, 4000, 0.7, 0.0002, 0.002, 0.4, seed);
    return m.Finish(0.5);
}

// One footfall added to a caller's buffer: a thud for the weight and low-passed noise for the
// surface. grit is the starting cutoff, which halves over the burst, so a higher value sounds
// rougher.
void Step(Mix& m, double at, double thudHz, double grit, double gain, std::uint32_t seed) {
    m.Thump(at, thudHz, thudHz * 0.6, 0.03, gain);
    m.NoiseBurst(at, 0.12, Filter::Low, grit, grit * 0.5, 0.7, 0.002, 0.02, gain * 0.8, seed);
}

std::vector<float> Footstep(int variant) {
    Mix m(0.18, false);
    // The variant shifts thud, brightness and seed together: variant 1 gives 107 Hz, 1650 Hz and
    // seed 52.
    Step(m, 0.0, 95 + 12 * variant, 1400 + 250 * variant, 1.0,
         51 + static_cast<std::uint32_t>(variant));
    return m.Finish(0.55);
}

std::vector<float> StepLoop(double length, double thudHz, double grit, double gain, double breath,
                            std::uint32_t seed) {
    Mix m(length, true);
    Step(m, 0.0, thudHz, grit, gain, seed);
    // The second foot lands half a loop later, slightly higher and quieter, so the two steps do
    // not sound identical. The loop length is therefore two steps: 0.6 s means one every 0.3 s.
    Step(m, length / 2, thudHz * 1.08, grit * 1.15, gain * 0.9, seed + 1);
    // Breaths use seed + 2 and seed + 3, after the two taken by the steps, so one call uses up to
    // four consecutive seeds.
    if (breath > 0) {
        m.NoiseBurst(0.05, length * 0.4, Filter::Band, 900, 700, 1.2, 0.08, 0.1, breath, seed + 2);
        m.NoiseBurst(length / 2 + 0.05, length * 0.4, Filter::Band, 800, 650, 1.2, 0.08, 0.1,
                     breath, seed + 3);
    }
    return m.Finish(0.5);
}

std::vector<float> LadderLoop() {
    Mix m(0.9, true);
    m.Ring(0.0, 0.45, {440, 1170, 2020}, 0.08, 0.8);
    m.Thump(0.0, 140, 90, 0.02, 0.5);
    // The second rung falls at half the loop, keeping the spacing even when the clip repeats, with
    // slightly higher partials to tell the two apart.
    m.Ring(0.45, 0.45, {470, 1240, 2110}, 0.08, 0.7);
    m.Thump(0.45, 150, 95, 0.02, 0.45);
    return m.Finish(0.5);
}

std::vector<float> Voice(double length, double f0, double f1, double formant1, double formant2,
                         double breath, std::uint32_t seed) {
    // Source and filter model: a saw with 6 Hz vibrato plus high-passed breath noise is rendered
    // first, then shaped by two resonances standing in for the mouth.
    Mix source(length, false);
    source.Tone(0, length, Wave::Saw, f0, f1, 0.02, length * 0.35, 1.0, 6.0, 0.02);
    source.NoiseBurst(0, length, Filter::High, 1500, 1500, 0.7, 0.01, length * 0.3, breath, seed);
    std::vector<float> raw = source.Finish(1.0);
    // The formants run in parallel on the same input, each with its own state. With q of 4 and 6
    // and the second weighted by 0.6, their gains at the centre are about 4 and 3.6, so they come
    // out nearly equal.
    Filter a(Filter::Band, 4.0), b(Filter::Band, 6.0);
    a.SetCutoff(formant1);
    b.SetCutoff(formant2);
    Mix out(length, false);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        out.Add(static_cast<long>(i), a.Process(raw[i]) + 0.6 * b.Process(raw[i]));
    }
    return out.Finish(0.7);
}

std::vector<float> Land() {
    Mix m(0.3, false);
    m.Thump(0, 75, 40, 0.06, 1.0);
    m.NoiseBurst(0, 0.25, Filter::Low, 1200, 400, 0.7, 0.002, 0.04, 0.7, 61);
    return m.Finish(0.7);
}

std::vector<float> Explosion(double rumbleHz, std::uint32_t seed) {
    Mix m(1.8, false);
    m.NoiseBurst(0, 1.8, Filter::Low, 3200, 120, 0.8, 0.004, 0.45, 1.0, seed);
    m.Thump(0, rumbleHz * 2, rumbleHz, 0.35, 0.9);
    Noise crackle(seed + 1);
    for (int i = 0; i < 40; ++i) {  // debris
        // Multiplying two uniform draws crowds the debris towards the start, and later pieces are
        // quieter. Draws of 0.5 and 0.5 give 0.05 + 0.225 = 0.275 s and a gain of 0.25 * 0.725 =
        // 0.18.
        const double at = 0.05 + 0.9 * crackle.Uniform() * crackle.Uniform();
        m.NoiseBurst(at, 0.02, Filter::Band, 2500, 1800, 2.0, 0.0005, 0.004, 0.25 * (1.0 - at),
                     seed + 2 + static_cast<std::uint32_t>(i));
    }
    m.SoftClip(2.0);
    return m.Finish(0.95);
}

std::vector<float> ImpactConcrete() {
    Mix m(0.25, false);
    m.NoiseBurst(0, 0.2, Filter::Band, 2200, 1200, 1.0, 0.0005, 0.02, 1.0, 81);
    m.Thump(0, 160, 100, 0.015, 0.5);
    Noise grit(82);
    for (int i = 0; i < 6; ++i) {
        m.NoiseBurst(0.01 + 0.1 * grit.Uniform(), 0.01, Filter::High, 3000, 3000, 0.7, 0.0002,
                     0.002, 0.3, 83 + static_cast<std::uint32_t>(i));
    }
    return m.Finish(0.7);
}

std::vector<float> ImpactMetal() {
    Mix m(0.6, false);
    m.Ring(0, 0.6, {1250, 2760, 4330, 5100}, 0.15, 1.0);
    m.NoiseBurst(0, 0.01, Filter::High, 3000, 3000, 0.7, 0.0002, 0.002, 0.6, 91);
    return m.Finish(0.7);
}

std::vector<float> ImpactWood() {
    Mix m(0.3, false);
    m.Tone(0, 0.3, Wave::Sine, 380, 360, 0.0005, 0.04, 1.0);
    m.Tone(0, 0.3, Wave::Sine, 920, 880, 0.0005, 0.025, 0.6);
    m.NoiseBurst(0, 0.05, Filter::Band, 1200, 1000, 1.2, 0.0003, 0.008, 0.7, 101);
    return m.Finish(0.7);
}

std::vector<float> ImpactFlesh() {
    Mix m(0.25, false);
    m.Thump(0, 110, 65, 0.035, 1.0);
    m.NoiseBurst(0, 0.2, Filter::Low, 700, 300, 1.5, 0.004, 0.04, 0.9, 111);
    return m.Finish(0.65);
}

std::vector<float> ImpactGlass() {
    Mix m(0.7, false);
    m.Ring(0, 0.7, {3100, 4700, 6200, 7900}, 0.2, 1.0);
    Noise shards(121);
    for (int i = 0; i < 9; ++i) {
        // Time and pitch are drawn from one generator in separate statements, which fixes their
        // order; swapping them would change every shard.
        const double at = 0.03 + 0.25 * shards.Uniform();
        const double f = 3500 + 4500 * shards.Uniform();
        m.Ring(at, 0.15, {f, f * 1.37}, 0.03, 0.35);
    }
    m.NoiseBurst(0, 0.03, Filter::High, 5000, 5000, 0.7, 0.0002, 0.004, 0.6, 122);
    return m.Finish(0.6);
}

std::vector<float> ImpactWater() {
    Mix m(0.6, false);
    m.NoiseBurst(0, 0.6, Filter::Band, 2600, 500, 1.2, 0.005, 0.12, 1.0, 131);
    Noise bubbles(132);
    for (int i = 0; i < 6; ++i) {
        const double at = 0.05 + 0.35 * bubbles.Uniform();
        const double f = 350 + 500 * bubbles.Uniform();
        // Each bubble is a short tone rising to 2.6 times its starting pitch, between 350 and 850
        // Hz at the start.
        m.Tone(at, 0.06, Wave::Sine, f, f * 2.6, 0.003, 0.02, 0.35);
    }
    return m.Finish(0.6);
}

std::vector<float> DoorMove() {
    Mix m(1.0, true);
    // With a tau of 1e9 the decay factor is practically 1, and zero attack starts at full level.
    // 55 and 110 Hz both fit a whole number of cycles into the 1 s loop, so the tones meet at the
    // seam; other lengths or pitches must keep that.
    m.Tone(0, 1.0, Wave::Saw, 55, 55, 0.0, 1e9, 0.12);  // endless: constant envelope
    m.Tone(0, 1.0, Wave::Sine, 110, 110, 0.0, 1e9, 0.25);
    m.NoiseBurst(0, 1.0, Filter::Low, 350, 350, 0.9, 0.0, 1e9, 0.6, 141);
    for (int i = 0; i < 4; ++i) m.Ring(0.25 * i, 0.25, {820, 1490}, 0.02, 0.12);  // rollers
    return m.Finish(0.45);
}

std::vector<float> DoorAction() {
    Mix m(0.3, false);
    m.Thump(0, 120, 60, 0.05, 1.0);
    m.Ring(0, 0.3, {610, 1330}, 0.05, 0.4);
    m.NoiseBurst(0, 0.05, Filter::Low, 2000, 800, 0.7, 0.0005, 0.01, 0.5, 151);
    return m.Finish(0.7);
}

std::vector<float> UiClick() {
    Mix m(0.06, false);
    m.Tone(0, 0.06, Wave::Sine, 1400, 1300, 0.001, 0.012, 1.0);
    m.Tone(0, 0.06, Wave::Sine, 2800, 2600, 0.0005, 0.006, 0.4);
    return m.Finish(0.45);
}

// Eight seconds at 120 beats per minute: Am F C G, then Am F G E, with bass, a plucked
// arpeggio, a soft pad and light drums. Tails wrap around so the loop has no seam.
std::vector<float> MenuMusic() {
    constexpr double beat = 0.5;
    // Two beats per chord is 1 s, so the eight chords below fill the 8 s buffer exactly. Changing
    // the tempo or the chord count means changing both Mix lengths too.
    constexpr double chordLength = 2 * beat;
    struct Chord {
        int root;
        int notes[3];
    };
    // MIDI notes: a bass root, then the three chord tones shared by the arpeggio and the pad.
    const Chord chords[] = {
        {45, {57, 60, 64}}, {41, {53, 57, 60}}, {48, {55, 60, 64}}, {43, {55, 59, 62}},
        {45, {57, 60, 64}}, {41, {53, 57, 60}}, {43, {55, 59, 62}}, {40, {56, 59, 64}},
    };
    const int patterns[2][4] = {{0, 1, 2, 1}, {2, 1, 0, 2}};
    Mix m(8.0, true);
    for (int c = 0; c < 8; ++c) {
        const Chord& chord = chords[c];
        const double at = c * chordLength;
        for (int b = 0; b < 2; ++b) {  // bass on each beat
            const double hz = MidiToHz(chord.root);
            // Each bass note lasts one and a half beats and so overlaps the next; the last one
            // starts at 7.5 s and runs past 8 s into the start of the loop.
            m.Tone(at + b * beat, beat * 1.5, Wave::Sine, hz, hz, 0.004, 0.35, 0.55);
            m.Tone(at + b * beat, beat, Wave::Triangle, hz * 2, hz * 2, 0.004, 0.12, 0.12);
        }
        for (int e = 0; e < 4; ++e) {  // arpeggio in eighths, an octave up
            // The first four chords use pattern 0 and the last four pattern 1. For c = 0, e = 2
            // the index is 2, so note 64 + 12 = 76, about 659 Hz.
            const int note = chord.notes[patterns[c / 4][e]] + 12;
            const double hz = MidiToHz(note);
            m.Tone(at + e * beat / 2, 0.6, Wave::Triangle, hz, hz, 0.004, 0.16, 0.24);
        }
        for (int n : chord.notes) {  // pad: slowly wavering saws, swelling
            const double hz = MidiToHz(n);
            // The extra 0.3 s lets each pad chord overlap the following one. The vibrato rate
            // depends on the note (0.4 Hz for 57, 0.5 Hz for 64), so the voices do not all waver
            // in step.
            m.Tone(at, chordLength + 0.3, Wave::Saw, hz, hz, 0.25, 0.6, 0.05, 0.4 + 0.1 * (n % 3),
                   0.003);
        }
        // Drums: kick on beats 1 and 3, a soft snare on 2 and 4, hats on the off-beats.
        const double bar = at;
        // A four-beat bar spans two chords, so the even chord places both kicks, the second one
        // falling on the odd chord's first beat. Without the test those kicks would double up.
        if (c % 2 == 0) {
            m.Thump(bar, 110, 45, 0.09, 0.6);
            m.Thump(bar + 2 * beat, 110, 45, 0.09, 0.55);
        }
        m.NoiseBurst(bar + beat, 0.2, Filter::Band, 1800, 1400, 0.9, 0.001, 0.05, 0.35,
                     200 + static_cast<std::uint32_t>(c));
        for (int h = 0; h < 2; ++h) {
            m.NoiseBurst(bar + h * beat + beat / 2, 0.05, Filter::High, 7000, 7000, 0.7, 0.0005,
                         0.012, 0.12, 300 + static_cast<std::uint32_t>(c * 2 + h));
        }
    }
    // Smooth the pad's saw edges a little.
    std::vector<float> raw = m.Finish(1.0);
    // Filtering changes the peak, which is why the result goes through a second Mix and Finish to
    // be set to 0.7. That Mix loops as well, so no fade is applied at the seam.
    Filter soften(Filter::Low, 0.7);
    soften.SetCutoff(5000);
    // Warm the filter on the loop's end so its state at the seam matches the start.
    for (std::size_t i = raw.size() - std::min<std::size_t>(raw.size(), 2048); i < raw.size();
         ++i) {
        soften.Process(raw[i]);
    }
    for (float& s : raw) s = static_cast<float>(soften.Process(s));
    Mix out(8.0, true);
    for (std::size_t i = 0; i < raw.size(); ++i) out.Add(static_cast<long>(i), raw[i]);
    return out.Finish(0.7);
}

}  // namespace

AudioClipBank::AudioClipBank() {
    // Every clip is stored as mono at kFrequency, the rate the recipes render at. The names are
    // the lookup keys, and numbered families must count up from _1 without gaps for Variants to
    // find them.
    auto add = [this](std::string name, std::vector<float> samples) {
        clips_.push_back(
            std::make_shared<const AudioClip>(std::move(name), kFrequency, 1, std::move(samples)));
    };
    add("pistol_shot", Gunshot(0.35, 0.025, 7000, 190, 0.05, 0.09, 2.0, 1));
    add("shotgun_shot", Gunshot(0.7, 0.06, 4500, 110, 0.11, 0.2, 2.6, 2));
    // The finished shot is copied into a new Mix to add an echo 70 ms later at 30 %. The echo can
    // raise the peak, so Finish runs again; whatever would ring past 0.45 s is lost.
    add("rifle_shot", [] {
        std::vector<float> s = Gunshot(0.45, 0.012, 9500, 230, 0.035, 0.07, 3.0, 3);
        Mix m(0.45, false);
        for (std::size_t i = 0; i < s.size(); ++i) m.Add(static_cast<long>(i), s[i]);
        m.Echo(0.07, 0.3);
        return m.Finish(0.9);
    }());
    add("rocket_shot", RocketShot());
    add("reload", Reload());
    add("empty_click", EmptyClick());
    add("weapon_switch", WeaponSwitch());
    add("weapon_ready", WeaponReady());
    add("throw", Whoosh(0.35, 500, 1400, 161));
    add("swing", Whoosh(0.25, 1200, 3200, 162));
    add("shell_1", Shell(1.0, 171));
    add("shell_2", Shell(1.12, 172));
    for (int v = 1; v <= 4; ++v) add("footstep_" + std::to_string(v), Footstep(v));
    add("walk_loop", StepLoop(1.0, 100, 1500, 1.0, 0.0, 181));
    add("run_loop", StepLoop(0.6, 115, 2200, 1.0, 0.25, 185));
    add("crouch_loop", StepLoop(1.4, 85, 900, 0.6, 0.0, 189));
    add("ladder_loop", LadderLoop());
    add("jump", Voice(0.3, 180, 240, 700, 1150, 0.5, 191));
    add("land", Land());
    add("hurt_1", Voice(0.4, 220, 150, 650, 1100, 0.3, 192));
    add("hurt_2", Voice(0.45, 190, 130, 750, 1200, 0.35, 193));
    add("hurt_3", Voice(0.35, 250, 170, 600, 1300, 0.25, 194));
    add("explosion_1", Explosion(45, 201));
    add("explosion_2", Explosion(38, 231));
    add("impact_concrete", ImpactConcrete());
    add("impact_metal", ImpactMetal());
    add("impact_wood", ImpactWood());
    add("impact_flesh", ImpactFlesh());
    add("impact_glass", ImpactGlass());
    add("impact_water", ImpactWater());
    add("door_move", DoorMove());
    add("door_action", DoorAction());
    add("ui_click", UiClick());
    add("menu_music", MenuMusic());
}

const AudioClipBank& AudioClipBank::Shared() {
    // Built on the first call, which therefore bears the cost of rendering every clip. C++
    // guarantees that concurrent first calls construct it once.
    static const AudioClipBank bank;
    return bank;
}

// Linear search by exact name. An unknown name logs an error and returns null, so callers must
// check the result; Has answers the same question without logging.
std::shared_ptr<const AudioClip> AudioClipBank::Clip(std::string_view name) const {
    for (const auto& c : clips_) {
        if (c->name() == name) return c;
    }
    Log::Error("Audio clip bank has no clip named '" + std::string(name) + "'");
    return nullptr;
}

bool AudioClipBank::Has(std::string_view name) const {
    return std::any_of(clips_.begin(), clips_.end(),
                       [&](const auto& c) { return c->name() == name; });
}

std::vector<std::shared_ptr<const AudioClip>> AudioClipBank::Variants(
    std::string_view prefix) const {
    std::vector<std::shared_ptr<const AudioClip>> out;
    // Counts up from 1 and stops at the first missing number, so a gap hides the variants after
    // it. "footstep" yields four clips, while "reload" yields an empty list, without an error,
    // because there is no "reload_1".
    for (int i = 1;; ++i) {
        const std::string name = std::string(prefix) + "_" + std::to_string(i);
        auto it = std::find_if(clips_.begin(), clips_.end(),
                               [&](const auto& c) { return c->name() == name; });
        if (it == clips_.end()) break;
        out.push_back(*it);
    }
    return out;
}

}  // namespace engine
