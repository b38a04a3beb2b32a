/*
 * Tests reading and writing of the preferences file: the plain parser and writer, and the app's
 * Preferences call with the modes "R" and "S". Helpers set and read the state that the file covers
 * (donation flag, save-in-source, output folder, preset and crop) through the app and its main
 * window, and fileLines reads the saved file back as lines. Further tests close the main window or
 * end the session and then check the file, its mode, a symlinked file and the files beside it.
 * main also serves as a child save loop that the kill tests start and kill during a save, to show
 * that the file is never left half written.
 */
#include "support/FileContents.h"
#include "support/FolderContents.h"
#include "support/TemporaryNames.h"
#include "support/TestApp.h"
#include "support/ThisProgram.h"

#include "app/Preferences.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

// Lets PreferenceValues travel in QTest data columns; the toString overload below lets QCOMPARE
// print both sides when they differ.
Q_DECLARE_METATYPE(PreferenceValues)

char *toString(const PreferenceValues &values)
{
    // The two-argument arg call fills %3 with the output text and %4 with the preset in one step.
    return QTest::toString(QStringLiteral("{donated %1, saveInSource %2, output [%3], preset [%4], crop %5}")
                               .arg(values.hasDonated)
                               .arg(values.saveInSource)
                               .arg(values.outputText, values.preset)
                               .arg(values.crop));
}

namespace {

// The version that [v] is compared against; in the rows below, a file naming any other version
// sets the donation flag to 0.
const QString Version = QStringLiteral("3.6");
// Owner rwx and read and execute for group and others, i.e. 0755, which cleanup puts back on the
// preferences folder.
const QFile::Permissions OpenFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                      | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// The brace order must follow PreferenceValues: flag, save-in-source, output text, preset, crop.
PreferenceValues values(qint64 donated, bool saveInSource, const QString &output, const QString &preset,
                        bool crop)
{
    return {donated, saveInSource, output, preset, crop};
}

// Turns one parser op into the short text that the parser rows list, so a mismatch prints as
// readable lines.
QString describe(const PreferenceOp &op)
{
    switch (op.kind) {
    case PreferenceOp::Kind::SetDonated:
        return QStringLiteral("donated %1").arg(op.number);
    case PreferenceOp::Kind::SetSaveInSource:
        return op.on ? QStringLiteral("saveInSource on") : QStringLiteral("saveInSource off");
    case PreferenceOp::Kind::SetOutputText:
        return QStringLiteral("output [%1]").arg(op.text);
    case PreferenceOp::Kind::SetPreset:
        return QStringLiteral("preset [%1]").arg(op.text);
    case PreferenceOp::Kind::SetCrop:
        return op.on ? QStringLiteral("crop on") : QStringLiteral("crop off");
    }
    return {};
}

QStringList describe(const QList<PreferenceOp> &ops)
{
    QStringList lines;
    for (const PreferenceOp &op : ops)
        lines.append(describe(op));
    return lines;
}

// Every helper gets the window through here, so the extension list is set before the main window
// is asked for.
Window1 *mainWindow(TestApp &app)
{
    app->theExtensions = {QStringLiteral(".m4v"), QStringLiteral(".mp4"), QStringLiteral(".mkv"),
                          QStringLiteral(".webm")};
    return Window1::ImplicitInstance();
}

void setState(TestApp &app, const PreferenceValues &state)
{
    Window1 *window = mainWindow(app);
    app->hasDonated = state.hasDonated;
    app->thePreset = state.preset;
    window->cbSaveInSource()->setValue(state.saveInSource);
    // The output text is set only when save-in-source is off; with it on, the saved output line is
    // "1" and no folder.
    if (!state.saveInSource)
        window->TextAreaOutput()->setText(state.outputText);
    window->cbCrop()->setValue(state.crop);
}

PreferenceValues currentState(TestApp &app)
{
    Window1 *window = mainWindow(app);
    return values(app->hasDonated, window->cbSaveInSource()->Value(), window->TextAreaOutput()->text(),
                  app->thePreset, window->cbCrop()->Value());
}

// The file's lines, each of which must end with "\n".
QStringList fileLines()
{
    // A file that does not end in a line end gives a two-entry marker list, so any comparison with
    // expected lines fails and shows the raw text.
    const QString text = QString::fromUtf8(readFile(preferencesPath()));
    if (!text.endsWith(u'\n'))
        return {QStringLiteral("<file missing or not ended by a line end>"), text};
    // Splitting "a\nb\n" gives a, b and an empty last entry; that last entry is dropped.
    QStringList lines = text.split(u'\n');
    lines.removeLast();
    return lines;
}

// Lengths of the preset the kill tests save: long so that a save takes a while,
// and so long that a save spends most of its time writing its temporary.
constexpr qsizetype SaveLoopLength = 200000;
constexpr qsizetype LargeSaveLength = 16 * 1024 * 1024;

// What each save of the kill tests writes.
PreferenceValues saveLoopValues(int round, qsizetype length = SaveLoopLength)
{
    // Round n gives flag n % 2, crop on for odd n, and a preset beginning "preset n ", so the
    // round a file came from can be read off its p: line; round 3, for example, gives flag 1 and
    // crop on.
    return values(round % 2, false, QStringLiteral("/srv/movies/out/"),
                  QStringLiteral("preset %1 ").arg(round) + QString(length, u'x'), round % 2 == 1);
}

// Runs the save loop given by `option` in a child process and kills it outright
// once `due` holds for the rounds it has reported, looked at every `intervalMs`.
// False when `due` did not hold within 20 s.
bool killSaveLoopWhen(const char *option, int intervalMs, const std::function<bool(const QByteArray &rounds)> &due)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child runs with Qt's offscreen platform, so it needs no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess saver;
    saver.setProcessEnvironment(environment);
    // The child's stderr passes through to the test's own, while its stdout carries the round
    // numbers that are read below.
    saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test binary with the loop option, which main sends to runSaveLoop.
    saver.start(ThisProgram::filePath(), {QString::fromLatin1(option)});
    if (!saver.waitForStarted())
        return false;
    QByteArray rounds;
    bool reached = false;
    // due is checked before each wait, so a condition already true with no output stops at once;
    // the loop also ends when the child exits or 20 s pass.
    for (const QDeadlineTimer limit(20000);
         !(reached = due(rounds)) && !limit.hasExpired() && saver.state() == QProcess::Running;) {
        QTest::qWait(intervalMs);
        rounds += saver.readAllStandardOutput();
    }
    // A kill gives the child no warning, so it cannot finish the save it is in.
    saver.kill();
    saver.waitForFinished();
    // reached holds the last result of due: false after a timeout or when the child ended first.
    return reached;
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, including ones that were skipped or failed part way.
    void cleanup()
    {
        // A test that locks the preferences folder must not lock the next one out.
        QFile::setPermissions(QFileInfo(preferencesPath()).absolutePath(), OpenFolder);
    }

    void parser_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("ops");

        // A file as the program saves it: flag line, blank line, output folder, version, preset
        // and crop lines, then a blank line.
        const QString saved = QStringLiteral(
            "1\n\n[output]\n/home/u/Out/\n[v]\n3.6\n[p]\np:Fast 1080p30\nc:1\n\n");
        const QStringList savedOps = {"donated 1", "saveInSource off", "output [/home/u/Out/]",
                                      "preset [Fast 1080p30]", "crop on"};
        QTest::newRow("as saved") << saved << savedOps;
        // CRLF and bare CR line ends must give the same ops as LF.
        QTest::newRow("CRLF") << QString(saved).replace(u'\n', QStringLiteral("\r\n")) << savedOps;
        QTest::newRow("CR") << QString(saved).replace(u'\n', u'\r') << savedOps;
        // chopped(2) removes the final blank line and the last line end.
        QTest::newRow("no final line end") << saved.chopped(2) << savedOps;
        QTest::newRow("byte-order mark") << QChar(0xFEFF) + saved << savedOps;
        // The default file has an empty version line, which is not Version, so a second "donated
        // 0" follows the output ops.
        QTest::newRow("default file") << defaultPreferences()
                                      << QStringList{"donated 0", "saveInSource off", "output []",
                                                     "donated 0"};
        QTest::newRow("empty file") << QString() << QStringList{"donated 0"};
        QTest::newRow("one line") << QStringLiteral("1") << QStringList{"donated 1"};
        // A [v] naming 3.5 adds a donated 0 op after the first line's flag.
        QTest::newRow("older version") << QStringLiteral("1\n[v]\n3.5\n")
                                       << QStringList{"donated 1", "donated 0"};
        QTest::newRow("[--] names the version section")
            << QStringLiteral("1\n[--]\n3.6\n[--]\n3.5\n") << QStringList{"donated 1", "donated 0"};
        // Only the line right after [v] is the version; the following 3.5 is ignored.
        QTest::newRow("version section takes one line")
            << QStringLiteral("1\n[v]\n3.6\n3.5\n") << QStringList{"donated 1"};
        // "[v] " with a trailing blank and "[ p]" are not headers, so neither a version nor a
        // preset op appears.
        QTest::newRow("headers are compared whole") << QStringLiteral("1\n[v] \n3.5\n[ p]\np:A\n")
                                                    << QStringList{"donated 1"};
        // [OUTPUT] and [P] work as headers, and the P: and C: keys are matched without regard to
        // case too.
        QTest::newRow("headers ignore letter case") << QStringLiteral("1\n[OUTPUT]\n/o/\n[P]\nP:A\nC:1\n")
                                                    << QStringList{"donated 1", "saveInSource off",
                                                                   "output [/o/]", "preset [A]", "crop on"};
        QTest::newRow("output line 1xyz") << QStringLiteral("0\n[output]\n1xyz\n")
                                          << QStringList{"donated 0", "saveInSource on"};
        // Blanks and a tab around the folder stay in the op as read.
        QTest::newRow("output line kept untrimmed") << QStringLiteral("0\n[output]\n  /a b/ \t\n")
                                                    << QStringList{"donated 0", "saveInSource off",
                                                                   "output [  /a b/ \t]"};
        // A NUL inside the folder line drops the folder to an empty output, while the [p] section
        // after it is still read.
        QTest::newRow("output line holding a NUL")
            << QStringLiteral("0\n[output]\n/home/u/victim.txt") + QChar(0) + QStringLiteral("/\n[p]\np:A\n")
            << QStringList{"donated 0", "saveInSource off", "output []", "preset [A]"};
        QTest::newRow("output section takes one line")
            << QStringLiteral("0\n[output]\n/a/\n/b/\n")
            << QStringList{"donated 0", "saveInSource off", "output [/a/]"};
        // A header with no following line gives no op.
        QTest::newRow("[output] at the end of the file") << QStringLiteral("0\n[output]\n")
                                                         << QStringList{"donated 0"};
        // Only c:1 and c:1:2 turn crop on; c:yes, c:1 with a trailing blank, c: and c:0 all give
        // crop off.
        QTest::newRow("crop values") << QStringLiteral("0\n[p]\nc:yes\nc:1 \nc:\nc:0\nc:1\nc:1:2\n")
                                     << QStringList{"donated 0", "crop off", "crop off", "crop off",
                                                    "crop off", "crop on", "crop on"};
        // "p:My: preset  " gives My, and "p:" gives an empty preset.
        QTest::newRow("preset between the first two colons")
            << QStringLiteral("0\n[p]\np:My: preset  \np:\n")
            << QStringList{"donated 0", "preset [My]", "preset []"};
        // A line of only blanks ends the [p] section, so p:B is ignored.
        QTest::newRow("blank line closes [p]") << QStringLiteral("0\n[p]\np:A\n \t\np:B\n")
                                               << QStringList{"donated 0", "preset [A]"};
        // An unknown header does not end [p]: the c:1 and p:B after it still give ops.
        QTest::newRow("unknown header between [p] lines")
            << QStringLiteral("0\n[p]\np:A\n[x]\nc:1\np:B\n")
            << QStringList{"donated 0", "preset [A]", "crop on", "preset [B]"};
        // Before the first header only line one counts; "[v" without its closing bracket is no
        // header and is skipped too.
        QTest::newRow("lines before the first header")
            << QStringLiteral("1\n0\np:Nope\n[v\n[output]\n/o/\n")
            << QStringList{"donated 1", "saveInSource off", "output [/o/]"};
        // p and c lines with no colon give no op, and an unknown key such as q is skipped.
        QTest::newRow("p and c without a colon") << QStringLiteral("0\n[p]\np\nc\nq:1\n")
                                                 << QStringList{"donated 0"};
    }

    void parser()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, ops);
        // Runs the parser alone, with no app and no file.
        QCOMPARE(describe(readPreferences(file, Version)), ops);
    }

    void lineOne_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("flag");

        QTest::newRow("1") << "1" << qint64(1);
        QTest::newRow("1.9") << "1.9" << qint64(1);
        QTest::newRow("2") << "2" << qint64(2);
        QTest::newRow("blanks first") << " \t1" << qint64(1);
        // The line is read as a number and cut toward zero: 1.9 gives 1, -0.5 gives 0 and 1e3
        // gives 1000.
        QTest::newRow("1e3") << "1e3" << qint64(1000);
        QTest::newRow("-0.5") << "-0.5" << qint64(0);
        QTest::newRow("no number") << "yes" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        // Words are no number, so they read as any other text does.
        QTest::newRow("inf") << "inf" << qint64(0);
        QTest::newRow("-inf") << "-inf" << qint64(0);
        QTest::newRow("nan") << "nan" << qint64(0);
        // A value outside qint64 gives UnreadableDonationFlag, while -2^63 fits exactly and is
        // kept.
        QTest::newRow("1e999") << "1e999" << UnreadableDonationFlag;
        QTest::newRow("-1e999") << "-1e999" << UnreadableDonationFlag;
        QTest::newRow("2^63") << "9223372036854775808" << UnreadableDonationFlag;
        QTest::newRow("-2^63") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
        // Too small for a double: zero, not an overflow.
        QTest::newRow("tiny") << QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1") << qint64(0);
    }

    void lineOne()
    {
        QFETCH(QString, line);
        QFETCH(qint64, flag);
        QCOMPARE(donationFlagFromLine(line), flag);

        // And through the file, a save then writing the flag back as it was read.
        TestApp app;
        mainWindow(app);
        // The same line then goes through a file read and a save.
        writeFile(preferencesPath(), line.toUtf8() + "\n");
        app->Preferences(QStringLiteral("R"));
        QCOMPARE(app->hasDonated, flag);
        app->Preferences(QStringLiteral("S"));
        // The first saved line is the flag as read, so an unreadable flag is written as its
        // number.
        QCOMPARE(fileLines().value(0), QString::number(flag));
    }

    void save_data()
    {
        QTest::addColumn<PreferenceValues>("state");
        QTest::addColumn<QStringList>("lines");

        // With save-in-source on, the output line holds 1; the [v] line holds Version only when
        // the flag is 1 and is empty for 0, 2 and the unreadable flag.
        QTest::newRow("flag 0, save in source")
            << values(0, true, QString(), QStringLiteral("Very Fast 1080p30"), false)
            << QStringList{"0", "", "[output]", "1", "[v]", "", "[p]", "p:Very Fast 1080p30", "c:0", ""};
        QTest::newRow("flag 1, a folder, crop")
            << values(1, false, QStringLiteral("/home/u/Movies/"), QStringLiteral("HQ 720p30 Surround"), true)
            << QStringList{"1", "", "[output]", "/home/u/Movies/", "[v]", "3.6", "[p]",
                           "p:HQ 720p30 Surround", "c:1", ""};
        QTest::newRow("flag 2")
            << values(2, false, QStringLiteral("/out/"), QStringLiteral("A"), false)
            << QStringList{"2", "", "[output]", "/out/", "[v]", "", "[p]", "p:A", "c:0", ""};
        QTest::newRow("unreadable flag")
            << values(UnreadableDonationFlag, false, QString(), QString(), false)
            << QStringList{"-1", "", "[output]", "", "[v]", "", "[p]", "p:", "c:0", ""};
        QTest::newRow("no folder, no preset")
            << values(0, false, QString(), QString(), false)
            << QStringList{"0", "", "[output]", "", "[v]", "", "[p]", "p:", "c:0", ""};
        // Blanks around the folder are trimmed on save, while the preset keeps its blanks and
        // colons.
        QTest::newRow("folder trimmed")
            << values(0, false, QStringLiteral(" \t/home/u/My Movies/  "), QStringLiteral("A"), true)
            << QStringList{"0", "", "[output]", "/home/u/My Movies/", "[v]", "", "[p]", "p:A", "c:1", ""};
        QTest::newRow("preset with colon and blanks")
            << values(1, true, QString(), QStringLiteral(" My: preset  "), true)
            << QStringList{"1", "", "[output]", "1", "[v]", "3.6", "[p]", "p: My: preset  ", "c:1", ""};
        QTest::newRow("text beyond ASCII")
            << values(0, false, QStringLiteral("/home/u/Vidéos/"), QStringLiteral("Qualité 4K"), false)
            << QStringList{"0", "", "[output]", "/home/u/Vidéos/", "[v]", "", "[p]", "p:Qualité 4K", "c:0", ""};
        // A folder holding a line break is written as an empty line, so its text cannot add
        // headers to the file.
        QTest::newRow("folder holding a line break is not stored")
            << values(0, false, QStringLiteral("/home/u/a\n[v]\nb/"), QStringLiteral("A"), false)
            << QStringList{"0", "", "[output]", "", "[v]", "", "[p]", "p:A", "c:0", ""};
    }

    void save()
    {
        QFETCH(PreferenceValues, state);
        QFETCH(QStringList, lines);

        TestApp app;
        setState(app, state);
        // A save replaces whatever was there.
        writeFile(preferencesPath(), QByteArray("stale line\r\n").repeated(30));
        app->Preferences(QStringLiteral("S"));

        QCOMPARE(fileLines(), lines);
        // Comparing bytes also checks UTF-8 text and bare LF line ends, one at the end.
        QCOMPARE(readFile(preferencesPath()), (lines.join(u'\n') + u'\n').toUtf8());
        // Saving changes nothing in the program.
        QCOMPARE(app->hasDonated, state.hasDonated);
        QCOMPARE(app->thePreset, state.preset);
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<PreferenceValues>("expected");

        // Every row starts from {1, off, "/before/", "Before", on}.
        QTest::newRow("as saved")
            << QByteArray("1\n\n[output]\n/home/u/Out/\n[v]\n3.6\n[p]\np:Very Fast 1080p30\nc:0\n\n")
            << values(1, false, "/home/u/Out/", "Very Fast 1080p30", false);
        // Another version sets the flag to 0 although the file says 1; save-in-source comes from
        // the 1 on the output line.
        QTest::newRow("older version")
            << QByteArray("1\n\n[output]\n1\n[v]\n3.5\n[p]\np:Fast\nc:1\n\n")
            << values(0, true, "", "Fast", true);
        QTest::newRow("no [v]")
            << QByteArray("1\n\n[output]\n/o/\n[p]\np:A\nc:0\n")
            << values(1, false, "/o/", "A", false);
        // [--] acts as [v]: this version keeps flag 1, another one sets it to 0.
        QTest::newRow("[--] with this version") << QByteArray("1\n[--]\n3.6\n")
                                                << values(1, false, "/before/", "Before", true);
        QTest::newRow("[--] with another version") << QByteArray("1\n[--]\n3.5.1\n")
                                                   << values(0, false, "/before/", "Before", true);
        // Both c:yes and c:1 with a trailing blank turn crop off.
        QTest::newRow("c:yes") << QByteArray("1\n[p]\nc:yes\n") << values(1, false, "/before/", "Before", false);
        QTest::newRow("c:1 blank") << QByteArray("1\n[p]\nc:1 \n") << values(1, false, "/before/", "Before", false);
        QTest::newRow("output line 1xyz") << QByteArray("1\n[output]\n1xyz\n")
                                          << values(1, true, "", "Before", true);
        // An empty output line clears the folder and turns save-in-source off.
        QTest::newRow("empty line after [output]") << QByteArray("1\n[output]\n\n[v]\n3.6\n")
                                                   << values(1, false, "", "Before", true);
        QTest::newRow("output line holding a NUL")
            << QByteArray("1\n[output]\n/home/u/victim.txt") + '\0' + QByteArray("/\n[v]\n3.6\n")
            << values(1, false, "", "Before", true);
        // An empty [v] line is not Version, so the flag drops to 0.
        QTest::newRow("empty line after [v]") << QByteArray("1\n[v]\n\n[output]\n/o/\n")
                                              << values(0, false, "/o/", "Before", true);
        QTest::newRow("unknown header between [p] lines")
            << QByteArray("1\n[p]\np:A\n[x]\nc:0\np:B\n") << values(1, false, "/before/", "B", false);
        // Lines before the first header, other than line one, are skipped.
        QTest::newRow("lines before the first header")
            << QByteArray("1\np:Nope\nc:0\n1\n[output]\n/o/\n") << values(1, false, "/o/", "Before", true);
        QTest::newRow("CRLF")
            << QByteArray("1\r\n\r\n[output]\r\n/o/\r\n[v]\r\n3.6\r\n[p]\r\np:A\r\nc:0\r\n\r\n")
            << values(1, false, "/o/", "A", false);
        QTest::newRow("preset with colons") << QByteArray("1\n[p]\np:My: preset  \n")
                                            << values(1, false, "/before/", "My", true);
        QTest::newRow("empty preset") << QByteArray("1\n[p]\np:\n") << values(1, false, "/before/", "", true);
        QTest::newRow("UTF-8") << QByteArray("1\n[output]\n/home/u/Vid\xc3\xa9os/\n[p]\np:Qualit\xc3\xa9\n")
                               << values(1, false, "/home/u/Vid\u00e9os/", "Qualit\u00e9", true);
        // An empty file and one that is not text both set the flag to 0 and leave the other values
        // as they were.
        QTest::newRow("empty file") << QByteArray("") << values(0, false, "/before/", "Before", true);
        QTest::newRow("not text") << QByteArray("\x00\xff\xfe[\x01", 5) << values(0, false, "/before/", "Before", true);
    }

    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(PreferenceValues, expected);

        TestApp app;
        setState(app, values(1, false, QStringLiteral("/before/"), QStringLiteral("Before"), true));
        writeFile(preferencesPath(), file);
        app->Preferences(QStringLiteral("R"));

        // All five values are compared, so anything the file does not name must keep its starting
        // value.
        QCOMPARE(currentState(app), expected);
        // Ticking save-in-source locks the folder button.
        QCOMPARE(mainWindow(app)->PushButton1()->isEnabled(), !expected.saveInSource);
        // Reading leaves the file as it was.
        QCOMPARE(readFile(preferencesPath()), file);
    }

    void noFileWritesTheDefault()
    {
        TestApp app;
        setState(app, values(1, true, QString(), QStringLiteral("Before"), true));
        QVERIFY(!QFile::exists(preferencesPath()));

        // With no file, reading writes the default file and reads it, so the flag drops to 0 and
        // save-in-source turns off.
        app->Preferences(QStringLiteral("R"));

        QCOMPARE(fileLines(), (QStringList{"0", "", "[output]", "", "[v]", "", ""}));
        // No "[p]" section: the preset and the cropping choice stay.
        QCOMPARE(currentState(app), values(0, false, QString(), QStringLiteral("Before"), true));
        QVERIFY(mainWindow(app)->PushButton1()->isEnabled());
    }

    void missingFolderIsCreated()
    {
        TestApp app;
        mainWindow(app);
        const QString folder = QFileInfo(preferencesPath()).absolutePath();
        // Removes the preferences folder itself; the save has to create it again.
        QVERIFY(QDir(folder).removeRecursively());

        app->hasDonated = 1;
        app->Preferences(QStringLiteral("S"));
        // The sixth line is the [v] value, which holds Version because the flag is 1.
        QCOMPARE(fileLines().value(5), Version);
    }

    void roundTrip_data()
    {
        QTest::addColumn<PreferenceValues>("state");

        QTest::newRow("flag 0, folder, crop")
            << values(0, false, QStringLiteral("/home/u/My Movies/"), QStringLiteral("Very Fast 1080p30"), true);
        QTest::newRow("flag 1, save in source")
            << values(1, true, QString(), QStringLiteral("HQ 720p30 Surround"), false);
        QTest::newRow("nothing chosen") << values(0, false, QString(), QString(), false);
        QTest::newRow("text beyond ASCII")
            << values(1, false, QStringLiteral("/home/u/Vidéos/"), QStringLiteral("Qualité 4K"), true);
    }

    void roundTrip()
    {
        QFETCH(PreferenceValues, state);

        // First the plain writer and parser, then the same state through a save and a read in the
        // app.
        QCOMPARE(valuesAfter(readPreferences(writePreferences(state, Version), Version)), state);

        TestApp app;
        setState(app, state);
        app->Preferences(QStringLiteral("S"));
        // Flag 7 and every choice flipped, so each value compared afterwards has to come from the
        // file.
        setState(app, values(7, !state.saveInSource, QStringLiteral("/elsewhere/"), QStringLiteral("Other"),
                             !state.crop));
        app->Preferences(QStringLiteral("R"));
        QCOMPARE(currentState(app), state);
    }

    void otherModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("empty") << QString();
        QTest::newRow("X") << QStringLiteral("X");
        QTest::newRow("RS") << QStringLiteral("RS");
        QTest::newRow("Save") << QStringLiteral("Save");
        QTest::newRow("R with a blank") << QStringLiteral("R ");
    }

    // Any mode other than exactly R or S does nothing: no file is made, an existing file stays as
    // it was and no value changes.
    void otherModes()
    {
        QFETCH(QString, mode);

        const PreferenceValues before = values(1, false, QStringLiteral("/before/"), QStringLiteral("Before"), true);
        TestApp app;
        setState(app, before);
        app->Preferences(mode);
        QVERIFY(!QFile::exists(preferencesPath()));

        const QByteArray file("0\n[output]\n1\n[p]\np:A\nc:0\n");
        writeFile(preferencesPath(), file);
        app->Preferences(mode);
        QCOMPARE(readFile(preferencesPath()), file);
        QCOMPARE(currentState(app), before);
    }

    void unreadableFileChangesNothing()
    {
        const PreferenceValues before = values(1, false, QStringLiteral("/before/"), QStringLiteral("Before"), true);
        TestApp app;
        setState(app, before);
        // A folder where the file should be can be neither read nor replaced.
        QVERIFY(QDir().mkpath(preferencesPath()));

        app->Preferences(QStringLiteral("R"));
        QCOMPARE(currentState(app), before);
        // The save fails as well and leaves the folder where the file should be.
        app->Preferences(QStringLiteral("S"));
        QVERIFY(QFileInfo(preferencesPath()).isDir());
        QVERIFY(QDir().rmdir(preferencesPath()));
    }

    void failedSaveKeepsTheOldFile()
    {
        TestApp app;
        setState(app, values(1, false, QStringLiteral("/old/"), QStringLiteral("Old"), true));
        app->Preferences(QStringLiteral("S"));
        const QByteArray old = readFile(preferencesPath());

        const QString folder = QFileInfo(preferencesPath()).absolutePath();
        // Makes the folder read-only; the probe shows whether this user, such as root, can still
        // write in it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("A read-only folder cannot stop this user from writing");
        }

        setState(app, values(0, true, QString(), QStringLiteral("New"), false));
        app->Preferences(QStringLiteral("S"));
        // The save cannot replace the file, so the old bytes remain.
        QCOMPARE(readFile(preferencesPath()), old);
        // A failed default write reads what is there and raises nothing either.
        QVERIFY(QFile::setPermissions(folder, OpenFolder));
        QVERIFY(QFile::remove(preferencesPath()));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        app->Preferences(QStringLiteral("R"));
        // The state stays as set, since there was no file to read and none could be written.
        QCOMPARE(currentState(app), values(0, true, QString(), QStringLiteral("New"), false));
    }

    // Closing the main window saves the settings file and touches nothing else
    // of the user's beside it, also when it is a link into a folder of dotfiles.
    void closingSavesOnlyTheSettingsFile_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("beside the user's files") << false;
        QTest::newRow("through a linked settings file") << true;
    }

    void closingSavesOnlyTheSettingsFile()
    {
        QFETCH(bool, linked);
        TestApp app;
        QTemporaryDir dotfiles;
        const QString path = preferencesPath();
        const QString config = QFileInfo(path).absolutePath();
        // When linked, the real file lives in a temporary dotfiles folder and the preferences path
        // is a symlink to it.
        const QString replaced = linked ? dotfiles.filePath(QStringLiteral("quorvantile.ini")) : path;
        const QString name = QFileInfo(replaced).fileName();
        // A name shaped like the temporary of a killed save of the real file, planted to show that
        // the save removes it.
        const QString leftOver = name + QStringLiteral(".qvt-save-zq81lmwc0tre.tmp");

        QStringList planted;
        const auto plant = [&planted](const QString &folder, const QString &fileName) {
            planted.append(QDir(folder).filePath(fileName));
            writeFile(planted.last(), "kept by the user: " + fileName.toUtf8());
        };
        // Removes the planted files on every exit from the test, including after a failed check.
        const auto removePlanted = qScopeGuard([&planted] {
            for (const QString &file : std::as_const(planted))
                QFile::remove(file);
        });
        // Files whose names begin with the settings file's name must survive the save; only the
        // exact temporary name may go.
        for (const QString &userFile : {QStringLiteral(".backup"), QStringLiteral(".README"),
                                        QStringLiteral(".oldver"), QStringLiteral(".AbCdEf"), leftOver.mid(name.size())})
            plant(QFileInfo(replaced).absolutePath(), name + userFile);
        plant(QFileInfo(replaced).absolutePath(), QStringLiteral("notes.txt"));
        if (linked) {
            // In the linked case, files named after the preferences file are also planted beside
            // the link.
            plant(config, QStringLiteral("qvt-prefs.ini.backup"));
            plant(config, QStringLiteral("qvt-prefs.ini.AbCdEf"));
            QVERIFY(QFile::link(replaced, path));
        }
        writeFile(replaced, "1\n\n[output]\n/films/\n[v]\n3.6\n[p]\np:Fast 1080p30\nc:1\n\n");
        const QStringList configBefore = folderContents(config);
        const QStringList dotfilesBefore = folderContents(dotfiles.path());

        app.start();
        Window1 *main = OpenInstance<Window1>();
        QVERIFY(main && main->isVisible());
        QVERIFY(main->cbCrop()->Value());
        main->cbCrop()->setValue(false);
        // The expected bytes come from the writer, fed with the window's state after crop was
        // turned off.
        const QByteArray saved = writePreferences(currentPreferences(*app.app(), *main), app->Version()).toUtf8();
        QVERIFY(saved.contains("\nc:0\n"));
        main->Close();
        QVERIFY(app->isQuitting());

        QFile file(replaced);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
        if (linked) {
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(QFileInfo(path).symLinkTarget(), replaced);
        }
        // Every other file stays byte for byte; the leftover of a killed save is gone, and no new one is there.
        const QStringList changed{name};
        // The changed file is left out of both listings; the leftover temporary is expected gone
        // from the folder that holds the real file, the config folder when not linked and the
        // dotfiles folder when linked.
        QCOMPARE(withoutEntries(folderContents(config), changed),
                 withoutEntries(configBefore, linked ? changed : changed + QStringList{leftOver}));
        QCOMPARE(withoutEntries(folderContents(dotfiles.path()), changed),
                 withoutEntries(dotfilesBefore, linked ? changed + QStringList{leftOver} : changed));
    }

    // Closing saves as any save does: the settings file keeps its mode, and one
    // the user may not write stays as it is while the program ends all the
    // same, saying nothing.
    void closingKeepsTheSettingsFileMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("byRoot");
        QTest::newRow("0640") << 0640 << false << true << false;
        QTest::newRow("0644 through a link") << 0644 << true << true << false;
        QTest::newRow("0440 left alone") << 0440 << false << false << false;
        QTest::newRow("0440 through a link left alone") << 0440 << true << false << false;
        QTest::newRow("0440 saved by root") << 0440 << false << true << true;
    }

    void closingKeepsTheSettingsFileMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, linked);
        QFETCH(bool, saved);
        QFETCH(bool, byRoot);
        // Only a user other than root can be kept from writing a 0440 file.
        if (!saved && ::geteuid() == 0)
            QSKIP("root may write any file, so this case runs only in the suite's run without root");
        if (byRoot && ::geteuid() != 0)
            QSKIP("only root may write a read-only file: this case runs as root");
        TestApp app;
        QTemporaryDir dotfiles;
        const QString path = preferencesPath();
        const QString replaced = linked ? dotfiles.filePath(QStringLiteral("quorvantile.ini")) : path;
        const QByteArray old = "1\n\n[output]\n/films/\n[v]\n3.6\n[p]\np:Fast 1080p30\nc:1\n\n";
        writeFile(replaced, old);
        if (linked)
            QVERIFY(QFile::link(replaced, path));
        const QByteArray native = QFile::encodeName(replaced);
        // chmod follows the link, so the mode is set on the real file.
        QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);

        app.start();
        Window1 *main = OpenInstance<Window1>();
        QVERIFY(main && main->isVisible());
        main->cbCrop()->setValue(false);
        const QByteArray current = writePreferences(currentPreferences(*app.app(), *main), app->Version()).toUtf8();
        QVERIFY(current != old);
        main->Close();
        QVERIFY(app->isQuitting());
        // No message window is open after a refused save.
        QVERIFY(!OpenInstance<Message>());

        struct stat info;
        QCOMPARE(::stat(native.constData(), &info), 0);
        // The permission bits, printed in octal, must be unchanged after the save; 640 must stay
        // 640, for example.
        QCOMPARE(QString::number(info.st_mode & 07777, 8), QString::number(mode, 8));
        if (linked)
            QCOMPARE(QFileInfo(path).symLinkTarget(), replaced);
        // readFile goes through the link, so it reads the real file in the linked rows.
        QCOMPARE(readFile(preferencesPath()), saved ? current : old);
    }

    void killDuringSaveKeepsAWholeFile()
    {
        TestApp app;
        setState(app, saveLoopValues(0));
        // A first save, so that a whole file exists before any kill.
        app->Preferences(QStringLiteral("S"));

        const QRegularExpression presetLine(QStringLiteral("\np:preset (\\d+) "));
        for (int kill = 0; kill < 4; ++kill) {
            // Let it save a different number of times before each kill. Looked at
            // seldom, so the kill falls at any moment of a save, not just after one.
            QVERIFY(killSaveLoopWhen("--save-loop", 50, [kill](const QByteArray &rounds) {
                // Each reported round is one line, so for kill values 0 to 3 the child is killed
                // after more than 0, 3, 6 and 9 rounds.
                return rounds.count('\n') > kill * 3;
            }));

            const QString text = QString::fromUtf8(readFile(preferencesPath()));
            const QRegularExpressionMatch match = presetLine.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text.left(200)));
            // Whatever round the p: line names, the whole file must be exactly that round's save
            // and no mix of two saves.
            QCOMPARE(text, writePreferences(saveLoopValues(match.captured(1).toInt()), Version));
        }
    }

    // A save killed while it writes leaves its temporary under the program's own
    // name; the next save removes it, and nothing of the kind is left.
    void nextSaveRemovesTheTemporaryOfAKilledOne()
    {
        TestApp app;
        setState(app, saveLoopValues(0));
        app->Preferences(QStringLiteral("S"));
        const QDir folder = QFileInfo(preferencesPath()).absoluteDir();
        // The pattern for a temporary of the preferences file as the program names it.
        const QRegularExpression ours = TemporaryNames::saveTemporaryOf(QStringLiteral("qvt-prefs.ini"));
        const auto temporaries = [&] {
            return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .filter(QRegularExpression(QStringLiteral("^qvt-prefs\\.ini.")));
        };

        QStringList leftOvers;
        // A kill can come just after a rename; another try then catches a save in the middle.
        for (int attempt = 0; attempt < 10 && leftOvers.isEmpty(); ++attempt) {
            // Checks every millisecond and kills as soon as any entry beyond the file itself
            // appears.
            killSaveLoopWhen("--save-loop-large", 1, [&](const QByteArray &) { return !temporaries().isEmpty(); });
            leftOvers = temporaries();
        }
        // Exactly one leftover, and it must match the program's own temporary pattern.
        QCOMPARE(leftOvers.size(), 1);
        QVERIFY2(ours.match(leftOvers.first()).hasMatch(), qPrintable(leftOvers.first()));

        setState(app, values(1, false, QStringLiteral("/after/"), QStringLiteral("After"), false));
        app->Preferences(QStringLiteral("S"));
        QCOMPARE(readFile(preferencesPath()), writePreferences(values(1, false, QStringLiteral("/after/"), QStringLiteral("After"), false),
                                               Version).toUtf8());
        // After the next save only the file itself is left.
        QCOMPARE(temporaries(), QStringList());
    }

    void saveWithoutMainWindowKeepsItsChoices()
    {
        TestApp app;
        setState(app, values(0, false, QStringLiteral("/kept/"), QStringLiteral("Old"), true));
        app->Preferences(QStringLiteral("S"));
        // With no main window, the save takes the flag and preset from the app and keeps the
        // output and crop values from the file.
        TestApp::closeAllWindows();

        app->hasDonated = 1;
        app->thePreset = QStringLiteral("New");
        app->Preferences(QStringLiteral("S"));

        QVERIFY(!OpenInstance<Window1>());
        QCOMPARE(fileLines(), (QStringList{"1", "", "[output]", "/kept/", "[v]", "3.6", "[p]", "p:New",
                                           "c:1", ""}));
    }

    // The end of the desktop session saves what closing the main window would,
    // and leaves the program running in case the session goes on.
    void sessionEndSavesThePreferences()
    {
        TestApp app;
        writeFile(preferencesPath(), "1\n\n[output]\n/films/\n[v]\n3.6\n[p]\np:Fast 1080p30\nc:1\n\n");
        app.start();
        Window1 *main = OpenInstance<Window1>();
        main->cbCrop()->setValue(false);
        const QByteArray saved = writePreferences(currentPreferences(*app.app(), *main), app->Version()).toUtf8();
        QVERIFY(saved.contains("\nc:0\n"));
        // Ending the session writes the current state but does not quit.
        app->Event_SessionEnding();
        QCOMPARE(readFile(preferencesPath()), saved);
        QCOMPARE(OpenInstance<Window1>(), main);
        QVERIFY(!app->isQuitting());
    }

    void startReadsThePreferences()
    {
        TestApp app;
        writeFile(preferencesPath(), "1\n\n[output]\n/home/u/Out/\n[v]\n3.6\n[p]\np:Very Fast 720p30\nc:1\n\n");
        // After start, the app and the window show the file's values: flag, preset menu, folder
        // and crop.
        app.start();
        Window1 *window = OpenInstance<Window1>();
        QVERIFY(window);
        QCOMPARE(app->hasDonated, qint64(1));
        QCOMPARE(app->thePreset, QStringLiteral("Very Fast 720p30"));
        QCOMPARE(window->PopupMenuPreset()->currentText(), QStringLiteral("Very Fast 720p30"));
        QCOMPARE(window->TextAreaOutput()->text(), QStringLiteral("/home/u/Out/"));
        QVERIFY(window->cbCrop()->Value());
        QVERIFY(!window->cbSaveInSource()->Value());
    }
};

namespace {

// Runs in a child process: saves the preferences over and over until killed.
int runSaveLoop(int argc, char *argv[], qsizetype length)
{
    // Builds its own app and window as the tests do; test-mode standard paths plus the inherited
    // HOME make it write the same file as the parent.
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    App app;
    app.setVersionData(3, 6, 0, 0, 3, Version, Version, Version);
    app.theExtensions = {QStringLiteral(".m4v"), QStringLiteral(".mp4")};
    Window1 *window = Window1::ImplicitInstance();
    QElapsedTimer clock;
    clock.start();
    // The time limit only keeps an orphan from running on.
    for (int round = 1; clock.elapsed() < 30000; ++round) {
        // Each round sets the state through the same fields that setState uses, so its file
        // matches saveLoopValues for that round.
        const PreferenceValues values = saveLoopValues(round, length);
        app.hasDonated = values.hasDonated;
        app.thePreset = values.preset;
        window->TextAreaOutput()->setText(values.outputText);
        window->cbCrop()->setValue(values.crop);
        app.Preferences(QStringLiteral("S"));
        // Prints the round after its save finishes and flushes it at once, so the parent can count
        // whole saves by lines.
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The loop options make this binary run as the save child instead of running the tests.
    if (argc > 1 && qstrcmp(argv[1], "--save-loop") == 0)
        return runSaveLoop(argc, argv, SaveLoopLength);
    if (argc > 1 && qstrcmp(argv[1], "--save-loop-large") == 0)
        return runSaveLoop(argc, argv, LargeSaveLength);

    // A home of our own from the start: other suites running at the same time
    // share the test-mode preferences folder under the real one. TestApp then
    // sets a home of its own, and that is the one the save loop inherits.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());

    QApplication application(argc, argv);
    // QApplication is built after HOME is set, so the tests see the temporary home from the start.
    TestPreferences test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferences.moc"
