#pragma once

#include "app/App.h"

#include <QTemporaryDir>

#include <memory>

// A fresh application object per test, started from a temporary program
// folder whose Resources hold what the test puts there.
class TestApp
{
public:
    enum class Resources { Shipped, Empty, None };

    explicit TestApp(Resources resources = Resources::Shipped);
    ~TestApp();

    App *app() const { return m_app.get(); }
    App *operator->() const { return m_app.get(); }
    // The program folder and its resources folder.
    QString programDir() const { return m_dir.path(); }
    QString resourcesDir() const { return m_dir.path() + QStringLiteral("/Resources"); }
    QString executable() const { return m_dir.path() + QStringLiteral("/quorvantile"); }
    // Runs the opening sequence and the default-window request, as a start does.
    void start(const QStringList &documents = {});

    // Closes every window and forgets them.
    static void closeAllWindows();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<App> m_app;
};

// The shipped Resources folder of this build.
QString shippedResourcesDir();
// Copies the shipped resources (pictures, listing, tool link) into `target`.
void copyShippedResources(const QString &target);
// Writes `text` to `path` (UTF-8), creating folders.
void writeFile(const QString &path, const QByteArray &text);
// Isolated settings: QStandardPaths test mode, and an empty preferences folder.
void isolateSettings();
// The path of the preferences file the program uses under test.
QString preferencesPath();
