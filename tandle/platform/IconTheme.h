#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace tandle {

// Finds named icons in the freedesktop icon themes (the user's theme, what it inherits, then
// hicolor, then the pixmaps folders) and loads them into images. Reads files only and draws
// into QImage, so it is safe on any thread.
class IconTheme {
public:
    // `baseDirs` hold the theme folders ("~/.icons", "<data dir>/icons"); `pixmapDirs` the
    // unthemed fallback folders.
    IconTheme(QStringList baseDirs, QStringList pixmapDirs, QString themeName);
    static IconTheme fromEnvironment();

    // The file that best serves the icon at `size` pixels; an absolute path is taken as it is.
    // Empty when none is found.
    QString lookup(const QString& iconName, int size) const;
    // The icon drawn at `size` × `size` pixels (a vector icon) or as stored (a bitmap).
    QImage load(const QString& iconName, int size) const;

    const QStringList& themeChain() const { return chain_; }

private:
    QString findFile(const QString& subdir, const QString& iconName) const;
    QString lookupInTheme(const QString& theme, const QString& iconName, int size) const;

    QStringList baseDirs_;
    QStringList pixmapDirs_;
    QStringList chain_;
};

} // namespace tandle
