// libFuzzer target: any text as a whole number. A number that is read is written back in
// decimal and read again as the same number; anything else gives the fallback.
#include "core/WholeNumber.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto parsed = parseWholeNumber(text);
    if (!parsed) {
        if (readWholeNumber(text, 12345) != 12345)
            std::abort();
        return 0;
    }
    if (parseWholeNumber(QString::number(*parsed)) != parsed)
        std::abort();
    return 0;
}
