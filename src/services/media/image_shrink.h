#pragma once

#include <QByteArray>
#include <QCoroTask>

/// A picture made small enough for a vision request: JPEG at most 1100 pixels wide, stepped
/// down (880 px at quality 64, 704 at 54, 563 at 44) until it is under 260000 bytes, the fourth
/// try kept whatever its size. Bytes that are no decodable picture come back unchanged.
/// CPU-heavy: call it off the UI thread, as shrinkForVisionAsync does.
QByteArray shrinkForVision(const QByteArray &bytes);

/// shrinkForVision on a worker thread of the global pool.
QCoro::Task<QByteArray> shrinkForVisionAsync(QByteArray bytes);
