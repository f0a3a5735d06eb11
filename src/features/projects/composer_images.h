#pragma once

#include "row_list_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// The pictures attached to a request box: at most four, each made small enough for a vision
/// request on a worker thread, so that a huge photo never holds up the window.
class ComposerImages : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// One row per picture: `thumb` (a data URL of the shrunk picture).
    Q_PROPERTY(RowListModel *model READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    /// A pick is being read and shrunk; further picks are ignored meanwhile.
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)

public:
    static constexpr int kMax = 4;

    struct Image
    {
        QByteArray bytes; ///< the picture after shrinking
        QString base64;
    };

    explicit ComposerImages(QObject *parent = nullptr);

    RowListModel *model() { return &m_rows; }
    int count() const { return int(m_images.size()); }
    bool picking() const { return m_picking; }
    const QList<Image> &images() const { return m_images; }

    /// Adds the chosen files in order after the ones attached, keeping the first four. Empty
    /// files and files that are no picture are left out.
    Q_INVOKABLE void add(const QList<QUrl> &files);
    QCoro::Task<void> addAsync(QList<QUrl> files);
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void clear();

signals:
    void changed();
    void pickingChanged();

private:
    void setImages(QList<Image> images);
    void setPicking(bool picking);

    QList<Image> m_images;
    bool m_picking = false;
    RowListModel m_rows{{QStringLiteral("thumb")}, QStringLiteral("thumb")};
};
