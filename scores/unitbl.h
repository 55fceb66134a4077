#pragma once
// The settings and the ten-place score list, kept in "BL13~.ini" beside the
// executable, and the list display built on the high-score window.
//
// Lifetime: one UnitBL lives for the whole program. main creates it before
// any window (it computes the file's path from the executable's folder) and
// destroys it after the last window is gone:
//
//     scores::UnitBL bl;                 // BLPfad, BLPath
//     const float faktor = bl.BLLesen(); // the scale factor, and BLTon
//     { ...create the windows, handing them `bl`; run the event loop... }
//     // the windows are destroyed here, the high-score window first
//     // (its destroy handler calls bl.BLEnde()); then bl goes
//
// Every read and write goes to the file key by key; nothing of it is kept
// between calls except what the display shows. A failed write throws
// profile::WriteError ("In <file> kann nicht geschrieben werden"), which the
// application's event dispatch shows and survives.

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <array>

namespace scores {

class UnitBL {
public:
    static constexpr int rows = 10;
    using lb = std::array<QPointer<QLabel>, rows>;

    // `folder` is the folder of the file, with or without a trailing
    // separator; numbers are read and written in `locale`'s format.
    explicit UnitBL(const QString& folder, QLocale locale = QLocale());
    // The executable's folder and the user's locale.
    UnitBL();

    // --- Settings ---
    // The scale factor stored in the file, always 1.0 to 2.0 (1.5 when it is
    // missing, unreadable or out of range); also reads BLTon.
    float BLLesen();
    // Stores `prz` and BLTon, even when neither changed.
    void BLSchreiben(float prz);

    // --- The list in the file ---
    // Loads the ten rows: the points into BLPu, names and points into the
    // labels of the display if it exists.
    void lesen();
    // Stores the ten rows: names from the name labels, points from BLPu.
    // Does nothing while there is no display to take the names from.
    void schreiben();

    // `s` shaped to exactly 25 UTF-16 code units ending in at least three dots.
    static QString anpassen(const QString& s);
    // "QVX-Software" shaped: the name of a row that holds no score.
    static QString placeholderName();
    // Points as the list shows them: at least four digits.
    static QString pointsText(qint32 points);

    const QString BLPfad; // the executable's folder, with a trailing separator
    const QString BLPath; // the settings file in it

    bool BLTon = false;              // the sound switch
    std::array<qint32, rows> BLPu{}; // points of the ten rows, best first

    lb lbls; // rank labels "01".."10"
    lb lbln; // name labels: the only copy of the names
    lb lblp; // points labels

private:
    static QString nameKey(int row) { return QStringLiteral("N%1").arg(row); }
    static QString pointsKey(int row) { return QStringLiteral("P%1").arg(row); }

    QLocale locale_;
};

} // namespace scores
