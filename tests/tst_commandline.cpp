/*
 * Tests CommandLine's text helpers and one real run through Shell. The arguments rows pass awkward
 * presets and paths (blanks, quotes, shell metacharacters, leading dashes), then run a tool script
 * written into a temporary folder. The arguments the script records show whether each string
 * arrived as one unaltered argument. The other rows pin osTail, failureText, the ErrorLines movie
 * messages and baseName to literal text, so each row is a worked example of the rule it checks.
 */
#include "support/StandInTool.h"

#include "app/BatchErrors.h"
#include "app/CommandLine.h"
#include "platform/Shell.h"

#include <QTemporaryDir>
#include <QTest>

using Line = QString (*)(const QString &);
// Registers the function-pointer type so movieLines_data can store each ErrorLines function in a
// column and movieLines can call it with one path.
Q_DECLARE_METATYPE(Line)

namespace {
// Carriage return, character 13; the failure texts and movie lines end each of their lines with it
// rather than with a newline.
const QString CR(QChar(13));
// The advice sentence failureText adds after the wrapped output when the advice rule applies; the
// advice rows build their expected text from it.
const QString Privacy = QStringLiteral(
    "Add Quorvantile to System Preferences->Security & Privacy->Privacy->Full Disk Access, "
    "or uncheck/check when its already in there, and try again");
} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // m_dir is made once with the test object and shared by every function; this check fails each
    // function rather than let it write into a folder that was never created.
    void init()
    {
        QVERIFY(m_dir.isValid());
    }

    // Every expected list has the same order: preset, audio and subtitle tracks, the crop
    // override, the three filter switches, then input and output. The crop on and crop off rows
    // differ only in the two strings --crop and 0:0:0:0, which appear only when autoCrop is false.
    void arguments_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("autoCrop");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("crop on")
            << QStringLiteral("Fast 1080p30") << true << QStringLiteral("/m/a.mp4") << QStringLiteral("/o/a.m4v")
            << QStringList{"--preset", "Fast 1080p30", "--audio", "1,2,3,4,5,6", "--subtitle", "1,2,3,4,5,6",
                           "--no-comb-detect", "--no-deinterlace", "--no-decomb", "-i", "/m/a.mp4", "-o", "/o/a.m4v"};
        QTest::newRow("crop off")
            << QStringLiteral("Fast 1080p30") << false << QStringLiteral("/m/a.mp4") << QStringLiteral("/o/a.m4v")
            << QStringList{"--preset", "Fast 1080p30", "--audio", "1,2,3,4,5,6", "--subtitle", "1,2,3,4,5,6",
                           "--crop", "0:0:0:0", "--no-comb-detect", "--no-deinterlace", "--no-decomb",
                           "-i", "/m/a.mp4", "-o", "/o/a.m4v"};
        QTest::newRow("blanks")
            << QStringLiteral("  Very Fast 480p30 ") << false << QStringLiteral("/my movies/a b.mp4")
            << QStringLiteral("/out put/a b.mkv")
            << QStringList{"--preset", "  Very Fast 480p30 ", "--audio", "1,2,3,4,5,6", "--subtitle", "1,2,3,4,5,6",
                           "--crop", "0:0:0:0", "--no-comb-detect", "--no-deinterlace", "--no-decomb",
                           "-i", "/my movies/a b.mp4", "-o", "/out put/a b.mkv"};
        QTest::newRow("quotes")
            << QStringLiteral("say \"hi\" it's") << true << QStringLiteral("/m/\"a\" 'b'.mp4")
            << QStringLiteral("/o/\"a\" 'b'.m4v")
            << QStringList{"--preset", "say \"hi\" it's", "--audio", "1,2,3,4,5,6", "--subtitle", "1,2,3,4,5,6",
                           "--no-comb-detect", "--no-deinterlace", "--no-decomb",
                           "-i", "/m/\"a\" 'b'.mp4", "-o", "/o/\"a\" 'b'.m4v"};
        QTest::newRow("ampersand and semicolon")
            << QStringLiteral("a & b; c") << false << QStringLiteral("/m/x & y; rm -rf z.mp4")
            << QStringLiteral("/o/x & y; rm -rf z.mp4")
            << QStringList{"--preset", "a & b; c", "--audio", "1,2,3,4,5,6", "--subtitle", "1,2,3,4,5,6",
                           "--crop", "0:0:0:0", "--no-comb-detect", "--no-deinterlace", "--no-decomb",
                           "-i", "/m/x & y; rm -rf z.mp4", "-o", "/o/x & y; rm -rf z.mp4"};
        // If any part of the line reached a shell as text, these substitutions would create a file
        // named pwned, which arguments() checks for afterwards.
        QTest::newRow("substitutions")
            << QStringLiteral("$(echo hi) `id`") << true << QStringLiteral("/m/$(touch pwned).mp4")
            << QStringLiteral("/o/`touch pwned`.webm")
            << QStringList{"--preset", "$(echo hi) `id`", "--audio", "1,2,3,4,5,6", "--subtitle", "1,2,3,4,5,6",
                           "--no-comb-detect", "--no-deinterlace", "--no-decomb",
                           "-i", "/m/$(touch pwned).mp4", "-o", "/o/`touch pwned`.webm"};
        // Values that look like options stay values after their own option, so the tool must see
        // -i -i -o -o.
        QTest::newRow("leading dash")
            << QStringLiteral("--help") << false << QStringLiteral("-i") << QStringLiteral("-o")
            << QStringList{"--preset", "--help", "--audio", "1,2,3,4,5,6", "--subtitle", "1,2,3,4,5,6",
                           "--crop", "0:0:0:0", "--no-comb-detect", "--no-deinterlace", "--no-decomb",
                           "-i", "-i", "-o", "-o"};
        QTest::newRow("globs and variables")
            << QStringLiteral("*") << true << QStringLiteral("/m/* $HOME ?.mp4") << QStringLiteral("/o/|>x<.m4v")
            << QStringList{"--preset", "*", "--audio", "1,2,3,4,5,6", "--subtitle", "1,2,3,4,5,6",
                           "--no-comb-detect", "--no-deinterlace", "--no-decomb",
                           "-i", "/m/* $HOME ?.mp4", "-o", "/o/|>x<.m4v"};
    }

    void arguments()
    {
        QFETCH(QString, preset);
        QFETCH(bool, autoCrop);
        QFETCH(QString, source);
        QFETCH(QString, output);
        QFETCH(QStringList, expected);

        // The expected lists hold the raw strings with no quoting added, so each element must
        // reach the tool as exactly one argument.
        const QStringList line = CommandLine::arguments(preset, autoCrop, source, output);
        QCOMPARE(line, expected);

        // What the tool receives is exactly that, and nothing ran besides it.
        const QString record = m_dir.filePath(QStringLiteral("arguments"));
        // Removed first so the recorded runs counted below come only from this row.
        QFile::remove(record);
        const QString tool = StandInTool::write(m_dir.filePath(QStringLiteral("tool")),
                                                StandInTool::recordArguments(record));
        Shell shell;
        // Exit code 0 shows the script ran; its record then shows how the arguments were split.
        shell.Execute(tool, line);
        QCOMPARE(shell.ErrorCode(), 0);
        const QList<QStringList> runs = StandInTool::recordedRuns(record);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first(), expected);
        // Checked both in the temporary folder and in the working directory, the two places a
        // relative file name could resolve to.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    }

    void osTail_data()
    {
        QTest::addColumn<QString>("osText");
        QTest::addColumn<QString>("tail");
        // Each expected tail is the text's last eight characters, trimmed, then cut to five:
        // "macOS 10.15.7" ends in " 10.15.7", trims to "10.15.7" and cuts to "10.15".
        QTest::newRow("macOS") << QStringLiteral("macOS 10.15.7") << QStringLiteral("10.15");
        // The same rule on a longer build number keeps a leading dot: the last eight are
        // ".0.19045", whose first five are ".0.19".
        QTest::newRow("Windows build") << QStringLiteral("Windows 10.0.19045") << QStringLiteral(".0.19");
        QTest::newRow("suffix") << QStringLiteral("System 9.6.8 b1") << QStringLiteral("9.6.8");
        QTest::newRow("short") << QStringLiteral("10.2") << QStringLiteral("10.2");
        QTest::newRow("blanks around") << QStringLiteral("  10 ") << QStringLiteral("10");
        QTest::newRow("empty") << QString() << QString();
        // Text without a version is cut the same way: the last eight of "(bookworm)" are
        // "ookworm)", giving "ookwo".
        QTest::newRow("Linux") << QStringLiteral("Debian GNU/Linux 12 (bookworm)") << QStringLiteral("ookwo");
    }

    void osTail()
    {
        QFETCH(QString, osText);
        QFETCH(QString, tail);
        QCOMPARE(CommandLine::osTail(osText), tail);
    }

    // The rows give the macOS advice only when isMacOS is true, the exit code is above zero and
    // the osTail compares as text at or above "10.14". Every other case gives "Error", the code
    // and then the output, each followed by a carriage return.
    void failureText_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("osText");
        QTest::addColumn<bool>("isMacOS");
        QTest::addColumn<QString>("expected");

        const QString linuxText = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
        const auto advice = [](const QString &output) {
            return QStringLiteral("There was an error processing your movie files (") + output
                + QStringLiteral(").") + CR + Privacy + CR;
        };
        const auto error = [](int code, const QString &output) {
            return QStringLiteral("Error ") + QString::number(code) + CR + output + CR;
        };

        QTest::newRow("exit 3, empty output") << 3 << QString() << linuxText << false << (QStringLiteral("Error 3") + CR + CR);
        QTest::newRow("macOS 10.15") << 1 << QStringLiteral("bad") << QStringLiteral("macOS 10.15.7") << true
                                     << advice(QStringLiteral("bad"));
        // The comparison is textual: ".0.19" sorts below "10.14" because a dot comes before a
        // digit, so this row gets no advice.
        QTest::newRow("tail .0.19") << 1 << QStringLiteral("bad") << QStringLiteral("Windows 10.0.19045") << true
                                    << error(1, QStringLiteral("bad"));
        // "9.6.8" sorts above "10.14" on its first character, so it gets the advice even though 9
        // is less than 10.
        QTest::newRow("tail 9.6.8") << 1 << QStringLiteral("bad") << QStringLiteral("System 9.6.8 b1") << true
                                    << advice(QStringLiteral("bad"));
        // "10.2" passes "10.14" at the fourth character, 2 against 1; in the next row "10" is a
        // prefix of "10.14" and sorts below it.
        QTest::newRow("short, above") << 1 << QStringLiteral("bad") << QStringLiteral("10.2") << true
                                      << advice(QStringLiteral("bad"));
        QTest::newRow("short, below") << 1 << QStringLiteral("bad") << QStringLiteral("10") << true
                                      << error(1, QStringLiteral("bad"));
        QTest::newRow("exactly 10.14") << 5 << QStringLiteral("x") << QStringLiteral("10.14") << true
                                       << advice(QStringLiteral("x"));
        // Negative codes, for a tool that could not start or that crashed, give the plain error
        // even with a macOS text above 10.14.
        QTest::newRow("could not start") << -1 << QStringLiteral("Could not start \"/t\": gone.")
                                         << QStringLiteral("macOS 10.15.7") << true
                                         << error(-1, QStringLiteral("Could not start \"/t\": gone."));
        QTest::newRow("crashed") << -11 << QStringLiteral("out") << QStringLiteral("macOS 14.1") << true
                                 << error(-11, QStringLiteral("out"));
        // Any Linux text compares above "10.14"; the advice is for macOS alone.
        QTest::newRow("Linux") << 1 << QStringLiteral("bad") << linuxText << false << error(1, QStringLiteral("bad"));
        QTest::newRow("not macOS, 10.15") << 1 << QStringLiteral("bad") << QStringLiteral("macOS 10.15.7") << false
                                          << error(1, QStringLiteral("bad"));
        // Exit code 0 also gives the plain error; with the negative rows, this shows that the
        // advice needs a code above zero.
        QTest::newRow("exit 0 without movie") << 0 << QStringLiteral("ERROR: Incompatible") << QStringLiteral("macOS 10.15.7")
                                              << true << error(0, QStringLiteral("ERROR: Incompatible"));
        // The output is inserted as it is; its own newlines and carriage returns are neither
        // removed nor converted.
        QTest::newRow("lines kept") << 2 << QStringLiteral("one\ntwo\r\nthree\n") << linuxText << false
                                    << error(2, QStringLiteral("one\ntwo\r\nthree\n"));
    }

    void failureText()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, osText);
        QFETCH(bool, isMacOS);
        QFETCH(QString, expected);
        QCOMPARE(CommandLine::failureText(exitCode, output, osText, isMacOS), expected);
    }

    void movieLines_data()
    {
        QTest::addColumn<Line>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same file") << Line(&ErrorLines::sameFile)
                                   << "'/films/a.m4v': not converted because the output file is the same as the input file.";
        QTest::newRow("same output") << Line(&ErrorLines::sameOutput)
                                     << "'/films/a.m4v': not converted because its output file would replace a movie "
                                        "that this list converted from another file.";
        QTest::newRow("no output") << Line(&ErrorLines::noOutput)
                                   << "'/films/a.m4v': no output file was written.";
        QTest::newRow("unreadable entry") << Line(&ErrorLines::unreadableEntry)
                                          << "'/films/a.m4v': not converted because its path could not be read from "
                                             "the list (a path holding \"~~~\" cannot be converted).";
    }

    void movieLines()
    {
        QFETCH(Line, line);
        QFETCH(QString, expected);
        // Each movie line quotes the path first and ends with a carriage return after its
        // sentence.
        QCOMPARE(line(QStringLiteral("/films/a.m4v")), expected + CR);
    }

    // Only the last extension is dropped: "clip.part1.mp4" becomes "clip.part1". A dot at the
    // start begins no extension, so ".hidden" stays whole while ".hidden.mp4" loses ".mp4"; a
    // trailing dot goes with its empty extension.
    void baseName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("one dot") << QStringLiteral("holiday.mkv") << QStringLiteral("holiday");
        QTest::newRow("two dots") << QStringLiteral("clip.part1.mp4") << QStringLiteral("clip.part1");
        QTest::newRow("no dot") << QStringLiteral("movie") << QStringLiteral("movie");
        QTest::newRow("leading dot only") << QStringLiteral(".hidden") << QStringLiteral(".hidden");
        QTest::newRow("leading dot and extension") << QStringLiteral(".hidden.mp4") << QStringLiteral(".hidden");
        QTest::newRow("trailing dot") << QStringLiteral("movie.") << QStringLiteral("movie");
        QTest::newRow("blanks") << QStringLiteral("my movie.2024.mov") << QStringLiteral("my movie.2024");
        QTest::newRow("empty") << QString() << QString();
    }

    void baseName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, baseName);
        QCOMPARE(CommandLine::baseName(fileName), baseName);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
