/*
 * Mixes a harmonic tone into an existing signal by summing sines and scaling each sum by an
 * envelope.
 */
#pragma once
// Template bodies of synth.h.

#include <cmath>
#include <numbers>

namespace art {

template <typename Envelope>
void addTone(Signal& out, double sampleRate, double start, double length, double frequency,
             const std::vector<double>& harmonics, Envelope envelope) {
    const auto first = static_cast<long>(std::lround(start * sampleRate));
    const auto count = static_cast<long>(std::lround(length * sampleRate));
    for (long i = 0; i < count; ++i) {
        // Time counts from the tone's own start, so a tone beginning before sample 0 enters
        // partway through its envelope.
        const long at = first + i;
        if (at < 0 || at >= static_cast<long>(out.size())) {
            continue;
        }
        const double t = static_cast<double>(i) / sampleRate;
        double value = 0;
        for (std::size_t h = 0; h < harmonics.size(); ++h) {
            // At 8000 Hz, a 1500 Hz tone keeps 1500 and 3000 but drops 4500, which would alias.
            const double f = frequency * static_cast<double>(h + 1);
            if (f < sampleRate / 2) {
                value += harmonics[h] * std::sin(2 * std::numbers::pi * f * t);
            }
        }
        out[static_cast<std::size_t>(at)] += value * envelope(t);
    }
}

} // namespace art
