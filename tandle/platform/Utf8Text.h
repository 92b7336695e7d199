#pragma once

#include <QString>

#include <string>

namespace tandle {

// The text in UTF-8, written once into a string of its exact length: a large copy is not held
// a third time in between (QString::toStdString goes through a QByteArray). A lone surrogate
// becomes U+FFFD.
std::string utf8Exactly(const QString& text);

} // namespace tandle
