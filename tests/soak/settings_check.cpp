/*
 * Checks the text in stages: the form of its lines, then two single values, then the score list.
 * Each stage returns its first fault as text, and an empty result lets the next one run. The file
 * variant reads the bytes and puts the path before a fault.
 */
#include "tests/soak/settings_check.h"

#include "platform/profile.h"

#include <QFile>
#include <QLocale>
#include <QStringConverter>

#include <optional>

namespace soak {
namespace {

QString checkLines(const QByteArray& text) {
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    // Decoding happens on conversion to QString, so hasError() must be asked after it.
    const QString whole = decode(text);
    if (decode.hasError()) {
        return QStringLiteral("not UTF-8");
    }
    for (QString line : whole.split(u'\n')) {
        line = line.trimmed();
        const bool section = line.startsWith(u'[') && line.endsWith(u']');
        // Rejects a missing '=' (-1) and an empty key (0): "=5" fails, "a=" passes.
        if (!line.isEmpty() && !section && line.indexOf(u'=') <= 0) {
            return QStringLiteral("a line that is neither a section nor a key: ") + line;
        }
    }
    return {};
}

QString checkList(const QByteArray& text) {
    int present = 0;
    std::optional<qint32> above;
    for (int i = 0; i < 10; ++i) {
        const auto name = plat::findValue(text, u"Setup", QStringLiteral("N%1").arg(i));
        const auto points = plat::findValue(text, u"Setup", QStringLiteral("P%1").arg(i));
        present += name.has_value() + points.has_value();
        // A half-filled row is skipped but its one key is counted, so the total cannot reach 20
        // and the last check fails.
        if (!name || !points) {
            continue;
        }
        if (name->size() != 25 || !name->endsWith(QLatin1String("..."))) {
            return QStringLiteral("name %1 is not shaped: ").arg(i) + *name;
        }
        const std::optional<qint32> p = plat::parseInteger(*points);
        if (!p) {
            return QStringLiteral("points %1 are no number: ").arg(i) + *points;
        }
        // Equal points pass: 500, 500, 300 is in order, 300 before 500 is not.
        if (above && *p > *above) {
            return QStringLiteral("points %1 lie above the row before").arg(i);
        }
        above = p;
    }
    if (present != 0 && present != 20) {
        return QStringLiteral("the score list is incomplete (%1 of 20 keys)").arg(present);
    }
    return {};
}

} // namespace

QString checkSettingsText(const QByteArray& text) {
    if (QString why = checkLines(text); !why.isEmpty()) {
        return why;
    }
    const auto prz = plat::findValue(text, u"Setup", u"PRZ");
    const auto number = prz ? plat::parseFloat(*prz, QLocale::c()) : std::nullopt;
    if (!number || *number < 1.0 || *number > 2.0) {
        return QStringLiteral("PRZ missing or out of range");
    }
    const auto ton = plat::findValue(text, u"Setup", u"Ton");
    if (!ton || (*ton != QLatin1String("0") && *ton != QLatin1String("1"))) {
        return QStringLiteral("Ton missing or neither 0 nor 1");
    }
    return checkList(text);
}

QString checkSettings(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QStringLiteral("no settings file");
    }
    const QString why = checkSettingsText(f.readAll());
    // An empty result goes back without the path, which would turn success into a fault.
    return why.isEmpty() ? why : path + QStringLiteral(": ") + why;
}

} // namespace soak
