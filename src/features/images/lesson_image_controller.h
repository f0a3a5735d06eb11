#pragma once

#include "image_search_service.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// What a picture block shows for a search term: it searches the picture service, follows only
/// its latest search, loads the candidates' pictures best first and goes on to the next while
/// one fails to load or to decode. A new term or picture kind starts over at the first
/// candidate.
class LessonImageController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(ImageSearchService *images READ images WRITE setImages NOTIFY imagesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool diagram READ diagram WRITE setDiagram NOTIFY diagramChanged)
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
    /// The search runs.
    Q_PROPERTY(bool loading READ loading NOTIFY resultChanged)
    /// The ranked candidates, each {"url", "title", "artist", "license", "credit"}.
    Q_PROPERTY(QVariantList candidates READ candidates NOTIFY resultChanged)
    /// The index of the candidate being shown (or tried).
    Q_PROPERTY(int shown READ shown NOTIFY resultChanged)
    /// A candidate is there to show: the search is done and not every candidate failed.
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY resultChanged)
    /// The shown candidate's picture, decoded; null while it loads.
    Q_PROPERTY(QImage picture READ picture NOTIFY pictureChanged)
    Q_PROPERTY(bool pictureReady READ pictureReady NOTIFY pictureChanged)
    /// The picture's height over its width (0 while none is ready).
    Q_PROPERTY(qreal pictureAspect READ pictureAspect NOTIFY pictureChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY resultChanged)
    Q_PROPERTY(QString title READ title NOTIFY resultChanged)
    /// The line under the picture: the title, and " — " and the credit when there is one.
    Q_PROPERTY(QString creditLine READ creditLine NOTIFY resultChanged)
    /// The trimmed caption.
    Q_PROPERTY(QString captionText READ captionText NOTIFY captionChanged)
    /// What a screen reader calls the picture: the caption, else the title.
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY accessibleNameChanged)

public:
    explicit LessonImageController(QObject *parent = nullptr);

    ImageSearchService *images() const { return m_images; }
    void setImages(ImageSearchService *images);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool diagram() const { return m_diagram; }
    void setDiagram(bool diagram);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    bool loading() const { return m_loading; }
    QVariantList candidates() const;
    const QList<LessonImage> &candidateList() const { return m_candidates; }
    int shown() const { return m_shown; }
    bool hasPicture() const;
    QUrl source() const;
    QString title() const;
    QString creditLine() const;
    QString captionText() const { return m_caption.trimmed(); }
    QString accessibleName() const;
    QImage picture() const { return m_picture; }
    bool pictureReady() const { return !m_picture.isNull(); }
    QSize pictureSize() const { return m_picture.size(); }
    qreal pictureAspect() const
    {
        return m_picture.isNull() ? 0.0 : qreal(m_picture.height()) / m_picture.width();
    }

    /// Goes on to the next candidate and loads its picture.
    Q_INVOKABLE void advance();

    /// Pictures are read at most this wide; the view never shows them larger.
    static constexpr int kMaxPictureWidth = 1600;
    /// The picture in `bytes`, at most kMaxPictureWidth wide; null when it cannot be read.
    static QImage decode(const QByteArray &bytes);

    void classBegin() override;
    void componentComplete() override;

signals:
    void imagesChanged();
    void queryChanged();
    void diagramChanged();
    void captionChanged();
    void resultChanged();
    void pictureChanged();
    void accessibleNameChanged();

private:
    /// Forgets the old result and searches for the current term and kind.
    void restart();
    QCoro::Task<void> searchFor(int generation);
    /// Loads the shown candidate's picture; a failure moves on once its report is over.
    QCoro::Task<void> loadShown(int generation, int shown);
    void setResult(bool loading, QList<LessonImage> candidates, int shown);
    void setPicture(const QImage &picture);

    QPointer<ImageSearchService> m_images;
    QString m_query;
    bool m_diagram = false;
    QString m_caption;
    bool m_loading = false;
    QList<LessonImage> m_candidates;
    int m_shown = 0;
    QImage m_picture;
    // Each search has its number; a result of an older one is dropped.
    int m_generation = 0;
    // While QML sets the first values, nothing is searched.
    bool m_complete = true;
};
