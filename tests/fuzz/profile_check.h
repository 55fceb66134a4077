#pragma once
// The properties every profile text must keep, whatever its bytes: reading
// never fails, a write makes the key read back as written, leaves every other
// key as it was, and writing the same value again changes nothing.

#include <QByteArrayView>
#include <string>

namespace fuzzcheck {

// An empty text when every property holds, else what broke.
std::string checkProfileText(QByteArrayView content);

} // namespace fuzzcheck
