#pragma once

#include <QIcon>
#include <QSize>
#include <QStringList>

#include <optional>

// One picture with its images for several display scales.
struct Picture
{
    QIcon icon;
    QSize size; // at scale 1

    QPixmap pixmapFor(qreal devicePixelRatio) const;

    // Loads the program's own picture files from its resources folder, the
    // scale-1 file first. Nothing when the scale-1 file cannot be read.
    static std::optional<Picture> OpenFilesFromApp(const QStringList &fileNames);
};
