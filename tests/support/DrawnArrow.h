#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace tandle::test {

// Whether a pull-down button, drawn, ends in its menu's arrow standing alone: its last mark is
// no wider than the arrow and is not cut by the edge, with clear columns and the title's ink
// before it, whether the button is borderless or drawn with a bezel. Empty when so; otherwise
// what is wrong.
inline QString arrowStandsApart(QToolButton& button) {
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Columns of the button that carry ink: a pixel unlike most of its column (the button's
    // fill, or nothing for a borderless one), away from a bezel's top and bottom edges.
    const int top = 3;
    const int bottom = image.height() - 4;
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
    };
    std::vector<bool> ink(std::size_t(image.width()), false);
    for (int x = 0; x < image.width(); ++x) {
        std::map<QRgb, int> seen;
        for (int y = top; y <= bottom; ++y)
            ++seen[image.pixel(x, y)];
        const QRgb fill = std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                          })->first;
        for (int y = top; y <= bottom; ++y)
            if (distance(image.pixel(x, y), fill) > 120)
                ink[std::size_t(x)] = true;
    }
    int last = image.width() - 1;
    while (last >= 0 && !ink[std::size_t(last)])
        --last;
    if (last < 0 || last >= image.width() - 1)
        return QStringLiteral("the arrow is cut at the edge");
    int arrowStart = last;
    while (arrowStart > 0 && ink[std::size_t(arrowStart - 1)])
        --arrowStart;
    const int arrowWidth = QFontMetrics(button.font()).horizontalAdvance(QStringLiteral("▾"));
    if (last - arrowStart + 1 > arrowWidth)
        return QStringLiteral("the last mark is %1 px wide, the arrow %2 px")
            .arg(last - arrowStart + 1)
            .arg(arrowWidth);
    if (arrowStart < 1 ||
        std::find(ink.begin(), ink.begin() + arrowStart - 1, true) == ink.begin() + arrowStart - 1)
        return QStringLiteral("no title before the arrow");
    return {};
}

} // namespace tandle::test
