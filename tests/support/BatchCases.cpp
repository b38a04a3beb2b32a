/*
 * Runs one batch case of the test table from start to end. It writes a shell script as the
 * program's tool and sets up the case's files, folders and mounts on a plain or exFAT drive. It
 * then queues movies and presses process. Last, it compares the tool's recorded runs, the files
 * left on the drive, the list rows and any message with what the case expects. SetupSteps takes
 * every step: before the run, while the tool's first run waits, and between runs. It keeps its
 * mounts until the case returns. A case this machine cannot set up is skipped, not failed.
 */
#include "support/BatchCases.h"

#include "support/BindMount.h"
#include "support/Clips.h"
#include "support/ExfatDrive.h"
#include "support/FuseView.h"
#include "support/FileContents.h"
#include "support/SmallFileSystem.h"
#include "support/StandInTool.h"
#include "support/TestApp.h"

#include "app/BatchEntry.h"
#include "platform/FileIdentity.h"
#include "platform/Shell.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace BatchFixture;
using namespace BatchCases;

namespace {

// The script after the recorded arguments and $in/$out: what `tool` does.
// `started` is where a slow tool leaves its process id; `realTool` is the transcoder.
QByteArray toolBody(Tool tool, const QString &started, const QString &realTool)
{
    switch (tool) {
    case Tool::Writes:
        return StandInTool::writeMovie("'movie from '\"$in\"");
    // Prints an encoder error and exits with the echo's status 0, writing nothing to $out.
    case Tool::Exit0:
        return "echo \"Incompatible video encoder 'x264' for muxer 'WebM'\"\n";
    // Writes into $out and publishes its process id, then execs sleep. The id in `started` is
    // therefore that of the process the case later ends.
    case Tool::Slow: {
        // Renamed into place, so that `started` is never seen without the id in it.
        const QByteArray part = StandInTool::quoted(started + QStringLiteral(".part"));
        return "printf partial > \"$out\"\necho $$ > " + part + " && mv " + part + " " + StandInTool::quoted(started)
               + "\nexec sleep 30\n";
    }
    // Writes zeros into $out. When the write fails it prints the out-of-space text and exits
    // non-zero.
    case Tool::Fills:
        return "head -c 1048576 /dev/zero > \"$out\" 2>/dev/null || { echo 'No space left on device'; exit 3; }\n";
    // Hands every argument to the transcoder path that was read before the script replaced it.
    case Tool::Real:
        return "exec " + StandInTool::quoted(realTool) + " \"$@\"\n";
    case Tool::CutOff:
        // An mdat whose size was never written, and no moov.
        return "printf '\\000\\000\\000\\020ftypisom\\000\\000\\000\\000\\000\\000\\000\\010free"
               "\\000\\000\\000\\000mdatframes' > \"$out\"\n";
    // Leaves a folder where the output file was expected.
    case Tool::FolderInstead:
        return "rm -f \"$out\" && mkdir \"$out\"\n";
    // After the movie, writes other text under the final name. The sed strips the tag and the
    // random letters, so a.qvt-unfinished-k3j9x0p2qa.mp4 gives a.mp4.
    case Tool::Appears:
        return StandInTool::writeMovie("'movie from '\"$in\"")
               + "printf \"another copy's movie\" > \"$(printf %s \"$out\" | sed 's/[.]qvt-unfinished-[a-z0-9]*//')\"\n";
    // After the movie, remounts the output's folder read-only.
    case Tool::LocksFolder:
        return StandInTool::writeMovie("'movie from '\"$in\"") + "mount -o remount,ro \"$(dirname \"$out\")\"\n";
    // Exits 0 as soon as the final name's inode number differs from the first one seen, after at
    // most ten tries. Otherwise it prints why and exits non-zero.
    case Tool::Renumbers:
        // What the kernel does under memory pressure during a long run: it drops
        // the older file from its cache, and the drive numbers it anew.
        return StandInTool::writeMovie("'movie from '\"$in\"")
               + "final=\"$(printf %s \"$out\" | sed 's/[.]qvt-unfinished-[a-z0-9]*//')\"\n"
                 "first=$(stat -c %i \"$final\")\n"
                 "for attempt in 1 2 3 4 5 6 7 8 9 10; do\n"
                 "  sync; echo 2 > /proc/sys/vm/drop_caches\n"
                 "  [ \"$(stat -c %i \"$final\")\" != \"$first\" ] && exit 0\n"
                 "done\n"
                 "echo 'the drive kept the number of the older file'; exit 7\n";
    // After the movie, renames its folder to <folder>.moved, so nothing is left at the folder's
    // old path.
    case Tool::MovesFolder:
        return StandInTool::writeMovie("'movie from '\"$in\"")
               + "mv \"$(dirname \"$out\")\" \"$(dirname \"$out\").moved\"\n";
    // After the movie, moves the folder to <folder>.moved. It then puts a symbolic link to a new
    // empty <folder>.elsewhere at the old path, so that path now leads to another folder.
    case Tool::LinksFolder:
        return StandInTool::writeMovie("'movie from '\"$in\"")
               + "folder=\"$(dirname \"$out\")\"\nmv \"$folder\" \"$folder.moved\"\n"
                 "mkdir \"$folder.elsewhere\"\nln -s \"$folder.elsewhere\" \"$folder\"\n";
    }
    // Reached only for a value outside the enumeration, since every listed kind returns.
    qFatal("a tool kind without a body");
}

// The script piece by which the tool's first run waits while the case takes
// its steps meanwhile: it leaves the file `paused`, and waits until it is gone.
QByteArray pausedOnce(const QString &paused)
{
    // The `.once` file stays after the first run, so later runs of the same case skip the wait.
    const QByteArray once = StandInTool::quoted(paused + QStringLiteral(".once"));
    const QByteArray mark = StandInTool::quoted(paused);
    return "if [ ! -e " + once + " ]; then\n  : > " + once + "; : > " + mark + "\n  while [ -e " + mark
           + " ]; do sleep 0.05; done\nfi\n";
}

// Takes a case's setup steps, and holds the mounts they make until the case ends.
class SetupSteps
{
public:
    // `root` is the drive's root folder, `work` the case's work folder;
    // `secondPlace` receives where a second mount is.
    SetupSteps(const BatchCase &c, const QString &root, const QString &work, ExfatDrive *drive,
               QString &secondPlace)
        : m_case(c), m_root(root), m_work(work), m_drive(drive), m_secondPlace(secondPlace)
    {
    }
    // A pool of pools goes before the pools it holds.
    ~SetupSteps()
    {
        // Pools are pushed after what they hold, so popping from the back unmounts the last one
        // made first, whatever order the vector would destroy them in. The members then go in
        // reverse order: pools before the small drives.
        while (!m_pools.empty())
            m_pools.pop_back();
    }
    SetupSteps(const SetupSteps &) = delete;
    SetupSteps &operator=(const SetupSteps &) = delete;

    // Takes `step`; a failed check fails the test, and a step this machine
    // cannot take leaves why in cannot().
    void take(const SetupStep &step)
    {
        // QVERIFY returns from this function only, so the caller must look at
        // QTest::currentTestFailed() after each step.
        switch (step.kind) {
        case SetupStep::Source:
            // The real transcoder needs a real clip. Any other tool gets a small text file naming
            // its path.
            if (m_case.tool == Tool::Real)
                QVERIFY(Clips::make(under(step.path)));
            else
                writeFile(under(step.path), "source " + step.path.toUtf8());
            break;
        case SetupStep::SilentClip:
            QVERIFY(Clips::makeSilent(under(step.path)));
            break;
        case SetupStep::TextFile:
            writeFile(under(step.path), step.other.toUtf8());
            break;
        // Made with all its parents, then given the mode in step.number; for example, 0555 leaves
        // it unwritable.
        case SetupStep::Folder:
            QVERIFY(QDir().mkpath(under(step.path)));
            QVERIFY(::chmod(QFile::encodeName(under(step.path)).constData(), mode_t(step.number)) == 0);
            break;
        case SetupStep::Permissions:
            QVERIFY(::chmod(QFile::encodeName(under(step.path)).constData(), mode_t(step.number)) == 0);
            break;
        // Removes the file and writes another at step.other, so the drive may hand the freed inode
        // to the new file.
        case SetupStep::Replace: {
            const FileIdentity gone = FileIdentity::of(under(step.path));
            QVERIFY(QFile::remove(under(step.path)));
            writeFile(under(step.other), "another source " + step.other.toUtf8());
            // The point of the case is a freed inode taken by another file; say when the drive gave another.
            if (FileIdentity::of(under(step.other)) != gone)
                qInfo("the drive did not give the freed inode to the new file; the case still holds");
            break;
        }
        // Moves the file, then rewrites it with truncation, so its path and content change while
        // its identity stays; the QCOMPARE proves the identity stayed.
        case SetupStep::MoveRewrite: {
            const FileIdentity moved = FileIdentity::of(under(step.path));
            QVERIFY(QDir().mkpath(QFileInfo(under(step.other)).absolutePath()));
            QVERIFY(QFile::rename(under(step.path), under(step.other)));
            QFile file(under(step.other));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("another source " + step.other.toUtf8());
            file.close();
            QCOMPARE(FileIdentity::of(under(step.other)), moved);
            break;
        }
        // Each small drive stays mounted in m_smallDrives until the case ends. A failed mount
        // marks the case as one this machine cannot run.
        case SetupStep::SmallDrive: {
            m_smallDrives.push_back(std::make_unique<SmallFileSystem>());
            if (!m_smallDrives.back()->mount(under(step.path), step.number, &m_cannot))
                m_cannot = QStringLiteral("no small drive for this case: ") + m_cannot;
            break;
        }
        // step.other lists drives split by ':'. An entry 'place=other' adds the drive and the pair
        // (other, place), both under the root; 'place' alone adds only the drive. Example:
        // 'd1:d2=x' gives drives root/d1 and root/d2 and the pair (root/x, root/d2).
        case SetupStep::Pool: {
            QStringList drives;
            QList<std::pair<QString, QString>> daemonsOwn;
            for (const QString &drive : step.other.split(QLatin1Char(':'))) {
                const QString place = drive.section(QLatin1Char('='), 0, 0);
                if (drive.contains(QLatin1Char('=')))
                    daemonsOwn.append({under(drive.section(QLatin1Char('='), 1)), under(place)});
                drives.append(under(place));
            }
            // Named rather than left to the tool's default, which newer versions
            // changed; and no free space kept back, which small drives lack.
            m_pools.push_back(std::make_unique<FuseView>(
                FuseView::Tool::Mergerfs, drives.join(QLatin1Char(':')), under(step.path),
                QStringList{QStringLiteral("category.create=epmfs"), QStringLiteral("minfreespace=0")} + step.options,
                daemonsOwn));
            if (!m_pools.back()->isMounted())
                m_cannot = QStringLiteral("no mergerfs pool for this case: ") + m_pools.back()->whyNotMounted();
            // The pool shows its drives' files a second time, so filesOfDrive leaves out what is
            // under it.
            m_shownTwice.append(step.path);
            break;
        }
        case SetupStep::AttributeAsked: {
            // Only the asking matters: it may change what the drive answers after.
            char value[256];
            [[maybe_unused]] const ssize_t length = ::getxattr(QFile::encodeName(under(step.path)).constData(),
                                                                QFile::encodeName(step.other).constData(), value,
                                                                sizeof value);
            break;
        }
        // Needs the exFAT drive. On any other drive m_drive is null, and the check fails with that
        // reason.
        case SetupStep::Remount: {
            const FileIdentity was = FileIdentity::of(under(step.path));
            QVERIFY2(m_drive && m_drive->remount(),
                     qPrintable(m_drive ? m_drive->whyNotMounted() : QStringLiteral("no exFAT drive")));
            // exfat-fuse numbers files in the order they are looked up: another order gives other numbers.
            QStringList names = filesUnder(m_root).keys();
            // Every file is looked up again in reverse name order, so the drive hands out numbers
            // in another order than before.
            std::reverse(names.begin(), names.end());
            for (const QString &name : std::as_const(names))
                FileIdentity::of(under(name));
            QVERIFY2(FileIdentity::of(under(step.path)) != was, "the drive gave the file its number again");
            break;
        }
        case SetupStep::ReadOnly:
            QVERIFY(QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-o"), QStringLiteral("remount,ro"), under(step.path)})
                    == 0);
            break;
        // Binds the whole root at <work>/<path>. m_secondPlace is the caller's string, so '#' in
        // the case's texts becomes this path.
        case SetupStep::SecondMount:
            m_secondPlace = m_work + QLatin1Char('/') + step.path;
            m_secondMount = std::make_unique<BindMount>(m_root, m_secondPlace);
            if (!m_secondMount->isMounted())
                m_cannot = QStringLiteral("no second mount for this case: ") + m_secondMount->whyNotMounted();
            break;
        // A nonzero step.number picks mergerfs and zero picks bindfs; either shows the root at
        // <work>/<path>.
        case SetupStep::FuseView:
            m_secondPlace = m_work + QLatin1Char('/') + step.path;
            m_fuseView = std::make_unique<FuseView>(step.number ? FuseView::Tool::Mergerfs : FuseView::Tool::Bindfs,
                                                    m_root, m_secondPlace);
            if (!m_fuseView->isMounted())
                m_cannot = QStringLiteral("no FUSE view for this case: ") + m_fuseView->whyNotMounted();
            break;
        // Up to 100 fillers are made. The one that gets the removed file's number is renamed to
        // step.other and the rest are removed. The removal of the renamed one returns false, which
        // is not looked at.
        case SetupStep::NumberReused: {
            const FileIdentity gone = FileIdentity::of(under(step.path));
            QVERIFY(QFile::remove(under(step.path)));
            // Files made in the same folder, until one gets the freed number.
            const QString folder = QFileInfo(under(step.path)).absolutePath();
            bool reused = false;
            for (int attempt = 0; attempt < 100 && !reused; ++attempt) {
                const QString filler = folder + QStringLiteral("/filler-%1").arg(attempt);
                writeFile(filler, "another file");
                reused = FileIdentity::of(filler) == gone;
                if (reused)
                    QVERIFY(QFile::rename(filler, under(step.other)));
            }
            for (int attempt = 0; attempt < 100; ++attempt)
                QFile::remove(folder + QStringLiteral("/filler-%1").arg(attempt));
            if (!reused)
                m_cannot = QStringLiteral("the drive gave the freed file number to none of 100 new files");
            break;
        }
        case SetupStep::Copy:
            QVERIFY(QDir().mkpath(QFileInfo(under(step.other)).absolutePath()));
            QVERIFY(QFile::copy(under(step.path), under(step.other)));
            break;
        case SetupStep::HardLink:
        case SetupStep::SymLink: {
            const QString target = under(step.path);
            const QString link = under(step.other);
            QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
            // A hard link shares the target's identity; a symbolic link only points at its path.
            if (step.kind == SetupStep::HardLink)
                QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0);
            else
                QVERIFY(QFile::link(target, link));
            break;
        }
        }
    }

    // Why this machine cannot set the case up; empty when it can.
    QString cannot() const { return m_cannot; }
    // The folders under the root that show files of other folders under it.
    QStringList shownTwice() const { return m_shownTwice; }

private:
    // Case paths are relative to the drive's root.
    QString under(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }

    // A reference, so the case must outlive these steps, as it does in runBatchCase.
    const BatchCase &m_case;
    const QString m_root;
    const QString m_work;
    // Null unless the case runs on an exFAT drive.
    ExfatDrive *m_drive;
    QString &m_secondPlace;
    std::vector<std::unique_ptr<SmallFileSystem>> m_smallDrives;
    std::unique_ptr<BindMount> m_secondMount;
    std::unique_ptr<FuseView> m_fuseView;
    std::vector<std::unique_ptr<FuseView>> m_pools; // after the drives: unmounted before them
    QStringList m_shownTwice;
    QString m_cannot;
};

} // namespace

// One data row per case, named after it, in a column `c` that the test reads back.
void BatchCasesTest::addRows(const QList<BatchCase> &cases)
{
    QTest::addColumn<BatchCase>("c");
    for (const BatchCase &c : cases)
        QTest::newRow(c.name) << c;
}

void BatchCasesTest::runBatchCase(const BatchCase &c)
{
    // Declared before SetupSteps, so the exFAT drive is unmounted only after the mounts made on
    // it.
    std::unique_ptr<ExfatDrive> drive;
    QString root = path(QStringLiteral("drive"));
    if (c.drive == Drive::Exfat) {
        drive = std::make_unique<ExfatDrive>(m_work);
        if (!drive->isMounted())
            QSKIP(qPrintable(QStringLiteral("no exFAT drive for this case: ") + drive->whyNotMounted()));
        root = drive->mountPoint();
    }
    QVERIFY(QDir().mkpath(root));
    QString secondPlace;
    // '@' becomes the root and '#' the second mount. secondPlace is read when at() is called, so
    // '#' only works after a SecondMount or FuseView step. Example: '@/out' gives <root>/out.
    const auto at = [&](QString text) {
        return text.replace(QLatin1Char('@'), root).replace(QLatin1Char('#'), secondPlace);
    };
    const auto under = [&](const QString &relative) { return root + QLatin1Char('/') + relative; };

    const QString started = path(QStringLiteral("started"));
    const QString paused = path(QStringLiteral("paused"));
    // Read before the line below replaces it with the script, so Tool::Real still reaches the
    // transcoder.
    const QString realTool = app()->theToolPath;
    // The script records its arguments and finds its paths. It waits once when there are steps to
    // take meanwhile, then does what the tool kind asks.
    QByteArray body = StandInTool::recordArguments(m_record) + StandInTool::findPaths();
    if (!c.meanwhile.isEmpty())
        body += pausedOnce(paused);
    body += toolBody(c.tool, started, realTool);
    app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")), body);
    app()->theExtension = c.extension;

    if (c.asOrdinaryUser && ::geteuid() == 0)
        QSKIP("root may read and write any file or folder whatever its permissions, so this case runs only in the "
              "suite's run without root");
    SetupSteps steps(c, root, m_work, drive.get(), secondPlace);
    // take() returns on a failed QVERIFY, so the case stops here on a failure. It is skipped at
    // the first step this machine cannot take.
    for (const SetupStep &step : c.setup) {
        steps.take(step);
        if (QTest::currentTestFailed())
            return;
        if (!steps.cannot().isEmpty())
            QSKIP(qPrintable(steps.cannot()));
    }
    // The files of the drive, each once.
    const auto filesOfDrive = [&] {
        QMap<QString, QByteArray> files = filesUnder(root);
        for (const QString &folder : steps.shownTwice())
            files.removeIf([&](QMap<QString, QByteArray>::iterator file) {
                return file.key().startsWith(folder + QLatin1Char('/'));
            });
        return files;
    };
    // Taken before any run, for the Unchanged check.
    const QMap<QString, QByteArray> before = filesOfDrive();

    // With no output folder, movies are saved beside their sources.
    if (c.output.isEmpty()) {
        mainWindow()->cbSaveInSource()->setValue(true);
    } else {
        // An output text holding a NUL character is not made as a folder; it still goes into the
        // field as it stands.
        if (!c.output.contains(QChar(0)))
            QVERIFY(QDir().mkpath(at(c.output)));
        mainWindow()->TextAreaOutput()->setText(at(c.output));
    }
    // A path starting with '#' is under the second mount and goes through at(); any other is
    // relative to the root.
    const auto queueUnder = [&](const QStringList &relative) {
        QStringList movies;
        for (const QString &movie : relative)
            movies.append(movie.startsWith(QLatin1Char('#')) ? at(movie) : under(movie));
        queue(movies);
    };
    queueUnder(c.queued);

    // Removed, so the check after quitting shows that the preferences were written again.
    if (c.end != End::None)
        QFile::remove(preferencesPath());
    // Installs the handler before the watcher sends SIGTERM to this process.
    if (c.end == End::Sigterm)
        app()->endOnTerminationSignals();
    bool ended = false;
    // Ends the program once the tool has left its process id in `started`, by a desktop close or
    // by SIGTERM to this process. `ended` keeps this to a single ending.
    const Watcher watcher([&] {
        if (c.end == End::None || ended || !QFile::exists(started))
            return;
        ended = true;
        if (c.end == End::Close)
            closeFromDesktop(mainWindow()->windowHandle());
        else
            ::kill(::getpid(), SIGTERM);
    });
    bool tookMeanwhile = false;
    // When the tool's first run leaves `paused`, takes the meanwhile steps. It removes `paused`
    // even after a failed step, so the tool's wait loop always ends.
    const Watcher meanwhile([&] {
        if (c.meanwhile.isEmpty() || tookMeanwhile || !QFile::exists(paused))
            return;
        tookMeanwhile = true;
        for (const SetupStep &step : c.meanwhile) {
            steps.take(step);
            if (QTest::currentTestFailed() || !steps.cannot().isEmpty())
                break;
        }
        QFile::remove(paused);
    });
    pressProcess();
    // A failure inside a watcher is seen here, and a step this machine could not take meanwhile
    // skips the case.
    if (QTest::currentTestFailed())
        return;
    if (!steps.cannot().isEmpty())
        QSKIP(qPrintable(steps.cannot()));
    QVERIFY2(c.meanwhile.isEmpty() || tookMeanwhile, "the tool never ran to wait for the steps meanwhile");
    for (const SetupStep &step : c.between) {
        steps.take(step);
        if (QTest::currentTestFailed())
            return;
    }
    // A second batch queues `again` and processes it, after resetting the app's fields first when
    // the case starts over.
    if (!c.again.isEmpty()) {
        if (c.startOver)
            app()->initFields(QStringLiteral("N"));
        queueUnder(c.again);
        pressProcess();
    }

    // Which runs of the tool happened; the tool wrote each to a temporary named after the output.
    QStringList ran;
    // Each run is shown as 'input>final name', both relative to the root, for example
    // 'a.mp4>out/a.mp4'. An -o path that finalNameOf gives nothing for shows '<no temporary>'.
    for (const QStringList &run : StandInTool::recordedRuns(m_record)) {
        const QString in = run.value(run.indexOf(QStringLiteral("-i")) + 1);
        const QString to = finalNameOf(run.value(run.indexOf(QStringLiteral("-o")) + 1));
        ran.append(QDir(root).relativeFilePath(in) + QLatin1Char('>')
                   + (to.isEmpty() ? QStringLiteral("<no temporary>") : QDir(root).relativeFilePath(to)));
    }
    QCOMPARE(ran, c.runs);

    // Which files there are afterwards, and what they hold: no temporary is
    // left but a finished movie kept under its temporary name.
    const QMap<QString, QByteArray> after = filesOfDrive();
    QStringList keptNames;
    // Temporaries are the names finalNameOf gives a final name for; they are compared apart from
    // the other files.
    for (const QString &name : after.keys()) {
        if (!finalNameOf(name).isEmpty())
            keptNames.append(name);
    }
    QStringList expectedNames;
    QStringList expectedKept;
    for (const FileAfter &file : c.files)
        (file.holds == FileAfter::KeptMovie ? expectedKept : expectedNames).append(file.path);
    QStringList foundNames = after.keys();
    for (const QString &name : std::as_const(keptNames))
        foundNames.removeOne(name);
    // QMap keys come sorted, so the expected names are sorted too before comparing.
    expectedNames.sort();
    QCOMPARE(foundNames, expectedNames);
    QStringList keptFor;
    for (const QString &name : std::as_const(keptNames))
        keptFor.append(finalNameOf(name));
    // Kept movies are compared by their final names, in the order of their temporary names.
    QCOMPARE(keptFor, expectedKept);
    // Nor any folder of the program's making.
    QDirIterator everything(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
    // A folder under a temporary's name, as Tool::FolderInstead makes, must be gone.
    while (everything.hasNext()) {
        const QString found = everything.next();
        QVERIFY2(!QFileInfo(found).isDir() || finalNameOf(found).isEmpty(), qPrintable(found));
    }
    for (const FileAfter &file : c.files) {
        // A kept movie's file is the temporary name at the same index in keptNames as its final
        // name has in expectedKept.
        const QString name = file.holds == FileAfter::KeptMovie ? keptNames.value(expectedKept.indexOf(file.path))
                                                                 : file.path;
        // A negative mode means the permissions are not checked.
        if (file.mode >= 0)
            QCOMPARE(modeOf(under(name)), file.mode);
        switch (file.holds) {
        case FileAfter::Unchanged:
            // Must hold byte for byte what the drive held before the run.
            QVERIFY2(after.value(file.path) == before.value(file.path), qPrintable(file.path));
            break;
        case FileAfter::Text:
            QCOMPARE(QString::fromUtf8(after.value(file.path)), at(file.text));
            break;
        case FileAfter::StandInMovie:
        case FileAfter::KeptMovie:
            QCOMPARE(after.value(name), StandInTool::movie("movie from " + at(file.text).toUtf8(), c.extension));
            break;
        // A real transcode is checked only for a readable format and exactly one video stream.
        case FileAfter::RealMovie:
            QVERIFY2(!Clips::formatName(under(file.path)).isEmpty(), qPrintable(file.path));
            QCOMPARE(Clips::videoStreams(under(file.path)), 1);
            break;
        }
    }

    // Each row's final form, and the error text.
    QStringList labels;
    // Each entry of theFiles gives its shown label, compared with the case's rows after '@' and
    // '#' are replaced.
    for (const QString &entry : std::as_const(app()->theFiles))
        labels.append(BatchEntry::label(entry));
    QStringList rows;
    for (const QString &row : c.rows)
        rows.append(at(row));
    QCOMPARE(labels, rows);
    // A marked entry is its shown text and two empty fields (a name holding "~" shows cut).
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString &row = rows.at(i);
        if (!row.startsWith(QLatin1String("--> Processing...: ")) && !row.startsWith(QLatin1String("Ready : ")))
            continue;
        // When the row shows a '~', or the entry holds more than six, only its start and its six
        // closing '~' are checked.
        if (row.contains(QLatin1Char('~')) || app()->theFiles.at(i).count(QLatin1Char('~')) > 6)
            QVERIFY(app()->theFiles.at(i).startsWith(row) && app()->theFiles.at(i).endsWith(QLatin1String("~~~~~~")));
        else
            QCOMPARE(app()->theFiles.at(i), row + QStringLiteral("~~~~~~"));
    }
    QVERIFY(!app()->isProcessing);
    // After an ending: no tool is left running, no main window is left, the preferences were
    // written again, and the slow tool's process is gone.
    if (c.end != End::None) {
        QVERIFY(ended);
        QVERIFY(app()->isQuitting());
        QVERIFY(!Shell::isToolRunning());
        QVERIFY(!mainWindow());
        QVERIFY(QFile::exists(preferencesPath()));
        const qint64 pid = readFile(started).trimmed().toLongLong();
        QVERIFY(pid > 0);
        // kill with signal 0 only checks that the process exists; QTRY_VERIFY retries until it no
        // longer does.
        QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
        return;
    }
    QCOMPARE(mainWindow()->FileList()->rowTexts(), rows);
    if (c.errors.isEmpty()) {
        // With no expected errors, no message window may be open.
        QVERIFY(!OpenInstance<Message>());
        return;
    }
    QString pattern;
    // Errors are joined with CR and split at anyOutput. Each piece is escaped and the pieces are
    // joined by '.*', so anyOutput matches any text. Example: errors 'x' and 'y' + anyOutput + 'z'
    // match a message starting x, CR, y and ending z, CR.
    const QStringList pieces = at(c.errors.join(CR) + CR).split(anyOutput);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        pattern += (i > 0 ? QStringLiteral(".*") : QString()) + QRegularExpression::escape(pieces.at(i));
    // Anchored, so the whole message must match, and '.' also matches line ends.
    const QRegularExpression expected(QRegularExpression::anchoredPattern(pattern),
                                      QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(expected.match(messageText()).hasMatch(), qPrintable(messageText()));
    QVERIFY(messageHasOk());
}
