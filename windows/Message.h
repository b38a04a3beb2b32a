#pragma once

#include "platform/Controls.h"
#include "platform/DesktopWindow.h"
#include "platform/WindowRegistry.h"

// The one window for short texts: messages, a batch's progress and the
// new-version question. A closed one is never reused.
class Message : public DesktopWindow
{
    Q_OBJECT

public:
    static constexpr const char *ClassName = "Message.Message";
    static Message *ImplicitInstance() { return ::ImplicitInstance<Message>(); }

    Message();

    DesktopCanvas *Canvas1() const { return control<DesktopCanvas>(QStringLiteral("Canvas1")); }
    DesktopButton *PushButton1() const { return control<DesktopButton>(QStringLiteral("PushButton1")); }
    DesktopButton *PushButton2() const { return control<DesktopButton>(QStringLiteral("PushButton2")); }
    DesktopTextArea *TextArea1() const { return control<DesktopTextArea>(QStringLiteral("TextArea1")); }

    void PushButton1_Pressed();
    void PushButton2_Pressed();
    void Event_Resizing() override;

protected:
    void Layout() override;
    void CreateControls() override;
};
