// Feeds arbitrary bytes to the list-file reader as the content of a file.
// A list that loads is saved again, so the writer sees whatever the reader
// lets through.

#include "platform/error.h"
#include "storage/listfile.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(
        reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);

    pevo::ListDescription list;
    list.name = "ListView1";
    list.rows = { { "row", { "1" } } };
    try {
        pevo::readListStream(
            list, &input, [](const QByteArray &name) { return name == "ListView2"; });
    } catch (const pevo::Error &) {
        return 0;
    }

    QBuffer output;
    output.open(QIODevice::WriteOnly);
    pevo::writeListStream(list, &output);
    return 0;
}
