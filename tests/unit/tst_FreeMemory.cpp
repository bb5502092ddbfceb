// SPDX-License-Identifier: MIT
#include "platform/FreeMemory.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PINLET_OWN_ALLOCATOR 1 // gcc's ASan
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PINLET_OWN_ALLOCATOR 1 // clang's ASan
#endif
#endif

namespace
{

// The process's resident anonymous memory (its heap, mostly), in KiB; -1 where /proc has none.
[[maybe_unused]] long residentAnonymousKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

class tst_FreeMemory : public QObject
{
    Q_OBJECT
private slots:
    void freedHeapPagesGoBack()
    {
#if !defined(__GLIBC__)
        QSKIP("only the GNU C library keeps freed heap pages and gives them back on request");
#elif defined(PINLET_OWN_ALLOCATOR)
        QSKIP("the address sanitizer's allocator keeps freed memory in quarantine");
#else
        // 32 MiB in small blocks (from the heap, not mapped one by one), all freed but the last,
        // which keeps the heap's top in place: the freed pages stay resident until handed back.
        std::vector<char *> blocks;
        for (int i = 0; i < 32 * 1024; ++i) {
            auto *block = static_cast<char *>(std::malloc(1000));
            std::fill_n(block, 1000, char(i));
            blocks.push_back(block);
        }
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
            std::free(blocks[i]);
        const long before = residentAnonymousKiB();
        returnFreeMemoryToSystem();
        const long after = residentAnonymousKiB();
        std::free(blocks.back());
        QVERIFY2(before - after > 16 * 1024,
                 qPrintable(QStringLiteral("%1 KiB before, %2 KiB after").arg(before).arg(after)));
#endif
    }
};

QTEST_GUILESS_MAIN(tst_FreeMemory)
#include "tst_FreeMemory.moc"
