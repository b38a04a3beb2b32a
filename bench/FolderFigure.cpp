// Figure 3: adding a folder through the menu's folder path (accept rule,
// entries, sort, file list) against listing the same folder with QDir.
#include "BenchSupport.h"

#include "app/App.h"
#include "platform/FileDialogs.h"

#include <QDir>
#include <QRandomGenerator>

namespace {

// Movies in shuffled order and mixed letter case, with a tenth of other files
// that the accept rule turns away.
QStringList folderNames(int count, int *movies)
{
    const QStringList movieTypes = {QStringLiteral("mp4"), QStringLiteral("M4V"), QStringLiteral("avi"),
                                    QStringLiteral("mov"), QStringLiteral("wmv"), QStringLiteral("Mpeg")};
    const QStringList otherTypes = {QStringLiteral("txt"), QStringLiteral("jpg")};
    // Seeding with the count makes each folder size get the same names on every run.
    QRandomGenerator random(count);
    QStringList names;
    *movies = 0;
    for (int i = 0; i < count; ++i) {
        // The number is zero-padded to eight digits, so 42 becomes "00000042". The two stems
        // differ in letter case, so a case-blind sort interleaves them.
        const QString stem = (random.bounded(2) ? QStringLiteral("Holiday %1") : QStringLiteral("take %1"))
                                 .arg(random.generate() % 100000000u, 8, 10, QLatin1Char('0'));
        QString type;
        // One name in ten (i = 9, 19, …) gets a non-movie type and is left out of *movies, so
        // *movies is the number of entries the add is expected to keep.
        if (i % 10 == 9) {
            type = otherTypes.at(i % otherTypes.size());
        } else {
            type = movieTypes.at(random.bounded(int(movieTypes.size())));
            ++*movies;
        }
        // The index suffix keeps names unique even when two random numbers repeat, e.g. "take
        // 00012345-7.mp4".
        names.append(stem + QStringLiteral("-%1.").arg(i) + type);
    }
    return names;
}

QStringList listWithQDir(const QString &folder)
{
    // This is the plain baseline: one listing sorted case-blind by name, with no accept rule
    // applied.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name | QDir::IgnoreCase);
}

struct FolderTimes
{
    QList<double> adds;
    QList<double> lists;
    double add = 0;
    double list = 0;
    QString error;
};

FolderTimes measureFolder(const QString &folder, int count, int movies, int repeats)
{
    FolderTimes times;
    // A mismatch means writeFiles left the folder short or stale. Either would make every timing
    // below meaningless.
    if (listWithQDir(folder).size() != count) { // also warms the file system's caches
        times.error = QStringLiteral("the folder does not hold %1 files").arg(count);
        return times;
    }
    for (int i = 0; i < repeats; ++i) {
        {
            // A fresh app in each round starts with an empty theFiles. The inner scope destroys it
            // before the QDir timing, so teardown counts in neither time.
            BenchApp app;
            // The responder answers the folder dialog with this folder, so the menu action runs
            // without waiting on a user.
            setDialogResponderForTesting([folder](const FolderItemDialog &) { return std::optional(QStringList{folder}); });
            times.adds.append(timed([&] { app->_FileOpenFolder_Action(); }));
            // Each movie must be added once. Skipped or doubled entries would make the time
            // measure different work.
            if (app->theFiles.size() != movies) {
                times.error = QStringLiteral("the folder added %1 entries, not %2").arg(app->theFiles.size()).arg(movies);
                return times;
            }
        }
        QStringList names;
        times.lists.append(timed([&] { names = listWithQDir(folder); }));
    }
    times.add = median(times.adds);
    times.list = median(times.lists);
    return times;
}

} // namespace

Figure addFolderFigure(const BenchOptions &options)
{
    const int large = 10000;
    const int small = 2500;
    Figure figure;
    figure.number = 3;
    figure.title = QStringLiteral("adding a folder against listing it with QDir (%1 and %2 files)").arg(large).arg(small);

    int largeMovies = 0;
    int smallMovies = 0;
    const QString largeFolder = options.workFolder + QStringLiteral("/folder-large");
    const QString smallFolder = options.workFolder + QStringLiteral("/folder-small");
    if (!writeFiles(largeFolder, folderNames(large, &largeMovies))
        || !writeFiles(smallFolder, folderNames(small, &smallMovies))) {
        figure.error = QStringLiteral("could not write the folders");
        return figure;
    }
    // Quick steps: more rounds cost little and steady the medians.
    const int repeats = std::max(5, options.repeats);
    const FolderTimes big = measureFolder(largeFolder, large, largeMovies, repeats);
    const FolderTimes little = measureFolder(smallFolder, small, smallMovies, repeats);
    if (!big.error.isEmpty() || !little.error.isEmpty()) {
        // If both sizes failed, the large folder's error is the one reported.
        figure.error = big.error.isEmpty() ? little.error : big.error;
        return figure;
    }
    figure.times = {QStringLiteral("add(%1) ").arg(large) + seconds(big.add),
                    QStringLiteral("QDir(%1) ").arg(large) + seconds(big.list),
                    QStringLiteral("add(%1) ").arg(small) + seconds(little.add),
                    QStringLiteral("QDir(%1) ").arg(small) + seconds(little.list)};
    figure.ratios = {pairedRatio(QStringLiteral("add/QDir at %1").arg(large), big.adds, big.lists, 5),
                     {QStringLiteral("add %1/%2").arg(large).arg(small), big.add / little.add, 4.6}};
    // The folders are removed only after a successful measurement. The early returns leave them in
    // the work folder.
    QDir(largeFolder).removeRecursively();
    QDir(smallFolder).removeRecursively();
    return figure;
}
