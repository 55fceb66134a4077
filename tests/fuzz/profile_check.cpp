/*
 * Takes a fixed set of section and key pairs through one settings text: first it reads them all,
 * then it writes several values to each and tests the text that results. The first broken property
 * comes back as a sentence, and an empty string means that none broke. Nothing is kept between
 * calls, so a failing text fails again on its own.
 */
#include "tests/fuzz/profile_check.h"

#include "platform/profile.h"

#include <QString>
#include <optional>

namespace fuzzcheck {
namespace {

using plat::findValue;
using plat::replaceValue;

struct Key {
    const char16_t* section;
    const char16_t* key;
};

constexpr Key keys[] = {{u"Setup", u"PRZ"}, {u"Setup", u"Ton"}, {u"setup", u"n0"},
                        {u"Setup", u"P9"},  {u"Other", u"PRZ"}, {u"Other", u"X"}};

std::string describe(const Key& key, const char* what) {
    return QStringLiteral("[%1] %2: %3")
        .arg(QStringView(key.section), QStringView(key.key), QString::fromLatin1(what))
        .toStdString();
}

// The write goes into after while content stays as it was, so the other keys can be compared
// before and after it.
std::string checkWrite(QByteArrayView content, const Key& written, QStringView value) {
    const QByteArray after = replaceValue(content, written.section, written.key, value);
    if (findValue(after, written.section, written.key) != value.toString()) {
        return describe(written, "does not read back as written");
    }
    for (const Key& other : keys) {
        // Case is ignored here, so an entry in keys that differed from the written one by case
        // alone would be allowed to change with it.
        const bool same =
            QStringView(other.section).compare(written.section, Qt::CaseInsensitive) == 0 &&
            QStringView(other.key).compare(written.key, Qt::CaseInsensitive) == 0;
        if (!same && findValue(after, other.section, other.key) !=
                         findValue(content, other.section, other.key)) {
            return describe(other, "changed by a write to another key");
        }
    }
    if (replaceValue(after, written.section, written.key, value) != after) {
        return describe(written, "changed again by the same write");
    }
    return {};
}

} // namespace

std::string checkProfileText(QByteArrayView content) {
    for (const Key& key : keys) {
        (void)findValue(content, key.section, key.key);
    }
    for (const Key& key : keys) {
        // Each value starts again from the original content, not from the result of the write
        // before.
        for (QStringView value :
             {QStringView(u"1,5"), QStringView(u""), QStringView(u"J\u00FCrgen........")}) {
            if (std::string failure = checkWrite(content, key, value); !failure.empty()) {
                return failure;
            }
        }
    }
    return {};
}

} // namespace fuzzcheck
