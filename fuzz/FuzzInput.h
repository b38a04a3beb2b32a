#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace FuzzInput {

// Files and response bodies arrive as UTF-8, so that is the main reading; the
// same bytes read as UTF-16 also reach characters UTF-8 decoding never gives
// (lone surrogates, U+FFFE), which the text functions must survive as well.
template<typename Fn>
void forEachReading(const uint8_t *data, size_t size, Fn &&fn)
{
    fn(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    QString utf16(qsizetype(size / 2), Qt::Uninitialized);
    if (!utf16.isEmpty())
        std::memcpy(utf16.data(), data, size_t(utf16.size()) * sizeof(QChar));
    fn(utf16);
}

// A broken property is a finding like a crash: report it and stop the run.
inline void require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

} // namespace FuzzInput
