/*
 * Checks MovieContainer's test that a finished movie is complete. initTestCase() has the external
 * tool encode one clip into each container once and keeps the bytes. Helpers build MP4 boxes and
 * Matroska EBML elements by hand for malformed cases. Each case is run through isWhole() with an
 * in-memory reader and through isWholeFile() on a written file. Further tests check that
 * non-regular paths are refused, and that a sparse multi-gigabyte reader is read for at most 256
 * bytes.
 */
#include "support/Clips.h"
#include "support/TestApp.h"

#include "platform/MovieContainer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

#include <memory>
#include <vector>

using MovieContainer::Kind;

namespace {

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray bigEndian64(quint64 value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The 32-bit size counts the 8-byte header: box("mvhd") is 8 bytes, so box("moov", box("mvhd")) is
// 16.
QByteArray box(const char *type, const QByteArray &content = {})
{
    return bigEndian32(quint32(8 + content.size())) + type + content;
}

// A box stating its size in 64 bits; `size` defaults to the true one.
QByteArray largeBox(const char *type, const QByteArray &content, quint64 size = 0)
{
    // A size field of 1 means a 64-bit size follows, making the header 16 bytes: largeBox("mdat",
    // Frames) states 56.
    return bigEndian32(1) + type + bigEndian64(size ? size : quint64(16 + content.size())) + content;
}

// Only a header, with whatever size is stated, for boxes whose size disagrees with what follows.
QByteArray boxHeader(quint32 size, const char *type)
{
    return bigEndian32(size) + type;
}

// An EBML variable-length integer of `length` bytes.
QByteArray vint(quint64 value, int length = 1)
{
    // The marker bit at position 7 * length gives the width: 40 in one byte is 0x80 | 40 = 0xA8,
    // and in eight bytes starts with 0x01. The value must fit in 7 * length bits.
    return bigEndian64(value | (quint64(1) << (7 * length))).right(length);
}

const QByteArray EbmlId("\x1A\x45\xDF\xA3", 4);
const QByteArray SegmentId("\x18\x53\x80\x67", 4);
// All value bits set is EBML's unknown size, in one and in eight bytes.
const QByteArray UnknownSize1("\xFF", 1);
const QByteArray UnknownSize8("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);

// An element is its ID, its content size as a vint of sizeLength bytes, then the content.
QByteArray element(const QByteArray &id, const QByteArray &content, int sizeLength = 1)
{
    return id + vint(quint64(content.size()), sizeLength) + content;
}

// EBMLVersion 1, DocType "matroska".
const QByteArray EbmlHeader = element(EbmlId, QByteArray("\x42\x86\x81\x01\x42\x82\x88matroska", 15));
// Filler content for mdat boxes and Segments.
const QByteArray Frames(40, 'x');
const QByteArray Text("Not a movie, just a note.\n");

// A file of `size` bytes with `head` at the start, `tail` at the end and zeros
// between, that no drive has to hold.
MovieContainer::Reader sparseReader(const QByteArray &head, const QByteArray &tail, qint64 size, qint64 *bytesRead)
{
    // head and tail are captured by copy, but bytesRead is a pointer the caller must keep alive
    // while the reader is used.
    return [=](qint64 offset, qint64 length) {
        QByteArray bytes;
        const qint64 tailStart = size - tail.size();
        // Reads stop at size, so a request past the end returns fewer bytes, as a real file would.
        for (qint64 at = offset; at < qMin(offset + length, size); ++at) {
            if (at < head.size())
                bytes += head[at];
            else if (at >= tailStart)
                bytes += tail[at - tailStart];
            else
                bytes += '\0';
        }
        *bytesRead += bytes.size();
        return bytes;
    };
}

// One tool run: the output file name, whose extension picks the container, and its extra
// arguments.
struct ToolOutput
{
    QString name;
    QStringList arguments;
};

} // namespace

// The check that a movie the tool finished is whole, before it takes its name.
class TestMovieContainer : public QObject
{
    Q_OBJECT

private slots:
    // Real outputs of the tool, made once, in every container the program writes.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        const QString source = m_folder.filePath(QStringLiteral("source.mp4"));
        QVERIFY(Clips::make(source));
        const QStringList fast{QStringLiteral("--preset"), QStringLiteral("Very Fast 480p30")};
        const QStringList vp9{QStringLiteral("--preset"), QStringLiteral("VP9 MKV 480p30"), QStringLiteral("-f"),
                              QStringLiteral("av_webm")};
        // m4v, MP4 with -O, mkv, and WebM through the VP9 preset.
        const std::vector<ToolOutput> outputs{{QStringLiteral("whole.m4v"), fast},
                                              {QStringLiteral("web.mp4"), fast + QStringList{QStringLiteral("-O")}},
                                              {QStringLiteral("whole.mkv"), fast},
                                              {QStringLiteral("whole.webm"), vp9}};
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const ToolOutput &output : outputs) {
            // All runs are started first and waited for afterwards, so the encodes overlap.
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setProcessChannelMode(QProcess::MergedChannels);
            runs.back()->start(QStringLiteral(QVT_HANDBRAKECLI),
                               QStringList{QStringLiteral("-i"), source, QStringLiteral("-o"),
                                           m_folder.filePath(output.name)}
                                   + output.arguments);
        }
        for (size_t i = 0; i < outputs.size(); ++i) {
            QProcess &run = *runs[i];
            // Five minutes each; on failure the last 2000 bytes of the merged output are shown.
            QVERIFY2(run.waitForFinished(300000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                     run.readAll().right(2000).constData());
            QFile file(m_folder.filePath(outputs[i].name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            m_movies.insert(outputs[i].name, file.readAll());
        }
        // The web-optimized row means something only if the tool moved the index forward.
        const QByteArray web = m_movies.value(QStringLiteral("web.mp4"));
        // moov before mdat shows that -O did move the index forward.
        QVERIFY(web.indexOf("moov") < web.indexOf("mdat"));
        QVERIFY(m_movies.value(QStringLiteral("whole.webm")).contains("webm"));
    }

    void checksTheWholeContainer_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");

        // Each real movie gives five rows: whole, cut to 64 bytes, cut in half, one byte short and
        // one byte extra; only the first is whole.
        for (auto movie = m_movies.cbegin(); movie != m_movies.cend(); ++movie) {
            const QByteArray name = movie.key().toUtf8();
            const QString extension = movie.key().section(u'.', -1);
            const QByteArray &bytes = movie.value();
            QTest::addRow("%s", name.constData()) << extension << bytes << true;
            QTest::addRow("%s cut after the headers", name.constData()) << extension << bytes.left(64) << false;
            QTest::addRow("%s cut in the middle", name.constData()) << extension << bytes.left(bytes.size() / 2) << false;
            QTest::addRow("%s one byte short", name.constData()) << extension << bytes.chopped(1) << false;
            QTest::addRow("%s with a byte after the end", name.constData()) << extension << bytes + '\0' << false;
        }

        const QByteArray ftyp = box("ftyp", "isomisom");
        const QByteArray moov = box("moov", box("mvhd"));
        QTest::newRow("mp4 smallest") << "mp4" << ftyp + moov << true;
        // A 64-bit mdat ahead of moov still ends exactly at the file's end.
        QTest::newRow("mp4 64-bit size") << "mp4" << ftyp + largeBox("mdat", Frames) + moov << true;
        // The stated size is one byte more than the box really has.
        QTest::newRow("mp4 64-bit size past the end")
            << "mp4" << ftyp + moov + largeBox("mdat", Frames, quint64(16 + Frames.size() + 1)) << false;
        // 12 is less than the 16-byte header of a 64-bit box.
        QTest::newRow("mp4 64-bit size inside its header") << "mp4" << ftyp + moov + largeBox("mdat", Frames, 12) + Frames << false;
        // All ones does not fit in a signed 64-bit offset.
        QTest::newRow("mp4 64-bit size over 2^63") << "mp4" << ftyp + moov + largeBox("mdat", Frames, ~quint64(0)) << false;
        // A size of 0 stands for a box running to the end of the file; such a box is expected to
        // be refused here.
        QTest::newRow("mp4 last box of size 0") << "mp4" << ftyp + moov + boxHeader(0, "mdat") + Frames << false;
        // Walked 4 bytes at a time, this one would end right where moov begins.
        QTest::newRow("mp4 box smaller than its header") << "mp4" << ftyp + bigEndian32(4) + moov << false;
        QTest::newRow("mp4 without moov") << "m4v" << ftyp + box("free") + box("mdat", Frames) << false;
        QTest::newRow("mp4 not starting with ftyp") << "mp4" << moov + ftyp << false;
        QTest::newRow("mp4 bytes after the end") << "mp4" << ftyp + moov + "abc" << false;

        const QByteArray segment = element(SegmentId, Frames);
        QTest::newRow("mkv smallest") << "mkv" << EbmlHeader + segment << true;
        // EbmlHeader.mid(5) drops the four-byte ID and one-byte size, reusing the header's content
        // with 8-byte sizes.
        QTest::newRow("mkv 8-byte sizes") << "mkv" << element(EbmlId, EbmlHeader.mid(5), 8) + element(SegmentId, Frames, 8) << true;
        // 127 bytes follow, as many as the size's bits would say if it were known.
        QTest::newRow("mkv Segment of unknown size") << "mkv" << EbmlHeader + SegmentId + UnknownSize1 + QByteArray(127, 'x') << false;
        QTest::newRow("mkv Segment of unknown 8-byte size") << "webm" << EbmlHeader + SegmentId + UnknownSize8 + Frames << false;
        QTest::newRow("mkv Segment past the end") << "mkv" << EbmlHeader + segment.chopped(1) << false;
        QTest::newRow("mkv bytes after the end") << "mkv" << EbmlHeader + segment + "abc" << false;
        QTest::newRow("mkv two Segments") << "mkv" << EbmlHeader + segment + segment << false;
        QTest::newRow("mkv EBML header past the end") << "mkv" << EbmlHeader.left(8) << false;
        QTest::newRow("mkv without EBML header") << "mkv" << segment << false;
        QTest::newRow("mkv one-byte element for the Segment") << "mkv" << EbmlHeader + element("\xEC", Frames) << false;
        QTest::newRow("mkv ID of five bytes") << "mkv" << EbmlHeader + "\x08" + segment << false;
        // A leading zero byte leaves no marker bit in the first byte.
        QTest::newRow("mkv size of nine bytes")
            << "mkv" << EbmlHeader + SegmentId + QByteArray(1, '\0') + bigEndian64(quint64(Frames.size())) + Frames << false;

        // kindOf() sees the extension and the first four bytes: "mov" takes either container,
        // while "mp4" and "mkv" must match their content and "txt" takes neither.
        QTest::newRow("empty mp4") << "mp4" << QByteArray() << false;
        QTest::newRow("empty mkv") << "mkv" << QByteArray() << false;
        QTest::newRow("text mp4") << "mp4" << Text << false;
        QTest::newRow("text mkv") << "mkv" << Text << false;
        QTest::newRow("text of another extension") << "txt" << Text << false;
        QTest::newRow("Matroska of another extension") << "mov" << EbmlHeader + segment << true;
        QTest::newRow("MP4 of another extension") << "mov" << ftyp + moov << true;
        QTest::newRow("MP4 named mkv") << "mkv" << ftyp + moov << false;
        QTest::newRow("Matroska named mp4") << "mp4" << EbmlHeader + segment << false;
    }

    void checksTheWholeContainer()
    {
        QFETCH(QString, extension);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        // kindOf() is given only the first four bytes.
        const Kind kind = MovieContainer::kindOf(extension, bytes.left(4));
        // mid() clamps at the end, so reads past the last byte come back short.
        const auto read = [&bytes](qint64 offset, qint64 length) { return bytes.mid(offset, length); };
        QCOMPARE(MovieContainer::isWhole(kind, bytes.size(), read), whole);

        const QString path = m_folder.filePath(QStringLiteral("checked.") + extension);
        // The same bytes go through the file path, keeping the extension so isWholeFile() picks
        // the same kind.
        writeFile(path, bytes);
        QCOMPARE(MovieContainer::isWholeFile(path), whole);
    }

    void refusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a whole movie") << "link";
        QTest::newRow("folder") << "folder";
        QTest::newRow("pipe") << "pipe";
        // For "missing" nothing is created at the path.
        QTest::newRow("missing") << "missing";
    }

    void refusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("movie.m4v"));
        // A symbolic link is refused even though its target is a whole movie.
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(m_folder.filePath(QStringLiteral("whole.m4v")), path));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        QVERIFY(!MovieContainer::isWholeFile(path));
    }

    // The check runs on every finished movie; reading one would take as long as copying it.
    void readsOnlyHeaders_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<qint64>("size");

        for (auto movie = m_movies.cbegin(); movie != m_movies.cend(); ++movie) {
            // Names ending in mp4 or m4v are MP4; mkv and webm are Matroska.
            const Kind kind = movie.key().endsWith(QLatin1String("mp4")) || movie.key().endsWith(QLatin1String("m4v"))
                                  ? Kind::Mp4
                                  : Kind::Matroska;
            QTest::addRow("%s", qPrintable(movie.key()))
                << int(kind) << movie.value() << QByteArray() << qint64(movie.value().size());
        }

        // 8 << 30 is 8589934592 bytes of frames, which exist only as zeros inside sparseReader.
        const qint64 frames = qint64(8) << 30;
        const QByteArray ftyp = box("ftyp", "isomisom");
        const QByteArray moov = box("moov", box("mvhd"));
        // The head holds ftyp and a 64-bit mdat header, and the tail holds moov; the size is 16 +
        // 16 + frames + 16.
        QTest::newRow("8 GiB mp4") << int(Kind::Mp4) << ftyp + bigEndian32(1) + "mdat" + bigEndian64(16 + frames)
                                   << moov << qint64(ftyp.size() + 16 + frames + moov.size());
        // The Segment's size is an 8-byte vint, so its header adds 4 + 8 = 12 bytes after the EBML
        // header.
        QTest::newRow("8 GiB mkv") << int(Kind::Matroska) << EbmlHeader + SegmentId + vint(quint64(frames), 8)
                                   << QByteArray() << qint64(EbmlHeader.size() + 12 + frames);
    }

    void readsOnlyHeaders()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(qint64, size);
        qint64 bytesRead = 0;
        QVERIFY(MovieContainer::isWhole(Kind(kind), size, sparseReader(head, tail, size, &bytesRead)));
        // Whole outputs and the 8 GiB cases alike must pass after at most 256 bytes, which is only
        // possible by jumping from header to header.
        QVERIFY2(bytesRead <= 256, qPrintable(QString::number(bytesRead)));
    }

private:
    // Holds the tool's outputs and the files written by checksTheWholeContainer() for the whole
    // run.
    QTemporaryDir m_folder;
    // Output file name to its bytes, filled by initTestCase() and read by the data functions.
    QMap<QString, QByteArray> m_movies;
};

QTEST_GUILESS_MAIN(TestMovieContainer)
#include "tst_moviecontainer.moc"
