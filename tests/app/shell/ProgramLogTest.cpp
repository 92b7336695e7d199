#include "tandle/shell/ProgramLog.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace tandle;

namespace {

Q_LOGGING_CATEGORY(shellCategory, "Shell")
Q_LOGGING_CATEGORY(toolkitCategory, "qt.tandle.test")

// What the program writes to stderr while `write` runs.
QString stderrOf(const std::function<void()>& write, const std::filesystem::path& file) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int into = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(into, STDERR_FILENO);
    ::close(into);
    write();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QFile read(QString::fromStdString(file.string()));
    read.open(QIODevice::ReadOnly);
    return QString::fromUtf8(read.readAll());
}

} // namespace

class ProgramLogTest : public QObject {
    Q_OBJECT
private slots:
    void linesReadAsTheUsersWithoutTheProgramsCategories_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line"); // null: left to the toolkit
        QTest::newRow("the shell's") << "Shell"
                                     << "Another Tandle is using this history"
                                     << "Another Tandle is using this history";
        QTest::newRow("the default category") << "default"
                                              << "Link preview failed"
                                              << "Link preview failed";
        QTest::newRow("link previews") << "LinkPreview"
                                       << "Cannot load libcurl"
                                       << "Cannot load libcurl";
        QTest::newRow("the toolkit's") << "qt.qpa.xcb"
                                       << "QXcbConnection: error" << QString();
    }
    void linesReadAsTheUsersWithoutTheProgramsCategories() {
        QFETCH(QString, category);
        QFETCH(QString, message);
        QFETCH(QString, line);
        const QByteArray name = category.toUtf8();
        const std::optional<QString> shown =
            program_log::line(QtWarningMsg, name.constData(), message);
        QCOMPARE(shown.has_value(), !line.isNull());
        if (shown)
            QCOMPARE(*shown, line);
    }

    void theCoresLinesLeaveOutTheirCategoryAndDebugLines() {
        QCOMPARE(program_log::line(LogLevel::error, "History write failed: disk full"),
                 std::optional<QString>(QStringLiteral("History write failed: disk full")));
        QCOMPARE(program_log::line(LogLevel::info, "3 kept images were saved"),
                 std::optional<QString>(QStringLiteral("3 kept images were saved")));
        QCOMPARE(program_log::line(LogLevel::debug, "paging"), std::nullopt);
    }

    // Installed, as the program does at start: its messages and the core's reach stderr alone;
    // the toolkit's go on to the handler that was there before, with their category.
    void installedTheProgramWritesItsMessagesAlone() {
        test::TempDir dir;
        static QStringList handedOn;
        handedOn.clear();
        const QString written = stderrOf(
            [] {
                const QtMessageHandler before = qInstallMessageHandler(
                    [](QtMsgType, const QMessageLogContext& context, const QString& message) {
                        handedOn << QString::fromLatin1(context.category) + ": " + message;
                    });
                program_log::install();
                qCWarning(shellCategory) << "Cannot lock the history";
                Log::error("Store", "History write failed");
                Log::debug("Store", "not shown");
                qCWarning(toolkitCategory) << "the toolkit's";
                qInstallMessageHandler(before);
                Log::setSink({});
            },
            dir / "stderr");
        QCOMPARE(written.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Cannot lock the history", "History write failed"}));
        QCOMPARE(handedOn, QStringList{"qt.tandle.test: the toolkit's"});
    }
};

TANDLE_QTEST_MAIN(ProgramLogTest);
#include "ProgramLogTest.moc"
