#include "tandle/platform/UserDefaults.h"

namespace tandle {

namespace {
// Dates are kept as seconds since 1970 under a typed wrapper so they never read as plain numbers.
constexpr const char* datePrefix = "date:";
} // namespace

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

UserDefaults::~UserDefaults() = default;

std::unique_ptr<UserDefaults> UserDefaults::openStandard() {
    return std::make_unique<UserDefaults>(std::make_unique<QSettings>("tandle", "tandle"));
}

std::unique_ptr<UserDefaults> UserDefaults::openFile(const QString& iniPath) {
    return std::make_unique<UserDefaults>(
        std::make_unique<QSettings>(iniPath, QSettings::IniFormat));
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
