// The eleven sound effects, each synthesised to the exact sample count its
// file needs. Times are in seconds, frequencies in hertz.
#include "resources/art/art.h"
#include "resources/art/paint_tools.h"
#include "resources/art/synth.h"
#include "resources/art/wave_file.h"
#include "resources/catalogue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace res::art {
namespace {

constexpr double twoPi = 2 * std::numbers::pi;

double timeOf(std::size_t i, double rate) {
    return static_cast<double>(i) / rate;
}

// A crisp click: a sharp noise transient over a short, high ping and a low
// knock, all gone within a few milliseconds.
Signal click(std::size_t n, double rate) {
    Signal out(n);
    Noise noise(11);
    Filter high;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = timeOf(i, rate);
        const double transient =
            high.step(noise.next(), 2600, 0.8, rate).high * pluck(t, 0.0002, 0.0012);
        const double ping = std::sin(twoPi * 2350 * t) * pluck(t, 0.0004, 0.0045);
        const double knock = std::sin(twoPi * 620 * t) * pluck(t, 0.0008, 0.006);
        out[i] = 0.9 * transient + 0.55 * ping + 0.5 * knock;
    }
    // Barely any fade-in: the transient is what makes the click crisp.
    fadeEnds(out, rate, 0.0002, 0.0015);
    return out;
}

// A soft, bright tick for picking a card.
Signal arrow(std::size_t n, double rate) {
    Signal out(n);
    Noise noise(23);
    Filter band;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = timeOf(i, rate);
        const double tone = std::sin(twoPi * 1980 * t) + 0.35 * std::sin(twoPi * 2970 * t + 0.6);
        const double air = band.step(noise.next(), 5200, 1.2, rate).band * pluck(t, 0.0003, 0.0018);
        out[i] = tone * pluck(t, 0.0012, 0.0075) + 0.5 * air;
    }
    fadeEnds(out, rate, 0.003, 0.003);
    return out;
}

// A low double buzz for a wrong pair: two detuned, filtered square waves.
Signal bite(std::size_t n, double rate) {
    Signal out(n);
    Filter low;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = timeOf(i, rate);
        const double a = std::sin(twoPi * 138 * t) >= 0 ? 1.0 : -1.0;
        const double b = std::sin(twoPi * 146.5 * t) >= 0 ? 1.0 : -1.0;
        const double gate = window(t, 0.002, 0.086, 0.008) + window(t, 0.104, 0.19, 0.01);
        out[i] = low.step((a + b) * 0.5 * gate, 1500, 0.9, rate).low;
    }
    fadeEnds(out, rate, 0.002, 0.002);
    return out;
}

// A bell-like note: a few inharmonic partials with a quick attack.
void addBell(Signal& out, double rate, double start, double length, double f, double decay,
             double level) {
    addTone(out, rate, start, length, f, {1.0},
            [=](double t) { return level * pluck(t, 0.002, decay); });
    addTone(out, rate, start, length, f * 2.76, {0.28},
            [=](double t) { return level * pluck(t, 0.001, decay * 0.4); });
    addTone(out, rate, start, length, f * 5.4, {0.1},
            [=](double t) { return level * pluck(t, 0.001, decay * 0.2); });
}

// A short rising two-note chime that greets the player.
Signal anf(std::size_t n, double rate) {
    Signal out(n);
    const double length = timeOf(n, rate);
    addBell(out, rate, 0.0, length, 1318.5, 0.02, 0.8);
    addBell(out, rate, 0.028, length, 1975.5, 0.03, 1.0);
    fadeEnds(out, rate, 0.004, 0.004);
    return out;
}

// A soft note with a few harmonics, swelling in and dying away.
void addSoftNote(Signal& out, double rate, double start, double length, double f, double level) {
    addTone(out, rate, start, length, f, {1.0, 0.32, 0.12, 0.05}, [=](double t) {
        return level * pluck(t, 0.012, length * 0.42) * window(t, 0, length, 0.03);
    });
}

// Farewell on closing: three soft notes falling from G to C.
Signal ende(std::size_t n, double rate) {
    Signal out(n);
    addSoftNote(out, rate, 0.00, 0.26, 783.99, 0.8);
    addSoftNote(out, rate, 0.15, 0.26, 659.25, 0.8);
    addSoftNote(out, rate, 0.30, 0.218, 523.25, 0.95);
    fadeEnds(out, rate, 0.02, 0.02);
    return out;
}

// Farewell to a game: a falling fifth, gently gliding down at its end.
Signal ut(std::size_t n, double rate) {
    Signal out(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = timeOf(i, rate);
        const double f = t < 0.2 ? 880.0 : 587.33 - 40.0 * std::max(0.0, t - 0.32);
        phase += twoPi * f / rate;
        const double voice =
            std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase);
        // Each note dies away before the next begins, so neither ends in a click.
        const double level = t < 0.2 ? pluck(t, 0.01, 0.12) * window(t, 0, 0.2, 0.025)
                                     : 1.1 * pluck(t - 0.2, 0.012, 0.16);
        out[i] = voice * level;
    }
    fadeEnds(out, rate, 0.015, 0.015);
    return out;
}

// A brassy note: harmonics falling off as 1/h, brighter at the attack, with
// a vibrato that sets in gently on notes held longer than a staccato.
void addBrass(Signal& out, double rate, double start, double length, double f, double level) {
    const auto first = static_cast<std::size_t>(std::lround(start * rate));
    const auto count = static_cast<std::size_t>(std::lround(length * rate));
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = timeOf(i, rate);
        const double vibrato =
            0.005 * std::min(1.0, std::max(0.0, t - 0.12) / 0.1) * std::sin(twoPi * 5.5 * t);
        phase += twoPi * f * (1 + vibrato) / rate;
        double value = 0;
        for (int h = 1; h <= 9 && f * h < rate / 2; ++h) {
            const double brightness = 0.55 + 0.45 * std::exp(-t * h / 0.35);
            value += brightness / h * std::sin(h * phase);
        }
        out[first + i] += level * pluck(t, 0.008, 10.0) * window(t, 0.0, length, 0.01) * value;
    }
}

// A short fanfare for the end of a game: C-E-G up to a held C major chord.
Signal f3(std::size_t n, double rate) {
    Signal out(n);
    const double total = timeOf(n, rate);
    addBrass(out, rate, 0.00, 0.10, 523.25, 0.6);
    addBrass(out, rate, 0.10, 0.10, 659.25, 0.6);
    addBrass(out, rate, 0.20, 0.10, 783.99, 0.6);
    const double held = total - 0.30;
    addBrass(out, rate, 0.30, held, 1046.5, 0.6);
    addBrass(out, rate, 0.30, held, 783.99, 0.3);
    addBrass(out, rate, 0.30, held, 659.25, 0.3);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] *= std::min(1.0, (total - timeOf(i, rate)) / 0.2);
    }
    fadeEnds(out, rate, 0.004, 0.004);
    return out;
}

// Band-passed noise whose centre sweeps from `from` over `peak` to `to`,
// under a swelling envelope: the rush of a card flying off.
void addWhoosh(Signal& out, double rate, double start, double length, double from, double peak,
               double to, std::uint32_t seed, double level) {
    Noise noise(seed);
    Filter band;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i, rate) - start;
        if (t < 0 || t > length) {
            continue;
        }
        const double u = t / length;
        const double centre =
            u < 0.45 ? from + (peak - from) * (u / 0.45) : peak + (to - peak) * ((u - 0.45) / 0.55);
        const double swell = std::sin(std::numbers::pi * std::pow(u, 0.7));
        out[i] += level * swell * swell * band.step(noise.next(), centre, 1.4, rate).band;
    }
}

// A king flies out: one whoosh.
Signal los(std::size_t n, double rate) {
    Signal out(n);
    addWhoosh(out, rate, 0.0, timeOf(n, rate), 420, 2400, 700, 31, 1.0);
    fadeEnds(out, rate, 0.01, 0.01);
    return out;
}

// A pair flies out to both sides: two whooshes, the second a little later.
Signal los2(std::size_t n, double rate) {
    Signal out(n);
    const double total = timeOf(n, rate);
    addWhoosh(out, rate, 0.0, total * 0.85, 380, 2200, 650, 41, 1.0);
    addWhoosh(out, rate, total * 0.12, total * 0.88, 520, 3000, 900, 43, 0.8);
    fadeEnds(out, rate, 0.01, 0.01);
    return out;
}

// A card turned onto the waste: a quick swish ending in a soft slap.
Signal zsch(std::size_t n, double rate) {
    Signal out(n);
    const double total = timeOf(n, rate);
    addWhoosh(out, rate, 0.0, total * 0.8, 700, 2900, 1500, 53, 1.0);
    Noise noise(59);
    Filter slap;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = timeOf(i, rate) - total * 0.72;
        out[i] += 0.9 * slap.step(noise.next(), 1100, 0.9, rate).low * pluck(t, 0.001, 0.012);
    }
    fadeEnds(out, rate, 0.006, 0.006);
    return out;
}

// One card flicking past the thumb during a riffle.
Signal flick(double rate, std::uint32_t seed, double brightness) {
    const auto n = static_cast<std::size_t>(0.018 * rate);
    Signal out(n);
    Noise noise(seed);
    Filter band;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = timeOf(i, rate);
        out[i] = band.step(noise.next(), brightness, 1.6, rate).band * pluck(t, 0.0004, 0.003);
    }
    return out;
}

// Adds `part` into the loop at `at`, wrapping around its end, so whatever
// runs past the end continues at the start and the loop has no seam.
void addCircular(Signal& loop, const Signal& part, std::size_t at) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        loop[(at + i) % loop.size()] += part[i];
    }
}

// The cards falling together after a riffle: a dense purr of flicks under a
// swelling rustle, running `length` seconds from `start`.
void addCascade(Signal& loop, double rate, double start, double length, std::uint32_t& seed) {
    for (double t = 0; t < length; t += 0.0032) {
        const double u = t / length;
        const double brightness = 2600 + (hash32(seed + 3) % 900);
        Signal part = flick(rate, seed++, brightness);
        const double level = 0.35 * std::sin(std::numbers::pi * std::pow(u, 0.6));
        for (double& s : part) {
            s *= level;
        }
        addCircular(loop, part, static_cast<std::size_t>(std::lround((start + t) * rate)));
    }
}

// The deck squared on the table: a dull knock.
void addTap(Signal& loop, double rate, double at, std::uint32_t seed) {
    const auto count = static_cast<std::size_t>(0.06 * rate);
    Signal part(count);
    Noise noise(seed);
    Filter low;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = timeOf(i, rate);
        const double thump = std::sin(twoPi * 150 * t) * pluck(t, 0.0015, 0.018);
        part[i] = 0.5 * thump +
                  0.8 * low.step(noise.next(), 700, 0.8, rate).low * pluck(t, 0.0005, 0.008);
    }
    addCircular(loop, part, static_cast<std::size_t>(std::lround(at * rate)));
}

// Shuffling: three rounds of a riffle (flicks speeding up and slowing down),
// the cascade as the halves fall together, and the deck squared with a tap,
// all over a soft paper rustle. Everything is laid on a circle, so what runs
// past the end continues at the start and the loop repeats without a seam.
Signal karten(std::size_t n, double rate) {
    Signal out(n);
    const double total = timeOf(n, rate);
    std::uint32_t seed = 101;
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        const double begin = round * total / rounds;
        const double riffle = total / rounds * 0.58;
        for (double t = 0; t < riffle;) {
            const double u = t / riffle;
            const double jitter = (hash32(seed) % 1000) / 1000.0 * 0.004;
            const double level = 0.45 + 0.55 * std::sin(std::numbers::pi * u);
            const double brightness = 1700 + (hash32(seed + 7) % 1700);
            Signal part = flick(rate, seed++, brightness);
            for (double& s : part) {
                s *= level;
            }
            addCircular(out, part,
                        static_cast<std::size_t>(std::lround((begin + t + jitter) * rate)));
            t += 0.03 - 0.02 * std::sin(std::numbers::pi * u);
        }
        const double cascade = total / rounds * 0.22;
        addCascade(out, rate, begin + riffle + 0.01, cascade, seed);
        addTap(out, rate, begin + riffle + 0.01 + cascade, seed++);
    }
    // The rustle: windowed grains whose hop divides the loop exactly, so
    // their overlap sums to an even level all round, across the seam too.
    const std::size_t grains = std::max<std::size_t>(1, n / static_cast<std::size_t>(0.02 * rate));
    const auto grain = static_cast<std::size_t>(2 * n / grains);
    for (std::size_t k = 0; k < grains; ++k) {
        Signal part(grain);
        Noise noise(seed++);
        Filter band;
        for (std::size_t i = 0; i < grain; ++i) {
            const double w =
                std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(grain));
            part[i] = 0.07 * w * w * band.step(noise.next(), 3200, 0.8, rate).band;
        }
        addCircular(out, part, k * n / grains);
    }
    return out;
}

struct Recipe {
    std::string_view name;
    Signal (*make)(std::size_t, double);
    double peak;
    std::string_view description;
};

constexpr Recipe recipes[] = {
    {"anf", anf, 0.7, "Vorlo (13): greeting chime"},
    {"arrow", arrow, 0.5, "Vorlo (13): card picked"},
    {"bite", bite, 0.6, "Vorlo (13): wrong pair buzz"},
    {"click", click, 0.75, "Vorlo (13): button click"},
    {"ende", ende, 0.7, "Vorlo (13): farewell, program closes"},
    {"f3", f3, 0.7, "Vorlo (13): fanfare, game over"},
    {"karten", karten, 0.8, "Vorlo (13): shuffling loop"},
    {"los", los, 0.7, "Vorlo (13): king removed"},
    {"los2", los2, 0.7, "Vorlo (13): pair removed"},
    {"ut", ut, 0.65, "Vorlo (13): farewell to a game"},
    {"zsch", zsch, 0.65, "Vorlo (13): card turned"},
};

} // namespace

QByteArray synthesiseWave(std::string_view name) {
    const auto entry = std::find_if(res::soundTable.begin(), res::soundTable.end(),
                                    [name](const res::SoundEntry& e) { return e.name == name; });
    const auto recipe = std::find_if(std::begin(recipes), std::end(recipes),
                                     [name](const Recipe& r) { return r.name == name; });
    if (entry == res::soundTable.end() || recipe == std::end(recipes)) {
        return {};
    }
    const auto n = static_cast<std::size_t>(sampleCount(*entry));
    const Signal signal = recipe->make(n, entry->sampleRate);
    return waveFile(quantise(signal, recipe->peak), entry->sampleRate, entry->byteSize,
                    recipe->description);
}

} // namespace res::art
