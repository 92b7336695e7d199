#pragma once

#include <QString>

namespace tandle {

struct LinkFetchFailure {
    // Definite failures (no such host, a 4xx answer) will not heal by retrying soon; passing
    // ones (time-outs, no network, 5xx, TLS trouble) may well heal within the hour.
    enum class Kind { definite, passing };
    Kind kind = Kind::passing;
    QString description;
};

} // namespace tandle
