#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace tandle {

// One row of the overview's legend: a coloured dot, the title over the count, and the size over
// the share of the total at the trailing edge. The texts come formatted.
class StorageLegendRow final : public QWidget {
    Q_OBJECT
public:
    StorageLegendRow(const QColor& color, const QString& title, QWidget* parent = nullptr);

    void setTexts(const QString& count, const QString& size, const QString& percent);

    QString title() const;
    QString count() const;
    QString size() const;
    QString percent() const;

private:
    QLabel* title_;
    QLabel* count_;
    QLabel* size_;
    QLabel* percent_;
};

} // namespace tandle
