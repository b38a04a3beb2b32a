#include "support/FileAccessChecks.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The raw calls act on the calling thread alone, which is what a test on the
// main thread wants; libcap would be one more package for two system calls.
bool capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

constexpr unsigned bit(int capability)
{
    return 1u << capability;
}

} // namespace

FileAccessChecks::FileAccessChecks()
{
    __user_cap_data_struct data[2];
    if (!capabilities(data))
        return;
    m_savedEffective[0] = data[0].effective;
    m_savedEffective[1] = data[1].effective;
    data[0].effective &= ~(bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH));
    m_lowered = setCapabilities(data);
    m_enforced = m_lowered || ::geteuid() != 0;
}

FileAccessChecks::~FileAccessChecks()
{
    if (!m_lowered)
        return;
    __user_cap_data_struct data[2];
    if (!capabilities(data))
        return;
    data[0].effective = m_savedEffective[0];
    data[1].effective = m_savedEffective[1];
    setCapabilities(data);
}
