#pragma once
// Building blocks of the sound synthesis: a deterministic noise source, a
// state-variable filter, envelopes and simple tones. Signals are doubles in
// about [-1, 1], one per sample.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace res::art {

using Signal = std::vector<double>;

// White noise in [-1, 1] from a counter hash: the same seed, the same noise.
class Noise {
public:
    explicit Noise(std::uint32_t seed)
        : m_seed(seed) {}
    double next();

private:
    std::uint32_t m_seed = 0;
    std::uint32_t m_count = 0;
};

// Trapezoidal state-variable filter: stable at any cutoff below Nyquist, so
// cutoffs may sweep freely from sample to sample.
class Filter {
public:
    struct Out {
        double low = 0;
        double band = 0;
        double high = 0;
    };
    Out step(double in, double cutoffHz, double q, double sampleRate);

private:
    double m_ic1 = 0;
    double m_ic2 = 0;
};

// Rises linearly over `attack` seconds, then falls exponentially with time
// constant `decay`.
double pluck(double t, double attack, double decay);

// A smooth window over [start, end]: 0 outside, 1 in the middle part, with
// raised-cosine edges of `edge` seconds.
double window(double t, double start, double end, double edge);

// Adds a tone of `frequency` with the given harmonic amplitudes, shaped by
// `envelope` (called with the time since `start`), into `out`. Harmonics
// at or above the Nyquist frequency are left out.
template <typename Envelope>
void addTone(Signal& out, double sampleRate, double start, double length, double frequency,
             const std::vector<double>& harmonics, Envelope envelope) {
    const auto first = static_cast<long>(std::lround(start * sampleRate));
    const auto count = static_cast<long>(std::lround(length * sampleRate));
    for (long i = 0; i < count; ++i) {
        const long at = first + i;
        if (at < 0 || at >= static_cast<long>(out.size())) {
            continue;
        }
        const double t = static_cast<double>(i) / sampleRate;
        double value = 0;
        for (std::size_t h = 0; h < harmonics.size(); ++h) {
            const double f = frequency * static_cast<double>(h + 1);
            if (f < sampleRate / 2) {
                value += harmonics[h] * std::sin(2 * std::numbers::pi * f * t);
            }
        }
        out[static_cast<std::size_t>(at)] += value * envelope(t);
    }
}

// Scales to a peak of `peak` (of full scale) and rounds to 16-bit samples.
std::vector<std::int16_t> quantise(const Signal& signal, double peak);

// Fades in over the first `fadeIn` and out over the last `fadeOut` seconds,
// so a sound starts and ends without a click.
void fadeEnds(Signal& signal, double sampleRate, double fadeIn, double fadeOut);

} // namespace res::art
