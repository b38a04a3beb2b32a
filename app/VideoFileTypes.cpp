/*
 * Builds the table of the 21 accepted video types, in the same order as VideoFileTypeNames, and
 * hands it to FileTypeRegistry. A helper fills the fields that every entry shares. Extensions may
 * repeat across types; ".avi", for example, belongs to three of them.
 */
#include "app/VideoFileTypes.h"

#include "platform/FileTypeRegistry.h"

namespace {
// The six ASF types all share this one extension list.
const QString AsfExtensions = QStringLiteral(".wmv;.wma;.wm;.asf;.ass;.wvx;.wmx;.wax;.asx");

// Every entry is imported, has no MIME type and conforms to ", public.data". The UTI is empty
// unless it is given, and only the two MPEG types and QuickTime give one.
FileType type(const char *name, const QString &extensions, const char *macType, const char *macCreator,
              const char *uti = "")
{
    FileType t;
    t.Name = QString::fromLatin1(name);
    t.Extensions = extensions;
    t.MacType = QString::fromLatin1(macType);
    t.MacCreator = QString::fromLatin1(macCreator);
    t.MIMEType = QString();
    t.Imported = true;
    t.ConformsTo = QStringLiteral(", public.data");
    t.UTI = QString::fromLatin1(uti);
    return t;
}
} // namespace

void VideoFileTypes()
{
    // An entry's name is what VideoFileTypeNames lists; the Mac type and creator codes are carried
    // through unchanged.
    const QList<FileType> table = {
        type("video/3gpp", QStringLiteral(".3gp;.3gpp"), "3gpp", "TVOD"),
        type("video/3gpp2", QStringLiteral(".3g2;.3gp2"), "3gp2", "TVOD"),
        type("video/avi", QStringLiteral(".avi;.vfw;.avi"), "VfW ", "TVOD"),
        type("video/flc", QStringLiteral(".flc;.fli;.cel"), "FLI ", "TVOD"),
        type("video/mp4", QStringLiteral(".mp4"), "mpg4", "TVOD"),
        type("video/mpeg", QStringLiteral(".mpe;.mpeg;.mpg;.m1s;.m1v;.m1a;.m75;.m15;.mp2;.mpm;.mpv;.mpa"),
             "MPEG", "TVOD", "public.mpeg"),
        type("video/msvideo", QStringLiteral(".avi;.vfw"), "VfW ", "TVOD"),
        type("video/quicktime", QStringLiteral(".moov;.mov;.qt;.mqv"), "MooV", "TVOD",
             "com.apple.quicktime-movie"),
        type("video/sd-video", QStringLiteral(".sdv"), "sdv ", "TVOD"),
        type("video/x-dv", QStringLiteral(".dv;.dif"), "dvc!", "TVOD"),
        type("video/x-m4v", QStringLiteral(".m4v"), "M4V ", "hook"),
        type("video/x-mpeg", QStringLiteral(".mpeg;.mpg;.m1s;.m1v;.m1a;.m75;.m15;.mp2;.mpm;.mpv;.mpa"), "MPEG",
             "TVOD", "public.mpeg"),
        type("video/x-ms-asf", AsfExtensions, "ASF_", "TVOD"),
        type("video/x-ms-asx", AsfExtensions, "ASF_", "TVOD"),
        type("video/x-ms-wm", AsfExtensions, "ASF_", "TVOD"),
        type("video/x-ms-wmv", AsfExtensions, "ASF_", "TVOD"),
        type("video/x-ms-wmx", AsfExtensions, "ASF_", "TVOD"),
        type("video/x-ms-wvx", AsfExtensions, "ASF_", "TVOD"),
        type("video/x-msvideo", QStringLiteral(".vfw;.avi"), "VfW ", "TVOD"),
        type("video/Flash", QStringLiteral(".flv;.swfl;.swf2"), "", ""),
        type("video/dvd", QStringLiteral(".vob"), "", ""),
    };
    // The registry is cleared first, so each call leaves just this table registered; BenchApp
    // calls this again for each fresh object.
    FileTypeRegistry::clear();
    for (const FileType &t : table)
        FileTypeRegistry::registerType(t);
}
