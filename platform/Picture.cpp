/*
 * Loads the program's resource images into one Picture: each readable file adds a pixmap to the
 * icon, the first sets the scale-1 size, and pixmapFor asks the icon for that size at a display's
 * pixel ratio.
 */
#include "platform/Picture.h"

#include "platform/StandardFolders.h"

#include <QImageReader>

QPixmap Picture::pixmapFor(qreal devicePixelRatio) const
{
    return icon.pixmap(size, devicePixelRatio);
}

std::optional<Picture> Picture::OpenFilesFromApp(const QStringList &fileNames)
{
    Picture picture;
    for (const QString &name : fileNames) {
        const auto item = SpecialFolder::GetResource(name);
        if (!item)
            return std::nullopt;
        QImageReader reader(item->NativePath());
        const QImage image = reader.read();
        if (image.isNull()) {
            if (picture.size.isEmpty())
                return std::nullopt; // the scale-1 image is the one that must be there
            // A later file that cannot be read is skipped, keeping the images already loaded.
            continue;
        }
        if (picture.size.isEmpty())
            picture.size = image.size();
        picture.icon.addPixmap(QPixmap::fromImage(image));
    }
    if (picture.size.isEmpty())
        return std::nullopt;
    return picture;
}
