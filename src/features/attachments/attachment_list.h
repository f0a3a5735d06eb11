#pragma once

#include "row_list_model.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// A picked file: its name, whether it is a photo (else a PDF), and its message part for the
/// AI service.
struct Attachment
{
    QString name;
    bool isImage = false;
    QJsonObject block;

    bool operator==(const Attachment &other) const = default;
};

/// The photos and PDFs a learner attached on a page. Each file is read off the UI thread and
/// kept with its content block; an empty PDF is not added.
class AttachmentList : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// One row per attachment: `name`, `isImage`.
    Q_PROPERTY(RowListModel *model READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    /// A file is being read.
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)

public:
    explicit AttachmentList(QObject *parent = nullptr);

    RowListModel *model() { return &m_rows; }
    int count() const { return int(m_items.size()); }
    bool reading() const { return m_reading > 0; }
    const QList<Attachment> &attachments() const { return m_items; }

    /// "image/png" for a name whose last dot-separated part is "png" in any letter case,
    /// otherwise "image/jpeg".
    static QString mediaTypeFor(const QString &fileName);

    Q_INVOKABLE void addPdf(const QUrl &file);
    Q_INVOKABLE void addPhoto(const QUrl &file);
    /// False when nothing was added (an empty or unreadable PDF).
    QCoro::Task<bool> addPdfAsync(QUrl file);
    /// False when nothing was added (a file that cannot be read).
    QCoro::Task<bool> addPhotoAsync(QUrl file);
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void clear();

signals:
    void changed();
    void readingChanged();

private:
    QCoro::Task<QByteArray> read(QUrl file);
    void append(Attachment attachment);

    QList<Attachment> m_items;
    int m_reading = 0;
    RowListModel m_rows{{QStringLiteral("name"), QStringLiteral("isImage")}};
};
