#pragma once

#include <QObject>

// Where the widget's window stands, kept in its own settings between runs.
class WidgetPositionTest : public QObject {
    Q_OBJECT
private slots:
    void place_data();
    void place();
    void storedPositionSurvivesANewSettingsObject();
    void unreadablePositionCountsAsNone();
    void widgetOpensWhereItWasLeftAndKeepsNewPlaces();
    void widgetWindowStaysOnTheDesktop();
};
