/*
 * Builds the main window's fixed toolbar of two named buttons and an expanding spacer, and
 * re-emits each triggered action as pressed() so the window can dispatch by object name. Tooltips
 * are suppressed on the buttons by an event filter that is installed as each button is added.
 */
#include "windows/Toolbar1.h"

#include "app/App.h"
#include "app/Pictures.h"

#include <QAction>
#include <QEvent>
#include <QWidgetAction>

Toolbar1::Toolbar1(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("Toolbar11"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    setContextMenuPolicy(Qt::PreventContextMenu);

    tbProcess = addButton(QStringLiteral("tbProcess"), App::ltProcess(), Pictures::build1());
    tbStartOver = addButton(QStringLiteral("tbStartOver"), App::ltStartOver(), Pictures::reload());

    // The third item is an idle stretch: it takes the remaining room and does nothing.
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *idle = new QWidgetAction(this);
    idle->setDefaultWidget(spacer);
    idle->setObjectName(QStringLiteral("ToolItem2"));
    idle->setText(QStringLiteral("Untitled"));
    idle->setEnabled(true);
    addAction(idle);
    ToolItem2 = idle;

    // Signal-to-signal forwarding passes the triggered action on unchanged.
    connect(this, &QToolBar::actionTriggered, this, &Toolbar1::pressed);
}

QAction *Toolbar1::addButton(const QString &name, const QString &caption, const Picture *icon)
{
    auto *button = new QAction(caption, this);
    button->setObjectName(name);
    button->setEnabled(true);
    button->setToolTip(QString());
    if (icon)
        button->setIcon(icon->icon);
    addAction(button);
    // An empty tooltip makes Qt show the caption instead: the button hears no tooltip request.
    if (QWidget *shown = widgetForAction(button))
        shown->installEventFilter(this);
    return button;
}

bool Toolbar1::eventFilter(QObject *watched, QEvent *event)
{
    // Only tooltip events for the toolbar's own child widgets are swallowed; all other events take
    // the normal path.
    if (event->type() == QEvent::ToolTip && watched->parent() == this)
        return true;
    return QToolBar::eventFilter(watched, event);
}
