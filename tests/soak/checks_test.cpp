// The monkey's verdicts on what a run leaves behind: the settings file and
// the program's error output.
#include "tests/soak/reports.h"
#include "tests/soak/settings_check.h"

#include <gtest/gtest.h>

namespace {

// Builds a settings text with all ten score rows. Only the first name and the first two points
// vary. Rows 2 to 9 hold 0 points, so with p0 = 10 and p1 = 20 the only break in the falling order
// lies between rows 0 and 1.
QByteArray listOf(const QByteArray& name0, const char* p0, const char* p1) {
    QByteArray text = "[Setup]\nPRZ=1.5\nTon=0\nN0=" + name0 + "\nP0=" + p0 +
                      "\nN1=" + "QVX-Software.............\nP1=" + p1 + "\n";
    for (int i = 2; i < 10; ++i) {
        text += "N" + QByteArray::number(i) + "=QVX-Software.............\nP" +
                QByteArray::number(i) + "=0\n";
    }
    return text;
}

struct SettingsCase {
    const char* what;
    QByteArray text;
    const char* wrong; // part of the verdict; nullptr when the file is good
};

TEST(SoakSettings, AFileMustParseAsTheProgramWritesIt) {
    // A name filled up with dots. The case "name not shaped" passes the same name without the
    // dots, so the padding alone decides.
    const QByteArray shaped = "Spieler..................";
    const std::vector<SettingsCase> cases{
        {"settings only", "[Setup]\nPRZ=1.5\nTon=1\n", nullptr},
        {"with a full list", listOf(shaped, "120", "0"), nullptr},
        {"CR LF and blank lines", "[Setup]\r\n\r\nPRZ=2\r\nTon=0\r\n", nullptr},
        {"empty", "", "PRZ"},
        {"factor of letters", "[Setup]\nPRZ=abc\nTon=1\n", "PRZ"},
        {"factor out of range", "[Setup]\nPRZ=2.5\nTon=1\n", "PRZ"},
        {"sound switch of 5", "[Setup]\nPRZ=1.5\nTon=5\n", "Ton"},
        {"a torn line", "[Setup]\nPRZ=1.5\nTon=1\nN0", "neither a section nor a key"},
        {"not UTF-8", "[Setup]\nPRZ=1.5\nTon=1\nN0=\xff\xfe\n", "UTF-8"},
        {"half a list", "[Setup]\nPRZ=1.5\nTon=1\nN0=" + shaped + "\nP0=5\n", "incomplete"},
        {"name not shaped", listOf("Spieler", "120", "0"), "not shaped"},
        {"points of letters", listOf(shaped, "12x", "0"), "no number"},
        {"points out of order", listOf(shaped, "10", "20"), "above the row before"},
    };
    for (const SettingsCase& c : cases) {
        // The checks below go on after a failure, so the trace tells which case a message belongs
        // to.
        SCOPED_TRACE(c.what);
        const QString verdict = soak::checkSettingsText(c.text);
        if (c.wrong == nullptr) {
            EXPECT_EQ(verdict, QString());
        } else {
            // Only a fragment is compared: the verdict must name the broken key or rule, but may
            // word the rest freely.
            EXPECT_TRUE(verdict.contains(QLatin1String(c.wrong))) << verdict.toStdString();
        }
    }
}

TEST(SoakSettings, AMissingFileIsWrong) {
    EXPECT_EQ(soak::checkSettings(QStringLiteral("/nonexistent/BL13~.ini")),
              QStringLiteral("no settings file"));
}

// Output without a report gives an empty line. Otherwise the earliest report wins, whatever its
// kind: in the last case the table's own message stands before the sanitizer's and is the one
// returned. The third case has no line break at its end and must still be found.
TEST(SoakReports, TheFirstReportLineIsFound) {
    const struct {
        QByteArray output;
        QString line;
    } cases[] = {
        {"qt.qpa: some warning\n", {}},
        {"x\n==12==ERROR: AddressSanitizer: heap-use-after-free on address\n  #0 ...\n",
         "==12==ERROR: AddressSanitizer: heap-use-after-free on address"},
        {"a.cpp:3:5: runtime error: signed integer overflow", "a.cpp:3:5: runtime error: "
                                                              "signed integer overflow"},
        {"Vorlo: broken table state (at rest): rest 3\nlauf 1\n==9==ERROR: LeakSanitizer: x\n",
         "Vorlo: broken table state (at rest): rest 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(soak::findReport(c.output), c.line) << c.output.toStdString();
    }
}

} // namespace
