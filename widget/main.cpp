/*
 * Builds the widget from the system clock, its settings and its autostart entry, then runs the
 * event loop.
 */
#include "widget/TandleWidget.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Its own name, so its settings live apart from the application's.
    QApplication::setOrganizationName(QStringLiteral("tandle-widget"));
    QApplication::setApplicationName(QStringLiteral("tandle-widget"));
    QApplication::setApplicationDisplayName(tandle::widget::TandleWidget::displayName());

    // QSettings takes its location from the organization and application names, so both must be
    // set first.
    QSettings settings;
    tandle::widget::WidgetAutostart autostart(tandle::widget::WidgetAutostart::standardFolder(),
                                              QCoreApplication::applicationFilePath());
    // Declared last, so it is destroyed before the settings and autostart it is given.
    tandle::widget::TandleWidget widget(tandle::widget::WidgetClock::system(), settings, autostart,
                                        [] { QCoreApplication::quit(); });
    widget.show();
    return QApplication::exec();
}
