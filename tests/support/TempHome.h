#pragma once

#include "support/TempDir.h"

#include <QByteArray>
#include <QtGlobal>

#include <filesystem>

namespace tandle::test {

// The user's home and configuration folders in a fresh temp folder while this object lives:
// the desktop's standard folders (Pictures, Desktop) are then only those a test makes.
class TempHome {
public:
    TempHome()
        : previousHome_(qgetenv("HOME")), previousConfig_(qgetenv("XDG_CONFIG_HOME")),
          hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        std::filesystem::create_directories(home());
        qputenv("HOME", QByteArray::fromStdString(home().string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir_ / "config").string()));
    }
    ~TempHome() {
        qputenv("HOME", previousHome_);
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", previousConfig_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::filesystem::path home() const { return dir_ / "home"; }

private:
    TempDir dir_;
    QByteArray previousHome_;
    QByteArray previousConfig_;
    bool hadConfig_;
};

} // namespace tandle::test
