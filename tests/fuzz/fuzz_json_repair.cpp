// Runs the JSON extraction and repair of model answers on arbitrary bytes: they may fail with a
// format error, never crash, hang or read out of bounds. Also checks what extraction relies on:
// the repair of text the JSON reader accepts reads as the same value.

#include "ai/json_repair.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QJsonParseError error;
    const QJsonDocument original = QJsonDocument::fromJson(bytes, &error);
    const QByteArray repaired = JsonRepair::repair(bytes);
    if (error.error == QJsonParseError::NoError && QJsonDocument::fromJson(repaired) != original) {
        std::fprintf(stderr, "repair changed valid JSON: %s -> %s\n", bytes.constData(),
                     repaired.constData());
        std::abort();
    }

    const QString text = QString::fromUtf8(bytes);
    try {
        extractJson(text);
    } catch (const JsonFormatError &) {
    }
    repairJson(text);
    return 0;
}
