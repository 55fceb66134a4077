#include "scores/unitbl.h"

#include "platform/exepath.h"
#include "platform/profile.h"

#include <cfloat>
#include <cmath>

namespace scores {
namespace {

// The settings file: section "Setup" with
//   PRZ     the scale factor, general format, the locale's decimal separator
//   Ton     1 sound on, 0 off (any whole number other than 0 is on)
//   N0..N9  the names of the ten rows as shown (25 characters each)
//   P0..P9  their points, decimal (hexadecimal with "$" or "0x" also reads)
constexpr QStringView fileName = u"BL13~.ini";
constexpr QStringView section = u"Setup";
constexpr double defaultFactor = 1.5;
constexpr int shapedLength = 25;
constexpr int longestKept = 22;

QString withSeparator(QString folder) {
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder;
}

// Single precision, and only 1.0 to 2.0 (bounds included).
float checkedFactor(double value) {
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        return static_cast<float>(defaultFactor);
    }
    const float factor = static_cast<float>(value);
    return factor >= 1.0f && factor <= 2.0f ? factor : static_cast<float>(defaultFactor);
}

} // namespace

UnitBL::UnitBL(const QString& folder, QLocale locale)
    : BLPfad(withSeparator(folder))
    , BLPath(BLPfad + fileName.toString())
    , locale_(std::move(locale)) {}

UnitBL::UnitBL()
    : UnitBL(platform::executableFolder()) {}

float UnitBL::BLLesen() {
    const profile::IniFile ini(BLPath, locale_);
    const double prz = ini.readFloat(section, u"PRZ", defaultFactor);
    BLTon = ini.readBool(section, u"Ton", false);
    return checkedFactor(prz);
}

void UnitBL::BLSchreiben(float prz) {
    profile::IniFile ini(BLPath, locale_);
    ini.writeFloat(section, u"PRZ", static_cast<double>(prz));
    ini.writeBool(section, u"Ton", BLTon);
}

void UnitBL::lesen() {
    const profile::IniFile ini(BLPath, locale_);
    for (int i = 0; i < rows; ++i) {
        const QString name = ini.readString(section, nameKey(i), placeholderName());
        if (lbln[i]) {
            lbln[i]->setText(name);
        }
        BLPu[i] = ini.readInteger(section, pointsKey(i), 0);
        if (lblp[i]) {
            lblp[i]->setText(pointsText(BLPu[i]));
        }
    }
}

void UnitBL::schreiben() {
    for (const auto& label : lbln) {
        if (!label) {
            return;
        }
    }
    profile::IniFile ini(BLPath, locale_);
    for (int i = 0; i < rows; ++i) {
        ini.writeString(section, nameKey(i), lbln[i]->text());
        ini.writeInteger(section, pointsKey(i), BLPu[i]);
    }
}

QString UnitBL::anpassen(const QString& s) {
    if (s.size() > longestKept) {
        // Never split a surrogate pair: an emoji across the cut would leave
        // half a character, which no file encoding can hold.
        qsizetype keep = longestKept;
        if (s[keep - 1].isHighSurrogate() && s[keep].isLowSurrogate()) {
            --keep;
        }
        return s.left(keep) + QString(shapedLength - keep, u'.');
    }
    return s + QString(shapedLength - s.size(), u'.');
}

QString UnitBL::placeholderName() {
    return anpassen(QStringLiteral("QVX-Software"));
}

QString UnitBL::pointsText(qint32 points) {
    return QString::asprintf("%.4d", points);
}

} // namespace scores
