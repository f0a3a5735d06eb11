/*
 * Reads picked files on a worker thread and keeps each as a Base64 content block for the AI. Both
 * add paths await read, drop empty results and end in append. m_items holds the full attachments
 * and m_rows the part the view shows; they share one order, so a row index is valid in both.
 */
#include "attachment_list.h"

#include "ai_client.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// A URL that is not a local file keeps its full text, scheme included, as the path.
QString pathOf(const QUrl &file)
{
    return file.isLocalFile() ? file.toLocalFile() : file.toString();
}

// A PDF of many megabytes takes a while; read off the UI thread. Empty when unreadable.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

AttachmentList::AttachmentList(QObject *parent) : QObject(parent) {}

QString AttachmentList::mediaTypeFor(const QString &fileName)
{
    // Only the part after the last dot counts: "scan.v2.PNG" gives image/png, "scan.png.jpg" gives
    // image/jpeg.
    return fileName.section(u'.', -1).compare(u"png"_s, Qt::CaseInsensitive) == 0 ? u"image/png"_s
                                                                                  : u"image/jpeg"_s;
}

// The URL is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<QByteArray> AttachmentList::read(QUrl file)
{
    ++m_reading;
    // Reads may overlap, so m_reading is a counter. Two at once signal when the first starts and
    // when the last ends, not in between.
    if (m_reading == 1)
        emit readingChanged();
    const QString path = pathOf(file);
    const QByteArray bytes = co_await QtConcurrent::run(&readFile, path);
    --m_reading;
    if (m_reading == 0)
        emit readingChanged();
    co_return bytes;
}

void AttachmentList::addPdf(const QUrl &file)
{
    addPdfAsync(file);
}

void AttachmentList::addPhoto(const QUrl &file)
{
    addPhotoAsync(file);
}

QCoro::Task<bool> AttachmentList::addPdfAsync(QUrl file)
{
    const QByteArray bytes = co_await read(file);
    // readFile returns no bytes both for an empty file and for one that cannot be opened, so the
    // two end alike.
    if (bytes.isEmpty())
        co_return false;
    const QString base64 = QString::fromLatin1(bytes.toBase64());
    append({QFileInfo(pathOf(file)).fileName(), false, AiClient::pdfBlock(base64)});
    co_return true;
}

QCoro::Task<bool> AttachmentList::addPhotoAsync(QUrl file)
{
    const QByteArray bytes = co_await read(file);
    // A picture that cannot be read at all is not attached; the picker offers pictures only.
    if (bytes.isEmpty())
        co_return false;
    const QString name = QFileInfo(pathOf(file)).fileName();
    const QString base64 = QString::fromLatin1(bytes.toBase64());
    append({name, true, AiClient::imageBlock(base64, mediaTypeFor(name))});
    co_return true;
}

void AttachmentList::append(Attachment attachment)
{
    // The row is built first, as the move below empties the attachment.
    const QVariantMap row{{u"name"_s, attachment.name}, {u"isImage"_s, attachment.isImage}};
    m_items.append(std::move(attachment));
    m_rows.append(row);
    emit changed();
}

void AttachmentList::remove(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    m_rows.removeAt(index);
    emit changed();
}

void AttachmentList::clear()
{
    if (m_items.isEmpty())
        return;
    m_items.clear();
    m_rows.clear();
    emit changed();
}
