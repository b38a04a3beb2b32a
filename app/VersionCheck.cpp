#include "app/VersionCheck.h"

#include "app/App.h"
#include "app/WebPages.h"
#include "platform/Desktop.h"
#include "platform/HTTPSecureSocket.h"
#include "platform/Text.h"
#include "windows/Message.h"

namespace VersionCheck {

QString publishedVersion(const QString &body)
{
    // A missing opening marker gives p = -1, so the text starts at 5.
    const qsizetype p = Text::indexOf(body, QStringLiteral("ite('v"), 0);
    const qsizetype start = p + 6;
    const qsizetype q = Text::indexOf(body, QStringLiteral("');"), start);
    // No closing marker: a negative length, which gives "".
    return Text::middle(body, start, q - start);
}

bool isNewer(const QString &published, const QString &running)
{
    return Text::val(published) * 10.0 > Text::val(running) * 10.0;
}

QString questionText(const QString &published)
{
    return Text::replaceFirst(App::ltNewVersion(), QStringLiteral("%v"), published);
}

QString fetchVersionFile(const QUrl &versionFileUrl, FetchLimits limits)
{
    HTTPSecureSocket socket;
    socket.Yield = true;
    socket.Secure = true;
    socket.MaxBodyBytes = MaxVersionFileBytes;
    socket.TotalTimeoutSeconds = limits.totalSeconds;
    const QString body = socket.Get(versionFileUrl, limits.quietSeconds);
    socket.Close();
    return body;
}

void askForDownload(const QString &published)
{
    Message *message = Message::ImplicitInstance();
    message->TextArea1()->setText(questionText(published));
    message->PushButton2()->setVisible(true);
    message->PushButton2()->setEnabled(true);
    message->ShowModal();

    App *app = App::Instance();
    if (!app || app->isQuitting())
        return;
    // msgOK is not reset before asking: the close box leaves an earlier answer in place.
    if (app->msgOK == 1)
        Desktop::ShowURL(WebPages::downloadPage());
}

void run(const QUrl &versionFileUrl, const QString &runningVersion, FetchLimits limits)
{
    const QString body = fetchVersionFile(versionFileUrl, limits);
    // The user may have ended the program while the fetch waited.
    App *app = App::Instance();
    if (!app || app->isQuitting())
        return;
    const QString published = publishedVersion(body);
    if (!isNewer(published, runningVersion))
        return;
    askForDownload(published);
}

} // namespace VersionCheck

void App::checkForNewVersion()
{
    if (versionFileUrl.isEmpty())
        return;
    VersionCheck::run(versionFileUrl, Version(), versionCheckLimits);
}
