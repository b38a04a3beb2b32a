#pragma once

// While it lives, the calling thread gives up root's power to read and write
// past a file's permissions, so a file of mode 000 is out of its reach as it is
// for any user. Only the thread's effective capabilities change; the destructor
// raises them again.
class FileAccessChecks
{
public:
    FileAccessChecks();
    ~FileAccessChecks();
    FileAccessChecks(const FileAccessChecks &) = delete;
    FileAccessChecks &operator=(const FileAccessChecks &) = delete;

    // Whether a file of mode 000 is now unreadable for this thread.
    bool enforced() const { return m_enforced; }

private:
    bool m_lowered = false;
    bool m_enforced = false;
    unsigned m_savedEffective[2] = {0, 0};
};
