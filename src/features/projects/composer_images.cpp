/*
 * Reads picked files, shrinks them one after the other and keeps the results as the attached
 * pictures. Each file is read and checked on a worker thread, then shrunk; the finished batch goes
 * through setImages, which replaces the list, rebuilds the model's rows and emits changed. The
 * picking flag covers the whole run, so an add that comes during it returns at once.
 */
#include "composer_images.h"

#include "image_shrink.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// The file's content when it is a picture Qt can read; empty otherwise. Read off the UI
// thread: a photo of 40 megabytes takes a while.
QByteArray readPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() ? bytes : QByteArray();
}

} // namespace

ComposerImages::ComposerImages(QObject *parent) : QObject(parent) {}

void ComposerImages::add(const QList<QUrl> &files)
{
    addAsync(files);
}

QCoro::Task<void> ComposerImages::addAsync(QList<QUrl> files)
{
    if (m_picking)
        co_return;
    setPicking(true);
    QList<Image> added;
    for (const QUrl &file : std::as_const(files)) {
        if (m_images.size() + added.size() >= kMax)
            break;
        // toLocalFile gives nothing for a URL that is not a file, so such a URL, for example a
        // content URL on Android, goes to QFile as its full text.
        const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
        const QByteArray bytes = co_await QtConcurrent::run(&readPicture, path);
        if (bytes.isEmpty())
            continue;
        const QByteArray shrunk = co_await shrinkForVisionAsync(bytes);
        added.append({shrunk, QString::fromLatin1(shrunk.toBase64())});
    }
    // remove and clear still work while files are being read, so the batch joins the list as it is
    // now, not as it was at the start.
    if (!added.isEmpty())
        setImages((m_images + added).mid(0, kMax));
    setPicking(false);
}

void ComposerImages::remove(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    QList<Image> images = m_images;
    images.removeAt(index);
    setImages(images);
}

void ComposerImages::clear()
{
    if (!m_images.isEmpty())
        setImages({});
}

void ComposerImages::setImages(QList<Image> images)
{
    m_images = std::move(images);
    QList<QVariantMap> rows;
    for (const Image &image : std::as_const(m_images))
        rows.append({{u"thumb"_s, u"data:image/jpeg;base64,"_s + image.base64}});
    m_rows.setRows(rows);
    emit changed();
}

void ComposerImages::setPicking(bool picking)
{
    if (m_picking == picking)
        return;
    m_picking = picking;
    emit pickingChanged();
}
