#include "scores/UnitBL.h"

#include "platform/profile.h"
#include "platform/userfiles.h"

#include <QMessageBox>
#include <cfloat>
#include <cmath>

namespace scores {
namespace {

// The settings file: section "Setup" with
//   PRZ     the scale factor, general format, the locale's decimal separator
//   Ton     1 sound on, 0 off (any whole number other than 0 is on)
//   N0..N9  the names of the ten rows as shown (25 characters each)
//   P0..P9  their points, decimal (hexadecimal with "$" or "0x" also reads)
constexpr QStringView section = u"Setup";
constexpr double defaultFactor = 1.5;
constexpr int shapedLength = 25;
constexpr int longestKept = 22;

constexpr plat::TColor white = 0xFFFFFF;
constexpr QStringView fontFamily = u"Courier New";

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
    : BLPfad(plat::withSeparator(folder))
    , BLPath(BLPfad + settingsFileName.toString())
    , locale_(std::move(locale)) {}

UnitBL::UnitBL(const SettingsPlace& place, QLocale locale)
    : UnitBL(place.folder, std::move(locale)) {
    makeFolder_ = place.makeFolder;
}

UnitBL::UnitBL()
    : UnitBL(settingsPlace()) {}

void UnitBL::prepareFolder() const {
    if (makeFolder_) {
        plat::makePrivateFolder(BLPfad);
    }
}

float UnitBL::BLLesen() {
    const plat::IniFile ini(BLPath, locale_);
    const double prz = ini.readFloat(section, u"PRZ", defaultFactor);
    BLTon = storedTon();
    return checkedFactor(prz);
}

bool UnitBL::storedTon() const {
    return plat::IniFile(BLPath, locale_).readBool(section, u"Ton", false);
}

void UnitBL::removeStaleTemporaries() const {
    plat::removeStaleTemporaries(BLPath);
}

void UnitBL::BLSchreiben(float prz) {
    prepareFolder();
    plat::IniFile ini(BLPath, locale_);
    ini.writeFloat(section, u"PRZ", static_cast<double>(prz));
    ini.writeBool(section, u"Ton", BLTon);
}

void UnitBL::lesen() {
    const plat::IniFile ini(BLPath, locale_);
    for (int i = 0; i < rows; ++i) {
        const QString name = ini.readString(section, nameKey(i), placeholderName());
        if (lbln[i]) {
            lbln[i]->setCaption(name);
        }
        BLPu[i] = ini.readInteger(section, pointsKey(i), 0);
        if (lblp[i]) {
            lblp[i]->setCaption(pointsText(BLPu[i]));
        }
    }
}

void UnitBL::schreiben() {
    for (const auto& label : lbln) {
        if (!label) {
            return;
        }
    }
    prepareFolder();
    plat::IniFile ini(BLPath, locale_);
    for (int i = 0; i < rows; ++i) {
        ini.writeString(section, nameKey(i), lbln[i]->caption());
        ini.writeInteger(section, pointsKey(i), BLPu[i]);
    }
}

// --- The list display ---

QPoint UnitBL::BLAnzeige(QWidget* FM, int links, int oben) {
    QPoint result(-1, -1);
    if (!BLDa) {
        buildDisplay(FM, links, oben);
        result = QPoint(Img->width(), Img->height());
    }
    Farben();
    BLDa = true;
    lesen();
    // The layout is in pixels: a window that the system rescales breaks it.
    if (FM->property("Scaled").toBool()) {
        showMessage(QStringLiteral("Die Besten-Liste funktioniert nur bei Scaled = False"));
    }
    return result;
}

void UnitBL::buildDisplay(QWidget* FM, int links, int oben) {
    Img = new plat::ImageElement(FM);
    Img->setAutoSize(true);
    Img->move(links, oben);
    for (int i = 0; i < rows; ++i) {
        placeRow(i, FM, links, oben);
    }
    // 20 pixels left of the ranks and right of the first row's points, 10
    // above the first row and below the tenth.
    const int width = lblp[0]->left() + lblp[0]->width() - links + 20;
    const int height = lblp[rows - 1]->top() + lblp[rows - 1]->height() - oben + 10;
    QImage panel(width, height, QImage::Format_RGB888);
    panel.fill(Qt::black);
    Img->setPicture(panel);
}

void UnitBL::placeRow(int i, QWidget* FM, int links, int oben) {
    const QFont font = plat::pixelFont(fontFamily.toString(), plat::pointsToPixels(BLFsz));
    auto label = [&](const QString& text, int left) {
        auto* l = new plat::LabelElement(FM);
        l->setShowAccelChar(false); // names are shown as they are, "&" included
        l->setLabelFont(font);
        l->setCaption(text);
        l->move(left, oben + 10 + 30 * i);
        return l;
    };
    auto rightOf = [](const plat::LabelElement* l) { return l->left() + l->width(); };
    lbls[i] = label(QString::asprintf("%.2d", i + 1), links + 20);
    lbln[i] = label(placeholderName(), rightOf(lbls[i]) + 10);
    lblp[i] = label(pointsText(0), rightOf(lbln[i]) + 10);
}

void UnitBL::BLEintragen(const QString& name, qint32 punkte) {
    if (!BLDa) {
        return;
    }
    Farben();
    int i = 0;
    while (i < rows && BLPu[i] >= punkte) {
        ++i;
    }
    if (i == rows) {
        return;
    }
    moveRowsDown(i);
    BLPu[i] = punkte;
    if (lblp[i] && lbln[i]) {
        lblp[i]->setCaption(pointsText(punkte));
        lbln[i]->setCaption(anpassen(name));
        lbln[i]->setColour(white);
        lblp[i]->setColour(white);
    }
    schreiben();
}

// Texts and points move; each label keeps its colour.
void UnitBL::moveRowsDown(int from) {
    for (int j = rows - 1; j > from; --j) {
        BLPu[j] = BLPu[j - 1];
        if (lblp[j] && lblp[j - 1] && lbln[j] && lbln[j - 1]) {
            lblp[j]->setCaption(lblp[j - 1]->caption());
            lbln[j]->setCaption(lbln[j - 1]->caption());
        }
    }
}

void UnitBL::BLLoesch() {
    if (!BLDa) {
        return;
    }
    for (int i = 0; i < rows; ++i) {
        BLPu[i] = 0;
        if (lbln[i] && lblp[i]) {
            lbln[i]->setCaption(placeholderName());
            lblp[i]->setCaption(pointsText(0));
        }
    }
    schreiben();
    Farben();
}

void UnitBL::BLEnde() {
    if (!BLDa) {
        return;
    }
    // Each reference is cleared before its object goes, so nothing can reach
    // a label being destroyed and a second call finds nothing.
    auto release = [](auto& reference) {
        auto* object = reference.data();
        reference = nullptr;
        delete object;
    };
    for (int i = 0; i < rows; ++i) {
        release(lbls[i]);
        release(lbln[i]);
        release(lblp[i]);
    }
    release(Img);
}

void UnitBL::Farben() {
    Verlauf(lbls, BLOben, BLUnten);
    Verlauf(lbln, BLOben, BLUnten);
    Verlauf(lblp, BLOben, BLUnten);
}

void UnitBL::Verlauf(const lb& column, plat::TColor F1, plat::TColor F2) {
    const plat::TColor from = plat::colorToRGB(F1);
    const plat::TColor to = plat::colorToRGB(F2);
    const float dr = static_cast<float>(plat::redOf(to) - plat::redOf(from)) / 9.0f;
    const float dg = static_cast<float>(plat::greenOf(to) - plat::greenOf(from)) / 9.0f;
    const float db = static_cast<float>(plat::blueOf(to) - plat::blueOf(from)) / 9.0f;
    // Nearest, halves to the even one (the default rounding mode).
    auto step = [](int start, float delta, int i) {
        return static_cast<int>(
            std::nearbyint(static_cast<float>(start) + static_cast<float>(i) * delta));
    };
    for (int i = 0; i < rows; ++i) {
        plat::LabelElement* label = column[i];
        if (!label) {
            continue;
        }
        QFont font = label->font();
        font.setBold(BLStyle & fsBold);
        font.setItalic(BLStyle & fsItalic);
        font.setUnderline(BLStyle & fsUnderline);
        font.setStrikeOut(BLStyle & fsStrikeOut);
        label->setLabelFont(font);
        if (BLFF != 0) {
            label->setColour(BLFF);
        } else {
            label->setColour(plat::rgb(step(plat::redOf(from), dr, i),
                                       step(plat::greenOf(from), dg, i),
                                       step(plat::blueOf(from), db, i)));
        }
    }
}

void UnitBL::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok);
    box.exec();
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
