#pragma once
// Profile (INI) files, read and written one key per call.
//
// The file format, as read and written here:
// - A line "[name]" opens the section "name"; lines before the first section
//   belong to none. Lines whose first non-blank character is ';' are comments.
// - A line "key=value" inside a section holds a key; blanks around the key and
//   around the value are not part of them. A line with no '=' holds no key.
// - Section and key names match regardless of case. Of two equal sections or
//   two equal keys in a section, the first one counts, for reading and for
//   writing.
// - Text is UTF-8 (a leading byte-order mark is skipped); bytes that are not
//   valid UTF-8 read as replacement characters. Lines end in LF or CR LF.
//
// A write changes only the key's own line, or inserts one: a key that is new
// goes after the last key of its section, a section that is new goes at the
// end of the file, and the file is created by the first write. Every other
// byte of the file stays as it was, and new lines take the file's line ending.
// The file is replaced atomically (written aside, then renamed over it), so a
// crash or a kill at any moment leaves either the old or the new file.
//
// A file that may be written in a folder that may not (an existing file the
// user owns in a read-only install) cannot be replaced that way; it is
// rewritten in place instead: the bytes from the first changed one on, in
// one write, then the file cut to its new length and synced. A kill lands
// before or after that write (a file this small goes in one piece); between
// it and the cut it leaves the old file's last bytes after the new end, a
// line fragment that holds no key or repeats one standing before it, which
// never counts. A crash of the machine before the sync can leave the changed
// part torn: the keys before the changed one always survive, the changed key
// and the ones after it may read damaged or as their defaults.
//
// Nothing is cached: every call reads the file afresh.

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>
#include <stdexcept>

namespace plat {

// The value of a key in the text of a profile file; nothing when the section
// or the key is missing.
std::optional<QString> findValue(QByteArrayView content, QStringView section, QStringView key);

// The text of a profile file after writing `value` to `key` in `section`.
// Line breaks and NUL characters in the names or the value would break the
// line structure; they are written as blanks.
QByteArray replaceValue(QByteArrayView content, QStringView section, QStringView key,
                        QStringView value);

// The file's value, or `fallback` when the file, the section or the key is
// missing or the file cannot be read.
QString readString(const QString& path, QStringView section, QStringView key,
                   const QString& fallback);

// Writes one key; false when the file could not be replaced (the folder not
// writable, the path a folder, the disk full). The old file is then unchanged.
bool writeString(const QString& path, QStringView section, QStringView key, QStringView value);

// A replace writes the new file aside first, beside the old one under its
// name, a dot and six letters ("BL13~.ini.aBcDeF"), and renames it over the
// old one; a writer killed in between leaves that temporary behind. Whether
// `name` is such a temporary of the file named `fileName` (names only, no
// folders).
bool isReplaceTemporary(QStringView name, QStringView fileName);

// Removes what killed replaces of the file at `path` left beside it: regular
// files of the effective user named as isReplaceTemporary says; never a link,
// a folder, another user's file or the file itself. Only while no other
// writer of the file can be running, as a replace under way would fail. The
// number of files removed.
int removeStaleTemporaries(const QString& path);

// Whole numbers as profile values: decimal, or hexadecimal after "$" or "0x",
// with an optional sign; anything else (trailing letters, a value out of the
// 32-bit range, an empty text) is not a number.
std::optional<qint32> parseInteger(QStringView text);

// A decimal number in the locale's format: optional sign, digits with the
// locale's decimal separator, optional exponent. No group separators; a
// value that overflows a double, "nan" and "inf" are not numbers.
std::optional<double> parseFloat(QStringView text, const QLocale& locale);

// General format with up to 15 significant digits and the locale's decimal
// separator: 1.5 is "1,5" in a German locale, 1.0 is "1".
QString formatFloat(double value, const QLocale& locale);

// The error of a failed write; its text names the file.
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const QString& path);
    const QString& path() const { return path_; }

private:
    QString path_;
};

// One open profile file, in the manner of an INI file object: typed reads
// with defaults, and writes that throw WriteError on failure. It keeps only
// the path; each call goes to the file.
class IniFile {
public:
    explicit IniFile(QString path, QLocale locale = QLocale());

    QString readString(QStringView section, QStringView key, const QString& fallback) const;
    qint32 readInteger(QStringView section, QStringView key, qint32 fallback) const;
    // Any whole number other than 0 is true.
    bool readBool(QStringView section, QStringView key, bool fallback) const;
    double readFloat(QStringView section, QStringView key, double fallback) const;

    void writeString(QStringView section, QStringView key, QStringView value);
    void writeInteger(QStringView section, QStringView key, qint32 value);
    void writeBool(QStringView section, QStringView key, bool value);
    void writeFloat(QStringView section, QStringView key, double value);

    const QString& path() const { return path_; }

private:
    QString path_;
    QLocale locale_;
};

} // namespace plat
