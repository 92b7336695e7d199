#pragma once

#include "core/support/Date.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace tandle {

// The user's settings, under the same key names and value types everywhere. Backed by QSettings:
// the application opens the native store of organisation "tandle"; tests open an INI file in a
// temp folder, which is the same code path on a real file.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    explicit UserDefaults(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    ~UserDefaults() override;

    // A file that cannot be settings of ours (NUL bytes, or not UTF-8) is moved aside as a
    // damaged history is ("<name>.unusable-<time>"), and the defaults are used. Lines Qt does
    // not take (comments, lines without "=") leave the file alone: one of nothing else reads as
    // empty. QSettings writes the whole file anew, without such lines, when a setting is saved.
    static std::unique_ptr<UserDefaults> openStandard();
    static std::unique_ptr<UserDefaults> openFile(const QString& iniPath);

    // Where an unreadable settings file was moved at the opening; empty when it was fine.
    const QString& setAsidePath() const { return setAsidePath_; }
    // What the user is told of it, once.
    QString setAsideNotice() const;

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    // Typed reads: the fallback when the key is absent or holds something of another type.
    QString string(const QString& key, const QString& fallback = {}) const;
    bool boolean(const QString& key, bool fallback) const;
    double number(const QString& key, double fallback) const;
    qint64 integer(const QString& key, qint64 fallback) const;
    std::optional<Date> date(const QString& key) const;
    QByteArray data(const QString& key) const;

    void set(const QString& key, const QVariant& value);
    void setDate(const QString& key, Date date);
    void remove(const QString& key);
    void sync();

signals:
    // After any write or removal through this object.
    void changed(const QString& key);

private:
    static std::unique_ptr<UserDefaults>
    open(const QString& path, const std::function<std::unique_ptr<QSettings>()>& make);

    std::unique_ptr<QSettings> settings_;
    QString setAsidePath_;
};

} // namespace tandle
