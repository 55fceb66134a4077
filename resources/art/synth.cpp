/*
 * Makes and shapes sound as doubles, then turns it into 16-bit samples. Noise and Filter carry
 * state from call to call, so each is stepped once per sample in time order, while pluck and
 * window depend on their arguments alone. fadeEnds changes a signal in place and quantise measures
 * the peak of what it is given, so fades belong before it.
 */
#include "resources/art/synth.h"

#include "resources/art/paint_tools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace res::art {

double Noise::next() {
    const std::uint32_t h = hash32(m_seed * 0x9e3779b9U + hash32(m_count++));
    // The divisor is half of 4294967295, so a hash of 0 gives -1 and the largest hash gives 1.
    return static_cast<double>(h) / 2147483647.5 - 1.0;
}

Filter::Out Filter::step(double in, double cutoffHz, double q, double sampleRate) {
    // The tangent below grows without bound at half the sample rate; at 44100 Hz the cutoff is
    // held to 21609.
    const double nyquistSafe = std::min(cutoffHz, sampleRate * 0.49);
    const double g = std::tan(std::numbers::pi * nyquistSafe / sampleRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = in - m_ic2;
    const double v1 = a1 * m_ic1 + a2 * v3;
    const double v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
    // Both outputs are computed from the old state, so the state may change only here.
    m_ic1 = 2 * v1 - m_ic1;
    m_ic2 = 2 * v2 - m_ic2;
    return {v2, v1, in - k * v1 - v2};
}

double pluck(double t, double attack, double decay) {
    if (t < 0) {
        return 0;
    }
    if (t < attack) {
        return t / attack;
    }
    return std::exp(-(t - attack) / decay);
}

double window(double t, double start, double end, double edge) {
    if (t <= start || t >= end) {
        return 0;
    }
    const double in = std::min(1.0, (t - start) / edge);
    const double out = std::min(1.0, (end - t) / edge);
    // If the edges overlap, the window peaks below 1.
    const double w = std::min(in, out);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * w);
}

std::vector<std::int16_t> quantise(const Signal& signal, double peak) {
    // The tiny floor keeps the division defined for an empty or silent signal.
    double highest = 1e-12;
    for (const double s : signal) {
        highest = std::max(highest, std::abs(s));
    }
    const double scale = peak * 32767.0 / highest;
    std::vector<std::int16_t> out(signal.size());
    std::transform(signal.begin(), signal.end(), out.begin(), [scale](double s) {
        return static_cast<std::int16_t>(std::clamp(std::lround(s * scale), -32767L, 32767L));
    });
    return out;
}

void fadeEnds(Signal& signal, double sampleRate, double fadeIn, double fadeOut) {
    const auto ramp = [&signal](std::size_t count, bool atStart) {
        // Halving keeps the two ramps from overlapping in a short signal.
        count = std::min(count, signal.size() / 2);
        for (std::size_t i = 0; i < count; ++i) {
            const double g = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) /
                                                  static_cast<double>(count));
            signal[atStart ? i : signal.size() - 1 - i] *= g;
        }
    };
    ramp(static_cast<std::size_t>(fadeIn * sampleRate), true);
    ramp(static_cast<std::size_t>(fadeOut * sampleRate), false);
}

} // namespace res::art
