// The resource generator: draws every picture and cursor, synthesises every
// sound, and writes them with the Qt resource file that compiles them in.
//
//   vorlo_resgen OUTDIR
//
// OUTDIR receives bitmap/*.png, cursor/*.png, wave/*.wav, vorlo_res.qrc, the
// program's icon laid out as the desktop's icon theme wants it
// (hicolor/NxN/apps/vorlo.png, compiled in as icon/vorlo-N.png, and
// hicolor/scalable/apps/vorlo.svg, installed only), and for people to look
// at and listen to: contact_sheet.png, all_sounds.wav.
#include "resources/art/art.h"
#include "resources/art/icon.h"
#include "resources/art/preview.h"
#include "resources/catalogue.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

namespace {

QString nameOf(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "vorlo_resgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeImage(const QString& path, const QImage& image) {
    if (image.isNull() || !image.save(path, "PNG")) {
        std::fprintf(stderr, "vorlo_resgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool generate(const QDir& out) {
    for (const char* folder : {"bitmap", "cursor", "wave", "hicolor/scalable/apps"}) {
        if (!out.mkpath(QString::fromLatin1(folder))) {
            std::fprintf(stderr, "vorlo_resgen: cannot create %s\n", folder);
            return false;
        }
    }
    QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/vorlo\">\n";
    bool ok = true;
    const auto add = [&qrc](const QString& file) {
        qrc += "  <file>" + file.toUtf8() + "</file>\n";
    };
    for (const res::PictureEntry& e : res::pictureTable) {
        const QString file = QStringLiteral("bitmap/%1.png").arg(nameOf(e.name));
        ok = writeImage(out.filePath(file), res::art::drawPicture(e.name)) && ok;
        add(file);
    }
    for (const res::CursorEntry& e : res::cursorTable) {
        const QString file = QStringLiteral("cursor/%1.png").arg(nameOf(e.name));
        ok = writeImage(out.filePath(file), res::art::drawCursor(e.name)) && ok;
        add(file);
    }
    for (const res::SoundEntry& e : res::soundTable) {
        const QString file = QStringLiteral("wave/%1.wav").arg(nameOf(e.name));
        ok = writeFile(out.filePath(file), res::art::synthesiseWave(e.name)) && ok;
        add(file);
    }
    for (const int size : res::iconSizes) {
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        const QString file = folder + QStringLiteral("/vorlo.png");
        ok = out.mkpath(folder) && writeImage(out.filePath(file), res::art::drawIcon(size)) && ok;
        qrc += "  <file alias=\"icon/vorlo-" + QByteArray::number(size) + ".png\">" +
               file.toUtf8() + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";
    ok = writeFile(out.filePath(QStringLiteral("hicolor/scalable/apps/vorlo.svg")),
                   res::art::iconSvg()) &&
         ok;
    ok = writeImage(out.filePath(QStringLiteral("contact_sheet.png")), res::art::contactSheet()) &&
         ok;
    ok = writeFile(out.filePath(QStringLiteral("all_sounds.wav")), res::art::soundReel()) && ok;
    // Last, so a complete qrc means a complete set.
    return ok && writeFile(out.filePath(QStringLiteral("vorlo_res.qrc")), qrc);
}

} // namespace

int main(int argc, char** argv) {
    // Painting text needs the font database of a GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorlo_resgen OUTDIR\n");
        return 2;
    }
    return generate(QDir(QString::fromLocal8Bit(argv[1]))) ? 0 : 1;
}
