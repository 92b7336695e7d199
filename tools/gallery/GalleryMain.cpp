// Renders every window of the application offscreen over fixture histories, in both themes and
// both colour schemes, into PNG files: tandle-gallery [output folder].
#include "GalleryRun.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    const int failures = tandle::gallery::renderGallery(out);
    std::printf("wrote the gallery to %s\n", qPrintable(out));
    return failures == 0 ? 0 : 1;
}
