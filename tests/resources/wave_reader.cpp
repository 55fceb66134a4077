/*
 * Turns the bytes of a WAVE file into a WaveFacts that tests can check. readWave tests the 12-byte
 * header, walks from chunk to chunk collecting format fields and samples, and at the end requires
 * that the walk stopped exactly at the last byte with both chunks seen. On failure, error is set
 * and the other fields keep what was read so far, so callers look at error first.
 */
#include "tests/resources/wave_reader.h"

#include <QtEndian>

namespace {

// The caller makes sure that four bytes are there.
std::uint32_t u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

int u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

} // namespace

WaveFacts readWave(const QByteArray& file) {
    WaveFacts facts;
    if (file.size() < 12 || file.left(4) != "RIFF" || file.mid(8, 4) != "WAVE") {
        facts.error = QStringLiteral("not a RIFF WAVE file");
        return facts;
    }
    facts.riffSize = u32(file, 4);
    bool haveFormat = false;
    bool haveData = false;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const std::uint32_t size = u32(file, at + 4);
        if (at + 8 + static_cast<qsizetype>(size) > file.size()) {
            facts.error = QStringLiteral("chunk %1 runs past the end").arg(QString::fromLatin1(id));
            return facts;
        }
        if (id == "fmt " && size >= 16) {
            facts.formatTag = u16(file, at + 8);
            facts.channels = u16(file, at + 10);
            facts.sampleRate = static_cast<int>(u32(file, at + 12));
            facts.byteRate = static_cast<int>(u32(file, at + 16));
            facts.blockAlign = u16(file, at + 20);
            facts.bitsPerSample = u16(file, at + 22);
            haveFormat = true;
        } else if (id == "data") {
            // Stops before an odd last byte, which is only half a sample.
            for (std::uint32_t i = 0; i + 1 < size; i += 2) {
                facts.samples.push_back(qFromLittleEndian<qint16>(file.constData() + at + 8 + i));
            }
            haveData = true;
        }
        // Chunks start at even offsets: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size % 2);
    }
    if (at != file.size()) {
        facts.error = QStringLiteral("trailing bytes after the last chunk");
    } else if (!haveFormat || !haveData) {
        facts.error = QStringLiteral("format or data chunk missing");
    }
    return facts;
}
