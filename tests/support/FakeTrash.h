#pragma once

#include "tandle/platform/Trash.h"

#include <QStringList>

namespace tandle::test {

// A Trash that records every path it was asked to take and answers with `result`; the files
// themselves are left alone.
class FakeTrash final : public Trash {
public:
    Result result = Result::trashed;
    QStringList requested;

    Result moveToTrash(const QString& path) override {
        requested.append(path);
        return result;
    }
};

} // namespace tandle::test
