/*
 * Reads and writes single values of an INI text, with a pure text layer underneath and file access
 * on top. splitLines cuts the bytes into offset ranges, parseLine classifies one line, and locate
 * combines both into the places that findValue reads from and replaceValue splices at. Working on
 * offsets is what lets a write carry all other bytes over untouched. writeString reads the old
 * file, builds the new text and hands it either to an atomic replace or to a rewrite in place.
 * IniFile adds a path, a locale and number conversion, and turns a failed write into WriteError.
 */
#include "platform/profile.h"

#include "platform/userfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace plat {
namespace {

// One line of the file as byte offsets: its text is [begin, end), its line
// break (if any) runs up to next.
struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;
    // Equal to end only when the line has no break, which can be the case only for the last one;
    // replaceValue relies on that test.
    qsizetype next = 0;
};

// A break at the very end starts no further empty line. "a=1\r\nb" gives {0, 3, 5} and {5, 6, 6}.
std::vector<Line> splitLines(QByteArrayView content) {
    std::vector<Line> lines;
    qsizetype pos = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < content.size()) {
        const qsizetype lf = content.indexOf('\n', pos);
        Line line;
        line.begin = pos;
        if (lf < 0) {
            line.end = line.next = content.size();
        } else {
            // The test lf > pos keeps the look back inside this line; for an empty first line it
            // would otherwise read before the content.
            line.end = (lf > pos && content[lf - 1] == '\r') ? lf - 1 : lf;
            line.next = lf + 1;
        }
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// Other stands for blank lines, comments and lines without a usable key name; locate passes over
// them.
enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    QString name;
    QString value;
};

Parsed parseLine(QByteArrayView text) {
    const QString line = QString::fromUtf8(text).trimmed();
    Parsed parsed;
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        parsed.kind = Kind::Section;
        // Without a closing bracket the length -1 takes the rest of the line, so "[abc" still
        // opens "abc". For "[ab]" close is 3 and the length 2.
        parsed.name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return parsed;
    }
    if (line.startsWith(u';')) {
        return parsed;
    }
    const qsizetype eq = line.indexOf(u'=');
    // Covers both a missing '=' (-1) and a line starting with '=' (0), which would have an empty
    // name.
    if (eq <= 0) {
        return parsed;
    }
    parsed.name = line.left(eq).trimmed();
    if (parsed.name.isEmpty()) {
        return parsed;
    }
    parsed.kind = Kind::Key;
    // Only the first '=' separates, so "a=b=c" has the value "b=c".
    parsed.value = line.mid(eq + 1).trimmed();
    return parsed;
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key is, or where it would go.
struct Location {
    std::optional<size_t> section; // header line of the first matching section
    std::optional<size_t> key;     // first matching key line in it
    std::optional<size_t> lastKey; // last key line of that section
    // Set together with key; an empty value is a present one, unlike nothing.
    std::optional<QString> value;
};

Location locate(QByteArrayView content, const std::vector<Line>& lines, QStringView section,
                QStringView key) {
    Location at;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed p = parseLine(content.sliced(lines[i].begin, lines[i].end - lines[i].begin));
        if (p.kind == Kind::Section) {
            // Once a header has matched, at.section is set, so a later section of the same name no
            // longer counts as inside and its keys are ignored.
            inside = !at.section && sameName(p.name, section);
            if (inside) {
                at.section = i;
            }
        } else if (inside && p.kind == Kind::Key) {
            // Counts keys of any name, as this is where a new key is to be added.
            at.lastKey = i;
            if (!at.key && sameName(p.name, key)) {
                at.key = i;
                at.value = p.value;
            }
        }
    }
    return at;
}

// Each character is exchanged one for one, so a CR LF in a value becomes two blanks.
QByteArray lineSafe(QStringView text) {
    QString safe = text.toString();
    for (QChar& c : safe) {
        if (c == u'\n' || c == u'\r' || c == u'\0') {
            c = u' ';
        }
    }
    return safe.toUtf8();
}

// Through ok the caller can tell a missing file, which counts as empty and readable, from one that
// exists but cannot be opened. Without that difference a first write could not create the file.
QByteArray readAll(const QString& path, bool* ok) {
    QFile file(path);
    if (!file.exists()) {
        *ok = true;
        return {};
    }
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

} // namespace

std::optional<QString> findValue(QByteArrayView content, QStringView section, QStringView key) {
    return locate(content, splitLines(content), section, key).value;
}

QByteArray replaceValue(QByteArrayView content, QStringView section, QStringView key,
                        QStringView value) {
    const QByteArray safeSection = lineSafe(section);
    const QByteArray safeKey = lineSafe(key);
    const QByteArray entry = safeKey + '=' + lineSafe(value);
    // A single CR LF anywhere decides for the whole file; an empty file gets LF.
    const QByteArray newline = content.indexOf("\r\n") >= 0 ? "\r\n" : "\n";
    const std::vector<Line> lines = splitLines(content);
    // parseLine trims the names it finds, so the wanted ones are trimmed too. Otherwise a name
    // with outer blanks would never match its own line and each write would add another copy.
    const Location at = locate(content, lines, QString::fromUtf8(safeSection).trimmed(),
                               QString::fromUtf8(safeKey).trimmed());

    QByteArray out;
    out.reserve(content.size() + entry.size() + safeSection.size() + 8);
    if (at.key) {
        const Line& line = lines[*at.key];
        // The cut is at end, not next, so the line keeps its own break. The name is rewritten as
        // well, in the caller's spelling and without indentation.
        out.append(content.first(line.begin)).append(entry).append(content.sliced(line.end));
    } else if (at.section) {
        // In a section without keys the new one goes directly below the header, above any comments
        // there.
        const Line& after = lines[at.lastKey.value_or(*at.section)];
        out.append(content.first(after.next));
        if (after.next == after.end) { // last line of the file, without a line break
            // The break goes before the entry here, and the file still ends without one.
            out.append(newline).append(entry);
        } else {
            out.append(entry).append(newline);
        }
        out.append(content.sliced(after.next));
    } else {
        out.append(content);
        // With empty content, or only a byte-order mark, the header comes first with no blank line
        // above it. Otherwise the last line is completed and set apart: "a=1" plus key k, value v
        // in section S gives "a=1\n\n[S]\nk=v\n".
        if (!lines.empty()) {
            const Line& last = lines.back();
            if (last.next == last.end) {
                out.append(newline);
            }
            if (!QString::fromUtf8(content.sliced(last.begin, last.end - last.begin))
                     .trimmed()
                     .isEmpty()) {
                out.append(newline); // a blank line before the new section
            }
        }
        out.append('[').append(safeSection).append(']').append(newline);
        out.append(entry).append(newline);
    }
    return out;
}

// ok needs no check, as unreadable content is empty and so leads to the fallback. A key that is
// present with an empty value returns the empty text, not the fallback.
QString readString(const QString& path, QStringView section, QStringView key,
                   const QString& fallback) {
    bool ok = false;
    const QByteArray content = readAll(path, &ok);
    return findValue(content, section, key).value_or(fallback);
}

namespace {

// Hands the system's cached data to the disk by file handle. It does not empty a Qt buffer on Unix
// or Windows, so the file has to be opened unbuffered.
bool syncToDisk(QFile& file) {
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return file.flush();
#endif
}

// The file rewritten where it lies, from its first changed byte on, then cut
// to length and synced to the disk.
bool rewriteInPlace(const QString& path, QByteArrayView old, const QByteArray& content) {
    // Length of the common start, bounded by the shorter text. Old "a=1\nb=2\n" and new
    // "a=1\nb=30\n" agree for 6 bytes, so only "30\n" is written.
    const qsizetype same =
        std::mismatch(old.begin(), old.begin() + std::min(old.size(), content.size()),
                      content.begin())
            .first -
        old.begin();
    // ReadWrite, as a file opened only for writing would be emptied first.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        return false;
    }
    const QByteArray changed = content.sliced(same);
    if (!file.seek(same) || file.write(changed) != changed.size()) {
        return false;
    }
    // The cut follows the write; cutting first would drop the old tail before the new bytes are in
    // place.
    if (file.size() > content.size() && !file.resize(content.size())) {
        return false;
    }
    return syncToDisk(file);
}

// QSaveFile's temporary: the file's name, this separator and six letters.
constexpr char16_t temporarySeparator = u'.';
// Must agree with the names QSaveFile gives its temporaries, or isReplaceTemporary recognises none
// of them.
constexpr qsizetype temporaryLetters = 6;

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Removes a regular file of the effective user; anything else stays.
bool removeOwnFile(const QString& path) {
#ifdef Q_OS_UNIX
    // lstat looks at the link itself, so a symbolic link fails the S_ISREG test. The && chain
    // reaches unlink only after type and owner have been checked.
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    return ::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid() && ::unlink(name.constData()) == 0;
#else
    // No owner is compared on this branch; being writable takes that place.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.isWritable() && QFile::remove(path);
#endif
}

// The temporary is written under the name isReplaceTemporary knows.
bool replaceAtomically(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    // Unbuffered, so that a failed write is seen here: an error met only
    // while flushing at commit would otherwise still rename a short file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    if (file.write(content) != content.size() || file.error() != QFileDevice::NoError) {
        // Makes QSaveFile discard the temporary, leaving the target as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool writeString(const QString& path, QStringView section, QStringView key, QStringView value) {
    bool ok = false;
    const QByteArray old = readAll(path, &ok);
    if (!ok) {
        return false; // replacing a file we cannot read would lose its other keys
    }
    const QByteArray content = replaceValue(old, section, key, value);
    // A replace needs a new file beside the old one; where the folder takes
    // none but the file itself may be written, it is changed in place.
    if (!canWriteFolder(QFileInfo(path).absolutePath()) && canWriteFile(path)) {
        return rewriteInPlace(path, old, content);
    }
    return replaceAtomically(path, content);
}

// The length test comes first because the index and the slice below depend on it: for "a.ini" a
// name must have 5 + 1 + 6 = 12 characters. An empty fileName is refused, as any dot followed by
// six letters would match it.
bool isReplaceTemporary(QStringView name, QStringView fileName) {
    if (fileName.isEmpty() || name.size() != fileName.size() + 1 + temporaryLetters ||
        !name.startsWith(fileName) || name[fileName.size()] != temporarySeparator) {
        return false;
    }
    const QStringView letters = name.sliced(fileName.size() + 1);
    return std::all_of(letters.begin(), letters.end(), isAsciiLetter);
}

int removeStaleTemporaries(const QString& path) {
    const QFileInfo file(path);
    const QString fileName = file.fileName();
    QDir folder = file.absoluteDir();
    // Links are left out of the listing. A name swapped for a link before
    // its removal loses the link, never its target. The names are matched
    // here, not by a name filter, which would compile a pattern for it at
    // every start.
    folder.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    int removed = 0;
    // entryList returns a finished list of bare names, so removing files does not disturb the
    // loop, and filePath puts the folder back in front.
    for (const QString& name : folder.entryList()) {
        if (isReplaceTemporary(name, fileName) && removeOwnFile(folder.filePath(name))) {
            ++removed;
        }
    }
    return removed;
}

std::optional<qint32> parseInteger(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The sign stands before the prefix: "-$10" is -16.
    int base = 10;
    if (text.sliced(i).startsWith(u'$')) {
        base = 16;
        i += 1;
    } else if (text.sliced(i).startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        i += 2;
    }
    // Rejects an empty text as well as a lone sign or prefix.
    if (i >= text.size()) {
        return std::nullopt;
    }
    // Hexadecimal spans the full 32 bits ($FFFFFFFF is -1); decimal the signed range.
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    // 64 bits wide and checked after each digit, so the value before a check stays below 2^36 and
    // cannot wrap, however long the text.
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (base == 16 && c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (base == 16 && c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        magnitude = magnitude * static_cast<quint64>(base) + static_cast<quint64>(digit);
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    // Negating as unsigned avoids signed overflow: "-2147483648" has the magnitude 0x80000000,
    // which negates to itself and converts to the smallest qint32.
    const quint32 bits = static_cast<quint32>(magnitude);
    const quint32 value = negative ? 0u - bits : bits;
    return static_cast<qint32>(value);
}

// Checks the text against the locale's format while copying it into the plain form that
// std::from_chars reads regardless of locale. In a German locale "1,5" becomes "1.5", while "1.5"
// stops at the dot and is refused.
std::optional<double> parseFloat(QStringView text, const QLocale& locale) {
    const QString separator = locale.decimalPoint();
    std::string ascii;
    qsizetype i = 0;
    auto digits = [&] {
        qsizetype count = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            ascii += static_cast<char>(text[i].unicode());
            ++i;
            ++count;
        }
        return count;
    };
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') {
            ascii += '-';
        }
        // A leading plus is skipped without being copied, since from_chars accepts one only in the
        // exponent.
        ++i;
    }
    // Digits on both sides of the separator are counted together, so ",5" passes in a German
    // locale but a lone "," does not.
    qsizetype mantissa = digits();
    if (!separator.isEmpty() && text.sliced(i).startsWith(separator)) {
        ascii += '.';
        i += separator.size();
        mantissa += digits();
    }
    if (mantissa == 0) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            ascii += static_cast<char>(text[i].unicode());
            ++i;
        }
        if (digits() == 0) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString formatFloat(double value, const QLocale& locale) {
    // QString::number uses '.' in every locale, so the exchange below is enough. Fifteen digits
    // show 0.1 as "0.1", but a value such as 1/3 does not come back bit for bit.
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', locale.decimalPoint());
    return text;
}

namespace {
std::string writeErrorText(const QString& path) {
    return QStringLiteral("In %1 kann nicht geschrieben werden")
        .arg(QDir::toNativeSeparators(path))
        .toStdString();
}
} // namespace

WriteError::WriteError(const QString& path)
    : std::runtime_error(writeErrorText(path))
    , path_(path) {}

IniFile::IniFile(QString path, QLocale locale)
    : path_(std::move(path))
    , locale_(std::move(locale)) {}

QString IniFile::readString(QStringView section, QStringView key, const QString& fallback) const {
    // The qualification is needed, as the member hides the free function of the same name.
    return plat::readString(path_, section, key, fallback);
}

qint32 IniFile::readInteger(QStringView section, QStringView key, qint32 fallback) const {
    // The empty default is no number, so a missing key, an empty value and a malformed one all end
    // at the fallback.
    return parseInteger(readString(section, key, QString())).value_or(fallback);
}

bool IniFile::readBool(QStringView section, QStringView key, bool fallback) const {
    // A word such as "true" is no number and yields the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

double IniFile::readFloat(QStringView section, QStringView key, double fallback) const {
    // The text is read with this object's locale: "1,5" written under a German one gives the
    // fallback under an English one.
    return parseFloat(readString(section, key, QString()), locale_).value_or(fallback);
}

void IniFile::writeString(QStringView section, QStringView key, QStringView value) {
    if (!plat::writeString(path_, section, key, value)) {
        throw WriteError(path_);
    }
}

void IniFile::writeInteger(QStringView section, QStringView key, qint32 value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(QStringView section, QStringView key, bool value) {
    writeString(section, key, value ? u"1" : u"0");
}

void IniFile::writeFloat(QStringView section, QStringView key, double value) {
    // Uses the same locale as readFloat, so that the separator written is the one expected on
    // reading.
    writeString(section, key, formatFloat(value, locale_));
}

} // namespace plat
