/*
 * Checks two resource files from the source tree without starting an application: the Windows icon
 * must hold seven uncompressed bitmaps in a fixed order of sizes and colour depths, and the
 * resource script must link that icon and declare a final release. readIcon parses the icon
 * directory into entries, each with its declared size, bit count and raw image bytes. The first
 * test compares these entries with the expected list and checks each image's header and total byte
 * count. QVT_SOURCE_DIR has to be defined at build time, since both paths are built from it.
 */
#include <QFile>
#include <QTest>
#include <QtEndian>

// The icon and version resource linked into the Windows executable.
class TestWindowsIcon : public QObject
{
    Q_OBJECT

    struct Entry
    {
        int size = 0;
        int bitCount = 0;
        QByteArray image;
    };

    static QList<Entry> readIcon(const QByteArray &file)
    {
        QList<Entry> entries;
        const auto *data = reinterpret_cast<const uchar *>(file.constData());
        // An icon file starts with a 6-byte header whose second 16-bit field is the resource type,
        // 1 for icons; shorter input or any other type gives an empty list.
        if (file.size() < 6 || qFromLittleEndian<quint16>(data + 2) != 1)
            return entries;
        const int count = qFromLittleEndian<quint16>(data + 4);
        // Each directory entry is 16 bytes after the header; the loop stops early when the file is
        // too short for the next one, so a truncated directory gives fewer entries than the count
        // claims.
        for (int i = 0; i < count && 6 + 16 * (i + 1) <= file.size(); ++i) {
            const uchar *dir = data + 6 + 16 * i;
            Entry entry;
            // A width byte of 0 means 256 pixels.
            entry.size = dir[0] == 0 ? 256 : dir[0];
            entry.bitCount = qFromLittleEndian<quint16>(dir + 6);
            const quint32 length = qFromLittleEndian<quint32>(dir + 8);
            const quint32 offset = qFromLittleEndian<quint32>(dir + 12);
            // mid() clips an offset or length past the end, so such an entry gives a short or
            // empty image that the size checks then reject.
            entry.image = file.mid(offset, length);
            entries.append(entry);
        }
        return entries;
    }

private slots:
    void iconHoldsSevenBitmaps()
    {
        QFile file(QStringLiteral(QVT_SOURCE_DIR "/resources/quorvantile.ico"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<Entry> entries = readIcon(file.readAll());

        const QList<QPair<int, int>> expected = {{48, 8}, {32, 8}, {16, 8}, {256, 32}, {48, 32}, {32, 32}, {16, 32}};
        QCOMPARE(entries.size(), expected.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Entry &entry = entries.at(i);
            QCOMPARE(entry.size, expected.at(i).first);
            QCOMPARE(entry.bitCount, expected.at(i).second);
            QVERIFY2(!entry.image.startsWith("\x89PNG"), "stored as PNG, not as a bitmap");
            // A bitmap starts with its 40-byte header: width, twice the height (image and mask), bits.
            QVERIFY(entry.image.size() >= 40);
            const auto *header = reinterpret_cast<const uchar *>(entry.image.constData());
            QCOMPARE(qFromLittleEndian<quint32>(header), quint32(40));
            QCOMPARE(qFromLittleEndian<qint32>(header + 4), qint32(entry.size));
            QCOMPARE(qFromLittleEndian<qint32>(header + 8), qint32(2 * entry.size));
            QCOMPARE(int(qFromLittleEndian<quint16>(header + 14)), entry.bitCount);
            // Only 8-bit images carry a palette of 256 four-byte colours; 32-bit images have none.
            const int palette = entry.bitCount == 8 ? 256 * 4 : 0;
            // Rows are padded to 4 bytes. Example, 48 px at 8 bits: 48*((48+3)/4*4)=2304 pixel
            // bytes, a 1-bit mask of 48*((48+31)/32*4)=384 bytes, so 40+1024+2304+384=3752 in all.
            const int pixels = entry.size * ((entry.size * entry.bitCount / 8 + 3) / 4 * 4);
            const int mask = entry.size * ((entry.size + 31) / 32 * 4);
            QCOMPARE(entry.image.size(), 40 + palette + pixels + mask);
        }
    }

    void versionResourceIsAFinalRelease()
    {
        QFile file(QStringLiteral(QVT_SOURCE_DIR "/resources/quorvantile.rc"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("102 ICON \"quorvantile.ico\""));
        QVERIFY(text.contains("FILEVERSION 3,6,0,0"));
        QVERIFY(text.contains("VALUE \"ProductVersion\", \"3.6\""));
        // Neither spelling of a special-build entry may appear in the script.
        QVERIFY(!text.contains("SPECIALBUILD"));
        QVERIFY(!text.contains("SpecialBuild"));
    }
};

QTEST_APPLESS_MAIN(TestWindowsIcon)
#include "tst_windowsicon.moc"
