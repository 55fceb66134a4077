#pragma once
// An independent reader of RIFF WAVE files for the tests: it walks the chunks
// and reports the format and the 16-bit samples it finds.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct WaveFacts {
    QString error; // empty when the file could be read
    std::uint32_t riffSize = 0;
    int formatTag = 0;
    int channels = 0;
    int sampleRate = 0;
    int byteRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;
};

WaveFacts readWave(const QByteArray& file);
