#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

/// One freely licensed picture found for a search term.
struct LessonImage
{
    Q_GADGET
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString artist MEMBER artist)
    Q_PROPERTY(QString license MEMBER license)
    Q_PROPERTY(QString credit READ credit)

public:
    QString url;     ///< the 800-pixel thumbnail when there is one, else the file
    QString title;   ///< readable file title
    QString artist;  ///< plain-text author line, possibly empty
    QString license; ///< plain-text short licence name, possibly empty

    /// Artist and licence joined by " · ", the empty ones left out.
    QString credit() const;

    bool operator==(const LessonImage &other) const = default;
};

/// Turns an English picture search term into a short ranked list of pictures from the public
/// picture service (a MediaWiki file search), best first: a photograph for people, places and
/// things, a labelled schematic for what cannot be photographed. Results are kept for the run;
/// failures are not, so the next showing tries again. Never reports an error.
class ImageSearchService : public QObject
{
    Q_OBJECT

public:
    /// Candidates asked for per search.
    static constexpr int kCandidates = 8;
    /// How long a search may take before it is given up; a picture's transfer may stall as long.
    static constexpr int kTimeLimitMs = 12000;
    /// Larger files are not pictures for a lesson screen.
    static constexpr qint64 kMaxPictureBytes = 25 * 1024 * 1024;
    static const QString kDefaultBaseUrl;
    static const QByteArray kUserAgent;

    explicit ImageSearchService(const QUrl &baseUrl = QUrl(kDefaultBaseUrl),
                                QObject *parent = nullptr);
    /// Ends the requests still under way; their searches give empty lists.
    ~ImageSearchService() override;

    QUrl baseUrl() const { return m_base; }
    /// Another service address; what was found at the old one is forgotten.
    void setBaseUrl(const QUrl &baseUrl);
    /// Shorter limits let tests see a service that never answers.
    void setTimeLimitMs(int ms) { m_timeLimitMs = ms; }

    /// Ranked pictures for `query`, a schematic preferred when `diagram`; empty when nothing
    /// usable was found or the service failed.
    QCoro::Task<QList<LessonImage>> search(QString query, bool diagram);
    /// The best photograph for `query`, or none.
    QCoro::Task<std::optional<LessonImage>> first(QString query);
    /// The file of a candidate, as sent with the service's user agent; empty when it could not
    /// be had (another status than 200, a failed, stalled or oversized transfer). Never fails.
    QCoro::Task<QByteArray> fetch(QUrl url);

    /// Lower-cased query, "|8|" and "true" or "false".
    static QString cacheKey(const QString &query, bool diagram);
    /// The search request's address: `base` + "/w/api.php" and the fixed parameters in order.
    static QUrl requestUrl(const QUrl &base, const QString &query);
    /// The ranked candidates of an answer body; none when it is not a search answer (which is
    /// then not kept).
    static std::optional<QList<LessonImage>> readAnswer(const QByteArray &body,
                                                        const QString &query, bool diagram);
    /// A picture of one answer page, or none when it has no loadable raster address.
    static std::optional<LessonImage> parsePage(const QJsonValue &page);
    /// How well a candidate fits; higher is better.
    static int score(const LessonImage &image, const QString &query, bool diagram);
    /// Tags removed, three entities decoded, white space collapsed.
    static QString stripHtml(const QString &text);
    /// Underscores to spaces, the extension cut, trimmed.
    static QString prettyTitle(const QString &text);

private:
    /// Whether a request's end finds the service still there to take its result.
    static bool alive(const QPointer<ImageSearchService> &self) { return self && !self->m_closing; }

    bool m_closing = false;
    QNetworkAccessManager m_network;
    QHash<QString, QList<LessonImage>> m_cache;
    QUrl m_base;
    int m_timeLimitMs = kTimeLimitMs;
};

Q_DECLARE_METATYPE(LessonImage)
