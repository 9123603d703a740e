// Save and load times of a 10,000-row friend list to a file on disk. The
// program does both at logout, at close and after a login; each should stay
// under 20 ms.

#include "platform/codepage.h"
#include "storage/listfile.h"
#include "tests/storage/listfile/one_row_list_file.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 10000;

// The window's friend list as saved, with display names of three to five
// Hangul syllables, some with a note in brackets, and 8-digit tids, like the
// rows the friend page gives.
pevo::ListDescription longFriendList()
{
    pevo::ListDescription list = listfile_test::friendList();
    list.rows.clear();
    for (int i = 0; i < Rows; ++i) {
        QString name;
        for (int j = 0; j < 3 + i % 3; ++j)
            name += QChar(char16_t(0xAC00 + (i * 7 + j * 131) % 11172));
        if (i % 4 == 0)
            name += QStringLiteral("(친구)");
        list.rows.append(
            { pevo::cp949::fromUnicode(name), { QByteArray::number(10000000 + i * 37) } });
    }
    return list;
}

void BM_SaveListFile(benchmark::State &state)
{
    const pevo::ListDescription list = longFriendList();
    QTemporaryDir dir;
    const QString path = dir.filePath("peVO12345678.dat");
    for (auto _ : state)
        pevo::SaveListFile(list, path);
}

// What logout, close and each coalesced save do: both lists, 10,000 rows
// each, written whole and then put in place as one pair.
void BM_SaveListFilePair(benchmark::State &state)
{
    const pevo::ListDescription friends = longFriendList();
    pevo::ListDescription visited = friends;
    visited.name = "ListView2";
    QTemporaryDir dir;
    const QString friendsPath = dir.filePath("peVO12345678.dat");
    const QString visitedPath = dir.filePath("peVO12345678_visited.dat");
    for (auto _ : state)
        pevo::SaveListFilePair(friends, friendsPath, visited, visitedPath);
}

void BM_LoadListFile(benchmark::State &state)
{
    const pevo::ListDescription saved = longFriendList();
    QTemporaryDir dir;
    const QString path = dir.filePath("peVO12345678.dat");
    pevo::SaveListFile(saved, path);
    for (auto _ : state) {
        pevo::ListDescription list;
        list.name = "ListView1";
        pevo::LoadListFile(list, path, {});
        benchmark::DoNotOptimize(list.rows.size());
    }
}

BENCHMARK(BM_SaveListFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveListFilePair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadListFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
