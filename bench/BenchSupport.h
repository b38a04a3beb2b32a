#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class App;

// One ratio of a figure against its goal (the ratio must stay at or below it).
struct Ratio
{
    QString what;
    double value = 0;
    double goal = 0;
    // The lowest and highest of the rounds' ratios, when there were several.
    double lowest = 0;
    double highest = 0;
    bool met() const { return value <= goal; }
};

// The median of the ratios of measurements taken side by side in the same
// round (a[i] / b[i]): a drift of the machine between rounds cancels out.
Ratio pairedRatio(const QString &what, const QList<double> &a, const QList<double> &b, double goal);

// One printed line: what was measured, the absolute times, the ratios.
struct Figure
{
    int number = 0;
    QString title;
    QStringList times;
    QList<Ratio> ratios;
    // Set when the figure could not be measured; the line then says why.
    QString error;
};

// How the benchmark runs; set once from the command line.
struct BenchOptions
{
    int repeats = 3;
    QString workFolder; // a temporary folder for clips, folders and outputs
};

double median(QList<double> values);
QString seconds(double milliseconds);
QString ratioText(double value);

// Runs `step` and returns the wall time it took, in milliseconds.
double timed(const std::function<void()> &step);

// The program's own application object, fresh and started the way a start
// starts it, from the build's program folder, with fresh settings and the
// version file pointed nowhere. Windows and settings go with it.
class BenchApp
{
public:
    BenchApp();
    ~BenchApp();
    BenchApp(const BenchApp &) = delete;
    BenchApp &operator=(const BenchApp &) = delete;

    App *operator->() const { return m_app.get(); }
    App *app() const { return m_app.get(); }

private:
    std::unique_ptr<App> m_app;
};

// A helper program built beside the benchmark.
QString helperProgram(const QString &name);
// Writes a small file under each name into `folder` (created when missing).
bool writeFiles(const QString &folder, const QStringList &names);

// The figures; each fills its line.
Figure realBatchFigure(const BenchOptions &options);
Figure overheadFigure(const BenchOptions &options);
Figure addFolderFigure(const BenchOptions &options);
Figure startupFigure(const BenchOptions &options);
