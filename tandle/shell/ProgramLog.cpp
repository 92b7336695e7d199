#include "tandle/shell/ProgramLog.h"

#include <cstdio>

namespace tandle::program_log {

namespace {

QtMessageHandler toolkitHandler = nullptr;

void write(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (const std::optional<QString> text = line(type, context.category, message))
        write(*text);
    else if (toolkitHandler)
        toolkitHandler(type, context, message);
}

} // namespace

std::optional<QString> line(QtMsgType, const char* category, const QString& message) {
    if (category && QByteArrayView(category).startsWith("qt."))
        return std::nullopt;
    return message;
}

std::optional<QString> line(LogLevel level, std::string_view message) {
    if (level == LogLevel::debug)
        return std::nullopt;
    return QString::fromUtf8(message.data(), qsizetype(message.size()));
}

void install() {
    toolkitHandler = qInstallMessageHandler(handle);
    Log::setSink([](LogLevel level, std::string_view, std::string_view message) {
        if (const std::optional<QString> text = line(level, message))
            write(*text);
    });
}

} // namespace tandle::program_log
