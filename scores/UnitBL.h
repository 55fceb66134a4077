#pragma once
// The settings and the ten-place score list, kept in "BL13~.ini" beside the
// executable (or, for an install the user cannot write, in the user's
// settings folder: scores/settings_place.h), and the list display built on
// the high-score window.
//
// Lifetime: one UnitBL lives for the whole program. main creates it before
// any window (it decides where the file lies and computes its path) and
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
// plat::WriteError ("In <file> kann nicht geschrieben werden"), which the
// application's event dispatch (plat::Application) shows and survives.
// Outside an event, as in the main window's destructor that calls
// BLSchreiben, run the step through plat::Application::guarded, so the
// error is shown the same way and the program still ends.

#include "platform/colour.h"
#include "platform/elements.h"
#include "scores/settings_place.h"

#include <QLocale>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <array>

namespace scores {

class UnitBL {
public:
    static constexpr int rows = 10;
    using lb = std::array<QPointer<plat::LabelElement>, rows>;

    // Font styles of BLStyle, combined with |.
    enum FontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

    // `folder` is the folder of the file, with or without a trailing
    // separator; numbers are read and written in `locale`'s format.
    explicit UnitBL(const QString& folder, QLocale locale = QLocale());
    // The file at `place`; its folder is made before a write when the
    // place asks for it.
    explicit UnitBL(const SettingsPlace& place, QLocale locale = QLocale());
    // The place chosen for this program and user (settingsPlace()), and the
    // user's locale.
    UnitBL();
    UnitBL(const UnitBL&) = delete;
    UnitBL& operator=(const UnitBL&) = delete;

    // --- Settings ---
    // The scale factor stored in the file, always 1.0 to 2.0 (1.5 when it is
    // missing, unreadable or out of range); also reads BLTon.
    float BLLesen();
    // The sound switch as the file holds it (what a later start reads),
    // leaving BLTon as it is.
    bool storedTon() const;
    // Stores `prz` and BLTon, even when neither changed.
    void BLSchreiben(float prz);
    // Removes the temporaries that writes killed part-way left beside the
    // file. Only for the one running copy: another's write would fail.
    void removeStaleTemporaries() const;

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

    // --- The list display ---
    // Builds the display on FM at the first call: a black panel with its top-
    // left corner at (links, oben) and three columns of ten labels on it.
    // Returns the panel's size when this call built it, (-1, -1) when it
    // existed already. Every call then colours the rows and reloads them
    // from the file.
    QPoint BLAnzeige(QWidget* FM, int links, int oben);
    // Enters a score: the rows below its place move down and the tenth drops
    // out; an equal older score stays above it. The new row stands in white
    // until the next colouring, and the list is written. A score that does
    // not beat the tenth row changes nothing and writes nothing.
    void BLEintragen(const QString& name, qint32 punkte);
    // Empties the list and writes it.
    void BLLoesch();
    // Releases the display's labels and panel; a second call finds nothing.
    void BLEnde();
    // Colours all thirty labels (Verlauf for each column).
    void Farben();
    // Styles a column and colours it: BLFF if set, else a gradient from F1
    // in the first row to F2 in the tenth.
    void Verlauf(const lb& column, plat::TColor F1, plat::TColor F2);

    const QString BLPfad; // the file's folder (see above), with a trailing separator
    const QString BLPath; // the settings file in it

    bool BLTon = false;              // the sound switch
    std::array<qint32, rows> BLPu{}; // points of the ten rows, best first

    lb lbls;                          // rank labels "01".."10"
    lb lbln;                          // name labels: the only copy of the names
    lb lblp;                          // points labels
    QPointer<plat::ImageElement> Img; // the black panel behind them
    bool BLDa = false;                // the display has been built

    // Display settings.
    int BLFsz = 14;                  // font size in points
    int BLStyle = fsBold;            // font style of the rows
    plat::TColor BLFF = 0;           // fixed font colour; 0 selects the gradient
    plat::TColor BLOben = 0x80FF80;  // the first row's gradient colour
    plat::TColor BLUnten = 0x8080F0; // the tenth row's gradient colour

private:
    void buildDisplay(QWidget* FM, int links, int oben);
    void placeRow(int i, QWidget* FM, int links, int oben);
    void moveRowsDown(int from);
    // Shows a box centred on the screen and waits for it.
    static void showMessage(const QString& text);

    // The settings folder, made before the first write where it is the
    // user's own and missing. A folder that cannot be made lets the write
    // itself fail and report the file.
    void prepareFolder() const;

    static QString nameKey(int row) { return QStringLiteral("N%1").arg(row); }
    static QString pointsKey(int row) { return QStringLiteral("P%1").arg(row); }

    QLocale locale_;
    bool makeFolder_ = false;
};

} // namespace scores
