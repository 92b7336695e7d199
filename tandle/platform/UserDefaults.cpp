#include "tandle/platform/UserDefaults.h"

#include "core/storage/HistoryFileCheck.h"

#include <QFile>
#include <QStringDecoder>

#include <filesystem>

namespace tandle {

namespace {
// Dates are kept as seconds since 1970 under a typed wrapper so they never read as plain numbers.
constexpr const char* datePrefix = "date:";
} // namespace

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

UserDefaults::~UserDefaults() = default;

namespace {

// Settings we wrote are text; anything else (random bytes, another program's binary file) would
// be overwritten by the first setting saved. Text is always ours to read: lines Qt does not take
// (a "#" comment, a line without "=") make it report a format error, but a file of nothing else
// is an empty one, and in a file with settings every setting still reads.
bool isUnreadable(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder only decodes when its result is taken.
    [[maybe_unused]] const QString text = utf8.decode(bytes);
    return utf8.hasError();
}

} // namespace

std::unique_ptr<UserDefaults>
UserDefaults::open(const QString& path, const std::function<std::unique_ptr<QSettings>()>& make) {
    QString setAside;
    if (isUnreadable(path)) {
        if (auto moved = historyFile::setAside(std::filesystem::path(path.toStdString()))) {
            setAside = QString::fromStdString(moved->string());
            qWarning("Unreadable settings file moved to %s", qPrintable(setAside));
        } else {
            qWarning("Unreadable settings file cannot be moved aside: %s", qPrintable(path));
        }
    }
    auto defaults = std::make_unique<UserDefaults>(make());
    defaults->setAsidePath_ = setAside;
    return defaults;
}

std::unique_ptr<UserDefaults> UserDefaults::openStandard() {
    const QString path = QSettings("tandle", "tandle").fileName();
    return open(path, [] { return std::make_unique<QSettings>("tandle", "tandle"); });
}

std::unique_ptr<UserDefaults> UserDefaults::openFile(const QString& iniPath) {
    return open(iniPath,
                [&iniPath] { return std::make_unique<QSettings>(iniPath, QSettings::IniFormat); });
}

QString UserDefaults::setAsideNotice() const {
    if (setAsidePath_.isEmpty())
        return {};
    // The path last, on a line of its own: a toast shortens it in its middle, never drops it.
    return QStringLiteral("The settings file could not be read; the default settings are used "
                          "and the file was moved to:\n%1")
        .arg(setAsidePath_);
}

bool UserDefaults::contains(const QString& key) const {
    return settings_->contains(key);
}

QVariant UserDefaults::value(const QString& key) const {
    return settings_->value(key);
}

QString UserDefaults::string(const QString& key, const QString& fallback) const {
    QVariant v = settings_->value(key);
    if (!v.isValid() || v.typeId() == QMetaType::Bool)
        return fallback;
    return v.canConvert<QString>() ? v.toString() : fallback;
}

bool UserDefaults::boolean(const QString& key, bool fallback) const {
    QVariant v = settings_->value(key);
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // INI files give strings back.
    const QString s = v.toString();
    if (s == "true" || s == "1")
        return true;
    if (s == "false" || s == "0")
        return false;
    return fallback;
}

double UserDefaults::number(const QString& key, double fallback) const {
    QVariant v = settings_->value(key);
    bool ok = false;
    double d = v.toDouble(&ok);
    return v.isValid() && ok ? d : fallback;
}

qint64 UserDefaults::integer(const QString& key, qint64 fallback) const {
    QVariant v = settings_->value(key);
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (!ok) {
        double d = v.toDouble(&ok);
        n = static_cast<qint64>(d);
    }
    return v.isValid() && ok ? n : fallback;
}

std::optional<Date> UserDefaults::date(const QString& key) const {
    const QString s = settings_->value(key).toString();
    if (!s.startsWith(datePrefix))
        return std::nullopt;
    bool ok = false;
    double seconds = s.mid(int(qstrlen(datePrefix))).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Date{seconds};
}

QByteArray UserDefaults::data(const QString& key) const {
    return settings_->value(key).toByteArray();
}

void UserDefaults::set(const QString& key, const QVariant& value) {
    settings_->setValue(key, value);
    emit changed(key);
}

void UserDefaults::setDate(const QString& key, Date date) {
    set(key, QString(datePrefix) + QString::number(date.secondsSince1970, 'g', 17));
}

void UserDefaults::remove(const QString& key) {
    settings_->remove(key);
    emit changed(key);
}

void UserDefaults::sync() {
    settings_->sync();
}

} // namespace tandle
