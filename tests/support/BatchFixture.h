#pragma once

#include "support/FileContents.h"
#include "support/TestApp.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

class Window1;

// What the batch test programs share: a started program per test function
// (or table row) with a work folder of its own, and the steps a user takes.
namespace BatchFixture {
inline const QString CR(QChar(13));
inline const QString Preset = QStringLiteral("Very Fast 480p30");

Window1 *mainWindow();
QString messageText();
bool messageHasOk();
// A close request as the window system sends it.
void closeFromDesktop(QObject *target);
// Every file under `folder` by its relative path, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder);
// The final name of a temporary output the tool was given; empty when the
// name is no temporary of the program's.
QString finalNameOf(const QString &unfinished);

// Runs `step` at every turn of the event loop while the batch runs.
class Watcher
{
public:
    explicit Watcher(const std::function<void()> &step);

private:
    QTimer m_timer;
};
} // namespace BatchFixture

class BatchTestCase : public QObject
{
    Q_OBJECT

protected slots:
    void init();
    void cleanup();

protected:
    App *app() const { return m_app->app(); }
    QString path(const QString &relative) const { return m_work + QLatin1Char('/') + relative; }
    // A one-second clip made with ffmpeg; empty when it could not be made.
    QString makeMovie(const QString &relative) const;
    void chooseOutputFolder(const QString &folder);
    void queue(const QStringList &movies);
    // A stand-in tool that records its arguments and writes a small movie.
    void useRecordingTool();
    bool toolRan() const;
    void pressProcess();

    QString m_work;
    QString m_record;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestApp> m_app;
};
