/*
 * Checks the Message window: its designed widgets and sizes, reuse of the open window by
 * showMessage(), how each way of closing the modal window sets app->msgOK, how long lines from
 * BatchErrors are cut, and size limits once the main window is up. Each test builds its own
 * TestApp, so no state carries between them.
 */
#include "support/TestApp.h"

#include "app/BatchErrors.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <QTest>
#include <QTimer>

class TestMessage : public QObject
{
    Q_OBJECT

private slots:
    void designedState()
    {
        TestApp app;
        Message *window = Message::ImplicitInstance();
        QCOMPARE(window->windowTitle(), QStringLiteral("Quorvantile"));
        QCOMPARE(window->Width(), 515);
        QCOMPARE(window->Height(), 160);
        QVERIFY(window->Canvas1()->backdrop());
        QCOMPARE(window->PushButton1()->text(), QStringLiteral("OK"));
        QVERIFY(window->PushButton1()->isEnabled());
        QCOMPARE(window->PushButton2()->text(), QStringLiteral("Cancel"));
        QVERIFY(!window->PushButton2()->isEnabled());
        QVERIFY(window->PushButton2()->isHidden());
        QVERIFY(window->TextArea1()->isReadOnly());
        QCOMPARE(window->TextArea1()->geometry(), QRect(96, 20, 399, 84));
        QCOMPARE(window->PushButton1()->geometry(), QRect(405, 120, 90, 20));
    }

    void showMessageReusesTheOpenWindow()
    {
        TestApp app;
        // A wait cursor set beforehand must be gone once a message is shown.
        app->setMouseCursor(DesktopApplication::Cursor::Wait);
        app->showMessage(QStringLiteral("first"));
        Message *window = OpenInstance<Message>();
        QVERIFY(window && window->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        app->showMessage(QStringLiteral("second\rline"));
        QCOMPARE(OpenInstance<Message>(), window);
        // text() keeps the carriage return as given, while toPlainText() shows it as a line break.
        QCOMPARE(window->TextArea1()->text(), QStringLiteral("second\rline"));
        QCOMPARE(window->TextArea1()->toPlainText(), QStringLiteral("second\nline"));
    }

    void buttonsAnswerAndClose_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("after");
        // Columns: msgOK before the window opens, how it is closed, and msgOK expected afterwards.
        QTest::newRow("OK") << 0 << "ok" << 1;
        QTest::newRow("Cancel") << 1 << "cancel" << 0;
        // Closing by the close box leaves msgOK as it was, whether it was 1 or 0.
        QTest::newRow("close box keeps 1") << 1 << "close" << 1;
        QTest::newRow("close box keeps 0") << 0 << "close" << 0;
        QTest::newRow("Return presses OK") << 0 << "return" << 1;
        // Escape alone does not close the window, so the lambda closes it afterwards to let
        // ShowModal() return.
        QTest::newRow("Escape presses nothing") << 0 << "escape" << 0;
    }

    void buttonsAnswerAndClose()
    {
        QFETCH(int, before);
        QFETCH(QString, how);
        QFETCH(int, after);
        TestApp app;
        app->msgOK = before;
        Message *window = Message::ImplicitInstance();
        window->TextArea1()->setText(QStringLiteral("A question?"));
        window->PushButton2()->setVisible(true);
        window->PushButton2()->setEnabled(true);
        // ShowModal() blocks until the window closes; a zero-delay timer runs the answer from
        // inside its event loop.
        QTimer::singleShot(0, [window, how] {
            if (how == QLatin1String("ok"))
                window->PushButton1()->click();
            else if (how == QLatin1String("cancel"))
                window->PushButton2()->click();
            else if (how == QLatin1String("return"))
                QTest::keyClick(window, Qt::Key_Return);
            else if (how == QLatin1String("escape")) {
                QTest::keyClick(window, Qt::Key_Escape);
                window->close();
            } else
                window->close();
        });
        window->ShowModal();
        // msgOK is compared as qint64, the type QCOMPARE needs on both sides.
        QCOMPARE(app->msgOK, qint64(after));
        QVERIFY(!OpenInstance<Message>());
        // A closed window is never reused: the next one has its designed buttons.
        Message *fresh = Message::ImplicitInstance();
        QVERIFY(fresh->PushButton2()->isHidden());
        QVERIFY(!fresh->PushButton2()->isEnabled());
        QCOMPARE(fresh->TextArea1()->text(), QString());
    }

    // A failed run whose tool printed a megabyte without a line break: the
    // window shows that line cut, with its mark, and every other line whole.
    void errorTextWithAMegabyteLine()
    {
        TestApp app;
        BatchErrors errors;
        // A megabyte line of 1048576 'a's sits between "Error 1" and "the end", split by carriage
        // returns.
        errors.add(QStringLiteral("Error 1\r") + QString(1024 * 1024, u'a') + QStringLiteral("\nthe end\r"));
        errors.add(QStringLiteral("'b.mp4': no output file was written.\r"));
        app->showMessage(errors.text());
        Message *window = OpenInstance<Message>();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->TextArea1()->viewport()->repaint();

        const QStringList lines = window->TextArea1()->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("Error 1"));
        QVERIFY(lines.at(1).startsWith(QString(4000, u'a')));
        // 1048576 less 1044537 leaves 4039 characters of the line before the mark.
        QVERIFY2(lines.at(1).endsWith(QStringLiteral("a... [1044537 more characters of this line were left out.]")),
                 qPrintable(lines.at(1).right(80)));
        QCOMPARE(lines.at(2), QStringLiteral("the end"));
        QCOMPARE(lines.at(3), QStringLiteral("'b.mp4': no output file was written."));
        // The final empty piece comes from the text ending in a line break.
        QCOMPARE(lines.at(4), QString());
        for (const QString &line : lines)
            QVERIFY(line.size() <= BatchErrors::MaxLineCharacters);
        window->Close();
        QVERIFY(!OpenInstance<Message>());
    }

    void resizingLimitsFollowTheMainWindow()
    {
        TestApp app;
        app.start();
        app->showMessage(QStringLiteral("text"));
        Message *window = OpenInstance<Message>();
        window->setContentSize(2000, 2000);
        QCOMPARE(window->contentMinimumSize(), QSize(515, 160));
        // The maximum, written as 609 and 690 less 44, is 565 by 646, so 2000 by 2000 is clamped
        // to it.
        QCOMPARE(window->contentMaximumSize(), QSize(609 - 44, 690 - 44));
        QCOMPARE(window->Width(), 565);
        QCOMPARE(window->Height(), 646);
        window->setContentSize(10, 10);
        // Too small a size is raised to the designed 515 by 160, which is also the minimum.
        QCOMPARE(window->Width(), 515);
        QCOMPARE(window->Height(), 160);
    }
};

QTEST_MAIN(TestMessage)
#include "tst_message.moc"
