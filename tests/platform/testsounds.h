#pragma once
// The sounds the end-to-end tests play: the game's own when the resources
// are linked in, otherwise stand-ins with the same names, rates and lengths.

#include "tests/support/wavefiles.h"

#include <QString>
#include <QStringView>

#ifdef VORLO_HAVE_WAVES
#include "resources/resources.h"
#endif

#include <cmath>

namespace testsounds {

inline QByteArray standIn(QStringView name) {
    struct StandInSound {
        const char16_t* name;
        int rate;
        int ms;
        double hz;
    };
    static constexpr StandInSound standIns[] = {{u"arrow", 44100, 39, 1800},
                                                {u"click", 11025, 32, 900},
                                                {u"ende", 22050, 518, 330},
                                                {u"karten", 16000, 2752, 0},
                                                {u"los2", 11025, 612, 520}};
    for (const StandInSound& s : standIns) {
        if (name != QStringView(s.name)) {
            continue;
        }
        if (s.hz > 0) {
            return testwave::wave(s.rate, 1, 16,
                                  testwave::pcm16(testwave::tone(s.rate, s.ms, s.hz)));
        }
        // A riffle of card noise: bursts over a quiet bed, no two loops alike
        // within the clip, so a shifted or broken loop shows.
        std::vector<int16_t> samples(size_t(s.rate) * size_t(s.ms) / 1000);
        uint32_t noise = 12345;
        for (size_t i = 0; i < samples.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = double(i) / s.rate;
            const double burst = 0.25 + 0.75 * std::pow(std::sin(M_PI * t * 11.0), 2);
            const int v = int((int(noise >> 16) - 32768) * 0.3 * burst);
            samples[i] = int16_t(v == 0 ? 1 : v);
        }
        return testwave::wave(s.rate, 1, 16, testwave::pcm16(samples));
    }
    return {};
}

inline QByteArray wave(QStringView name) {
#ifdef VORLO_HAVE_WAVES
    return res::wave(name);
#else
    return standIn(name);
#endif
}

} // namespace testsounds
