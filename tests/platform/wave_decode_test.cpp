// Reading RIFF WAVE files: what plays, and what is refused without harm.
#include "platform/soundplayer.h"
#include "tests/support/wavefiles.h"

#include <gtest/gtest.h>

using namespace testwave;

namespace {

// One file that must decode, with the format and the exact sample bytes expected from it; what
// names the case in failure messages.
struct Good {
    const char* what;
    QByteArray file;
    int rate;
    int channels;
    QAudioFormat::SampleFormat sampleFormat;
    QByteArray pcm;
};

// A fixed pattern that repeats only after 256 bytes, so samples taken from a wrong offset do not
// compare equal. A shorter result is always the beginning of a longer one, which the case with the
// partial last frame relies on.
QByteArray someBytes(int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        out.append(char(i * 37 + 11));
    }
    return out;
}

// The stereo 16-bit case has 4 bytes per frame: of its 203 bytes, 50 whole frames or 200 bytes
// remain and the last 3 are dropped.
std::vector<Good> goodFiles() {
    const QByteArray mono = someBytes(200);
    QByteArray extensible = fmtBody(22050, 1, 16, 0xFFFE);
    // The 22 counts the bytes after this field: 2 for the valid bits, 4 for the channel mask and
    // 16 for the GUID, of which the first 2 hold the format tag and the hex string gives the other
    // 14.
    put16(extensible, 22); // cbSize
    put16(extensible, 16); // valid bits
    put32(extensible, 4);  // channel mask
    put16(extensible, 1);  // PCM sub-format GUID, the rest of it follows
    extensible += QByteArray::fromHex("000000001000800000aa00389b71");
    return {
        {"mono 16 bit", wave(11025, 1, 16, mono), 11025, 1, QAudioFormat::Int16, mono},
        {"stereo 8 bit", wave(8000, 2, 8, mono), 8000, 2, QAudioFormat::UInt8, mono},
        {"odd chunk padded before the samples",
         riff(chunk("fmt ", fmtBody(16000, 1, 16)) + chunk("LIST", "abc") + chunk("data", mono)),
         16000, 1, QAudioFormat::Int16, mono},
        {"a partial last frame is dropped", wave(44100, 2, 16, someBytes(203)), 44100, 2,
         QAudioFormat::Int16, someBytes(200)},
        {"extensible PCM", riff(chunk("fmt ", extensible) + chunk("data", mono)), 22050, 1,
         QAudioFormat::Int16, mono},
        {"bytes after the RIFF size are ignored", wave(8000, 1, 16, mono) + "trailing", 8000, 1,
         QAudioFormat::Int16, mono},
    };
}

TEST(SoundWaveDecode, ReadsPcmFiles) {
    for (const Good& c : goodFiles()) {
        SCOPED_TRACE(c.what);
        const auto clip = plat::decodeWave(c.file);
        // Must be an ASSERT, since the checks below dereference the optional.
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(clip->format.sampleRate(), c.rate);
        EXPECT_EQ(clip->format.channelCount(), c.channels);
        EXPECT_EQ(clip->format.sampleFormat(), c.sampleFormat);
        EXPECT_EQ(clip->pcm, c.pcm);
    }
}

TEST(SoundWaveDecode, LengthFollowsFramesAndRate) {
    // 22050 bytes are 11025 mono frames of 2 bytes each, half a second at 22050 frames per second.
    const auto clip = plat::decodeWave(wave(22050, 1, 16, someBytes(2 * 11025)));
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->duration(), std::chrono::milliseconds(500));
}

// Refusal is an empty optional, not an exception. Several cases differ from a playable file in a
// single detail, such as the order of the two chunks or one byte, so each rule is tried by itself.
TEST(SoundWaveDecode, RefusesWhatItCannotPlay) {
    const QByteArray pcm = someBytes(64);
    const QByteArray fmt = chunk("fmt ", fmtBody(22050, 1, 16));
    QByteArray badAlign = fmtBody(22050, 1, 16);
    // Byte 12 starts the block align, after the tag (2 bytes), the channels (2), the rate (4) and
    // the byte rate (4). One 16-bit channel needs 2, so 4 contradicts the other fields.
    badAlign[12] = 4;
    QByteArray overrun = chunk("data", pcm);
    // Byte 4 is the low byte of the chunk's size, right after its four-letter id. The size goes
    // from 64 to 255 while only 64 bytes of samples follow.
    overrun[4] = char(0xFF);
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", "RIFX" + wave(8000, 1, 16, pcm).mid(4)},
        {"not WAVE", wave(8000, 1, 16, pcm).replace("WAVE", "AVI ")},
        {"header only", riff({})},
        {"no format", riff(chunk("data", pcm))},
        {"samples before the format", riff(chunk("data", pcm) + fmt)},
        {"no samples", riff(fmt)},
        {"empty samples", riff(fmt + chunk("data", {}))},
        {"float", riff(chunk("fmt ", fmtBody(8000, 1, 32, 3)) + chunk("data", pcm))},
        {"ADPCM", riff(chunk("fmt ", fmtBody(8000, 1, 4, 2)) + chunk("data", pcm))},
        {"24 bit", wave(8000, 1, 24, pcm)},
        {"three channels", wave(8000, 3, 16, pcm)},
        {"no rate", wave(0, 1, 16, pcm)},
        {"block align wrong", riff(chunk("fmt ", badAlign) + chunk("data", pcm))},
        {"short format", riff(chunk("fmt ", fmtBody(8000, 1, 16).left(14)) + chunk("data", pcm))},
        {"data runs past the end", riff(fmt + overrun)},
        {"cut in the middle", wave(8000, 1, 16, pcm).left(50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(plat::decodeWave(c.file).has_value());
    }
}

} // namespace
